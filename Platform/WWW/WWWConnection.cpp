/*
 * Runs HTTP, HTTPS and file transfers through libcurl, one thread per connection, and reports
 * their progress through a table of callbacks. A connection is created with a URL, given a request
 * and then started; its thread runs RunAttempt, once more for each accepted challenge, while
 * libcurl calls back into OnHeaderLine, OnBody and OnProgress on that same thread. _conditionMutex
 * guards the request, the transfer pointer and the finished flag shared with other threads.
 * finish() releases the request and wakes waiters, and cleanup() cancels and joins.
 * PalvoWWWFetchPage stands apart: it blocks its caller and uses no connection object.
 */
#include "Platform/WWW/WWWConnection.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "Platform/Library/PlatformLibrary.h"
#include "Platform/WWW/HTTPResponse.h"

namespace
{
// libcurl (and the TLS, compression and name libraries under it) is opened with the first URL or
// connection: runs without the network never load it.
#define PALVO_CURL_FUNCTIONS(X)                                                                                                          \
    X(global_init) X(free) X(url) X(url_cleanup) X(url_get) X(url_set) X(slist_append) X(slist_free_all) X(easy_init) X(easy_reset)     \
    X(easy_cleanup) X(easy_setopt) X(easy_strerror) X(easy_perform) X(multi_init) X(multi_cleanup) X(multi_add_handle) X(multi_remove_handle)          \
    X(multi_perform) X(multi_poll) X(multi_wakeup) X(multi_info_read)

// One pointer per listed function, typed by decltype from curl's own header, so calls are
// type-checked though nothing here links to the library.
struct CurlFunctions
{
#define PALVO_CURL_DECLARE(name) decltype(&::curl_##name) name = nullptr;
    PALVO_CURL_FUNCTIONS(PALVO_CURL_DECLARE)
#undef PALVO_CURL_DECLARE
};

CurlFunctions s_Curl;

// Each list entry is bound to the symbol with "curl_" in front, such as easy_init to
// curl_easy_init. The && chain makes no further Bind call after the first failure, so `error`
// keeps that message.
bool BindCurl(const PlatformLibrary& library, std::string& error)
{
    bool ok = true;
#define PALVO_CURL_BIND(name) ok = ok && library.Bind(s_Curl.name, "curl_" #name, error);
    PALVO_CURL_FUNCTIONS(PALVO_CURL_BIND)
#undef PALVO_CURL_BIND
    return ok;
}

// The library is a dependency of the program: without it nothing here can work, as the program
// loader would have refused to start the program had it been linked directly.
const CurlFunctions& Curl()
{
    // A local static, so the object is constructed once even when several threads arrive here
    // first.
    static PlatformLibrary library("libcurl.so.4");
    std::string error;
    if (!library.Open(error, &BindCurl))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    return s_Curl;
}

// Guards the settings below. Readers copy what they need under the lock and use the copy after
// releasing it.
std::mutex s_SettingsLock;
PalvoWWWCallbacks s_Callbacks;
PalvoWWWConnectionDelegate::AllocFunction s_DelegateAlloc = nullptr;
PalvoWWWRequestDefaultProvider s_DefaultProvider;
// Not owned: a provider that was set must outlive its use here. It starts at the default and is
// never set to null.
PalvoWWWRequestProvider* s_Provider = &s_DefaultProvider;

void InitCurlOnce()
{
    static std::once_flag once;
    // call_once makes other threads wait until the first has finished the global initialisation,
    // which must precede the transfers.
    std::call_once(once, [] { Curl().global_init(CURL_GLOBAL_DEFAULT); });
}

}

