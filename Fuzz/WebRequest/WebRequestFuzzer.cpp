// The web layer's side of a connection from any bytes: the whole input is parsed as response
// header text, then read as a script of the connection's callbacks (responses with header text,
// error reports, data blocks, finishes, upload progress) in whatever order and number it gives,
// into a transport with a body source, a buffer and a response target. Every text and block is
// an exact heap copy, so a read past it is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"
#include "Runtime/WebRequest/WebRequestTransport.h"

namespace
{
class FuzzScript
{
public:
    FuzzScript(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool Done() const { return m_At >= m_Size; }
    uint32_t Take(int bytes)
    {
        uint32_t value = 0;
        for (int i = 0; i < bytes && m_At < m_Size; ++i)
            value = (value << 8) | m_Data[m_At++];
        return value;
    }
    std::vector<char> Block()
    {
        const size_t length = Take(1);
        const size_t count = length < m_Size - m_At ? length : m_Size - m_At;
        std::vector<char> block(m_Data + m_At, m_Data + m_At + count);
        m_At += count;
        return block;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

class FuzzDownloadHandler : public DownloadHandlerBuffer
{
public:
    void OnCompleteContent() override
    {
        ++completions;
        DownloadHandlerBuffer::OnCompleteContent();
    }
    int completions = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::vector<char> text(data, data + size);
        HeaderMap map;
        ParseHeaderText(map, text.data(), text.size());
        const std::string built = BuildHeaderText(map);
        if (map.empty() != built.empty())
            __builtin_trap();
    }

    FuzzScript script(data, size);
    UploadHandlerRaw* upload = PALVO_NEW(UploadHandlerRaw, kMemWebRequest, "body", 4);
    FuzzDownloadHandler* download = PALVO_NEW(FuzzDownloadHandler, kMemWebRequest);
    StatusHelper status;
    HeaderMap headers;
    ResponseTarget target{&status, &headers};
    uint64_t accepted = 0;
    bool finished = false;
    {
        WebRequestTransport transport;
        transport.Attach(-1, upload, download, &target);
        while (!script.Done())
        {
            switch (script.Take(1) % 6)
            {
                case 0:
                {
                    const int32_t code = static_cast<int32_t>(script.Take(2)) - 100;
                    const uint32_t expected = script.Take(4);
                    std::vector<char> text = script.Block();
                    text.push_back('\0');
                    PalvoWWWOnResponse(&transport, code, expected, (code & 1) != 0 ? text.data() : nullptr);
                    break;
                }
                case 1:
                {
                    const int32_t code = static_cast<int32_t>(script.Take(2));
                    std::vector<char> text = script.Block();
                    text.push_back('\0');
                    PalvoWWWReportError(&transport, code, text.data());
                    break;
                }
                case 2:
                {
                    const uint32_t expected = script.Take(2);
                    const std::vector<char> block = script.Block();
                    const bool redirect = StatusHelper::IsRedirectStatus(status.GetStatusCode());
                    PalvoWWWOnReceiveData(&transport, block.data(), static_cast<uint32_t>(block.size()), expected);
                    if (!finished && !redirect)
                        accepted += block.size();
                    break;
                }
                case 3:
                    PalvoWWWOnFinished(&transport);
                    finished = true;
                    break;
                case 4:
                    PalvoWWWOnUploadProgress(&transport, script.Take(4));
                    break;
                default:
                {
                    char out[8];
                    upload->Read(out, 1, script.Take(1) % sizeof(out));
                    break;
                }
            }
            // The buffer holds exactly the blocks that were not dropped; the completion step runs at most once.
            if (download->GetSize() != accepted || download->completions > 1 || download->GetSize() > download->GetCapacity())
                __builtin_trap();
        }
    }
    upload->Release();
    download->Release();
    return 0;
}
