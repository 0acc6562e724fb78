#include "design/core/Lumo.Graphics.h"

#include "design/core/Lumo.BlurFunctions.h"
#include "design/core/Lumo.StringUtils.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/rtl/Utf16.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/TextContext.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

namespace Lumo {

using namespace vcl;

namespace {

using enum FXTextFlag;

// The icon font when no theme manager runs (tests, early start-up).
constexpr const char* DefaultIconFont = "Segoe MDL2 Assets";
// The largest glyph FitFontHeight tries: far beyond any control, and a stop for texts whose
// measured size never grows.
constexpr int LargestFontHeight = -4000;
// The size FitFontHeight's search grows from.
constexpr int FirstFontHeight = -11;

bool WrapsText(TCanvas& Canvas, const TRect& Rect, const std::string& Text, FXTextFlags Flags) {
    return Flags.Contains(WordWrap) || (Flags.Contains(Auto) && Canvas.TextWidth(Text) > Rect.Width());
}

// The format flags both text paths share.
TTextFormat CommonFormat(FXTextFlags Flags) {
    TTextFormat format = 0;
    if (Flags.Contains(NoClip))
        format |= tfNoClip;
    if (Flags.Contains(TrimPath))
        format |= tfPathEllipsis;
    if (Flags.Contains(TrimCutoff))
        format |= tfEndEllipsis;
    if (Flags.Contains(TrimWord))
        format |= tfWordEllipsis;
    if (!Flags.Contains(ShowAccelChar))
        format |= tfNoPrefix;
    return format;
}

// The top of the wrapped lines' band relative to Rect.Top, for a band of height Total.
int WrappedTop(const TRect& Rect, FXTextFlags Flags, int Total) {
    int y = 0;
    if (Flags.Contains(VerticalCenter))
        y = int(std::nearbyint(Rect.Height() / 2.0 - Total / 2.0));
    if (Flags.Contains(Bottom))
        y = Rect.Height() - (y + Total);
    return y;
}

int SumLineHeights(TCanvas& Canvas, const std::vector<std::string>& Lines) {
    int total = 0;
    for (const std::string& line : Lines)
        total += LineHeight(Canvas, line);
    return total;
}

// Whether the UTF-8 sequence at Text[At] (of Length bytes) is a character of a script written
// without spaces (Chinese, Japanese, Korean), after which a line may break.
bool IsIdeographic(const std::string& Text, size_t At, size_t Length) {
    if (Length < 3)
        return false;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(Text[At + i]); };
    char32_t c = Length == 3 ? (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F)
                             : (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 |
                                   (byte(3) & 0x3F);
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Appends a piece of a word: every ideographic character an element of its own (a line may break
// between them), the other characters together.
void AppendCutAtIdeographs(std::vector<std::string>& Elements, const std::string& Piece) {
    std::string run;
    for (size_t i = 0; i < Piece.size();) {
        const unsigned char lead = static_cast<unsigned char>(Piece[i]);
        size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        length = std::min(length, Piece.size() - i);
        if (IsIdeographic(Piece, i, length)) {
            if (!run.empty())
                Elements.push_back(run);
            run.clear();
            Elements.push_back(Piece.substr(i, length));
        } else {
            run += Piece.substr(i, length);
        }
        i += length;
    }
    if (!run.empty())
        Elements.push_back(run);
}

// Cuts a word at every carriage return: the text pieces with a "\r" element between them.
void AppendCutAtBreaks(std::vector<std::string>& Elements, const std::string& Word) {
    size_t start = 0;
    for (;;) {
        const size_t at = Word.find('\r', start);
        const std::string piece =
            Word.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (!piece.empty())
            AppendCutAtIdeographs(Elements, piece);
        if (at == std::string::npos)
            return;
        Elements.emplace_back("\r");
        start = at + 1;
    }
}

} // namespace

void DrawTextInRect(TCanvas& Canvas, TRect Rect, const std::string& Text, FXTextFlags Flags, int Inset) {
    if (Inset != 0)
        Rect.Inflate(-Inset, -Inset);
    if (Text.empty())
        return;
    TTextFormat format = CommonFormat(Flags);
    if (WrapsText(Canvas, Rect, Text, Flags)) {
        if (Flags.Contains(Center))
            format |= tfCenter;
        if (Flags.Contains(Right))
            format |= tfRight;
        const std::vector<std::string> lines = WrapTextLines(Canvas, Text, Rect);
        int y = Rect.Top + WrappedTop(Rect, Flags, SumLineHeights(Canvas, lines));
        for (const std::string& line : lines) {
            const int height = LineHeight(Canvas, line);
            TRect lineRect(Rect.Left, y, Rect.Right, y + height);
            Canvas.TextRect(lineRect, line, format);
            y += height;
        }
        return;
    }
    format |= tfSingleLine;
    if (Flags.Contains(Center))
        format |= tfCenter;
    if (Flags.Contains(Right))
        format |= tfRight;
    if (Flags.Contains(VerticalCenter))
        format |= tfVerticalCenter;
    if (Flags.Contains(Bottom))
        format |= tfBottom;
    Canvas.TextRect(Rect, Text, format);
}

TRect MeasureTextInRect(TCanvas& Canvas, TRect Rect, const std::string& Text, FXTextFlags Flags, int Inset) {
    if (Inset != 0)
        Rect.Inflate(-Inset, -Inset);
    if (Text.empty())
        return TRect(Rect.Left, Rect.Top, Rect.Left, Rect.Top);
    if (!WrapsText(Canvas, Rect, Text, Flags))
        return Rect;
    const std::vector<std::string> lines = WrapTextLines(Canvas, Text, Rect);
    int plain = 0;
    for (const std::string& line : lines)
        plain += Canvas.TextHeight(line);
    TRect result = Rect;
    result.Top = Rect.Top + WrappedTop(Rect, Flags, plain);
    result.Bottom = result.Top + SumLineHeights(Canvas, lines);
    return result;
}

std::vector<std::string> WrapTextLines(TCanvas& Canvas, const std::string& Text, const TRect& Rect) {
    // LF CR is one break, every other LF a break of its own (so CR LF gives two).
    std::string text;
    text.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == '\n') {
            text += '\r';
            if (i + 1 < Text.size() && Text[i + 1] == '\r')
                ++i;
        } else {
            text += Text[i];
        }
    }
    std::vector<std::string> words = SplitAtDelimiters(text, {" "});
    for (size_t i = 0; i + 1 < words.size(); ++i)
        words[i] += ' ';
    std::vector<std::string> elements;
    for (const std::string& word : words)
        AppendCutAtBreaks(elements, word);