// Setting a second URL on the same handle resolves it against the first: base path "/a/b" with "c"
// gives "/a/c". When either string cannot be parsed, `location` comes back unchanged.
std::string PalvoWWWAbsoluteURL(const std::string& base, const std::string& location)
{
    CURLU* url = Curl().url();
    std::string result = location;
    // The flag on the second call lets a Location with a scheme libcurl cannot transfer still be
    // resolved; the base gets no such leave.
    if (Curl().url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        Curl().url_set(url, CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK)
    {
        char* text = nullptr;
        if (Curl().url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK && text != nullptr)
            result = text;
        // The string was allocated by libcurl, so libcurl's own free must release it.
        Curl().free(text);
    }
    Curl().url_cleanup(url);
    return result;
}

// What the connection's thread works with, made by start() and deleted by cleanup() after the
// join. It outlasts a single attempt, which is how a credential reaches the next one.
struct PalvoWWWConnectionDelegate::Transfer
{
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    // libcurl keeps only a pointer to this list, so it must stay alive until the handle has left
    // the multi handle.
    curl_slist* headers = nullptr;
    std::thread thread;
    // Set by cleanup() from another thread, and read in the transfer loop and the progress
    // callback.
    std::atomic<bool> cancel{false};
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // The response being read: its status line and header fields so far.
    PalvoHTTPResponseHeader response;
    // Ensures that a transfer without an HTTP header, such as a file, still reports one response
    // before its data or its end.
    bool responseHandled = false;
    // Makes the header and body callbacks return 0, which libcurl takes as a failed write and ends
    // the transfer.
    bool stopTransfer = false;
    // Set by HandleChallenge; the next RunAttempt reads and clears it.
    bool retryWithCredential = false;
    PalvoWWWChallengeAnswer credential;
    // -1 differs from any byte count, so the first report goes out even at 0 bytes.
    int64_t uploadReported = -1;
};

// Reaches only connections created afterwards, since initWithURL copies the table.
void PalvoWWWSetCallbacks(const PalvoWWWCallbacks& callbacks)
{
    std::lock_guard<std::mutex> lock(s_SettingsLock);
    s_Callbacks = callbacks;
}

void PalvoWWWSetDelegateClass(PalvoWWWConnectionDelegate::AllocFunction alloc)
{
    std::lock_guard<std::mutex> lock(s_SettingsLock);
    s_DelegateAlloc = alloc;
}

void PalvoWWWSetRequestProvider(PalvoWWWRequestProvider* provider)
{
    std::lock_guard<std::mutex> lock(s_SettingsLock);
    // Null brings back the default provider, so s_Provider can be called without a check.
    s_Provider = provider != nullptr ? provider : &s_DefaultProvider;
}

// Names are compared without case. An existing header takes the new value but keeps its place and
// spelling, so a name is not sent twice.
void PalvoWWWRequest::SetHeader(const std::string& name, const std::string& value)
{
    for (auto& header : headers)
    {
        if (strcasecmp(header.first.c_str(), name.c_str()) == 0)
        {
            header.second = value;
            return;
        }
    }
    headers.emplace_back(name, value);
}

// The caller owns the returned request. Names repeated in `headers` collapse into one entry with
// the last value.
PalvoWWWRequest* PalvoWWWRequestDefaultProvider::allocRequestForHTTPMethod(const std::string& method, const std::string& url,
                                                                           const PalvoWWWHeaders* headers)
{
    PalvoWWWRequest* request = new PalvoWWWRequest;
    request->url = url;
    request->method = method;
    if (headers != nullptr)
        for (const auto& header : *headers)
            request->SetHeader(header.first, header.second);
    return request;
}

// Text that does not parse, or holds no user, is returned exactly as given; only a URL with a user
// is rebuilt by libcurl.
std::string PalvoWWWRemoveCredentials(const std::string& text)
{
    CURLU* url = Curl().url();
    std::string result = text;
    if (Curl().url_set(url, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK)
    {
        char* user = nullptr;
        const bool hasUser = Curl().url_get(url, CURLUPART_USER, &user, 0) == CURLUE_OK;
        Curl().free(user);
        char* rebuilt = nullptr;
        // Setting a part to null clears it, so the URL read back has neither user nor password.
        if (hasUser && Curl().url_set(url, CURLUPART_USER, nullptr, 0) == CURLUE_OK &&
            Curl().url_set(url, CURLUPART_PASSWORD, nullptr, 0) == CURLUE_OK && Curl().url_get(url, CURLUPART_URL, &rebuilt, 0) == CURLUE_OK)
            result = rebuilt;
        Curl().free(rebuilt);
    }
    Curl().url_cleanup(url);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Creation

PalvoWWWConnectionDelegate* PalvoWWWConnectionDelegate::newDelegateWithCStringURL(const char* url, void* udata)
{
    return newDelegateWithURL(url != nullptr ? url : "", udata);
}

PalvoWWWConnectionDelegate* PalvoWWWConnectionDelegate::newDelegateWithURL(const std::string& url, void* udata)
{
    AllocFunction alloc;
    {
        // The scope must end before initWithURL, which takes the same non-recursive lock and would
        // otherwise deadlock.
        std::lock_guard<std::mutex> lock(s_SettingsLock);
        alloc = s_DelegateAlloc;
    }
    PalvoWWWConnectionDelegate* delegate = alloc != nullptr ? alloc() : new PalvoWWWConnectionDelegate;
    return delegate->initWithURL(url, udata);
}

PalvoWWWRequest* PalvoWWWConnectionDelegate::newRequestForHTTPMethod(const std::string& method, const std::string& url,
                                                                     const PalvoWWWHeaders* headers)
{
    PalvoWWWRequestProvider* provider;
    {
        std::lock_guard<std::mutex> lock(s_SettingsLock);
        provider = s_Provider;
    }
    return provider->allocRequestForHTTPMethod(method, url, headers);
}

PalvoWWWConnectionDelegate* PalvoWWWConnectionDelegate::initWithURL(const std::string& url, void* udata)
{
    InitCurlOnce();
    {
        std::lock_guard<std::mutex> lock(s_SettingsLock);
        // The private copy lets the connection's thread read the callbacks without taking the
        // settings lock.
        m_Callbacks = s_Callbacks;
    }
    _retryCount = 0;
    _url = url;
    CURLU* parsed = Curl().url();
    // A URL that does not parse is kept as it is, and its failure shows up when the transfer runs.
    if (Curl().url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK)
    {
        char* user = nullptr;
        // Decoded, since the challenge answer needs the plain text: "p%40ss" becomes "p@ss".
        if (Curl().url_get(parsed, CURLUPART_USER, &user, CURLU_URLDECODE) == CURLUE_OK && user != nullptr)
        {
            _user = user;
            char* password = nullptr;
            if (Curl().url_get(parsed, CURLUPART_PASSWORD, &password, CURLU_URLDECODE) == CURLUE_OK && password != nullptr)
                _password = password;
            Curl().free(password);
            // The rest of the URL, query included, is requested as given.
            _url = PalvoWWWRemoveCredentials(url);
        }
        Curl().free(user);
        char* scheme = nullptr;
        // Plain http only prints this notice; the connection goes on.
        if (Curl().url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme != nullptr && strcasecmp(scheme, "http") == 0)
            std::fprintf(stderr, "You are using download over http. Currently palvo adds NSAllowsArbitraryLoads to Info.plist to simplify "
                                 "transition, but it will be removed soon. Please consider updating to https.\n");
        Curl().free(scheme);
    }
    Curl().url_cleanup(parsed);
    _udata = udata;
    return this;
}

PalvoWWWConnectionDelegate::~PalvoWWWConnectionDelegate()
{
    // Joins the connection's thread, so a connection must not be deleted from inside one of its
    // own callbacks.
    cleanup();
}

bool PalvoWWWConnectionDelegate::handleAuthenticationChallenge(const PalvoWWWAuthenticationChallenge&, PalvoWWWChallengeAnswer&)
{
    // Declines, which makes HandleChallenge fall back on the user and password taken from the URL.
    return false;
}

void PalvoWWWConnectionDelegate::setRequest(PalvoWWWRequest* request)
{
    // Takes ownership of `request` and deletes the one held before.
    std::lock_guard<std::mutex> lock(_conditionMutex);
    delete _request;
    _request = request;
}

// ---------------------------------------------------------------------------------------------
// Start, wait, finish

void PalvoWWWConnectionDelegate::start(const void* body, uint32_t length)
{
    {
        std::lock_guard<std::mutex> lock(_conditionMutex);
        // Without a request, or while a transfer exists, start does nothing.
        if (_request == nullptr || _connection != nullptr)
            return;
        if (body != nullptr && length != 0)
        {
            const uint8_t* bytes = static_cast<const uint8_t*>(body);
            // The body is copied, so the caller may release its buffer as soon as start returns.
            _request->body.assign(bytes, bytes + length);
            char text[16];
            std::snprintf(text, sizeof(text), "%d", static_cast<int>(length));
            _request->SetHeader("Content-Length", text);
        }
        _connection = new Transfer;
        _connection->multi = Curl().multi_init();
        // A second pointer to the same transfer: cleanup() clears _connection while the thread is
        // still running, and the thread goes on through m_Active.
        m_Active = _connection;
    }
    // Only the connection's thread uses m_Active until cleanup has joined it.
    _connection->thread = std::thread([this] { Run(); });
}

void PalvoWWWConnectionDelegate::waitUntilDone()
{
    std::unique_lock<std::mutex> lock(_conditionMutex);
    // The predicate covers a connection that finished before the wait began, whose notification
    // would otherwise be missed.
    _condition.wait(lock, [this] { return _finished; });
}

bool PalvoWWWConnectionDelegate::requestReleased()
{
    std::lock_guard<std::mutex> lock(_conditionMutex);
    // True after finish(), and also before any request was set.
    return _request == nullptr;
}

void PalvoWWWConnectionDelegate::finish()
{
    // Several paths lead here: a redirect, an abort, a refused challenge, the end of Run and
    // cleanup(). The flag makes every call after the first do nothing.
    std::lock_guard<std::mutex> lock(_conditionMutex);
    if (_finished)
        return;
    _finished = true;
    delete _request;
    _request = nullptr;
    _condition.notify_all();
}

void PalvoWWWConnectionDelegate::cleanup()
{
    Transfer* transfer;
    {
        // Taking the pointer under the lock lets a second cleanup find null. The lock is released
        // before the join, because the thread itself takes it in Run, RunAttempt and finish() and
        // could otherwise never end.
        std::lock_guard<std::mutex> lock(_conditionMutex);
        transfer = _connection;
        _connection = nullptr;
    }
    if (transfer != nullptr)
    {
        // The flag must be set before the wakeup; in the other order the thread could wake, see no
        // cancel and sleep again for up to a second.
        transfer->cancel.store(true, std::memory_order_release);
        Curl().multi_wakeup(transfer->multi);
        if (transfer->thread.joinable())
            transfer->thread.join();
        // Only after the join, since the thread uses the multi handle until it returns.
        Curl().multi_cleanup(transfer->multi);
        delete transfer;
        m_Active = nullptr;
    }
    // Also runs for a connection that was never started, so its request is released and any waiter
    // wakes.
    finish();
}

// ---------------------------------------------------------------------------------------------
// The connection's thread

void PalvoWWWConnectionDelegate::Run()
{
    // One pass per attempt. The tests after RunAttempt go in a fixed order, because it returns
    // false for a cancel and a retry as well as for a real failure.
    for (;;)
    {
        int result = CURLE_OK;
        std::string errorText;
        const bool completed = RunAttempt(result, errorText);
        Transfer& t = *m_Active;
        // A cancelled transfer reports neither an error nor an end; cleanup() calls finish() after
        // the join.
        if (t.cancel.load(std::memory_order_acquire))
            return;
        if (t.retryWithCredential)
            continue;
        {
            std::lock_guard<std::mutex> lock(_conditionMutex);
            // The callbacks end these transfers by returning 0, which libcurl counts as an error;
            // leaving here keeps it from being reported. onFinished is not called for them either.
            if (_finished)
                return;   // redirected, aborted or refused during the transfer
        }
        if (!completed)
        {
            if (m_Callbacks.reportError != nullptr)
                m_Callbacks.reportError(_udata, result, errorText.c_str());
            finish();
            return;
        }
        // A transfer that brought neither an HTTP header nor a body, such as an empty file, still
        // gets its response before onFinished.
        if (!t.responseHandled)
            handleResponse(false, 200, PalvoWWWHeaders());
        if (m_Callbacks.onFinished != nullptr)
            m_Callbacks.onFinished(_udata);
        // Comes after the last callback, so whoever waits for this connection wakes when all of
        // them have returned.
        finish();
        return;
    }
}

// True only when the transfer ended without error. `result` and `errorText` are filled in only
// when it ran to an end of its own, not on a cancel or a retry.
bool PalvoWWWConnectionDelegate::RunAttempt(int& result, std::string& errorText)
{
    Transfer& t = *m_Active;
    PalvoWWWRequest request;
    {
        std::lock_guard<std::mutex> lock(_conditionMutex);
        if (_request == nullptr)
            return false;
        // Works on a copy, because finish() may delete _request from within a callback of this
        // very attempt.
        request = *_request;
    }
    // Read and cleared first, so that only a new challenge during this attempt can ask for another
    // one.
    const bool withCredential = t.retryWithCredential;
    t.retryWithCredential = false;
    t.response.Reset();
    t.responseHandled = t.stopTransfer = false;
    t.uploadReported = -1;
    t.errorBuffer[0] = '\0';

    // A retry reuses the handle. The reset clears its options, so all of them are set again below.
    if (t.easy == nullptr)
        t.easy = Curl().easy_init();
    else
        Curl().easy_reset(t.easy);
    Curl().slist_free_all(t.headers);
    t.headers = nullptr;
    CURL* easy = t.easy;
    Curl().easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Keeps libcurl from using signals, which do not suit a program with several threads.
    Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Redirects are not followed here; OnHeadersComplete reports them instead.
    Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    Curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorBuffer);
    Curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HeaderThunk);
    Curl().easy_setopt(easy, CURLOPT_HEADERDATA, this);
    Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &BodyThunk);
    Curl().easy_setopt(easy, CURLOPT_WRITEDATA, this);
    // libcurl calls the progress function only when this is 0, and OnProgress is one of the places
    // that see a cancel.
    Curl().easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    Curl().easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &ProgressThunk);
    Curl().easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    // CUSTOMREQUEST only replaces the method's name. HEAD needs NOBODY, or libcurl would wait for
    // the body that Content-Length announces.
    if (request.method == "HEAD")
        Curl().easy_setopt(easy, CURLOPT_NOBODY, 1L);
    else if (request.method != "GET")
        Curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (!request.body.empty())
    {
        // The size must be set before the copy: without it libcurl measures the body as a C string
        // and cuts it at the first zero byte.
        Curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        Curl().easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, reinterpret_cast<const char*>(request.body.data()));
    }
    for (const auto& header : request.headers)
        t.headers = Curl().slist_append(t.headers, (header.first + ": " + header.second).c_str());
    // No interim "100 Continue" round trip before a body.
    t.headers = Curl().slist_append(t.headers, "Expect:");
    Curl().easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers);
    // The first attempt sends no credential; one is set only after HandleChallenge has accepted a
    // Basic challenge.
    if (withCredential)
    {
        Curl().easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        Curl().easy_setopt(easy, CURLOPT_USERNAME, t.credential.user.c_str());
        Curl().easy_setopt(easy, CURLOPT_PASSWORD, t.credential.password.c_str());
    }

    CURLcode code = CURLE_OK;
    Curl().multi_add_handle(t.multi, easy);
    int running = 1;
    while (!t.cancel.load(std::memory_order_acquire))
    {
        if (Curl().multi_perform(t.multi, &running) != CURLM_OK)
        {
            code = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        bool done = false;
        // Only one handle was added, so a DONE message can only be about this transfer.
        while (CURLMsg* message = Curl().multi_info_read(t.multi, &queued))
        {
            if (message->msg == CURLMSG_DONE)
            {
                code = message->data.result;
                done = true;
            }
        }
        if (done || running == 0)
            break;
        // Sleeps until there is socket activity, the wakeup from cleanup(), or a second has
        // passed.
        Curl().multi_poll(t.multi, nullptr, 0, 1000, nullptr);
    }
    // The handle leaves the multi handle before its header list is freed, as it may use the list
    // until then.
    Curl().multi_remove_handle(t.multi, easy);
    Curl().slist_free_all(t.headers);
    t.headers = nullptr;
    if (t.retryWithCredential || t.cancel.load(std::memory_order_acquire))
    {
        // A retry keeps the easy handle for the next attempt to reset; a plain cancel frees it
        // here.
        if (!t.retryWithCredential)
        {
            Curl().easy_cleanup(t.easy);
            t.easy = nullptr;
        }
        return false;
    }
    Curl().easy_cleanup(t.easy);
    t.easy = nullptr;
    result = static_cast<int>(code);
    // The buffer holds the more precise message when libcurl wrote one; otherwise the general text
    // for the code is used.
    errorText = t.errorBuffer[0] != '\0' ? t.errorBuffer : Curl().easy_strerror(code);
    if (code == CURLE_OK && t.response.InResponse())
    {
        // The transport accepts a connection closed inside the header; a response it is not.
        result = CURLE_RECV_ERROR;
        errorText = "The connection closed in the middle of the response header.";
        return false;
    }
    return code == CURLE_OK;
}

