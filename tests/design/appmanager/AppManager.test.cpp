// The application manager: identity rules, folders, the start-up and its settings files, version
// events, the one-manager rule, window placement and the update check's completion.

#include "tests/design/appmanager/AppManagerFixture.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/win/Semaphores.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>

using namespace Lumo;
namespace fs = std::filesystem;

namespace {

// Returns the message of the rtl::Exception that the call raises, or an empty string if it returns
// normally. Exceptions of other types pass through and fail the test.
std::string MessageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const rtl::Exception& e) {
        return e.Message();
    }
    return "";
}

class AppManagerTest : public AppManagerFixture {};

TEST_F(AppManagerTest, IdentifiersAreNormalisedAndPackagesIsRefused) {
    struct TCase {
        std::string Given;
        std::string Stored; // empty: refused
    };
    // Letters are lowered, also outside ASCII, and blanks, tabs and punctuation are dropped except
    // for hyphen and underscore. The comparison with the reserved word comes after that, so
    // "pack.ages" and "Pack Ages" are refused as well, while "packages2" merely begins with it and
    // is accepted.
    const TCase cases[] = {
        {"My Tool", "mytool"},
        {"a.b/c", "abc"},
        {"Hy-phen_Under", "hy-phen_under"},
        {"~!#$%^&*()[]{};:\\|<>,./?'@\"`x", "x"},
        {" Tab\tbed ", "tabbed"},
        {"ÄPFEL", "äpfel"},
        {"Packages", ""},
        {"PACKAGES", ""},
        {"pack.ages", ""},
        {"Pack Ages", ""},
        {"packages2", "packages2"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Given);
        // A known value before each case: a refused call must leave it in place, and a result left
        // over from the previous case cannot pass for a new one.
        AppManagerData->SetAppIdentifier("before");
        if (c.Stored.empty()) {
            EXPECT_EQ(MessageOf([&] { AppManagerData->SetAppIdentifier(c.Given); }),
                      "Invalid application identifier.");
            EXPECT_EQ(AppManagerData->AppIdentifier(), "before");
        } else {
            AppManagerData->SetAppIdentifier(c.Given);
            EXPECT_EQ(AppManagerData->AppIdentifier(), c.Stored);
        }
    }
    // The application name is compared without regard to case and only as a whole, so "Packages
    // Plus" is accepted below and keeps its spelling. A data folder called "Packages" would
    // coincide with the level that holds the package folders.
    EXPECT_EQ(MessageOf([] { AppManagerData->SetApplicationName("pAcKaGeS"); }), "Invalid application name.");
    AppManagerData->SetApplicationName("Packages Plus");
    EXPECT_EQ(AppManagerData->ApplicationName(), "Packages Plus");
}

TEST_F(AppManagerTest, FoldersNeedInitializeAndIdentityFreezesThen) {
    // The folders depend on identifier and publisher, which can still change at this point, so
    // asking for them raises an exception instead of returning a provisional path.
    EXPECT_EQ(MessageOf([] { AppManagerData->FolderPackage(); }),
              "Application manager has not been initialized.");
    EXPECT_EQ(MessageOf([] { AppManagerData->FolderData(); }),
              "Application manager has not been initialized.");
    EXPECT_EQ(MessageOf([] { AppManagerData->Initialize(); }),
              "Application cannot be initialized. Missing app identifier.");
    // The failed attempt above has not used up the one initialisation: the identifier can still be
    // set and Initialize called again.
    AppManagerData->SetAppIdentifier("tool");
    AppManagerData->Initialize();
    EXPECT_TRUE(AppManagerData->Initializeed());
    const std::string already = "Application manager already initialized.";
    // From here on the folders are fixed. A second Initialize and each setter that belongs to the
    // identity or the flags raise the same message.
    EXPECT_EQ(MessageOf([] { AppManagerData->Initialize(); }), already);
    EXPECT_EQ(MessageOf([] { AppManagerData->SetAppIdentifier("other"); }), already);
    EXPECT_EQ(MessageOf([] { AppManagerData->SetApplicationName("Other"); }), already);
    EXPECT_EQ(MessageOf([] { AppManagerData->SetPublisherName("Other"); }), already);
    EXPECT_EQ(MessageOf([] { AppManagerData->SetFlags({}); }), already);
    // The refusal of "packages" comes first.
    EXPECT_EQ(MessageOf([] { AppManagerData->SetAppIdentifier("Packages"); }),
              "Invalid application identifier.");
    AppManagerData->SetAppVersion(FXVersion(2, 0, 0, 0)); // no initialised test
}

