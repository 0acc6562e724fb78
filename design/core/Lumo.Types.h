#pragma once
// The design system's vocabulary: the enumerations and sets every module uses, the theme events,
// the rounded-rectangle record of the antialiased shape helpers, VCL-to-ARGB colour conversion and
// picture placement. Placement is the utility library's (one rule for both libraries).

#include "platform/rtl/Exception.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/graphics/GdiPlus.h"
#include "platform/vcl/graphics/Graphics.h"
#include "utility/Tarn.Types.h"

#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Lumo {

using vcl::TColor;

// Ordinal order is the stored order: forms store these values by name.
enum class FXRedrawFlag { RedrawBuffer, Paint, Invalidate, UpdateChildren, UpdateAbove, Force };
using FXRedrawFlags = vcl::TSet<FXRedrawFlag>;
enum class FXIconType { None, Image, BitMap, ImageList, SegoeIcon };
enum class FXFocusFlag { CatchTab, CatchLeft, CatchUp, CatchRight, CatchDown };
using FXFocusFlags = vcl::TSet<FXFocusFlag>;
enum class FXFormFill { TitleBar, Complete };
enum class FXFormCloseAction { Default, Free, Hide, Minimise };
enum class FXFormBackdropType { Automatic, None, Mica, Acrylic };
enum class FXTaskStatus { Stopped, Running, Paused };
enum class FXAnimationKind {
    Linear,
    Exponential,
    ReverseExpo,
    Random,
    Spring,
    Sinus,
    SinusArc,
    Wobbly,
    Pulse
};
enum class FXNumberType { Integer, Extended, Currency };
enum class FXDetailType { None, Underline, Outline };
enum class FXBackgroundColor { Background, Content };
enum class FXButtonKind { Normal, Accent, Toggle, FlatToggle, Dropdown, Link, Flat };
enum class FXAnimateSelection { Instant, Opacity, Linear, Square };
enum class FXProgressKind { Normal, Intermediate, Paused, Error };
enum class FXAppTask { UpdatePrompt, UpdateForce, UpdateShowUserScreen, WindowSaveForm, WindowLoadForm };
using FXAppTasks = vcl::TSet<FXAppTask>;
enum class FXAppSetting { PermitOverrideSingleInstance };
using FXAppSettings = vcl::TSet<FXAppSetting>;
enum class FXGlassRefreshMode { Automatic, Manual, Timer };
enum class FXBlurVersion { WallpaperBlurred, Wallpaper, Screenshot, None };
enum class FXStandardIconType { None, Checkmark, Error, Question, Information, Warning, Star };
enum class FXOrientation { Horizontal, Vertical };
enum class FXContentJustify { Start, Center, SpaceBetween, SpaceAround, SpaceEvenly, Ending, Stretch };
// One bit per flag in this order: WordWrap is bit 0, TrimPath bit 15.
enum class FXTextFlag {
    WordWrap,
    Top,
    VerticalCenter,
    Bottom,
    Left,
    Center,
    Right,
    Auto,
    NoClip,
    HotkeyChars,
    ShowAccelChar,
    TrimCutoff,
    TrimDots,
    TrimCharacter,
    TrimWord,
    TrimPath
};
using FXTextFlags = vcl::TSet<FXTextFlag>;
enum class FXDrawLayout { Left, Top, Right, Bottom };
enum class FXCharCase { Both, Uppercase, Lowercase };
enum class FXDarkSetting { Auto, ForceDark, ForceLight };
enum class FXOtherInstanceAction { Nothing, Close, KillProcess };
enum class FXThemeType { Redraw, Colorization, AppTheme };
enum class FXControlState { None, Hover, Press };

using FXThemeChange =
    std::function<void(vcl::TObject* Sender, FXThemeType ThemeChange, bool DarkTheme, TColor Accent)>;
// The handler may change Action.
using FXOnOtherInstance = std::function<void(vcl::TObject* Sender, FXOtherInstanceAction& Action)>;

// A line between two points, for the animated strokes of the controls.
struct TLine {
    vcl::TPoint Point1;
    vcl::TPoint Point2;
};

