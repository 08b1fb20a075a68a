/*
 * Parses HTTP response headers line by line and works out what a complete one asks for, without
 * touching a socket. AddLine collects the status and fields until it returns true at the blank
 * line; the caller then hands both to PalvoDecideHTTPResponse, which sorts the header into
 * interim, challenge, redirect or plain response. For the last two, the resulting fields can be
 * turned into text and an expected body length. The parser object holds the only state that lasts
 * between calls.
 */
#include "Platform/WWW/HTTPResponse.h"

#include <cstdio>
#include <strings.h>

namespace
{
bool EqualHeaderName(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

std::string TrimHeaderText(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' || text[end - 1] == '\n'))
        --end;
    return text.substr(begin, end - begin);
}

bool IsRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// "HTTP/<version> <three digits>[ reason]": the three digits, else 0.
int ParseStatusLine(const std::string& line)
{
    // Needs three characters after the first space: "HTTP/2 200" has its space at 6 and a size of
    // 10, which just passes.
    const size_t space = line.find(' ');
    if (space == std::string::npos || line.size() < space + 4)
        return 0;
    int status = 0;
    for (size_t i = space + 1; i < space + 4; ++i)
    {
        if (line[i] < '0' || line[i] > '9')
            return 0;
        status = status * 10 + (line[i] - '0');
    }
    // A fourth digit makes the line malformed: "HTTP/1.1 2000" gives 0, not 200.
    const bool ends = line.size() == space + 4 || line[space + 4] == ' ';
    return ends ? status : 0;
}
}

const std::string* PalvoFindHTTPHeader(const PalvoWWWHeaders& headers, const char* name)
{
    for (const auto& header : headers)
        if (EqualHeaderName(header.first, name))
            return &header.second;
    return nullptr;
}

bool PalvoHTTPResponseHeader::AddLine(const char* data, size_t size)
{
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    // Tested before m_InResponse, so a status line restarts the parser in whatever state it is. A
    // malformed one also opens a header, with status 0.
    if (line.compare(0, 5, "HTTP/") == 0)
    {
        // Each status line starts a header of its own (an interim 1xx, then the final one).
        m_InResponse = true;
        m_Fields.clear();
        m_Status = ParseStatusLine(line);
        return false;
    }
    if (!m_InResponse)
        return false;  // what a file transfer reports about itself is no response
    if (line.empty())
    {
        // Status and fields stay readable for the caller. Lines that follow the body, such as
        // trailers, are ignored until the next status line.
        m_InResponse = false;
        return true;
    }
    if ((line[0] == ' ' || line[0] == '\t') && !m_Fields.empty())
    {
        // A folded line continues the field before it. Appended piece by piece: the + chain
        // trips GCC 12's -Wrestrict at -O3.
        std::string& folded = m_Fields.back().second;
        folded += ' ';
        folded += TrimHeaderText(line);
        return false;
    }
    // Only the first colon separates: "Time: 10:30" keeps "10:30" as its value. A line without one
    // is dropped.
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
        return false;
    const std::string name = TrimHeaderText(line.substr(0, colon));
    const std::string value = TrimHeaderText(line.substr(colon + 1));
    // A repeated field is joined to the first, which keeps its place and spelling: "a" and then
    // "b" become "a, b". Lookups therefore find one entry per name.
    for (auto& field : m_Fields)
    {
        if (EqualHeaderName(field.first, name.c_str()))
        {
            field.second += ", " + value;
            return false;
        }
    }
    m_Fields.emplace_back(name, value);
    return false;
}

PalvoHTTPResponseAction PalvoDecideHTTPResponse(int status, const PalvoWWWHeaders& fields, const std::string& requestURL)
{
    PalvoHTTPResponseAction action;
    if (status >= 100 && status < 200)
    {
        action.kind = PalvoHTTPResponseAction::kInformational;
        return action;
    }
    // A 401 or 407 without its challenge header falls through and is delivered as an ordinary
    // response.
    const char* challengeName = status == 401 ? "WWW-Authenticate" : status == 407 ? "Proxy-Authenticate" : nullptr;
    if (const std::string* value = challengeName != nullptr ? PalvoFindHTTPHeader(fields, challengeName) : nullptr)
    {
        action.kind = PalvoHTTPResponseAction::kChallenge;
        action.challenge.status = status;
        action.challenge.challenge = *value;
        // "Basic realm=x" gives "Basic"; with no space, find returns npos and the whole value is
        // the scheme.
        action.challenge.scheme = value->substr(0, value->find(' '));
        return action;
    }
    // Copied only from here on, so interim and challenge actions carry no fields.
    action.fields = fields;
    const std::string* location = PalvoFindHTTPHeader(fields, "Location");
    if (IsRedirectStatus(status) && location != nullptr)
    {
        action.kind = PalvoHTTPResponseAction::kRedirect;
        const std::string absolute = PalvoWWWAbsoluteURL(requestURL, *location);
        // Only the copy in the action is rewritten; the caller's fields keep the Location as
        // received.
        for (auto& field : action.fields)
            if (EqualHeaderName(field.first, "Location"))
                field.second = absolute;
    }
    return action;
}

std::string PalvoFormatHTTPResponseHeader(int status, const PalvoWWWHeaders& fields)
{
    std::string text;
    text.reserve(1024);
    char line[64];
    std::snprintf(line, sizeof(line), "Status: HTTP/1.1 %d ", status);
    text += line;
    text += PalvoWWWConnectionDelegate::localizedStringForStatusCode(status);
    text += "\n";
    for (const auto& field : fields)
        text += field.first + ": " + field.second + "\n";
    return text;
}

uint64_t PalvoExpectedHTTPBodyLength(int status, const PalvoWWWHeaders& fields)
{
    const std::string* value = PalvoFindHTTPHeader(fields, "Content-Length");
    if (value == nullptr || value->empty() || (status >= 300 && status <= 399))
        return 0;
    // The leading digits count (a repeated field reads "10, 10"); a sign or an overflow is no length.
    uint64_t length = 0;
    for (const char c : *value)
    {
        if (c < '0' || c > '9')
            break;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests that length * 10 + digit still fits before computing it. 18446744073709551615
        // passes, while the same number ending in 6 gives 0.
        if (length > (UINT64_MAX - digit) / 10)
            return 0;
        length = length * 10 + digit;
    }
    return length;
}
