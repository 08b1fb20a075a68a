#pragma once

// Our stand-in for the phone's URL loading: one connection per request, over libcurl, each on a
// thread of its own. Redirects are reported as responses and never followed. The web layer's
// callbacks run on the connection's thread; the web layer guards its own state.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Header names and values in the order given (the platform's header dictionary).
typedef std::vector<std::pair<std::string, std::string>> PalvoWWWHeaders;

// What a connection reports to the web layer, with the web layer's request object (udata).
struct PalvoWWWCallbacks
{
    void (*onResponse)(void* udata, int status, uint64_t expectedLength, const char* headerText) = nullptr;
    void (*reportError)(void* udata, int code, const char* text) = nullptr;
    void (*onReceiveData)(void* udata, const void* bytes, uint32_t length, uint32_t expectedLength) = nullptr;
    void (*onFinished)(void* udata) = nullptr;
    void (*onUploadProgress)(void* udata, uint64_t written, uint64_t expected) = nullptr;
};

// Installed by the web layer before it creates connections; each connection keeps the callbacks
// in force when it was made.
void PalvoWWWSetCallbacks(const PalvoWWWCallbacks& callbacks);

struct PalvoWWWRequest
{
    std::string url;
    std::string method;
    PalvoWWWHeaders headers;
    std::vector<uint8_t> body;

    // Replaces a header of the same name (compared without case) or adds it.
    void SetHeader(const std::string& name, const std::string& value);
};

class PalvoWWWRequestProvider
{
public:
    virtual ~PalvoWWWRequestProvider() {}
    virtual PalvoWWWRequest* allocRequestForHTTPMethod(const std::string& method, const std::string& url, const PalvoWWWHeaders* headers) = 0;
};

// A request with the URL, the method and every header field.
class PalvoWWWRequestDefaultProvider : public PalvoWWWRequestProvider
{
public:
    PalvoWWWRequest* allocRequestForHTTPMethod(const std::string& method, const std::string& url, const PalvoWWWHeaders* headers) override;
};

// A 401 or 407 response that asks for credentials.
struct PalvoWWWAuthenticationChallenge
{
    int status = 0;
    std::string scheme;      // the first word of the challenge ("Basic", ...)
    std::string challenge;   // the whole challenge header value
};

// How a delegate subclass answered a challenge it handled: with a credential, or by cancelling.
struct PalvoWWWChallengeAnswer
{
    bool useCredential = false;
    std::string user;
    std::string password;
};

// Platform error codes of failures that are not the transport's own (which keep libcurl's codes).
enum PalvoWWWErrorCode : int
{
    kPalvoWWWErrorAuthenticationCancelled = -1012,
};

class PalvoWWWConnectionDelegate
{
public:
    typedef PalvoWWWConnectionDelegate* (*AllocFunction)();

    static PalvoWWWConnectionDelegate* newDelegateWithCStringURL(const char* url, void* udata);
    static PalvoWWWConnectionDelegate* newDelegateWithURL(const std::string& url, void* udata);
    static PalvoWWWRequest* newRequestForHTTPMethod(const std::string& method, const std::string& url, const PalvoWWWHeaders* headers);

    PalvoWWWConnectionDelegate() = default;
    virtual ~PalvoWWWConnectionDelegate();
    PalvoWWWConnectionDelegate(const PalvoWWWConnectionDelegate&) = delete;
    PalvoWWWConnectionDelegate& operator=(const PalvoWWWConnectionDelegate&) = delete;

    PalvoWWWConnectionDelegate* initWithURL(const std::string& url, void* udata);

    // Asked first for every challenge; answers true when it has handled the challenge itself.
    virtual bool handleAuthenticationChallenge(const PalvoWWWAuthenticationChallenge& challenge, PalvoWWWChallengeAnswer& answer);