TLine MakeLine(vcl::TPoint P1, vcl::TPoint P2);
// The rectangle from the smaller coordinates, as wide and high as the line's extent.
vcl::TRect LineBounds(const TLine& Line);
// Moves Point2 towards Point1 so that Percent per cent of the line is left (0 leaves a point).
void ShortenLine(TLine& Line, float Percent);
// Draws the line antialiased with the pen (nothing without one). Buffered draws it on a transparent
// bitmap first and blends that onto the canvas.
void DrawLine(vcl::TCanvas& Canvas, const TLine& Line, const vcl::TGPPen* Pen, bool Buffered);
void DrawLineBuffered(vcl::TCanvas& Canvas, const TLine& Line, const vcl::TGPPen* Pen);

// A rectangle with the diameters (width and height) of the elliptic arc at each corner.
struct FXRoundRect {
    vcl::TRect Rect;
    int32_t RoundTopLeft = 0;
    int32_t RoundTopRight = 0;
    int32_t RoundBottomLeft = 0;
    int32_t RoundBottomRight = 0;

    FXRoundRect() = default;
    FXRoundRect(const vcl::TRect& ARect, int Radius);
    // Every corner gets (RoundWidth + RoundHeight) div 2.
    FXRoundRect(const vcl::TRect& ARect, int RoundWidth, int RoundHeight);

    int Left() const { return Rect.Left; }
    int Top() const { return Rect.Top; }
    int Width() const { return Rect.Width(); }
    int Height() const { return Rect.Height(); }
    void Offset(int DX, int DY) { Rect.Offset(DX, DY); }
    void SetRoundness(int Value);
    friend bool operator==(const FXRoundRect&, const FXRoundRect&) = default;
};

// Picture placement, shared with the utility library.
using TLayout = Tarn::TLayout;
using TDrawSizeMode = Tarn::TDrawSizeMode;
using TTileOverflow = Tarn::TTileOverflow;
using TTileOverflows = Tarn::TTileOverflows;
using TDrawOptions = Tarn::TDrawOptions;
using Tarn::CalculateDrawRects;
using Tarn::DefaultDrawOptions;

// Rect moved by the offset between the top-left corners of FromRect and ToRect.
vcl::TRect TranslateRect(const vcl::TRect& Rect, const vcl::TRect& FromRect, const vcl::TRect& ToRect);

// The 0xAARRGGBB value of a TColor ($00BBGGRR) with that alpha. System colours are not resolved.
vcl::ARGB ColorToARGB(TColor Color, uint8_t Alpha = 255);
vcl::ARGB MakeGPColor(TColor Color, uint8_t Alpha = 255);
constexpr uint8_t ARGBRed(vcl::ARGB Value) {
    return uint8_t(Value >> 16);
}
constexpr uint8_t ARGBGreen(vcl::ARGB Value) {
    return uint8_t(Value >> 8);
}
constexpr uint8_t ARGBBlue(vcl::ARGB Value) {
    return uint8_t(Value);
}
std::unique_ptr<vcl::TGPSolidBrush> MakeGPBrush(vcl::ARGB Color);
std::unique_ptr<vcl::TGPPen> MakeGPPen(vcl::ARGB Color, float Width = 1);

float PercentToFraction(float P);
// The alpha byte of an opacity percentage, clamped to 0..255.
uint8_t PercentToAlpha(float P);
// Uppercase hexadecimal without leading zeros, but at least two digits ("00", "0A", "1000").
std::string ShortHex(int64_t Value);

// Small generic helpers over one element type.
template <class T> struct TType {
    static T IfElse(bool Condition, const T& IfTrue, const T& IfFalse) {
        return Condition ? IfTrue : IfFalse;
    }
    static void Switch(T& A, T& B) {
        using std::swap;
        swap(A, B);
    }
    // -1, 0 or 1 by the element type's ordering. Values without a relationship (a NaN) raise
    // rtl::ERangeError.
    static int Compare(const T& A, const T& B) {
        const auto order = std::compare_three_way{}(A, B);
        if (order < 0)
            return -1;
        if (order > 0)
            return 1;
        if (order == 0)
            return 0;
        throw rtl::ERangeError("Range check error");
    }
};

} // namespace Lumo
