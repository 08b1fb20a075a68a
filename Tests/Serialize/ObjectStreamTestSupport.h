#pragma once
// An object's whole streamed form, written and read back through a memory cache of 16-byte blocks.
#include <type_traits>

#include "Runtime/Serialize/ObjectStreams.h"
#include "Tests/Serialize/SerializeTestSupport.h"

inline Bytes WriteObjectStream(Object& object, unsigned flags = 0)
{
    Bytes out;
    MemoryCacheWriter sink(out, 16);
    StreamedWriteTransfer writer(flags);
    writer.GetCache().InitWrite(sink);
    object.TransferStreamedWrite(writer);
    writer.GetCache().CompleteWriting();
    return out;
}

// Reads the whole of bytes: the read must end exactly at their end.
template<class Reader>
void ReadObjectStream(Object& object, const Bytes& bytes, unsigned flags = 0)
{
    MemoryCacheReader source(bytes.data(), bytes.size(), 16);
    Reader reader(flags);
    reader.GetCache().InitRead(source, 0, bytes.size());
    if constexpr (std::is_same_v<Reader, StreamedReadTransfer>)
        object.TransferStreamedRead(reader);
    else
        object.TransferStreamedReadSwapped(reader);
    EXPECT_EQ(reader.GetCache().GetPosition(), bytes.size());
}
