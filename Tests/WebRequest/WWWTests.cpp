/*
 * Runs WWW requests against loopback HTTP servers living in the test process and checks what the
 * queries return: status, body, header text, error and progress. A server's handler runs apart
 * from the test body, so a test that needs a request to stay open parks the handler on a mutex, a
 * condition variable and a flag, queries the object, then sets the flag. A request starts with one
 * reference, is driven on by Finish, BlockUntilDone or repeated frames, or cut short by Cancel or
 * Release. The first test needs no network and checks the arithmetic of the time estimate alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/WebRequest/DownloadTimeEstimate.h"
#include "Tests/WebRequest/WebRequestTestSupport.h"
#include "Tools/palvo-content/Commands.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

PALVO_IMPLEMENT_TRANSFERS(StoredAsset)
PALVO_IMPLEMENT_TRANSFERS(UnproducibleAsset)
PALVO_IMPLEMENT_TRANSFERS(TestScript)

namespace
{
typedef LoopbackHttpServer::Request Request;
typedef LoopbackHttpServer::Reply Reply;

// The time left is the bytes still missing divided by the average rate since the start. 500 bytes
// in 2 s is 250 per second, so the other 500 take 2.0 s. 100 bytes in 0.05 s are rated over 0.1 s,
// giving 1000 per second and 0.9 s for the missing 900. With no bytes yet the rate is 0 and the
// answer is infinite.
TEST(DownloadTimeEstimate, AverageRateSoFar)
{
    struct Case
    {
        int32_t received;
        int32_t total;
        double start;
        double now;
        double expected;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {500, 1000, 10.0, 12.0, 2.0},
        {100, 1000, 10.0, 10.05, 0.9},   // under 0.1 s counts as 0.1 s
        {1500, 1000, 0.0, 3.0, 0.0},     // more than expected
        {0, 1000, 0.0, 3.0, infinity},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(EstimateDownloadTimeLeftAt(c.received, c.total, c.start, c.now), c.expected) << c.received << " of " << c.total;
    // Nothing received of nothing expected gives NaN, which compares unequal even to itself, so it
    // cannot sit in the table above.
    EXPECT_TRUE(std::isnan(EstimateDownloadTimeLeftAt(0, 0, 0.0, 3.0)));
}

class WWWTest : public WebRequestTest
{
};

// The cases pin a case-sensitive test for the prefix "http": the bare word qualifies, while "htt"
// and "HTTP" do not. For a match the caller's own version value is replaced, otherwise it passes
// through, and other headers are untouched either way.
TEST_F(WWWTest, OnlyLowerCaseHttpURLsCarryTheVersionHeader)
{
    struct Case
    {
        const char* url;
        bool versioned;
    };
    const Case cases[] = {
        {"http://host/a", true}, {"https://host/a", true}, {"http", true},     {"htt", false},
        {"HTTP://host/a", false}, {"file:///tmp/a", false}, {"", false},
    };
    for (const Case& c : cases)
    {
        // The caller passes a version value of its own so that "replaced" and "left alone" give
        // different results.
        const WWWHeaders headers = WWW::HeadersForRequest(c.url, {{"X-Palvo-Version", "given"}, {"Accept", "*/*"}});
        EXPECT_EQ(headers.at("X-Palvo-Version"), c.versioned ? "5.3.1f1" : "given") << c.url;
        EXPECT_EQ(headers.at("Accept"), "*/*");
    }

    // The same rule seen from the wire: the caller gives no headers here, yet the server must
    // receive the version header.
    LoopbackHttpServer server([](const Request&, Reply& reply) { reply.Respond(200, "OK", {}, "x"); });
    WWW* www = WWW::Create(server.Url("/v").c_str(), nullptr, 0, {});
    www->BlockUntilDone();
    ASSERT_EQ(server.Requests().size(), 1u);
    // Header gives a pointer, so a missing header has to end the test here, before the next line
    // dereferences it.
    ASSERT_NE(server.Requests()[0].Header("X-Palvo-Version"), nullptr);
    EXPECT_EQ(*server.Requests()[0].Header("X-Palvo-Version"), "5.3.1f1");
    www->Release();
}

