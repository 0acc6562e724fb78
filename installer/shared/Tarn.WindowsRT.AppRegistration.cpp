/*
 * Registers a program under its identifier by writing a start menu link and a registry key, and
 * removes both again. RegisterApp follows the registration options, while UnRegisterApp goes by
 * what exists on disk and in the registry. Link, key and icon paths are not stored but worked out
 * from the name, identifier and scope on each call, so these must be the same when unregistering
 * as they were when registering. The paths are built through the virtual getters, which lets
 * TCurrentAppRegistration supply the running process's values to the same code.
 */
#include "installer/shared/Tarn.WindowsRT.AppRegistration.h"

#include "installer/shared/Tarn.Files.h"
#include "installer/shared/Tarn.Registry.h"
#include "installer/shared/Tarn.SysUtils.h"
#include "installer/shared/Tarn.Windows.h"
#include "installer/shared/Tarn.WindowsRT.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/ShellIcon.h"
#include "platform/vcl/graphics/Icon.h"
#include "platform/win/ShellLink.h"
#include "utility/Tarn.Files.h"

namespace Tarn {

namespace {

// Program file names are no file names: "/" goes too, so that a name never leaves its folder.
std::string SafeFileName(const std::string& name) {
    // Any "/" that ValidateFileName leaves is replaced afterwards, so "Tools/Setup" becomes
    // "Tools_Setup" instead of a file in a subfolder.
    std::string result = ValidateFileName(name);
    for (char& c : result)
        if (c == '/')
            c = '_';
    return result;
}

// On this desktop the start menu is its "Programs" folder: the applications folder of the user, or
// the one of all users.
std::string StartMenuPrograms(bool global) {
    // Index 5 is "Common Programs" in the table behind GetCommonShellFolder and has to follow any
    // reordering there.
    return global ? GetCommonShellFolder(5) : ExpandPath("shell:Start Menu");
}

} // namespace

TAppRegistration::TAppRegistration() = default;

TAppRegistration::~TAppRegistration() = default;

// A missing file, a failed extraction and a thrown std::exception all end as nullptr, so callers
// need only one check.
std::unique_ptr<vcl::TIcon> TAppRegistration::GetAppIcon() {
    try {
        const std::string program = GetAppExecutable();
        if (!rtl::FileExists(program))
            return nullptr;
        auto icon = std::make_unique<vcl::TIcon>();
        if (!vcl::ExtractAssociatedIcon(program, *icon))
            return nullptr;
        return icon;
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::string TAppRegistration::GetAppName() const {
    // The fallback keeps the file extension, and the result names the start menu link as well as
    // the display name.
    return FAppName.empty() ? rtl::ExtractFileName(GetAppExecutable()) : FAppName;
}

std::string TAppRegistration::GetAppUserModelID() const {
    return FAppUserModelID;
}

std::string TAppRegistration::GetAppExecutable() const {
    return FAppExecutable;
}

void TAppRegistration::SetAppName(const std::string& value) {
    FAppName = value;
}

void TAppRegistration::SetAppUserModelID(const std::string& value) {
    FAppUserModelID = value;
}

void TAppRegistration::SetAppExecutable(const std::string& value) {
    FAppExecutable = value;
}

std::string TAppRegistration::GetAppIconPath() {
    // A path that was set is returned unchecked, even when no icon is wanted. Only an empty path
    // with an icon wanted goes on to generate a file.
    if (!FAppIconPath.empty() || !FWantsAppIconPath)
        return FAppIconPath;
    const std::string file = GeneratedIconFile();
    rtl::ForceDirectories(rtl::ExtractFileDir(file));
    const std::unique_ptr<vcl::TIcon> icon = GetAppIcon();
    if (!icon || icon->Empty())
        return "";
    try {
        // The file is written anew on each call, so RegisterApp with both options and no path set
        // writes it twice.
        icon->SaveToFile(file);
    } catch (const rtl::Exception&) {
        return "";
    }
    return file;
}

void TAppRegistration::RequireIdentifier() const {
    if (GetAppUserModelID().empty())
        throw rtl::Exception("App User Model ID is empty.");
}

std::string TAppRegistration::StartMenuLink(bool global) const {
    const std::string link =
        rtl::IncludeTrailingPathDelimiter(StartMenuPrograms(global)) + SafeFileName(GetAppName()) + ".lnk";
    // LinkExists, CreateStartMenuLink and UnRegisterApp all take the path from here, so they look
    // at the same file.
    return winapi::ShellLinkFileName(link);
}

std::string TAppRegistration::ClassKey(bool global) const {
    // One key below "AppUserModelId" whatever the identifier holds.
    std::string id = GetAppUserModelID();
    // For example, "Vendor\App" becomes "Vendor_App"; a backslash left in place would open a
    // further key level.
    for (char& c : id)
        if (c == '\\')
            c = '_';
    return std::string(global ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER") +
           "\\Software\\Classes\\AppUserModelId\\" + id;
}

std::string TAppRegistration::GeneratedIconFile() const {
    const std::string folder =
        rtl::ToNativePath(ExpandPath("%localappdata%\\Microsoft\\Windows\\Notifications\\ActionCenter"));
    // The file is named after the identifier and lies in the user's local data whatever the scope,
    // so both scopes share one icon file.
    return rtl::IncludeTrailingPathDelimiter(folder) + SafeFileName(GetAppUserModelID()) + ".ico";
}

bool TAppRegistration::LinkExists(bool global) const {
    return rtl::FileExists(StartMenuLink(global));
}

bool TAppRegistration::KeyExists(bool global) const {
    // With an empty identifier ClassKey would name the parent "AppUserModelId" key, which holds
    // the entries of other programs too.
    if (GetAppUserModelID().empty())
        return false;
    TWinRegistry registry;
    return registry.KeyExists(ClassKey(global));
}

bool TAppRegistration::CreateStartMenuLink(bool global, const std::string& iconPath) {
    std::string iconFile;
    int iconIndex = 0;
    GetIconLocation(iconPath, iconFile, iconIndex);
    const std::string program = GetAppExecutable();
    winapi::TShellLink link;
    link.SetArguments(GetAppLaunchArguments());
    link.SetDescription(GetAppDescription());
    link.SetPath(program);
    link.SetWorkingDirectory(rtl::ExtractFileDir(program));
    if (!iconFile.empty())
        link.SetIconLocation(iconFile, iconIndex);
    // A link that cannot carry the identifier is given up before anything is written to disk.
    if (!link.SetAppUserModelID(GetAppUserModelID()))
        return false;
    const std::string file = StartMenuLink(global);
    // A folder or file that cannot be written is reported as false, which RegisterApp turns into
    // its own message.
    try {
        rtl::ForceDirectories(rtl::ExtractFileDir(file));
        link.Save(file);
    } catch (const rtl::Exception&) {
        return false;
    }
    return true;
}

void TAppRegistration::RegisterApp(bool global) {
    RequireIdentifier();
    // The link comes first, and its failure raises before the registry is touched.
    if (FRegOptions.Contains(StartMenu)) {
        if (!CreateStartMenuLink(global, GetAppIconPath()))
            throw rtl::Exception("Failed to register application in start menu.");
    }
    if (FRegOptions.Contains(Registry)) {
        const std::string key = ClassKey(global);
        TWinRegistry registry;
        bool opened = false;
        try {
            // An existing key is reused, so registering again updates its values. An exception
            // here counts as not opened and leads to the same message as a plain failure.
            opened = registry.KeyExists(key) || registry.CreateKey(key);
        } catch (const rtl::Exception&) {
            opened = false;
        }
        if (!opened)
            throw rtl::Exception("Could not create registry class.");
        registry.WriteStringValue(key, "DisplayName", GetAppName());
        // Here an icon path counts only when an icon is wanted, unlike for the link above, which
        // also takes a set path when none is wanted.
        const std::string iconPath = FWantsAppIconPath ? GetAppIconPath() : "";
        if (!iconPath.empty() && rtl::FileExists(iconPath))
            registry.WriteStringValue(key, "IconUri", iconPath);
        else
            registry.DeleteValue(key, "IconUri");
        // WinTrue writes 1 and WinFalse writes 0, while WinDefault leaves a value already in the
        // key as it is.
        if (IsSet(FAppShowInSettings))
            registry.WriteIntValue(key, "ShowInSettings", ToBoolean(FAppShowInSettings, false) ? 1 : 0);
    }
}

void TAppRegistration::UnRegisterApp(bool global) {
    RequireIdentifier();
    const std::string link = StartMenuLink(global);
    // A missing link is no error, but one that cannot be deleted raises before the key is removed.
    if (rtl::FileExists(link) && !rtl::DeleteFile(link))
        throw rtl::Exception("Failed to unregister application in start menu.");
    if (KeyExists(global)) {
        TWinRegistry registry;
        if (!registry.DeleteKey(ClassKey(global)))
            throw rtl::Exception("Could not delete registry class.");
    }
    // Only the generated file is removed, not one named through SetAppIconPath, and a failed
    // delete is not reported.
    const std::string icon = GeneratedIconFile();
    if (rtl::FileExists(icon))
        rtl::DeleteFile(icon);
}

void TAppRegistration::UnRegisterAll() {
    // A scope with neither link nor key is skipped, so with nothing registered this does not raise
    // even without an identifier. An exception in the user's scope ends the loop before the scope
    // of all users.
    for (const bool global : {false, true})
        if (LinkExists(global) || KeyExists(global))
            UnRegisterApp(global);
}

bool TAppRegistration::Registered(bool global) {
    // The registration options are not consulted, so a link written with StartMenu alone does not
    // count as registered.
    return LinkExists(global) && KeyExists(global);
}

bool TAppRegistration::RegisteredAny() {
    // Both parts must be in the same scope: a link for the user and a key for all users give
    // false.
    return Registered(false) || Registered(true);
}

std::unique_ptr<vcl::TIcon> TCurrentAppRegistration::GetAppIcon() {
    // The application's own icon is the one the desktop shows for the running program file.
    try {
        auto icon = std::make_unique<vcl::TIcon>();
        if (vcl::ExtractAssociatedIcon(GetRunningProgramFile(), *icon))
            return icon;
    } catch (const std::exception&) {
    }
    // Reached when extraction fails or throws; the base version tries again through the overridden
    // GetAppExecutable, after checking that the file exists.
    return TAppRegistration::GetAppIcon();
}

std::string TCurrentAppRegistration::GetAppUserModelID() const {
    // Read from the process on each call; the identifier field of the base class plays no part
    // here.
    return GetProcessAppUserModelID();
}

std::string TCurrentAppRegistration::GetAppExecutable() const {
    return GetRunningProgramFile();
}

void TCurrentAppRegistration::SetAppUserModelID(const std::string& value) {
    // This changes the identifier of the whole process, and with it the key and icon file that
    // later calls work on.
    SetProcessAppUserModelID(value);
}

namespace {

std::unique_ptr<TCurrentAppRegistration> Current;

} // namespace

TCurrentAppRegistration* AppRegistration() {
    return Current.get();
}

void InitializeAppRegistration() {
    // A second call replaces the object, which invalidates pointers obtained from AppRegistration
    // before.
    Current = std::make_unique<TCurrentAppRegistration>();
}

void FinalizeAppRegistration() {
    // Frees the object, so a pointer taken from AppRegistration must not be used after this.
    Current.reset();
}

} // namespace Tarn