    std::vector<std::string> lines(1);
    int width = 0;
    for (const std::string& element : elements) {
        if (element == "\r") {
            lines.emplace_back();
            width = 0;
            continue;
        }
        const int elementWidth = Canvas.TextWidth(element);
        if (width + elementWidth > Rect.Width()) {
            lines.emplace_back();
            width = 0;
        }
        lines.back() += element;
        width += elementWidth;
    }
    return lines;
}

int LineHeight(TCanvas& Canvas, const std::string& Text) {
    const int height = Canvas.TextHeight(Text);
    return height != 0 ? height : Canvas.TextHeight("|");
}

namespace {

// The fit of a text whose size is whole ems (vcl::WholeEmExtent), as icon glyphs are: computed
// instead of searched, so that no size is loaded but the one the text is then drawn at. It is the
// search's answer, the largest size at which the text stays strictly inside Width x Height, when
// that is at least the size the search grows from; 0 when it is not, or the text not whole ems.
int FitWholeEmText(TCanvas& Canvas, const std::string& Text, int Width, int Height) {
    const auto largestInside = [&](TSize ems) {
        return std::min({(Width - 1) / ems.cx, (Height - 1) / ems.cy, -LargestFontHeight - 1});
    };
    // Look at the text first where it fits if it is one em square, as icon glyphs usually are.
    int size = largestInside({1, 1});
    if (size < -FirstFontHeight)
        return 0;
    TFont& font = Canvas.Font();
    font.SetHeight(-size);
    const TSize ems = WholeEmExtent(font, Text);
    if (ems.cx == 0 || ems.cy == 0)
        return 0;
    size = largestInside(ems);
    if (size < -FirstFontHeight)
        return 0;
    font.SetHeight(-size);
    // The size drawn measures what its ems promise.
    const TSize measured = Canvas.TextExtent(Text);
    return measured.cx == ems.cx * size && measured.cy == ems.cy * size ? -size : 0;
}

// The measuring FitFontHeight does, without a cache.
int MeasureFittingFontHeight(TCanvas& Canvas, const std::string& Text, int Width, int Height) {
    TFont& font = Canvas.Font();
    TSize measured;
    const auto measure = [&](int height) {
        font.SetHeight(height);
        measured = Canvas.TextExtent(Text);
    };
    // The first size from -11 on (growing) that reaches a side, or the largest size: found between
    // the largest size known to fit with room to spare and the smallest known to reach a side.
    int fitting = -10, reaching = LargestFontHeight;
    const auto probe = [&](int height) {
        measure(height);
        if (measured.cx < Width && measured.cy < Height)
            fitting = std::min(fitting, height);
        else
            reaching = std::max(reaching, height);
    };
    probe(FirstFontHeight);
    if (fitting == FirstFontHeight && measured.cx > 0 && measured.cy > 0) {
        // Text grows about in proportion with the font: start next to where it would reach a side.
        const double scale = std::min(double(Width) / measured.cx, double(Height) / measured.cy);
        const int guess = std::clamp(int(std::lround(-11 * scale)), LargestFontHeight + 1, -12);
        probe(guess);
        if (fitting == guess && guess - 1 > LargestFontHeight)
            probe(guess - 1);
        else if (reaching == guess && guess + 1 < -11)
            probe(guess + 1);
    }
    // Otherwise grow in doubling steps, then halve the step.
    for (int step = 1; reaching == LargestFontHeight && fitting - 1 > LargestFontHeight; step *= 2)
        probe(std::max(fitting - step, LargestFontHeight + 1));
    while (fitting - reaching > 1)
        probe((fitting + reaching) / 2);
    // Then shrink from the size before it until the text fits (or the height reaches 1).
    int height = reaching;
    do {
        ++height;
        measure(height);
    } while (!((Width >= measured.cx && Height >= measured.cy) || height == 1));
    return height;
}

} // namespace

int FitFontHeight(TCanvas& Canvas, const std::string& Text, int Width, int Height) {
    if (Text.empty())
        return 0;
    // Fitting measures the text at several sizes; icons ask for the same few fits at every paint, so
    // the answers are kept (per thread: measuring is not shared between threads).
    thread_local std::unordered_map<std::string, int> fits;
    const TFont& font = Canvas.Font();
    const std::string key = font.Name() + '\n' + std::to_string(font.Style()) + '\n' + std::to_string(Width) +
                            'x' + std::to_string(Height) + '\n' + Text;
    if (const auto found = fits.find(key); found != fits.end()) {
        Canvas.Font().SetHeight(found->second);
        return found->second;
    }
    int height = FitWholeEmText(Canvas, Text, Width, Height);
    if (height == 0)
        height = MeasureFittingFontHeight(Canvas, Text, Width, Height);
    if (fits.size() >= 512)
        fits.clear();
    fits.emplace(key, height);
    return height;
}

void DrawGlyphText(TCanvas& Canvas, const std::string& Text, TColor Color, const TRect& Rect) {
    if (Text.empty())
        return;
    TFont saved;
    saved.Assign(Canvas.Font());
    Canvas.Font().SetColor(Color);
    Canvas.Font().SetName(GlobalThemeManager ? GlobalThemeManager->GetIconFont() : DefaultIconFont);
    std::vector<std::string> glyphs;
    for (size_t i = 0; i < Text.size();) {
        const size_t start = i;
        rtl::DecodeUtf8(Text, i);
        glyphs.push_back(Text.substr(start, i - start));
    }
    Canvas.Font().SetHeight(FitFontHeight(Canvas, glyphs.front(), Rect.Width(), Rect.Height()));
    for (const std::string& glyph : glyphs) {
        TRect rect = Rect;
        Canvas.TextRect(rect, glyph, tfCenter | tfSingleLine | tfVerticalCenter);
    }
    Canvas.Font().Assign(saved);
}

void CopyRectAlpha(TCanvas& Canvas, const TRect& DestRect, TCanvas& Source, const TRect& SourceRect,
                   uint8_t Opacity) {
    BLENDFUNCTION blend;
    blend.BlendOp = AC_SRC_OVER;
    blend.SourceConstantAlpha = Opacity;
    blend.AlphaFormat = 0;
    AlphaBlend(Canvas, DestRect.Left, DestRect.Top, DestRect.Width(), DestRect.Height(), Source,
               SourceRect.Left, SourceRect.Top, SourceRect.Width(), SourceRect.Height(), blend);
}

void DrawInverted(TBitmap& Bitmap, TCanvas& Canvas, const TRect& Rect) {
    BitBlt(Canvas, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), Bitmap.Canvas(), 0, 0, SRCINVERT);
}

void DrawBorder(TCanvas& Canvas, const TRect& Rect, TColor Color, uint8_t Thickness, int Roundness) {
    if (Thickness == 0)
        return;
    Canvas.Pen().SetStyle(psSolid);
    Canvas.Pen().SetColor(Color);
    Canvas.Pen().SetWidth(Thickness);
    const int e = Thickness / 2;
    const int f = Thickness % 2 == 0 ? Thickness / 2 - 1 : Thickness / 2;
    if (Roundness > 0)
        Canvas.RoundRect(e, e, Rect.Width() - f, Rect.Height() - f, Roundness, Roundness);
    else
        Canvas.Rectangle(e, e, Rect.Width() - f, Rect.Height() - f);
}

void BlurBitmap(TBitmap& Bitmap, double Radius, int Factor, bool HighQualityDownscale) {
    BlurScaledCopy(Bitmap, Radius, Factor, HighQualityDownscale);
}

} // namespace Lumo
