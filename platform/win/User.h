#pragma once
// The user the process runs as: names, a stand-in account identifier, the account picture, and the
// administrator test.

#include <functional>
#include <string>

namespace winapi {

// The logon name (from the password database, else $USER). Raises EOSError when there is none.
std::string GetUserName();
// The display name: the full-name field of the account's GECOS entry, else the logon name.
std::string GetUserDisplayName();
// A stand-in for the account's security identifier: "S-1-5-21-" and numbers derived from the
// machine id, then the user id as the relative identifier. Raises EOSError when the user is unknown.
std::string GetUserSid(const std::string& userName);
// The account picture: AccountsService's icon for the user, else ~/.face; empty when neither exists.
std::string GetAccountPicturePath();

// Whether the process has administrator rights (effective user id 0). Tests install their own check;
// an empty function restores the real one.
bool IsUserAnAdmin();
void SetAdminCheck(std::function<bool()> check);

} // namespace winapi