TEST_F(AppManagerTest, FolderLayoutFollowsPublisherNameAndDataFlag) {
    struct TCase {
        std::string Publisher;
        std::string Name;
        bool WantsData;
        std::string Package;
        std::string Data;
    };
    // The package folder is publisher, "Packages", identifier; the data folder is publisher, name.
    // The identifier "Quellora" is stored as "quellora", while the name keeps its capital. An
    // empty name falls back to the identifier, hence "Brightvane/quellora/", and an empty
    // publisher drops its level. Without the data flag there is no data folder, and its path is
    // empty.
    const TCase cases[] = {
        {"Brightvane", "Quellora", true, "Brightvane/Packages/quellora/", "Brightvane/Quellora/"},
        {"Brightvane", "", true, "Brightvane/Packages/quellora/", "Brightvane/quellora/"},
        {"", "Quellora", true, "Packages/quellora/", "Quellora/"},
        {"Brightvane", "Quellora", false, "Brightvane/Packages/quellora/", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Publisher + "|" + c.Name);
        // Initialize works once for each data object, so each case starts with a new one.
        FinalizeAppManager();
        InitializeAppManager();
        // The root is known before Initialize; only the folders below it have to wait.
        EXPECT_EQ(AppManagerData->FolderGlobalAppData(), Roaming());
        AppManagerData->SetAppIdentifier("Quellora");
        AppManagerData->SetApplicationName(c.Name);
        AppManagerData->SetPublisherName(c.Publisher);
        if (c.WantsData)
            AppManagerData->SetFlags({TAppManagerFlag::WantsAppData});
        AppManagerData->Initialize();
        EXPECT_EQ(AppManagerData->FolderPackage(), Roaming() + c.Package);
        EXPECT_TRUE(fs::is_directory(AppManagerData->FolderPackage()));
        EXPECT_EQ(AppManagerData->FolderData(), c.Data.empty() ? "" : Roaming() + c.Data);
        // The flag is tested first, so the file system is not asked about an empty path when no
        // data folder is wanted.
        EXPECT_EQ(c.WantsData && fs::is_directory(AppManagerData->FolderData()), c.WantsData);
        // The first two cases share a package folder. Without the removal the second would find it
        // ready made and prove nothing about its creation.
        fs::remove_all(Roaming() + "Brightvane");
        fs::remove_all(Roaming() + "Packages");
        fs::remove_all(Roaming() + "Quellora");
    }
}

