#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/WWW/WWWConnection.h"
#include "Tests/Common/WaitFor.h"
#include "Tests/WebRequest/LoopbackHttpServer.h"

namespace
{
typedef LoopbackHttpServer::Request Request;
typedef LoopbackHttpServer::Reply Reply;
typedef std::vector<std::pair<std::string, std::string>> Fields;

// What the connection reported, in order; consecutive data blocks are summed into one line.
struct Recorder
{
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> events;
    std::string headerText;
    uint64_t received = 0;

    void Add(const std::string& event)
    {
        std::lock_guard<std::mutex> guard(lock);
        events.push_back(event);
        changed.notify_all();
    }
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> guard(lock);
        return events;
    }
    void WaitForData()
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [this] { return received > 0; });
    }
};

void OnResponse(void* udata, int status, uint64_t expected, const char* text)
{
    Recorder& r = *static_cast<Recorder*>(udata);
    {
        std::lock_guard<std::mutex> guard(r.lock);
        r.headerText = text != nullptr ? text : "";
    }
    r.Add("response " + std::to_string(status) + " " + std::to_string(expected));
}

void OnError(void* udata, int code, const char* text)
{
    static_cast<Recorder*>(udata)->Add("error " + std::to_string(code) + " " + text);
}

void OnData(void* udata, const void*, uint32_t length, uint32_t expected)
{
    Recorder& r = *static_cast<Recorder*>(udata);
    std::lock_guard<std::mutex> guard(r.lock);
    r.received += length;
    const std::string prefix = "data ";
    if (!r.events.empty() && r.events.back().compare(0, prefix.size(), prefix) == 0)
        r.events.pop_back();
    r.events.push_back(prefix + std::to_string(r.received) + " of " + std::to_string(expected));
    r.changed.notify_all();
}

void OnFinished(void* udata)
{
    static_cast<Recorder*>(udata)->Add("finished");
}

void OnUpload(void* udata, uint64_t written, uint64_t expected)
{
    Recorder& r = *static_cast<Recorder*>(udata);
    std::lock_guard<std::mutex> guard(r.lock);
    const std::string prefix = "upload ";
    if (!r.events.empty() && r.events.back().compare(0, prefix.size(), prefix) == 0)
        r.events.pop_back();
    r.events.push_back(prefix + std::to_string(written) + " of " + std::to_string(expected));
}

class WWWConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PalvoWWWCallbacks callbacks;
        callbacks.onResponse = &OnResponse;
        callbacks.reportError = &OnError;
        callbacks.onReceiveData = &OnData;
        callbacks.onFinished = &OnFinished;
        callbacks.onUploadProgress = &OnUpload;
        PalvoWWWSetCallbacks(callbacks);
    }

    // Runs one request to the end and answers the connection's reports.
    std::vector<std::string> Fetch(const std::string& url, const char* method = "GET", const std::string& body = std::string(),
                                   const PalvoWWWHeaders& headers = PalvoWWWHeaders())
    {
        PalvoWWWConnectionDelegate* connection = PalvoWWWCreateConnection(&recorder, method, &headers, url.c_str());
        PalvoWWWStartConnection(connection, body.data(), static_cast<uint32_t>(body.size()), true);
        EXPECT_TRUE(PalvoWWWRequestReleased(connection));
        PalvoWWWDestroyConnection(connection);
        return recorder.Events();
    }

    Recorder recorder;
};

TEST_F(WWWConnectionTest, HeaderTextStartsWithTheStatusLineThenOneLinePerField)
{
    LoopbackHttpServer server([](const Request&, Reply& reply) { reply.Respond(200, "Fine", {{"X-One", "1"}, {"X-Two", "a b"}}, "hello"); });
    EXPECT_EQ(Fetch(server.Url("/file.txt"), "GET", "", {{"X-Asked", "yes"}}),
              (std::vector<std::string>{"response 200 5", "data 5 of 5", "finished"}));
    EXPECT_EQ(recorder.headerText, "Status: HTTP/1.1 200 OK\nX-One: 1\nX-Two: a b\nContent-Length: 5\nConnection: close\n");
    const std::vector<Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/file.txt");
    ASSERT_NE(requests[0].Header("X-Asked"), nullptr);
    EXPECT_EQ(*requests[0].Header("X-Asked"), "yes");
}

