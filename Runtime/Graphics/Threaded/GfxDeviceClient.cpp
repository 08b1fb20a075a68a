/*
 * Turns graphics calls into commands for a render thread, or passes them straight to a real device
 * on the calling thread. Most methods first update a cached client value, then test m_Serialize
 * (some test m_Threaded or UsesStreamAlways()) to choose between writing to m_Stream and calling
 * m_RealDevice. m_Stream points at context 0, the live ring, or at context 1 while a display list
 * is recorded. Objects handed to callers are client proxies whose link to the real object may be
 * filled in later, when the command is played. LinkRealDevice has to run before the worker thread
 * starts, and AcquireThreadOwnership and ReleaseThreadOwnership must be called in pairs.
 */
#include "Runtime/Graphics/Threaded/GfxDeviceClient.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Graphics/GeometryJobs.h"
#include "Runtime/Graphics/GfxDeviceCreation.h"
#include "Runtime/Graphics/GpuProgram.h"
#include "Runtime/Graphics/GpuProgramParameters.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/Threaded/GfxCommands.h"
#include "Runtime/Graphics/Threaded/GfxDeviceWorker.h"
#include "Runtime/Graphics/Threaded/ThreadedDisplayList.h"
#include "Runtime/Graphics/Threaded/ThreadedDynamicVBO.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Graphics/DynamicVBO.h"
#include "Runtime/Graphics/ComputeKernel.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Graphics/VozoreVarSubProgram.h"

namespace
{
// Copies the matrix by value into a plain record, so the caller may change its matrix as soon as
// the command is written.
GfxCmdMatrix ToItem(const Matrix4x4f& m)
{
    GfxCmdMatrix item;
    std::memcpy(item.m, m.GetPtr(), sizeof(item.m));
    return item;
}

// Makes a client surface in raw aligned memory that the caller owns. No constructor runs, so the
// memory goes back through PALVO_FREE and not PALVO_DELETE.
ClientRenderSurface* NewClientSurface(bool color)
{
    ClientRenderSurface* surface = static_cast<ClientRenderSurface*>(PALVO_MALLOC_ALIGNED(kMemGfxDevice, sizeof(ClientRenderSurface), 16));
    // Zeroing gives a null real link, usage 0 and a size of 0 by 0. GetActiveRenderTargetWidth and
    // GetActiveRenderTargetHeight take a size of 0 as the cue to ask the linked real surface.
    std::memset(static_cast<void*>(surface), 0, sizeof(ClientRenderSurface));
    surface->samples = 1;
    surface->dim = kTexDim2D;
    surface->colorSurface = color ? 1 : 0;
    return surface;
}

// Unchecked downcast. It holds for surfaces made by NewClientSurface; a surface that belongs to
// the real device must not be passed, since the usage and real fields are reached through this
// type.
ClientRenderSurface* Client(RenderSurfaceBase* surface) { return static_cast<ClientRenderSurface*>(surface); }
}

// Writes one command to whatever stream m_Stream names at the moment, which is how the same method
// serves both live playback and recording. It does not submit: a caller that wants the reader to
// see the command now has to call Submit itself.
template<uint32_t Code, class... Args>
void GfxDeviceClient::Write(const Args&... args)
{
    WriteGfxCommand<Code>(*m_Stream, args...);
}

// Sets up streams, tables and placeholder surfaces without touching a real device. A threaded
// client serializes from its first call on; an unthreaded one starts out calling directly.
GfxDeviceClient::GfxDeviceClient(bool threaded, uint32_t flags) : m_Flags(flags), m_Threaded(threaded), m_Serialize(threaded)
{
    // The three tables get placeholder descriptions here and null real pointers. LinkRealDevice
    // later writes the field that depends on the index and creates the real states, so the entry
    // addresses are fixed before any device exists.
    for (int i = 0; i < 16; ++i)
        m_PrebuiltBlend[i] = ClientBlendStateEntry{{15, 1, 0, 1, 0, 0, 0, {0, 0}}, 0, nullptr};
    for (int i = 0; i < 18; ++i)
        m_PrebuiltDepth[i] = ClientDepthStateEntry{{1, 2}, {}, nullptr};
    for (int i = 0; i < 3; ++i)
        m_PrebuiltRaster[i] = ClientRasterStateEntry{{2, 0, 0.0f}, 0, nullptr};
    m_Contexts[0] = PALVO_NEW(DisplayListContext, kMemGfxThread);
    m_Contexts[1] = PALVO_NEW(DisplayListContext, kMemGfxThread);
    // The ring is created just for a threaded client, because an unthreaded one has m_Serialize
    // false outside a recording. Context 1 is growable and is set up in both cases, since either
    // kind of client can record a display list.
    if (threaded)
        m_Contexts[0]->stream->Create(CommandStreamBuffer::kModeRing, kRingSize);
    m_Contexts[1]->stream->Create(CommandStreamBuffer::kModeGrowable, 0);
    // Commands go to the live stream until BeginRecording redirects this pointer.
    m_Stream = m_Contexts[0]->stream;
    m_WorldMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    for (int i = 0; i < 3; ++i)
        m_BuiltinParamValues.GetMatrix(i).SetIdentity();
    // An unthreaded client gets a worker too, because CreateThreadedClientGfxDevice starts the
    // real device through it. With either of these flags m_Worker stays null, which is why its
    // users test it first.
    if ((flags & (kGfxCreateNoRealDevice | kGfxCreateKeepCurrent)) == 0)
        m_Worker = PALVO_NEW(GfxDeviceWorker, kMemGfxThread, kPlaybackLevels, m_Contexts[0]->stream);
    // These two surfaces stand for the back buffer on the client side. Their real links stay null
    // until LinkRealDevice, and they are the active targets until the first SetRenderTargets.
    m_ClientBackBufferColor = NewClientSurface(true);
    m_ClientBackBufferColor->backBuffer = 1;
    m_ClientBackBufferDepth = NewClientSurface(false);
    m_ClientBackBufferDepth->backBuffer = 1;
    m_BackBufferColor = m_ClientBackBufferColor;
    m_BackBufferDepth = m_ClientBackBufferDepth;
    m_ActiveColor[0] = m_ClientBackBufferColor;
    m_ActiveDepth = m_ClientBackBufferDepth;
}

// Shuts down in dependency order: client resources first, then the worker, then the streams it
// reads, and last the state entries and surfaces that commands may point to.
GfxDeviceClient::~GfxDeviceClient()
{
    // Both calls come before the quit command, so that anything they write to the stream is still
    // ahead of it.
    CleanupSharedBuffers();
    ReleaseDynamicVBO();
    if (m_Threaded && m_RealDevice != nullptr)
    {
        // If a recording is still open, m_Stream points at the recorded list, and the quit command
        // would land there instead of reaching the worker.
        m_Stream = m_Contexts[0]->stream;
        Write<kGfxCmdQuit>();
        Submit();
        // Waiting here keeps the worker from reading streams, entries and surfaces that the lines
        // below free. A client with kGfxCreateKeepCurrent skips the wait.
        if ((m_Flags & kGfxCreateKeepCurrent) == 0 && m_Worker != nullptr)
            m_Worker->WaitForCompletion();
    }
    m_VertexDeclarations.Clear();
    // The worker was constructed with context 0's stream, so it has to go before the contexts do.
    if (m_Worker != nullptr)
        PALVO_DELETE(m_Worker, kMemGfxThread);
    PALVO_DELETE(m_Contexts[0], kMemGfxThread);
    PALVO_DELETE(m_Contexts[1], kMemGfxThread);
    // The four maps own their entries through plain pointers. The prebuilt entries are members of
    // the client and are not in these maps, so nothing is deleted twice.
    for (auto& e : m_BlendMap)
        PALVO_DELETE(e.second, kMemGfxDevice);
    for (auto& e : m_DepthMap)
        PALVO_DELETE(e.second, kMemGfxDevice);
    for (auto& e : m_StencilMap)
        PALVO_DELETE(e.second, kMemGfxDevice);
    for (auto& e : m_RasterMap)
        PALVO_DELETE(e.second, kMemGfxDevice);
    PALVO_FREE(kMemGfxDevice, m_ClientBackBufferColor);
    PALVO_FREE(kMemGfxDevice, m_ClientBackBufferDepth);
    // The pointers to the back-buffer surfaces are cleared so that code running later in
    // destruction does not see freed memory.
    m_BackBufferColor = m_BackBufferDepth = nullptr;
}

// Returns the ring itself even during a recording, unlike m_Stream, which then names the recorded
// list.
CommandStreamBuffer* GfxDeviceClient::GetLiveStream() const { return m_Contexts[0]->stream; }

// Attaches the real device and copies the values that the client answers from its own cache. It
// calls the device directly to create states, so it must run while the calling thread still drives
// the device.
void GfxDeviceClient::LinkRealDevice(GfxDevice* real)
{
    m_RealDevice = real;
    // A client without a device gets fixed answers. The prebuilt state entries then keep null real
    // pointers.
    if (real == nullptr)
    {
        m_Renderer = 0;
        m_DeviceSetting = 1;
        m_FrameValue = 0;
        return;
    }
    m_Renderer = real->GetRenderer();
    m_DeviceSetting = real->GetDeviceSetting();
    m_DeviceMode = real->GetDeviceMode();
    m_FrameValue = real->GetFrameValue();
    // From here on a command that names a client back-buffer surface can be mapped to the device's
    // own surface.
    m_ClientBackBufferColor->real = real->GetBackBufferColorSurface();
    m_ClientBackBufferDepth->real = real->GetBackBufferDepthSurface();
    for (int i = 0; i < 3; ++i)
    {
        // The table index is the cull mode itself, which is how CreateRasterState finds an entry
        // without a search.
        m_PrebuiltRaster[i].desc.cullMode = i;
        m_PrebuiltRaster[i].real = real->CreateRasterState(m_PrebuiltRaster[i].desc);
    }
    for (int i = 0; i < 18; ++i)
    {
        // The index packs both fields as 9 * depthWrite + depthFunc. Entry 13, for instance,
        // becomes depthWrite 1 and depthFunc 4, and CreateDepthState computes 9 * 1 + 4 = 13 for
        // the same pair. Both places have to change together.
        m_PrebuiltDepth[i].desc = GfxDepthStateDesc{static_cast<uint8_t>(i / 9), static_cast<uint8_t>(i % 9)};
        m_PrebuiltDepth[i].real = real->CreateDepthState(m_PrebuiltDepth[i].desc);
    }
    for (int i = 0; i < 16; ++i)
    {
        // The index is the write mask, 0 to 15. The other fields keep the constructor's values,
        // which must agree with kPrebuiltPattern in CreateBlendState.
        m_PrebuiltBlend[i].desc.renderTargetWriteMask = static_cast<uint32_t>(i);
        m_PrebuiltBlend[i].real = real->CreateBlendState(m_PrebuiltBlend[i].desc);
    }
}

// Blocks until the worker has caught up, and does nothing without a worker. Callers submit first,
// because a command that was not published could not be finished by the worker.
void GfxDeviceClient::WaitForWorker()
{
    if (m_Worker != nullptr)
        m_Worker->WaitForCompletion();
}

// Guards operations that need their answer before returning. Their commands carry addresses of the
// caller's locals or buffers, and a recorded command would run later, possibly more than once,
// when those addresses mean nothing. Returns true when the caller has to give up, after logging
// for example "ReadbackImage cannot be used while a display list is recorded".
bool GfxDeviceClient::RefuseWhileRecording(const char* operation)
{
    if (!m_IsRecording)
        return false;
    std::string message = operation;
    message += " cannot be used while a display list is recorded";
    ErrorString(message.c_str());
    return true;
}

// Flags the current context so that EndRecording plays the list once and then discards it instead
// of handing it out. Outside a recording the flag lands on context 0, which EndRecording does not
// consult.
void GfxDeviceClient::MarkNotReplayable() { GetCurrentContext().notReplayable = true; }

// Sends the bytes that belong to the command just written, in one of three forms: a bare pointer,
// chunks, or one block. The reader has to pick the same form, so the flags and size that decide it
// travel in the command's own record.
void GfxDeviceClient::WritePayload(const void* data, size_t size, bool handOver)
{
    if (handOver)
    {
        // Just the address is written here, not the size or the bytes. The block must therefore
        // stay valid and unchanged until the command has been played.
        m_Stream->WriteItem<GfxRef>(data);
        Submit();
        return;
    }
    // A payload larger than half the ring is split up. With a half capacity of 1000 bytes, 1000
    // bytes go in one block and 1001 go in chunks. While recording, the stream is growable, so the
    // size does not matter and the bytes stay in one piece.
    if (!m_IsRecording && size > m_Stream->GetHalfCapacity())
    {
        m_Stream->WriteChunked(data, size);
        return;
    }
    // Publishes the header before asking for a large block. The reserve may have to wait for room,
    // and the reader can free room just from commands it is able to see.
    Submit();
    // An empty payload reserves nothing, and memcpy is not called with a pointer that may be null.
    if (size != 0)
        std::memcpy(m_Stream->WriteReserve(static_cast<uint32_t>(size), 4), data, size);
    Submit();
}

// Writes the characters with their terminating zero, so "abc" counts as 4, and treats null as an
// empty string of length 1. The callers put the same count in their record beforehand, so both
// calculations have to stay alike.
void GfxDeviceClient::WriteText(const char* text)
{
    const uint32_t lengthPlusOne = static_cast<uint32_t>(std::strlen(text != nullptr ? text : "")) + 1;
    WriteGfxText(*m_Stream, text != nullptr ? text : "", lengthPlusOne);
}

// Tracks how the bound surfaces were used, and just while statistics are being timed. Clear passes
// 1, BeforeDrawCall passes 2, SetRenderTargets turns a nonzero value into 3 when the surface is
// unbound, and discards, presents and resets put it back to 0.
void GfxDeviceClient::SetUsageOfActiveSurfaces(uint8_t colorUsage, uint8_t depthUsage, bool color, bool depth)
{
    if (!m_Stats.IsTiming())
        return;
    // m_ActiveCount holds the count as the caller gave it, which can exceed the array, so the loop
    // needs the second bound.
    if (color)
        for (int i = 0; i < m_ActiveCount && i < RenderSurfaceSetup::kMaxColorSurfaces; ++i)
            if (m_ActiveColor[i] != nullptr)
                Client(m_ActiveColor[i])->usage = colorUsage;
    if (depth && m_ActiveDepth != nullptr)
        Client(m_ActiveDepth)->usage = depthUsage;
}

