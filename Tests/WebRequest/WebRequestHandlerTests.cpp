/*
 * Checks the parts that a web request is built from: upload and download handlers, status and
 * header helpers, and the transport joining them to a connection. Handlers and helpers are tested
 * alone. The transport is tested in two ways: with real loopback requests, and parked against a
 * silent server while the test calls the connection's entry points by hand in a chosen order.
 * Handlers are reference counted and end with Release, and the tests end the transport's
 * connection before releasing the handlers it uses.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"
#include "Runtime/WebRequest/WebRequestTransport.h"
#include "Tests/Common/WaitFor.h"
#include "Tests/WebRequest/LoopbackHttpServer.h"

namespace
{
typedef LoopbackHttpServer::Request Request;
typedef LoopbackHttpServer::Reply Reply;
typedef std::vector<std::pair<std::string, std::string>> HeaderList;

// Copies the entries into a vector, so that one comparison covers names, values and their order.
HeaderList EntriesOf(const HeaderMap& map)
{
    return HeaderList(map.GetEntries().begin(), map.GetEntries().end());
}

// Counts what the transport asks of its handlers and how often they are destroyed.
int s_DestroyedHandlers = 0;

// Behaves as the plain buffer but counts completion steps. The destructor is private, so an
// instance cannot live on the stack and has to end through Release.
class CountingDownloadHandler : public DownloadHandlerBuffer
{
public:
    void OnCompleteContent() override
    {
        ++completions;
        // Passing the call on keeps the buffer's own completion working.
        DownloadHandlerBuffer::OnCompleteContent();
    }
    int completions = 0;

private:
    // The count is a global because the object is gone by the time a test reads it.
    ~CountingDownloadHandler() override { ++s_DestroyedHandlers; }
};

class CountingUploadHandler : public UploadHandlerRaw
{
public:
    CountingUploadHandler(const void* bytes, uint64_t length) : UploadHandlerRaw(bytes, length) {}
    // The value is the running total of bytes sent, not the step since the last call; keeping each
    // one shows how many reports came as well.
    void OnBytesSent(uint32_t total) override { sent.push_back(total); }
    std::vector<uint32_t> sent;

private:
    ~CountingUploadHandler() override { ++s_DestroyedHandlers; }
};

// The length comes from the handler, because a body is counted bytes and may hold zeros.
std::string Received(DownloadHandler& handler)
{
    return std::string(reinterpret_cast<const char*>(handler.GetData()), static_cast<size_t>(handler.GetSize()));
}

// Read takes an element size and a count, as fread does, and returns bytes. Each read moves the
// position: 2 of 6 bytes leave 4, a request for 10 then gets those 4, and the next read returns 0
// for the end of the data.
TEST(WebRequestHandlers, UploadHandlerRawReadsItsCopyOnce)
{
    char source[] = "abcdef";
    UploadHandlerRaw* upload = PALVO_NEW(UploadHandlerRaw, kMemWebRequest, source, 6);
    source[0] = 'z';   // the handler holds a copy
    char out[16] = {};
    EXPECT_EQ(upload->Read(out, 1, 2), 2u);
    EXPECT_EQ(std::string(out, 2), "ab");
    EXPECT_EQ(upload->GetRemaining(), 4u);
    EXPECT_EQ(upload->Read(out, 1, 10), 4u);
    EXPECT_EQ(std::string(out, 4), "cdef");
    EXPECT_EQ(upload->Read(out, 1, 10), 0u);
    EXPECT_EQ(upload->GetRemaining(), 0u);
    EXPECT_EQ(upload->GetPosition(), 6u);
    EXPECT_FLOAT_EQ(upload->GetProgress(), 1.0f);
    // Rewind moves the position back to the start, so the same copy can be read again.
    upload->Rewind();
    EXPECT_EQ(upload->GetRemaining(), 6u);
    EXPECT_EQ(upload->Read(out, 2, 2), 4u);   // size x count bytes
    EXPECT_FLOAT_EQ(upload->GetProgress(), 4.0f / 6.0f);
    upload->Release();

    // No bytes, or a length of 0: every read reports the failure marker.
    const std::pair<const void*, uint64_t> empties[] = {{nullptr, 0}, {source, 0}, {nullptr, 5}};
    for (const auto& empty : empties)
    {
        UploadHandlerRaw* none = PALVO_NEW(UploadHandlerRaw, kMemWebRequest, empty.first, empty.second);
        // The marker differs from the 0 that ends a normal body, so a caller can tell a source
        // without bytes from one that is used up.
        EXPECT_EQ(none->Read(out, 1, 10), 0xFFFFFFFFull);
        EXPECT_EQ(none->GetData(), nullptr);
        EXPECT_EQ(none->GetRemaining(), 0u);
        // With nothing to send the progress counts as finished instead of dividing 0 by 0.
        EXPECT_FLOAT_EQ(none->GetProgress(), 1.0f);
        none->Release();
    }
}

// Follows one buffer through its life. Announcing 8 reserves 8, so 2 bytes give 2/8 = 0.25. Seven
// more need 9, which does not fit, and the block doubles to 16. Progress is then 9/16, below 1
// although more than the announced length has arrived; the completion step brings it to 1.
TEST(WebRequestHandlers, DownloadHandlerBufferProgressAndGrowth)
{
    DownloadHandlerBuffer* buffer = PALVO_NEW(DownloadHandlerBuffer, kMemWebRequest);
    EXPECT_FLOAT_EQ(buffer->GetProgress(), 0.5f) << "nothing known yet";
    EXPECT_EQ(buffer->GetData(), nullptr);
    buffer->OnContentLength(8);
    EXPECT_EQ(buffer->GetContentLength(), 8u);
    EXPECT_FLOAT_EQ(buffer->GetProgress(), 0.0f);
    EXPECT_EQ(buffer->ReceiveData("ab", 2), 2u);
    EXPECT_FLOAT_EQ(buffer->GetProgress(), 0.25f);
    buffer->OnContentLength(4);   // a smaller hint keeps the reservation
    EXPECT_EQ(buffer->GetCapacity(), 8u);
    EXPECT_EQ(buffer->ReceiveData("cdefghi", 7), 7u);   // 9 bytes: the block at least doubles
    EXPECT_EQ(buffer->GetSize(), 9u);
    EXPECT_EQ(buffer->GetCapacity(), 16u);
    EXPECT_EQ(buffer->GetReceivedByteCount(), 9u);
    EXPECT_EQ(Received(*buffer), "abcdefghi");
    EXPECT_FLOAT_EQ(buffer->GetProgress(), 9.0f / 16.0f);
    buffer->OnCompleteContent();
    EXPECT_TRUE(buffer->IsComplete());
    EXPECT_FLOAT_EQ(buffer->GetProgress(), 1.0f);
    buffer->Release();

    // An announced length is the server's word: the reservation stops at 16 MiB.
    DownloadHandlerBuffer* huge = PALVO_NEW(DownloadHandlerBuffer, kMemWebRequest);
    huge->OnContentLength(0x80000000ull);
    // 0x80000000 is 2 GiB, so without the limit a header alone could make the buffer ask for that
    // much memory.
    EXPECT_EQ(huge->GetCapacity(), 16u * 1024 * 1024);
    huge->Release();
}

TEST(WebRequestHandlers, ReleasingTheOnlyReferenceDestroysOnce)
{
    // Other tests in this process destroy counting handlers too, so the counter starts from zero
    // here.
    s_DestroyedHandlers = 0;
    // A new handler starts with one reference, so a single Release destroys it.
    PALVO_NEW(CountingDownloadHandler, kMemWebRequest)->Release();
    PALVO_NEW(CountingUploadHandler, kMemWebRequest, "x", 1)->Release();
    EXPECT_EQ(s_DestroyedHandlers, 2);
}

// Codes below 200 are neither final nor redirects. From 200 on a code is final unless it is a
// redirect, and only 300, 301, 302, 303, 305 and 307 of the listed ones are; 304, 306 and 308
// count as final. Errors start at 400 and are final as well. The transport test for redirect
// bodies depends on the same split.
TEST(WebRequestHandlers, StatusCodes)
{
    struct Case
    {
        int64_t code;
        bool final;
        bool redirect;
        bool error;
    };
    const Case cases[] = {
        {100, false, false, false}, {101, false, false, false}, {200, true, false, false}, {300, false, true, false},
        {301, false, true, false},  {302, false, true, false},  {303, false, true, false}, {304, true, false, false},
        {305, false, true, false},  {306, true, false, false},  {307, false, true, false}, {308, true, false, false},
        {399, true, false, false},  {400, true, false, true},   {404, true, false, true},  {503, true, false, true},
    };
    for (const Case& c : cases)
    {
        // A fresh helper for each row, so no result can come from the code before it.
        StatusHelper status;
        EXPECT_EQ(status.SetStatusCode(c.code), 0);
        EXPECT_EQ(status.GetStatusCode(), c.code);
        EXPECT_EQ(status.IsFinalResponse(), c.final) << c.code;
        EXPECT_EQ(status.IsRedirect(), c.redirect) << c.code;
        EXPECT_EQ(status.IsError(), c.error) << c.code;
    }
    EXPECT_EQ(StatusHelper().GetStatusCode(), 0);
}

TEST(WebRequestHandlers, HeaderNamesOrderWithoutLetterCase)
{
    // Two names are the same key when neither sorts before the other, hence the check in both
    // directions.
    CaseInsensitiveLess less;
    EXPECT_FALSE(less("Content-Type", "content-TYPE"));
    EXPECT_FALSE(less("content-TYPE", "Content-Type"));
    EXPECT_TRUE(less("ab", "ABC")) << "a proper prefix first";
    // "[" lies between the upper-case and lower-case letters in ASCII, so this order holds only if
    // letters are folded to lower case.
    EXPECT_TRUE(less("[", "Z")) << "Z counts as z, after [";
    // 0xC3 is 195 and sorts after "z" at 122; as a signed char it would be -61 and sort first.
    EXPECT_TRUE(less("z", "\xC3")) << "bytes above 127 are unsigned";

    HeaderMap map;
    EXPECT_EQ(map.SetHeader("Content-Type", "a"), 0);
    map.SetHeader("CONTENT-TYPE", "b");
    // Setting a name again replaces the value but keeps the spelling of the first call.
    EXPECT_EQ(EntriesOf(map), (HeaderList{{"Content-Type", "b"}}));
    map.SetHeader("b", "1");
    map.SetHeader("A", "2");
    EXPECT_EQ(BuildHeaderText(map), "A: 2\r\nb: 1\r\nContent-Type: b\r\n");
    EXPECT_EQ(BuildHeaderText(HeaderMap()), "");
}

TEST(WebRequestHandlers, ParseHeaderText)
{
    struct Case
    {
        const char* text;
        HeaderList entries;
    };
    const Case cases[] = {
        {"Status: HTTP/1.1 200 OK\nContent-Type: text/plain\ncontent-type:  x \n", {{"Content-Type", "x "}, {"Status", "HTTP/1.1 200 OK"}}},
        {"Empty:\nAlso:   \r\nB: v", {{"Also", ""}, {"B", "v"}, {"Empty", ""}}},
        {"no colon on this line\nB: v\n", {{"B", "v"}}},
        {"first\r\nsecond\r\nC:\tc", {{"C", "c"}}},
        {" Lead: v\n", {{" Lead", "v"}}},
        {"Name : v\r\n", {{"Name ", "v"}}},
        {"Location: http://h:1/x\r\n\r\nB: y", {{"B", "y"}, {"Location", "http://h:1/x"}}},
        {"A: 1\ntrailing text without colon", {{"A", "1"}}},
        {"A: 1\rB: 2\r", {{"A", "1"}, {"B", "2"}}},
        {":v\n", {{"", "v"}}},
    };
    for (const Case& c : cases)
    {
        HeaderMap map;
        EXPECT_EQ(ParseHeaderText(map, c.text), 0);
        EXPECT_EQ(EntriesOf(map), c.entries) << c.text;
    }

    // Empty or all-blank text leaves the map as it was.
    const char* blanks[] = {"", " \t\r\n\v\f"};
    for (const char* blank : blanks)
    {
        HeaderMap map;
        map.SetHeader("Kept", "1");
        ParseHeaderText(map, blank);
        EXPECT_EQ(EntriesOf(map), (HeaderList{{"Kept", "1"}}));
    }
    // The counted form reads no further than the count.
    HeaderMap counted;
    // Five characters are "A: 12", so the value is cut there even though the text goes on.
    ParseHeaderText(counted, "A: 12345", 5);
    EXPECT_EQ(EntriesOf(counted), (HeaderList{{"A", "12"}}));
}

// A transport started against a server that holds the request without answering; the test then
// calls the entry points as the connection would.
class ParkedTransportTest : public ::testing::Test
{
protected:
    ParkedTransportTest() : server([](const Request&, Reply& reply) { reply.WaitForStop(60); }) {}

    // Starts a GET and returns once the server holds it. The last argument of Start is false, so
    // the call does not wait for a response that will not come. The default option of -1 has every
    // bit set; passing 0 turns the completion step off.
    void Start(UploadHandler* upload = nullptr, int64_t option = -1)
    {
        // Status and headers are written through these pointers, so they are set before the
        // transport starts.
        target.status = &status;
        target.headers = &headers;
        ASSERT_EQ(transport.Start(server.Url("/held"), option, WebRequestTransport::kVerbGet, "", nullptr, upload, download, &target, false), 0);
        ASSERT_TRUE(palvo_test::WaitFor("the request to arrive", [&] { return server.RequestCount() == 1; }));
    }
    // The order matters: the connection goes first so that it can no longer call into the handler,
    // then the server, and the handler is released last.
    void TearDown() override
    {
        transport.DestroyConnection();
        server.Stop();
        download->Release();
    }

    LoopbackHttpServer server;
    CountingDownloadHandler* download = PALVO_NEW(CountingDownloadHandler, kMemWebRequest);
    StatusHelper status;
    HeaderMap headers;
    ResponseTarget target;
    // Declared last and so destroyed first, while the status, headers and target it points to
    // still exist.
    WebRequestTransport transport;
};

// The body adds up over the cases. The first three are redirects and leave it empty; 304, 306 and
// 200 add "abc" each; 301 drops its data but keeps the nine characters already there.
TEST_F(ParkedTransportTest, RedirectBodiesAreDropped)
{
    Start();
    struct Case
    {
        int32_t status;
        const char* kept;
    };
    // Each case sends "abc"; the body so far after it.
    const Case cases[] = {{302, ""}, {300, ""}, {307, ""}, {304, "abc"}, {306, "abcabc"}, {200, "abcabcabc"}, {301, "abcabcabc"}};
    for (const Case& c : cases)
    {
        PalvoWWWOnResponse(&transport, c.status, 0, nullptr);
        PalvoWWWOnReceiveData(&transport, "abc", 3, 0);
        EXPECT_EQ(Received(*download), c.kept) << c.status;
    }
}

// The error is reported before the response. The response must not wipe its text, and 404 is no
// redirect, so the body is still delivered.
TEST_F(ParkedTransportTest, AnErrorStatusKeepsItsTextAndItsBody)
{
    Start();
    PalvoWWWReportError(&transport, 404, "Not Found");
    PalvoWWWOnResponse(&transport, 404, 7, "Status: HTTP/1.1 404 Not Found\nContent-Length: 7\n");
    EXPECT_EQ(download->GetCapacity(), 7u) << "the announced length reserves the body";
    PalvoWWWOnReceiveData(&transport, "missing", 7, 7);
    EXPECT_EQ(status.GetStatusCode(), 404);
    EXPECT_EQ(transport.GetErrorText(), "Not Found");
    EXPECT_EQ(EntriesOf(headers), (HeaderList{{"Content-Length", "7"}, {"Status", "HTTP/1.1 404 Not Found"}}));
    EXPECT_EQ(Received(*download), "missing");
    // The status is replaced all the same; only the text survives a null.
    PalvoWWWReportError(&transport, -3, nullptr);   // no text keeps the text
    EXPECT_EQ(status.GetStatusCode(), -3);
    EXPECT_EQ(transport.GetErrorText(), "Not Found");
}

// Finishing twice must complete the handler once, and data arriving afterwards must not reach a
// body already declared complete.
TEST_F(ParkedTransportTest, TheCompletionStepRunsOnceAndEndsDelivery)
{
    Start();
    PalvoWWWOnResponse(&transport, 200, 0, nullptr);
    PalvoWWWOnReceiveData(&transport, "ab", 2, 0);
    PalvoWWWOnFinished(&transport);
    PalvoWWWOnFinished(&transport);
    EXPECT_EQ(download->completions, 1);
    PalvoWWWOnReceiveData(&transport, "late", 4, 0);
    EXPECT_EQ(Received(*download), "ab") << "data after the finish is dropped";
}

// The same finish as in the test above, but with option 0 the handler is not told.
TEST_F(ParkedTransportTest, WithoutTheOptionThereIsNoCompletionStep)
{
    Start(nullptr, 0);
    PalvoWWWOnFinished(&transport);
    EXPECT_EQ(download->completions, 0);
}

// The entry points can still be called after an abort and must then do nothing: no bytes stored or
// counted, and no memory reserved.
TEST_F(ParkedTransportTest, AfterAnAbortDataChangesNothing)
{
    Start();
    transport.Abort();
    EXPECT_TRUE(transport.IsAborted());
    PalvoWWWOnResponse(&transport, 200, 0, nullptr);
    PalvoWWWOnReceiveData(&transport, "abc", 3, 3);
    EXPECT_EQ(download->GetSize(), 0u);
    EXPECT_EQ(download->GetReceivedByteCount(), 0u);
    EXPECT_EQ(download->GetCapacity(), 0u);
    // An aborted transport starts nothing again.
    EXPECT_EQ(transport.Start(server.Url("/again"), -1, 0, "", nullptr, nullptr, download, &target, false), 17);
}

TEST(WebRequestTransport, UploadProgressGoesToTheUploadHandler)
{
    // This transport was not started and so has no upload handler; the report has to cope with
    // that.
    WebRequestTransport idle;
    PalvoWWWOnUploadProgress(&idle, 3);   // no handler: nothing to tell

    LoopbackHttpServer server([](const Request& request, Reply& reply) { reply.Respond(200, "OK", {}, request.body); });
    CountingUploadHandler* upload = PALVO_NEW(CountingUploadHandler, kMemWebRequest, "a=1&b=22", 8);
    DownloadHandlerBuffer* download = PALVO_NEW(DownloadHandlerBuffer, kMemWebRequest);
    {
        // The inner scope ends the transport before the two handlers it uses are released.
        WebRequestTransport transport;
        // With true as the last argument Start returns after the request is over, so the results
        // can be read at once. The null target means that nobody collects status or headers.
        EXPECT_EQ(transport.Start(server.Url("/form"), -1, WebRequestTransport::kVerbPost, "", nullptr, upload, download, nullptr, true), 0);
        EXPECT_TRUE(transport.IsRequestReleased());
        // The body "a=1&b=22" is 8 bytes, reported in one call with the full total.
        EXPECT_EQ(upload->sent, (std::vector<uint32_t>{8}));
        EXPECT_EQ(Received(*download), "a=1&b=22");
        EXPECT_TRUE(download->IsComplete());
    }
    upload->Release();
    download->Release();
}

TEST(WebRequestTransport, VerbsAndHeadersReachTheServer)
{
    LoopbackHttpServer server([](const Request&, Reply& reply) { reply.Respond(200, "OK", {}, ""); });
    struct Case
    {
        uint32_t verb;
        const char* custom;
        const char* method;
    };
    // The custom text counts only for verb 4. Verb 7 is outside the known range and is sent as
    // "unknown", even though a custom text is given.
    const Case cases[] = {{0, "", "GET"}, {1, "", "POST"}, {2, "", "PUT"}, {3, "", "HEAD"}, {4, "PATCH", "PATCH"}, {7, "PATCH", "unknown"}};
    HeaderMap requestHeaders;
    requestHeaders.SetHeader("X-One", "1");
    // The same name in another case, so one header must reach the server, with the value 2.
    requestHeaders.SetHeader("x-one", "2");
    for (const Case& c : cases)
    {
        EXPECT_STREQ(WebRequestTransport::VerbText(c.verb, c.custom), c.method);
        WebRequestTransport transport;
        // Each request finishes before the next starts, so the server's list is in the order of
        // the cases and can be compared by index.
        EXPECT_EQ(transport.Start(server.Url("/verb"), -1, c.verb, c.custom, &requestHeaders, nullptr, nullptr, nullptr, true), 0);
    }
    const std::vector<Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 6u);
    for (size_t i = 0; i < requests.size(); ++i)
    {
        EXPECT_EQ(requests[i].method, cases[i].method);
        ASSERT_NE(requests[i].Header("X-One"), nullptr);
        EXPECT_EQ(*requests[i].Header("X-One"), "2");
    }
}

// An upload handler without bytes makes Start fail with a nonzero result, and the server must see
// nothing of it.
TEST(WebRequestTransport, ABodySourceWithoutBytesStartsNoConnection)
{
    LoopbackHttpServer server([](const Request&, Reply& reply) { reply.Respond(200, "OK", {}, ""); });
    UploadHandlerRaw* upload = PALVO_NEW(UploadHandlerRaw, kMemWebRequest, nullptr, 0);
    {
        WebRequestTransport transport;
        EXPECT_EQ(transport.Start(server.Url("/none"), -1, WebRequestTransport::kVerbPost, "", nullptr, upload, nullptr, nullptr, false), 17);
    }
    // A request that did start reaches the server after the one that did not.
    {
        WebRequestTransport transport;
        // Without this second, completed request an empty list could just mean that the first had
        // not arrived yet.
        EXPECT_EQ(transport.Start(server.Url("/next"), -1, WebRequestTransport::kVerbGet, "", nullptr, nullptr, nullptr, nullptr, true), 0);
    }
    const std::vector<Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/next");
    upload->Release();
}
}  // namespace
