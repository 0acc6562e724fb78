#pragma once

// What the files of the form (Form, FormPainting, FormInput, Application, Screen) share and
// nothing else needs.

#include "platform/vcl/Forms.h"

#include <algorithm>
#include <functional>

namespace vcl::detail {

// Runs an event handler; what it throws goes to the application's handler.
void RunGuarded(const std::function<void()>& handler);

// Deletes the forms waiting after Release.
void DeleteReleasedForms();

// The frozen window (LockWindowUpdate) forgets a form that goes.
void ForgetLockedForm(const TCustomForm* form);

void SetMouseControl(TControl* control);

inline TRect UnionRect(const TRect& a, const TRect& b) {
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}

} // namespace vcl::detail
