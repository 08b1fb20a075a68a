// A connection's response handling from any bytes, as libcurl hands them over: one header line
// at a time (status lines, fields, folded lines, blank lines; several responses, such as an
// interim 1xx before the final one). Each complete header is decided on (a challenge, a redirect
// with its Location made absolute, a response), formatted for the web layer and its body length
// taken; a redirect ends the response as it ends the transfer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/WWW/HTTPResponse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    PalvoHTTPResponseHeader header;
    size_t at = 0;
    while (at < size)
    {
        size_t end = at;
        while (end < size && text[end] != '\n')
            ++end;
        if (end < size)
            ++end;  // the line end goes with the line, as the transport delivers it
        // An exact copy, so that a read past the line is caught.
        const std::string line(text + at, end - at);
        at = end;
        if (!header.AddLine(line.data(), line.size()))
            continue;
        const PalvoHTTPResponseAction action = PalvoDecideHTTPResponse(header.Status(), header.Fields(), "http://example.test/dir/page?q=1");
        if (action.kind == PalvoHTTPResponseAction::kInformational || action.kind == PalvoHTTPResponseAction::kChallenge)
            continue;
        const std::string formatted = PalvoFormatHTTPResponseHeader(header.Status(), action.fields);
        const uint64_t expected = PalvoExpectedHTTPBodyLength(header.Status(), action.fields);
        if (formatted.compare(0, 17, "Status: HTTP/1.1 ") != 0 || (header.Status() >= 300 && header.Status() <= 399 && expected != 0))
            __builtin_trap();
        if (action.kind == PalvoHTTPResponseAction::kRedirect)
            break;  // the connection stops at a redirect
    }
    return 0;
}
