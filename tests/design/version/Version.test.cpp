/*
 * Checks how FXVersion reads, compares and prints four-part version numbers, and how it fills
 * itself from the replies of an HTTP server on the loopback. The first tests work on plain values.
 * The UpdateService tests start a server with one fixed reply, point a loader at its URL and then
 * look at the numbers, at the kept APIResponse and at the requests the server recorded. What a
 * failed read leaves in the object is checked along with the exception, because Parse, TryParse
 * and the loaders differ there.
 */
#include "design/core/Lumo.Version.h"
#include "platform/net/HTTP.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/JsonObject.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

using Lumo::FXVersion;
using testing_support::TLoopbackServer;

namespace {

std::string Numbers(const FXVersion& v) {
    return v.ToString();
}

} // namespace

TEST(FXVersion, ParseTable) {
    struct Case {
        const char* text;
        uint32_t major, minor, maintenance, build;
    };
    // Without a dot the text splits at "-" or ","; absent parts are 0 and a fifth is dropped.
    // Where "." separates, a minus is the number's sign: the first part of "-1.2147483647" is -1,
    // which 32 unsigned bits hold as 0xFFFFFFFF.
    const Case table[] = {
        {"1.2", 1, 2, 0, 0},
        {"5", 5, 0, 0, 0},
        {"1-2-3", 1, 2, 3, 0},
        {"1,2", 1, 2, 0, 0},
        {"", 0, 0, 0, 0},
        {"1.2.3.4.5", 1, 2, 3, 4},
        {"0.0.17.0", 0, 0, 17, 0},
        {" 1. 2", 1, 2, 0, 0},             // blanks before the digits are skipped
        {"$A.0x10.x1F.+4", 10, 16, 31, 4}, // hexadecimal and sign as the integer conversion reads them
        {"-1.2147483647", 0xFFFFFFFFu, 2147483647u, 0, 0},
    };
    for (const Case& c : table) {
        const FXVersion v(c.text);
        EXPECT_EQ(v.Major, c.major) << c.text;
        EXPECT_EQ(v.Minor, c.minor) << c.text;
        EXPECT_EQ(v.Maintenance, c.maintenance) << c.text;
        EXPECT_EQ(v.Build, c.build) << c.text;
    }
}

TEST(FXVersion, ParseErrorsKeepWhatWasReadBefore) {
    struct Case {
        const char* text;
        const char* part;  // named in the message
        const char* after; // the numbers afterwards
    };
    // 4294967296 is 2^32, one more than 32 bits can hold; it must fail like a word does, not wrap
    // round to 0.
    const Case cases[] = {
        {"1.2.3.4.x", "x", "1.2.3.4"}, // parts after the fourth must be numbers too
        {"1.2-", "2-", "1.0.0.0"},     // "." wins over "-"
        {"1.x.3", "x", "1.0.0.0"},     {"1.", "", "1.0.0.0"},
        {".1", "", "0.0.0.0"},         {"1 .2", "1 ", "0.0.0.0"}, // blanks after the digits
        {"v1", "v1", "0.0.0.0"},       {"1.4294967296", "4294967296", "1.0.0.0"},
    };
    for (const Case& c : cases) {
        FXVersion v(9, 9, 9, 9);
        try {
            v.Parse(c.text);
            ADD_FAILURE() << c.text;
        } catch (const rtl::EConvertError& e) {
            EXPECT_EQ(e.Message(), std::string("'") + c.part + "' is not a valid integer value") << c.text;
        }
        EXPECT_EQ(Numbers(v), c.after) << c.text;

        FXVersion safe(9, 9, 9, 9);
        EXPECT_FALSE(safe.TryParse(c.text)) << c.text;
        EXPECT_TRUE(safe.Empty()) << c.text;
    }
    FXVersion good;
    EXPECT_TRUE(good.TryParse("3.1"));
    EXPECT_EQ(Numbers(good), "3.1.0.0");
}

TEST(FXVersion, CompareTable) {
    struct Case {
        const char* a;
        const char* b;
        int result;
    };
    // The first part that differs decides, and it counts as a number: 1.10 is newer than 1.9,
    // though as text it would sort before it.
    const Case cases[] = {
        {"1.10.0.0", "1.9.0.0", 1},    {"2.0.0.0", "1.99.99.99", 1}, {"1.0.0.0", "1.0.0.0", 0},
        {"1.0.0.1", "1.0.0.2", -1},    {"0.0.0.0", "0.0.0.1", -1},   {"1.2.3.4", "1.2.4.0", -1},
        {"-1.0.0.0", "2147483647", 1}, // numbers compare unsigned: -1 is 4294967295
    };
    for (const Case& c : cases) {
        const FXVersion a(c.a), b(c.b);
        EXPECT_EQ(a.CompareTo(b), c.result) << c.a << " vs " << c.b;
        // Swapping the sides must negate the result, so each row covers both directions.
        EXPECT_EQ(b.CompareTo(a), -c.result) << c.a << " vs " << c.b;
        EXPECT_EQ(a.NewerThan(b), c.result == 1);
        EXPECT_EQ(a.OlderThan(b), c.result == -1);
        EXPECT_EQ(a == b, c.result == 0);
        EXPECT_EQ(a != b, c.result != 0);
    }
    // Equality looks at the four numbers alone; a kept reply makes no difference.
    FXVersion withReply(1, 0, 0, 0);
    withReply.APIResponse = std::make_shared<rtl::TJSONObject>();
    EXPECT_TRUE(withReply == FXVersion(1, 0, 0, 0));
    EXPECT_TRUE(FXVersion().Empty());
    EXPECT_FALSE(FXVersion(0, 0, 0, 1).Empty());
}