size_t PalvoWWWConnectionDelegate::HeaderThunk(char* data, size_t size, size_t count, void* self)
{
    // libcurl calls plain functions, so `self` carries the connection. Any return other than size
    // * count ends the transfer with a write error.
    return static_cast<PalvoWWWConnectionDelegate*>(self)->OnHeaderLine(data, size * count);
}

size_t PalvoWWWConnectionDelegate::BodyThunk(char* data, size_t size, size_t count, void* self)
{
    return static_cast<PalvoWWWConnectionDelegate*>(self)->OnBody(data, size * count);
}

int PalvoWWWConnectionDelegate::ProgressThunk(void* self, int64_t, int64_t, int64_t uploadTotal, int64_t uploadNow)
{
    return static_cast<PalvoWWWConnectionDelegate*>(self)->OnProgress(uploadTotal, uploadNow);
}

size_t PalvoWWWConnectionDelegate::OnHeaderLine(const char* data, size_t size)
{
    Transfer& t = *m_Active;
    if (t.stopTransfer)
        return 0;
    // False for every line but the blank one that completes a header, so the decision below is
    // made once per header.
    if (!t.response.AddLine(data, size))
        return size;
    return OnHeadersComplete() ? size : 0;
}

// False stops the transfer.
bool PalvoWWWConnectionDelegate::OnHeadersComplete()
{
    Transfer& t = *m_Active;
    const int status = t.response.Status();
    const PalvoHTTPResponseAction action = PalvoDecideHTTPResponse(status, t.response.Fields(), _url);
    switch (action.kind)
    {
        // An interim header is not reported; the next status line clears the parser and the final
        // header follows.
        case PalvoHTTPResponseAction::kInformational: return true;
        case PalvoHTTPResponseAction::kChallenge: return HandleChallenge(action.challenge);
        case PalvoHTTPResponseAction::kRedirect:
            // Reported before finish(), so a waiting thread wakes with the redirect already
            // delivered.
            handleResponse(true, status, action.fields);
            // The new request is refused: the web layer decides what follows a redirect.
            finish();
            t.stopTransfer = true;
            return false;
        case PalvoHTTPResponseAction::kResponse: break;
    }
    handleResponse(true, status, action.fields);
    return true;
}