TEST_F(WWWTest, OrdinaryDownloadsAndErrors)
{
    LoopbackHttpServer server([](const Request& request, Reply& reply) {
        if (request.target == "/text")
            reply.Respond(200, "OK", {{"X-Kind", "text"}}, "plain bytes, no archive");
        else if (request.target == "/form")
            reply.Respond(200, "OK", {}, request.method + " " + request.body);
        else
            reply.Respond(404, "Nope", {}, "missing");
    });
    struct Case
    {
        const char* path;
        const char* post;
        const char* body;
        int status;
        const char* error;   // null: none
        const char* headers;
    };
    // The expected 404 texts say "Not Found" although the server sends "Nope": both the error and
    // the status line are worded from the code, not from the server's reason phrase. The lengths
    // are those of the bodies, for example 23 for the plain text and 8 for "POST a=1".
    const Case cases[] = {
        {"/text", nullptr, "plain bytes, no archive", 200, nullptr,
         "Connection: close\r\nContent-Length: 23\r\nStatus: HTTP/1.1 200 OK\r\nX-Kind: text\r\n"},
        {"/form", "a=1", "POST a=1", 200, nullptr, "Connection: close\r\nContent-Length: 8\r\nStatus: HTTP/1.1 200 OK\r\n"},
        {"/gone", nullptr, "missing", 404, "Not Found", "Connection: close\r\nContent-Length: 7\r\nStatus: HTTP/1.1 404 Not Found\r\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // 3 is the length of "a=1", the one post body in the table; a new row with a different
        // body needs its own length.
        WWW* www = WWW::Create(server.Url(c.path).c_str(), c.post, c.post != nullptr ? 3 : 0, {});
        Finish(*www);
        EXPECT_EQ(www->GetStatus(), c.status);
        // The body is counted bytes, so the string is built from pointer and size rather than read
        // up to a terminator.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(www->GetData()), www->GetSize()), c.body);
        if (c.error != nullptr)
            EXPECT_STREQ(www->GetError(), c.error);
        else
            EXPECT_EQ(www->GetError(), nullptr);
        EXPECT_EQ(www->GetAssetBundleDownload(), nullptr) << "no archive signature: an ordinary download";
        EXPECT_FALSE(www->IsCached());
        EXPECT_FLOAT_EQ(www->GetProgress(), 1.0f);
        // In case-insensitive name order, the status line among them.
        EXPECT_EQ(www->GetResponseHeaders(), c.headers);
        www->Release();
    }
}

// The server holds each request until the test lets it answer.
class HeldWWWTest : public WWWTest
{
protected:
    HeldWWWTest()
        : server([this](const Request& request, Reply& reply) {
              std::unique_lock<std::mutex> guard(lock);
              // The flag is tested as part of the wait, so an Answer that came before this handler
              // got here still counts. The time limit lets the handler go on if a test never
              // answers.
              go.wait_for(guard, palvo_test::kHangGuard, [&] { return answer; });
              // Unlocked before sending, so that Hold and Answer do not wait on socket work.
              guard.unlock();
              // No length: the body ends with the connection.
              reply.Send("HTTP/1.1 200 OK\r\nx-b: 2\r\nA: 1\r\nConnection: close\r\n\r\n" + request.method + " " + request.body);
          })
    {
    }
    // The flag changes under the lock, so a handler cannot test it, miss the change and then sleep
    // through the notification.
    void Answer()
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            answer = true;
        }
        go.notify_all();
    }
    // Closes the gate again. It has to run before the next request is created, because the
    // previous round left the flag set and the handler would answer at once.
    void Hold()
    {
        std::lock_guard<std::mutex> guard(lock);
        answer = false;
    }
    // Opening the gate first lets a parked handler finish before the server is stopped, also when
    // a failed ASSERT left the test before its own Answer.
    void TearDown() override
    {
        Answer();
        server.Stop();
        WWWTest::TearDown();
    }

    // The handler uses these three, so they are declared before the server: they are constructed
    // before it can call the handler and destroyed after it is gone.
    std::mutex lock;
    std::condition_variable go;
    bool answer = false;
    LoopbackHttpServer server;
};

