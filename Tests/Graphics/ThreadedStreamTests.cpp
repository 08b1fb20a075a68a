// The framing of the threaded command stream, byte for byte; expected bytes are typed from the
// command table (codes, item sizes, 8-byte alignment of references and 64-bit items, payloads).

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/Threaded/GfxCommands.h"
#include "Runtime/Graphics/Threaded/GfxDeviceClient.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Threads/CommandStreamBuffer.h"

namespace
{
uint32_t U32(const uint8_t* bytes, size_t at)
{
    uint32_t value;
    std::memcpy(&value, bytes + at, 4);
    return value;
}
uint64_t U64(const uint8_t* bytes, size_t at)
{
    uint64_t value;
    std::memcpy(&value, bytes + at, 8);
    return value;
}
float F32(const uint8_t* bytes, size_t at)
{
    float value;
    std::memcpy(&value, bytes + at, 4);
    return value;
}

// A client without a real device, recording: commands land in its growable stream.
struct RecordingClient
{
    RecordingClient() : client(false, kGfxCreateNoRealDevice)
    {
        client.LinkRealDevice(nullptr);
        EXPECT_TRUE(client.BeginRecording());
    }
    ~RecordingClient() { client.EndRecording(nullptr, nullptr); }
    const uint8_t* Bytes() { return static_cast<const uint8_t*>(client.GetCommandStream().GetBuffer()); }
    uint32_t Size() { return client.GetCommandStream().GetAllocatedSize(); }
    GfxDeviceClient client;
};
}

TEST(ThreadedStreamTest, CommandsAreFramedAsTheTableSays)
{
    RecordingClient r;
    GfxDeviceClient& c = r.client;
    const GfxStencilStateDesc stencil = {1, 0xFF, 0xFF, 3, 0, 0, 0, 3, 0, 0, 0, 0};
    const DeviceStencilState* entry = c.CreateStencilState(stencil);  // 10011 + ref: 0..16
    c.SetStencilState(entry, 7);                                         // 16: code, 24: ref, 32: ref value
    c.Clear(3, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), 1.0f, 2);          // 36: code, 40..68 record
    c.SetTextureName(42, "");                                            // 68: code, 72 head, 80 text
    GfxBuffer* ib = c.CreateIndexBuffer();                               // 84: code, 88 ref
    GfxBuffer* vb = c.CreateVertexBuffer();                              // 96: code, 104 ref
    VertexChannelLayout layout{};
    layout.channels[0] = ChannelInfo{0, 0, 0, 3};
    VertexDeclaration* declaration = c.GetVertexDeclaration(layout);     // 112: code, 120 ref, 128..160 layout
    const VertexStreamSource streams[2] = {{vb, 12}, {nullptr, 0}};
    const DrawBuffersRange ranges[2] = {{0, 0, 3, 0, 0, 3, 0}, {1, 6, 4, 0, 0, 4, 9}};
    VertexChannelBindings bindings;
    bindings.Clear();
    bindings.Bind(0, 0);
    c.DrawBuffers(ib, streams, 2, ranges, 2, declaration, bindings);     // 160: code, 168..232 record, 232..264 streams, 264..320 ranges

    const uint8_t* b = r.Bytes();
    EXPECT_EQ(U32(b, 0), 10011u);
    EXPECT_EQ(U64(b, 8), reinterpret_cast<uint64_t>(entry));
    EXPECT_EQ(U32(b, 16), 10015u);  // 4 bytes of padding follow: the reference is 8-aligned
    EXPECT_EQ(U64(b, 24), reinterpret_cast<uint64_t>(entry));
    EXPECT_EQ(U32(b, 32), 7u);
    EXPECT_EQ(U32(b, 36), 10004u);
    EXPECT_EQ(U32(b, 40), 3u);
    EXPECT_EQ(F32(b, 44), 0.25f);
    EXPECT_EQ(F32(b, 48), 0.5f);
    EXPECT_EQ(F32(b, 52), 0.75f);
    EXPECT_EQ(F32(b, 56), 1.0f);
    EXPECT_EQ(F32(b, 60), 1.0f);
    EXPECT_EQ(U32(b, 64), 2u);
    EXPECT_EQ(U32(b, 68), 10156u);
    EXPECT_EQ(U32(b, 72), 42u);
    EXPECT_EQ(U32(b, 76), 1u);  // text length plus one
    EXPECT_EQ(b[80], 0);        // the empty text: its zero byte, padded to 4
    EXPECT_EQ(U32(b, 84), 10095u);
    EXPECT_EQ(U64(b, 88), reinterpret_cast<uint64_t>(ib));
    EXPECT_EQ(U32(b, 96), 10096u);
    EXPECT_EQ(U64(b, 104), reinterpret_cast<uint64_t>(vb));
    EXPECT_EQ(U32(b, 112), 10100u);
    EXPECT_EQ(U64(b, 120), reinterpret_cast<uint64_t>(declaration));
    EXPECT_EQ(b[131], 3);  // channel 0's dimension
    EXPECT_EQ(U32(b, 160), 10101u);
    EXPECT_EQ(U64(b, 168), reinterpret_cast<uint64_t>(ib));
    EXPECT_EQ(U32(b, 176), 2u);
    EXPECT_EQ(U32(b, 180), 2u);
    EXPECT_EQ(U64(b, 184), reinterpret_cast<uint64_t>(declaration));
    EXPECT_EQ(U32(b, 192), 1u);   // bindings: target mask
    EXPECT_EQ(U64(b, 232), reinterpret_cast<uint64_t>(vb));
    EXPECT_EQ(U32(b, 240), 12u);
    EXPECT_EQ(U64(b, 248), 0u);
    EXPECT_EQ(U32(b, 264), 0u);   // first range: topology 0
    EXPECT_EQ(U32(b, 272), 3u);
    EXPECT_EQ(U32(b, 292), 1u);   // second range starts at 264 + 28
    EXPECT_EQ(U32(b, 296), 6u);
    EXPECT_EQ(U32(b, 316), 9u);
    EXPECT_EQ(r.Size(), 320u);

    // Deletion is the worker's; without one the proxies are freed here.
    c.DeleteBuffer(ib);
    c.DeleteBuffer(vb);
    PALVO_DELETE(static_cast<ThreadedBuffer*>(ib), kMemGfxThread);
    PALVO_DELETE(static_cast<ThreadedBuffer*>(vb), kMemGfxThread);
}

