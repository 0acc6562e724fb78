#pragma once
// Registration of a program under an application user-model identifier: a start-menu link that
// carries the identifier and the key "Software\Classes\AppUserModelId\<id>" with its display name,
// icon and settings flag, for the current user or for all users (Global).

#include "platform/vcl/Classes.h"

#include <memory>
#include <string>

namespace vcl {
class TIcon;
}

namespace Tarn {

enum class TWinBoolean { WinDefault, WinFalse, WinTrue };
using enum TWinBoolean;

// Set means anything but WinDefault.
constexpr bool IsSet(TWinBoolean value) {
    return value != WinDefault;
}
// WinTrue true, WinFalse false, WinDefault the default.
constexpr bool ToBoolean(TWinBoolean value, bool defaultValue) {
    return value == WinDefault ? defaultValue : value == WinTrue;
}

enum class TRegistrationOption { StartMenu, Registry };
using enum TRegistrationOption;
using TRegistrationOptions = vcl::TSet<TRegistrationOption>;

class TAppRegistration {
public:
    TAppRegistration();
    virtual ~TAppRegistration();
    TAppRegistration(const TAppRegistration&) = delete;
    TAppRegistration& operator=(const TAppRegistration&) = delete;

    // An icon of the program file when the file exists; nullptr otherwise or on failure.
    virtual std::unique_ptr<vcl::TIcon> GetAppIcon();
    // The name, or when it is empty the program file's name.
    virtual std::string GetAppName() const;
    virtual std::string GetAppUserModelID() const;
    virtual std::string GetAppExecutable() const;
    virtual void SetAppName(const std::string& value);
    virtual void SetAppUserModelID(const std::string& value);
    virtual void SetAppExecutable(const std::string& value);

    TRegistrationOptions GetRegistrationOptions() const { return FRegOptions; }
    void SetRegistrationOptions(TRegistrationOptions value) { FRegOptions = value; }
    bool GetWantsAppIconPath() const { return FWantsAppIconPath; }
    void SetWantsAppIconPath(bool value) { FWantsAppIconPath = value; }
    // The icon file: the one set, or when none is set and an icon is wanted, the generated one,
    // written from GetAppIcon (empty when there is no icon).
    std::string GetAppIconPath();
    void SetAppIconPath(const std::string& value) { FAppIconPath = value; }
    const std::string& GetAppDescription() const { return FAppDescription; }
    void SetAppDescription(const std::string& value) { FAppDescription = value; }
    const std::string& GetAppLaunchArguments() const { return FAppLaunchArguments; }
    void SetAppLaunchArguments(const std::string& value) { FAppLaunchArguments = value; }
    TWinBoolean GetAppShowInSettings() const { return FAppShowInSettings; }
    void SetAppShowInSettings(TWinBoolean value) { FAppShowInSettings = value; }

    // Raise rtl::Exception with the fixed messages ("App User Model ID is empty.", ...).
    void RegisterApp(bool global);
    void UnRegisterApp(bool global);
    // UnRegisterApp for each scope, the current user's first, in which a link or a key exists.
    void UnRegisterAll();
    // Both the link and the key exist in that scope.
    bool Registered(bool global);
    bool RegisteredAny();

private:
    void RequireIdentifier() const;
    std::string StartMenuLink(bool global) const; // as saved: the ".desktop" file
    std::string ClassKey(bool global) const;
    std::string GeneratedIconFile() const;
    bool LinkExists(bool global) const;
    bool KeyExists(bool global) const;
    bool CreateStartMenuLink(bool global, const std::string& iconPath);

    std::string FAppUserModelID;
    std::string FAppName;
    bool FWantsAppIconPath = true;
    std::string FAppIconPath;
    std::string FAppDescription;
    std::string FAppLaunchArguments;
    std::string FAppExecutable;
    TWinBoolean FAppShowInSettings = WinDefault;
    TRegistrationOptions FRegOptions{StartMenu, Registry};
};

// The running process itself: its own identifier, program file and icon.
class TCurrentAppRegistration : public TAppRegistration {
public:
    std::unique_ptr<vcl::TIcon> GetAppIcon() override;
    std::string GetAppUserModelID() const override;
    std::string GetAppExecutable() const override;
    void SetAppUserModelID(const std::string& value) override;
};

// The process-wide registration of the running program: created by InitializeAppRegistration at
// start-up, freed by FinalizeAppRegistration at shutdown; nullptr outside that span.
TCurrentAppRegistration* AppRegistration();
void InitializeAppRegistration();
void FinalizeAppRegistration();

} // namespace Tarn
