/*
 * Collects vertices one call at a time and draws them in batches. ImmediateBegin picks the
 * bindings and opens a buffer, the attribute calls edit the current vertex, and ImmediateVertex
 * copies that vertex into the buffer. Flush draws the batch when it fills or when ImmediateEnd is
 * called. All of them share the device's ImmediateModeData, whose writePointer doubles as the open
 * flag: while it is null, vertices are dropped and Flush does nothing. Attributes have to be set
 * after ImmediateBegin, which resets them.
 */
#include "Runtime/Graphics/ImmediateMode.h"

#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GfxResources.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/DynamicVBO.h"
#include "Runtime/Graphics/MeshVertexFormat.h"
#include "Runtime/Graphics/VertexData.h"

namespace
{
constexpr uint32_t kBufferBytes = ImmediateModeData::kMaxVertices * ImmediateModeData::kVertexSize;  // 67584

// The offsets have to match ImmediateModeVertex, since vertices are copied into the buffer as raw
// bytes.
VertexChannelLayout ImmediateVertexLayout()
{
    VertexChannelLayout layout = {};
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelNormal] = ChannelInfo{0, 12, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelColor] = ChannelInfo{0, 24, kChannelFormatFloat, 4};
    // Units start at bytes 40, 52, 64 and 76; the last ends at 88, the vertex size.
    for (int unit = 0; unit < 4; ++unit)
        layout.channels[kShaderChannelTexCoord0 + unit] = ChannelInfo{0, static_cast<uint8_t>(40 + 12 * unit), kChannelFormatFloat, 3};
    return layout;
}

// Regular dodecahedron: unit directions of its vertices and its faces in drawing order.
const float kDodecahedronDirections[20][3] = {
    {0.607f, 0.0f, 0.795f},    {0.188f, 0.577f, 0.795f},   {-0.491f, 0.357f, 0.795f},  {-0.491f, -0.357f, 0.795f},
    {0.188f, -0.577f, 0.795f}, {0.982f, 0.0f, 0.188f},     {0.795f, 0.577f, -0.188f},  {0.304f, 0.934f, 0.188f},
    {-0.304f, 0.934f, -0.188f}, {-0.795f, 0.577f, 0.188f}, {-0.982f, 0.0f, -0.188f},   {-0.795f, -0.577f, 0.188f},
    {-0.304f, -0.934f, -0.188f}, {0.304f, -0.934f, 0.188f}, {0.795f, -0.577f, -0.188f}, {0.491f, 0.357f, -0.795f},
    {-0.188f, 0.577f, -0.795f}, {-0.607f, 0.0f, -0.795f},  {-0.188f, -0.577f, -0.795f}, {0.491f, -0.357f, -0.795f},
};
const uint8_t kDodecahedronFaces[12][5] = {
    {0, 1, 2, 3, 4},     {0, 5, 6, 7, 1},     {1, 7, 8, 9, 2},      {2, 9, 10, 11, 3},    {3, 11, 12, 13, 4},   {4, 13, 14, 5, 0},
    {15, 16, 8, 7, 6},   {16, 17, 10, 9, 8},  {17, 18, 12, 11, 10}, {18, 19, 14, 13, 12}, {19, 15, 6, 5, 14},  {15, 19, 18, 17, 16},
};
// Scales the unit directions so that the faces, not the corners, lie at distance size from the
// centre: the first face has z = 0.795, and 0.795 * 1.258 is about 1.
constexpr float kDodecahedronCircumradius = 1.258408f;

// Cube corners as signs, quad by quad.
const int8_t kCubeCorners[24][3] = {
    {1, -1, -1},  {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1},  {-1, -1, 1}, {1, -1, 1},  {1, 1, 1},   {-1, 1, 1},
    {-1, 1, -1},  {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1},  {1, -1, -1}, {1, 1, -1},  {1, 1, 1},   {1, -1, 1},
    {-1, -1, -1}, {1, -1, -1},  {1, -1, 1},  {-1, -1, 1}, {1, 1, -1},  {-1, 1, -1}, {-1, 1, 1},  {1, 1, 1},
};
}