TEST_F(WWWConnectionTest, StatusCodes)
{
    struct Case
    {
        int status;
        Fields headers;
        std::string body;
        std::vector<std::string> events;
        std::string headerText;
    };
    const std::vector<Case> cases = {
        {200, {}, "four", {"response 200 4", "data 4 of 4", "finished"}, "Status: HTTP/1.1 200 OK\nContent-Length: 4\nConnection: close\n"},
        // An error first, then the response with the body's length; the body still arrives.
        {404,
         {},
         "missing",
         {"error 404 Not Found", "response 404 7", "data 7 of 7", "finished"},
         "Status: HTTP/1.1 404 Not Found\nContent-Length: 7\nConnection: close\n"},
        // A redirect is a response with the absolute target; it is not followed and never completes.
        {302,
         {{"Location", "/elsewhere/target?x=1"}},
         "moved",
         {"response 302 0"},
         "Status: HTTP/1.1 302 Found\nLocation: http://127.0.0.1:PORT/elsewhere/target?x=1\nContent-Length: 5\nConnection: close\n"},
        // A 3xx with a body but no redirect target: its length is not passed on.
        {300, {}, "abc", {"response 300 0", "data 3 of 0", "finished"}, "Status: HTTP/1.1 300 Multiple Choices\nContent-Length: 3\nConnection: close\n"},
        {503,
         {{"Retry-After", "5"}},
         "",
         {"error 503 Service Unavailable", "response 503 0", "finished"},
         "Status: HTTP/1.1 503 Service Unavailable\nRetry-After: 5\nContent-Length: 0\nConnection: close\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.status);
        recorder.events.clear();
        recorder.received = 0;
        LoopbackHttpServer server([&](const Request&, Reply& reply) { reply.Respond(c.status, "Server Words", c.headers, c.body); });
        EXPECT_EQ(Fetch(server.Url("/start")), c.events);
        std::string expected = c.headerText;
        const size_t port = expected.find("PORT");
        if (port != std::string::npos)
            expected.replace(port, 4, std::to_string(server.Port()));
        EXPECT_EQ(recorder.headerText, expected);
        EXPECT_EQ(server.RequestCount(), 1) << "nothing follows a redirect";
    }
}

TEST_F(WWWConnectionTest, CredentialsInTheURLAnswerTheFirstChallengeOnly)
{
    struct Case
    {
        const char* userInfo;
        const char* acceptedAuthorization;
        int requests;
        std::vector<std::string> events;
    };
    // "dXNlcjpzM2NyZXQ=" is base64 of "user:s3cret".
    const std::vector<Case> cases = {
        {"user:s3cret@", "Basic dXNlcjpzM2NyZXQ=", 2, {"response 200 2", "data 2 of 2", "finished"}},
        {"user:wrong@", "Basic dXNlcjpzM2NyZXQ=", 2, {"error -1012 The authentication challenge was cancelled."}},
        {"", "Basic dXNlcjpzM2NyZXQ=", 1, {"error -1012 The authentication challenge was cancelled."}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.userInfo);
        recorder.events.clear();
        recorder.received = 0;
        LoopbackHttpServer server([&](const Request& request, Reply& reply) {
            const std::string* authorization = request.Header("Authorization");
            if (authorization != nullptr && *authorization == c.acceptedAuthorization)
                reply.Respond(200, "OK", {}, "in");
            else
                reply.Respond(401, "Unauthorized", {{"WWW-Authenticate", "Basic realm=\"palvo\""}}, "no");
        });
        const std::string url = "http://" + std::string(c.userInfo) + "127.0.0.1:" + std::to_string(server.Port()) + "/private/file?v=2#top";
        EXPECT_EQ(Fetch(url), c.events);
        const std::vector<Request> requests = server.Requests();
        ASSERT_EQ(static_cast<int>(requests.size()), c.requests);
        EXPECT_EQ(requests[0].Header("Authorization"), nullptr) << "credentials wait for a challenge";
        for (const Request& request : requests)
            EXPECT_EQ(request.target, "/private/file?v=2");
    }
}

TEST_F(WWWConnectionTest, TheURLWithoutItsUserInformation)
{
    PalvoWWWConnectionDelegate* connection = PalvoWWWCreateConnection(&recorder, "GET", nullptr, "https://me:pw%21@example.invalid:8443/a/b?q=1#f");
    EXPECT_EQ(connection->url(), "https://example.invalid:8443/a/b?q=1#f");
    EXPECT_EQ(connection->user(), "me");
    EXPECT_EQ(connection->password(), "pw!");
    PalvoWWWDestroyConnection(connection);
    EXPECT_EQ(PalvoWWWRemoveCredentials("http://u:p@host/x"), "http://host/x");
    EXPECT_EQ(PalvoWWWRemoveCredentials("http://host/x?u:p@y"), "http://host/x?u:p@y");
    EXPECT_EQ(PalvoWWWRemoveCredentials("not a url"), "not a url");
}

TEST_F(WWWConnectionTest, BodiesSetTheirLengthAndReportUploadProgress)
{
    LoopbackHttpServer server([](const Request& request, Reply& reply) { reply.Respond(200, "OK", {}, request.body); });
    EXPECT_EQ(Fetch(server.Url("/form"), "POST", "a=1&b=22"),
              (std::vector<std::string>{"upload 8 of 8", "response 200 8", "data 8 of 8", "finished"}));
    recorder.events.clear();
    recorder.received = 0;
    EXPECT_EQ(Fetch(server.Url("/form"), "PUT", ""), (std::vector<std::string>{"response 200 0", "finished"}));
    const std::vector<Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    ASSERT_NE(requests[0].Header("Content-Length"), nullptr);
    EXPECT_EQ(*requests[0].Header("Content-Length"), "8");
    EXPECT_EQ(requests[0].body, "a=1&b=22");
    EXPECT_EQ(requests[1].method, "PUT");
    EXPECT_EQ(requests[1].Header("Content-Length"), nullptr) << "an empty body sets no length";
}

TEST_F(WWWConnectionTest, AnAbortEndsTheTransferAtTheNextBlockWithoutCompletion)
{
    std::mutex lock;
    std::condition_variable go;
    bool aborted = false;
    LoopbackHttpServer server([&](const Request&, Reply& reply) {
        reply.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n");
        reply.Send(std::string(1000, 'a'));
        std::unique_lock<std::mutex> guard(lock);
        go.wait_for(guard, palvo_test::kHangGuard, [&] { return aborted; });
        guard.unlock();
        for (int i = 0; i < 100 && reply.Send(std::string(10000, 'b')); ++i)
        {
        }
    });
    PalvoWWWConnectionDelegate* connection = PalvoWWWCreateConnection(&recorder, "GET", nullptr, server.Url("/big").c_str());
    PalvoWWWStartConnection(connection, nullptr, 0, false);
    recorder.WaitForData();
    EXPECT_FALSE(PalvoWWWRequestReleased(connection));
    PalvoWWWAbortConnection(connection);
    {
        std::lock_guard<std::mutex> guard(lock);
        aborted = true;
    }
    go.notify_all();
    PalvoWWWWaitUntilDone(connection);
    EXPECT_TRUE(PalvoWWWRequestReleased(connection));
    PalvoWWWDestroyConnection(connection);
    const std::vector<std::string> events = recorder.Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "response 200 1000000");
    EXPECT_LT(recorder.received, 1000000u);
}

