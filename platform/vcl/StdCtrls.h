#pragma once
// TLabel: a control that shows its Caption in its Font, aligned horizontally and vertically,
// optionally word-wrapped, on its Color or on its parent's picture (Transparent); with AutoSize it
// takes the size of its text.

#include "platform/vcl/Controls.h"
#include "platform/vcl/graphics/Canvas.h"

#include <string>

namespace vcl {

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
using enum TAlignment;
enum class TTextLayout { tlTop, tlCenter, tlBottom };
using enum TTextLayout;

class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* owner);
    const TClassInfo& ClassInfo() const override;

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout value);
    // On: lines break at word boundaries to fit the width; AutoSize then keeps the width and
    // fits the height.
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    // On: the parent's picture stays behind the text instead of the label's Color.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    // On: "&" marks the next character as the accelerator (underlined) and "&&" shows one "&".
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool value);

protected:
    void Paint() override;
    // The size of the text (only the free sides of an aligned label); a right-justified label
    // keeps its right edge.
    void DoAutoSize() override;
    // Text and font changes resize (AutoSize) and repaint.
    void Dispatch(TMessage& message) override;

private:
    TTextFormat TextFlags() const;

    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlTop;
    bool FWordWrap = false;
    bool FTransparent = false;
    bool FShowAccelChar = true;
};

} // namespace vcl