TEST_F(HeldWWWTest, QueriesBeforeAndAfterTheResponse)
{
    const char bytes[] = "abcd";
    struct Case
    {
        const void* body;
        int length;
        const char* received;
    };
    // A body needs both a pointer and a length. Bytes with length 0, or length 4 without bytes,
    // send a plain GET; only the third case becomes a POST.
    const Case cases[] = {{bytes, 0, "GET "}, {nullptr, 4, "GET "}, {bytes, 4, "POST abcd"}};
    // The server's count runs on over the whole loop, so each round waits for a running number and
    // not for 1.
    int requests = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.received);
        Hold();
        // The downcast relies on Create returning an iPhoneWWW for this call.
        iPhoneWWW* www = static_cast<iPhoneWWW*>(WWW::Create(server.Url("/held").c_str(), c.body, c.length, {}));
        ++requests;
        // Once the server has the request and the gate is shut, no response can exist, so the
        // "before" queries below do not race with it.
        ASSERT_TRUE(palvo_test::WaitFor("the request", [&] { return server.RequestCount() == requests; }));
        EXPECT_FLOAT_EQ(www->GetProgress(), 0.5f) << "no length known";
        EXPECT_EQ(www->GetResponseHeaders(), "");
        EXPECT_FALSE(www->IsDone());
        EXPECT_EQ(www->GetError(), nullptr);
        if (c.length == 4 && c.body != nullptr)
        {
            // The connection reports the whole body sent; then half of it is reported.
            ASSERT_TRUE(palvo_test::WaitFor("the body sent", [&] { return www->GetUploadProgress() == 1.0f; }));
            PalvoWWWOnUploadProgress(&www->GetTransport(), 2);
            EXPECT_FLOAT_EQ(www->GetUploadProgress(), 0.5f);
        }
        else
            EXPECT_FLOAT_EQ(www->GetUploadProgress(), 0.0f) << "no upload handler";
        Answer();
        Finish(*www);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(www->GetData()), www->GetSize()), c.received);
        EXPECT_TRUE(www->IsContentComplete());
        // This holds for the two GET cases too, which stood at 0 before, and it replaces the half
        // reported for the POST.
        EXPECT_FLOAT_EQ(www->GetUploadProgress(), 1.0f) << "response data began";
        EXPECT_EQ(www->GetSecondsRemaining(), 0.0);
        EXPECT_FLOAT_EQ(www->GetProgress(), 1.0f);
        EXPECT_EQ(www->GetError(), nullptr);
        // The text is sorted, not in arrival order: the server sent x-b first and it comes last.
        EXPECT_EQ(www->GetResponseHeaders(), "A: 1\r\nConnection: close\r\nStatus: HTTP/1.1 200 OK\r\nx-b: 2\r\n");
        www->Release();
    }
    const std::vector<Request> seen = server.Requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].body, "");
    EXPECT_EQ(seen[1].method, "GET");
    EXPECT_EQ(seen[2].method, "POST");
}

// IsDone must turn true from Cancel alone, while the server is still holding its answer. The late
// Answer only frees the handler.
TEST_F(HeldWWWTest, CancelBeforeTheResponseIsDoneAtOnce)
{
    WWW* www = WWW::Create(server.Url("/held").c_str(), nullptr, 0, {});
    ASSERT_TRUE(palvo_test::WaitFor("the request", [&] { return server.RequestCount() == 1; }));
    EXPECT_FALSE(www->IsDone());
    www->Cancel();
    EXPECT_TRUE(www->IsDone());
    Answer();
    www->Release();
}

