/*
 * Runs DownloadToFile against a TLS server on the loopback interface and checks its result
 * together with what is left on disk. A test starts a TTrustedServer with a handler that picks the
 * reply, then downloads into a name inside a fresh TempDir. The server's list of requests tells a
 * transfer that failed on its reply from one that was refused before a request was sent. The last
 * two tests leave the request unanswered, so that only a timeout or a cancellation can end the
 * transfer.
 */
#include "design/core/Lumo.Internet.h"
#include "tests/design/update/UpdateTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

using namespace update_test;
using Lumo::DownloadToFile;
using testing_support::TempDir;

namespace {

// A TLS record carries at most 16384 bytes of plain text, so 70000 bytes need at least five of
// them.
const std::string Installer(70000, 'x'); // larger than one TLS record

bool Exists(const std::string& name) {
    struct stat st;
    // lstat looks at the name itself, so a link counts as existing even when its target does not.
    return lstat(name.c_str(), &st) == 0;
}

} // namespace

TEST(Download, RepliesAndTheirFiles) {
    struct Case {
        const char* Name;
        std::function<std::optional<std::string>(TTlsLoopbackServer&)> Reply;
        bool Done;
    };
    const Case cases[] = {
        {"200 with the whole body", [](TTlsLoopbackServer&) { return Body(Installer); }, true},
        {"a redirect to another https address is followed",
         [](TTlsLoopbackServer& s) -> std::optional<std::string> {
             // Counts on the current request being recorded before the handler runs: at 1 it
             // answers with the redirect, at 2 with the body, which ends the chain after one hop.
             if (s.Requests().size() == 1)
                 return TLoopbackServer::Reply(302, "Found", "", "", "Location: " + s.URL("/moved") + "\r\n");
             return Body(Installer);
         },
         true},
        {"a redirect to http is refused",
         [](TTlsLoopbackServer& s) {
             return TLoopbackServer::Reply(302, "Found", "", "",
                                           "Location: " + s.PlainURL("/setup.exe") + "\r\n");
         },
         false},
        {"404",
         [](TTlsLoopbackServer&) {
             return TLoopbackServer::Reply(404, "Not Found", "missing", "text/plain");
         },
         false},
        {"500", [](TTlsLoopbackServer&) { return TLoopbackServer::Reply(500, "Oops", "", ""); }, false},
        {"a body shorter than announced", [](TTlsLoopbackServer&) { return Truncated(Installer); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The handler needs the server that is being constructed with it, so it reads this
        // pointer, which is filled in right afterwards. No request comes before the DownloadToFile
        // call below, so the null is not dereferenced.
        TTlsLoopbackServer* self = nullptr;
        TTrustedServer server([&](const TLoopbackServer::TRequest&) { return c.Reply(*self); });
        self = &*server;
        TempDir folder;
        const std::string file = folder / "updateinstall_abcd1234.exe";
        EXPECT_EQ(DownloadToFile(server->URL("/setup.exe"), file), c.Done);
        if (c.Done)
            EXPECT_EQ(ReadFile(file), Installer);
        else
            EXPECT_FALSE(Exists(file)); // nothing partial stays
        // Holds for the refused cases too: they failed because of the reply, not because the
        // server was out of reach.
        EXPECT_FALSE(server->Requests().empty());
    }
}

TEST(Download, TheFileIsPrivateAndNeverReplacesAnExistingOne) {
    TTrustedServer server([](const TLoopbackServer::TRequest&) { return Body(Installer); });
    TempDir folder;
    const std::string file = folder / "setup.exe";
    ASSERT_TRUE(DownloadToFile(server->URL("/setup.exe"), file));
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries; 0600 leaves reading and writing
    // to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // An existing file (or a link planted in its place) is left alone, and nothing is fetched.
    const size_t before = server->Requests().size();
    EXPECT_FALSE(DownloadToFile(server->URL("/setup.exe"), file));
    EXPECT_EQ(ReadFile(file), Installer);
    const std::string link = folder / "link.exe";
    // The target does not exist, so opening the name for writing through the link would create it;
    // the check for the target below would notice that.
    ASSERT_EQ(symlink((folder / "target").c_str(), link.c_str()), 0);
    EXPECT_FALSE(DownloadToFile(server->URL("/setup.exe"), link));
    EXPECT_FALSE(Exists(folder / "target"));
    EXPECT_EQ(server->Requests().size(), before);
}

TEST(Download, OnlyHttpsWithATrustedCertificate) {
    TTrustedServer server([](const TLoopbackServer::TRequest&) { return Body(Installer); });
    TempDir folder;
    // A plain http address is not fetched at all.
    EXPECT_FALSE(DownloadToFile(server->PlainURL("/setup.exe"), folder / "a.exe"));
    EXPECT_TRUE(server->Requests().empty());
    EXPECT_FALSE(Exists(folder / "a.exe"));
    // Without the test's trust the self-signed certificate is refused.
    net::SetTrustedCertificatesFile("");
    EXPECT_FALSE(DownloadToFile(server->URL("/setup.exe"), folder / "b.exe"));
    EXPECT_FALSE(Exists(folder / "b.exe"));
    // A client that rejects the certificate ends the handshake before it sends its request, so the
    // handler has seen nothing.
    EXPECT_TRUE(server->Requests().empty());
}

TEST(Download, AServerThatNeverAnswersEndsInTheTimeout) {
    // std::nullopt leaves the request without a reply. The test sets no timeouts of its own, so
    // those already in force end the transfer.
    TTrustedServer server([](const TLoopbackServer::TRequest&) { return std::nullopt; });
    TempDir folder;
    EXPECT_FALSE(DownloadToFile(server->URL("/setup.exe"), folder / "setup.exe"));
    EXPECT_FALSE(Exists(folder / "setup.exe"));
}

TEST(Download, CancellingEndsAWaitingTransfer) {
    TTrustedServer server([](const TLoopbackServer::TRequest&) { return std::nullopt; });
    net::TTimeouts patient;
    patient.ReadTimeout = 0;
    patient.Timeout = 60000; // only the cancellation can end it in time
    net::SetDefaultTimeouts(patient);
    TempDir folder;
    std::atomic<bool> cancel{false};
    const auto start = std::chrono::steady_clock::now();
    std::thread canceller([&] {
        // Cancels only once the request has arrived, so that a waiting transfer is interrupted and
        // not one still connecting. The 10 s limit lets the thread finish, and join return, even
        // when no request comes.
        while (server->Requests().empty() &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        cancel = true;
    });
    EXPECT_FALSE(
        DownloadToFile(server->URL("/setup.exe"), folder / "setup.exe", [&] { return cancel.load(); }));
    canceller.join();
    // 20 s lies between the canceller's limit of 10 s and the transfer's timeout of 60 s, so a
    // transfer that ended by its timeout fails here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_FALSE(Exists(folder / "setup.exe"));
}