TEST_F(WWWConnectionTest, AWorkerThreadWaitsUntilDoneAndDestroyCancelsAStalledTransfer)
{
    LoopbackHttpServer server([](const Request& request, Reply& reply) {
        if (request.target == "/slow")
        {
            reply.WaitForStop(0.2);
            reply.Respond(200, "OK", {}, "late");
        }
        else
            reply.WaitForStop(60);   // never answers while the test runs
    });
    std::thread worker([&] {
        PalvoWWWConnectionDelegate* connection = PalvoWWWCreateConnection(&recorder, "GET", nullptr, server.Url("/slow").c_str());
        PalvoWWWStartConnection(connection, nullptr, 0, true);
        PalvoWWWDestroyConnection(connection);
    });
    worker.join();
    EXPECT_EQ(recorder.Events(), (std::vector<std::string>{"response 200 4", "data 4 of 4", "finished"}));

    Recorder stalledRecorder;
    PalvoWWWConnectionDelegate* stalled = PalvoWWWCreateConnection(&stalledRecorder, "GET", nullptr, server.Url("/stalled").c_str());
    PalvoWWWStartConnection(stalled, nullptr, 0, false);
    EXPECT_TRUE(palvo_test::WaitFor("the stalled request to reach the server", [&] { return server.RequestCount() >= 2; }));
    PalvoWWWDestroyConnection(stalled);
    EXPECT_TRUE(stalledRecorder.Events().empty()) << "a destroyed connection reports nothing";
    server.Stop();
}