TEST_F(WWWTest, OddResponsesAreDroppedOrBounded)
{
    // Each name is different, since a repeated one would replace the earlier entry and lower the
    // count.
    std::string manyLines;
    for (int i = 0; i < 10000; ++i)
        manyLines += "X-" + std::to_string(i) + ": v\r\n";
    LoopbackHttpServer server([&](const Request& request, Reply& reply) {
        if (request.target == "/colons")
            reply.Send("HTTP/1.1 200 OK\r\nno colon on this line\r\nContent-Length: 2\r\n\r\nok");
        else if (request.target == "/many")
            reply.Send("HTTP/1.1 200 OK\r\n" + manyLines + "Content-Length: 2\r\n\r\nok");
        else if (request.target == "/redirect")
            reply.Send("HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 5\r\n\r\nhello");
        else
            reply.Send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokand bytes after the body");
    });
    // A header line without a colon makes the HTTP response itself invalid: the connection fails
    // and nothing of it is delivered.
    WWW* refused = WWW::Create(server.Url("/colons").c_str(), nullptr, 0, {});
    Finish(*refused);
    EXPECT_NE(refused->GetError(), nullptr);
    EXPECT_EQ(refused->GetSize(), 0u);
    EXPECT_EQ(refused->GetResponseHeaders(), "");
    EXPECT_FALSE(refused->IsDownloadCompleted());
    refused->Release();

    struct Case
    {
        const char* path;
        int status;
        const char* body;
        size_t headerLines;
    };
    // The redirect row also shows that the Location is not followed: a request for /elsewhere
    // would reach the last branch of the handler and come back as 200 with "ok". In /trailing the
    // body stops at the announced 2 bytes.
    const Case cases[] = {
        {"/many", 200, "ok", 10002},      // 10,000 names, Content-Length, Status
        {"/redirect", 302, "", 3},        // Content-Length, Location, Status; the body is not the resource's
        {"/trailing", 200, "ok", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        WWW* www = WWW::Create(server.Url(c.path).c_str(), nullptr, 0, {});
        Finish(*www);
        EXPECT_EQ(www->GetStatus(), c.status);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(www->GetData()), www->GetSize()), c.body);
        const std::string headers = www->GetResponseHeaders();
        size_t lines = 0;
        // Each header line ends in one CRLF, so counting them counts lines; the search resumes 2
        // characters on, just past the last match.
        for (size_t at = headers.find("\r\n"); at != std::string::npos; at = headers.find("\r\n", at + 2))
            ++lines;
        EXPECT_EQ(lines, c.headerLines);
        EXPECT_EQ(headers.find("no colon"), std::string::npos);
        www->Release();
    }
}

// The connection closes early, which must give an error but keep the ten bytes that came. The
// memory set aside is bounded by the handler's limit, not by the 2 GiB in the header.
TEST_F(WWWTest, AnAnnouncedLengthIsNotTakenOnTrust)
{
    // 2 GiB announced, ten bytes sent.
    LoopbackHttpServer server([](const Request&, Reply& reply) { reply.Send("HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\n0123456789"); });
    iPhoneWWW* www = static_cast<iPhoneWWW*>(WWW::Create(server.Url("/huge").c_str(), nullptr, 0, {}));
    Finish(*www);
    EXPECT_EQ(www->GetSize(), 10u);
    EXPECT_LE(www->GetReservedCapacity(), DownloadHandlerBuffer::kLargestReservation);
    ASSERT_NE(www->GetError(), nullptr);
    // Only a fragment is compared, so the rest of the message may vary.
    EXPECT_NE(std::string(www->GetError()).find("transfer closed"), std::string::npos) << www->GetError();
    www->Release();
}

