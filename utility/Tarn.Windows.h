#pragma once
// The current user's names, account identifier and account picture; bringing a window to the front.

#include <string>

namespace vcl {
class TCustomForm;
}

namespace Tarn {

// Raise EOSError when the system cannot tell.
std::string GetCurrentUserName();
std::string GetUserDisplayName();
std::string GetUserSID();
// The account picture: a file of %PUBLIC%\AccountPictures\<SID>\ whose path contains "Image" + size,
// else the first file there; when that folder does not exist, the desktop's account picture.
// Raises EDirectoryNotFoundException when there is neither.
std::string GetAccountPicture(const std::string& size);

// Restores the form (from minimised or maximised, showing it when hidden), makes it the active
// window, raises it to the top and redraws it with all its controls. Does nothing for nullptr.
void BringWindowToFront(vcl::TCustomForm* form);

} // namespace Tarn