// Incomplete primitives are dropped: 7 vertices make 2 triangles. The strip cases test count first
// so that the unsigned subtraction cannot wrap. An unknown kind gives 0, which makes Flush skip
// the draw.
uint32_t GetImmediatePrimitiveCount(int32_t kind, uint32_t count)
{
    switch (kind)
    {
        case kPrimitiveTriangles: return count / 3;
        case kPrimitiveTriangleStrip: return count >= 2 ? count - 2 : 0;
        case kPrimitiveQuads: return count / 4;
        case kPrimitiveLines: return count / 2;
        case kPrimitiveLineStrip: return count >= 1 ? count - 1 : 0;
        case kPrimitivePoints: return count;
        default: return 0;
    }
}

ImmediateModeData::ImmediateModeData(GfxDevice* owner, bool dynamicBuffer, bool alternativeBindings)
    : device(owner), vertexFormat(nullptr), vertexBuffer(nullptr), quadIndexBuffer(nullptr), writePointer(nullptr), primitiveKind(0), count(0),
      useDynamicBuffer(dynamicBuffer)
{
    ResetCurrentVertex();
    saved = current;
    activeBindings.Clear();
    defaultBindings.Clear();
    // Source channel -> shader input: position, normal, colour, then texture coordinates 0-3.
    static const int kDefault[7] = {0, 2, 1, 4, 5, 6, 7};
    static const int kAlternative[7] = {12, 13, 14, 15, 16, 17, 18};
    const int* targets = alternativeBindings ? kAlternative : kDefault;
    for (int channel = 0; channel < 7; ++channel)
        defaultBindings.Bind(channel, targets[channel]);
    // The device's own format: declarations come from the device that owns this data.
    vertexFormat = PALVO_NEW(MeshVertexFormat, kMemGfxDevice, 1u, ImmediateVertexLayout(), true, owner);
}

// The buffers are released through the device, so it must still be usable here. Either may be
// null, as both are created on first need.
ImmediateModeData::~ImmediateModeData()
{
    PALVO_DELETE(vertexFormat, kMemGfxDevice);
    if (vertexBuffer != nullptr)
        device->DeleteBuffer(vertexBuffer);
    if (quadIndexBuffer != nullptr)
        device->DeleteBuffer(quadIndexBuffer);
}

// Opaque white with everything else zero, so vertices given no colour come out white.
void ImmediateModeData::ResetCurrentVertex()
{
    std::memset(&current, 0, sizeof(current));
    for (float& c : current.color)
        c = 1.0f;
}

// The caller sets primitiveKind first, because the dynamic path hands it to GetChunk. Room for all
// 768 vertices is requested up front, as the final count is not known yet. On failure writePointer
// stays null and later vertices are ignored.
bool ImmediateModeData::BeginWrite()
{
    if (useDynamicBuffer)
    {
        chunk = DynamicVBOChunkHandle{};
        if (device->GetDynamicVBO().GetChunk(kVertexSize, kMaxVertices, 0, primitiveKind, chunk))
            writePointer = static_cast<uint8_t*>(chunk.vbPtr);
        else
            writePointer = nullptr;
    }
    else
    {
        writePointer = vertexBuffer != nullptr ? static_cast<uint8_t*>(device->BeginBufferWrite(vertexBuffer, 0, 0)) : nullptr;
    }
    return writePointer != nullptr;
}