// --- Life cycle and simple state ---

void GfxDeviceClient::InvalidateState()
{
    // The cached matrices are put back to identity along with the base state, so that the getters
    // do not report values from before the reset.
    GfxDevice::InvalidateState();
    m_WorldMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    for (int i = 0; i < 3; ++i)
        m_BuiltinParamValues.GetMatrix(i).SetIdentity();
    // Sets bits 1, 2 and 4. Bits 1 and 2 make the next GetWorldViewMatrix compute its product
    // again.
    m_MatrixDirty = 7;
    if (m_Serialize)
        Write<kGfxCmdInvalidateState>();
    else
        m_RealDevice->InvalidateState();
}

void GfxDeviceClient::BeforePluginRender() {}
void GfxDeviceClient::AfterPluginRender() {}
// Asked on the calling thread, without a command or a change of ownership; 0 stands in when no
// device is linked.
int GfxDeviceClient::GetCapabilityValue() { return m_RealDevice != nullptr ? m_RealDevice->GetCapabilityValue() : 0; }

// Common body of the simple forwarding methods. "direct" is pasted as a member call on the real
// device, and the remaining arguments become the command's data, so just one of the two sets is
// evaluated. The command is not submitted. The do/while wrapper makes the macro behave as a single
// statement.
#define CLIENT_S(code, direct, ...)          \
    do                                       \
    {                                        \
        if (m_Serialize)                     \
            Write<code>(__VA_ARGS__);        \
        else if (m_RealDevice != nullptr)    \
            m_RealDevice->direct;            \
    } while (0)
// Separate form for commands without data, because a variadic macro called with nothing for its
// "..." is not portable before C++20.
#define CLIENT_S0(code, direct)              \
    do                                       \
    {                                        \
        if (m_Serialize)                     \
            Write<code>();                   \
        else if (m_RealDevice != nullptr)    \
            m_RealDevice->direct;            \
    } while (0)
// Differs from CLIENT_S in its test: UsesStreamAlways() decides instead of m_Serialize. Exchanging
// the two macros changes which calls go through the stream while this thread owns the device.
#define CLIENT_T(code, direct, ...)          \
    do                                       \
    {                                        \
        if (UsesStreamAlways())              \
            Write<code>(__VA_ARGS__);        \
        else if (m_RealDevice != nullptr)    \
            m_RealDevice->direct;            \
    } while (0)

void GfxDeviceClient::SetDeviceSetting(int value)
{
    m_DeviceSetting = value;
    CLIENT_S(kGfxCmdSetDeviceSetting, SetDeviceSetting(value), value);
}

// Bit 1 of clearFlags concerns color, bits 2 and 4 depth and stencil. A value of 5 gives 5 & 1 = 1
// and 5 & 6 = 4, so both color and depth surfaces get usage 1.
void GfxDeviceClient::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil)
{
    SetUsageOfActiveSurfaces(1, 1, (clearFlags & 1) != 0, (clearFlags & 6) != 0);
    if (m_Serialize)
    {
        Write<kGfxCmdClear>(GfxCmdClear{clearFlags, {color.r, color.g, color.b, color.a}, depth, stencil});
        Submit();
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->Clear(clearFlags, color, depth, stencil);
}

// Setting the same value again writes no command. The flag also feeds the client's own device
// projection in SetProjectionMatrix.
void GfxDeviceClient::SetInvertProjectionMatrix(bool enable)
{
    if (enable == m_InvertProjectionMatrix)
        return;
    GfxDevice::SetInvertProjectionMatrix(enable);
    CLIENT_S(kGfxCmdSetInvertProjectionMatrix, SetInvertProjectionMatrix(enable), enable);
}

void GfxDeviceClient::BlendBarrier() { CLIENT_S0(kGfxCmdBlendBarrier, BlendBarrier()); }

// --- State objects ---

const DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendStateDesc& state)
{
    // Skips the 4-byte write mask so that the 8 bytes after it can be compared in one go. This
    // depends on the layout of GfxBlendStateDesc; adding or moving a field means adjusting the
    // offset, the pattern and the constructor's table.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&state) + 4;
    static const uint8_t kPrebuiltPattern[8] = {1, 0, 1, 0, 0, 0, 0, 0};
    // The mask test also bounds the index. A mask of 7 with the pattern's bytes yields
    // &m_PrebuiltBlend[7]; a mask of 16 or more goes through the map. The returned pointer is a
    // client entry cast to the device's type, so it has meaning just for this client's own
    // methods.
    if (state.renderTargetWriteMask < 16 && std::memcmp(bytes, kPrebuiltPattern, 8) == 0)
        return reinterpret_cast<const DeviceBlendState*>(&m_PrebuiltBlend[state.renderTargetWriteMask]);
    // Equal descriptions share one entry, so creating the same state repeatedly neither allocates
    // nor writes a command again.
    auto found = m_BlendMap.find(state);
    if (found != m_BlendMap.end())
        return reinterpret_cast<const DeviceBlendState*>(found->second);
    // Allocated on its own rather than stored inside the map, so its address stays put while the
    // map grows. Callers and queued commands hold that address, and the entry lives until the
    // client is destroyed.
    ClientBlendStateEntry* entry = PALVO_NEW(ClientBlendStateEntry, kMemGfxDevice, ClientBlendStateEntry{state, 0, nullptr});
    m_BlendMap.emplace(state, entry);
    if (m_Serialize)
    {
        // The entry's address is sent and its real pointer is still null when this method returns.
        // The caller can use the state at once, because commands that set it come later in the
        // same stream.
        Write<kGfxCmdCreateBlendState>(entry);
        Submit();
    }
    else if (m_RealDevice != nullptr)
        entry->real = m_RealDevice->CreateBlendState(state);
    return reinterpret_cast<const DeviceBlendState*>(entry);
}

// Looks up the table built in LinkRealDevice with the same index formula. The largest pair,
// depthWrite 1 and depthFunc 8, gives 17, the last of the 18 entries.
const DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthStateDesc& state)
{
    // Every description within range has a prebuilt entry; others (not made by this engine) are
    // kept in the map rather than read past the table.
    if (state.depthWrite <= 1 && state.depthFunc <= 8)
        return reinterpret_cast<const DeviceDepthState*>(&m_PrebuiltDepth[9 * state.depthWrite + state.depthFunc]);
    auto found = m_DepthMap.find(state);
    if (found != m_DepthMap.end())
        return reinterpret_cast<const DeviceDepthState*>(found->second);
    ClientDepthStateEntry* entry = PALVO_NEW(ClientDepthStateEntry, kMemGfxDevice, ClientDepthStateEntry{state, {}, nullptr});
    m_DepthMap.emplace(state, entry);
    if (m_Serialize)
    {
        Write<kGfxCmdCreateDepthState>(entry);
        Submit();
    }
    else if (m_RealDevice != nullptr)
        entry->real = m_RealDevice->CreateDepthState(state);
    return reinterpret_cast<const DeviceDepthState*>(entry);
}

// Has no prebuilt table, so the first use of each description allocates an entry and creates a
// real state. Later uses are found in the map.
const DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilStateDesc& state)
{
    auto found = m_StencilMap.find(state);
    if (found != m_StencilMap.end())
        return reinterpret_cast<const DeviceStencilState*>(found->second);
    ClientStencilStateEntry* entry = PALVO_NEW(ClientStencilStateEntry, kMemGfxDevice, ClientStencilStateEntry{state, 0, nullptr});
    m_StencilMap.emplace(state, entry);
    if (m_Serialize)
    {
        Write<kGfxCmdCreateStencilState>(entry);
        Submit();
    }
    else if (m_RealDevice != nullptr)
        entry->real = m_RealDevice->CreateStencilState(state);
    return reinterpret_cast<const DeviceStencilState*>(entry);
}

// The three prebuilt states cover descriptions without depth bias. The range test on cullMode
// protects the table index; any other combination is created once and kept in the map.
const DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterStateDesc& state)
{
    if (state.depthBias == 0 && state.slopeScaledDepthBias == 0.0f && state.cullMode >= 0 && state.cullMode <= 2)
        return reinterpret_cast<const DeviceRasterState*>(&m_PrebuiltRaster[state.cullMode]);
    auto found = m_RasterMap.find(state);
    if (found != m_RasterMap.end())
        return reinterpret_cast<const DeviceRasterState*>(found->second);
    ClientRasterStateEntry* entry = PALVO_NEW(ClientRasterStateEntry, kMemGfxDevice, ClientRasterStateEntry{state, 0, nullptr});
    m_RasterMap.emplace(state, entry);
    if (m_Serialize)
    {
        Write<kGfxCmdCreateRasterState>(entry);
        Submit();
    }
    else if (m_RealDevice != nullptr)
        entry->real = m_RealDevice->CreateRasterState(state);
    return reinterpret_cast<const DeviceRasterState*>(entry);
}

// The argument must come from CreateBlendState. In stream mode the client entry itself is sent, so
// its real pointer need not be set yet. The direct path reads that pointer immediately and
// therefore does not accept null. The raster, depth and stencil setters follow the same scheme.
void GfxDeviceClient::SetBlendState(const DeviceBlendState* state)
{
    CLIENT_S(kGfxCmdSetBlendState, SetBlendState(reinterpret_cast<const ClientBlendStateEntry*>(state)->real), state);
}
void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    CLIENT_S(kGfxCmdSetRasterState, SetRasterState(reinterpret_cast<const ClientRasterStateEntry*>(state)->real), state);
}
void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    CLIENT_S(kGfxCmdSetDepthState, SetDepthState(reinterpret_cast<const ClientDepthStateEntry*>(state)->real), state);
}
void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    CLIENT_S(kGfxCmdSetStencilState, SetStencilState(reinterpret_cast<const ClientStencilStateEntry*>(state)->real, stencilRef), state, stencilRef);
}

// Keeps the bits on the client and in the current context; no command is written and the real
// device is not told here.
void GfxDeviceClient::SetStencilRefBits(int bits)
{
    m_StencilRefBits = bits;
    GetCurrentContext().stencilRefBits = bits;
}

// The cached copy changes at once, so GetSRGBWrite answers without asking the device, even while
// the command is still queued.
void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    CLIENT_S(kGfxCmdSetSRGBWrite, SetSRGBWrite(enable), enable);
}
bool GfxDeviceClient::GetSRGBWrite() { return m_SRGBWrite; }
void GfxDeviceClient::SetUserBackfaceMode(bool enable)
{
    m_UserBackfaceMode = enable;
    CLIENT_S(kGfxCmdSetUserBackfaceMode, SetUserBackfaceMode(enable), enable);
}
void GfxDeviceClient::SetForceCullMode(int mode)
{
    m_ForceCullMode = mode;
    CLIENT_S(kGfxCmdSetForceCullMode, SetForceCullMode(mode), mode);
}
void GfxDeviceClient::SetWireframe(bool wire)
{
    m_Wireframe = wire;
    CLIENT_S(kGfxCmdSetWireframe, SetWireframe(wire), wire);
}
bool GfxDeviceClient::GetWireframe() { return m_Wireframe; }

// --- Matrices ---

void GfxDeviceClient::SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType) { GfxDevice::SetWorldMatrixAndType(matrix, transformType); }

// Bit 1 marks the world matrix as changed, so the combined matrix is rebuilt when it is next asked
// for.
void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_MatrixDirty |= 1;
    m_WorldMatrix = matrix;
    CLIENT_S(kGfxCmdSetWorldMatrix, SetWorldMatrix(matrix), ToItem(matrix));
}

void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
    // Sets bits 1 and 2 together, because both the view and the world matrix change here.
    m_MatrixDirty |= 3;
    m_BuiltinParamValues.GetMatrix(0) = matrix;
    // Slot 2 becomes the device projection in slot 1 times the new view. SetProjectionMatrix does
    // not rebuild slot 2, so the product reflects a new projection after the next SetViewMatrix.
    Matrix4x4f viewProjection = m_BuiltinParamValues.GetMatrix(1);
    viewProjection *= matrix;
    m_BuiltinParamValues.GetMatrix(2) = viewProjection;
    // Setting a view discards the world matrix. Callers have to set the world matrix after the
    // view, not before it.
    m_WorldMatrix.SetIdentity();
    CLIENT_S(kGfxCmdSetViewMatrix, SetViewMatrix(matrix), ToItem(matrix));
}

// Keeps two versions: the matrix as given, for GetProjectionMatrix, and a copy in slot 1 converted
// to the device's conventions. The command carries the unconverted matrix.
void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_MatrixDirty |= 4;
    m_ProjectionMatrix = matrix;
    Matrix4x4f& device = m_BuiltinParamValues.GetMatrix(1);
    device = matrix;
    // The shared calculation, on the client: the real device may belong to the render thread.
    GfxDevice::CalculateDeviceProjectionMatrix(device, GetGraphicsCaps().usesOpenGLClipSpace, m_InvertProjectionMatrix);
    CLIENT_S(kGfxCmdSetProjectionMatrix, SetProjectionMatrix(matrix), ToItem(matrix));
}