TEST_F(AppManagerTest, QuelloraStartsWithItsFoldersAndSavesAtTheEnd) {
    // These settings take the place of a form file: they are applied before the manager starts up,
    // so the identity is complete when it is frozen.
    TManagedForm* form = MakeForm([](FXAppManager& m) {
        m.SetApplicationIdentifier("quellora");
        m.SetApplicationName("Quellora");
        m.SetPublisherName("Brightvane");
        m.SetHasAppData(true);
        m.SetAppVersion("0.0.17.0");
        m.SetAPIName("corvale");
        m.SetSingleInstance(true);
        m.SetSettings({FXAppSetting::PermitOverrideSingleInstance});
        // Each entry becomes a folder below the data folder during the start-up, as checked
        // further down.
        m.AppDataStructure()->Add("Asset Store");
        m.AppDataStructure()->Add("Database");
        m.SetUserUpdateWaitDelay(2000);
    });
    FXAppManager& m = *form->Manager;
    EXPECT_EQ(ActiveAppManager, &m);
    EXPECT_EQ(AppManagerCount, 1);
    EXPECT_EQ(m.AppData(), Roaming() + "Brightvane/Quellora/");
    EXPECT_TRUE(fs::is_directory(Roaming() + "Brightvane/Quellora/Asset Store"));
    EXPECT_TRUE(fs::is_directory(Roaming() + "Brightvane/Quellora/Database"));
    EXPECT_TRUE(fs::is_directory(Roaming() + "Brightvane/Packages/quellora"));
    // No interval was set. The value -1 means no automatic check, so no request is under way after
    // the start.
    EXPECT_EQ(m.UpdateCheckInterval(), -1);
    EXPECT_FALSE(AppManagerData->CheckingForUpdates());
    EXPECT_EQ(AppManagerData->APIEndpoint(), DefaultAPIEndpoint);
    EXPECT_FALSE(AppManagerData->InstanceClosing());
    EXPECT_FALSE(App->Terminated());
    // Asserted rather than expected, because the next line reads the first element.
    ASSERT_EQ(PrimaryDisplayForms.size(), 1u);
    EXPECT_EQ(PrimaryDisplayForms[0], form);

    // Freeing the form frees the manager, and this writes the settings files. They can only be
    // read after this line.
    vcl::Free(form);
    EXPECT_EQ(ActiveAppManager, nullptr);
    EXPECT_EQ(AppManagerCount, 0);
    EXPECT_TRUE(PrimaryDisplayForms.empty());
    const std::string package = Roaming() + "Brightvane/Packages/quellora/";
    const rtl::TIniFile configurations(package + "configurations.ini");
    EXPECT_EQ(configurations.ReadString("Passive", "Last installed version", ""), "0.0.17.0");
    EXPECT_TRUE(configurations.ValueExists("Passive", "Last update"));
    // The defaults given to these reads differ from the expected values, here 99 against -1, so a
    // missing entry fails the test instead of passing by chance.
    EXPECT_EQ(rtl::TIniFile(package + "formappmgr.ini").ReadInteger("Update", "Check interval", 99), -1);
    // The placement was stored while the form was whole.
    const rtl::TIniFile windows(package + "windows.ini");
    EXPECT_EQ(windows.ReadInteger("MainForm", "Left", 0), 100);
    EXPECT_EQ(windows.ReadInteger("MainForm", "Width", 0), 640);
    EXPECT_EQ(windows.ReadInteger("MainForm", "State", 9), 0);
    EXPECT_FALSE(windows.ReadBool("MainForm", "Restore data", true));
}

TEST_F(AppManagerTest, CreationDefaultsNeverReachRunTime) {
    // No identifier in the form file: the start-up fails.
    EXPECT_EQ(MessageOf([&] { MakeForm([](FXAppManager& m) { m.SetPublisherName("Brightvane"); }); }),
              "Application cannot be initialized. Missing app identifier.");
    // The exception leaves the constructor half-way. The count and the active manager must be
    // taken back, or the next manager would be refused as a second one.
    EXPECT_EQ(AppManagerCount, 0);
    EXPECT_EQ(ActiveAppManager, nullptr);

    // No publisher: no publisher level.
    FinalizeAppManager();
    // New data, so that the publisher from the first part cannot carry over.
    InitializeAppManager();
    TManagedForm* form = MakeForm([](FXAppManager& m) { m.SetApplicationIdentifier("Lone Tool"); });
    EXPECT_EQ(form->Manager->PublisherName(), "");
    EXPECT_EQ(AppManagerData->FolderPackage(), Roaming() + "Packages/lonetool/");
    // The manager did not ask for application data, so the path is empty even though the package
    // folder exists.
    EXPECT_EQ(form->Manager->AppData(), "");
}

TEST_F(AppManagerTest, ManagerWithoutFormOrBesideAnotherIsRefused) {
    // Three refusals: no owner raises EAbort, an owner that is not a form raises EInvalidCast, and
    // a second manager beside a living one raises EAbort again.
    EXPECT_THROW(vcl::Make<FXAppManager>(), rtl::EAbort);
    auto* panel = vcl::Create<vcl::TComponent>(App.get());
    EXPECT_THROW(vcl::Create<FXAppManager>(panel), rtl::EInvalidCast);
    // A refused manager must not stay counted, otherwise the valid one created next would be
    // turned away.
    EXPECT_EQ(AppManagerCount, 0);

    TManagedForm* form = MakeNamedForm();
    auto* other = vcl::Create<vcl::TForm>(App.get());
    EXPECT_THROW(vcl::Create<FXAppManager>(other), rtl::EAbort);
    // The living manager stays registered.
    EXPECT_EQ(ActiveAppManager, form->Manager);
    EXPECT_EQ(AppManagerCount, 1);
    ASSERT_EQ(PrimaryDisplayForms.size(), 1u);
    EXPECT_EQ(PrimaryDisplayForms[0], form);
    // The refused manager has also left the component list of the form it was created for.
    EXPECT_EQ(other->ComponentCount(), 0);

    // After it has gone, the data stays initialised for the life of the process.
    vcl::Free(form);
    // The one-manager rule no longer stands in the way here, since the count is 0. The start-up
    // fails later, at Initialize, and has to undo its registration once more.
    EXPECT_EQ(MessageOf([&] { MakeNamedForm(); }), "Application manager already initialized.");
    EXPECT_EQ(AppManagerCount, 0);
    EXPECT_EQ(ActiveAppManager, nullptr);
    EXPECT_TRUE(PrimaryDisplayForms.empty());
}

