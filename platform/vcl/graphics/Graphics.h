/*
 * Defines the value types that drawing code passes around, all usable in constant expressions. A
 * TColor is either three plain colour bytes or a marker (a system index, clNone, clDefault) that
 * ColorToRGB must resolve before its channels mean anything. Rectangles are half-open, so widths
 * are plain differences and adjoining rectangles share an edge value but no pixel. Nothing here
 * normalises a rectangle's edges on construction; code that needs pixels asks IsEmpty.
 */
#pragma once
// Colours and the integer geometry the canvas works in: TColor ($00BBGGRR), TPoint, TSize, TRect,
// TPointF, and the colour helpers.

#include <algorithm>
#include <cstdint>

namespace vcl {

// $00BBGGRR: red in the low byte. Values with the top byte $80 name a system colour.
using TColor = int32_t;

// The byte order is the reverse of the usual RRGGBB notation: clMaroon, 0x000080, is red 128, and
// clNavy, 0x800000, is blue 128.
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
// This and clDefault are positive, so the sign test for system colours does not catch them; they
// have to be compared by value.
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// System colours: $80000000 + the index of the colour.
constexpr TColor clSystemColor = int32_t(0x80000000u);
// The number after the bar is the position in the palette table of Graphics.cpp. Changing one
// without the other resolves the name to a different colour.
constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clInactiveCaption = clSystemColor | 3;
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clCaptionText = clSystemColor | 9;
constexpr TColor clActiveBorder = clSystemColor | 10;
constexpr TColor clInactiveBorder = clSystemColor | 11;
constexpr TColor clAppWorkSpace = clSystemColor | 12;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clInactiveCaptionText = clSystemColor | 19;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor cl3DDkShadow = clSystemColor | 21;
constexpr TColor cl3DLight = clSystemColor | 22;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;
// Index 25 has no name here, but the palette still holds an entry for it so that 26 and up line
// up.
constexpr TColor clHotLight = clSystemColor | 26;
constexpr TColor clGradientActiveCaption = clSystemColor | 27;
constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
constexpr TColor clMenuHighlight = clSystemColor | 29;
constexpr TColor clMenuBar = clSystemColor | 30;

// The plain $00BBGGRR value of a colour: system colours resolve to the light desktop palette,
// clNone and clDefault to black, other values keep their three colour bytes.
TColor ColorToRGB(TColor color);

// Red goes in the low byte: RGB(0, 120, 215) gives 0xD77800.
constexpr TColor RGB(uint8_t r, uint8_t g, uint8_t b) {
    return TColor(r | (g << 8) | (b << 16));
}
// The channel readers do not resolve system colours. For clBtnFace this would return 15, its
// index, so pass the colour through ColorToRGB first.
constexpr uint8_t GetRValue(TColor c) {
    return uint8_t(c & 0xFF);
}
constexpr uint8_t GetGValue(TColor c) {
    return uint8_t((c >> 8) & 0xFF);
}
constexpr uint8_t GetBValue(TColor c) {
    return uint8_t((c >> 16) & 0xFF);
}

struct TPoint {
    int X = 0;
    int Y = 0;
    constexpr TPoint() = default;
    constexpr TPoint(int x, int y) : X(x), Y(y) {}
    friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

struct TPointF {
    float X = 0;
    float Y = 0;
    constexpr TPointF() = default;
    constexpr TPointF(float x, float y) : X(x), Y(y) {}
    friend constexpr bool operator==(const TPointF&, const TPointF&) = default;
};

struct TSize {
    int cx = 0;
    int cy = 0;
    constexpr TSize() = default;
    constexpr TSize(int w, int h) : cx(w), cy(h) {}
    constexpr int Width() const { return cx; }
    constexpr int Height() const { return cy; }
    friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

// Left/Top inclusive, Right/Bottom exclusive, as the canvas calls take them.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr TRect() = default;
    constexpr TRect(int l, int t, int r, int b) : Left(l), Top(t), Right(r), Bottom(b) {}
    constexpr TRect(TPoint topLeft, TPoint bottomRight)
        : Left(topLeft.X), Top(topLeft.Y), Right(bottomRight.X), Bottom(bottomRight.Y) {}

    // Negative when Right lies left of Left, so check IsEmpty before using it as a pixel count.
    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    // Left stays and Right moves; SetHeight likewise keeps Top.
    constexpr void SetWidth(int w) { Right = Left + w; }
    constexpr void SetHeight(int h) { Bottom = Top + h; }
    constexpr TPoint TopLeft() const { return {Left, Top}; }
    constexpr TPoint BottomRight() const { return {Right, Bottom}; }
    constexpr TSize Size() const { return {Width(), Height()}; }
    // Empty when it covers no pixel: zero or negative width or height.
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    // Points on the right and bottom edges lie outside: (0, 0, 10, 10) contains (9, 9) but not
    // (10, 9). An empty rectangle contains no point.
    constexpr bool Contains(TPoint p) const {
        return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom;
    }
    constexpr void Offset(int dx, int dy) {
        Left += dx;
        Right += dx;
        Top += dy;
        Bottom += dy;
    }
    // Moves both opposite edges, so the width grows by 2 * dx. Negative values shrink and may
    // cross the edges: a rectangle from 10 to 20 inflated by -6 runs from 16 to 14 and is empty.
    constexpr void Inflate(int dx, int dy) {
        Left -= dx;
        Right += dx;
        Top -= dy;
        Bottom += dy;
    }
    // Compares the four edges, so two empty rectangles at different places are unequal.
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

constexpr TRect Rect(int l, int t, int r, int b) {
    return {l, t, r, b};
}
// Takes a size where Rect takes edges: Bounds(10, 20, 30, 40) ends at Right 40, Bottom 60, while
// Rect with the same numbers ends at 30 and 40.
constexpr TRect Bounds(int l, int t, int w, int h) {
    return {l, t, l + w, t + h};
}
constexpr TPoint Point(int x, int y) {
    return {x, y};
}

// The common part of two rectangles; an empty result is (0, 0, 0, 0).
constexpr TRect IntersectRect(const TRect& a, const TRect& b) {
    // The larger of the near edges and the smaller of the far ones: (0, 0, 10, 10) and (5, 5, 20,
    // 20) share (5, 5, 10, 10).
    TRect r(std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom));
    // Rectangles that are apart, or merely touch, give crossed or equal edges here; these become
    // the zero rectangle instead of being returned with a negative size.
    return r.IsEmpty() ? TRect() : r;
}

} // namespace vcl