TEST(ThreadedStreamTest, ComputeDataIsAlwaysChunked)
{
    RecordingClient r;
    std::vector<uint8_t> data(10000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    r.client.SetComputeBufferData(5, data.data(), data.size());
    const uint8_t* b = r.Bytes();
    EXPECT_EQ(U32(b, 0), 10129u);
    EXPECT_EQ(U32(b, 4), 5u);
    EXPECT_EQ(U64(b, 8), 10000u);
    EXPECT_EQ(U32(b, 16), 10000u);  // size word
    EXPECT_EQ(0, std::memcmp(b + 20, data.data(), 4096));
    EXPECT_EQ(U32(b, 4116), 1234u);
    EXPECT_EQ(0, std::memcmp(b + 4120, data.data() + 4096, 4096));
    EXPECT_EQ(U32(b, 8216), 1234u);
    EXPECT_EQ(0, std::memcmp(b + 8220, data.data() + 8192, 1808));
    EXPECT_EQ(U32(b, 10028), 1234u);
    EXPECT_EQ(r.Size(), 10032u);
}

TEST(ThreadedStreamTest, RecordingKeepsLargePayloadsInline)
{
    RecordingClient r;
    const size_t size = GfxDeviceClient::kRingSize / 2 + 1;
    std::vector<uint8_t> data(size, 0x5A);
    data[size - 1] = 0x77;
    r.client.UploadTexture2D(3, 2, data.data(), size, 4, 4, 1, 1, 0, 0, 0);
    const uint8_t* b = r.Bytes();
    EXPECT_EQ(U32(b, 0), 10061u);
    EXPECT_EQ(U32(b, 12), static_cast<uint32_t>(size));
    EXPECT_EQ(b[44], 0x5A);  // inline right after the 40-byte record: no size word, no chunks
    EXPECT_EQ(b[44 + size - 1], 0x77);
    EXPECT_EQ(r.Size(), 44u + ((size + 3) & ~size_t{3}));
}

// The live ring: half the ring inline, one byte more in chunks. The client has no worker, so the
// bytes stay where they were written.
TEST(ThreadedStreamTest, PayloadsAboveHalfTheRingAreChunked)
{
    const uint32_t half = GfxDeviceClient::kRingSize / 2;
    for (uint32_t size : {half, half + 1})
    {
        GfxDeviceClient client(true, kGfxCreateNoRealDevice);
        GfxBuffer* buffer = client.CreateVertexBuffer();  // 0: code, 8: ref
        std::vector<uint8_t> data(size, 0x11);
        data[0] = 0xAB;
        client.UpdateBuffer(buffer, 0, 0, size, data.data(), 0);  // 16: code, 24..56 record
        const uint8_t* b = static_cast<const uint8_t*>(client.GetCommandStream().GetBuffer());
        ASSERT_EQ(U32(b, 16), 10098u);
        EXPECT_EQ(U64(b, 40), size);
        if (size == half)
        {
            EXPECT_EQ(b[56], 0xAB);
            EXPECT_EQ(client.GetCommandStream().GetWritePosition(), 56u + half);
        }
        else
        {
            EXPECT_EQ(U32(b, 56), size);  // size word, then 4,096-byte chunks each with its marker
            EXPECT_EQ(b[60], 0xAB);
            EXPECT_EQ(U32(b, 60 + 4096), 1234u);
            const uint32_t chunks = (size + 4095) / 4096;
            EXPECT_EQ(client.GetCommandStream().GetWritePosition(), 60u + (chunks - 1) * 4100u + 4u + 4u);
        }
        client.DeleteBuffer(buffer);
        PALVO_DELETE(static_cast<ThreadedBuffer*>(buffer), kMemGfxThread);
    }
}

TEST(ThreadedStreamTest, AnItemThatDoesNotFitTheRingEndStartsAtOffsetZero)
{
    CommandStreamBuffer ring(CommandStreamBuffer::kModeRing, 64);
    for (uint32_t i = 0; i < 15; ++i)
        ring.WriteItem<uint32_t>(i);
    ring.WriteSubmitData();
    for (uint32_t i = 0; i < 15; ++i)
        EXPECT_EQ(ring.ReadItem<uint32_t>(), i);
    ring.ReadReleaseData();

    ring.WriteItem<uint32_t>(10001);                  // the ring's last 4 bytes
    ring.WriteItem<uint64_t>(0x1122334455667788ull);  // does not fit: offset 0
    ring.WriteSubmitData();
    const uint8_t* b = static_cast<const uint8_t*>(ring.GetBuffer());
    EXPECT_EQ(U32(b, 60), 10001u);
    EXPECT_EQ(U64(b, 0), 0x1122334455667788ull);
    EXPECT_EQ(ring.ReadItem<uint32_t>(), 10001u);
    EXPECT_EQ(ring.ReadItem<uint64_t>(), 0x1122334455667788ull);
    EXPECT_EQ(ring.GetReadPosition(), 8u);
}

TEST(ThreadedStreamTest, OnlyThePresentWithNoneOutstandingAsksForTheSignal)
{
    GfxDeviceClient client(true, kGfxCreateNoRealDevice);
    client.PresentFrame();
    client.PresentFrame();
    const uint8_t* b = static_cast<const uint8_t*>(client.GetCommandStream().GetBuffer());
    EXPECT_EQ(U32(b, 0), 10070u);
    EXPECT_EQ(b[4], 1);  // none was outstanding
    EXPECT_EQ(b[5], 0);  // no surface
    EXPECT_EQ(U32(b, 8), 1u);
    EXPECT_EQ(U32(b, 12), 10070u);
    EXPECT_EQ(b[16], 0);
    EXPECT_EQ(U32(b, 20), 2u);
    EXPECT_EQ(client.GetCommandStream().GetWritePosition(), 24u);
}