TEST_F(AppManagerTest, VersionEventsCompareWithTheLastInstalledVersion) {
    struct TCase {
        std::string Stored; // empty: no configurations.ini (first start)
        std::string Running;
        std::string Upgraded;   // "previous>active", empty: not raised
        std::string Downgraded; // the same
        std::string LastInstalled;
    };
    // An older stored version raises the upgrade event, a newer one the downgrade event, and an
    // equal one neither. A first start, a version with a letter in it and a number too large to
    // hold all count as the running version, so they raise nothing.
    const TCase cases[] = {
        {"", "1.3.0.0", "", "", "1.3.0.0"},
        {"1.2.0.0", "1.3.0.0", "1.2.0.0>1.3.0.0", "", "1.2.0.0"},
        {"1.3.0.0", "1.2.0.0", "", "1.3.0.0>1.2.0.0", "1.3.0.0"},
        {"1.3.0.0", "1.3.0.0", "", "", "1.3.0.0"},
        {"1.x.0.0", "1.3.0.0", "", "", "1.3.0.0"},
        {"99999999999.0", "1.3.0.0", "", "", "1.3.0.0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Stored + " -> " + c.Running);
        FinalizeAppManager();
        InitializeAppManager();
        const std::string package = Roaming() + "Brightvane/Packages/probeapp/";
        // Removes what the previous case saved; otherwise its running version would be read as the
        // last installed one.
        fs::remove_all(package);
        if (!c.Stored.empty()) {
            // The manager has not run yet, so the folder for the prepared file has to be made by
            // hand.
            fs::create_directories(package);
            rtl::TIniFile(package + "configurations.ini")
                .WriteString("Passive", "Last installed version", c.Stored);
        }
        // Both stay empty unless their event is raised, which is how the table writes an event
        // that must not come.
        std::string upgraded, downgraded;
        TManagedForm* form = MakeNamedForm([&](FXAppManager& m) {
            m.SetAppVersion(c.Running);
            m.OnVersionUpgraded = [&](const FXVersion& p, const FXVersion& a) {
                upgraded = p.ToString() + ">" + a.ToString();
            };
            m.OnVersionDowngraded = [&](const FXVersion& p, const FXVersion& a) {
                downgraded = p.ToString() + ">" + a.ToString();
            };
        });
        EXPECT_EQ(upgraded, c.Upgraded);
        EXPECT_EQ(downgraded, c.Downgraded);
        EXPECT_EQ(AppManagerData->LastInstalledVersion().ToString(), c.LastInstalled);
        // The running version is written on the way out, so the next start compares with it.
        vcl::Free(form);
        EXPECT_EQ(
            rtl::TIniFile(package + "configurations.ini").ReadString("Passive", "Last installed version", ""),
            c.Running);
    }
}

TEST_F(AppManagerTest, OtherInstanceActionsDecideWhetherTheStartUpGoesOn) {
    struct TCase {
        std::vector<std::string> Args;
        bool Permit;
        std::optional<FXOtherInstanceAction> Answer; // nullopt: no handler
        bool Asked;
        bool Closing;
    };
    // Without a handler the second instance closes. The override switch skips the question
    // altogether, though a handler is present; it may begin with a hyphen or a slash and ignores
    // case. If the settings do not permit it, the switch has no effect and the handler is asked as
    // usual.
    const TCase cases[] = {
        {{}, false, std::nullopt, false, true},
        {{}, false, FXOtherInstanceAction::Close, true, true},
        {{}, false, FXOtherInstanceAction::Nothing, true, false},
        {{"-override-single-instance"}, true, FXOtherInstanceAction::Close, false, false},
        {{"/OVERRIDE-Single-Instance"}, true, FXOtherInstanceAction::Close, false, false},
        {{"-override-single-instance"}, false, FXOtherInstanceAction::Close, true, true},
    };
    // Another instance of "probeapp" runs.
    const winapi::TNamedSemaphore running("probeapp");
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.Args.empty() ? "" : c.Args[0]) << c.Permit);
        // Builds everything anew for each case. A closing case leaves its application terminated,
        // and that state would show up in the next one. The old application goes first, while the
        // manager data still exists.
        App.reset();
        FinalizeAppManager();
        FinalizeInstances();
        InitializeAppManager();
        App = vcl::Make<vcl::TApplication>();
        fs::remove_all(Roaming() + "Brightvane");
        // Has to come before the form is made, since the start-up looks for the override switch.
        rtl::SetCommandLine(c.Args);
        bool asked = false;
        bool loaded = false;
        TManagedForm* form = MakeNamedForm([&](FXAppManager& m) {
            m.SetSingleInstance(true);
            if (c.Permit)
                m.SetSettings({FXAppSetting::PermitOverrideSingleInstance});
            m.SetHasAppData(true);
            m.AppDataStructure()->Add("Database");
            // No handler is set for nullopt, which is different from a handler that answers Close:
            // the result is the same, but nobody is asked.
            if (c.Answer)
                m.OnOtherInstance = [&, answer = *c.Answer](vcl::TObject* sender,
                                                            FXOtherInstanceAction& action) {
                    asked = true;
                    // The action arrives preset to Close, so a handler that leaves it alone closes
                    // the new instance.
                    EXPECT_EQ(action, FXOtherInstanceAction::Close);
                    action = answer;
                };
            m.OnApplicationLoaded = [&](vcl::TObject*) { loaded = true; };
        });
        EXPECT_EQ(asked, c.Asked);
        EXPECT_EQ(AppManagerData->InstanceClosing(), c.Closing);
        EXPECT_EQ(App->Terminated(), c.Closing);
        // The loaded event and the data folders belong to the part of the start-up that a closing
        // instance no longer reaches.
        EXPECT_EQ(loaded, !c.Closing);
        EXPECT_EQ(fs::exists(Roaming() + "Brightvane/probeapp/Database"), !c.Closing);
        // Freed before the files are checked, because a manager that went on writes them at this
        // point.
        vcl::Free(form);
        // A closing instance leaves the running one's files alone.
        const std::string package = Roaming() + "Brightvane/Packages/probeapp/";
        EXPECT_EQ(fs::exists(package + "configurations.ini"), !c.Closing);
        EXPECT_EQ(fs::exists(package + "windows.ini"), !c.Closing);
        EXPECT_EQ(fs::exists(package + "formappmgr.ini"), !c.Closing);
    }
}

