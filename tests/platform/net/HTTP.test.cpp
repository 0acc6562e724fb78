/*
 * Runs TIdHTTP against real sockets on the loopback interface. A test gives TLoopbackServer a
 * handler that returns a canned reply, sends a request through the client, then compares what the
 * client returned or raised with the requests the server recorded. That second view proves what
 * really went over the wire, or that nothing did. The default timeouts and the curl library file
 * are shared by the whole process, so the tests that change them put them back.
 */
#include "platform/net/HTTP.h"
#include "platform/net/CurlLibrary.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace net;
using testing_support::TLoopbackServer;

namespace {

// The reply is captured by value, because the handler is called long after this function's
// argument is gone. The same text answers each request, whatever its method or target.
TLoopbackServer::THandler Answer(std::string reply) {
    return [reply](const TLoopbackServer::TRequest&) { return reply; };
}

// A client with short limits, so that no test waits long for a failure.
TIdHTTP ShortClient() {
    TIdHTTP http;
    http.ConnectTimeout = 2000;
    http.Timeout = 5000;
    return http;
}

} // namespace

TEST(HTTP, GetReturnsTheBodyAndSendsOnlyTheHeadersAskedFor) {
    TLoopbackServer server(Answer(TLoopbackServer::Reply(200, "OK", "1.2.3.4", "text/plain")));
    TIdHTTP http = ShortClient();
    EXPECT_EQ(http.Get(server.URL("/version.txt")), "1.2.3.4");
    EXPECT_EQ(http.ResponseCode(), 200);

    // The server's record shows what was sent, not what the client believes it sent. The size
    // check is an ASSERT because indexing an empty list afterwards would be undefined behaviour.
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Method, "GET");
    EXPECT_EQ(requests[0].Target, "/version.txt");
    EXPECT_FALSE(requests[0].Header("Cache-Control"));
    EXPECT_FALSE(requests[0].Header("Content-Type"));
}

TEST(HTTP, PostSendsTheBodyWithContentTypeAndCacheControl) {
    TLoopbackServer server(Answer(TLoopbackServer::Reply(200, "OK", "{\"ok\":true}")));
    TIdHTTP http = ShortClient();
    http.Request.ContentType = "application/json";
    http.Request.CacheControl = "no-cache";
    // Longer than the size above which a client would otherwise wait for "100 Continue".
    const std::string body = "{\"text\":\"" + std::string(3000, 'a') + "\"}";
    EXPECT_EQ(http.Post(server.URL("/api"), body), "{\"ok\":true}");

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Method, "POST");
    EXPECT_EQ(requests[0].Body, body);
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].Header("Cache-Control"), "no-cache");
    // The body is 3011 bytes: 9 before the run of letters, 3000 letters and 2 after it. An Expect
    // header here would mean that the client paused for an interim answer, which this server's
    // single reply doesn't provide.
    EXPECT_FALSE(requests[0].Header("Expect"));
}

TEST(HTTP, StatusesFrom300UpRaiseWithTheStatusLineAndBody) {
    struct Case {
        int status;
        const char* reason;
        bool raises;
    };
    // 299 and 300 pin the border: 299 still returns normally, 300 already raises. 304 raises too,
    // although it reports no error in HTTP terms.
    const Case cases[] = {
        {200, "OK", false},
        {204, "No Content", false},
        {299, "Odd", false},
        {300, "Multiple", true},
        {304, "Not Modified", true},
        {404, "Not Found", true},
        {500, "Internal Server Error", true},
        {503, "Service Unavailable", true},
    };
    for (const Case& c : cases) {
        // HTTP allows no body with 204 and 304, so nothing is sent and nothing expected for them.
        const std::string body = c.status == 204 || c.status == 304 ? "" : "detail";
        TLoopbackServer server(Answer(TLoopbackServer::Reply(c.status, c.reason, body, "text/plain")));
        TIdHTTP http = ShortClient();
        // Both ways out check c.raises, so a missing exception fails the case just as an
        // unexpected one does. For 404 the message must be "HTTP/1.1 404 Not Found", while the
        // body "detail" is kept apart in ErrorMessage().
        try {
            const std::string text = http.Get(server.URL());
            EXPECT_FALSE(c.raises) << c.status;
            EXPECT_EQ(text, body) << c.status;
        } catch (const EIdHTTPProtocolException& e) {
            EXPECT_TRUE(c.raises) << c.status;
            EXPECT_EQ(e.ErrorCode(), c.status);
            EXPECT_EQ(e.Message(), "HTTP/1.1 " + std::to_string(c.status) + " " + c.reason);
            EXPECT_EQ(e.ErrorMessage(), body);
        }
        // The status must be readable from the client even after Get raised.
        EXPECT_EQ(http.ResponseCode(), c.status);
    }
}

