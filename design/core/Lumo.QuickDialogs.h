#pragma once
// One-call message boxes over the active visible form.

#include "design/core/Lumo.Dialogs.h"

#include <string>

namespace Lumo {

// The first form owned by the application that is visible and is the active form; nullptr when
// there is none.
vcl::TForm* ActiveVisibleForm();

// A message box with one OK button.
void ShowMessageDialog(const std::string& Title, const std::string& Text);
// A message box with the given standard buttons; answers the pressed one's modal result.
vcl::TModalResult ShowModalDialog(const std::string& Title, const std::string& Text, TMsgDlgButtons Buttons);

} // namespace Lumo