void ImmediateModeData::Flush()
{
    if (writePointer == nullptr)
        return;
    const uint32_t primitives = GetImmediatePrimitiveCount(primitiveKind, static_cast<uint32_t>(count));
    VertexDeclaration* declaration = vertexFormat->GetVertexDeclaration(activeBindings.sourceMask);
    if (useDynamicBuffer)
    {
        DynamicVBO& vbo = device->GetDynamicVBO();
        // The chunk is released with the real vertex count before it is drawn, and also when there
        // are too few vertices to draw, so an opened chunk does not stay open.
        vbo.ReleaseChunk(chunk, static_cast<uint32_t>(count), 0);
        if (primitives >= 1)
            vbo.DrawChunk(chunk, activeBindings, vertexFormat->GetChannelMask(), declaration, nullptr);
        chunk = DynamicVBOChunkHandle{};
    }
    else
    {
        // Just the filled part is reported as written: 10 vertices are 880 bytes.
        device->EndBufferWrite(vertexBuffer, static_cast<size_t>(count) * kVertexSize);
        if (primitives >= 1)
        {
            DrawBuffersRange range = {primitiveKind, 0, 0, 0, 0, static_cast<uint32_t>(count), 0};
            GfxBuffer* indices = nullptr;
            // Without native quads, each quad is drawn as two indexed triangles.
            if (primitiveKind == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuad)
            {
                // Built once for a full buffer of 192 quads and reused by later flushes, which
                // draw a prefix of it. The highest index is 767, well within 16 bits.
                if (quadIndexBuffer == nullptr)
                {
                    quadIndexBuffer = device->CreateIndexBuffer();
                    uint16_t quadIndices[kQuadCount * 6];
                    for (int q = 0; q < kQuadCount; ++q)
                    {
                        const uint16_t b = static_cast<uint16_t>(4 * q);
                        // Quad 1 has b = 4 and gives 5, 6, 4 and 6, 7, 4. Both triangles keep the
                        // winding of the quad's corners.
                        const uint16_t six[6] = {static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2), b,
                                                 static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3), b};
                        std::memcpy(quadIndices + 6 * q, six, sizeof(six));
                    }
                    if (quadIndexBuffer != nullptr)
                        device->UpdateBuffer(quadIndexBuffer, GfxBuffer::kUsageStatic, 0, sizeof(quadIndices), quadIndices, 0);
                }
                indices = quadIndexBuffer;
                range.topology = kPrimitiveTriangles;
                // Dividing first discards a partial quad: 10 vertices give 2 quads and 12 indices.
                range.indexCount = static_cast<uint32_t>(count / 4 * 6);
            }
            const VertexStreamSource stream = {vertexBuffer, static_cast<uint32_t>(kVertexSize)};
            device->DrawBuffers(indices, &stream, 1, &range, 1, declaration, activeBindings);
        }
    }
    // Marks the collection closed; until then ImmediateBegin refuses to start another primitive.
    writePointer = nullptr;
    count = 0;
}

// --- The device operations ---

void GfxDevice::ImmediateBegin(int primitiveKind, const VertexChannelBindings* bindings)
{
    ImmediateModeData* data = m_ImmediateMode;
    // A second begin without an end is ignored, and the open primitive keeps its kind and
    // bindings.
    if (data == nullptr || data->writePointer != nullptr)
        return;
    // The private vertex buffer is made on first use and kept for later primitives.
    if (!data->useDynamicBuffer && data->vertexBuffer == nullptr)
    {
        data->vertexBuffer = CreateVertexBuffer();
        if (data->vertexBuffer != nullptr)
            UpdateBuffer(data->vertexBuffer, GfxBuffer::kUsageDynamic, 1, kBufferBytes, nullptr, 0);
    }
    // The bindings are copied, so the caller's object need not outlive this call.
    data->activeBindings = bindings != nullptr ? *bindings : data->defaultBindings;
    data->primitiveKind = primitiveKind;
    data->count = 0;
    data->BeginWrite();
    data->ResetCurrentVertex();
}