TEST_F(AppManagerTest, KillProcessEndsTheProcessWithZero) {
    struct THalted {
        int Code;
    };
    // The handler throws instead of ending the test program. The exception also leaves the
    // start-up at the point of the halt, so nothing after it runs, just as in a real halt.
    rtl::SetHaltHandler([](int code) { throw THalted{code}; });
    const winapi::TNamedSemaphore running("probeapp");
    // Starts at -1, so a halt that never came cannot be taken for exit code 0.
    int code = -1;
    try {
        MakeNamedForm([](FXAppManager& m) {
            m.SetSingleInstance(true);
            m.OnOtherInstance = [](vcl::TObject*, FXOtherInstanceAction& action) {
                action = FXOtherInstanceAction::KillProcess;
            };
        });
    } catch (const THalted& halted) {
        code = halted.Code;
    }
    // Puts the normal halt back before anything is checked, so that a later test does not throw by
    // surprise.
    rtl::SetHaltHandler(nullptr);
    EXPECT_EQ(code, 0);
}

TEST_F(AppManagerTest, FirstStartWithAWeeklyCheckAsksTheServiceAndReportsOnTheMainThread) {
    testing_support::TLoopbackServer server([](const testing_support::TLoopbackServer::TRequest&) {
        return testing_support::TLoopbackServer::Reply(
            200, "OK", R"({"version":"2.1.0.0","updateurl":"https://example.invalid/setup"})");
    });
    int started = 0, checked = 0;
    bool onMain = false;
    std::vector<std::pair<vcl::TForm*, bool>> shown;
    // Records the call instead of opening a page; the flag is the force argument.
    UpdatePageHooks.ShowUpdateResult = [&](vcl::TForm* form, bool force) { shown.emplace_back(form, force); };
    TManagedForm* form = MakeNamedForm([&](FXAppManager& m) {
        m.SetAPIEndpoint(server.URL("/"));
        m.SetAPIName("corvale");
        m.SetAppVersion("2.0.0.0");
        m.SetUpdateCheckInterval(7);
        m.SetAutomaticTasks({FXAppTask::UpdatePrompt, FXAppTask::UpdateForce, FXAppTask::WindowSaveForm});
        m.OnUpdateStartCheck = [&](vcl::TObject*) { ++started; };
        m.OnUpdateChecked = [&](vcl::TObject*) {
            // Notes the thread of the call: the request runs on a worker, but handlers may touch
            // forms and must be called on the main thread.
            ++checked;
            onMain = rtl::IsMainThread();
        };
    });
    // The last check is 30 December 1899: the check runs at once.
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(form->Manager->UpdateCheckUserInitiated());
    // The completion reaches the handler only while the main thread serves its queue, so a plain
    // sleep would wait in vain.
    ServeUntil([&] { return checked > 0; });
    ASSERT_EQ(checked, 1);
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(AppManagerData->UpdateCheckSuccess());
    EXPECT_TRUE(AppManagerData->NewVersion());
    EXPECT_EQ(AppManagerData->ServerVersion().ToString(), "2.1.0.0");
    // The value counts days from the start value mentioned above, so more than 40000 can only come
    // from a check that was stored just now.
    EXPECT_GT(AppManagerData->LastUpdateCheck(), 40000);
    ASSERT_EQ(server.Requests().size(), 1u);
    // The service has to learn which application is asking: the API name is part of the request
    // body.
    EXPECT_NE(server.Requests()[0].Body.find("corvale"), std::string::npos);
    // The form is not visible yet: the result waits, then shows once the form is.
    EXPECT_TRUE(shown.empty());
    form->Show();
    // Showing the form is not enough in a test; the waiting result is delivered when the pending
    // actions are processed.
    form->Manager->ProcessPendingDisplayActions();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, form);
    EXPECT_TRUE(shown[0].second);
    form->Manager->ProcessPendingDisplayActions();
    // The result was taken off the list when it was shown, so processing again does not show it
    // twice.
    EXPECT_EQ(shown.size(), 1u);

    // Within the week nothing is asked again.
    form->Manager->SetUpdateCheckInterval(7);
    // Setting the interval looks again whether a check is due. The last one is only moments old,
    // so the count stays at 1.
    EXPECT_EQ(started, 1);
}