// Computes view times world on demand. After SetProjectionMatrix alone the dirty value is 4, and 4
// & 3 is 0, so the cached product is returned. The reference points at a member and changes with
// later calls.
const Matrix4x4f& GfxDeviceClient::GetWorldViewMatrix()
{
    if (m_MatrixDirty & 3)
    {
        m_WorldViewMatrix = m_BuiltinParamValues.GetMatrix(0);
        m_WorldViewMatrix *= m_WorldMatrix;
        // Clears bits 1 and 2 and leaves bit 4 as it was.
        m_MatrixDirty &= ~3u;
    }
    return m_WorldViewMatrix;
}
const Matrix4x4f& GfxDeviceClient::GetWorldMatrix() { return m_WorldMatrix; }
const Matrix4x4f& GfxDeviceClient::GetViewMatrix() { return m_BuiltinParamValues.GetMatrix(0); }
const Matrix4x4f& GfxDeviceClient::GetProjectionMatrix() { return m_ProjectionMatrix; }
const Matrix4x4f& GfxDeviceClient::GetDeviceProjectionMatrix() { return m_BuiltinParamValues.GetMatrix(1); }
// Works on the caller's matrix with the base calculation and does not involve the real device, so
// it needs no ownership.
void GfxDeviceClient::CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool keepDepthRange, bool invertY)
{
    GfxDevice::CalculateDeviceProjectionMatrix(matrix, keepDepthRange, invertY);
}

void GfxDeviceClient::SetLODFadeValue(float value)
{
    GfxDevice::SetLODFadeValue(value);
    CLIENT_S(kGfxCmdSetLODFadeValue, SetLODFadeValue(value), value);
}

// The bool is widened to 32 bits for the stream, so the reader has to take a uint32_t here.
void GfxDeviceClient::SetNegativeScaleWinding(bool negative)
{
    CLIENT_S(kGfxCmdSetNegativeScaleWinding, SetNegativeScaleWinding(negative), static_cast<uint32_t>(negative ? 1 : 0));
}

// --- Viewport and scissor ---

void GfxDeviceClient::SetViewport(const RectInt& rect)
{
    // GetViewport answers from this copy, so the result is up to date even before the command is
    // played.
    m_Viewport = rect;
    CLIENT_S(kGfxCmdSetViewport, SetViewport(rect), rect);
}
RectInt GfxDeviceClient::GetViewport() { return m_Viewport; }
void GfxDeviceClient::SetScissorRect(const RectInt& rect)
{
    m_ScissorRect = rect;
    m_ScissorState = 1;
    CLIENT_S(kGfxCmdSetScissorRect, SetScissorRect(rect), rect);
}
// Leaves the rectangle untouched. GetScissorRect still reports the last one that was set, so
// IsScissorEnabled has to be asked as well.
void GfxDeviceClient::DisableScissor()
{
    m_ScissorState = 0;
    CLIENT_S0(kGfxCmdDisableScissor, DisableScissor());
}
bool GfxDeviceClient::IsScissorEnabled() { return m_ScissorState == 1; }
RectInt GfxDeviceClient::GetScissorRect() { return m_ScissorRect; }

// --- Textures, programs and parameters ---

void GfxDeviceClient::SetTextures(int stage, int count, const GfxTextureBinding* bindings)
{
    if (m_Serialize)
    {
        Write<kGfxCmdSetTextures>(GfxCmdSetTextures{stage, count});
        // The bindings follow the record directly. Without the clamp a negative count would turn
        // into a huge unsigned length; with it no bindings are copied.
        m_Stream->WriteArray(bindings, static_cast<size_t>(std::max(count, 0)));
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->SetTextures(stage, count, bindings);
}

// A threaded client streams this even while the calling thread owns the device, when m_Serialize
// is false. The texture uploads below choose in the same way, which keeps parameters and uploads
// of a texture in order.
void GfxDeviceClient::SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, float mipBias, bool hasMipMap,
                                       int colorSpace, int shadowSampling)
{
    if (m_Threaded || m_Serialize)
    {
        Write<kGfxCmdSetTextureParams>(GfxCmdTextureParams{texture, dimension, filter, wrap, anisoLevel, mipBias, static_cast<uint8_t>(hasMipMap ? 1 : 0), {0, 0, 0}, colorSpace, shadowSampling});
        Submit();
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->SetTextureParams(texture, dimension, filter, wrap, anisoLevel, mipBias, hasMipMap, colorSpace, shadowSampling);
}

void GfxDeviceClient::ApplyShaderProperties(const ShaderPropertySheet& properties)
{
    if (m_Serialize)
    {
        // The size goes first so the reader knows how far to read. The sheet then writes itself
        // straight into the reserved space, so GetFlatSize must match exactly what
        // WriteToCommandStream produces.
        const size_t size = properties.GetFlatSize();
        Write<kGfxCmdApplyShaderProperties>(static_cast<uint64_t>(size));
        properties.WriteToCommandStream(static_cast<uint8_t*>(m_Stream->WriteReserve(static_cast<uint32_t>(size), 4)));
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->ApplyShaderProperties(properties);
}

// Sends the sheet's address instead of its contents, which avoids the copy made by
// ApplyShaderProperties. The sheet is read when the command is played, so its values should not
// change before that.
void GfxDeviceClient::ApplySharedShaderProperties(const ShaderPropertySheet& properties)
{
    if (m_Serialize)
    {
        // This reference belongs to the queued command and keeps the sheet alive if the caller
        // drops its own before playback. The cast is needed because taking a reference is not a
        // const operation.
        const_cast<ShaderPropertySheet&>(properties).AddRef();
        Write<kGfxCmdApplySharedShaderProperties>(&properties);
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->ApplySharedShaderProperties(properties);
}

// Creates a program and returns it synchronously. The command carries the source pointer and the
// addresses of output and result, so the caller's stack has to stay in place until the worker is
// done.
GpuProgram* GfxDeviceClient::CreateGpuProgram(int type, const char* source, size_t length, CreateGpuProgramOutput& output)
{
    if (!m_Threaded)
        return m_RealDevice != nullptr ? m_RealDevice->CreateGpuProgram(type, source, length, output) : nullptr;
    // Into the live ring even while recording: the caller needs the program now.
    GpuProgram* result = nullptr;
    CommandStreamBuffer& live = *m_Contexts[0]->stream;
    WriteGfxCommand<kGfxCmdCreateGpuProgram>(live, GfxCmdCreateGpuProgram{type, 0, source, static_cast<int32_t>(length), 0, &output, &result});
    // Published on the ring itself, since m_Stream may be the recorded list. Without this the wait
    // below could end before the program was made.
    live.WriteSubmitData();
    WaitForWorker();  // the completion semaphore orders the worker's write of the result
    return result;
}

// Collects the programs and parameter blocks of the stages, then takes one of three routes: a
// command with its values, the device's own main-thread method, or a direct call with values
// prepared here. The context's stage flags are updated on each route, so HasActiveShader stays in
// step.
void GfxDeviceClient::SetShadersMainThread(VozoreVar::SubProgram* const subPrograms[kShaderTypeCount], const ShaderPropertySheet* firstSheet,
                                           const ShaderPropertySheet* secondSheet)
{
    DisplayListContext& context = GetCurrentContext();
    GfxCmdSetShaders record{};
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        context.stages[stage] = false;
        VozoreVar::SubProgram* subProgram = subPrograms[stage];
        GpuProgram* program = subProgram != nullptr ? subProgram->GetGpuProgram() : nullptr;
        // A stage without a program keeps the null pointer from the record's initialization, and
        // the later loops skip it by that same test.
        if (program == nullptr)
            continue;
        record.programs[stage] = program;
        GpuProgramParameters* parameters = &subProgram->GetParameters();
        // Done before the parameter block's address goes into the record, so the block is prepared
        // on this thread and not during playback.
        parameters->EnsureReady();
        record.parameters[stage] = parameters;
        const int kind = program->GetImplementationKind();
        if (kind == stage)
            context.stages[stage] = true;
        else if (kind == 6)
            context.stages[1] = context.stages[2] = true;
    }
    // BeginRecording clears this flag, so at the end of a recording it tells whether the list
    // itself set shaders.
    context.shadersSet = true;
    if (m_Serialize)
    {
        // The record goes first because it tells the reader which stages have a program. One count
        // and one block of values follow for each of those stages, in stage order.
        Write<kGfxCmdSetShaders>(record);
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
        {
            if (record.programs[stage] == nullptr)
                continue;
            // The member buffer is reused from stage to stage, so its memory does not have to be
            // allocated again each time.
            m_ParameterValues.clear();
            GpuProgramParameters* parameters = &subPrograms[stage]->GetParameters();
            bool missing = false;
            {
                // The values will start 4 bytes past the current position, behind the int32 count
                // written below. At position 100 the base is 104. Patches recorded against this
                // base point at the right bytes, provided nothing else is written in between.
                const int32_t base = static_cast<int32_t>(m_Stream->GetWritePosition()) + 4;
                // Patch positions and the missing flag are collected just while recording, since a
                // live command is played once with the values it already holds.
                parameters->PrepareValues(firstSheet, secondSheet, m_ParameterValues, base, m_IsRecording ? &context.patches : nullptr,
                                          m_IsRecording ? &missing : nullptr);
            }
            // If PrepareValues reports something missing, the list is played once and not kept for
            // replay.
            if (missing)
                context.notReplayable = true;
            // Count in bytes, then the bytes aligned to 4. This order is what the base computed
            // above relies on.
            m_Stream->WriteItem<int32_t>(static_cast<int32_t>(m_ParameterValues.size()));
            m_Stream->WriteArray(m_ParameterValues.data(), m_ParameterValues.size(), 4);
        }
        return;
    }
    if (m_RealDevice == nullptr)
        return;
    // A device that is not ready yet gets the original arguments and prepares the values itself.
    if (!m_RealDevice->IsDeviceReady())
    {
        m_RealDevice->SetShadersMainThread(subPrograms, firstSheet, secondSheet);
        return;
    }
    // These vectors own the bytes that valuePointers refers to, so they have to outlive the call
    // to SetShadersThreadable.
    std::vector<uint8_t> values[kShaderTypeCount];
    const uint8_t* valuePointers[kShaderTypeCount] = {};
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        if (record.programs[stage] == nullptr || record.parameters[stage] == nullptr)
            continue;
        // Base 0 and null patch arguments, because these values sit in a buffer of their own and
        // are used once.
        const_cast<GpuProgramParameters*>(record.parameters[stage])->PrepareValues(firstSheet, secondSheet, values[stage], 0, nullptr, nullptr);
        valuePointers[stage] = values[stage].data();
    }
    static_cast<GfxThreadableDevice*>(m_RealDevice)->SetShadersThreadable(record.programs, record.parameters, valuePointers);
}

// Answers from the current context, so during a recording it describes the list and not the live
// state. The stage is used as an index without a check and must lie below kShaderTypeCount.
bool GfxDeviceClient::HasActiveShader(int stage) { return GetCurrentContext().stages[stage]; }

void GfxDeviceClient::DestroySubProgram(VozoreVar::SubProgram* subProgram)
{
    if (m_Serialize)
    {
        Write<kGfxCmdDestroySubProgram>(subProgram);
        // A replayed list would destroy the same object a second time.
        MarkNotReplayable();
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->DestroySubProgram(subProgram);
}

// Decides by thread ownership instead of m_Serialize: a thread that owns the real device destroys
// the program directly, any other caller of a threaded client goes through the stream.
void GfxDeviceClient::DestroyGpuProgram(GpuProgram* program)
{
    if (m_Threaded && !IsRealGfxDeviceThreadOwner())
        Write<kGfxCmdDestroyGpuProgram>(program);
    else if (m_RealDevice != nullptr)
        m_RealDevice->DestroyGpuProgram(program);
}

void GfxDeviceClient::AddConstantBuffer(int nameID, int size) { CLIENT_S(kGfxCmdAddConstantBuffer, AddConstantBuffer(nameID, size), nameID, size); }

// --- Buffers ---

GfxBuffer* GfxDeviceClient::CreateIndexBuffer()
{
    // The caller gets this proxy at once. Its realBuffer is filled in when the command is played,
    // or right here in direct mode. Commands that use the buffer follow in the same stream, so
    // they find it set.
    ThreadedBuffer* buffer = PALVO_NEW(ThreadedBuffer, kMemGfxThread, GfxBuffer::kIndexBuffer);
    RegisterBuffer(buffer);
    if (m_Serialize)
    {
        Write<kGfxCmdCreateIndexBuffer>(buffer);
        Submit();
    }
    else if (m_RealDevice != nullptr)
        buffer->realBuffer = m_RealDevice->CreateIndexBuffer();
    return buffer;
}

GfxBuffer* GfxDeviceClient::CreateVertexBuffer()
{
    ThreadedBuffer* buffer = PALVO_NEW(ThreadedBuffer, kMemGfxThread, GfxBuffer::kVertexBuffer);
    RegisterBuffer(buffer);
    if (m_Serialize)
    {
        Write<kGfxCmdCreateVertexBuffer>(buffer);
        Submit();
    }
    else if (m_RealDevice != nullptr)
        buffer->realBuffer = m_RealDevice->CreateVertexBuffer();
    return buffer;
}

// Updates the proxy's usage, mode and size immediately, so BeginBufferWrite knows the new size
// before the device has seen it. Bit 1 of flags means the data pointer is handed over rather than
// copied.
void GfxDeviceClient::UpdateBuffer(GfxBuffer* buffer, int usage, int mode, size_t size, const void* data, uint32_t flags)
{
    ThreadedBuffer* proxy = static_cast<ThreadedBuffer*>(buffer);
    proxy->SetClientState(usage, mode, size);
    if (m_Serialize)
    {
        // The last field tells the reader whether a payload follows. Null data sends the record
        // alone.
        Write<kGfxCmdUpdateBuffer>(GfxCmdUpdateBuffer{proxy, usage, mode, size, flags, data != nullptr ? 1 : 0});
        if (data != nullptr)
            WritePayload(data, size, (flags & 1) != 0);
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->UpdateBuffer(proxy->realBuffer, usage, mode, size, data, flags);
}

// In stream mode returns temporary memory, not the buffer's current contents, so the caller has to
// fill what it wants to send. Each call needs its EndBufferWrite before the next one on the same
// buffer, and with the same m_Serialize mode, since the staging pointer is kept in the proxy.
void* GfxDeviceClient::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    ThreadedBuffer* proxy = static_cast<ThreadedBuffer*>(buffer);
    if (!m_Serialize)
        return m_RealDevice != nullptr ? m_RealDevice->BeginBufferWrite(proxy->realBuffer, offset, size) : nullptr;
    // Offset 0 with size 0 stands for the whole buffer: a buffer of 4096 bytes gives a staging
    // block of 4096.
    if (offset == 0 && size == 0)
        size = proxy->GetBufferSize();
    // At least one byte is requested, so an empty buffer still gets a real allocation.
    proxy->staging = static_cast<uint8_t*>(PALVO_MALLOC_ALIGNED(kMemGfxThread, size != 0 ? size : 1, 32));
    proxy->writeOffset = offset;
    proxy->writeSize = size;
    return proxy->staging;
}

// Sends just the bytes actually written, at the offset remembered from BeginBufferWrite. With
// bytesWritten 0 no command is written, but the staging memory is still released.
void GfxDeviceClient::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    ThreadedBuffer* proxy = static_cast<ThreadedBuffer*>(buffer);
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->EndBufferWrite(proxy->realBuffer, bytesWritten);
        return;
    }
    if (bytesWritten != 0 && proxy->staging != nullptr)
    {
        Write<kGfxCmdEndBufferWrite>(GfxCmdBufferWrite{proxy, proxy->writeOffset, bytesWritten});
        // The pointer is not handed over, so the bytes are taken into the stream and the staging
        // block can be freed right after.
        WritePayload(proxy->staging, bytesWritten, false);
    }
    if (proxy->staging != nullptr)
        PALVO_FREE(kMemGfxThread, proxy->staging);
    // Clearing the fields marks the write as finished, so a repeated call finds no staging block
    // to send or free.
    proxy->staging = nullptr;
    proxy->writeOffset = 0;
    proxy->writeSize = 0;
}

