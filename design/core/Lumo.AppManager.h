#pragma once
// The application manager: the program's identity, its per-user folders, one running instance, the
// main window's placement, the version that ran last and the update check.
//
// AppManagerData (one per program, made by InitializeAppManager and freed by FinalizeAppManager in
// the program's start-up and shutdown) holds the process-wide values. The component FXAppManager
// sits on the main form; when the form has been read it creates the folders and runs the start-up
// (ApplicationOpen); its destruction stores the placement and the state.
//
// A second instance that is told to close (OtherInstanceAction Close, the default) ends the
// message loop and stops its own start-up: AppManagerData->InstanceClosing() is then true, no
// folder, setting or placement is touched, OnApplicationLoaded does not fire, and nothing is saved
// at the end. A program's start-up checks InstanceClosing() after creating the main form and then
// builds no more windows and skips its own saving (Application->Run returns at once).

#include "design/core/Lumo.Components.h"
#include "design/core/Lumo.Types.h"
#include "design/core/Lumo.Version.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/StringList.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rtl {
class TMainLoopTimer;
}

namespace vcl {
class TForm;
}

namespace Lumo {

enum class TAppManagerFlag { WantsAppData };
using TAppManagerFlags = vcl::TSet<TAppManagerFlag>;

using FXOnVersionChanged =
    std::function<void(const FXVersion& PreviousVersion, const FXVersion& ActiveVersion)>;

// The update service a manager asks unless told otherwise.
inline constexpr const char* DefaultAPIEndpoint = "https://api.varnel.software/";

class FXUpdateCheckWorker;

class FXAppManagerClass : public vcl::TObject {
public:
    FXAppManagerClass();
    // Waits for a running update check (bounded by the HTTP client's timeouts).
    ~FXAppManagerClass() override;
    FXAppManagerClass(const FXAppManagerClass&) = delete;
    FXAppManagerClass& operator=(const FXAppManagerClass&) = delete;

    // Identity; the setters raise "Application manager already initialized." after Initialize.
    TAppManagerFlags Flags() const { return FFlags; }
    void SetFlags(TAppManagerFlags Value);
    // Stored without the characters ~!#$%^&*()[]{};:\|<>,./?'@"` and blanks, in lower case;
    // "packages" raises "Invalid application identifier.".
    const std::string& AppIdentifier() const { return FAppIdentifier; }
    void SetAppIdentifier(const std::string& Value);
    // "packages" in any case raises "Invalid application name.".
    const std::string& ApplicationName() const { return FApplicationName; }
    void SetApplicationName(const std::string& Value);
    const std::string& PublisherName() const { return FPublisherName; }
    void SetPublisherName(const std::string& Value);
    const FXVersion& AppVersion() const { return FAppVersion; }
    void SetAppVersion(const FXVersion& Value) { FAppVersion = Value; }

    // The roaming application-data folder, with a trailing delimiter.
    const std::string& FolderGlobalAppData() const { return FFolderGlobalAppData; }
    // Raise "Application manager has not been initialized." before Initialize.
    const std::string& FolderData() const;
    const std::string& FolderPackage() const;

    // The update state; the worker writes it, so reads are locked.
    bool CheckingForUpdates() const { return FCheckingForUpdates.load(std::memory_order_acquire); }
    rtl::TDateTime LastUpdateCheck() const;
    void SetLastUpdateCheck(rtl::TDateTime Value);
    bool UpdateCheckSuccess() const;
    // ServerVersion compared with AppVersion: -1, 0 or 1.
    int UpdateCheckResult() const;
    FXVersion ServerVersion() const;

    const FXVersion& LastInstalledVersion() const { return FLastInstalledVersion; }
    const std::string& APIName() const { return FAPIName; }
    void SetAPIName(const std::string& Value) { FAPIName = Value; }
    const std::string& APIEndpoint() const { return FAPIEndpoint; }
    void SetAPIEndpoint(const std::string& Value) { FAPIEndpoint = Value; }
    bool Initializeed() const { return FInitialized; }

    // Another instance runs and this one was told to close: nothing may be saved any more.
    bool InstanceClosing() const { return FInstanceClosing; }
    void SetInstanceClosing() { FInstanceClosing = true; }

