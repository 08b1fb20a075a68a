/*
 * Copies a text into the stream with its own terminating zero, so the source needs none, and reads
 * it back with the same size and alignment.
 */
#include "Runtime/Graphics/Threaded/GfxCommands.h"

#include <cstring>

void WriteGfxText(CommandStreamBuffer& stream, const char* text, uint32_t lengthPlusOne)
{
    char* room = static_cast<char*>(stream.WriteReserve(lengthPlusOne, 4));
    std::memcpy(room, text, lengthPlusOne - 1);
    room[lengthPlusOne - 1] = '\0';
}

const char* ReadGfxText(CommandStreamBuffer& stream, uint32_t lengthPlusOne)
{
    if (lengthPlusOne == 0)
        return "";
    return static_cast<const char*>(stream.ReadData(lengthPlusOne, 4));
}