// Accepts null. The buffer is unregistered in both modes before anything is deleted.
void GfxDeviceClient::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    ThreadedBuffer* proxy = static_cast<ThreadedBuffer*>(buffer);
    UnregisterBuffer(proxy);
    if (m_Serialize)
    {
        // The proxy is not deleted on this path, because commands already in the stream may still
        // point to it. Deletion has to wait until this command is reached.
        Write<kGfxCmdDeleteBuffer>(proxy);
        Submit();
        return;
    }
    if (m_RealDevice != nullptr && proxy->realBuffer != nullptr)
        m_RealDevice->DeleteBuffer(proxy->realBuffer);
    PALVO_DELETE(proxy, kMemGfxThread);
}

// The cache returns one proxy per layout. The created flag makes sure the real declaration is
// requested once, however often the layout is asked for.
VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const VertexChannelLayout& layout)
{
    ThreadedVertexDeclaration* proxy = static_cast<ThreadedVertexDeclaration*>(m_VertexDeclarations.GetVertexDeclaration(layout));
    if (!proxy->created)
    {
        if (UsesStreamAlways())
        {
            Write<kGfxCmdGetVertexDeclaration>(proxy, layout);
            Submit();
        }
        else if (m_RealDevice != nullptr)
            proxy->realDeclaration = m_RealDevice->GetVertexDeclaration(layout);
        // Set as soon as the request is written, not when it is played. Draws that use the proxy
        // come after it in the stream.
        proxy->created = true;
    }
    return proxy;
}

// Stream mode sends client proxies and leaves mapping them to the playback side. Direct mode swaps
// in the real buffers and declaration first.
void GfxDeviceClient::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges,
                                  int rangeCount, VertexDeclaration* declaration, const VertexChannelBindings& bindings)
{
    if (UsesStreamAlways())
    {
        GfxCmdDrawBuffers record{indexBuffer, streamCount, rangeCount, declaration, bindings, 0};
        Write<kGfxCmdDrawBuffers>(record);
        // The streams and then the ranges follow the record, whose two counts tell the reader how
        // many of each to take.
        for (int i = 0; i < streamCount; ++i)
            m_Stream->WriteItem(GfxCmdVertexStream{streams[i].buffer, streams[i].stride, 0});
        m_Stream->WriteArray(ranges, static_cast<size_t>(std::max(rangeCount, 0)));
        Submit();
        return;
    }
    if (m_RealDevice == nullptr)
        return;
    VertexStreamSource real[4];
    // The local array has room for 4 streams, so a count of 6 would be cut to 4.
    const int count = std::min(streamCount, 4);
    for (int i = 0; i < count; ++i)
        real[i] = VertexStreamSource{RealBuffer(streams[i].buffer), streams[i].stride};
    m_RealDevice->DrawBuffers(RealBuffer(indexBuffer), real, count, ranges, rangeCount, RealDeclaration(declaration), bindings);
}

// --- Geometry jobs, batching and statistics ---

void GfxDeviceClient::ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* jobs, uint32_t count)
{
    if (!UsesStreamAlways())
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->ScheduleGeometryJobs(function, jobs, count);
        return;
    }
    Write<kGfxCmdScheduleGeometryJobs>(reinterpret_cast<const void*>(function), count);
    // The instructions are copied, so the caller can reuse its array when the method returns. The
    // block is aligned to 8.
    if (count != 0)
        std::memcpy(m_Stream->WriteReserve(static_cast<uint32_t>(sizeof(GeometryJobInstruction) * count), 8), static_cast<const void*>(jobs),
                    sizeof(GeometryJobInstruction) * count);
    // After the loop m_ClientJobFence holds the fence of the last job. WaitOnGeometryJobFence
    // compares against it to see whether a wait is still needed.
    for (uint32_t i = 0; i < count; ++i)
        m_ClientJobFence = jobs[i].fence;
    Submit();
}

void GfxDeviceClient::ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, const DynamicVBOGeometryJobInstruction* jobs, uint32_t count,
                                                     int topology, DynamicVBOChunkHandle* chunk)
{
    if (!UsesStreamAlways())
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->ScheduleDynamicVBOGeometryJobs(function, jobs, count, topology, chunk);
        return;
    }
    *chunk = DynamicVBO::NewChunkHandle(GetDynamicVBO());
    // The chunk handle was already made on the client, so the caller can refer to the chunk before
    // the jobs are scheduled on the other side.
    Write<kGfxCmdScheduleDynamicVBOGeometryJobs>(reinterpret_cast<const void*>(function), count);
    if (count != 0)
        std::memcpy(m_Stream->WriteReserve(static_cast<uint32_t>(sizeof(DynamicVBOGeometryJobInstruction) * count), 8),
                    static_cast<const void*>(jobs), sizeof(DynamicVBOGeometryJobInstruction) * count);
    // Topology and chunk follow the instructions; the reader has to consume them in this order.
    m_Stream->WriteItem<int32_t>(topology);
    m_Stream->WriteItem(*chunk);
    Submit();
}

// In stream mode a wait is written just for the fence remembered from the last
// ScheduleGeometryJobs, and once: afterwards the stored fence is 0 and a second call returns
// without a command.
void GfxDeviceClient::WaitOnGeometryJobFence(uint32_t fence)
{
    if (!UsesStreamAlways())
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->WaitOnGeometryJobFence(fence);
        return;
    }
    if (m_ClientJobFence == 0 || m_ClientJobFence != fence)
        return;
    m_ClientJobFence = 0;
    // Keeps the low 24 bits of the fence, so 0x02000005 is sent as 5. The comparison above uses
    // the full value.
    Write<kGfxCmdWaitOnGeometryJobFence>(fence & 0xFFFFFFu);
}

void GfxDeviceClient::WaitOnAllGeometryJobs()
{
    // Forgetting the fence keeps a later WaitOnGeometryJobFence from writing a wait that this call
    // already covers.
    m_ClientJobFence = 0;
    if (UsesStreamAlways())
    {
        Write<kGfxCmdWaitOnAllGeometryJobs>();
        Submit();
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->WaitOnAllGeometryJobs();
}

void GfxDeviceClient::AddBatchedDrawStats(int primitives, int vertices, int mergedDraws)
{
    CLIENT_T(kGfxCmdAddBatchedDrawStats, AddBatchedDrawStats(primitives, vertices, mergedDraws), GfxCmdThreeInts{primitives, vertices, mergedDraws});
}

void GfxDeviceClient::BeginDynamicBatching(const VertexChannelBindings& bindings, uint32_t channelMask, uint32_t stride, VertexDeclaration* declaration,
                                           size_t vertexCount, size_t indexCount, int topology)
{
    // The direct call needs the real declaration, while the command carries the client's proxy.
    CLIENT_T(kGfxCmdBeginDynamicBatching,
             BeginDynamicBatching(bindings, channelMask, stride, RealDeclaration(declaration), vertexCount, indexCount, topology),
             GfxCmdBeginDynamicBatching{bindings, channelMask, stride, 0, declaration, vertexCount, indexCount, topology, 0});
}

// The matrix is copied into the command, but vertices and indices are sent as addresses. Both must
// stay alive and unchanged until the command has been played.
void GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexData& vertices, uint32_t firstVertex, uint32_t vertexCount,
                                       const uint16_t* indices, uint32_t indexCount, int transformFlags)
{
    if (UsesStreamAlways())
    {
        Write<kGfxCmdDynamicBatchMesh>(GfxCmdDynamicBatchMesh{ToItem(matrix), &vertices, firstVertex, vertexCount, indices, indexCount, transformFlags});
        Submit();
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->DynamicBatchMesh(matrix, vertices, firstVertex, vertexCount, indices, indexCount, transformFlags);
}

void GfxDeviceClient::EndDynamicBatching(int transformType)
{
    if (UsesStreamAlways())
    {
        Write<kGfxCmdEndDynamicBatching>(transformType);
        Submit();
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->EndDynamicBatching(transformType);
}

void GfxDeviceClient::AddDrawCallStats(int primitives, int vertices, int mergedDraws)
{
    CLIENT_T(kGfxCmdAddDrawCallStats, AddDrawCallStats(primitives, vertices, mergedDraws), GfxCmdThreeInts{primitives, vertices, mergedDraws});
}

// Written out by hand, because the macro for commands without data tests m_Serialize and this
// method has to test UsesStreamAlways().
void GfxDeviceClient::AddSetPassCall()
{
    if (UsesStreamAlways())
        Write<kGfxCmdAddSetPassCall>();
    else if (m_RealDevice != nullptr)
        m_RealDevice->AddSetPassCall();
}

// Queued like a draw, so the data is released after the commands that were written earlier and may
// still read it. The two methods below rely on the same order.
void GfxDeviceClient::ReleaseSharedMeshData(ThreadSharedObject* data) { CLIENT_T(kGfxCmdReleaseSharedMeshData, ReleaseSharedMeshData(data), data); }
void GfxDeviceClient::ReleaseSharedTextureData(ThreadSharedObject* data) { CLIENT_T(kGfxCmdReleaseSharedTextureData, ReleaseSharedTextureData(data), data); }
void GfxDeviceClient::ReleaseSharedRenderNodeData(ThreadSharedObject* data)
{
    CLIENT_T(kGfxCmdReleaseSharedRenderNodeData, ReleaseSharedRenderNodeData(data), data);
}

// --- GPU skinning ---

GPUSkinPoseBuffer* GfxDeviceClient::CreateGPUSkinPoseBuffer()
{
    // As with buffers, the proxy is usable at once and its real pose buffer is attached when the
    // command is played.
    ThreadedGPUSkinPoseBuffer* proxy = PALVO_NEW(ThreadedGPUSkinPoseBuffer, kMemGfxThread);
    if (UsesStreamAlways())
    {
        Write<kGfxCmdCreateGPUSkinPoseBuffer>(proxy);
        Submit();
    }
    else if (m_RealDevice != nullptr)
        proxy->realPoseBuffer = m_RealDevice->CreateGPUSkinPoseBuffer();
    return proxy;
}

// On the stream path the proxy is left alone, since earlier skinning commands may still refer to
// it. In direct mode the real pose buffer goes first, then the proxy.
void GfxDeviceClient::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer)
{
    ThreadedGPUSkinPoseBuffer* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(poseBuffer);
    if (UsesStreamAlways())
    {
        Write<kGfxCmdDeleteGPUSkinPoseBuffer>(proxy);
        Submit();
        return;
    }
    if (m_RealDevice != nullptr && proxy->realPoseBuffer != nullptr)
        m_RealDevice->DeleteGPUSkinPoseBuffer(proxy->realPoseBuffer);
    PALVO_DELETE(proxy, kMemGfxThread);
}

void GfxDeviceClient::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer, const Matrix4x4f* boneMatrices, int boneCount)
{
    ThreadedGPUSkinPoseBuffer* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(poseBuffer);
    proxy->boneCount = boneCount;
    if (UsesStreamAlways())
    {
        Write<kGfxCmdUpdateSkinPoseBuffer>(proxy, boneCount);
        // A matrix takes 64 bytes, so 50 bones make 3200 bytes. A negative count becomes an empty
        // payload. The matrices are copied and the caller keeps its array.
        WritePayload(boneMatrices, static_cast<size_t>(std::max(boneCount, 0)) * 64, false);
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->UpdateSkinPoseBuffer(proxy->realPoseBuffer, boneMatrices, boneCount);
}

// The command carries the proxies as they are; the direct call maps the source, second and
// destination buffers and the pose buffer to their real counterparts.
void GfxDeviceClient::SkinOnGPU(const VertexStreamSource& source, GfxBuffer* secondBuffer, GPUSkinPoseBuffer* poseBuffer, GfxBuffer* destination,
                                int vertexCount, int bonesPerVertex, uint32_t channelMask, bool lastThisFrame)
{
    if (UsesStreamAlways())
    {
        Write<kGfxCmdSkinOnGPU>(GfxCmdSkinOnGPU{source.buffer, source.stride, 0, secondBuffer, poseBuffer, destination, vertexCount, bonesPerVertex,
                                                channelMask, uint8_t(lastThisFrame ? 1 : 0), {0, 0, 0}});
        Submit();
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->SkinOnGPU(VertexStreamSource{RealBuffer(source.buffer), source.stride}, RealBuffer(secondBuffer), RealPoseBuffer(poseBuffer),
                                RealBuffer(destination), vertexCount, bonesPerVertex, channelMask, lastThisFrame);
}

// --- Render surfaces and targets ---

void GfxDeviceClient::SetRenderTargets(const RenderSurfaceSetup& setup)
{
    // Limits the count to 0 through kMaxColorSurfaces, so the loops below stay inside the arrays
    // whatever the setup says.
    const int count = std::min<int>(std::max(setup.colorCount, 0), RenderSurfaceSetup::kMaxColorSurfaces);
    // While timing, a surface that was used and is now being unbound gets usage 3. If slot 1 was
    // in use and the new setup has one color surface, slot 1 fails i < count and is marked. A
    // surface that stays in its slot keeps its value.
    if (m_Stats.IsTiming())
    {
        for (int i = 0; i < m_ActiveCount && i < RenderSurfaceSetup::kMaxColorSurfaces; ++i)
        {
            RenderSurfaceBase* previous = m_ActiveColor[i];
            if (previous != nullptr && Client(previous)->usage != 0 && (i >= count || setup.color[i] != previous))
                Client(previous)->usage = 3;
        }
        if (m_ActiveDepth != nullptr && m_ActiveDepth != setup.depth && Client(m_ActiveDepth)->usage != 0)
            Client(m_ActiveDepth)->usage = 3;
    }
    // Slots past the count are set to null, so no surface from the previous setup remains listed
    // as active.
    for (int i = 0; i < RenderSurfaceSetup::kMaxColorSurfaces; ++i)
        m_ActiveColor[i] = i < count ? setup.color[i] : nullptr;
    m_ActiveDepth = setup.depth;
    m_ActiveCount = setup.colorCount;
    m_CurrentCubemapFace = setup.cubemapFace;
    RenderSurfaceBase* color0 = setup.color[0];
    // A size mismatch is reported but does not stop the binding. The back buffer is left out of
    // the comparison.
    if (count > 0 && color0 != nullptr && !color0->backBuffer && setup.depth != nullptr &&
        (color0->width != setup.depth->width || color0->height != setup.depth->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");
    if (m_Serialize)
    {
        Write<kGfxCmdSetRenderTargets>(setup);
        Submit();
        return;
    }
    if (m_RealDevice == nullptr)
        return;
    // A copy is changed instead of the caller's setup, because the client surfaces have to be
    // swapped for real ones.
    RenderSurfaceSetup real = setup;
    for (int i = 0; i < count; ++i)
    {
        RenderSurfaceBase* surface = RealSurface(setup.color[i]);
        // A null surface, or one without a real link, falls back to the device's own back buffer.
        // The depth surface below is treated the same way.
        real.color[i] = surface != nullptr ? surface : m_RealDevice->GetBackBufferColorSurface();
    }
    RenderSurfaceBase* depth = RealSurface(setup.depth);
    real.depth = depth != nullptr ? depth : m_RealDevice->GetBackBufferDepthSurface();
    m_RealDevice->SetRenderTargets(real);
}

RenderSurfaceBase* GfxDeviceClient::CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth, int dimension,
                                                             int colorFormat, uint32_t flags)
{
    return GfxDevice::CreateRenderColorSurface(texture, width, height, samples, depth, dimension, colorFormat, flags);
}
RenderSurfaceBase* GfxDeviceClient::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples, int dimension, int depthFormat,
                                                             uint32_t flags)
{
    return GfxDevice::CreateRenderDepthSurface(texture, width, height, samples, dimension, depthFormat, flags);
}
void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceBase*& surface) { GfxDevice::DestroyRenderSurface(surface); }

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    CLIENT_S(kGfxCmdResolveColorSurface, ResolveColorSurface(RealSurface(source), RealSurface(destination)), source, destination);
}
void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceBase* depth, RenderSurfaceBase* destination)
{
    CLIENT_S(kGfxCmdResolveDepthIntoTexture, ResolveDepthIntoTexture(RealSurface(depth), RealSurface(destination)), GfxCmdTwoSurfaces{depth, destination});
}
void GfxDeviceClient::DiscardContents(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    // With usage 0 the surface no longer counts as used, so a later SetRenderTargets does not mark
    // it with 3.
    Client(surface)->usage = 0;
    CLIENT_S(kGfxCmdDiscardContents, DiscardContents(RealSurface(surface)), surface);
}
void GfxDeviceClient::ResetActiveSurfaceFlags()
{
    for (RenderSurfaceBase* surface : m_ActiveColor)
        if (surface != nullptr)
            Client(surface)->usage = 0;
    if (m_ActiveDepth != nullptr)
        Client(m_ActiveDepth)->usage = 0;
}
void GfxDeviceClient::ResetSurfaceFlag(RenderSurfaceBase* surface)
{
    if (surface != nullptr)
        Client(surface)->usage = 0;
}
// An index out of range gives null instead of reading past the array.
RenderSurfaceBase* GfxDeviceClient::GetActiveRenderColorSurface(int index)
{
    return index >= 0 && index < RenderSurfaceSetup::kMaxColorSurfaces ? m_ActiveColor[index] : nullptr;
}
RenderSurfaceBase* GfxDeviceClient::GetActiveRenderDepthSurface() { return m_ActiveDepth; }
int GfxDeviceClient::GetActiveRenderTargetCount() { return m_ActiveCount; }
// Returns 0 when no color surface is bound.
int GfxDeviceClient::GetActiveRenderTargetWidth()
{
    RenderSurfaceBase* surface = m_ActiveColor[0];
    if (surface == nullptr)
        return 0;
    // The client's back-buffer surfaces start with a width of 0, so the size comes from the linked
    // real surface when there is one.
    if (surface->width == 0 && RealSurface(surface) != nullptr)
        return RealSurface(surface)->width;
    return surface->width;
}
int GfxDeviceClient::GetActiveRenderTargetHeight()
{
    RenderSurfaceBase* surface = m_ActiveColor[0];
    if (surface == nullptr)
        return 0;
    if (surface->height == 0 && RealSurface(surface) != nullptr)
        return RealSurface(surface)->height;
    return surface->height;
}
RenderSurfaceBase* GfxDeviceClient::GetBackBufferColorSurface() { return GfxDevice::GetBackBufferColorSurface(); }
RenderSurfaceBase* GfxDeviceClient::GetBackBufferDepthSurface() { return GfxDevice::GetBackBufferDepthSurface(); }

