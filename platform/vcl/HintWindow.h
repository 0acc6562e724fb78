#pragma once
// The window that shows a hint: a borderless top-level window that stays on top, is never
// activated and is placed in screen coordinates. HintWindowClass makes the program's hint windows.

#include "platform/vcl/Forms.h"

#include <functional>
#include <string>

namespace vcl {

constexpr uint32_t WS_BORDER = 0x00800000;

class THintWindow : public TCustomForm {
public:
    explicit THintWindow(TComponent* owner);
    const TClassInfo& ClassInfo() const override;

    // The window's rectangle at (0, 0) for a hint: the text wrapped at MaxWidth in the window's
    // font, plus a margin of 2 pixels on the left and right and 1 above and below.
    virtual TRect CalcHintRect(int MaxWidth, const std::string& AHint, void* AData);
    // Shows the hint in Rect (screen coordinates) without taking the focus.
    virtual void ActivateHint(const TRect& Rect, const std::string& AHint);
    // Hides the window.
    void ReleaseHandle() { Hide(); }

protected:
    void CreateParams(TCreateParams& params) override;
    // The hint text on the window's colour.
    void Paint() override;
};

// Makes a hint window of the program's kind, without owner.
using THintWindowClass = std::function<TOwned<THintWindow>()>;
// The program's hint window kind; a plain THintWindow until the program chooses one.
extern THintWindowClass HintWindowClass;

} // namespace vcl