bool PalvoWWWConnectionDelegate::HandleChallenge(const PalvoWWWAuthenticationChallenge& challenge)
{
    Transfer& t = *m_Active;
    PalvoWWWChallengeAnswer answer;
    bool useCredential = false;
    if (handleAuthenticationChallenge(challenge, answer))
        useCredential = answer.useCredential;
    else
    {
        // Counts only challenges the hook declined. The URL's user and password are tried on the
        // first; if the server refuses them, the count is 2 and the challenge is cancelled, which
        // prevents an endless loop.
        ++_retryCount;
        if (_retryCount == 1 && !_user.empty() && !_password.empty())
        {
            answer.user = _user;
            answer.password = _password;
            useCredential = true;
        }
    }
    // Credentials are only ever sent in answer to a challenge of the basic scheme.
    if (useCredential && strcasecmp(challenge.scheme.c_str(), "Basic") == 0)
    {
        t.credential = answer;
        // Not finished yet: stopping this transfer returns control to Run, which starts a new
        // attempt with the credential.
        t.retryWithCredential = true;
        t.stopTransfer = true;
        return false;
    }
    if (m_Callbacks.reportError != nullptr)
        m_Callbacks.reportError(_udata, kPalvoWWWErrorAuthenticationCancelled, "The authentication challenge was cancelled.");
    finish();
    t.stopTransfer = true;
    return false;
}