    // Computes the package folder (and the data folder with WantsAppData) and creates them.
    void Initialize();
    // "configurations.ini" in the package folder: the last check and the last version that ran.
    void LoadSettings();
    void SaveSettings();
    // A form's placement in "windows.ini" of the package folder; nothing for nullptr.
    void LoadFormData(vcl::TForm* Form);
    void SaveFormData(vcl::TForm* Form);
    // Starts the update check on a worker unless one runs. OnDone, when given, runs on the main
    // thread after the worker has recorded its result (never after this object has gone).
    void CheckForUpdates(std::function<void()> OnDone = nullptr);
    // The service knows a newer version.
    bool NewVersion() const { return UpdateCheckResult() == 1; }
    // Closes the main form, then starts the program file again without arguments.
    void RestartApplicationProcess();

private:
    friend class FXUpdateCheckWorker;
    void CheckNotInitialized() const;

    std::string FFolderGlobalAppData;
    std::string FFolderPackage;
    std::string FFolderData;
    TAppManagerFlags FFlags;
    std::string FAppIdentifier;
    std::string FApplicationName;
    std::string FPublisherName;
    FXVersion FAppVersion{1, 0, 0, 0};
    FXVersion FServerVersion;
    std::string FAPIName;
    std::string FAPIEndpoint = DefaultAPIEndpoint;
    int FUpdateCheckResult = 0;
    bool FUpdateCheckSuccess = false;
    std::atomic<bool> FCheckingForUpdates{false};
    rtl::TDateTime FLastUpdateCheck = 0;
    FXVersion FLastInstalledVersion;
    bool FInitialized = false;
    bool FInstanceClosing = false;

    mutable std::mutex FUpdateLock;
    std::unique_ptr<FXUpdateCheckWorker> FWorker;
    // Expires when this object goes: a completion queued for the main thread then does nothing.
    std::shared_ptr<int> FAlive = std::make_shared<int>();
};

// The program's manager data between InitializeAppManager and FinalizeAppManager, else nullptr.
extern FXAppManagerClass* AppManagerData;
void InitializeAppManager();
// Frees AppManagerData (after the managers have gone) and empties PrimaryDisplayForms.
void FinalizeAppManager();

// The pages shown around an update check, installed by the update-page module. Unset: nothing is
// shown. ShowUpdateCheckPrompt shows the "checking" page on Form, sets Page to it and waits the
// manager's UserUpdateWaitDelay; CloseUpdateCheckPrompt hides and frees Page and sets it to
// nullptr; ShowUpdateResult tells the user what the last check found.
struct FXUpdatePageHooks {
    std::function<void(vcl::TForm* Form, vcl::TForm*& Page)> ShowUpdateCheckPrompt;
    std::function<void(vcl::TForm*& Page)> CloseUpdateCheckPrompt;
    std::function<void(vcl::TForm* Form, bool Force)> ShowUpdateResult;
};
extern FXUpdatePageHooks UpdatePageHooks;

class FXAppManagerComponent : public FXComponent {
public:
    // ParentForm := AOwner as a form: an owner of another class raises EInvalidCast.
    explicit FXAppManagerComponent(vcl::TComponent* AOwner);
    ~FXAppManagerComponent() override;
    const vcl::TClassInfo& ClassInfo() const override;

    // Whether the owner form is one of PrimaryDisplayForms (the update result is shown on the last).
    bool PrimaryDisplayForm() const { return FPrimaryDisplayForm; }
    void SetPrimaryDisplayForm(bool Value);
    vcl::TForm* ParentForm() const { return FParentForm; }
    // AppManagerData's data folder.
    std::string AppData() const;

    // Restores and stores the owner form's placement (neither once this instance is closing).
    void FormOpening();
    void FormClosing();

    // Shows pending update results 10 ms later, on the main loop.
    void Loaded() override;

private:
    bool FPrimaryDisplayForm = false;
    vcl::TForm* FParentForm = nullptr;
    std::unique_ptr<rtl::TMainLoopTimer> FPendingTimer;
};

class FXAppManager : public FXAppManagerComponent {
public:
    enum class TPendingDisplayAction { UpdatePrompt };

    // Refuses (a message, then the silent EAbort) without an owner or when a manager lives; a
    // manager made after an earlier one was freed raises "Application manager already
    // initialized.". A refused manager leaves the living one registered.
    explicit FXAppManager(vcl::TComponent* AOwner);
    // Stores the placement (unless the form was already taken apart) and the state.
    ~FXAppManager() override;
    const vcl::TClassInfo& ClassInfo() const override;

