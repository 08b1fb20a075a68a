#pragma once

#include <cstdint>
#include <string>

// A byte range of a file whose contents stay outside the object that names it (an audio clip's
// sound data in a resource file of the build, read by the sound layer). No object reference, so
// reference remapping visits nothing.
struct StreamedResource
{
    static constexpr const char* kTransferTypeName = "StreamedResource";

    std::string m_Source;   // the file that holds the data
    uint64_t m_Offset = 0;  // its first byte in that file
    uint64_t m_Size = 0;    // its byte count

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Source, "m_Source", 1);
        transfer.Transfer(m_Offset, "m_Offset", 1);
        transfer.Transfer(m_Size, "m_Size", 1);
    }

    // The sound layer finds the handle it already made for a resource by this equality.
    bool operator==(const StreamedResource& other) const
    {
        return m_Offset == other.m_Offset && m_Size == other.m_Size && m_Source == other.m_Source;
    }
    bool operator!=(const StreamedResource& other) const { return !(*this == other); }
};