void GfxDeviceClient::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (m_Serialize)
    {
        Write<kGfxCmdSetBackBufferColorDepthSurface>(color, depth);
        Submit();
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->SetBackBufferColorDepthSurface(RealSurface(color), RealSurface(depth));
    // The client's own back-buffer surfaces keep their link to the real device's.
    RenderSurfaceBase* colorReal = m_ClientBackBufferColor->real;
    RenderSurfaceBase* depthReal = m_ClientBackBufferDepth->real;
    // The two real links are saved before this call and put back after it, so that whatever the
    // base does with the surfaces cannot break the connection set up in LinkRealDevice.
    GfxDevice::SetBackBufferColorDepthSurface(color, depth);
    m_ClientBackBufferColor->real = colorReal;
    m_ClientBackBufferDepth->real = depthReal;
}

// Gives the size of the client structure for either value of the argument, since color and depth
// surfaces share one type here.
size_t GfxDeviceClient::GetRenderSurfaceDescSize(bool) { return sizeof(ClientRenderSurface); }

// The client surface is ready at once; its real link is filled during playback or directly. The
// command is not submitted here and goes out with a later Submit.
RenderSurfaceBase* GfxDeviceClient::AllocRenderSurface(bool color)
{
    ClientRenderSurface* surface = NewClientSurface(color);
    if (m_Serialize)
        Write<kGfxCmdAllocRenderSurface>(surface, static_cast<uint32_t>(color ? 1 : 0));
    else if (m_RealDevice != nullptr)
        surface->real = m_RealDevice->AllocRenderSurface(color);
    return surface;
}

// In stream mode the memory is left alone, because earlier commands may still name the surface.
// Direct mode releases the real surface first, while the link to it can still be read.
void GfxDeviceClient::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    if (m_Serialize)
    {
        Write<kGfxCmdDeallocRenderSurface>(surface);
        return;
    }
    if (m_RealDevice != nullptr && RealSurface(surface) != nullptr)
        m_RealDevice->DeallocRenderSurface(RealSurface(surface));
    PALVO_FREE(kMemGfxDevice, surface);
}

bool GfxDeviceClient::CreateColorSurfacePlatform(RenderSurfaceBase* surface, int format)
{
    if (m_Serialize)
    {
        Write<kGfxCmdCreateColorSurface>(surface, format);
        // The result is not known yet at this point, so true means that the request was queued and
        // not that the surface exists.
        return true;
    }
    if (m_RealDevice == nullptr || RealSurface(surface) == nullptr)
        return false;
    // Copies the shared base part of the description to the real surface before it is created. The
    // size is that of RenderSurfaceBase, so the client's extra fields are not written into an
    // object that may have no room for them.
    std::memcpy(static_cast<void*>(RealSurface(surface)), surface, sizeof(RenderSurfaceBase));
    return m_RealDevice->CreateColorSurfacePlatform(RealSurface(surface), format);
}

bool GfxDeviceClient::CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int format)
{
    // Follows the color version: true in stream mode means queued.
    if (m_Serialize)
    {
        Write<kGfxCmdCreateDepthSurface>(surface, format);
        return true;
    }
    if (m_RealDevice == nullptr || RealSurface(surface) == nullptr)
        return false;
    std::memcpy(static_cast<void*>(RealSurface(surface)), surface, sizeof(RenderSurfaceBase));
    return m_RealDevice->CreateDepthSurfacePlatform(RealSurface(surface), format);
}

void GfxDeviceClient::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    CLIENT_S(kGfxCmdDestroyRenderSurface, DestroyRenderSurfacePlatform(RealSurface(surface)), surface);
}

// Copies the whole client description but keeps the destination's own real link. Otherwise both
// client surfaces would point to the same real surface, and releasing one would break the other.
void GfxDeviceClient::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    RenderSurfaceBase* keep = RealSurface(destination);
    std::memcpy(static_cast<void*>(destination), source, sizeof(ClientRenderSurface));
    Client(destination)->real = keep;
    CLIENT_S(kGfxCmdCopyRenderSurfaceDesc, CopyRenderSurfaceDesc(RealSurface(destination), RealSurface(source)), destination, source);
}

bool GfxDeviceClient::CheckRenderTargetSize(int width, int height)
{
    return m_RealDevice != nullptr ? m_RealDevice->CheckRenderTargetSize(width, height) : GfxDevice::CheckRenderTargetSize(width, height);
}

void GfxDeviceClient::SetSurfaceHint(RenderSurfaceBase* surface, int hintA, int hintB)
{
    CLIENT_S(kGfxCmdSetSurfaceHint, SetSurfaceHint(RealSurface(surface), hintA, hintB), GfxCmdSurfaceHint{surface, hintA, hintB});
}

// --- Textures ---

TextureID GfxDeviceClient::CreateTextureID() { return GfxDevice::CreateTextureID(); }
void GfxDeviceClient::FreeTextureID(TextureID texture) { GfxDevice::FreeTextureID(texture); }

void GfxDeviceClient::RegisterNativeTexture(TextureID texture, void* nativeTexture, int extra)
{
    if (m_Serialize)
    {
        // The native handle is sent as a 64-bit integer. It is not dereferenced here, and the
        // object behind it must still exist at playback.
        Write<kGfxCmdRegisterNativeTexture>(GfxCmdRegisterNativeTexture{texture, 0, reinterpret_cast<uint64_t>(nativeTexture), extra, 0, {0, 0, 0}});
        Submit();
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->RegisterNativeTexture(texture, nativeTexture, extra);
}

void GfxDeviceClient::UnregisterNativeTexture(TextureID texture)
{
    if (m_Serialize)
    {
        Write<kGfxCmdUnregisterNativeTexture>(texture);
        Submit();
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->UnregisterNativeTexture(texture);
}

void GfxDeviceClient::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width, int height, int format,
                                      int mipCount, uint32_t uploadFlags, int extraA, int extraB)
{
    // Goes directly just when the client is neither threaded nor recording. A threaded client
    // streams the upload even while it owns the device.
    if (!m_Threaded && !m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount, uploadFlags, extraA, extraB);
        return;
    }
    // An upload makes a recorded list a one-time list; EndRecording still plays it but does not
    // return it.
    MarkNotReplayable();
    // The record holds the size in 32 bits, so one upload has to stay below 4 GiB.
    Write<kGfxCmdUploadTexture2D>(GfxCmdUploadTexture2D{texture, dimension, static_cast<uint32_t>(dataSize), width, height, format, mipCount, uploadFlags, extraA, extraB});
    // Bit 1 of uploadFlags hands over the pointer. The block then has to stay valid until
    // playback; without the bit the bytes are taken into the stream.
    WritePayload(data, dataSize, (uploadFlags & 1) != 0);
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x, int y, int width,
                                             int height, int format, int colorSpace)
{
    if (!m_Threaded && !m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format, colorSpace);
        return;
    }
    MarkNotReplayable();
    Write<kGfxCmdUploadTextureSubData2D>(GfxCmdUploadTextureSubData2D{texture, static_cast<uint32_t>(dataSize), mipLevel, x, y, width, height, format, colorSpace});
    // This upload has no flag for handing over, so the caller may reuse its memory after the call.
    WritePayload(data, dataSize, false);
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* data, size_t faceDataSize, int size, int format, int mipCount,
                                        uint32_t uploadFlags, int colorSpace)
{
    if (!m_Threaded && !m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadTextureCube(texture, data, faceDataSize, size, format, mipCount, uploadFlags, colorSpace);
        return;
    }
    MarkNotReplayable();
    Write<kGfxCmdUploadTextureCube>(GfxCmdUploadTextureCube{texture, static_cast<uint32_t>(faceDataSize), size, format, mipCount, uploadFlags, colorSpace, 0});
    // The record carries the size of one face and the payload holds six of them in a row: 1000
    // bytes per face make a payload of 6000.
    WritePayload(data, faceDataSize * 6, (uploadFlags & 1) != 0);
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth, int format,
                                      int mipCount, uint32_t uploadFlags)
{
    if (!m_Threaded && !m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount, uploadFlags);
        return;
    }
    MarkNotReplayable();
    Write<kGfxCmdUploadTexture3D>(GfxCmdUploadTexture3D{texture, static_cast<uint32_t>(dataSize), width, height, depth, format, mipCount, uploadFlags});
    WritePayload(data, dataSize, (uploadFlags & 1) != 0);
}