void PalvoWWWConnectionDelegate::handleResponse(bool isHTTP, int status, const PalvoWWWHeaders& headers)
{
    Transfer& t = *m_Active;
    t.responseHandled = true;
    // A response without an HTTP header is reported as 200.
    int reported = 200;
    if (isHTTP)
    {
        reported = status;
        _status = status;
        _responseHeader = PalvoFormatHTTPResponseHeader(status, headers);
        _hasResponseHeader = true;
        _estimatedLength = PalvoExpectedHTTPBodyLength(status, headers);
        _dataRecievd = 0;
        // An error status is reported here and then goes on as a normal response, so the server's
        // error page still arrives as data.
        if (status >= 400 && m_Callbacks.reportError != nullptr)
            m_Callbacks.reportError(_udata, status, localizedStringForStatusCode(status));
    }
    if (m_Callbacks.onResponse != nullptr)
        m_Callbacks.onResponse(_udata, reported, _estimatedLength, _hasResponseHeader ? _responseHeader.c_str() : nullptr);
}

size_t PalvoWWWConnectionDelegate::OnBody(const char* data, size_t size)
{
    Transfer& t = *m_Active;
    if (t.stopTransfer)
        return 0;
    // Data without an HTTP header before it, as from a file, needs its response reported first.
    if (!t.responseHandled)
        handleResponse(false, 200, PalvoWWWHeaders());
    if (m_Callbacks.onReceiveData != nullptr)
        m_Callbacks.onReceiveData(_udata, data, static_cast<uint32_t>(size), static_cast<uint32_t>(_estimatedLength));
    _dataRecievd += size;
    // Tested after the chunk was delivered, so the callback still gets the data that arrives with
    // an abort pending.
    if (shouldAbort())
    {
        finish();
        t.stopTransfer = true;
        return 0;
    }
    return size;
}

