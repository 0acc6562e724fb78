/*
 * Looks up the current user's identity and picture through the system, and brings a form to the
 * front. GetAccountPicture builds on GetUserSID, which in turn needs GetCurrentUserName, so a
 * failure in either ends the picture lookup as well.
 */
#include "utility/Tarn.Windows.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Forms.h"
#include "platform/win/User.h"
#include "utility/Tarn.Files.h"

namespace Tarn {

std::string GetCurrentUserName() {
    return winapi::GetUserName();
}

std::string GetUserDisplayName() {
    return winapi::GetUserDisplayName();
}

std::string GetUserSID() {
    return winapi::GetUserSid(GetCurrentUserName());
}

std::string GetAccountPicture(const std::string& size) {
    const std::string folder = rtl::IncludeTrailingPathDelimiter(
        rtl::ToNativePath(ExpandPath("%PUBLIC%\\AccountPictures\\") + GetUserSID() + "\\"));
    // The fallback applies only when the folder is missing; an existing but empty folder gives ""
    // instead.
    if (!rtl::DirectoryExists(folder)) {
        const std::string picture = winapi::GetAccountPicturePath();
        if (picture.empty())
            throw rtl::EDirectoryNotFoundException("The specified path was not found");
        return picture;
    }
    const std::vector<std::string> files = rtl::TDirectory::GetFiles(folder, "*");
    if (files.empty())
        return "";
    // This is a substring test and the first match wins, so size "44" also accepts a path
    // containing "Image448".
    for (const std::string& file : files)
        if (file.find("Image" + size) != std::string::npos)
            return file;
    return files.front();
}

void BringWindowToFront(vcl::TCustomForm* form) {
    if (!form)
        return;
    form->Perform(vcl::WM_SYSCOMMAND, vcl::SC_RESTORE);
    // The foreground and active window: activation (refused by windows that never take it).
    form->SetFocus();
    form->BringToFront();
    // The whole window with every control on it.
    form->Repaint();
}

} // namespace Tarn
