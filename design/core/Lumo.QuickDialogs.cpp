/*
 * Fills a dialog object on the stack and runs it, passing the form found by ActiveVisibleForm to
 * its constructor.
 */
#include "design/core/Lumo.QuickDialogs.h"

namespace Lumo {

vcl::TForm* ActiveVisibleForm() {
    if (!vcl::Application)
        return nullptr;
    vcl::TCustomForm* active = vcl::Application->ActiveForm();
    for (vcl::TComponent* component : vcl::Application->ComponentList()) {
        auto* form = dynamic_cast<vcl::TForm*>(component);
        // The search covers the application's own components, so an active form owned by something
        // else gives nullptr and the dialog is constructed without a form.
        if (form && form->Visible() && form == active)
            return form;
    }
    return nullptr;
}

void ShowMessageDialog(const std::string& Title, const std::string& Text) {
    FXMessageBox dialog(ActiveVisibleForm());
    dialog.Title = Title;
    dialog.Text = Text;
    dialog.Execute();
}

vcl::TModalResult ShowModalDialog(const std::string& Title, const std::string& Text, TMsgDlgButtons Buttons) {
    FXModalDialog dialog(ActiveVisibleForm());
    dialog.Title = Title;
    dialog.Text = Text;
    dialog.Buttons = Buttons;
    return dialog.Execute();
}

} // namespace Lumo
