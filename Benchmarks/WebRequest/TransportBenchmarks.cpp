/*
 * Fetches one generated body by two routes and times each from request to complete buffer. Both
 * benchmarks share the server and body from GetTransportBenchSetup, create a fresh receiver in
 * every iteration and stop with an error if its size is not kBodySize; the content itself is not
 * compared. main sets up libcurl around the whole run and prints the first benchmark's time
 * relative to the second's.
 */
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"
#include "Runtime/WebRequest/WebRequestTransport.h"
#include "Tests/WebRequest/LoopbackHttpServer.h"

// A 64 MiB body from a loopback server: through the web-request transport into a
// DownloadHandlerBuffer, against libcurl's easy interface appending to a std::vector. The server
// and the body are made once, outside the timed loops.

namespace
{
constexpr size_t kBodySize = 64u * 1024 * 1024;

struct TransportBenchSetup
{
    std::string body;
    LoopbackHttpServer* server = nullptr;

    TransportBenchSetup() : body(kBodySize, '\0')
    {
        // Multiplying by a large odd constant and keeping bits 24 to 31 spreads the values: i = 1
        // gives 158 and i = 2 gives 60, as unsigned bytes.
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>((i * 2654435761u) >> 24);
        // The handler reads body through this for each reply, so the server has to be deleted
        // before body is destroyed; the destructor's body runs first and does that.
        server = new LoopbackHttpServer([this](const LoopbackHttpServer::Request&, LoopbackHttpServer::Reply& reply) {
            reply.Respond(200, "OK", {{"Content-Type", "application/octet-stream"}}, body);
        });
    }
    ~TransportBenchSetup() { delete server; }
};

TransportBenchSetup& GetTransportBenchSetup()
{
    static TransportBenchSetup setup;
    return setup;
}

void BM_TransportIntoDownloadHandlerBuffer(benchmark::State& state)
{
    TransportBenchSetup& setup = GetTransportBenchSetup();
    const std::string url = setup.server->Url("/body");
    for (auto _ : state)
    {
        DownloadHandlerBuffer* download = PALVO_NEW(DownloadHandlerBuffer, kMemWebRequest);
        StatusHelper status;
        HeaderMap headers;
        // target holds pointers to status and headers, so both are declared outside the
        // transport's scope and outlive it. The inner braces also end the transport before the
        // handler is checked and released.
        ResponseTarget target{&status, &headers};
        {
            WebRequestTransport transport;
            transport.Start(url, -1, WebRequestTransport::kVerbGet, "", nullptr, nullptr, download, &target, true);
        }
        // Taken before Release, after which the handler must not be touched.
        const bool whole = download->GetSize() == kBodySize && download->IsComplete();
        benchmark::DoNotOptimize(download->GetData());
        download->Release();
        if (!whole)
        {
            state.SkipWithError("the transport did not receive the whole body");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
}

// The libcurl write callback; user is the vector set with CURLOPT_WRITEDATA. It has to return the
// full number of bytes it was given, since libcurl treats any other count as a write error and
// aborts the transfer.
size_t AppendToVector(char* data, size_t size, size_t count, void* user)
{
    std::vector<uint8_t>& out = *static_cast<std::vector<uint8_t>*>(user);
    out.insert(out.end(), data, data + size * count);
    return size * count;
}

void BM_CurlEasyIntoVector(benchmark::State& state)
{
    TransportBenchSetup& setup = GetTransportBenchSetup();
    const std::string url = setup.server->Url("/body");
    for (auto _ : state)
    {
        // Starts empty with nothing reserved, so the reallocations as it grows are part of the
        // measured time.
        std::vector<uint8_t> out;
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendToVector);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &out);
        const CURLcode result = curl_easy_perform(easy);
        curl_easy_cleanup(easy);
        benchmark::DoNotOptimize(out.data());
        if (result != CURLE_OK || out.size() != kBodySize)
        {
            state.SkipWithError("curl did not receive the whole body");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
}

BENCHMARK(BM_TransportIntoDownloadHandlerBuffer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);
BENCHMARK(BM_CurlEasyIntoVector)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);
}  // namespace

int main(int argc, char** argv)
{
    // Called before any benchmark starts a server or a transfer, since global initialisation
    // should come before other threads use libcurl.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const int result = BenchRatios::RunAndPrintRatios(
        argc, argv, {{"64 MiB through the transport into DownloadHandlerBuffer / libcurl easy into a std::vector", "BM_TransportIntoDownloadHandlerBuffer",
                      "BM_CurlEasyIntoVector", "<= 1.1"}});
    curl_global_cleanup();
    return result;
}