void GfxDeviceClient::DeleteTexture(TextureID texture) { CLIENT_S(kGfxCmdDeleteTexture, DeleteTexture(texture), texture); }

SparseTextureInfo GfxDeviceClient::CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount, int colorSpace)
{
    // This value is returned when there is no device or when the call is refused during a
    // recording.
    SparseTextureInfo info{1, 1};
    if (!m_Serialize)
        return m_RealDevice != nullptr ? m_RealDevice->CreateSparseTexture(texture, width, height, format, mipCount, colorSpace) : info;
    if (RefuseWhileRecording("CreateSparseTexture"))
        return info;
    // The command carries the address of a local variable, so the method may not return before the
    // worker has filled it in. That is the reason for the submit and the wait.
    Write<kGfxCmdCreateSparseTexture>(GfxCmdCreateSparseTexture{texture, width, height, format, mipCount, colorSpace, &info});
    Submit();
    WaitForWorker();
    return info;
}

void GfxDeviceClient::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, size_t dataSize, int rowPitch)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadSparseTextureTile(texture, tileX, tileY, mip, data, dataSize, rowPitch);
        return;
    }
    MarkNotReplayable();
    // Null data counts as size 0. The record is still sent, but no payload follows, and the reader
    // can tell that from the size.
    const uint32_t size = data != nullptr ? static_cast<uint32_t>(dataSize) : 0u;
    Write<kGfxCmdUploadSparseTextureTile>(GfxCmdUploadSparseTile{texture, tileX, tileY, mip, size, rowPitch});
    if (size != 0)
        WritePayload(data, size, false);
}

// --- Frames, presents, fences and ownership ---

bool GfxDeviceClient::IsReadyToBeginFrame()
{
    // A threaded client does not have to ask, because BeginFrame does the waiting for the previous
    // present.
    if (m_Threaded)
        return true;
    return m_RealDevice != nullptr && m_RealDevice->IsReadyToBeginFrame();
}

void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    if (m_Serialize)
    {
        // Waits for the worker's signal for an earlier present before starting another frame,
        // which keeps the client from running further and further ahead. The flag allows one wait
        // per outstanding present.
        if (m_PresentOutstanding && m_Worker != nullptr)
        {
            m_Worker->WaitForSemaphore(0);
            m_PresentOutstanding = false;
        }
        Write<kGfxCmdBeginFrame>();
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->BeginFrame();
    // Only a device this thread drives is asked: while the render thread owns it, the value
    // taken at linking stands.
    if (m_RealDevice != nullptr && (!m_Threaded || m_OwnershipDepth > 0))
        m_FrameValue = m_RealDevice->GetFrameValue();
}

void GfxDeviceClient::EndFrame()
{
    // Ending a frame that was not begun does nothing, so callers such as HandleInvalidState cannot
    // write an unmatched end.
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    CLIENT_S0(kGfxCmdEndFrame, EndFrame());
}

void GfxDeviceClient::PresentFrame() { PresentFrameToSurface(nullptr); }

// Presents to the given surface, or to the back buffer when it is null. Usage of the back-buffer
// surfaces starts over at 0, since their contents have been shown.
void GfxDeviceClient::PresentFrameToSurface(RenderSurfaceBase* surface)
{
    m_ClientBackBufferColor->usage = 0;
    m_ClientBackBufferDepth->usage = 0;
    if (!m_Serialize)
    {
        // As the worker does: a present without a surface is the device's plain present.
        if (m_RealDevice != nullptr && surface != nullptr)
            m_RealDevice->PresentFrameToSurface(surface);
        else if (m_RealDevice != nullptr)
            m_RealDevice->PresentFrame();
        return;
    }
    // The first byte of the record is 1 just when no earlier present is still outstanding. Two
    // presents without a BeginFrame in between carry 1 and then 0, which matches the single wait
    // BeginFrame makes.
    const bool wasOutstanding = m_PresentOutstanding;
    m_PresentOutstanding = true;
    ++m_PresentNumber;
    Write<kGfxCmdPresentFrame>(GfxCmdPresent{static_cast<uint8_t>(wasOutstanding ? 0 : 1), static_cast<uint8_t>(surface != nullptr ? 1 : 0), {0, 0}, m_PresentNumber});
    if (surface != nullptr)
    {
        GfxCmdPresentSurface head;
        // The surface's bytes are copied into the stream instead of its address, so the present
        // does not depend on the surface staying unchanged.
        std::memcpy(head.bytes, surface, sizeof(head.bytes));
        m_Stream->WriteItem(head);
    }
    Submit();
}

void GfxDeviceClient::SetDynamicVBOFrame(uint16_t frame)
{
    if (UsesStreamAlways())
    {
        Write<kGfxCmdSetDynamicVBOFrame>(static_cast<int32_t>(frame));
        Submit();
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->SetDynamicVBOFrame(frame);
}

// No device counts as valid. HandleInvalidState therefore returns early in that case and can use
// m_RealDevice further down without a test.
bool GfxDeviceClient::IsValidState() { return m_RealDevice == nullptr || m_RealDevice->IsValidState(); }

// Restores a device that reports an invalid state. An open frame is closed first, the restore runs
// with ownership held, and the frame is reopened if the restore worked. After a failure the client
// is outside a frame and returns false.
bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    ReloadGfxResources(1);
    const bool wasInFrame = m_InsideFrame;
    if (wasInFrame)
        EndFrame();
    // The device has to be restored by the thread that drives it, so the render thread gives it up
    // for this call.
    AcquireThreadOwnership();
    const bool restored = m_RealDevice->HandleInvalidState();
    ReleaseThreadOwnership();
    if (wasInFrame && restored)
    {
        BeginFrame();
        return true;
    }
    return restored;
}

void GfxDeviceClient::Reserved123()
{
    if (m_RealDevice != nullptr)
        m_RealDevice->Reserved123();
}

void GfxDeviceClient::FinishRendering()
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->FinishRendering();
        return;
    }
    // A recorded list has no worker reading it while it is made, so there would be nothing to wait
    // for.
    if (RefuseWhileRecording("FinishRendering"))
        return;
    Write<kGfxCmdFinishRendering>();
    Submit();
    WaitForWorker();
}

// Returns the number of the fence just written, counting up from the first. An unthreaded client
// returns 0, and WaitOnCPUFence ignores fences for it.
uint32_t GfxDeviceClient::InsertCPUFence()
{
    if (!m_Threaded)
        return 0;
    Write<kGfxCmdInsertCPUFence>();
    Submit();
    return ++m_FenceCounter;
}

// Predicts what the next InsertCPUFence will return: with a counter of 4 both give 5. Nothing is
// inserted here.
uint32_t GfxDeviceClient::GetNextCPUFence() { return m_Threaded ? m_FenceCounter + 1 : 0; }

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!m_Threaded)
        return;
    // The signed difference keeps the order right when the counter wraps. Fence 0xFFFFFFFF against
    // a counter of 1 gives -2 and counts as already inserted; fence 7 against 5 gives 2 and is
    // refused, because waiting for a fence that was not inserted might not end.
    if (static_cast<int32_t>(fence - m_FenceCounter) > 0)
    {
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    if (m_Worker != nullptr)
        m_Worker->WaitOnCPUFence(fence);
}

// Moves the real device from the render thread to the caller. Calls can be nested: the step from
// depth 0 to 1 does the work and deeper calls just count. An unthreaded client needs none of this.
void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded)
        return;
    if (++m_OwnershipDepth != 1)
        return;
    CommandStreamBuffer& live = *m_Contexts[0]->stream;
    // Written to the ring even during a recording, because the worker has to act on it now and not
    // when a list is played.
    WriteGfxCommand<kGfxCmdAcquireThreadOwnership>(live);
    live.WriteSubmitData();
    // The worker must have let go of the device before this thread takes it on the next lines.
    if ((m_Flags & kGfxCreateKeepCurrent) == 0)
        WaitForWorker();
    if (m_RealDevice != nullptr)
        m_RealDevice->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    // With ownership held, calls can go directly to the device. A recording in progress still has
    // to collect its commands, so it keeps serializing.
    m_Serialize = m_IsRecording;
}

// Undoes one AcquireThreadOwnership. Going from depth 2 to 1 changes nothing; going from 1 to 0
// gives the device back.
void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_Threaded)
        return;
    if (m_OwnershipDepth-- > 1)
        return;
    // Released here before the command lets the worker take over, so that two threads do not hold
    // the device at once.
    if (m_RealDevice != nullptr)
        m_RealDevice->ReleaseThreadOwnership();
    m_Serialize = true;
    CommandStreamBuffer& live = *m_Contexts[0]->stream;
    WriteGfxCommand<kGfxCmdReleaseThreadOwnership>(live);
    live.WriteSubmitData();
    // On return the worker has processed the hand-back and commands flow through the ring again.
    if ((m_Flags & kGfxCreateKeepCurrent) == 0)
        WaitForWorker();
}

// --- Immediate mode ---

void GfxDeviceClient::ImmediateShape(float x, float y, float z, float size, int shape) { GfxDevice::ImmediateShape(x, y, z, size, shape); }
// Submits with each vertex. Normals, colors and texture coordinates are just written, so they
// become visible to the reader together with the vertex that follows them.
void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    if (m_Serialize)
    {
        Write<kGfxCmdImmediateVertex>(GfxCmdFloat3{x, y, z});
        Submit();
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->ImmediateVertex(x, y, z);
}
void GfxDeviceClient::ImmediateNormal(float x, float y, float z) { CLIENT_S(kGfxCmdImmediateNormal, ImmediateNormal(x, y, z), GfxCmdFloat3{x, y, z}); }
void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    CLIENT_S(kGfxCmdImmediateColor, ImmediateColor(r, g, b, a), GfxCmdFloat4{r, g, b, a});
}
void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    CLIENT_S(kGfxCmdImmediateTexCoordAll, ImmediateTexCoordAll(x, y, z), GfxCmdFloat3{x, y, z});
}
void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
    CLIENT_S(kGfxCmdImmediateTexCoord, ImmediateTexCoord(unit, x, y, z), GfxCmdTexCoord{unit, x, y, z});
}
void GfxDeviceClient::ImmediateBegin(int primitiveKind, const VertexChannelBindings* bindings)
{
    if (m_Serialize)
    {
        // The second field says whether a set of bindings follows the record, so null bindings
        // cost no space.
        Write<kGfxCmdImmediateBegin>(GfxCmdImmediateBegin{primitiveKind, bindings != nullptr ? 1 : 0});
        if (bindings != nullptr)
            m_Stream->WriteItem(*bindings);
        Submit();
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->ImmediateBegin(primitiveKind, bindings);
}
void GfxDeviceClient::ImmediateEnd()
{
    // Ending the shape is what draws it, so the active surfaces are marked as drawn to at this
    // point.
    BeforeDrawCall();
    if (m_Serialize)
    {
        Write<kGfxCmdImmediateEnd>();
        Submit();
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->ImmediateEnd();
}

// --- Read-back ---

bool GfxDeviceClient::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32)
{
    if (!m_Serialize)
        return m_RealDevice != nullptr && m_RealDevice->CaptureScreenshot(x, y, width, height, rgba32);
    if (RefuseWhileRecording("CaptureScreenshot"))
        return false;
    // Starts at 0, so the method reports failure unless the worker writes a nonzero result.
    uint8_t result = 0;
    // Carries pointers to the caller's pixel buffer and to the local result. The wait below keeps
    // both valid while the worker writes to them.
    Write<kGfxCmdCaptureScreenshot>(GfxCmdCaptureScreenshot{x, y, width, height, rgba32, &result});
    Submit();
    WaitForWorker();
    return result != 0;
}

bool GfxDeviceClient::ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX, int destY)
{
    if (!m_Serialize)
        return m_RealDevice != nullptr && m_RealDevice->ReadbackImage(image, x, y, width, height, destX, destY);
    if (RefuseWhileRecording("ReadbackImage"))
        return false;
    uint8_t result = 0;
    // The image and the result are passed by address, so this needs the same submit and wait as
    // CaptureScreenshot.
    Write<kGfxCmdReadbackImage>(GfxCmdReadbackImage{&image, x, y, width, height, destX, destY, &result});
    Submit();
    WaitForWorker();
    return result != 0;
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width, int height)
{
    if (m_Serialize)
    {
        Write<kGfxCmdGrabIntoRenderTexture>(GfxCmdGrab{color, depth, x, y, width, height});
        Submit();
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->GrabIntoRenderTexture(RealSurface(color), RealSurface(depth), x, y, width, height);
}

// Gives the bound color and depth surfaces usage 2. SetUsageOfActiveSurfaces ignores the call
// unless timing is on.
void GfxDeviceClient::BeforeDrawCall() { SetUsageOfActiveSurfaces(2, 2, true, true); }
void GfxDeviceClient::Reserved142() {}

void GfxDeviceClient::RefreshContextState()
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->RefreshContextState();
        return;
    }
    if (RefuseWhileRecording("RefreshContextState"))
        return;
    Write<kGfxCmdRefreshContextState>(uint64_t{0});
    Submit();
    WaitForWorker();
}

// --- Statistics ---

void GfxDeviceClient::ResetFrameStats()
{
    m_Stats.ResetClientStats();
    CLIENT_S0(kGfxCmdResetFrameStats, ResetFrameStats());
}

