#pragma once

// The response side of a connection that needs no socket: the header as the transport hands it
// over line by line, and what a complete header asks the connection to do. The connection feeds
// what libcurl delivers; tests and the fuzz target feed any bytes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/WWW/WWWConnection.h"

class PalvoHTTPResponseHeader
{
public:
    // One header line as the transport delivers it (its line end included or not). True when it
    // was the blank line that completes an HTTP header.
    bool AddLine(const char* data, size_t size);
    void Reset() { *this = PalvoHTTPResponseHeader(); }

    // Inside an HTTP header: its status line was seen, its blank line not yet.
    bool InResponse() const { return m_InResponse; }
    int Status() const { return m_Status; }
    const PalvoWWWHeaders& Fields() const { return m_Fields; }

private:
    bool m_InResponse = false;
    int m_Status = 0;
    PalvoWWWHeaders m_Fields;
};

// What a complete header asks of the connection.
struct PalvoHTTPResponseAction
{
    enum Kind
    {
        kInformational,  // 1xx: another header follows
        kChallenge,      // 401 or 407 with its challenge header
        kRedirect,       // a redirect status with a Location
        kResponse,       // everything else: the response the web layer receives
    };
    Kind kind = kResponse;
    PalvoWWWAuthenticationChallenge challenge;  // kChallenge
    PalvoWWWHeaders fields;                     // kRedirect and kResponse; a redirect's Location made absolute
};

// `requestURL` is what a relative Location is resolved against.
PalvoHTTPResponseAction PalvoDecideHTTPResponse(int status, const PalvoWWWHeaders& fields, const std::string& requestURL);

// The header text the web layer receives: "Status: HTTP/1.1 <status> <text>\n", then each field.
std::string PalvoFormatHTTPResponseHeader(int status, const PalvoWWWHeaders& fields);

// The body length the header announces: the leading decimal digits of its Content-Length unless
// the status is a redirect; 0 (unknown) without digits or when they overflow.
uint64_t PalvoExpectedHTTPBodyLength(int status, const PalvoWWWHeaders& fields);

// A header field's value, its name compared without case; null when absent.
const std::string* PalvoFindHTTPHeader(const PalvoWWWHeaders& headers, const char* name);
