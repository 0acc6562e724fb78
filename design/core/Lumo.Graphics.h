#pragma once
// Drawing a graphic by draw mode or placement options, text in a rectangle under FXTextFlags with
// word wrap, icon-font glyphs fitted to a rectangle, alpha and inverted copies, borders and the
// bitmap blur.
// Placement and draw modes are the utility library's (one rule for both libraries).

#include "design/core/Lumo.Types.h"
#include "utility/Tarn.Graphics.h"

#include <string>
#include <vector>

namespace vcl {
class TBitmap;
class TCanvas;
class TGraphic;
} // namespace vcl

namespace Lumo {

using TDrawMode = Tarn::TDrawMode;
using Tarn::DrawModeToOptions;

// Canvas: the graphic placed by Mode (with Margin) or by Options; with ClipToRect nothing is drawn
// outside Rect (partial tiles are cut off). The utility library's routines, which behave alike.
using Tarn::DrawGraphicMode;
using Tarn::DrawGraphicOptions;

// Text in Rect (shrunk by Inset on every side) under Flags. WordWrap (or Auto with a text wider than
// the rectangle) breaks it into lines at spaces and line breaks; otherwise it is one line. An
// ampersand shows as it is unless ShowAccelChar is set. Nothing is drawn for an empty text.
void DrawTextInRect(vcl::TCanvas& Canvas, vcl::TRect Rect, const std::string& Text, FXTextFlags Flags,
                    int Inset = 0);
// The rectangle DrawTextInRect fills: for wrapped text the lines' band inside the inset rectangle,
// else the inset rectangle itself; for an empty text an empty rectangle at its top-left corner.
vcl::TRect MeasureTextInRect(vcl::TCanvas& Canvas, vcl::TRect Rect, const std::string& Text,
                             FXTextFlags Flags, int Inset = 0);
// Text broken into lines that fit Rect's width: at spaces (kept at the end of each word but the
// last) and at line breaks: a CR, an LF and an LF CR pair are one break each, so CR LF gives two
// (an empty line between). Text written without spaces (Chinese, Japanese, Korean) may break
// between any two of its characters. A word wider than the rectangle stands on a line of its own.
std::vector<std::string> WrapTextLines(vcl::TCanvas& Canvas, const std::string& Text, const vcl::TRect& Rect);

// Canvas: the text height of Text, or of "|" for an empty one, so that empty lines keep a height.
int LineHeight(vcl::TCanvas& Canvas, const std::string& Text);
// Canvas: the font height (negative: character height in pixels) at which Text fits into
// Width x Height; 0 for an empty text. Leaves the canvas font at that height.
int FitFontHeight(vcl::TCanvas& Canvas, const std::string& Text, int Width, int Height);
// Every character of Text drawn centred in Rect in the theme's icon font and Color, layered on each
// other, at the size at which the first one fits. The canvas font is restored afterwards.
void DrawGlyphText(vcl::TCanvas& Canvas, const std::string& Text, TColor Color, const vcl::TRect& Rect);

// Canvas: Source's SourceRect blended (stretched) onto DestRect with the constant alpha Opacity,
// without per-pixel alpha.
void CopyRectAlpha(vcl::TCanvas& Canvas, const vcl::TRect& DestRect, vcl::TCanvas& Source,
                   const vcl::TRect& SourceRect, uint8_t Opacity);
// Bitmap: its pixels from (0, 0) XOR-ed onto Canvas at Rect (Rect's size), as for a text caret.
void DrawInverted(vcl::TBitmap& Bitmap, vcl::TCanvas& Canvas, const vcl::TRect& Rect);
// Canvas: a solid border of Thickness pixels in Color just inside (0, 0, Rect.Width, Rect.Height),
// rounded when Roundness > 0; the current brush fills it. Nothing when Thickness is 0.
void DrawBorder(vcl::TCanvas& Canvas, const vcl::TRect& Rect, TColor Color, uint8_t Thickness, int Roundness);

// Bitmap: BlurScaledCopy of the bitmap itself (Lumo.BlurFunctions).
void BlurBitmap(vcl::TBitmap& Bitmap, double Radius, int Factor, bool HighQualityDownscale);

} // namespace Lumo