// Turns on timing, which also switches on the usage tracking of surfaces. The back buffer starts
// at usage 0 so that values from an earlier interval do not carry over.
void GfxDeviceClient::BeginRenderTiming()
{
    m_ClientBackBufferColor->usage = 0;
    m_ClientBackBufferDepth->usage = 0;
    m_Stats.BeginRenderTiming();
    if (m_Serialize)
    {
        // The wait time is reset here so that EndRenderTiming subtracts just what was spent
        // waiting since this call.
        m_Stream->SetWriterWaitTime(0.0);
        Write<kGfxCmdBeginRenderTiming>();
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->BeginRenderTiming();
}

void GfxDeviceClient::EndRenderTiming()
{
    m_Stats.EndRenderTiming();
    if (m_Serialize)
    {
        // Time spent waiting for room in the ring is the render thread's, not the frame's.
        m_Stats.SetRenderTime(m_Stats.GetRenderTime() - static_cast<float>(m_Stream->GetWriterWaitTime()));
        // If 12 units were measured and 3 of them went into waiting, the client's render time
        // becomes 9 before this command is written.
        Write<kGfxCmdEndRenderTiming>();
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->EndRenderTiming();
}

// Copies the client's figures and queues the same step for the real device, so both sides save at
// the same point in the order of commands. RestoreFrameStats is the reverse.
void GfxDeviceClient::SaveFrameStats()
{
    GfxDeviceStats::CopyClientStats(m_SavedStats, m_Stats);
    CLIENT_S0(kGfxCmdSaveFrameStats, SaveFrameStats());
}

void GfxDeviceClient::RestoreFrameStats()
{
    GfxDeviceStats::CopyClientStats(m_Stats, m_SavedStats);
    CLIENT_S0(kGfxCmdRestoreFrameStats, RestoreFrameStats());
}

void GfxDeviceClient::FetchFrameStats()
{
    if (m_Threaded)
    {
        // Takes the figures the worker already has and then queues a request for new ones. The
        // call does not block, so in threaded mode the numbers belong to an earlier point than
        // this call.
        if (m_Worker != nullptr)
            m_Worker->GetLastFrameStats(m_Stats);
        Write<kGfxCmdFetchFrameStats>();
    }
    else if (m_RealDevice != nullptr)
        GfxDeviceStats::CopyDrawStats(m_Stats, m_RealDevice->GetFrameStats());
}

void GfxDeviceClient::SetGlobalDepthBias(float bias, float slopeBias)
{
    GfxDevice::SetGlobalDepthBias(bias, slopeBias);
    CLIENT_S(kGfxCmdSetGlobalDepthBias, SetGlobalDepthBias(bias, slopeBias), bias, slopeBias);
}

// --- Debug names ---

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetTextureName(texture, name);
        return;
    }
    // The length includes the terminating zero and must equal the one WriteText computes. A null
    // name is sent as an empty string with length 1. The other naming methods work the same way.
    Write<kGfxCmdSetTextureName>(GfxCmdTextHead{static_cast<uint32_t>(texture), static_cast<uint32_t>(std::strlen(name != nullptr ? name : "")) + 1});
    WriteText(name);
}

void GfxDeviceClient::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetRenderSurfaceName(RealSurface(surface), name);
        return;
    }
    // The client surface is sent, not its real counterpart, which may not be attached yet.
    Write<kGfxCmdSetRenderSurfaceName>(GfxCmdNamedObject{surface, static_cast<int32_t>(std::strlen(name != nullptr ? name : "")) + 1, 0});
    WriteText(name);
}

void GfxDeviceClient::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetBufferName(RealBuffer(buffer), name);
        return;
    }
    Write<kGfxCmdSetBufferName>(GfxCmdNamedObject{buffer, static_cast<int32_t>(std::strlen(name != nullptr ? name : "")) + 1, 0});
    WriteText(name);
}

void GfxDeviceClient::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetGpuProgramName(program, name);
        return;
    }
    Write<kGfxCmdSetGpuProgramName>(GfxCmdNamedObject{program, static_cast<int32_t>(std::strlen(name != nullptr ? name : "")) + 1, 0});
    WriteText(name);
}

void GfxDeviceClient::ReloadContextResources() {}
// Just wakes the reader of the live ring. It calls no Submit, so it is not a replacement for one.
void GfxDeviceClient::FlushPendingCommands()
{
    if (m_Threaded)
        m_Contexts[0]->stream->WakeReader();
}
int GfxDeviceClient::GetDefaultRTFormat() { return m_RealDevice != nullptr ? m_RealDevice->GetDefaultRTFormat() : GfxDevice::GetDefaultRTFormat(); }
int GfxDeviceClient::GetDefaultHDRRTFormat()
{
    return m_RealDevice != nullptr ? m_RealDevice->GetDefaultHDRRTFormat() : GfxDevice::GetDefaultHDRRTFormat();
}

void* GfxDeviceClient::GetNativeGfxDevice()
{
    if (m_RealDevice == nullptr)
        return nullptr;
    // The query runs on the real device, so the caller takes ownership for its duration. In a
    // threaded client this means two synchronizations with the worker, which makes it a costly
    // call to repeat.
    AcquireThreadOwnership();
    void* native = m_RealDevice->GetNativeGfxDevice();
    ReleaseThreadOwnership();
    return native;
}

void* GfxDeviceClient::GetNativeTexturePointer(TextureID texture)
{
    if (m_RealDevice == nullptr)
        return nullptr;
    // Handled like GetNativeGfxDevice: ownership is taken so that the render thread is not using
    // the device during the query.
    AcquireThreadOwnership();
    void* native = m_RealDevice->GetNativeTexturePointer(texture);
    ReleaseThreadOwnership();
    return native;
}

void GfxDeviceClient::IssuePluginEvent(int eventID) { CLIENT_S(kGfxCmdIssuePluginEvent, IssuePluginEvent(eventID), eventID); }
void GfxDeviceClient::IssuePluginEventCallback(GfxPluginRenderEvent callback, int eventID)
{
    // The function pointer is carried as a plain address and called at playback, so the code
    // behind it must still be loaded then.
    CLIENT_S(kGfxCmdIssuePluginEventCallback, IssuePluginEventCallback(callback, eventID), reinterpret_cast<const void*>(callback), eventID);
}

// --- Compute ---

ComputeBufferID GfxDeviceClient::CreateComputeBufferID() { return GfxDevice::CreateComputeBufferID(); }
void GfxDeviceClient::FreeComputeBufferID(ComputeBufferID buffer) { GfxDevice::FreeComputeBufferID(buffer); }

void GfxDeviceClient::SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetComputeBufferData(buffer, data, size);
        return;
    }
    // The data goes into the stream in chunks whatever its size, and a list that contains it is
    // not kept for replay.
    MarkNotReplayable();
    Write<kGfxCmdSetComputeBufferData>(buffer, static_cast<uint64_t>(size));
    m_Stream->WriteChunked(data, size);
}

void GfxDeviceClient::GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->GetComputeBufferData(buffer, destination, size);
        return;
    }
    if (RefuseWhileRecording("GetComputeBufferData"))
        return;
    // The worker writes into the caller's memory, so the method may not return before that has
    // happened.
    Write<kGfxCmdGetComputeBufferData>(buffer, static_cast<uint64_t>(size), destination);
    Submit();
    WaitForWorker();
}

void GfxDeviceClient::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t byteOffset)
{
    CLIENT_S(kGfxCmdCopyComputeBufferCount, CopyComputeBufferCount(source, destination, byteOffset), source, destination, byteOffset);
}

// The flag is kept on the client so that HasRandomWriteTargets needs no answer from the device. It
// stays set until ClearRandomWriteTargets.
void GfxDeviceClient::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    m_RandomWriteTargets = true;
    CLIENT_S(kGfxCmdSetRandomWriteTargetTexture, SetRandomWriteTargetTexture(index, texture), index, texture);
}
void GfxDeviceClient::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    m_RandomWriteTargets = true;
    CLIENT_S(kGfxCmdSetRandomWriteTargetBuffer, SetRandomWriteTargetBuffer(index, buffer), index, buffer);
}
void GfxDeviceClient::ClearRandomWriteTargets()
{
    m_RandomWriteTargets = false;
    CLIENT_S0(kGfxCmdClearRandomWriteTargets, ClearRandomWriteTargets());
}
bool GfxDeviceClient::HasRandomWriteTargets() { return GetGraphicsCaps().hasRandomWrite && m_RandomWriteTargets; }

// The handle given out is a small cell, not the program itself. That lets a threaded client return
// before the program exists: the cell's program is filled in later, and commands refer to the
// cell.
ComputeProgramHandle GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t length)
{
    ComputeProgramCell* cell = static_cast<ComputeProgramCell*>(PALVO_MALLOC_ALIGNED(kMemGfxThread, sizeof(ComputeProgramCell), 16));
    // The memory comes from a raw allocation, so the pointer has to be cleared by hand. Null means
    // that no program has been created yet.
    cell->program = nullptr;
    if (m_Serialize)
    {
        MarkNotReplayable();
        Write<kGfxCmdCreateComputeProgram>(cell, static_cast<uint64_t>(length));
        m_Stream->WriteChunked(code, length);
    }
    else if (m_RealDevice != nullptr)
        cell->program = m_RealDevice->CreateComputeProgram(code, length);
    return cell;
}

// Clears the caller's handle in both modes, so a second call with it does nothing.
void GfxDeviceClient::DestroyComputeProgram(ComputeProgramHandle& program)
{
    ComputeProgramCell* cell = static_cast<ComputeProgramCell*>(program);
    if (cell == nullptr)
        return;
    // On the stream path the cell is not freed here, because queued binds and dispatches may still
    // read it.
    if (m_Serialize)
        Write<kGfxCmdDestroyComputeProgram>(cell);
    else
    {
        if (m_RealDevice != nullptr && cell->program != nullptr)
            m_RealDevice->DestroyComputeProgram(cell->program);
        PALVO_FREE(kMemGfxThread, cell);
    }
    program = nullptr;
}

void GfxDeviceClient::ResolveComputeProgramResources(ComputeProgramHandle program, ComputeConstantBufferList& constantBuffers, ComputeUniformList& uniforms,
                                                     ComputeResourceList& resources, bool flag)
{
    ComputeProgramCell* cell = static_cast<ComputeProgramCell*>(program);
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->ResolveComputeProgramResources(cell != nullptr ? cell->program : nullptr, constantBuffers, uniforms, resources, flag);
        return;
    }
    if (RefuseWhileRecording("ResolveComputeProgramResources"))
        return;
    // The three lists are the caller's and are passed by address. The worker fills them in before
    // WaitForWorker returns.
    Write<kGfxCmdResolveComputeProgramResources>(GfxCmdResolveCompute{cell, reinterpret_cast<uint64_t>(&constantBuffers), reinterpret_cast<uint64_t>(&uniforms),
                                                                      reinterpret_cast<uint64_t>(&resources), static_cast<uint8_t>(flag ? 1 : 0), {}});
    Submit();
    WaitForWorker();
}

void GfxDeviceClient::CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ComputeConstantBufferHandle* outBuffers)
{
    // At most 16 buffers are handled per call, the size of the local arrays; entries of outBuffers
    // past that are not written.
    count = std::min(count, 16u);
    ComputeConstantBufferCell* cells[16] = {};
    for (unsigned i = 0; i < count; ++i)
    {
        cells[i] = static_cast<ComputeConstantBufferCell*>(PALVO_MALLOC_ALIGNED(kMemGfxThread, sizeof(ComputeConstantBufferCell), 16));
        *cells[i] = ComputeConstantBufferCell{nullptr, sizes[i]};
        // Each handle is a cell that also remembers the buffer's size. The handles are valid for
        // later commands before any real buffer exists.
        outBuffers[i] = cells[i];
    }
    if (m_Serialize)
    {
        Write<kGfxCmdCreateComputeConstantBuffers>(count);
        for (unsigned i = 0; i < count; ++i)
            m_Stream->WriteItem<GfxRef>(cells[i]);
        return;
    }
    if (m_RealDevice == nullptr)
        return;
    ComputeConstantBufferHandle real[16] = {};
    m_RealDevice->CreateComputeConstantBuffers(count, sizes, real);
    // The device returns its handles in a separate array, and they are moved into the cells that
    // callers already hold.
    for (unsigned i = 0; i < count; ++i)
        cells[i]->buffer = real[i];
}

void GfxDeviceClient::DestroyComputeConstantBuffers(unsigned count, ComputeConstantBufferHandle* buffers)
{
    count = std::min(count, 16u);
    if (m_Serialize)
    {
        Write<kGfxCmdDestroyComputeConstantBuffers>(count);
        for (unsigned i = 0; i < count; ++i)
        {
            // The cell goes into the stream and the caller's handle is cleared. The cell itself
            // stays allocated, since earlier commands may still use it.
            m_Stream->WriteItem<GfxRef>(buffers[i]);
            buffers[i] = nullptr;
        }
        return;
    }
    ComputeConstantBufferHandle real[16] = {};
    for (unsigned i = 0; i < count; ++i)
    {
        ComputeConstantBufferCell* cell = static_cast<ComputeConstantBufferCell*>(buffers[i]);
        if (cell != nullptr)
            real[i] = cell->buffer;
    }
    // The real buffers are destroyed before the cells that held their handles are freed below.
    if (m_RealDevice != nullptr)
        m_RealDevice->DestroyComputeConstantBuffers(count, real);
    for (unsigned i = 0; i < count; ++i)
    {
        if (buffers[i] != nullptr)
            PALVO_FREE(kMemGfxThread, buffers[i]);
        buffers[i] = nullptr;
    }
}

void GfxDeviceClient::CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags)
{
    CLIENT_S(kGfxCmdCreateComputeBuffer, CreateComputeBuffer(buffer, count, stride, flags), buffer, static_cast<uint64_t>(count), static_cast<uint64_t>(stride), flags);
}

void GfxDeviceClient::DestroyComputeBuffer(ComputeBufferID buffer)
{
    // ID 0 is ignored, so a caller may pass a buffer ID that was not assigned.
    if (buffer == 0)
        return;
    CLIENT_S(kGfxCmdDestroyComputeBuffer, DestroyComputeBuffer(buffer), buffer);
}