TEST(HTTP, RedirectsAreNotFollowedUnlessAskedAndNeverToPlainHTTP) {
    // The redirect's destination is a live server of its own. It has to exist before the Location
    // header is built, since the header carries its URL, and it stays alive to the end so that its
    // request list can show that nobody came.
    std::unique_ptr<TLoopbackServer> target = std::make_unique<TLoopbackServer>(
        Answer(TLoopbackServer::Reply(200, "OK", "moved here", "text/plain")));
    const std::string location = "Location: " + target->URL("/new") + "\r\n";
    TLoopbackServer server(Answer(TLoopbackServer::Reply(302, "Found", "", "text/plain", location)));

    TIdHTTP http = ShortClient();
    try {
        http.Get(server.URL("/old"));
        ADD_FAILURE() << "a redirect must raise when redirects are not handled";
    } catch (const EIdHTTPProtocolException& e) {
        EXPECT_EQ(e.ErrorCode(), 302);
    }

    // The same client now follows redirects, but the target is an http address. The refusal has to
    // arrive as a general EIdException; the handler for status exceptions comes first so that a
    // 302 reported as a status counts as a failure.
    http.HandleRedirects = true;
    try {
        http.Get(server.URL("/old"));
        ADD_FAILURE() << "a redirect to http must be refused";
    } catch (const EIdHTTPProtocolException&) {
        ADD_FAILURE() << "the refusal is not a status of the server";
    } catch (const EIdException& e) {
        EXPECT_EQ(e.Message(), "Redirect refused: only https addresses are followed");
    }
    // This covers both attempts: neither the unhandled redirect nor the refused one may have
    // contacted the target.
    EXPECT_TRUE(target->Requests().empty());
}

TEST(HTTP, GetIntoAStreamWritesOnlyASuccessfulBody) {
    const std::string payload(200000, 'z');
    TLoopbackServer good(Answer(TLoopbackServer::Reply(200, "OK", payload, "application/octet-stream")));
    TIdHTTP http = ShortClient();
    rtl::TMemoryStream stream;
    // Bytes already in the stream must survive: the download is written after these 5, giving
    // 200005 in total.
    stream.WriteString("head:");
    http.Get(good.URL("/file"), stream);
    EXPECT_EQ(stream.Bytes(), "head:" + payload);

    TLoopbackServer bad(
        Answer(TLoopbackServer::Reply(404, "Not Found", "<html>missing</html>", "text/html")));
    // The text of an error page must not end up in the caller's stream, where it could pass for
    // the requested file.
    rtl::TMemoryStream untouched;
    EXPECT_THROW(http.Get(bad.URL("/file"), untouched), EIdHTTPProtocolException);
    EXPECT_EQ(untouched.Size(), 0);
}

namespace {

// A stream whose disk is full.
class TFullStream final : public rtl::TStream {
public:
    int64_t Read(void*, int64_t) override { return 0; }
    // Reports that none of the offered bytes were taken, and doesn't throw. The EWriteError
    // expected below must therefore come from the code that calls Write and notices the shortfall.
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t, rtl::TSeekOrigin) override { return 0; }
};

} // namespace

TEST(HTTP, AStreamThatCannotBeWrittenRaisesItsOwnError) {
    TLoopbackServer server(Answer(TLoopbackServer::Reply(200, "OK", "data", "text/plain")));
    TIdHTTP http = ShortClient();
    TFullStream full;
    // The server answered 200, so the failure is a local one and must keep its stream type instead
    // of being turned into an HTTP error.
    EXPECT_THROW(http.Get(server.URL(), full), rtl::EWriteError);
}

