/*
 * Carries a program from start-up to shutdown around two objects: process-wide data behind
 * AppManagerData, and a manager component that forwards its properties there. InitializeAppManager
 * must run before a manager is created. Once the form is read, Loaded fixes the identity, computes
 * and creates the folders, hooks the form's destruction and runs ApplicationOpen, which decides on
 * a second instance before it touches a file. An update check runs on a worker thread that stores
 * its answer under a lock and queues a completion to the main thread, where results wait until a
 * registered form is visible. Destroying the manager saves placement and settings, so it must
 * happen before FinalizeAppManager.
 */
#include "design/core/Lumo.AppManager.h"

#include "design/core/Lumo.ArrayHelpers.h"
#include "design/core/Lumo.Instances.h"
#include "design/core/Lumo.QuickDialogs.h"
#include "design/core/Lumo.StringUtils.h"
#include "design/core/Lumo.Utilities.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/MainLoopTimer.h"
#include "platform/rtl/Params.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Thread.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"

#include <cerrno>
#include <climits>
#include <cmath>

namespace Lumo {

FXAppManagerClass* AppManagerData = nullptr;
FXUpdatePageHooks UpdatePageHooks;
int AppManagerCount = 0;
FXAppManager* ActiveAppManager = nullptr;
std::vector<vcl::TForm*> PrimaryDisplayForms;

namespace {

const char* const AlreadyInitialized = "Application manager already initialized.";
// These three names are appended directly to FolderPackage(), which ends with a delimiter and
// throws before Initialize. No settings file can therefore be opened before the package folder is
// known.
const char* const ConfigurationsFile = "configurations.ini";
const char* const WindowsFile = "windows.ini";
const char* const ManagerFile = "formappmgr.ini";

// An existing folder is accepted as it is, so repeated starts are harmless. A folder that cannot
// be made ends the caller's work with an exception that carries errno.
void ForceFolder(const std::string& Folder) {
    if (!rtl::DirectoryExists(Folder) && !rtl::ForceDirectories(Folder))
        throw rtl::EOSError("Unable to create directory " + Folder, errno);
}

// The component's methods go through this instead of the raw pointer, so use outside
// InitializeAppManager and FinalizeAppManager raises an exception rather than dereferencing
// nullptr.
FXAppManagerClass& Data() {
    if (!AppManagerData)
        throw rtl::Exception("Application manager has not been initialized.");
    return *AppManagerData;
}

// The whole number nearest to Value (ties to the even one), kept inside the integer range.
int RoundToInt(double Value) {
    const double rounded = std::nearbyint(Value);
    // The test is written negated so that NaN, which fails every comparison, also ends here and
    // never reaches the cast, which would be undefined for it. 2.5 gives 2, 3.5 gives 4, and 1e12
    // gives INT_MAX.
    if (!(rounded > INT_MIN))
        return INT_MIN;
    return rounded < INT_MAX ? static_cast<int>(rounded) : INT_MAX;
}

} // namespace

// The update check worker: asks the service, records the answer in the manager data, clears the
// checking flag last and hands the completion to the main thread.
class FXUpdateCheckWorker final : public rtl::TThread {
public:
    // Name, version and endpoint are copied while the creating thread still runs alone. Execute
    // then never reads those owner fields, which have no lock and may be changed by their setters
    // during the check.
    FXUpdateCheckWorker(FXAppManagerClass& Owner, std::function<void()> OnDone)
        : FOwner(Owner), FAPIName(Owner.APIName()), FAppVersion(Owner.AppVersion()),
          FEndpoint(Owner.APIEndpoint()), FOnDone(std::move(OnDone)) {}
    // The thread is joined here, before the members it uses are destroyed.
    ~FXUpdateCheckWorker() override { TerminateAndWait(); }

protected:
    void Execute() override {
        // The request works on a local copy, so the lock is not held during the network call and
        // readers on the main thread do not wait for it.
        FXVersion server = FOwner.ServerVersion();
        bool success = false;
        try {
            server.APILoad(FAPIName, FAppVersion, FEndpoint);
            success = true;
        } catch (...) {
            // A failed check is only recorded; the update pages tell the user when asked to.
        }
        {
            // The four values change under one lock. A failure gives result 0, which NewVersion()
            // does not take for an update. The date moves after a failure too: with an interval of
            // 7, a failed check puts the next scheduled one off by 7 days.
            std::lock_guard<std::mutex> lock(FOwner.FUpdateLock);
            FOwner.FServerVersion = server;
            FOwner.FUpdateCheckResult = success ? server.CompareTo(FAppVersion) : 0;
            FOwner.FUpdateCheckSuccess = success;
            FOwner.FLastUpdateCheck = rtl::Now();
        }
        // Cleared after the results are stored and before the completion is queued: code that sees
        // the flag down finds the new results, and a completion may start another check without
        // being turned away.
        FOwner.FCheckingForUpdates.store(false, std::memory_order_release);
        if (FOnDone)
            Queue(this, FOnDone);
    }

private:
    FXAppManagerClass& FOwner;
    const std::string FAPIName;
    const FXVersion FAppVersion;
    const std::string FEndpoint;
    const std::function<void()> FOnDone;
};

// FXAppManagerClass

FXAppManagerClass::FXAppManagerClass() : FFolderGlobalAppData(AppDataFolder()) {}

// The worker holds a reference to this object and writes into it, so it must have ended before the
// members go.
FXAppManagerClass::~FXAppManagerClass() {
    // Completions still queued see the expired token and do nothing.
    FAlive.reset();
    if (FWorker) {
        rtl::TThread::RemoveQueuedEvents(FWorker.get());
        FWorker->TerminateAndWait();
        // Removes a completion that the worker queued between the first removal and its end.
        rtl::TThread::RemoveQueuedEvents(FWorker.get());
    }
}

void FXAppManagerClass::SetFlags(TAppManagerFlags Value) {
    if (FInitialized)
        throw rtl::Exception(AlreadyInitialized);
    FFlags = Value;
}

// Cleaning comes before the test, so "Pack.ages" is refused just like "packages", while "My App!"
// becomes "myapp". A text with nothing left after cleaning is accepted here and refused by
// Initialize.
void FXAppManagerClass::SetAppIdentifier(const std::string& Value) {
    static const std::string removed = "~!#$%^&*()[]{};:\\|<>,./?'@\"`";
    std::string identifier;
    for (const char c : Value)
        if (removed.find(c) == std::string::npos && c != ' ' && c != '\t' && c != '\r' && c != '\n')
            identifier += c;
    identifier = rtl::AnsiLowerCase(identifier);
    // Without an application name the identifier names the data folder, which lies beside the
    // "Packages" folder. This value would make the two coincide where file names ignore case.
    if (identifier == "packages")
        throw rtl::Exception("Invalid application identifier.");
    if (FInitialized)
        throw rtl::Exception(AlreadyInitialized);
    FAppIdentifier = identifier;
}

void FXAppManagerClass::SetApplicationName(const std::string& Value) {
    // The application name becomes the data folder's name when it is set, so it must not collide
    // with "Packages" either. It is otherwise stored unchanged, unlike the identifier.
    if (rtl::AnsiLowerCase(Value) == "packages")
        throw rtl::Exception("Invalid application name.");
    if (FInitialized)
        throw rtl::Exception(AlreadyInitialized);
    FApplicationName = Value;
}

void FXAppManagerClass::SetPublisherName(const std::string& Value) {
    if (FInitialized)
        throw rtl::Exception(AlreadyInitialized);
    FPublisherName = Value;
}

// Throws as long as Initialize has not completed. The folder getters call it so that an empty path
// never gets joined with a file name, which would point into the current folder.
void FXAppManagerClass::CheckNotInitialized() const {
    if (!FInitialized)
        throw rtl::Exception("Application manager has not been initialized.");
}

const std::string& FXAppManagerClass::FolderData() const {
    CheckNotInitialized();
    return FFolderData;
}

const std::string& FXAppManagerClass::FolderPackage() const {
    CheckNotInitialized();
    return FFolderPackage;
}

rtl::TDateTime FXAppManagerClass::LastUpdateCheck() const {
    std::lock_guard<std::mutex> lock(FUpdateLock);
    return FLastUpdateCheck;
}

void FXAppManagerClass::SetLastUpdateCheck(rtl::TDateTime Value) {
    std::lock_guard<std::mutex> lock(FUpdateLock);
    FLastUpdateCheck = Value;
}

bool FXAppManagerClass::UpdateCheckSuccess() const {
    std::lock_guard<std::mutex> lock(FUpdateLock);
    return FUpdateCheckSuccess;
}

int FXAppManagerClass::UpdateCheckResult() const {
    std::lock_guard<std::mutex> lock(FUpdateLock);
    return FUpdateCheckResult;
}

// Returns a copy made under the lock, since a reference could be read while the worker assigns a
// new version. Each getter locks separately, so two calls in a row may see different checks if one
// finishes between them.
FXVersion FXAppManagerClass::ServerVersion() const {
    std::lock_guard<std::mutex> lock(FUpdateLock);
    return FServerVersion;
}

void FXAppManagerClass::Initialize() {
    if (FInitialized)
        throw rtl::Exception(AlreadyInitialized);
    if (FAppIdentifier.empty())
        throw rtl::Exception("Application cannot be initialized. Missing app identifier.");
    // An empty publisher adds no path level. With publisher "Pub" and identifier "myapp" the
    // package folder is Pub, Packages, myapp below the application-data folder, and the data
    // folder is Pub, then the application name or "myapp".
    const std::string publisher = FPublisherName.empty() ? "" : FPublisherName + rtl::PathDelim;
    FFolderPackage =
        FFolderGlobalAppData + publisher + "Packages" + rtl::PathDelim + FAppIdentifier + rtl::PathDelim;
    FFolderData.clear();
    if (FFlags.Contains(TAppManagerFlag::WantsAppData))
        FFolderData = FFolderGlobalAppData + publisher +
                      (FApplicationName.empty() ? FAppIdentifier : FApplicationName) + rtl::PathDelim;
    ForceFolder(FFolderPackage);
    if (FFlags.Contains(TAppManagerFlag::WantsAppData))
        ForceFolder(FFolderData);
    // Set last: if a folder cannot be created, the identity can still be changed and Initialize
    // called again. From here on the identity setters throw, because the paths are already derived
    // from their values.
    FInitialized = true;
}

void FXAppManagerClass::LoadSettings() {
    const rtl::TIniFile ini(FolderPackage() + ConfigurationsFile);
    const rtl::TDateTime current = LastUpdateCheck();
    const double last = ini.ReadFloat("Passive", "Last update", current);
    // A stored infinity or NaN is dropped in favour of the value already held, since it would
    // break the day count of the scheduled check.
    SetLastUpdateCheck(std::isfinite(last) ? last : current);
    // A damaged or empty version text counts as none: the running version then ran last too.
    const std::string text = ini.ReadString("Passive", "Last installed version", "");
    FLastInstalledVersion = FAppVersion;
    // Parsed into a separate object, so a failed attempt cannot leave a half-changed version in
    // FLastInstalledVersion.
    FXVersion stored;
    if (!text.empty() && stored.TryParse(text))
        FLastInstalledVersion = stored;
}

void FXAppManagerClass::SaveSettings() {
    rtl::TIniFile ini(FolderPackage() + ConfigurationsFile);
    ini.WriteFloat("Passive", "Last update", LastUpdateCheck());
    // Writes the running version, not FLastInstalledVersion. After 1.2 has saved, a first start of
    // 1.3 reads 1.2 and counts as an upgrade; once 1.3 has saved, the next start sees equal
    // versions.
    ini.WriteString("Passive", "Last installed version", FAppVersion.ToString());
}

void FXAppManagerClass::LoadFormData(vcl::TForm* Form) {
    if (!Form)
        return;
    const rtl::TIniFile ini(FolderPackage() + WindowsFile);
    const std::string section = Form->Name();
    // A window never saved keeps its own placement (a first start opens it centred, not at 0, 0).
    if (!ini.SectionExists(section))
        return;
    // The restored bounds must stand: no placement rule of the form moves them afterwards.
    if (Form->Position() != vcl::poDesigned)
        Form->SetPosition(vcl::poDesigned);

    // Bounds were saved in pixels at the scale of that time. Zero, negative or non-finite values
    // become 1, because the scale is a divisor below.
    double scale = ini.ReadFloat(section, "Scale", 1);
    if (!std::isfinite(scale) || scale <= 0)
        scale = 1;
    // Converts saved pixels to the form's present scale: a width of 800 saved at scale 1 becomes
    // 1200 on a form at 1.5.
    const double factor = Form->ScaleFactor() / scale;
    const vcl::TRect current = Form->BoundsRect();
    const auto read = [&](const char* ident, int fallback) {
        return RoundToInt(ini.ReadInteger(section, ident, fallback) * factor);
    };
    const int left = read("Left", current.Left);
    const int top = read("Top", current.Top);
    int width = read("Width", current.Width());
    int height = read("Height", current.Height());
    // A size of zero or less, from a damaged file or an out-of-range number, gives way to the
    // form's current size.
    if (width <= 0)
        width = current.Width();
    if (height <= 0)
        height = current.Height();
    const int state = ini.ReadInteger(section, "State", static_cast<int>(Form->WindowState()));

    // Inside the primary monitor's work area, whatever screen the window was on before.
    vcl::TRect rect(left, top, left + width, top + height);
    const vcl::TRect area = vcl::Screen ? vcl::Screen->WorkAreaRect() : vcl::TRect();
    // The rectangle is moved, never resized. With a work area from 0 to 1920, a window at 1800
    // that is 400 wide ends at 2200, so it shifts by -280 to 1520. Without a screen the area is
    // empty and the position stays as read.
    if (!area.IsEmpty()) {
        if (rect.Left < area.Left)
            rect.Offset(area.Left - rect.Left, 0);
        if (rect.Right > area.Right)
            rect.Offset(area.Right - rect.Right, 0);
        if (rect.Top < area.Top)
            rect.Offset(0, area.Top - rect.Top);
        if (rect.Bottom > area.Bottom)
            rect.Offset(0, area.Bottom - rect.Bottom);
    }

    // State 1 is treated like 0, so a window that was minimised when saved opens in its normal
    // size. A state other than 0, 1 or 2 leaves the form's state and bounds untouched.
    if (state == 0 || state == 1) {
        Form->SetWindowState(vcl::wsNormal);
        Form->SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
    } else if (state == 2) {
        // The normal bounds are set while the form is normal, so that maximising keeps them.
        if (ini.ReadBool(section, "Restore data", false)) {
            Form->SetWindowState(vcl::wsNormal);
            Form->SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
        }
        Form->SetWindowState(vcl::wsMaximized);
    }
}

void FXAppManagerClass::SaveFormData(vcl::TForm* Form) {
    if (!Form)
        return;
    rtl::TIniFile ini(FolderPackage() + WindowsFile);
    ini.BeginUpdate();
    const std::string section = Form->Name();
    vcl::TRect rect = Form->BoundsRect();
    bool restoreData = false;
    // The form always knows its normal bounds, with or without a window.
    const vcl::TRect normal = Form->RestoredBounds();
    // Besides the window state, this detects a window docked to a screen edge, which still reports
    // itself as normal: both edges of one axis differ from the restored bounds. Restored 100 to
    // 900 against a current 0 to 960 counts as docked; 100 to 900 against 100 to 960 does not. The
    // restored bounds are then what gets saved.
    if (Form->WindowState() != vcl::wsNormal || (normal.Left != rect.Left && normal.Right != rect.Right) ||
        (normal.Top != rect.Top && normal.Bottom != rect.Bottom)) {
        rect = normal;
        restoreData = true;
    }
    ini.WriteInteger(section, "State", static_cast<int>(Form->WindowState()));
    ini.WriteInteger(section, "Left", rect.Left);
    ini.WriteInteger(section, "Top", rect.Top);
    ini.WriteInteger(section, "Width", rect.Width());
    ini.WriteInteger(section, "Height", rect.Height());
    // LoadFormData divides by this value, so it has to be the scale that belongs to the bounds
    // written above.
    ini.WriteFloat(section, "Scale", Form->ScaleFactor());
    ini.WriteBool(section, "Restore data", restoreData);
    ini.UpdateFile();
}

// A request made while a check is running is dropped, and its OnDone is never called. Without
// OnDone the worker queues nothing and the result is read through the getters.
void FXAppManagerClass::CheckForUpdates(std::function<void()> OnDone) {
    if (CheckingForUpdates())
        return;
    // Raised before the thread starts, so a second call cannot slip in and replace a worker that
    // has just begun.
    FCheckingForUpdates.store(true, std::memory_order_release);
    std::function<void()> done;
    // The callback is wrapped with a weak token because it may still sit in the main thread's
    // queue when this object is destroyed.
    if (OnDone)
        done = [alive = std::weak_ptr<int>(FAlive), OnDone = std::move(OnDone)] {
            if (!alive.expired())
                OnDone();
        };
    // The previous worker has cleared the flag: it is ending or has ended.
    FWorker.reset();
    FWorker = std::make_unique<FXUpdateCheckWorker>(*this, std::move(done));
    FWorker->Start();
}

// Without an application object or a main form the closing step is skipped and the program is
// simply started.
void FXAppManagerClass::RestartApplicationProcess() {
    if (vcl::Application && vcl::Application->MainForm())
        vcl::Application->MainForm()->Close();
    ShellOpen(rtl::ParamStr(0), "");
}

void InitializeAppManager() {
    if (!AppManagerData)
        AppManagerData = new FXAppManagerClass(); // freed by FinalizeAppManager
}

void FinalizeAppManager() {
    delete AppManagerData;
    AppManagerData = nullptr;
    PrimaryDisplayForms.clear();
}

// FXAppManagerComponent

FXAppManagerComponent::FXAppManagerComponent(vcl::TComponent* AOwner) : FXComponent(AOwner) {
    FParentForm = dynamic_cast<vcl::TForm*>(AOwner);
    // A null owner passes here and leaves FParentForm null, which turns the registration and
    // placement methods into no-ops. FXAppManager is stricter and refuses it.
    if (AOwner && !FParentForm)
        throw rtl::EInvalidCast("Invalid class typecast");
}

FXAppManagerComponent::~FXAppManagerComponent() {
    // The timer goes first because its handler uses this object. The form pointer is cleared last
    // because SetPrimaryDisplayForm needs it to take the form off the list.
    FPendingTimer.reset();
    SetPrimaryDisplayForm(false);
    FParentForm = nullptr;
}

const vcl::TClassInfo& FXAppManagerComponent::ClassInfo() const {
    static const vcl::TClassInfo info{"FXAppManagerComponent", &FXComponent::ClassInfo(), {}};
    return info;
}

void FXAppManagerComponent::SetPrimaryDisplayForm(bool Value) {
    // A repeated value is ignored, so the list is touched just when the registration really
    // changes.
    if (!FParentForm || Value == FPrimaryDisplayForm)
        return;
    FPrimaryDisplayForm = Value;
    if (Value)
        TArrayUtils<vcl::TForm*>::AddValue(FParentForm, PrimaryDisplayForms);
    else
        TArrayUtils<vcl::TForm*>::DeleteValue(FParentForm, PrimaryDisplayForms);
}

std::string FXAppManagerComponent::AppData() const {
    return Data().FolderData();
}

void FXAppManagerComponent::FormOpening() {
    if (!Data().InstanceClosing())
        Data().LoadFormData(FParentForm);
}

void FXAppManagerComponent::FormClosing() {
    if (!Data().InstanceClosing())
        Data().SaveFormData(FParentForm);
}

void FXAppManagerComponent::Loaded() {
    FXComponent::Loaded();
    // Results that waited for a form are shown once this one is up.
    if (!FPendingTimer)
        FPendingTimer = std::make_unique<rtl::TMainLoopTimer>();
    FPendingTimer->SetInterval(10);
    FPendingTimer->SetOnTimer([this] {
        // Switched off before acting, so the timer fires once even if a page shown below processes
        // messages.
        FPendingTimer->SetEnabled(false);
        // The pending queue belongs to the live manager, not to this component. That lets a
        // component on a later form bring up results that the manager could not show earlier.
        if (FParentForm && ActiveAppManager)
            ActiveAppManager->ProcessPendingDisplayActions();
    });
    FPendingTimer->SetEnabled(true);
}

// FXAppManager

FXAppManager::FXAppManager(vcl::TComponent* AOwner) : FXAppManagerComponent(AOwner) {
    const char* const title = "Application Manager GUI";
    if (!ParentForm()) {
        if (vcl::Application)
            ShowMessageDialog(title, "The Application manager must have the form as a Form.");
        rtl::Abort();
    }
    // Tested before this object registers itself. Abort leaves the constructor, so ~FXAppManager
    // does not run and the living manager's count and pointer stay as they are.
    if (AppManagerCount > 0) {
        if (vcl::Application)
            ShowMessageDialog(title, "Hey! The Application may only have one App Manager.\r\rPlease place It "
                                     "on the main form.");
        rtl::Abort();
    }
    // Called for its exception alone: without manager data the constructor must fail before the
    // registration below.
    Data();
    AppManagerCount += 1;
    ActiveAppManager = this;
    SetPrimaryDisplayForm(true);
    try {
        FAppDataStructure = std::make_unique<vcl::TStringList>();
        // The creation defaults; Loaded drops those the form file did not set.
        SetApplicationIdentifier(RandomFromClasses(10, {TCharClass::Lowercase, TCharClass::Digits}));
        // The setter has just raised this flag, so it is lowered again to mark the value as a
        // default. If the form file sets no identifier, Loaded empties it and Initialize then
        // refuses to go on. The publisher works the same way, but may stay empty.
        FIdentifierAssigned = false;
        SetPublisherName("Varnel Software");
        FPublisherAssigned = false;
    } catch (...) {
        // This manager never lived: the registration is undone, the destructor will not run.
        SetPrimaryDisplayForm(false);
        AppManagerCount = std::max(AppManagerCount - 1, 0);
        ActiveAppManager = nullptr;
        throw;
    }
}

FXAppManager::~FXAppManager() {
    AppManagerCount = std::max(AppManagerCount - 1, 0);
    if (ActiveAppManager == this)
        ActiveAppManager = nullptr;
    // Expires the token held by queued completions and the form's destroy hook before the teardown
    // below begins.
    FAlive.reset();
    // The page may outlive this manager, so it must no longer notify it when it is freed.
    if (FFormPrompt)
        FFormPrompt->RemoveFreeNotification(this);
    FFormPrompt = nullptr;
    // Saving needs the package folder, so it is skipped when Initialize never completed, when the
    // data has already been freed, and at design time.
    if (!IsDesigning() && AppManagerData && AppManagerData->Initializeed()) {
        // A form that is being taken apart was stored by its destroy event, while still whole.
        const bool formWhole = ParentForm() && !ParentForm()->IsDestroying();
        if (FAutomaticTasks.Contains(FXAppTask::WindowSaveForm) && !FPlacementSaved && formWhole) {
            // Failures are swallowed because an exception leaving a destructor would end the
            // program.
            try {
                FormClosing();
            } catch (...) {
            }
        }
        ApplicationClose();
    }
    FAppDataStructure.reset();
}

const vcl::TClassInfo& FXAppManager::ClassInfo() const {
    static const vcl::TClassInfo info{"FXAppManager", &FXAppManagerComponent::ClassInfo(), {}};
    return info;
}

void FXAppManager::Loaded() {
    FXAppManagerComponent::Loaded();
    if (!FIdentifierAssigned)
        SetApplicationIdentifier("");
    if (!FPublisherAssigned)
        SetPublisherName("");
    if (IsDesigning())
        return;
    // Must come before ApplicationOpen, which reads files in the package folder. It also locks the
    // identity, so the defaults have to be dropped above.
    Data().Initialize();
    WatchFormDestruction();
    ApplicationOpen();
    if (OnApplicationLoaded && !Data().InstanceClosing())
        OnApplicationLoaded(this);
}

void FXAppManager::WatchFormDestruction() {
    vcl::TForm* form = ParentForm();
    if (!form)
        return;
    // The old handler is moved into the new one before the assignment replaces it. The new handler
    // lives in the form and can outlast this manager, hence the token.
    form->OnDestroy = [this, alive = std::weak_ptr<int>(FAlive),
                       previous = std::move(form->OnDestroy)](vcl::TObject* Sender) {
        // The token is tested first, since the other two conditions read members of this object.
        if (!alive.expired() && !FPlacementSaved && FAutomaticTasks.Contains(FXAppTask::WindowSaveForm)) {
            // Set before the attempt, so the destructor does not try again after a failed save.
            // The exception is swallowed so that the previous handler still runs.
            FPlacementSaved = true;
            try {
                FormClosing();
            } catch (...) {
            }
        }
        if (previous)
            previous(Sender);
    };
}

std::string FXAppManager::ApplicationIdentifier() const {
    return Data().AppIdentifier();
}

void FXAppManager::SetApplicationIdentifier(const std::string& Value) {
    Data().SetAppIdentifier(Value);
    FIdentifierAssigned = true;
}

std::string FXAppManager::ApplicationName() const {
    return Data().ApplicationName();
}

void FXAppManager::SetApplicationName(const std::string& Value) {
    Data().SetApplicationName(Value);
}

std::string FXAppManager::PublisherName() const {
    return Data().PublisherName();
}

void FXAppManager::SetPublisherName(const std::string& Value) {
    Data().SetPublisherName(Value);
    FPublisherAssigned = true;
}

bool FXAppManager::HasAppData() const {
    return Data().Flags().Contains(TAppManagerFlag::WantsAppData);
}

void FXAppManager::SetHasAppData(bool Value) {
    // The set is read, changed and written back whole through SetFlags, so this throws once the
    // manager is initialized, when the folders are already fixed.
    TAppManagerFlags flags = Data().Flags();
    if (Value)
        flags.Include(TAppManagerFlag::WantsAppData);
    else
        flags.Exclude(TAppManagerFlag::WantsAppData);
    Data().SetFlags(flags);
}

void FXAppManager::SetUpdateCheckInterval(int32_t Value) {
    FUpdateCheckInterval = Value;
    // While the form is being read, the settings that hold the last check's date are not loaded
    // yet, so the decision is left to ApplicationOpen. A later change can start a check at once.
    if (!IsDesigning() && !IsReading())
        RunScheduledUpdateCheck();
}

std::string FXAppManager::AppVersion() const {
    return Data().AppVersion().ToString();
}

void FXAppManager::SetAppVersion(const std::string& Value) {
    Data().SetAppVersion(FXVersion(Value));
}

std::string FXAppManager::APIName() const {
    return Data().APIName();
}

void FXAppManager::SetAPIName(const std::string& Value) {
    Data().SetAPIName(Value);
}

std::string FXAppManager::APIEndpoint() const {
    return Data().APIEndpoint();
}

void FXAppManager::SetAPIEndpoint(const std::string& Value) {
    Data().SetAPIEndpoint(Value);
}

void FXAppManager::ApplicationOpen() {
    FXAppManagerClass& data = Data();
    if (FSingleInstance) {
        // Every running instance holds its share, also one started with the override, so that a
        // later start still sees it.
        SetInstanceSemaphoreName(data.AppIdentifier());
        const bool other = IsOtherInstanceRunning();
        // The override takes both the setting and the command-line switch; the switch alone has no
        // effect.
        const bool overridden = FSettings.Contains(FXAppSetting::PermitOverrideSingleInstance) &&
                                HasParameter("override-single-instance");
        if (other && !overridden) {
            // Close stands unless the handler changes it, so a program without a handler allows
            // one instance.
            FXOtherInstanceAction action = FXOtherInstanceAction::Close;
            if (OnOtherInstance)
                OnOtherInstance(this, action);
            switch (action) {
            case FXOtherInstanceAction::Close:
                // The rest of the start-up would touch the running instance's files: it stops here.
                data.SetInstanceClosing();
                if (vcl::Application)
                    vcl::Application->Terminate();
                return;
            case FXOtherInstanceAction::KillProcess:
                // Ends this process at once, not the other instance. Control does not come back,
                // so the case needs no break.
                rtl::Halt(0);
            case FXOtherInstanceAction::Nothing:
                break;
            }
        }
    }

    if (!IsDesigning() && FAutomaticTasks.Contains(FXAppTask::WindowLoadForm))
        FormOpening();
    // The version comparison and the scheduled check below both depend on the values loaded here.
    data.LoadSettings();
    // A saved interval replaces the one from the form file, which serves as the default until a
    // value has been saved.
    FUpdateCheckInterval = rtl::TIniFile(data.FolderPackage() + ManagerFile)
                               .ReadInteger("Update", "Check interval", FUpdateCheckInterval);

    // Without a data folder the lines would name folders in the current folder: none are made.
    const std::string appData = AppData();
    if (!appData.empty())
        for (const std::string& line : FAppDataStructure->Items())
            ForceFolder(appData + line);

    const FXVersion& active = data.AppVersion();
    const FXVersion& previous = data.LastInstalledVersion();
    // On a first start, or with an unreadable stored version, previous equals active and neither
    // event fires.
    if (active.NewerThan(previous) && OnVersionUpgraded)
        OnVersionUpgraded(previous, active);
    if (active.OlderThan(previous) && OnVersionDowngraded)
        OnVersionDowngraded(previous, active);

    RunScheduledUpdateCheck();
}

void FXAppManager::ApplicationClose() {
    // Tests the pointer itself instead of using Data(), which would throw during shutdown if the
    // data has gone.
    if (!AppManagerData || AppManagerData->InstanceClosing())
        return;
    try {
        AppManagerData->SaveSettings();
    } catch (...) {
    }
    // A separate attempt, so that a failure to save the settings does not lose the interval as
    // well.
    try {
        rtl::TIniFile(AppManagerData->FolderPackage() + ManagerFile)
            .WriteInteger("Update", "Check interval", FUpdateCheckInterval);
    } catch (...) {
    }
}

void FXAppManager::RunScheduledUpdateCheck() {
    if (FUpdateCheckInterval == -1)
        return;
    // With an interval of 7, a check made 6 days ago is too recent and one made 7 days ago is due.
    // A date of 0, meaning no check so far, lies so far back that usual intervals are due at once.
    if (FUpdateCheckInterval != 0 &&
        rtl::DaysBetween(rtl::Now(), Data().LastUpdateCheck()) < FUpdateCheckInterval)
        return;
    FUpdateCheckUserInitiated = false;
    AppCheckUpdates();
}

void FXAppManager::AppCheckUpdates() {
    FXAppManagerClass& data = Data();
    if (data.CheckingForUpdates())
        return;
    if (OnUpdateStartCheck)
        OnUpdateStartCheck(this);
    // This token guards the manager, while the one inside CheckForUpdates guards the manager data.
    // Both are needed because the manager can be freed while the data lives on.
    data.CheckForUpdates([this, alive = std::weak_ptr<int>(FAlive)] {
        if (!alive.expired())
            UpdateCheckDone();
    });
}

void FXAppManager::UpdateCheckDone() {
    if (OnUpdateChecked)
        OnUpdateChecked(this);
    if (FAutomaticTasks.Contains(FXAppTask::UpdatePrompt)) {
        // Queued rather than shown directly: with no visible form the result stays in the list
        // until a later call, such as the timer started in Loaded, finds one.
        FPendingDisplayActions.push_back(TPendingDisplayAction::UpdatePrompt);
        ProcessPendingDisplayActions();
    }
    if (FAutomaticTasks.Contains(FXAppTask::UpdateShowUserScreen) && UpdatePageHooks.CloseUpdateCheckPrompt) {
        // The hook changes the pointer it is given, so it gets a local copy that is stored back
        // afterwards. The free notification is withdrawn before the page is freed and renewed just
        // for a page that remains.
        vcl::TForm* page = FFormPrompt;
        if (page)
            page->RemoveFreeNotification(this);
        UpdatePageHooks.CloseUpdateCheckPrompt(page);
        FFormPrompt = page;
        if (FFormPrompt)
            FFormPrompt->FreeNotification(this);
    }
}

void FXAppManager::ProcessPendingDisplayActions() {
    if (PrimaryDisplayForms.empty() || FPendingDisplayActions.empty())
        return;
    // The form registered last is used. If it is hidden, the actions stay queued.
    vcl::TForm* form = PrimaryDisplayForms.back();
    if (!form->Visible())
        return;
    while (!FPendingDisplayActions.empty()) {
        // Taken off the list before it is shown, so a nested call made while the page processes
        // messages does not show the same result twice. Without an installed hook the action is
        // dropped.
        const TPendingDisplayAction action =
            TArrayUtils<TPendingDisplayAction>::Shift(FPendingDisplayActions);
        if (action == TPendingDisplayAction::UpdatePrompt && UpdatePageHooks.ShowUpdateResult)
            UpdatePageHooks.ShowUpdateResult(form, FAutomaticTasks.Contains(FXAppTask::UpdateForce));
    }
}

void FXAppManager::InitiateUserUpdateCheck() {
    FUpdateCheckUserInitiated = true;
    if (!PrimaryDisplayForms.empty() && FAutomaticTasks.Contains(FXAppTask::UpdateShowUserScreen) &&
        UpdatePageHooks.ShowUpdateCheckPrompt) {
        const std::weak_ptr<int> alive = FAlive;
        // The hook receives a local variable, because a reference to FFormPrompt would dangle if
        // this manager were destroyed during the wait.
        vcl::TForm* page = FFormPrompt;
        if (page)
            page->RemoveFreeNotification(this);
        UpdatePageHooks.ShowUpdateCheckPrompt(PrimaryDisplayForms.back(), page);
        // The page waits while processing messages: this manager may have gone meanwhile.
        if (alive.expired())
            return;
        // Null when the page was freed during the wait. Otherwise the notification keeps the
        // pointer valid until UpdateCheckDone closes the page.
        FFormPrompt = page;
        if (FFormPrompt)
            FFormPrompt->FreeNotification(this);
    }
    // The request starts after the page's wait has ended, so the page has been visible for that
    // time even if the service answers at once.
    AppCheckUpdates();
}

std::string FXAppManager::LastUpdateCheck() const {
    return rtl::DateToStr(Data().LastUpdateCheck());
}

void FXAppManager::Notification(vcl::TComponent* Component, vcl::TOperation Operation) {
    FXAppManagerComponent::Notification(Component, Operation);
    // Clears the pointer when something else frees the page, so that UpdateCheckDone does not pass
    // a dead form to the hook.
    if (Operation == vcl::opRemove && Component == FFormPrompt)
        FFormPrompt = nullptr;
}

} // namespace Lumo