TEST_F(AppManagerTest, AFailedCheckIsRecordedAndAUserCheckShowsItsPages) {
    // Nobody listens on this port, so the request fails without a reply.
    const int port = testing_support::UnusedLoopbackPort();
    int checked = 0;
    vcl::TForm* prompt = nullptr;
    std::vector<std::string> calls;
    // The page comes back through the reference, and the manager keeps it as FormPrompt until the
    // check ends.
    UpdatePageHooks.ShowUpdateCheckPrompt = [&](vcl::TForm* form, vcl::TForm*& page) {
        calls.push_back("show");
        prompt = vcl::Create<vcl::TForm>(form);
        page = prompt;
    };
    UpdatePageHooks.CloseUpdateCheckPrompt = [&](vcl::TForm*& page) {
        // Compared before the free, while the pointer still refers to a living form.
        calls.push_back(page == prompt ? "close prompt" : "close other");
        vcl::Free(page);
        // The reference is the manager's own field; clearing it is what makes FormPrompt null at
        // the end.
        page = nullptr;
    };
    TManagedForm* form = MakeNamedForm([&](FXAppManager& m) {
        m.SetAPIEndpoint("http://127.0.0.1:" + std::to_string(port) + "/");
        m.SetAutomaticTasks({FXAppTask::UpdateShowUserScreen});
        m.OnUpdateChecked = [&](vcl::TObject*) { ++checked; };
    });
    form->Manager->InitiateUserUpdateCheck();
    EXPECT_TRUE(form->Manager->UpdateCheckUserInitiated());
    // The prompt is up as soon as the call returns, before the check has an outcome.
    EXPECT_EQ(form->Manager->FormPrompt(), prompt);
    ServeUntil([&] { return checked > 0; });
    ASSERT_EQ(checked, 1);
    // A failed check still raises the checked event. The result stays 0 and no new version is
    // reported, so a handler has to look at the success flag.
    EXPECT_FALSE(AppManagerData->UpdateCheckSuccess());
    EXPECT_EQ(AppManagerData->UpdateCheckResult(), 0);
    EXPECT_FALSE(AppManagerData->NewVersion());
    // The prompt is closed after a failure too, once, and it is the same page that was shown.
    EXPECT_EQ(calls, (std::vector<std::string>{"show", "close prompt"}));
    EXPECT_EQ(form->Manager->FormPrompt(), nullptr);
}