void GfxDevice::ImmediateVertex(float x, float y, float z)
{
    ImmediateModeData* data = m_ImmediateMode;
    if (data == nullptr || data->writePointer == nullptr)
        return;
    ImmediateModeVertex& current = data->current;
    current.position[0] = x;
    current.position[1] = y;
    current.position[2] = z;
    // The whole current vertex is copied, so normal, colour and texture coordinates carry over to
    // following vertices until they are changed.
    std::memcpy(data->writePointer, &current, sizeof(current));
    data->writePointer += sizeof(current);
    ++data->count;
    const bool strip = data->primitiveKind == kPrimitiveTriangleStrip;
    // At count 767 this is the next-to-last vertex the buffer will hold. A strip needs it again
    // after the flush, when the old buffer can no longer be read.
    if (data->count == ImmediateModeData::kMaxVertices - 1 && strip)
        data->saved = current;
    // 768 divides by 2, 3 and 4, so a full buffer does not split a line, triangle or quad. It is
    // also even, so a continued strip keeps its winding: the full buffer draws triangles 0 to 765,
    // and triangle 766 becomes triangle 0 of the next. If the strip ends right here, the two
    // carried vertices make no primitive and nothing is drawn twice.
    if (data->count == ImmediateModeData::kMaxVertices)
    {
        data->Flush();
        // A strip goes on seamlessly from its last two vertices; other kinds start empty.
        if (data->BeginWrite() && strip)
        {
            std::memcpy(data->writePointer, &data->saved, sizeof(current));
            std::memcpy(data->writePointer + sizeof(current), &current, sizeof(current));
            data->writePointer += 2 * sizeof(current);
            data->count = 2;
        }
    }
}

void GfxDevice::ImmediateNormal(float x, float y, float z)
{
    if (m_ImmediateMode == nullptr)
        return;
    float* n = m_ImmediateMode->current.normal;
    n[0] = x;
    n[1] = y;
    n[2] = z;
}

void GfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    if (m_ImmediateMode == nullptr)
        return;
    float* c = m_ImmediateMode->current.color;
    c[0] = r;
    c[1] = g;
    c[2] = b;
    c[3] = a;
}

void GfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    for (int unit = 0; unit < 4; ++unit)
        ImmediateTexCoord(unit, x, y, z);
}

void GfxDevice::ImmediateTexCoord(int unit, float x, float y, float z)
{
    // Units outside 0 to 3 are ignored, which keeps the write inside texCoords.
    if (m_ImmediateMode == nullptr || unit < 0 || unit > 3)
        return;
    float* t = m_ImmediateMode->current.texCoords[unit];
    t[0] = x;
    t[1] = y;
    t[2] = z;
}

void GfxDevice::ImmediateEnd()
{
    if (m_ImmediateMode != nullptr)
        m_ImmediateMode->Flush();
}

// Call it outside an open begin and end pair; otherwise the inner begin is ignored and the shape's
// vertices join the open primitive. A colour set beforehand has no effect, since ImmediateBegin
// resets it to white.
void GfxDevice::ImmediateShape(float x, float y, float z, float size, int shape)
{
    if (shape == 0)
    {
        ImmediateBegin(kPrimitiveQuads, nullptr);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        // The corners are signs, so size is half the edge: size 2 at x = 5 spans 3 to 7.
        for (const int8_t* s : kCubeCorners)
            ImmediateVertex(x + size * s[0], y + size * s[1], z + size * s[2]);
        ImmediateEnd();
    }
    else if (shape == 1)
    {
        const float radius = kDodecahedronCircumradius * size;
        auto vertex = [&](int k) {
            const float* d = kDodecahedronDirections[k];
            ImmediateVertex(x + radius * d[0], y + radius * d[1], z + radius * d[2]);
        };
        ImmediateBegin(kPrimitiveTriangles, nullptr);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        for (const uint8_t* face : kDodecahedronFaces)
        {
            // Splits each pentagon into a fan around its first corner: 0, 1, 2, 3, 4 becomes 0 1
            // 2, 0 2 3 and 0 3 4. Twelve faces make 108 vertices, which fit in one buffer.
            for (int fan = 1; fan <= 3; ++fan)
            {
                vertex(face[0]);
                vertex(face[fan]);
                vertex(face[fan + 1]);
            }
        }
        ImmediateEnd();
    }
    else
    {
        LogDebugMessage("Unknown ImmediateShape", 0, __FILE__, __LINE__, kLogError, 0, 0);
    }
}
