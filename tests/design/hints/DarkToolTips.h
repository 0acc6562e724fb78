#pragma once
// For the life of this object, hover hints show in the design system's dark tool tip instead of the
// framework's plain hint window; the class before it comes back when it goes, also when a test
// ends early.

#include "design/core/Lumo.ToolTip.h"
#include "platform/vcl/HintWindow.h"

class TDarkToolTips {
public:
    TDarkToolTips() : FPrevious(vcl::HintWindowClass) {
        vcl::HintWindowClass = [] {
            return vcl::TOwned<vcl::THintWindow>(vcl::Make<Lumo::FXDarkTooltip>().release());
        };
    }
    ~TDarkToolTips() { vcl::HintWindowClass = FPrevious; }
    TDarkToolTips(const TDarkToolTips&) = delete;
    TDarkToolTips& operator=(const TDarkToolTips&) = delete;

private:
    vcl::THintWindowClass FPrevious;
};