int PalvoWWWConnectionDelegate::OnProgress(int64_t uploadTotal, int64_t uploadNow)
{
    Transfer& t = *m_Active;
    // A nonzero return makes libcurl abort the transfer, so a cancel takes effect within a running
    // multi_perform as well.
    if (t.cancel.load(std::memory_order_acquire))
        return 1;
    // libcurl calls this repeatedly without any change; only a new byte count is passed on, and
    // nothing when no upload size is known.
    if (uploadTotal > 0 && uploadNow != t.uploadReported)
    {
        t.uploadReported = uploadNow;
        if (m_Callbacks.onUploadProgress != nullptr)
            m_Callbacks.onUploadProgress(_udata, static_cast<uint64_t>(uploadNow), static_cast<uint64_t>(uploadTotal));
    }
    return 0;
}

const char* PalvoWWWConnectionDelegate::localizedStringForStatusCode(int status)
{
    switch (status)
    {
        case 100: return "Continue";
        case 101: return "Switching Protocols";
        case 200: return "OK";
        case 201: return "Created";
        case 202: return "Accepted";
        case 203: return "Non-Authoritative Information";
        case 204: return "No Content";
        case 205: return "Reset Content";
        case 206: return "Partial Content";
        case 300: return "Multiple Choices";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 305: return "Use Proxy";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 402: return "Payment Required";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 406: return "Not Acceptable";
        case 407: return "Proxy Authentication Required";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 411: return "Length Required";
        case 412: return "Precondition Failed";
        case 413: return "Content Too Large";
        case 414: return "URI Too Long";
        case 415: return "Unsupported Media Type";
        case 416: return "Range Not Satisfiable";
        case 417: return "Expectation Failed";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        case 505: return "HTTP Version Not Supported";
        default: break;
    }
    // Codes not listed get the name of their class: 418 gives "Client Error". Anything outside 100
    // to 499, 0 included, ends as "Server Error". All results are literals, so the caller frees
    // nothing.
    if (status >= 100 && status < 200)
        return "Informational";
    if (status >= 200 && status < 300)
        return "Success";
    if (status >= 300 && status < 400)
        return "Redirection";
    if (status >= 400 && status < 500)
        return "Client Error";
    return "Server Error";
}

