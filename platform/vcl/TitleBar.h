#pragma once
// The colours of a form's custom title bar: the design system's forms draw their own title bar
// and caption buttons with them. clNone leaves a colour to the form's default.

#include "platform/vcl/graphics/Graphics.h"

namespace vcl {

class TControl;

struct TTitleBar {
    bool Enabled = false;
    // The control drawn as the title bar (nullptr: none) and what the system adds to it.
    TControl* Control = nullptr;
    bool ShowCaption = true;
    bool ShowIcon = true;
    bool SystemButtons = true;
    bool SystemColors = true;
    bool SystemHeight = true;
    int Height = 31;
    TColor BackgroundColor = clNone;
    TColor ForegroundColor = clNone;
    TColor InactiveBackgroundColor = clNone;
    TColor InactiveForegroundColor = clNone;
    TColor ButtonBackgroundColor = clNone;
    TColor ButtonForegroundColor = clNone;
    TColor ButtonHoverBackgroundColor = clNone;
    TColor ButtonHoverForegroundColor = clNone;
    TColor ButtonPressedBackgroundColor = clNone;
    TColor ButtonPressedForegroundColor = clNone;
    TColor ButtonInactiveBackgroundColor = clNone;
    TColor ButtonInactiveForegroundColor = clNone;
};

} // namespace vcl