    const std::string& url() const { return _url; }
    const std::string& user() const { return _user; }
    const std::string& password() const { return _password; }
    void* udata() const { return _udata; }
    bool shouldAbort() const { return _shouldAbort.load(std::memory_order_acquire); }
    void setShouldAbort(bool abort) { _shouldAbort.store(abort, std::memory_order_release); }
    int32_t retryCount() const { return _retryCount; }
    int64_t status() const { return _status; }

    void setRequest(PalvoWWWRequest* request);
    // Sets the body and its length header, then starts the transfer on the connection's thread.
    void start(const void* body, uint32_t length);
    void waitUntilDone();
    bool requestReleased();
    // Cancels a running transfer and waits for its thread; never call it from a callback.
    void cleanup();

    // The texts this platform gives for status codes.
    static const char* localizedStringForStatusCode(int status);

private:
    struct Transfer;

    void Run();
    bool RunAttempt(int& result, std::string& errorText);
    size_t OnHeaderLine(const char* data, size_t size);
    size_t OnBody(const char* data, size_t size);
    int OnProgress(int64_t uploadTotal, int64_t uploadNow);
    bool OnHeadersComplete();
    bool HandleChallenge(const PalvoWWWAuthenticationChallenge& challenge);
    void handleResponse(bool isHTTP, int status, const PalvoWWWHeaders& headers);
    void finish();

    static size_t HeaderThunk(char* data, size_t size, size_t count, void* self);
    static size_t BodyThunk(char* data, size_t size, size_t count, void* self);
    static int ProgressThunk(void* self, int64_t downloadTotal, int64_t downloadNow, int64_t uploadTotal, int64_t uploadNow);

    void* _udata = nullptr;
    PalvoWWWRequest* _request = nullptr;
    Transfer* _connection = nullptr;
    std::string _url;
    std::string _user;
    std::string _password;
    std::string _responseHeader;
    bool _hasResponseHeader = false;
    int64_t _status = 0;
    uint64_t _estimatedLength = 0;
    uint64_t _dataRecievd = 0;
    int32_t _retryCount = 0;
    std::atomic<bool> _shouldAbort{false};

    // The condition a waiting thread blocks on; _finished is its predicate.
    std::mutex _conditionMutex;
    std::condition_variable _condition;
    bool _finished = false;

    PalvoWWWCallbacks m_Callbacks;
    Transfer* m_Active = nullptr;
};

// The delegate class and the request provider in use (defaults: the classes above).
void PalvoWWWSetDelegateClass(PalvoWWWConnectionDelegate::AllocFunction alloc);
void PalvoWWWSetRequestProvider(PalvoWWWRequestProvider* provider);

// The C interface of the web layer.
PalvoWWWConnectionDelegate* PalvoWWWCreateConnection(void* udata, const char* method, const PalvoWWWHeaders* headers, const char* url);
void PalvoWWWStartConnection(PalvoWWWConnectionDelegate* delegate, const void* body, uint32_t length, bool wait);
// Blocks until the connection has finished (completed, failed, redirected or aborted).
void PalvoWWWWaitUntilDone(PalvoWWWConnectionDelegate* delegate);
bool PalvoWWWRequestReleased(PalvoWWWConnectionDelegate* delegate);
void PalvoWWWAbortConnection(PalvoWWWConnectionDelegate* delegate);
void PalvoWWWDestroyConnection(PalvoWWWConnectionDelegate* delegate);

// `location` resolved against `base` (a redirect's target); the location as given when either
// does not parse.
std::string PalvoWWWAbsoluteURL(const std::string& base, const std::string& location);

// The URL without its user information; the text as given when it has none or does not parse.
// Messages name URLs through it, so credentials never reach a log.
std::string PalvoWWWRemoveCredentials(const std::string& url);

// One page fetched with GET over http or https (redirects followed), on the calling thread: its
// bytes, at most `maxBytes`; false with the transport's description otherwise.
bool PalvoWWWFetchPage(const std::string& url, size_t maxBytes, std::string& body, std::string& error);
