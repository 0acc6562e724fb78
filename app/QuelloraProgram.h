#pragma once
// The running Quellora as one object: what the program holds from start-up to its end (the
// language and settings the start-up chose, the session and its run), and the order in which its
// parts start and end. The units' global names (SettingsFile, SessionActions, FireFlags, ...) are
// references into it, declared beside the functions that use them; tests make it fresh.

#include "app/AssetRecords.h"
#include "platform/rtl/DateTime.h"
#include "utility/Tarn.Languages.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tarn {
class TSettingsManager;
}
namespace vcl {
class TApplication;
}

namespace Quellora {

struct TActionData;
class TActionExecutorThread;

class TQuelloraProgram {
public:
    TQuelloraProgram();
    // Ends and joins the session's workers before the state they read goes.
    ~TQuelloraProgram();
    TQuelloraProgram(const TQuelloraProgram&) = delete;
    TQuelloraProgram& operator=(const TQuelloraProgram&) = delete;

    // Start-up, in the order the parts depend on each other: command line, random source, audio,
    // the application, program services and application manager, the end signals, then the main
    // window, which runs the program's own start-up (settings, language, actions, licence).
    void Start(int argc, char** argv);
    // The main loop until the main window closes; nothing when this is a second instance told to
    // close.
    void Run();
    // Shutdown, in reverse: the session's workers, the windows (the application manager stores
    // the window's placement as its form goes), the application manager and services, the
    // settings files, the playback threads, the audio device last.
    void Shutdown();

    // Everything as at a fresh start (tests): the workers of a running session are joined first.
    static void MakeFresh();

    // A worker of the session is alive: the session runs (also while paused or stopping).
    bool SessionRunning() const;
    // The system asks the program to end (app/EndSignals): the main window ends as by the player,
    // without a question (TMain::EndBySignal); before the window exists, the main loop ends.
    void EndBySignal();

    // ---- the language and settings (MainUI) ----
    Tarn::TLanguageISO639 CurrentLanguage = Tarn::ISO_en;
    std::vector<Tarn::TLanguageISO639> AvailableLanguages;
    // "<program folder>/LocalizationExtended/<code>/" of the running language.
    std::string ExtendedLocalizationFolder;
    // "settings.ini" and "status.ini" in the data folder, from start-up to shutdown.
    std::unique_ptr<Tarn::TSettingsManager> SettingsFile;
    std::unique_ptr<Tarn::TSettingsManager> StatusFile;
    // Set by the licence dialog's language button: choosing a language then restarts the program.
    bool RestartOnLanguageChange = false;
    // Ends the process at once, without running any destructor and without writing anything (a
    // refused licence, a restart for another language, a failed start-up). Tests replace it.
    std::function<void(int ExitCode)> EndProcess;
    // The data folder's "Database" folder, with a trailing delimiter (ActionsFile).
    std::string DatabaseFolder;

    // ---- the assets (AssetRecords, AssetPresentation) ----
    // Filled during start-up on the main thread, read-only afterwards (session workers read it too).
    TAssetLibrary AssetLibrary;
    // The "Asset Store" folder of the data folder, with a trailing delimiter; set by the start-up.
    std::string AssetStoreFolder;

    // ---- the session (SessionModel) ----
    std::vector<TActionData> SessionActions;
    bool SequenceMode = false;
    std::function<void()> OnSessionChanged;

    // ---- the session's run (ActionExecutor) ----
    std::vector<std::atomic<TActionExecutorThread*>> ExecutorThreads;
    std::vector<std::atomic<bool>> FireFlags;
    std::atomic<bool> SessionStopped{false};
    rtl::TDateTime SessionStartTime = 0;
    rtl::TDateTime PauseStartTime = 0;
    std::function<void()> OnSessionSignal;
    // Every worker of the current (or last) session, until the next start or the shutdown joins it.
    std::vector<std::unique_ptr<TActionExecutorThread>> Workers;
    // Set while a signal call is queued for the main thread, so that a burst of signals queues one.
    std::atomic<bool> SignalQueued{false};

private:
    vcl::TApplication* FApplication = nullptr; // made by Start, freed by Shutdown
};

// The program of this process.
TQuelloraProgram& Program();

// The names the units use for what the program holds.
inline auto& CurrentLanguage = Program().CurrentLanguage;
inline auto& AvailableLanguages = Program().AvailableLanguages;
inline auto& ExtendedLocalizationFolder = Program().ExtendedLocalizationFolder;
inline auto& SettingsFile = Program().SettingsFile;
inline auto& StatusFile = Program().StatusFile;
inline auto& RestartOnLanguageChange = Program().RestartOnLanguageChange;
inline auto& EndProcess = Program().EndProcess;
inline auto& DatabaseFolder = Program().DatabaseFolder;
inline auto& AssetLibrary = Program().AssetLibrary;
inline auto& AssetStoreFolder = Program().AssetStoreFolder;
inline auto& SessionActions = Program().SessionActions;
inline auto& SequenceMode = Program().SequenceMode;
inline auto& OnSessionChanged = Program().OnSessionChanged;
inline auto& ExecutorThreads = Program().ExecutorThreads;
inline auto& FireFlags = Program().FireFlags;
inline auto& SessionStopped = Program().SessionStopped;
inline auto& SessionStartTime = Program().SessionStartTime;
inline auto& PauseStartTime = Program().PauseStartTime;
inline auto& OnSessionSignal = Program().OnSessionSignal;

} // namespace Quellora
