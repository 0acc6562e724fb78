#pragma once
// Two ready-made pages: FXTaskExecutingTemplate (a title, a text, an icon, a running progress bar
// and an optional Cancel button) and FXFormUpdateTemplate (the update offer that downloads the
// installer, starts it and closes the program).

#include "design/core/Lumo.FormClasses.h"
#include "platform/vcl/Controls.h"

#include <memory>
#include <string>

namespace vcl {
class TImage;
}

namespace rtl {
class TThread;
}

namespace Lumo {

class FXAnimatedTextBox;
class FXButton;
class FXPanel;
class FXProgress;
class FXScrollBox;
class FXStandardIcon;
class FXTextBox;
using FXPercent = float;

class FXTaskExecutingTemplate : public FXFillForm {
public:
    using FXFillForm::FXFillForm;
    const vcl::TClassInfo& ClassInfo() const override;

    bool Canceled() const { return FCanceled; }
    std::string Title() const;
    void SetTitle(const std::string& Value);
    std::string Text() const;
    void SetText(const std::string& Value) override;
    FXPercent ProgressValue() const;
    void SetProgressValue(FXPercent Value);
    FXProgressKind ProgressKind() const;
    void SetProgressKind(FXProgressKind Value);
    std::string ProgressText() const;
    void SetProgressText(const std::string& Value);
    FXStandardIconType SelectedIcon() const;
    // None hides the icon; the texts then start at the left edge.
    void SetSelectedIcon(FXStandardIconType Value);
    bool ShowCancel() const;
    void SetShowCancel(bool Value);

    // Sets Canceled, then calls OnCancel; the page stays open.
    vcl::TNotifyEvent OnCancel;

    FXTextBox* Title_Box = nullptr;
    FXTextBox* Text_Box = nullptr;
    FXScrollBox* Main_Contain = nullptr;
    FXStandardIcon* Dialog_Icon = nullptr;
    FXPanel* Button_Contain = nullptr;
    FXPanel* Download_Progress = nullptr;
    FXAnimatedTextBox* Animated_Box = nullptr;
    FXProgress* Progress = nullptr;
    FXButton* Button_Cancel = nullptr;

protected:
    void BuildControls() override;

private:
    void ButtonCancelClick(vcl::TObject* Sender);
    void ApplyIconMargins();

    bool FCanceled = false;
};

class FXFormUpdateTemplate : public FXFillForm {
public:
    // The button tags the shared click handler tells apart.
    static constexpr int SnoozeTag = 0;
    static constexpr int DownloadTag = 1;
    static constexpr int CopyErrorTag = 2;
    static constexpr int CloseTag = 3;

    explicit FXFormUpdateTemplate(vcl::TComponent* AOwner);
    FXFormUpdateTemplate(vcl::TComponent* AOwner, int Dummy);
    ~FXFormUpdateTemplate() override;
    const vcl::TClassInfo& ClassInfo() const override;
    // Stops the install sequence and waits for it before any part of the page goes.
    void BeforeDestruction() override;

    const std::string& AppName() const { return FAppName; }
    void SetAppName(const std::string& Value);
    bool AllowSnooze() const { return FAllowSnooze; }
    void SetAllowSnooze(bool Value);
    const std::string& DownloadURL() const { return FDownloadURL; }
    void SetDownloadURL(const std::string& Value) { FDownloadURL = Value; }
    const std::string& InstallParameters() const { return FInstallParameters; }
    void SetInstallParameters(const std::string& Value) { FInstallParameters = Value; }
    // The detail that "Copy error" puts on the clipboard.
    const std::string& LastErrorText() const { return FLastErrorText; }
    // Whether the install sequence runs now.
    bool Installing() const;

    // Hides the rows above and shows the error panel with these texts and its buttons.
    void ShowError(const std::string& ATitle, const std::string& AText);

    FXTextBox* Title_Box = nullptr;
    FXScrollBox* Main_Contain = nullptr;
    FXPanel* Button_Contain = nullptr;
    FXPanel* Download_Progress = nullptr;
    FXPanel* Error_Contain = nullptr;
    FXPanel* Error_Buttons = nullptr;
    FXAnimatedTextBox* Animated_Box = nullptr;
    FXProgress* Progress = nullptr;
    FXButton* Button_Cancel = nullptr;
    FXButton* Button_Download = nullptr;
    FXButton* Button_CopyError = nullptr;
    FXButton* Button_Close = nullptr;
    FXTextBox* Error_Title = nullptr;
    FXTextBox* Error_Text = nullptr;
    vcl::TImage* App_Image = nullptr;

protected:
    void BuildControls() override;
    // Runs on the install thread: DownloadToFile, with the failure's detail in LastErrorText.
    // Cancelled ends the transfer early.
    virtual bool DownloadInstaller(const std::string& URL, const std::string& FileName);
    // Main thread: starts the downloaded installer with these parameters; false when it could not
    // be started.
    virtual bool RunInstaller(const std::string& FileName, const std::string& Parameters);
    // A new file name "updateinstall_" + 8 random letters and digits + ".exe" inside a fresh folder
    // of the temporary folder that only this user can enter; empty when that folder cannot be made.
    virtual std::string InstallerFileName();

private:
    class TInstallThread;
    friend class TInstallThread;

    void ButtonClick(vcl::TObject* Sender);
    void StartInstall();
    void StopInstall();
    void ShowTitle();

    std::string FAppName = "Test Varnel Fluent Application";
    bool FAllowSnooze = true;
    std::string FLastErrorText;
    std::string FDownloadURL;
    std::string FInstallParameters;
    std::unique_ptr<TInstallThread> FInstallThread;
};

} // namespace Lumo