TEST_F(WWWConnectionTest, BrokenResponsesEndWithAnError)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* firstEvent;   // before the error, or null
        int errorCode;
    };
    const std::vector<Case> cases = {
        {"closed mid-header", "HTTP/1.1 200 OK\r\nContent-Len", nullptr, 56},
        {"closed before a byte", "", nullptr, 52},
        // A length of 2 GiB on a ten-byte body: the length is passed on, the short body is an error.
        {"lying length", "HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\n0123456789", "response 200 2147483648", 18},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        recorder.events.clear();
        recorder.received = 0;
        LoopbackHttpServer server([&](const Request&, Reply& reply) { reply.Send(c.bytes); });
        const std::vector<std::string> events = Fetch(server.Url("/broken"));
        ASSERT_FALSE(events.empty());
        const std::string& error = events.back();
        EXPECT_EQ(error.compare(0, 6, "error "), 0) << error;
        if (c.errorCode != 0)
        {
            const std::string prefix = "error " + std::to_string(c.errorCode) + " ";
            EXPECT_EQ(error.compare(0, prefix.size(), prefix), 0) << error;
        }
        if (c.firstEvent != nullptr)
            EXPECT_EQ(events.front(), c.firstEvent);
        else
            EXPECT_EQ(events.size(), 1u);
    }
}

// A delegate that answers every challenge itself with its own credential.
class KeyringDelegate : public PalvoWWWConnectionDelegate
{
public:
    static PalvoWWWConnectionDelegate* Alloc() { return new KeyringDelegate; }
    bool handleAuthenticationChallenge(const PalvoWWWAuthenticationChallenge& challenge, PalvoWWWChallengeAnswer& answer) override
    {
        seenScheme = challenge.scheme;
        answer.useCredential = true;
        answer.user = "user";
        answer.password = "s3cret";
        return true;
    }
    static inline std::string seenScheme;
};

TEST_F(WWWConnectionTest, ADelegateSubclassMayAnswerChallengesItself)
{
    LoopbackHttpServer server([](const Request& request, Reply& reply) {
        const std::string* authorization = request.Header("Authorization");
        if (authorization != nullptr && *authorization == "Basic dXNlcjpzM2NyZXQ=")
            reply.Respond(200, "OK", {}, "ok");
        else
            reply.Respond(401, "Unauthorized", {{"WWW-Authenticate", "Basic realm=\"r\""}}, "");
    });
    PalvoWWWSetDelegateClass(&KeyringDelegate::Alloc);
    const std::vector<std::string> events = Fetch(server.Url("/keyring"));
    PalvoWWWSetDelegateClass(nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"response 200 2", "data 2 of 2", "finished"}));
    EXPECT_EQ(KeyringDelegate::seenScheme, "Basic");
}
}
