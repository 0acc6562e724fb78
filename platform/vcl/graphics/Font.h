#pragma once
// A font by the platform's names: Name, Size in points or Height in pixels at 96 DPI (negative:
// character height, positive: cell height), Style and Color. The names the programs use resolve
// to installed Debian fonts (FontMapping.h).

#include "platform/vcl/graphics/Graphics.h"

#include <cstdint>
#include <functional>
#include <string>

typedef struct _PangoFontDescription PangoFontDescription;

namespace vcl {

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

class TFont {
public:
    static constexpr int PixelsPerInch = 96;

    const std::string& Name() const { return FName; }
    void SetName(const std::string& value);
    // Size in points: -Height * 72 / 96, rounded.
    int Size() const;
    void SetSize(int points);
    int Height() const { return FHeight; }
    void SetHeight(int value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    void Assign(const TFont& source);
    bool operator==(const TFont& other) const;

    std::function<void(TFont&)> OnChange;

    // A new pango description of the resolved font (the caller frees it).
    PangoFontDescription* CreateDescription() const;
    // True when the name is one of the icon fonts whose code points go through the glyph table.
    bool IsIconFont() const;

private:
    void Changed();
    std::string FName = "Segoe UI";
    int FHeight = -12;
    TFontStyles FStyle = 0;
    TColor FColor = clWindowText;
};

} // namespace vcl