void GfxDeviceClient::SetComputeUniform(ComputeProgramHandle program, const ComputeUniformParam& param, size_t byteCount, const void* value)
{
    ComputeProgramCell* cell = static_cast<ComputeProgramCell*>(program);
    // Without a program cell or a value there is nothing to set, and the call returns without
    // writing a command.
    if (cell == nullptr || value == nullptr)
        return;
    if (m_Serialize)
    {
        Write<kGfxCmdSetComputeUniform>(cell, param.nameID, param.arraySize, param.location, param.rowCount, param.kind, param.columnCount,
                                        static_cast<uint64_t>(byteCount));
        // The value is copied behind the record, whose last field gives the number of bytes.
        m_Stream->WriteChunked(value, byteCount);
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->SetComputeUniform(cell->program, param, byteCount, value);
}

void GfxDeviceClient::UpdateComputeConstantBuffers(unsigned count, ComputeConstantBufferHandle* buffers, const uint32_t* bindPoints, const uint32_t* sizes,
                                                   const uint8_t* data, const uint32_t* dirtyMasks)
{
    if (count == 0)
        return;
    count = std::min(count, 16u);
    // The contents of the buffers lie one after another in data, so the total is the sum of the
    // sizes: 64 and 256 bytes give 320.
    size_t dataSize = 0;
    for (unsigned i = 0; i < count; ++i)
        dataSize += sizes[i];
    if (m_Serialize)
    {
        // The order is the count, one record per buffer, the total size and then the bytes. The
        // reader has to follow it exactly.
        Write<kGfxCmdUpdateComputeConstantBuffers>(count);
        for (unsigned i = 0; i < count; ++i)
            m_Stream->WriteItem(GfxCmdConstantBufferUpdate{static_cast<ComputeConstantBufferCell*>(buffers[i]), bindPoints[i], sizes[i], dirtyMasks[i], 0});
        m_Stream->WriteItem<uint64_t>(dataSize);
        m_Stream->WriteChunked(data, dataSize);
        return;
    }
    if (m_RealDevice == nullptr)
        return;
    ComputeConstantBufferHandle real[16] = {};
    for (unsigned i = 0; i < count; ++i)
        real[i] = buffers[i] != nullptr ? static_cast<ComputeConstantBufferCell*>(buffers[i])->buffer : nullptr;
    // The array goes both ways: the device may put different handles into it, and the loop below
    // stores them back in the cells.
    m_RealDevice->UpdateComputeConstantBuffers(count, real, bindPoints, sizes, data, dirtyMasks);
    // The device replaces a buffer still in use by the GPU.
    for (unsigned i = 0; i < count; ++i)
    {
        if (buffers[i] != nullptr)
            static_cast<ComputeConstantBufferCell*>(buffers[i])->buffer = real[i];
    }
}

void GfxDeviceClient::UpdateComputeResources(unsigned textureCount, const GfxTextureBinding* textures, unsigned samplerCount, const uint32_t* samplers,
                                             unsigned bufferCount, const ComputeBufferBinding* buffers, unsigned otherCount, const ComputeBufferBinding* others)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UpdateComputeResources(textureCount, textures, samplerCount, samplers, bufferCount, buffers, otherCount, others);
        return;
    }
    // Each list is limited to 16 entries on the stream path.
    textureCount = std::min(textureCount, 16u);
    samplerCount = std::min(samplerCount, 16u);
    bufferCount = std::min(bufferCount, 16u);
    otherCount = std::min(otherCount, 16u);
    Write<kGfxCmdUpdateComputeResources>();
    // Each array is preceded by its own count, so a count of 0 is valid and is followed directly
    // by the next count.
    m_Stream->WriteItem<uint32_t>(textureCount);
    m_Stream->WriteArray(textures, textureCount);
    m_Stream->WriteItem<uint32_t>(samplerCount);
    m_Stream->WriteArray(samplers, samplerCount);
    m_Stream->WriteItem<uint32_t>(bufferCount);
    m_Stream->WriteArray(buffers, bufferCount);
    m_Stream->WriteItem<uint32_t>(otherCount);
    m_Stream->WriteArray(others, otherCount);
}

void GfxDeviceClient::BindComputeProgram(ComputeProgramHandle& program)
{
    ComputeProgramCell* cell = static_cast<ComputeProgramCell*>(program);
    // A null handle is ignored. A valid cell is sent as it is, because its program may not have
    // been created yet.
    if (cell == nullptr)
        return;
    if (m_Serialize)
        Write<kGfxCmdBindComputeProgram>(cell);
    else if (m_RealDevice != nullptr)
        m_RealDevice->BindComputeProgram(cell->program);
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgramHandle& program, unsigned threadGroupsX, unsigned threadGroupsY, unsigned threadGroupsZ)
{
    ComputeProgramCell* cell = static_cast<ComputeProgramCell*>(program);
    if (cell == nullptr)
        return;
    if (m_Serialize)
        Write<kGfxCmdDispatchComputeProgram>(cell, threadGroupsX, threadGroupsY, threadGroupsZ);
    else if (m_RealDevice != nullptr)
        m_RealDevice->DispatchComputeProgram(cell->program, threadGroupsX, threadGroupsY, threadGroupsZ);
}

void GfxDeviceClient::DrawNullGeometry(int topology, int vertexCount, int instanceCount)
{
    CLIENT_S(kGfxCmdDrawNullGeometry, DrawNullGeometry(topology, vertexCount, instanceCount), topology, vertexCount, instanceCount);
}
void GfxDeviceClient::DrawNullGeometryIndirect(int topology, ComputeBufferID buffer, uint32_t byteOffset)
{
    CLIENT_S(kGfxCmdDrawNullGeometryIndirect, DrawNullGeometryIndirect(topology, buffer, byteOffset), topology, buffer, byteOffset);
}

// --- Stereo, displays, asynchronous work ---

void GfxDeviceClient::SetStereoTarget(int eye) { CLIENT_S(kGfxCmdSetStereoTarget, SetStereoTarget(eye), eye); }
void GfxDeviceClient::NotifyStereoDeviceA(int value) { CLIENT_S(kGfxCmdNotifyStereoDeviceA, NotifyStereoDeviceA(value), value); }
void GfxDeviceClient::NotifyStereoDeviceB(int value) { CLIENT_S(kGfxCmdNotifyStereoDeviceB, NotifyStereoDeviceB(value), value); }
void GfxDeviceClient::NotifyStereoDeviceC(int value) { CLIENT_S(kGfxCmdNotifyStereoDeviceC, NotifyStereoDeviceC(value), value); }
bool GfxDeviceClient::Reserved190() { return m_RealDevice != nullptr ? m_RealDevice->Reserved190() : true; }
// Returns the cached value, which LinkRealDevice sets and BeginFrame refreshes while this thread
// drives the device.
int GfxDeviceClient::GetFrameValue() { return m_FrameValue; }
int GfxDeviceClient::Reserved192() { return GfxDevice::Reserved192(); }

int GfxDeviceClient::SelectDisplay(int displayIndex)
{
    if (m_Serialize)
    {
        Write<kGfxCmdSelectDisplay>(displayIndex);
        Submit();
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->SelectDisplay(displayIndex);
    // The result is 1 in either mode; the real device's own return value is not passed on.
    return 1;
}

void GfxDeviceClient::AsyncResourceUpload(int timeSliceMS, int bufferSizeMB)
{
    if (m_Serialize)
    {
        Write<kGfxCmdAsyncResourceUpload>(timeSliceMS, bufferSizeMB);
        Submit();
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->AsyncResourceUpload(timeSliceMS, bufferSizeMB);
}

void GfxDeviceClient::SyncAsyncResourceUpload(int ignored, AsyncUploadCommand* command, int completionValue, int bufferSizeMB)
{
    if (m_Serialize)
    {
        // The command object is sent by address and has to live until playback. completionValue is
        // sign-extended to 64 bits, so -1 arrives with its upper bits set as well.
        Write<kGfxCmdSyncAsyncResourceUpload>(ignored, GfxCmdAsyncUpload{reinterpret_cast<uint64_t>(command), static_cast<uint64_t>(static_cast<int64_t>(completionValue))},
                                              bufferSizeMB);
        Submit();
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->SyncAsyncResourceUpload(ignored, command, completionValue, bufferSizeMB);
}

void GfxDeviceClient::CopyBuiltinParams(GfxDevice& source)
{
    // Copying from itself would also clear the active targets below, so that case returns early.
    if (&source == this)
        return;
    GfxDevice::CopyBuiltinParams(source);
    // Nothing counts as bound after the copy. GetActiveRenderTargetWidth returns 0 until
    // SetRenderTargets is called again.
    for (RenderSurfaceBase*& surface : m_ActiveColor)
        surface = nullptr;
    m_ActiveDepth = nullptr;
    m_ActiveCount = 0;
}

void GfxDeviceClient::ExecuteAsync(GfxExecuteAsyncFunc function, void* argument, JobFence& dependency)
{
    GfxDevice::ExecuteAsync(function, argument, dependency);
}

DynamicVBO* GfxDeviceClient::CreateDynamicVBO() { return PALVO_NEW(ThreadedDynamicVBO, kMemGfxDevice, *this); }

// --- Display-list recording ---

bool GfxDeviceClient::BeginRecording()
{
    // One recording at a time, since there is one context for it besides the live one. A second
    // attempt logs an error and leaves the running one alone.
    if (m_RecordingDepth != 0)
    {
        ErrorString("A display list is already being recorded");
        return false;
    }
    // Fetched before the depth and index change, because GetCurrentContext would otherwise return
    // the new context.
    DisplayListContext& previous = GetCurrentContext();
    ++m_RecordingDepth;
    m_IsRecording = true;
    m_CurrentContext = m_RecordingDepth;
    DisplayListContext& context = GetCurrentContext();
    // The list starts with the stages that are active now, so HasActiveShader answers sensibly
    // before the list sets its own shaders.
    std::memcpy(context.stages, previous.stages, sizeof(context.stages));
    context.shadersSet = false;
    context.stencilRefBits = 0;
    // From here on commands collect in the growable stream. Serialization is forced on, so that an
    // unthreaded client or one that owns its device records too.
    m_Stream = context.stream;
    m_Serialize = true;
    return true;
}

// Closes the recording, plays the list once and hands it to the caller if it can be replayed.
// Returns false when nothing was being recorded or when the list is good for one use; in the
// second case its commands have still been played.
bool GfxDeviceClient::EndRecording(ThreadedDisplayList** outList, const ShaderPropertySheet* patchValues)
{
    // Cleared first, so that the caller sees null on each path that does not produce a list.
    if (outList != nullptr)
        *outList = nullptr;
    if (m_RecordingDepth == 0)
        return false;
    DisplayListContext& context = GetCurrentContext();
    // The end marker has to be in the stream before the list takes its contents on the next line.
    Write<kGfxCmdDisplayListEnd>();
    ThreadedDisplayList* list = PALVO_NEW(ThreadedDisplayList, kMemGfxThread, *this, context.stream->GetBuffer(), context.stream->GetAllocatedSize(), context);
    // Read before Reset, which prepares the context for the next recording.
    const bool replayable = !context.notReplayable;
    context.Reset();
    --m_RecordingDepth;
    m_IsRecording = m_RecordingDepth > 0;
    // Works out the mode from the state that remains. An unthreaded client, or a threaded one that
    // holds ownership, returns to direct calls; a threaded client without ownership keeps
    // streaming.
    m_Serialize = m_IsRecording || (m_Threaded && m_OwnershipDepth == 0);
    m_CurrentContext = m_RecordingDepth;
    m_Stream = GetCurrentContext().stream;
    // Up to now the commands were just collected, so this call is what carries them out. It comes
    // after m_Stream and m_Serialize have been switched back, otherwise the call would go into the
    // recording stream.
    list->Call(patchValues);
    if (!replayable)
    {
        // Drops the client's reference to a list that must not be played again.
        list->Release();
        return false;
    }
    // The caller receives the reference and has to release it. If it passed no outList, the list
    // is released here.
    if (outList != nullptr)
        *outList = list;
    else
        list->Release();
    return true;
}

// Overwrites the stage flags of the current context without writing a command. The array must have
// kShaderTypeCount entries.
void GfxDeviceClient::SetActiveShaderStages(const bool stages[kShaderTypeCount])
{
    std::memcpy(GetCurrentContext().stages, stages, sizeof(bool) * kShaderTypeCount);
}

// --- Creation ---

GfxDevice* CreateThreadedClientGfxDevice(int32_t renderer, uint32_t flags)
{
    // With this flag the caller gets the real device itself and no client is made.
    if (flags & kGfxCreateDirect)
        return CreateRealGfxDevice(renderer, flags & kGfxCreatePassThrough);
    // The two checks refuse combinations that cannot work, before the threading mode is changed or
    // anything is allocated.
    if ((flags & kGfxCreateThreaded) && (flags & kGfxCreateNoWorkerThread))
    {
        ErrorString("A threaded graphics client needs its worker thread");
        return nullptr;
    }
    if ((flags & kGfxCreateKeepCurrent) && !(flags & kGfxCreateNoRealDevice))
    {
        ErrorString("A graphics client that keeps the current device cannot make a real device");
        return nullptr;
    }
    const bool threaded = (flags & kGfxCreateThreaded) != 0;
    ConsolePrintf("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    // Mode 1 is threaded, mode 2 is a client without its own thread, and the failure path below
    // sets 0 again.
    SetGfxThreadingMode(threaded ? 1 : 2);
    GfxDeviceClient* client = PALVO_NEW(GfxDeviceClient, kMemGfxDevice, threaded, flags);
    if (flags & kGfxCreateNoRealDevice)
    {
        // This client has no worker to start, so it is returned straight after it has been given
        // its fixed answers.
        client->LinkRealDevice(nullptr);
        return client;
    }
    // The prebuilt states are made on the real device before the render thread takes it over.
    GfxDevice* real = client->GetWorker()->Startup(renderer, false, flags & kGfxCreatePassThrough);
    // The client was not linked to a device at this point, so its destructor skips the quit
    // command and just frees memory.
    if (real == nullptr)
    {
        SetGfxThreadingMode(0);
        PALVO_DELETE(client, kMemGfxDevice);
        return nullptr;
    }
    client->LinkRealDevice(real);
    if (threaded)
        client->GetWorker()->StartThread();
    // The device setting below is changed with ownership held, because the render thread may
    // already be running. For an unthreaded client the acquire and the release return at once.
    client->AcquireThreadOwnership();
    static_cast<GfxThreadableDevice*>(real)->SetRenderThreadActive(false);
    client->ReleaseThreadOwnership();
    return client;
}