TEST(FXVersion, PrintsSignedNumbersThatReadBack) {
    EXPECT_EQ(FXVersion(0, 0, 17, 0).ToString('-'), "0-0-17-0");
    EXPECT_EQ(FXVersion(1, 12, 0, 0).ToString(','), "1,12,0,0");
    EXPECT_EQ(FXVersion(2147483647u, 0, 0, 0).ToString(), "2147483647.0.0.0");
    // Parts are stored unsigned but printed signed: 2147483648 is 2^31 and prints as -2147483648,
    // 4294967295 prints as -1.
    EXPECT_EQ(FXVersion(2147483648u, 4294967295u, 0, 0).ToString(), "-2147483648.-1.0.0");
    for (const FXVersion& v : {FXVersion(1, 2, 3, 4), FXVersion(2147483647u, 7, 0, 65535)})
        EXPECT_EQ(FXVersion(v.ToString()), v);
    FXVersion cleared(1, 2, 3, 4);
    cleared.APIResponse = std::make_shared<rtl::TJSONObject>();
    // Clear zeroes the numbers and keeps the reply, and Empty ignores the reply.
    cleared.Clear();
    EXPECT_TRUE(cleared.Empty());
    EXPECT_TRUE(cleared.APIResponse);
}

// The update service on the loopback: answers every request with the reply the test sets.
class UpdateService : public testing::Test {
protected:
    // The default timeouts outlive a test, so they are saved here and put back in TearDown;
    // otherwise later tests would run with these limits.
    void SetUp() override {
        FSavedTimeouts = net::DefaultTimeouts();
        net::SetDefaultTimeouts({2000, 5000, 5000});
    }
    void TearDown() override { net::SetDefaultTimeouts(FSavedTimeouts); }

    // The handler holds its own copy of the reply, since it runs after Serve has returned. With
    // nullopt the client gets no answer.
    std::unique_ptr<TLoopbackServer> Serve(std::optional<std::string> reply) {
        return std::make_unique<TLoopbackServer>([reply](const TLoopbackServer::TRequest&) { return reply; });
    }
    static std::string Json(const std::string& body) { return TLoopbackServer::Reply(200, "OK", body); }

    net::TTimeouts FSavedTimeouts;
};