    // Runs the start-up once the form has been read. It also chains the owner form's OnDestroy (the
    // handler the form file set still runs after it), so that the placement is stored while the
    // form is still whole; code that replaces OnDestroy later must call the handler it replaces.
    void Loaded() override;

    std::string ApplicationIdentifier() const;
    void SetApplicationIdentifier(const std::string& Value);
    std::string ApplicationName() const;
    void SetApplicationName(const std::string& Value);
    std::string PublisherName() const;
    void SetPublisherName(const std::string& Value);
    bool HasAppData() const;
    void SetHasAppData(bool Value);
    // -1: never; 0: at every start; N: when N days have passed since the last check.
    int32_t UpdateCheckInterval() const { return FUpdateCheckInterval; }
    void SetUpdateCheckInterval(int32_t Value);
    std::string AppVersion() const;
    // Raises the version's conversion error for a text that is no version.
    void SetAppVersion(const std::string& Value);
    std::string APIName() const;
    void SetAPIName(const std::string& Value);
    std::string APIEndpoint() const;
    void SetAPIEndpoint(const std::string& Value);
    bool SingleInstance() const { return FSingleInstance; }
    void SetSingleInstance(bool Value) { FSingleInstance = Value; }
    FXAppTasks AutomaticTasks() const { return FAutomaticTasks; }
    void SetAutomaticTasks(FXAppTasks Value) { FAutomaticTasks = Value; }
    FXAppSettings Settings() const { return FSettings; }
    void SetSettings(FXAppSettings Value) { FSettings = Value; }
    vcl::TStringList* AppDataStructure() const { return FAppDataStructure.get(); }
    void SetAppDataStructure(const vcl::TStringList* Value) { FAppDataStructure->Assign(Value); }
    uint32_t UserUpdateWaitDelay() const { return FUserUpdateWaitDelay; }
    void SetUserUpdateWaitDelay(uint32_t Value) { FUserUpdateWaitDelay = Value; }

    vcl::TNotifyEvent OnUpdateChecked;
    vcl::TNotifyEvent OnUpdateStartCheck;
    vcl::TNotifyEvent OnApplicationLoaded;
    FXOnOtherInstance OnOtherInstance;
    FXOnVersionChanged OnVersionUpgraded;
    FXOnVersionChanged OnVersionDowngraded;

    // Set by InitiateUserUpdateCheck, cleared by a scheduled check.
    bool UpdateCheckUserInitiated() const { return FUpdateCheckUserInitiated; }
    // The "checking" page while it is shown.
    vcl::TForm* FormPrompt() const { return FFormPrompt; }

    // The start-up: single instance, placement, settings, data folders, version events, the
    // scheduled check.
    void ApplicationOpen();
    // Saves the state (failures ignored; nothing once this instance is closing).
    void ApplicationClose();
    // Starts an update check; its completion runs on the main thread.
    void AppCheckUpdates();
    void InitiateUserUpdateCheck();
    // The last check's date in the user's short date format.
    std::string LastUpdateCheck() const;
    void RunScheduledUpdateCheck();
    void ProcessPendingDisplayActions();

protected:
    void Notification(vcl::TComponent* Component, vcl::TOperation Operation) override;

private:
    void UpdateCheckDone();
    // Stores the placement while the owner form is still whole (its destroy event).
    void WatchFormDestruction();

    int32_t FUpdateCheckInterval = -1;
    bool FSingleInstance = false;
    FXAppTasks FAutomaticTasks{FXAppTask::WindowSaveForm, FXAppTask::WindowLoadForm};
    FXAppSettings FSettings;
    std::unique_ptr<vcl::TStringList> FAppDataStructure;
    uint32_t FUserUpdateWaitDelay = 2000;
    bool FUpdateCheckUserInitiated = false;
    vcl::TForm* FFormPrompt = nullptr;
    std::vector<TPendingDisplayAction> FPendingDisplayActions;
    bool FIdentifierAssigned = false;
    bool FPublisherAssigned = false;
    bool FPlacementSaved = false;
    // Expires when this manager goes: late completions and the form's destroy hook then do nothing.
    std::shared_ptr<int> FAlive = std::make_shared<int>();
};

// The number of live managers (0 or 1), the live one, and the forms that may show update results,
// in the order they were registered.
extern int AppManagerCount;
extern FXAppManager* ActiveAppManager;
extern std::vector<vcl::TForm*> PrimaryDisplayForms;

} // namespace Lumo