// ---------------------------------------------------------------------------------------------
// C interface

PalvoWWWConnectionDelegate* PalvoWWWCreateConnection(void* udata, const char* method, const PalvoWWWHeaders* headers, const char* url)
{
    PalvoWWWConnectionDelegate* delegate = PalvoWWWConnectionDelegate::newDelegateWithCStringURL(url, udata);
    // Takes the URL from the delegate and not from the argument, as initWithURL may have removed a
    // user and password from it.
    delegate->setRequest(PalvoWWWConnectionDelegate::newRequestForHTTPMethod(method != nullptr ? method : "GET", delegate->url(), headers));
    return delegate;
}

void PalvoWWWStartConnection(PalvoWWWConnectionDelegate* delegate, const void* body, uint32_t length, bool wait)
{
    delegate->start(body, length);
    if (wait)
        PalvoWWWWaitUntilDone(delegate);
}

void PalvoWWWWaitUntilDone(PalvoWWWConnectionDelegate* delegate)
{
    delegate->waitUntilDone();
}

bool PalvoWWWRequestReleased(PalvoWWWConnectionDelegate* delegate)
{
    return delegate->requestReleased();
}

void PalvoWWWAbortConnection(PalvoWWWConnectionDelegate* delegate)
{
    // Only sets a flag, which OnBody reads when data arrives; it neither wakes the thread nor
    // waits for it.
    delegate->setShouldAbort(true);
}