TEST_F(UpdateService, RequestCarriesModeAppAndClientVersionInOrder) {
    auto server =
        Serve(Json(R"({"version":"2.1.0.7","updateurl":"https://example.invalid/setup.exe","note":1})"));
    FXVersion v;
    v.APILoad("Quellora", FXVersion(1, 2, 3, 4), server->URL("/"));
    EXPECT_EQ(Numbers(v), "2.1.0.7");
    ASSERT_TRUE(v.APIResponse);
    // Any field of the kept reply can be asked for: the number 1 comes back as the text "1", an
    // absent field as an empty string.
    EXPECT_EQ(v.GetDownloadLink("updateurl"), "https://example.invalid/setup.exe");
    EXPECT_EQ(v.GetDownloadLink("note"), "1");
    EXPECT_EQ(v.GetDownloadLink("missing"), "");

    const auto requests = server->Requests();
    // Stops the test here if nothing arrived, before requests[0] would read past the end of an
    // empty list.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Method, "POST");
    EXPECT_EQ(requests[0].Target, "/");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
    // Compared as text, not as parsed JSON, so the order of the fields counts too.
    EXPECT_EQ(requests[0].Body, R"({"mode":"getversion","app":"Quellora","client-version":"1.2.3.4"})");
}

TEST_F(UpdateService, RequestOfAnEmptyVersionHasNoClientVersionAndIsASCII) {
    auto server = Serve(Json(R"({"version":"1.0"})"));
    FXVersion v;
    v.APILoad("Qué\tApp", server->URL("/api"));
    EXPECT_EQ(Numbers(v), "1.0.0.0");
    const auto requests = server->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Target, "/api");
    // The accented letter (U+00E9) and the tab (U+0009) must arrive as escapes with four
    // hexadecimal digits.
    EXPECT_EQ(requests[0].Body, R"({"mode":"getversion","app":"Qu\u00E9\u0009App"})");
    EXPECT_EQ(v.GetDownloadLink("updateurl"), "");
}

TEST_F(UpdateService, BadRepliesRaiseAndLeaveTheNumbers) {
    // The checks below compare pointers, so they tell this very object from a new one.
    const auto previous = std::make_shared<rtl::TJSONObject>();
    struct Case {
        const char* name;
        std::string reply;
        enum { NoJson, NotObject, NoVersion, BadVersion, Status } kind;
    };
    const Case cases[] = {
        {"html", Json("<html>Service down</html>"), Case::NoJson},
        {"empty", Json(""), Case::NoJson},
        {"array", Json(R"(["version","2.0"])"), Case::NotObject},
        {"string", Json(R"("2.0.0.0")"), Case::NotObject},
        {"no version", Json(R"({"updateurl":"https://example.invalid/"})"), Case::NoVersion},
        {"null version", Json(R"({"version":null})"), Case::NoVersion},
        {"bad version", Json(R"({"version":"3.x"})"), Case::BadVersion},
        {"status 500", TLoopbackServer::Reply(500, "Internal Server Error", R"({"version":"9.9"})"),
         Case::Status},
        {"redirect", TLoopbackServer::Reply(301, "Moved", "", "", "Location: https://example.invalid/\r\n"),
         Case::Status},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = Serve(c.reply);
        FXVersion v(1, 2, 3, 4);
        v.APIResponse = previous;
        // APIResponse shows how far a load came. Text that is no JSON leaves it null; a bad
        // status, or JSON that is no object, leaves the previous reply; an object takes its place
        // even when its version is absent or unreadable.
        switch (c.kind) {
        case Case::NoJson:
            EXPECT_THROW(v.APILoad("Quellora", server->URL()), rtl::EJSONException);
            EXPECT_EQ(v.APIResponse, nullptr);
            break;
        case Case::NotObject:
            EXPECT_THROW(v.APILoad("Quellora", server->URL()), rtl::EInvalidCast);
            EXPECT_EQ(v.APIResponse, previous);
            break;
        case Case::NoVersion:
            EXPECT_THROW(v.APILoad("Quellora", server->URL()), rtl::EJSONException);
            ASSERT_TRUE(v.APIResponse);
            EXPECT_NE(v.APIResponse, previous);
            break;
        case Case::BadVersion:
            EXPECT_THROW(v.APILoad("Quellora", server->URL()), rtl::EConvertError);
            EXPECT_NE(v.APIResponse, previous);
            break;
        case Case::Status:
            EXPECT_THROW(v.APILoad("Quellora", server->URL()), net::EIdHTTPProtocolException);
            EXPECT_EQ(v.APIResponse, previous);
            break;
        }
        EXPECT_EQ(Numbers(v), "1.2.3.4");
        EXPECT_EQ(server->Requests().size(), 1u);
    }
}

TEST_F(UpdateService, AServiceThatNeverAnswersTimesOut) {
    // Only the last limit is lowered from SetUp's values, to end the wait for the silent server
    // early.
    net::SetDefaultTimeouts({2000, 5000, 300});
    auto server = Serve(std::nullopt);
    FXVersion v(1, 0, 0, 0);
    EXPECT_THROW(v.APILoad("Quellora", v, server->URL()), net::EIdTimeout);
    EXPECT_EQ(Numbers(v), "1.0.0.0");
    EXPECT_EQ(v.APIResponse, nullptr);
}

TEST_F(UpdateService, TextLoadersReadTheWholeReply) {
    auto server = Serve(TLoopbackServer::Reply(200, "OK", " \t'1.''2''.3'\r\n", "text/plain"));
    FXVersion html;
    // Quotes around the text go; a doubled quote inside becomes one, which is then no number.
    EXPECT_THROW(html.HtmlLoad(server->URL("/v.html")), rtl::EConvertError);
    // Trimmed and unquoted, the text is 1.'2'.3, and its second part fails. The 1 read before it
    // must not reach the object.
    EXPECT_TRUE(html.Empty());
    ASSERT_EQ(server->Requests().size(), 1u);
    EXPECT_EQ(server->Requests()[0].Header("Cache-Control"), "no-cache");

    auto quoted = Serve(TLoopbackServer::Reply(200, "OK", "\r\n '2.\r5.1'\r\n\t", "text/html"));
    html.HtmlLoad(quoted->URL());
    EXPECT_EQ(Numbers(html), "2.5.1.0");

    auto plain = Serve(TLoopbackServer::Reply(200, "OK", "4.3.2.1", "text/plain"));
    FXVersion network;
    network.NetworkLoad(plain->URL());
    EXPECT_EQ(Numbers(network), "4.3.2.1");
    EXPECT_FALSE(plain->Requests()[0].Header("Cache-Control"));

    // NetworkLoad does not trim as HtmlLoad does: the last part is "1" with a line feed, which is
    // no number. The numbers from the load before stay.
    auto trailing = Serve(TLoopbackServer::Reply(200, "OK", "4.3.2.1\n", "text/plain"));
    EXPECT_THROW(network.NetworkLoad(trailing->URL()), rtl::EConvertError);
    EXPECT_EQ(Numbers(network), "4.3.2.1");
}