TEST_F(AppManagerTest, ACheckWhoseManagerIsGoneDoesNothing) {
    std::mutex lock;
    std::condition_variable signal;
    bool release = false;
    // Holds the reply until the test releases it, which keeps the check in flight while the
    // manager is freed. Declared after the lock, the signal and the flag, the server is destroyed
    // before them.
    testing_support::TLoopbackServer server([&](const testing_support::TLoopbackServer::TRequest&) {
        std::unique_lock<std::mutex> held(lock);
        signal.wait(held, [&] { return release; });
        return testing_support::TLoopbackServer::Reply(200, "OK", R"({"version":"9.0.0.0"})");
    });
    int checked = 0;
    TManagedForm* form = MakeNamedForm([&](FXAppManager& m) {
        m.SetAPIEndpoint(server.URL("/"));
        m.OnUpdateChecked = [&](vcl::TObject*) { ++checked; };
    });
    form->Manager->AppCheckUpdates();
    EXPECT_TRUE(AppManagerData->CheckingForUpdates());
    // A second request while one runs does nothing.
    form->Manager->AppCheckUpdates();
    // The manager goes while its request is still open. The check belongs to AppManagerData, which
    // lives on.
    vcl::Free(form);
    {
        std::lock_guard<std::mutex> held(lock);
        release = true;
    }
    signal.notify_all();
    // Waits on the data and not on the handler, because the handler must not be called at all.
    ServeUntil([] { return !AppManagerData->CheckingForUpdates(); });
    // Gives a completion that may still be queued the chance to run; otherwise the count of 0
    // would say little.
    for (int i = 0; i < 20; ++i)
        App->ProcessMessages();
    EXPECT_EQ(checked, 0);
    // The second AppCheckUpdates found a check in progress and sent nothing.
    EXPECT_EQ(server.Requests().size(), 1u);
    // The answer was still taken in by the data; only the report to the freed manager is left out.
    EXPECT_TRUE(AppManagerData->NewVersion());
}

TEST_F(AppManagerTest, ManagerDataWaitsForItsWorkerWhenFreed) {
    std::mutex lock;
    std::condition_variable signal;
    bool release = false;
    testing_support::TLoopbackServer server([&](const testing_support::TLoopbackServer::TRequest&) {
        std::unique_lock<std::mutex> held(lock);
        signal.wait(held, [&] { return release; });
        return testing_support::TLoopbackServer::Reply(200, "OK", R"({"version":"9.0.0.0"})");
    });
    bool done = false;
    AppManagerData->SetAPIEndpoint(server.URL("/"));
    // Starts the check on the data directly, without a manager, so only the data's own clean-up is
    // tested.
    AppManagerData->CheckForUpdates([&] { done = true; });
    // The release has to come from another thread, since this one blocks in FinalizeAppManager
    // until the worker has ended. The 50 ms let that wait begin before the reply is set free.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::lock_guard<std::mutex> held(lock);
        release = true;
        signal.notify_all();
    });
    FinalizeAppManager();
    // The thread uses local variables of this test and must end before they do.
    releaser.join();
    for (int i = 0; i < 20; ++i)
        App->ProcessMessages();
    // The worker finished, but its completion was dropped with the data, even though messages were
    // processed afterwards.
    EXPECT_FALSE(done);
    // Creates the global data again, which the finalisation above took away.
    InitializeAppManager();
}

} // namespace