void PalvoWWWDestroyConnection(PalvoWWWConnectionDelegate* delegate)
{
    // The destructor cancels and joins the thread, so no callback comes once this has returned.
    delete delegate;
}

namespace
{
// Carries the limit into the write callback and brings back whether it was exceeded, which
// libcurl's own error code would not tell.
struct PageSink
{
    std::string* body;
    size_t limit;
    bool tooLarge = false;
};

size_t PageThunk(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<PageSink*>(user);
    const size_t bytes = size * count;
    // Checked before appending, so the body does not grow past the limit: with 8 bytes held and a
    // limit of 10, a chunk of 3 is refused and one of 2 fits.
    if (sink->body->size() + bytes > sink->limit)
    {
        sink->tooLarge = true;
        return 0;
    }
    sink->body->append(data, bytes);
    return bytes;
}
}

// Blocks the calling thread until the page is complete. The HTTP status is not examined, so a 404
// page also returns true with its text; on failure `body` is empty and `error` says why.
bool PalvoWWWFetchPage(const std::string& url, size_t maxBytes, std::string& body, std::string& error)
{
    InitCurlOnce();
    body.clear();
    CURL* easy = Curl().easy_init();
    if (easy == nullptr)
    {
        error = "the transfer could not be made";
        return false;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    PageSink sink{&body, maxBytes};
    Curl().easy_setopt(easy, CURLOPT_URL, url.c_str());
    Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    // Holds redirects to the same schemes as the first URL, so a server cannot lead the fetch to a
    // local file.
    Curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
    Curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &PageThunk);
    Curl().easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    const CURLcode code = Curl().easy_perform(easy);
    Curl().easy_cleanup(easy);
    if (code == CURLE_OK)
        return true;
    // Drops the part received before the failure, so a caller does not mistake it for a whole
    // page.
    body.clear();
    error = sink.tooLarge ? "the page is larger than " + std::to_string(maxBytes) + " bytes"
                          : (errorBuffer[0] != '\0' ? std::string(errorBuffer) : std::string(Curl().easy_strerror(code)));
    return false;
}