TEST_F(WWWTest, AWaitingCallRunsOnceAfterTheDownloadIsDone)
{
    // Both managers are registered before CallWhenDone is used, as the waiting call is run from
    // the frames driven by them.
    TimeManager* time = NewObjectWithInstanceID<TimeManager>(kMemBaseObject);
    time->ResetToDefaults();
    time->OnAfterLoad(kDefaultAwakeFromLoad);
    SetManagerByIndex(kTimeManager, time);
    time->ResetTime(true);
    DelayedCallManager* calls = NewObjectWithInstanceID<DelayedCallManager>(kMemBaseObject);
    SetManagerByIndex(kDelayedCallManager, calls);
    StoredAsset* behaviour = NewAsset("waiting", 0);

    std::mutex lock;
    std::condition_variable go;
    bool release = false;
    LoopbackHttpServer server([&](const Request&, Reply& reply) {
        std::unique_lock<std::mutex> guard(lock);
        go.wait_for(guard, palvo_test::kHangGuard, [&] { return release; });
        reply.Respond(200, "OK", {}, "done");
    });
    // The callbacks are lambdas without captures, passed as plain functions, so what they record
    // travels through the user pointer. The record must outlive the wait.
    struct Record
    {
        int calls = 0;
        int cleanups = 0;
        bool doneWhenCalled = false;
        WWW* www = nullptr;
    } record;
    WWW* www = WWW::Create(server.Url("/wait").c_str(), nullptr, 0, {});
    record.www = www;
    www->CallWhenDone([](Object*, void* user) {
        Record& r = *static_cast<Record*>(user);
        ++r.calls;
        r.doneWhenCalled = r.www->IsDone();
    }, behaviour, &record, [](void* user) { ++static_cast<Record*>(user)->cleanups; });
    // One reference is the test's and one belongs to the wait. After the call and its cleanup the
    // count is back to 1, checked below.
    EXPECT_EQ(www->GetRetainCount(), 2) << "the wait holds a reference";
    // One frame: time moves on first, then the delayed calls are checked against the new time.
    auto frame = [&] {
        time->Update();
        calls->Update(kRunDynamicFrameRate);
    };
    // The server is still parked here, so five polls must pass without a call.
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(record.calls, 0);
    {
        std::lock_guard<std::mutex> guard(lock);
        release = true;
    }
    go.notify_all();
    www->BlockUntilDone();
    // The first frame can make the call; the second would expose a repeated one.
    frame();
    frame();
    EXPECT_EQ(record.calls, 1);
    EXPECT_TRUE(record.doneWhenCalled);
    EXPECT_EQ(record.cleanups, 1);
    EXPECT_EQ(www->GetRetainCount(), 1);
    www->Release();
    // Unregistered in reverse order, so that later tests do not find these managers.
    SetManagerByIndex(kDelayedCallManager, nullptr);
    SetManagerByIndex(kTimeManager, nullptr);
}

// The test covers releasing the last reference in mid-download: the stream download behind the
// request and its working folder must go at once, without a Cancel or another frame.
TEST_F(WWWTest, ReleasingAStalledBundleDownloadCancelsItAndItsLoad)
{
    BuildBundle(root, false, {});
    std::string bytes;
    ReadStringFromFile(&bytes, JoinPath(data, kPropsBundlePath));
    LoopbackHttpServer server([&](const Request&, Reply& reply) {
        // The full length is announced but half the bytes follow and the connection stays open, so
        // the request can neither complete nor fail by itself.
        reply.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bytes.size()) + "\r\n\r\n");
        reply.Send(bytes.substr(0, bytes.size() / 2));
        reply.WaitForStop(60);   // the rest never comes
    });
    WWW* www = WWW::Create(server.Url("/props").c_str(), nullptr, 0, {}, true, Hash128(), 0);
    // The bundle download appears only after frames have run and enough of the first half has
    // arrived to be recognised as an archive.
    ASSERT_TRUE(RunFrames([&] { return www->GetAssetBundleDownload() != nullptr; }));
    EXPECT_EQ(AssetBundleStreamDownload::GetLiveCount(), 1u);
    EXPECT_FALSE(www->IsDone());
    www->Release();
    EXPECT_EQ(AssetBundleStreamDownload::GetLiveCount(), 0u);
    EXPECT_TRUE(folder.Contents(folder.temp).empty()) << "the working folder went with the download";
    server.Stop();
}
}