TEST(HTTP, AServerThatNeverAnswersTimesOut) {
    // An empty optional makes the server take the request and send no reply, which leaves the
    // client waiting until its limit.
    TLoopbackServer server([](const TLoopbackServer::TRequest&) { return std::optional<std::string>(); });
    TIdHTTP http;
    http.Timeout = 300;
    EXPECT_THROW(http.Post(server.URL("/api"), "{}"), EIdTimeout);
    // Exactly one request: the client must not send a POST again after a timeout, since the server
    // may already have acted on the first.
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(HTTP, DefaultTimeoutsReachNewClients) {
    // The defaults are global, so they are saved first and restored at the end. The EXPECT checks
    // in between don't leave the test when they fail, so the last line is still reached. The three
    // values are the connect, read and total limits, in that order.
    const TTimeouts saved = DefaultTimeouts();
    SetDefaultTimeouts({100, 1000, 250});
    TIdHTTP http;
    EXPECT_EQ(http.ConnectTimeout, 100);
    EXPECT_EQ(http.ReadTimeout, 1000);
    EXPECT_EQ(http.Timeout, 250);
    SetDefaultTimeouts(saved);
}

TEST(HTTP, TransportFailuresRaise) {
    TIdHTTP http = ShortClient();
    // Nobody listens.
    const std::string closed =
        "http://127.0.0.1:" + std::to_string(testing_support::UnusedLoopbackPort()) + "/";
    EXPECT_THROW(http.Get(closed), EIdException);
    // A plain HTTP server behind an https address: the TLS handshake fails, nothing is sent in clear.
    TLoopbackServer server(Answer(TLoopbackServer::Reply(200, "OK", "secret", "text/plain")));
    const std::string https = "https://127.0.0.1:" + std::to_string(server.Port()) + "/";
    EXPECT_THROW(http.Get(https), EIdException);
    EXPECT_TRUE(server.Requests().empty());
    // Other schemes are refused.
    EXPECT_THROW(http.Get("file:///etc/passwd"), EIdException);
    EXPECT_THROW(http.Get("not a url"), EIdException);
}

TEST(HTTP, ClientsOnSeveralThreadsWorkAtOnce) {
    TLoopbackServer server(Answer(TLoopbackServer::Reply(200, "OK", "pong", "text/plain")));
    std::atomic<int> answered{0};
    std::vector<std::thread> workers;
    // Each thread has its own client, and only the server and the atomic counter are shared. Four
    // threads with five requests each must give 20 answers.
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back([&] {
            TIdHTTP http = ShortClient();
            for (int n = 0; n < 5; ++n)
                if (http.Get(server.URL()) == "pong")
                    ++answered;
        });
    }
    // The workers hold references to the server and the counter, so they must finish before the
    // count is read and before these locals are destroyed.
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(answered.load(), 20);
}

TEST(HTTP, RequestsFailWithAClearMessageWhenTheLibraryCannotBeHad) {
    TLoopbackServer server(Answer(TLoopbackServer::Reply(200, "OK", "pong", "text/plain")));
    struct Case {
        const char* file;
        std::string message; // the start of the message
    };
    const Case cases[] = {
        {"libquellora-missing.so.4", "The HTTP library (libquellora-missing.so.4) could not be loaded: "},
        // A library that loads but has none of the functions.
        {"libm.so.6", "The HTTP library (libm.so.6) has no function curl_global_init"},
    };
    // Puts the library choice back however the test ends, even through an exception, because the
    // setting would otherwise break later tests in the same process.
    struct TRestore {
        ~TRestore() { SetCurlLibraryFile(""); }
    } restore;
    for (const Case& c : cases) {
        SetCurlLibraryFile(c.file);
        std::string error;
        EXPECT_EQ(CurlLibrary(&error), nullptr) << c.file;
        // Only the start is compared, as the first message goes on with the system's own reason
        // for the failure.
        EXPECT_TRUE(error.starts_with(c.message)) << error;
        TIdHTTP http = ShortClient();
        try {
            http.Get(server.URL());
            ADD_FAILURE() << c.file << ": the request succeeded";
        } catch (const EIdException& e) {
            // The request must fail with the very text that CurlLibrary reported, so the user
            // learns the cause and not just that the request failed.
            EXPECT_EQ(e.Message(), error);
        }
        EXPECT_EQ(http.ResponseCode(), 0);
    }
    EXPECT_TRUE(server.Requests().empty());
    // The restorer runs only when the test ends, but the next request already needs a working
    // library. It also shows that an earlier failed load is not remembered.
    SetCurlLibraryFile("");
    EXPECT_EQ(ShortClient().Get(server.URL()), "pong");
}
