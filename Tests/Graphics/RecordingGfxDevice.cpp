/*
 * Implements a graphics device that draws nothing: its operations append a record to the calls
 * list, and the results asked for come from plain member fields or the shared GfxDevice code.
 * State setters log first and then store the value for the matching getter. Created objects take a
 * number from one device-wide counter. RecordingDynamicVBO hands out space from two fixed blocks,
 * sends its draws back through the device and reports finished chunks in chunkWrites.
 * InstallRecordingGraphics must register the factories before a device or program is requested
 * through them. ConsoleCapture collects console messages in a static string.
 */
#include "Tests/Graphics/RecordingGfxDevice.h"

#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Graphics/GfxDeviceCreation.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Hooks/ApplicationHooks.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Graphics/VozoreVarSubProgram.h"

namespace
{
// Counts up over the life of the process and is never reset, so a caller has to compare the value
// before and after the step it is interested in.
int s_DestroyedDevices;
// Holds -1 until the first GLES device is requested. Removing the factories leaves the last value
// in place.
int s_LastGLESLevel = -1;
}

int RecordingGfxDevice::DestroyedCount()
{
    return s_DestroyedDevices;
}

RecordingGfxDevice::RecordingGfxDevice(int32_t renderer) : m_Declarations(*this)
{
    m_Renderer = renderer;
    m_World.SetIdentity();
    m_View.SetIdentity();
    m_Projection.SetIdentity();
    m_DeviceProjection.SetIdentity();
    m_WorldView.SetIdentity();
    // The zero fill has to come before the assignments below, since it would wipe the back
    // buffers, the count and the cubemap face.
    std::memset(&m_ActiveSetup, 0, sizeof(m_ActiveSetup));
    m_BackBufferColor = AllocRenderSurface(true);
    m_BackBufferColor->backBuffer = 1;
    m_BackBufferDepth = AllocRenderSurface(false);
    m_BackBufferDepth->backBuffer = 1;
    m_ActiveSetup.color[0] = m_BackBufferColor;
    m_ActiveSetup.depth = m_BackBufferDepth;
    m_ActiveSetup.colorCount = 1;
    m_ActiveSetup.cubemapFace = -1;
    // The two AllocRenderSurface calls above run this class's own override, which logs. Clearing
    // here makes a new device start with an empty log, so the first record belongs to the caller.
    calls.clear();
}

RecordingGfxDevice::~RecordingGfxDevice()
{
    // Jobs still writing into this device's buffers end before the buffers go.
    GfxDevice::WaitOnAllGeometryJobs();
    // These two releases come before the registry sweep further down, which deletes whatever
    // buffers are still registered at that point.
    CleanupSharedBuffers();
    ReleaseDynamicVBO();
    // The declarations are dropped while the device is still whole, because the cache holds a
    // reference back to it.
    m_Declarations.Clear();
    // Buffers still registered belong to nobody else now.
    for (int kind = 0; kind < 2; ++kind)
    {
        // Pointers are gathered in a separate list first. Unregistering from inside the walk would
        // change the registry while ForEachRegisteredBuffer is still going through it.
        std::vector<GfxBuffer*> left;
        ForEachRegisteredBuffer(kind, [&left](GfxBuffer* buffer) { left.push_back(buffer); });
        for (GfxBuffer* buffer : left)
        {
            UnregisterBuffer(buffer);
            delete buffer;
        }
    }
    // Inside a destructor this call resolves to this class's override, so it still appends to the
    // log, which is alive until the destructor body has ended.
    DeallocRenderSurface(m_BackBufferColor);
    DeallocRenderSurface(m_BackBufferDepth);
    m_BackBufferColor = m_BackBufferDepth = nullptr;
    // Counted as the last step, so a changed count means that the whole teardown above has run.
    ++s_DestroyedDevices;
}

std::vector<int> RecordingGfxDevice::Slots() const
{
    // Reduces the log to its operation numbers in call order. Repeated operations stay repeated,
    // so the list has the same length as calls.
    std::vector<int> slots;
    for (const GfxCall& call : calls)
        slots.push_back(call.slot);
    return slots;
}

std::vector<GfxCall> RecordingGfxDevice::CallsOf(int slot) const
{
    // Returns copies, so the result stays usable when later operations grow the log or the log is
    // cleared. With logged slots 5, 7, 5, asking for 5 gives two records, and asking for 9 gives
    // an empty list.
    std::vector<GfxCall> result;
    for (const GfxCall& call : calls)
        if (call.slot == slot)
            result.push_back(call);
    return result;
}

VertexDeclaration* RecordingGfxDevice::DeclarationCache::CreateVertexDeclaration(const VertexChannelLayout& layout)
{
    // The order number comes from the same device counter that buffers and state records use, so
    // the creation order can be compared across these kinds of object.
    return new RecordingVertexDeclaration(layout, m_Device.NextOrder());
}

void RecordingGfxDevice::DeclarationCache::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    // Counterpart of the new in CreateVertexDeclaration: declarations made by this cache are freed
    // here.
    delete declaration;
}

void RecordingGfxDevice::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil)
{
    // Only the record is made. No surface content exists that could be cleared.
    Log(kGfxOpClear, clearFlags, color, depth, stencil);
}

namespace
{
// Stored as the records they are: the state bases have no virtual destructor.
template<class Record, class Desc>
const Record* MakeState(std::vector<std::unique_ptr<Record>>& store, const Desc& desc, int order)
{
    // Every call makes a new record, even for a description seen before. The store owns it through
    // a unique_ptr and the caller only borrows the pointer. Growing the vector moves the
    // unique_ptrs and not the records, so pointers handed out earlier stay valid.
    Record* state = new Record();
    state->sourceState = desc;
    state->order = order;
    store.emplace_back(state);
    return state;
}
}

const DeviceBlendState* RecordingGfxDevice::CreateBlendState(const GfxBlendStateDesc& state)
{
    // The four state creators share this pattern: log the description, then let MakeState build
    // the record in the list for its kind. The callers must not delete the result.
    Log(kGfxOpCreateBlendState, state);
    return MakeState<RecordingBlendState>(m_BlendStates, state, NextOrder());
}

const DeviceDepthState* RecordingGfxDevice::CreateDepthState(const GfxDepthStateDesc& state)
{
    Log(kGfxOpCreateDepthState, state);
    return MakeState<RecordingDepthState>(m_DepthStates, state, NextOrder());
}

const DeviceStencilState* RecordingGfxDevice::CreateStencilState(const GfxStencilStateDesc& state)
{
    Log(kGfxOpCreateStencilState, state);
    return MakeState<RecordingStencilState>(m_StencilStates, state, NextOrder());
}

const DeviceRasterState* RecordingGfxDevice::CreateRasterState(const GfxRasterStateDesc& state)
{
    Log(kGfxOpCreateRasterState, state);
    return MakeState<RecordingRasterState>(m_RasterStates, state, NextOrder());
}

// The four state setters only log. The device keeps no current blend, raster, depth or stencil
// state, so the log is the one place that shows what was bound.
void RecordingGfxDevice::SetBlendState(const DeviceBlendState* state) { Log(kGfxOpSetBlendState, state); }
void RecordingGfxDevice::SetRasterState(const DeviceRasterState* state) { Log(kGfxOpSetRasterState, state); }
void RecordingGfxDevice::SetDepthState(const DeviceDepthState* state) { Log(kGfxOpSetDepthState, state); }
void RecordingGfxDevice::SetStencilState(const DeviceStencilState* state, int stencilRef) { Log(kGfxOpSetStencilState, state, stencilRef); }

void RecordingGfxDevice::SetSRGBWrite(bool enable)
{
    // The log entry comes before the field changes, and the value is kept only so that
    // GetSRGBWrite can return it.
    Log(kGfxOpSetSRGBWrite, enable);
    m_SRGBWrite = enable;
}

bool RecordingGfxDevice::GetSRGBWrite()
{
    // Queries are logged like any other operation, so a check that compares the complete list of
    // slots has to count the getters it calls itself.
    Log(kGfxOpGetSRGBWrite);
    return m_SRGBWrite;
}

void RecordingGfxDevice::SetUserBackfaceMode(bool enable)
{
    Log(kGfxOpSetUserBackfaceMode, enable);
    m_UserBackfaceMode = enable;
}

void RecordingGfxDevice::SetForceCullMode(int mode)
{
    Log(kGfxOpSetForceCullMode, mode);
    m_ForceCullMode = mode;
}

void RecordingGfxDevice::SetWireframe(bool wire)
{
    Log(kGfxOpSetWireframe, wire);
    m_Wireframe = wire;
}

bool RecordingGfxDevice::GetWireframe()
{
    Log(kGfxOpGetWireframe);
    return m_Wireframe;
}

void RecordingGfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    Log(kGfxOpSetWorldMatrix, matrix);
    // The argument is copied before m_WorldView is touched, so passing in the reference returned
    // by GetWorldViewMatrix still stores the intended matrix.
    m_World = matrix;
    // The product is built as a copy of the view matrix multiplied by the world matrix, which
    // leaves m_View itself unchanged.
    m_WorldView = m_View;
    m_WorldView *= m_World;
}

void RecordingGfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    Log(kGfxOpSetViewMatrix, matrix);
    m_View = matrix;
    // The combined matrix is rebuilt in both setters, so it is right whichever of world and view
    // is set last. GetWorldViewMatrix relies on this and computes nothing.
    m_WorldView = m_View;
    m_WorldView *= m_World;
}

void RecordingGfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    Log(kGfxOpSetProjectionMatrix, matrix);
    m_Projection = matrix;
    // Two versions are kept: m_Projection is exactly what the caller passed, while the device copy
    // is adjusted in place for the clip space given by the graphics caps.
    m_DeviceProjection = matrix;
    // This goes through the logging override, so one SetProjectionMatrix call leaves two records:
    // its own and then one for CalculateDeviceProjectionMatrix.
    CalculateDeviceProjectionMatrix(m_DeviceProjection, GetGraphicsCaps().usesOpenGLClipSpace, false);
}

const Matrix4x4f& RecordingGfxDevice::GetWorldViewMatrix()
{
    Log(kGfxOpGetWorldViewMatrix);
    // Returns a reference to the member, not a snapshot. A later world or view change shows
    // through it, so a caller that wants the old value must copy it.
    return m_WorldView;
}

const Matrix4x4f& RecordingGfxDevice::GetWorldMatrix()
{
    Log(kGfxOpGetWorldMatrix);
    return m_World;
}

const Matrix4x4f& RecordingGfxDevice::GetViewMatrix()
{
    Log(kGfxOpGetViewMatrix);
    return m_View;
}

const Matrix4x4f& RecordingGfxDevice::GetProjectionMatrix()
{
    Log(kGfxOpGetProjectionMatrix);
    return m_Projection;
}

const Matrix4x4f& RecordingGfxDevice::GetDeviceProjectionMatrix()
{
    Log(kGfxOpGetDeviceProjectionMatrix);
    return m_DeviceProjection;
}

void RecordingGfxDevice::SetNegativeScaleWinding(bool negative)
{
    Log(kGfxOpSetNegativeScaleWinding, negative);
    m_NegativeScale = negative;
}

void RecordingGfxDevice::SetViewport(const RectInt& rect)
{
    Log(kGfxOpSetViewport, rect);
    m_Viewport = rect;
}

RectInt RecordingGfxDevice::GetViewport()
{
    Log(kGfxOpGetViewport);
    return m_Viewport;
}

void RecordingGfxDevice::SetScissorRect(const RectInt& rect)
{
    Log(kGfxOpSetScissorRect, rect);
    m_Scissor = rect;
    // Setting a rectangle also switches the scissor on. There is no separate enable call.
    m_ScissorEnabled = true;
}

void RecordingGfxDevice::DisableScissor()
{
    Log(kGfxOpDisableScissor);
    // Only the flag is cleared. The rectangle stays, so GetScissorRect keeps returning the last
    // one set while the scissor is off.
    m_ScissorEnabled = false;
}

bool RecordingGfxDevice::IsScissorEnabled()
{
    Log(kGfxOpIsScissorEnabled);
    return m_ScissorEnabled;
}

RectInt RecordingGfxDevice::GetScissorRect()
{
    Log(kGfxOpGetScissorRect);
    return m_Scissor;
}

void RecordingGfxDevice::SetTextures(int stage, int count, const GfxTextureBinding* bindings)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(bindings);
    Log(kGfxOpSetTextures, stage, count);
    // Log has just appended this call, so calls.back() is its record, and the raw binding array is
    // added as one more argument. The count is tested before the cast because a negative int would
    // become a huge size_t. A count of 0 or less adds an empty array.
    calls.back().args.push_back(std::vector<uint8_t>(bytes, bytes + (count > 0 ? static_cast<size_t>(count) * sizeof(GfxTextureBinding) : 0)));
}

GfxBuffer* RecordingGfxDevice::CreateIndexBuffer()
{
    Log(kGfxOpCreateIndexBuffer);
    RecordingBuffer* buffer = new RecordingBuffer(GfxBuffer::kIndexBuffer, NextOrder());
    // Registration makes the buffer known to the device, and the destructor deletes the ones that
    // are still registered. A buffer must therefore be released through DeleteBuffer, which
    // unregisters it first.
    RegisterBuffer(buffer);
    return buffer;
}

GfxBuffer* RecordingGfxDevice::CreateVertexBuffer()
{
    Log(kGfxOpCreateVertexBuffer);
    RecordingBuffer* buffer = new RecordingBuffer(GfxBuffer::kVertexBuffer, NextOrder());
    RegisterBuffer(buffer);
    return buffer;
}

void RecordingGfxDevice::UpdateBuffer(GfxBuffer* buffer, int usage, int mode, size_t size, const void* data, uint32_t flags)
{
    Log(kGfxOpUpdateBuffer, buffer, usage, mode, size, data, flags);
    // The cast is unchecked, here and in the two write methods below, so the buffer must be one
    // that this device created.
    RecordingBuffer* recording = static_cast<RecordingBuffer*>(buffer);
    // Resizing comes first so that the copy below has room for size bytes. It also happens when
    // data is null, which sets the size and usage without giving any content.
    recording->Resize(size, usage);
    if (data != nullptr && size != 0)
    {
        std::memcpy(recording->memory.data(), data, size);
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        // The content is stored by value because the caller may reuse its memory after the call.
        // Without data, or with size 0, no extra argument is added, so the record is one entry
        // shorter.
        calls.back().args.push_back(std::vector<uint8_t>(bytes, bytes + size));
    }
}

void* RecordingGfxDevice::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    Log(kGfxOpBeginBufferWrite, buffer, offset, size);
    RecordingBuffer* recording = static_cast<RecordingBuffer*>(buffer);
    // Offset 0 with size 0 stands for the whole buffer. On a 64-byte buffer that gives size 64,
    // while offset 48 with size 32 would end at 80 and yields null.
    if (offset == 0 && size == 0)
        size = recording->memory.size();
    if (offset + size > recording->memory.size())
        return nullptr;
    // A buffer remembers one write offset, so each begin must be ended before the next begin on
    // the same buffer. The caller writes straight into the buffer's memory through the returned
    // pointer.
    recording->writeOffset = offset;
    return recording->memory.data() + offset;
}

void RecordingGfxDevice::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    Log(kGfxOpEndBufferWrite, buffer, bytesWritten);
    RecordingBuffer* recording = static_cast<RecordingBuffer*>(buffer);
    // The end is clamped to the buffer. With a write offset of 16 and 100 bytes reported on a
    // 64-byte buffer, end is 64 and 48 bytes are recorded.
    const size_t end = std::min(recording->writeOffset + bytesWritten, recording->memory.size());
    // The bytes are copied at the end of the write because the caller fills the memory only after
    // BeginBufferWrite has been logged.
    calls.back().args.push_back(std::vector<uint8_t>(recording->memory.begin() + static_cast<std::ptrdiff_t>(recording->writeOffset),
                                                     recording->memory.begin() + static_cast<std::ptrdiff_t>(end)));
}

void RecordingGfxDevice::DeleteBuffer(GfxBuffer* buffer)
{
    Log(kGfxOpDeleteBuffer, buffer);
    // A null buffer is accepted and still leaves a record. For a real one, unregistering comes
    // before the delete, so the registry never holds a freed pointer.
    if (buffer == nullptr)
        return;
    UnregisterBuffer(buffer);
    delete buffer;
}

VertexDeclaration* RecordingGfxDevice::GetVertexDeclaration(const VertexChannelLayout& layout)
{
    Log(kGfxOpGetVertexDeclaration, layout);
    // The cache decides whether a declaration is built, so the caller gets a pointer that belongs
    // to the cache and must not delete it.
    return m_Declarations.GetVertexDeclaration(layout);
}

void RecordingGfxDevice::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges,
                                     int rangeCount, VertexDeclaration* declaration, const VertexChannelBindings& bindings)
{
    Log(kGfxOpDrawBuffers, indexBuffer, streams, streamCount, ranges, rangeCount, declaration, bindings);
    const uint8_t* rangeBytes = reinterpret_cast<const uint8_t*>(ranges);
    // The ranges are copied as raw bytes, since callers such as DrawChunkBuffers pass a local
    // variable that is gone after the call. A negative count is treated as 0 before it is turned
    // into a size.
    calls.back().args.push_back(std::vector<uint8_t>(rangeBytes, rangeBytes + static_cast<size_t>(rangeCount > 0 ? rangeCount : 0) * sizeof(DrawBuffersRange)));
    GfxDeviceStats::DrawStats& stats = m_Stats.GetDrawStats();
    // One call is counted however many ranges it has. Three ranges add 1 to calls and 3 to
    // drawnRanges, and an empty draw changes no statistic.
    if (rangeCount > 0)
        stats.calls += 1;
    for (int i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& r = ranges[i];
        // An index count of 0 marks a range without indices, and then the vertex count decides the
        // primitives. A range with 6 indices over 4 vertices passes 6 on here and adds 4 to the
        // vertex total.
        const uint32_t primitives = GetPrimitiveCount(r.topology, r.indexCount != 0 ? r.indexCount : r.vertexCount);
        stats.drawnRanges += 1;
        stats.triangles += static_cast<int32_t>(primitives);
        stats.trianglesSecond += static_cast<int32_t>(primitives);
        stats.vertices += static_cast<int32_t>(r.vertexCount);
    }
}

void RecordingGfxDevice::SetRenderTargets(const RenderSurfaceSetup& setup)
{
    Log(kGfxOpSetRenderTargets, setup);
    // The setup is copied, but the surface pointers in it are only borrowed. They have to outlive
    // their time as active targets, because the getters below return them as they are.
    m_ActiveSetup = setup;
    m_CurrentCubemapFace = setup.cubemapFace;
}

RenderSurfaceBase* RecordingGfxDevice::GetActiveRenderColorSurface(int index)
{
    Log(kGfxOpGetActiveRenderColorSurface, index);
    // The index is checked against the size of the array and not against colorCount, so a slot
    // beyond the count returns whatever pointer the setup held there. Anything outside the array
    // gives null.
    return index >= 0 && index < RenderSurfaceSetup::kMaxColorSurfaces ? m_ActiveSetup.color[index] : nullptr;
}

RenderSurfaceBase* RecordingGfxDevice::GetActiveRenderDepthSurface()
{
    Log(kGfxOpGetActiveRenderDepthSurface);
    return m_ActiveSetup.depth;
}

int RecordingGfxDevice::GetActiveRenderTargetCount()
{
    Log(kGfxOpGetActiveRenderTargetCount);
    return m_ActiveSetup.colorCount;
}

size_t RecordingGfxDevice::GetRenderSurfaceDescSize(bool color)
{
    Log(kGfxOpGetRenderSurfaceDescSize, color);
    // Colour and depth surfaces share one size, so the argument affects the record only.
    return kRecordingSurfaceSize;
}

bool RecordingGfxDevice::CreateColorSurfacePlatform(RenderSurfaceBase* surface, int format)
{
    Log(kGfxOpCreateColorSurfacePlatform, surface, format);
    // Nothing is created. The platformSurfaceResult field is the answer for colour and depth
    // alike, so both the success and the failure path of surface creation can be played through.
    return platformSurfaceResult;
}

bool RecordingGfxDevice::CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int format)
{
    Log(kGfxOpCreateDepthSurfacePlatform, surface, format);
    return platformSurfaceResult;
}

bool RecordingGfxDevice::IsReadyToBeginFrame()
{
    Log(kGfxOpIsReadyToBeginFrame);
    // The answer is a plain field and does not depend on m_InsideFrame, so BeginFrame and EndFrame
    // have no effect on it.
    return readyToBeginFrame;
}

void RecordingGfxDevice::BeginFrame()
{
    Log(kGfxOpBeginFrame);
    m_InsideFrame = true;
}

void RecordingGfxDevice::EndFrame()
{
    Log(kGfxOpEndFrame);
    m_InsideFrame = false;
}

bool RecordingGfxDevice::IsValidState()
{
    Log(kGfxOpIsValidState);
    return validState;
}

bool RecordingGfxDevice::HandleInvalidState()
{
    Log(kGfxOpHandleInvalidState);
    // This returns the chosen answer but does not change validState. IsValidState goes on
    // reporting the same value until that field itself is set.
    return restoresInvalidState;
}

bool RecordingGfxDevice::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32)
{
    Log(kGfxOpCaptureScreenshot, x, y, width, height, rgba32);
    // An unset callback means that the capture fails and the pixel buffer is left untouched.
    // Otherwise the callback fills the buffer, and its result is passed on.
    return captureScreenshot ? captureScreenshot(x, y, width, height, rgba32) : false;
}

bool RecordingGfxDevice::ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX, int destY)
{
    Log(kGfxOpReadbackImage, image, x, y, width, height, destX, destY);
    // Readback reports failure every time, and the image is not written.
    return false;
}

DynamicVBO* RecordingGfxDevice::CreateDynamicVBO()
{
    Log(kGfxOpCreateDynamicVBO);
    // The buffer gets a reference to this device, through which it draws and reports finished
    // chunks, so it must not outlive the device.
    return PALVO_NEW(RecordingDynamicVBO, kMemGfxDevice, *this);
}

void RecordingGfxDevice::SetShadersMainThread(VozoreVar::SubProgram* const subPrograms[kShaderTypeCount], const ShaderPropertySheet* firstSheet,
                                              const ShaderPropertySheet* secondSheet)
{
    Log(kGfxOpSetShadersMainThread, subPrograms, firstSheet, secondSheet);
    // The shared threadable layer does the real work. Its name is spelled out so that this
    // override is not entered again.
    GfxThreadableDevice::SetShadersMainThread(subPrograms, firstSheet, secondSheet);
}

void RecordingGfxDevice::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount], const GpuProgramParameters* const parameters[kShaderTypeCount],
                                              const uint8_t* const values[kShaderTypeCount])
{
    // The chain ends here: the programs and their parameter values are logged and nothing is
    // bound.
    Log(kGfxOpSetShadersThreadable, programs, parameters, values);
}

// --- The dynamic vertex buffer ---

RecordingDynamicVBO::RecordingDynamicVBO(RecordingGfxDevice& device)
    : m_Device(device), m_Vertices(GfxBuffer::kVertexBuffer, device.NextOrder()), m_Indices(GfxBuffer::kIndexBuffer, device.NextOrder())
{
    // Reserving the full capacity once is what lets Take grow the blocks without moving them.
    // Without it, a later allocation could leave an earlier caller writing through a dangling
    // pointer.
    m_Vertices.memory.reserve(kCapacity);
    m_Indices.memory.reserve(kCapacity);
}

void RecordingDynamicVBO::EndFrame(uint32_t frame)
{
    DynamicVBO::EndFrame(frame);
    // Chunks last for one frame. After this, an old handle finds no state, so drawing it does
    // nothing. Clearing a vector keeps its capacity, so the reservation from the constructor still
    // holds for the next frame.
    m_States.clear();
    m_Vertices.memory.clear();
    m_Indices.memory.clear();
}

DynamicVBOChunkState* RecordingDynamicVBO::GetChunkState(const DynamicVBOChunkHandle& handle, bool create)
{
    // Frame and id are packed into one key, with the frame in the upper 32 bits. Frame 2 with id 5
    // gives 8589934597. The id goes through uint32_t so that a negative value cannot spread sign
    // bits over the frame part.
    const int64_t key = (static_cast<int64_t>(handle.frame) << 32) | static_cast<uint32_t>(handle.id);
    auto found = m_States.find(key);
    if (found != m_States.end())
        return &found->second;
    if (!create)
        return nullptr;
    // Indexing the map inserts a fresh state. Only the two allocation methods ask for this, while
    // draw and finish pass false so that an unknown handle does not create an entry.
    return &m_States[key];
}

namespace
{
// Space from a block whose memory never moves (reserved at construction).
void* Take(RecordingBuffer& buffer, uint32_t bytes, uint32_t& offset)
{
    // The check keeps the block within its reserved capacity. A request that does not fit returns
    // null and leaves both the block and the offset as they were.
    if (buffer.memory.size() + bytes > RecordingDynamicVBO::kCapacity)
        return nullptr;
    // The old size is the start of the new space. With 96 bytes in use, a request for 40 returns
    // offset 96 and grows the block to 136.
    offset = static_cast<uint32_t>(buffer.memory.size());
    buffer.memory.resize(buffer.memory.size() + bytes);
    return buffer.memory.data() + offset;
}
}

void* RecordingDynamicVBO::AllocateVertexSpace(uint32_t bytes, const DynamicVBOChunkHandle& handle)
{
    DynamicVBOChunkState* state = GetChunkState(handle, true);
    // The buffer is noted even if Take then finds no room, so a set vertexBuffer alone does not
    // prove that the allocation worked. The caller has to test the returned pointer.
    state->vertexBuffer = &m_Vertices;
    return Take(m_Vertices, bytes, state->vertexOffset);
}

void* RecordingDynamicVBO::AllocateIndexSpace(uint32_t bytes, const DynamicVBOChunkHandle& handle)
{
    DynamicVBOChunkState* state = GetChunkState(handle, true);
    state->indexBuffer = &m_Indices;
    // Indices live in a block of their own, so the index offset and the vertex offset of one chunk
    // are unrelated.
    return Take(m_Indices, bytes, state->indexOffset);
}

void RecordingDynamicVBO::DrawChunkBuffers(const DynamicVBOChunkHandle& handle, const VertexChannelBindings& bindings, uint32_t,
                                           VertexDeclaration* declaration,
                                           const DrawBuffersRange& range, uint32_t stride)
{
    DynamicVBOChunkState* state = GetChunkState(handle, false);
    // A handle without state, for example one from a frame that has ended, is skipped. Neither a
    // record nor a statistic appears for it.
    if (state == nullptr)
        return;
    // The range is relative to its chunk, so a copy is shifted to positions in the shared block
    // and the caller's range stays as it was.
    DrawBuffersRange draw = range;
    if (state->hasIndices)
    {
        // Both values are in bytes. A chunk whose indices start at byte 24 and a range starting at
        // byte 6 give 30.
        draw.firstIndexByte += state->indexOffset;
        draw.baseVertex = stride != 0 ? (state->vertexOffset + draw.baseVertex + stride - 1) / stride : 0;
    }
    else
    {
        draw.firstVertex = stride != 0 ? (state->vertexOffset + draw.firstVertex + stride - 1) / stride : 0;
    }
    const VertexStreamSource stream = {&m_Vertices, stride};
    // The draw goes through the device's DrawBuffers, so it is logged and counted like a direct
    // draw. A null index buffer tells the device that the chunk has no indices.
    m_Device.DrawBuffers(state->hasIndices ? &m_Indices : nullptr, &stream, 1, &draw, 1, declaration, bindings);
}

void RecordingDynamicVBO::FinishChunkWrite(const DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount)
{
    DynamicVBOChunkState* state = GetChunkState(handle, false);
    // The record starts out empty and is pushed in every case. An unknown handle, or counts that
    // reach past the used part of a block, give an entry with the id and no bytes.
    RecordedChunkWrite write{handle.id, {}, {}};
    if (state != nullptr)
    {
        // Widened before multiplying so that large counts do not wrap at 32 bits. Four vertices
        // with stride 24 at offset 48 give 96 bytes, taken from 48 up to 144.
        const size_t vertexBytes = static_cast<size_t>(vertexCount) * state->stride;
        if (state->vertexBuffer != nullptr && state->vertexOffset + vertexBytes <= m_Vertices.memory.size())
            write.vertexBytes.assign(m_Vertices.memory.begin() + state->vertexOffset, m_Vertices.memory.begin() + static_cast<std::ptrdiff_t>(state->vertexOffset + vertexBytes));
        // Indices are 16 bits wide, hence two bytes each.
        const size_t indexBytes = static_cast<size_t>(indexCount) * 2;
        if (state->indexBuffer != nullptr && state->indexOffset + indexBytes <= m_Indices.memory.size())
            write.indexBytes.assign(m_Indices.memory.begin() + state->indexOffset, m_Indices.memory.begin() + static_cast<std::ptrdiff_t>(state->indexOffset + indexBytes));
    }
    m_Device.chunkWrites.push_back(std::move(write));
}

// --- Program classes and device slots ---

namespace
{
GpuProgram* CreateRecordingGlslProgram(int kind, const char*, size_t, CreateGpuProgramOutput&)
{
    // The source text is ignored and the output object is left untouched. Nothing is compiled, and
    // the result carries only a class name and the kind.
    return new RecordingGpuProgram("GlslGpuProgramGLES", kind);
}

GpuProgram* CreateRecordingMetalProgram(int type, const char*, size_t)
{
    // Same idea for Metal, whose factory signature has no output object.
    return new RecordingGpuProgram("GpuProgramMetal", type);
}

GfxDevice* CreateRecordingGLESDevice(int level)
{
    // The level is stored as requested, before level 4 is replaced below, so
    // GetLastGLESDeviceLevel returns 4 even if the device was built for another level.
    s_LastGLESLevel = level;
    if (level == 4)
    {
        // Level 4 asks for the level of the selected API: API - 1 for APIs 2 to 5.
        ApplicationHooks& hooks = GetApplicationHooks();
        // Without the hook the API counts as 0, which is outside 2 to 5, so the level stays 4.
        const int api = hooks.selectedRenderingAPI != nullptr ? hooks.selectedRenderingAPI() : 0;
        level = api >= 2 && api <= 5 ? api - 1 : 4;
    }
    // Level 1 becomes an ES2 renderer, 2 to 4 become ES3, and any other level becomes desktop GL
    // core. For a request of 4 with API 2 selected, level turns into 1 and the renderer is ES2,
    // while API 3 gives level 2 and ES3.
    const int32_t renderer = level == 1 ? kRendererOpenGLES2 : (level >= 2 && level <= 4 ? kRendererOpenGLES3 : kRendererOpenGLCore);
    RecordingGfxDevice* device = PALVO_NEW(RecordingGfxDevice, kMemGfxDevice, renderer);
    // The device is marked ready here because there is no context whose creation would have to be
    // awaited.
    device->SetDeviceReady(true);
    return device;
}

GfxDevice* CreateRecordingMetalDevice()
{
    RecordingGfxDevice* device = PALVO_NEW(RecordingGfxDevice, kMemGfxDevice, kRendererMetal);
    device->SetDeviceReady(true);
    return device;
}
}

void InstallRecordingGraphics()
{
    // Four factories are replaced together, so that devices and programs come from the recording
    // classes for both GLES and Metal.
    SetGLESGfxDeviceFactory(&CreateRecordingGLESDevice);
    SetMetalGfxDeviceFactory(&CreateRecordingMetalDevice);
    SetGlslGpuProgramFactory(&CreateRecordingGlslProgram);
    SetMetalGpuProgramFactory(&CreateRecordingMetalProgram);
}

void RemoveRecordingGraphics()
{
    // Clears the same four factories that the install function sets. Devices that already exist
    // are not touched and still have to be destroyed by their owner.
    SetGLESGfxDeviceFactory(nullptr);
    SetMetalGfxDeviceFactory(nullptr);
    SetGlslGpuProgramFactory(nullptr);
    SetMetalGpuProgramFactory(nullptr);
}

int GetLastGLESDeviceLevel()
{
    return s_LastGLESLevel;
}

// --- Operations that log and run the shared implementation ---

void RecordingGfxDevice::InvalidateState()
{
    Log(kGfxOpInvalidateState);
    // The base class is named explicitly, here and in the forwarding methods that follow. A plain
    // call would dispatch back to this override and log without end.
    GfxDevice::InvalidateState();
}

void RecordingGfxDevice::BeforePluginRender()
{
    Log(kGfxOpBeforePluginRender);
    GfxDevice::BeforePluginRender();
}

void RecordingGfxDevice::AfterPluginRender()
{
    Log(kGfxOpAfterPluginRender);
    GfxDevice::AfterPluginRender();
}

int RecordingGfxDevice::GetCapabilityValue()
{
    Log(kGfxOpGetCapabilityValue);
    return GfxDevice::GetCapabilityValue();
}

void RecordingGfxDevice::SetDeviceSetting(int value)
{
    Log(kGfxOpSetDeviceSetting, value);
    GfxDevice::SetDeviceSetting(value);
}

void RecordingGfxDevice::SetInvertProjectionMatrix(bool enable)
{
    Log(kGfxOpSetInvertProjectionMatrix, enable);
    GfxDevice::SetInvertProjectionMatrix(enable);
}

void RecordingGfxDevice::BlendBarrier()
{
    Log(kGfxOpBlendBarrier);
    GfxDevice::BlendBarrier();
}

void RecordingGfxDevice::SetStencilRefBits(int bits)
{
    Log(kGfxOpSetStencilRefBits, bits);
    GfxDevice::SetStencilRefBits(bits);
}

void RecordingGfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType)
{
    Log(kGfxOpSetWorldMatrixAndType, matrix, transformType);
    GfxDevice::SetWorldMatrixAndType(matrix, transformType);
}

void RecordingGfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool keepDepthRange, bool invertY)
{
    Log(kGfxOpCalculateDeviceProjectionMatrix, matrix, keepDepthRange, invertY);
    // The base receives the matrix by reference and may change it in place. Because logging comes
    // first, the record is made from the matrix as the caller passed it.
    GfxDevice::CalculateDeviceProjectionMatrix(matrix, keepDepthRange, invertY);
}

void RecordingGfxDevice::SetLODFadeValue(float value)
{
    Log(kGfxOpSetLODFadeValue, value);
    GfxDevice::SetLODFadeValue(value);
}

void RecordingGfxDevice::SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, float mipBias, bool hasMipMap, int colorSpace, int shadowSampling)
{
    // Sampler settings are only logged and not handed on to the shared code.
    Log(kGfxOpSetTextureParams, texture, dimension, filter, wrap, anisoLevel, mipBias, hasMipMap, colorSpace, shadowSampling);
}

void RecordingGfxDevice::ApplyShaderProperties(const ShaderPropertySheet& properties)
{
    // By default just the sheet itself is passed to the log. In neither mode do the properties
    // reach the base class.
    if (!recordAppliedProperties)
    {
        Log(kGfxOpApplyShaderProperties, properties);
        return;
    }
    // The sheet is flattened into bytes so that the values at this moment are kept even if the
    // sheet changes later. GetFlatSize must cover what WriteToCommandStream writes, because the
    // vector is not grown afterwards.
    std::vector<uint8_t> flat(properties.GetFlatSize());
    properties.WriteToCommandStream(flat.data());
    Log(kGfxOpApplyShaderProperties, properties, flat);
}

void RecordingGfxDevice::ApplySharedShaderProperties(const ShaderPropertySheet& properties)
{
    Log(kGfxOpApplySharedShaderProperties, properties);
    GfxDevice::ApplySharedShaderProperties(properties);
}

GpuProgram* RecordingGfxDevice::CreateGpuProgram(int type, const char* source, size_t length, CreateGpuProgramOutput& output)
{
    Log(kGfxOpCreateGpuProgram, type, source, length, output);
    // Unlike the bare recording operations, this runs the shared creation code. The output object
    // is logged as it was on entry, before that code can fill it.
    return GfxDevice::CreateGpuProgram(type, source, length, output);
}

bool RecordingGfxDevice::HasActiveShader(int stage)
{
    Log(kGfxOpHasActiveShader, stage);
    // A value-initialised bool is false, so no stage ever reports an active shader, whatever was
    // set before.
    return bool{};
}

void RecordingGfxDevice::DestroySubProgram(VozoreVar::SubProgram* subProgram)
{
    Log(kGfxOpDestroySubProgram, subProgram);
    // The sub-program is gone after the call, as on the real devices.
    if (subProgram != nullptr)
        GfxDevice::DestroyGpuProgram(subProgram->TakeGpuProgram());
    // The GPU program has to be taken out before this line, since the sub-program cannot be asked
    // for it afterwards. The base version destroys the program, so no separate DestroyGpuProgram
    // record appears. Deleting null is harmless.
    delete subProgram;
}

void RecordingGfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    Log(kGfxOpDestroyGpuProgram, program);
    // The pointer is logged before the base destroys the program. In the other order, Log would be
    // given a pointer to a dead object.
    GfxDevice::DestroyGpuProgram(program);
}

void RecordingGfxDevice::AddConstantBuffer(int nameID, int size)
{
    Log(kGfxOpAddConstantBuffer, nameID, size);
    GfxDevice::AddConstantBuffer(nameID, size);
}

void RecordingGfxDevice::ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* jobs, uint32_t count)
{
    Log(kGfxOpScheduleGeometryJobs, function, jobs, count);
    GfxDevice::ScheduleGeometryJobs(function, jobs, count);
}

void RecordingGfxDevice::ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, const DynamicVBOGeometryJobInstruction* jobs, uint32_t count, int topology, DynamicVBOChunkHandle* chunk)
{
    Log(kGfxOpScheduleDynamicVBOGeometryJobs, function, jobs, count, topology, chunk);
    GfxDevice::ScheduleDynamicVBOGeometryJobs(function, jobs, count, topology, chunk);
}

void RecordingGfxDevice::WaitOnGeometryJobFence(uint32_t fence)
{
    Log(kGfxOpWaitOnGeometryJobFence, fence);
    GfxDevice::WaitOnGeometryJobFence(fence);
}

void RecordingGfxDevice::WaitOnAllGeometryJobs()
{
    Log(kGfxOpWaitOnAllGeometryJobs);
    // The destructor names the base version directly and so bypasses this record.
    GfxDevice::WaitOnAllGeometryJobs();
}

void RecordingGfxDevice::AddBatchedDrawStats(int primitives, int vertices, int mergedDraws)
{
    Log(kGfxOpAddBatchedDrawStats, primitives, vertices, mergedDraws);
    GfxDevice::AddBatchedDrawStats(primitives, vertices, mergedDraws);
}

void RecordingGfxDevice::BeginDynamicBatching(const VertexChannelBindings& bindings, uint32_t channelMask, uint32_t stride, VertexDeclaration* declaration, size_t vertexCount, size_t indexCount, int topology)
{
    Log(kGfxOpBeginDynamicBatching, bindings, channelMask, stride, declaration, vertexCount, indexCount, topology);
    // All three batching operations are forwarded, so the shared code sees the whole sequence: a
    // begin, the meshes and then the end.
    GfxDevice::BeginDynamicBatching(bindings, channelMask, stride, declaration, vertexCount, indexCount, topology);
}

void RecordingGfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexData& vertices, uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount, int transformFlags)
{
    Log(kGfxOpDynamicBatchMesh, matrix, vertices, firstVertex, vertexCount, indices, indexCount, transformFlags);
    GfxDevice::DynamicBatchMesh(matrix, vertices, firstVertex, vertexCount, indices, indexCount, transformFlags);
}

void RecordingGfxDevice::EndDynamicBatching(int transformType)
{
    Log(kGfxOpEndDynamicBatching, transformType);
    GfxDevice::EndDynamicBatching(transformType);
}

void RecordingGfxDevice::AddDrawCallStats(int primitives, int vertices, int mergedDraws)
{
    Log(kGfxOpAddDrawCallStats, primitives, vertices, mergedDraws);
    GfxDevice::AddDrawCallStats(primitives, vertices, mergedDraws);
}

void RecordingGfxDevice::AddSetPassCall()
{
    Log(kGfxOpAddSetPassCall);
    GfxDevice::AddSetPassCall();
}

void RecordingGfxDevice::ReleaseSharedMeshData(ThreadSharedObject* data)
{
    Log(kGfxOpReleaseSharedMeshData, data);
    GfxDevice::ReleaseSharedMeshData(data);
}

void RecordingGfxDevice::ReleaseSharedTextureData(ThreadSharedObject* data)
{
    Log(kGfxOpReleaseSharedTextureData, data);
    GfxDevice::ReleaseSharedTextureData(data);
}

void RecordingGfxDevice::ReleaseSharedRenderNodeData(ThreadSharedObject* data)
{
    Log(kGfxOpReleaseSharedRenderNodeData, data);
    GfxDevice::ReleaseSharedRenderNodeData(data);
}

GPUSkinPoseBuffer* RecordingGfxDevice::CreateGPUSkinPoseBuffer()
{
    Log(kGfxOpCreateGPUSkinPoseBuffer);
    return GfxDevice::CreateGPUSkinPoseBuffer();
}

void RecordingGfxDevice::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer)
{
    Log(kGfxOpDeleteGPUSkinPoseBuffer, poseBuffer);
    GfxDevice::DeleteGPUSkinPoseBuffer(poseBuffer);
}

void RecordingGfxDevice::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer, const Matrix4x4f* boneMatrices, int boneCount)
{
    Log(kGfxOpUpdateSkinPoseBuffer, poseBuffer, boneMatrices, boneCount);
    GfxDevice::UpdateSkinPoseBuffer(poseBuffer, boneMatrices, boneCount);
}

void RecordingGfxDevice::SkinOnGPU(const VertexStreamSource& source, GfxBuffer* secondBuffer, GPUSkinPoseBuffer* poseBuffer, GfxBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelMask, bool lastThisFrame)
{
    Log(kGfxOpSkinOnGPU, source, secondBuffer, poseBuffer, destination, vertexCount, bonesPerVertex, channelMask, lastThisFrame);
    GfxDevice::SkinOnGPU(source, secondBuffer, poseBuffer, destination, vertexCount, bonesPerVertex, channelMask, lastThisFrame);
}

RenderSurfaceBase* RecordingGfxDevice::CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth, int dimension, int colorFormat, uint32_t flags)
{
    Log(kGfxOpCreateRenderColorSurface, texture, width, height, samples, depth, dimension, colorFormat, flags);
    // The result is not part of the record. A later call that takes the surface as an argument is
    // where it first shows up in the log.
    return GfxDevice::CreateRenderColorSurface(texture, width, height, samples, depth, dimension, colorFormat, flags);
}

RenderSurfaceBase* RecordingGfxDevice::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples, int dimension, int depthFormat, uint32_t flags)
{
    Log(kGfxOpCreateRenderDepthSurface, texture, width, height, samples, dimension, depthFormat, flags);
    return GfxDevice::CreateRenderDepthSurface(texture, width, height, samples, dimension, depthFormat, flags);
}

void RecordingGfxDevice::DestroyRenderSurface(RenderSurfaceBase*& surface)
{
    Log(kGfxOpDestroyRenderSurface, surface);
    // The surface pointer is passed by reference, so the base can change the caller's variable.
    // Logging first catches the pointer value while it still names the surface.
    GfxDevice::DestroyRenderSurface(surface);
}

void RecordingGfxDevice::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    // No resolve takes place, so the destination keeps what it had. The depth variant below
    // differs in that it also runs the shared code.
    Log(kGfxOpResolveColorSurface, source, destination);
}

void RecordingGfxDevice::ResolveDepthIntoTexture(RenderSurfaceBase* depth, RenderSurfaceBase* destination)
{
    Log(kGfxOpResolveDepthIntoTexture, depth, destination);
    GfxDevice::ResolveDepthIntoTexture(depth, destination);
}

void RecordingGfxDevice::DiscardContents(RenderSurfaceBase* surface)
{
    Log(kGfxOpDiscardContents, surface);
}

void RecordingGfxDevice::ResetActiveSurfaceFlags()
{
    Log(kGfxOpResetActiveSurfaceFlags);
    GfxDevice::ResetActiveSurfaceFlags();
}

void RecordingGfxDevice::ResetSurfaceFlag(RenderSurfaceBase* surface)
{
    Log(kGfxOpResetSurfaceFlag, surface);
    GfxDevice::ResetSurfaceFlag(surface);
}

int RecordingGfxDevice::GetActiveRenderTargetWidth()
{
    Log(kGfxOpGetActiveRenderTargetWidth);
    return GfxDevice::GetActiveRenderTargetWidth();
}

int RecordingGfxDevice::GetActiveRenderTargetHeight()
{
    Log(kGfxOpGetActiveRenderTargetHeight);
    return GfxDevice::GetActiveRenderTargetHeight();
}

RenderSurfaceBase* RecordingGfxDevice::GetBackBufferColorSurface()
{
    Log(kGfxOpGetBackBufferColorSurface);
    return GfxDevice::GetBackBufferColorSurface();
}

RenderSurfaceBase* RecordingGfxDevice::GetBackBufferDepthSurface()
{
    Log(kGfxOpGetBackBufferDepthSurface);
    return GfxDevice::GetBackBufferDepthSurface();
}

void RecordingGfxDevice::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    Log(kGfxOpSetBackBufferColorDepthSurface, color, depth);
    GfxDevice::SetBackBufferColorDepthSurface(color, depth);
}

RenderSurfaceBase* RecordingGfxDevice::AllocRenderSurface(bool color)
{
    Log(kGfxOpAllocRenderSurface, color);
    // The constructor uses this method too. During construction the call resolves to this class,
    // which is why the log is cleared at the end there.
    return GfxDevice::AllocRenderSurface(color);
}

void RecordingGfxDevice::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    Log(kGfxOpDeallocRenderSurface, surface);
    GfxDevice::DeallocRenderSurface(surface);
}

void RecordingGfxDevice::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    // Counterpart of the two create hooks: since they make no platform object, there is none to
    // free.
    Log(kGfxOpDestroyRenderSurfacePlatform, surface);
}

void RecordingGfxDevice::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    Log(kGfxOpCopyRenderSurfaceDesc, destination, source);
    GfxDevice::CopyRenderSurfaceDesc(destination, source);
}

bool RecordingGfxDevice::CheckRenderTargetSize(int width, int height)
{
    Log(kGfxOpCheckRenderTargetSize, width, height);
    return GfxDevice::CheckRenderTargetSize(width, height);
}

void RecordingGfxDevice::SetSurfaceHint(RenderSurfaceBase* surface, int hintA, int hintB)
{
    Log(kGfxOpSetSurfaceHint, surface, hintA, hintB);
}

TextureID RecordingGfxDevice::CreateTextureID()
{
    Log(kGfxOpCreateTextureID);
    // The new ID is missing from the record, because the entry is made before the ID exists.
    return GfxDevice::CreateTextureID();
}

void RecordingGfxDevice::FreeTextureID(TextureID texture)
{
    Log(kGfxOpFreeTextureID, texture);
    GfxDevice::FreeTextureID(texture);
}

void RecordingGfxDevice::RegisterNativeTexture(TextureID texture, void* nativeTexture, int extra)
{
    Log(kGfxOpRegisterNativeTexture, texture, nativeTexture, extra);
    GfxDevice::RegisterNativeTexture(texture, nativeTexture, extra);
}

void RecordingGfxDevice::UnregisterNativeTexture(TextureID texture)
{
    Log(kGfxOpUnregisterNativeTexture, texture);
    GfxDevice::UnregisterNativeTexture(texture);
}

void RecordingGfxDevice::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width, int height, int format, int mipCount, uint32_t uploadFlags, int extraA, int extraB)
{
    Log(kGfxOpUploadTexture2D, texture, dimension, data, dataSize, width, height, format, mipCount, uploadFlags, extraA, extraB);
    // The pixel data is copied, as the caller may free it after the upload. Null data still adds
    // an empty array, so this argument sits at the same position in every record of this
    // operation.
    calls.back().args.push_back(data != nullptr ? std::vector<uint8_t>(data, data + dataSize) : std::vector<uint8_t>());
}

void RecordingGfxDevice::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x, int y, int width, int height, int format, int colorSpace)
{
    // In contrast to the full 2D upload, no copy of the pixel bytes is added to the record.
    Log(kGfxOpUploadTextureSubData2D, texture, data, dataSize, mipLevel, x, y, width, height, format, colorSpace);
}

void RecordingGfxDevice::UploadTextureCube(TextureID texture, const uint8_t* data, size_t faceDataSize, int size, int format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    Log(kGfxOpUploadTextureCube, texture, data, faceDataSize, size, format, mipCount, uploadFlags, colorSpace);
    // The size is given per face and the six faces lie one after another, so 64 bytes per face
    // give 384 recorded bytes. The source must hold all six.
    calls.back().args.push_back(data != nullptr ? std::vector<uint8_t>(data, data + faceDataSize * 6) : std::vector<uint8_t>());
}

void RecordingGfxDevice::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth, int format, int mipCount, uint32_t uploadFlags)
{
    Log(kGfxOpUploadTexture3D, texture, data, dataSize, width, height, depth, format, mipCount, uploadFlags);
}

void RecordingGfxDevice::DeleteTexture(TextureID texture)
{
    // The record is all that happens. Releasing the ID itself is the separate FreeTextureID
    // operation.
    Log(kGfxOpDeleteTexture, texture);
}

SparseTextureInfo RecordingGfxDevice::CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount, int colorSpace)
{
    Log(kGfxOpCreateSparseTexture, texture, width, height, format, mipCount, colorSpace);
    return GfxDevice::CreateSparseTexture(texture, width, height, format, mipCount, colorSpace);
}

void RecordingGfxDevice::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, size_t dataSize, int rowPitch)
{
    Log(kGfxOpUploadSparseTextureTile, texture, tileX, tileY, mip, data, dataSize, rowPitch);
    GfxDevice::UploadSparseTextureTile(texture, tileX, tileY, mip, data, dataSize, rowPitch);
}

void RecordingGfxDevice::PresentFrame()
{
    // There is nothing to show, so presenting ends here. Presenting to a given surface, below, is
    // forwarded to the shared code.
    Log(kGfxOpPresentFrame);
}

void RecordingGfxDevice::PresentFrameToSurface(RenderSurfaceBase* surface)
{
    Log(kGfxOpPresentFrameToSurface, surface);
    GfxDevice::PresentFrameToSurface(surface);
}

void RecordingGfxDevice::SetDynamicVBOFrame(uint16_t frame)
{
    Log(kGfxOpSetDynamicVBOFrame, frame);
    GfxDevice::SetDynamicVBOFrame(frame);
}

void RecordingGfxDevice::Reserved123()
{
    Log(kGfxOpReserved123);
    GfxDevice::Reserved123();
}

void RecordingGfxDevice::FinishRendering()
{
    // No commands are ever pending on a GPU, so this returns at once and does not wait.
    Log(kGfxOpFinishRendering);
}

uint32_t RecordingGfxDevice::InsertCPUFence()
{
    Log(kGfxOpInsertCPUFence);
    // Inserting, asking for the next value and waiting all go to the same shared implementation,
    // so the fence numbers given out here fit the wait below.
    return GfxDevice::InsertCPUFence();
}

uint32_t RecordingGfxDevice::GetNextCPUFence()
{
    Log(kGfxOpGetNextCPUFence);
    return GfxDevice::GetNextCPUFence();
}

void RecordingGfxDevice::WaitOnCPUFence(uint32_t fence)
{
    Log(kGfxOpWaitOnCPUFence, fence);
    GfxDevice::WaitOnCPUFence(fence);
}

void RecordingGfxDevice::AcquireThreadOwnership()
{
    Log(kGfxOpAcquireThreadOwnership);
    GfxDevice::AcquireThreadOwnership();
}

void RecordingGfxDevice::ReleaseThreadOwnership()
{
    Log(kGfxOpReleaseThreadOwnership);
    GfxDevice::ReleaseThreadOwnership();
}

void RecordingGfxDevice::ImmediateShape(float x, float y, float z, float size, int shape)
{
    Log(kGfxOpImmediateShape, x, y, z, size, shape);
    GfxDevice::ImmediateShape(x, y, z, size, shape);
}

void RecordingGfxDevice::ImmediateVertex(float x, float y, float z)
{
    Log(kGfxOpImmediateVertex, x, y, z);
    GfxDevice::ImmediateVertex(x, y, z);
}

void RecordingGfxDevice::ImmediateNormal(float x, float y, float z)
{
    Log(kGfxOpImmediateNormal, x, y, z);
    GfxDevice::ImmediateNormal(x, y, z);
}

void RecordingGfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    Log(kGfxOpImmediateColor, r, g, b, a);
    GfxDevice::ImmediateColor(r, g, b, a);
}

void RecordingGfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    Log(kGfxOpImmediateTexCoordAll, x, y, z);
    GfxDevice::ImmediateTexCoordAll(x, y, z);
}

void RecordingGfxDevice::ImmediateTexCoord(int unit, float x, float y, float z)
{
    Log(kGfxOpImmediateTexCoord, unit, x, y, z);
    GfxDevice::ImmediateTexCoord(unit, x, y, z);
}

void RecordingGfxDevice::ImmediateBegin(int primitiveKind, const VertexChannelBindings* bindings)
{
    Log(kGfxOpImmediateBegin, primitiveKind, bindings);
    GfxDevice::ImmediateBegin(primitiveKind, bindings);
}

void RecordingGfxDevice::ImmediateEnd()
{
    Log(kGfxOpImmediateEnd);
    GfxDevice::ImmediateEnd();
}

void RecordingGfxDevice::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width, int height)
{
    // No pixels are copied into either surface. A caller can check the requested rectangle but not
    // a result.
    Log(kGfxOpGrabIntoRenderTexture, color, depth, x, y, width, height);
}

void RecordingGfxDevice::BeforeDrawCall()
{
    Log(kGfxOpBeforeDrawCall);
}

void RecordingGfxDevice::Reserved142()
{
    Log(kGfxOpReserved142);
    GfxDevice::Reserved142();
}

void RecordingGfxDevice::RefreshContextState()
{
    Log(kGfxOpRefreshContextState);
    GfxDevice::RefreshContextState();
}

void RecordingGfxDevice::ResetFrameStats()
{
    Log(kGfxOpResetFrameStats);
    GfxDevice::ResetFrameStats();
}

void RecordingGfxDevice::BeginRenderTiming()
{
    Log(kGfxOpBeginRenderTiming);
    GfxDevice::BeginRenderTiming();
}

void RecordingGfxDevice::EndRenderTiming()
{
    Log(kGfxOpEndRenderTiming);
    GfxDevice::EndRenderTiming();
}

void RecordingGfxDevice::SaveFrameStats()
{
    Log(kGfxOpSaveFrameStats);
    GfxDevice::SaveFrameStats();
}

void RecordingGfxDevice::RestoreFrameStats()
{
    Log(kGfxOpRestoreFrameStats);
    GfxDevice::RestoreFrameStats();
}

void RecordingGfxDevice::FetchFrameStats()
{
    Log(kGfxOpFetchFrameStats);
    GfxDevice::FetchFrameStats();
}

void RecordingGfxDevice::SetGlobalDepthBias(float bias, float slopeBias)
{
    Log(kGfxOpSetGlobalDepthBias, bias, slopeBias);
    GfxDevice::SetGlobalDepthBias(bias, slopeBias);
}

void RecordingGfxDevice::SetTextureName(TextureID texture, const char* name)
{
    Log(kGfxOpSetTextureName, texture, name);
    GfxDevice::SetTextureName(texture, name);
}

void RecordingGfxDevice::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    Log(kGfxOpSetRenderSurfaceName, surface, name);
    GfxDevice::SetRenderSurfaceName(surface, name);
}

void RecordingGfxDevice::SetBufferName(GfxBuffer* buffer, const char* name)
{
    Log(kGfxOpSetBufferName, buffer, name);
    GfxDevice::SetBufferName(buffer, name);
}

void RecordingGfxDevice::SetGpuProgramName(GpuProgram* program, const char* name)
{
    Log(kGfxOpSetGpuProgramName, program, name);
    GfxDevice::SetGpuProgramName(program, name);
}

void RecordingGfxDevice::ReloadContextResources()
{
    // Logged only: there is no context that could have been lost, and created objects stay as they
    // are.
    Log(kGfxOpReloadContextResources);
}

void RecordingGfxDevice::FlushPendingCommands()
{
    Log(kGfxOpFlushPendingCommands);
    GfxDevice::FlushPendingCommands();
}

int RecordingGfxDevice::GetDefaultRTFormat()
{
    Log(kGfxOpGetDefaultRTFormat);
    return GfxDevice::GetDefaultRTFormat();
}

int RecordingGfxDevice::GetDefaultHDRRTFormat()
{
    Log(kGfxOpGetDefaultHDRRTFormat);
    return GfxDevice::GetDefaultHDRRTFormat();
}

void* RecordingGfxDevice::GetNativeGfxDevice()
{
    Log(kGfxOpGetNativeGfxDevice);
    return GfxDevice::GetNativeGfxDevice();
}

void* RecordingGfxDevice::GetNativeTexturePointer(TextureID texture)
{
    Log(kGfxOpGetNativeTexturePointer, texture);
    return GfxDevice::GetNativeTexturePointer(texture);
}

void RecordingGfxDevice::IssuePluginEvent(int eventID)
{
    Log(kGfxOpIssuePluginEvent, eventID);
    GfxDevice::IssuePluginEvent(eventID);
}

void RecordingGfxDevice::IssuePluginEventCallback(GfxPluginRenderEvent callback, int eventID)
{
    Log(kGfxOpIssuePluginEventCallback, callback, eventID);
    GfxDevice::IssuePluginEventCallback(callback, eventID);
}

ComputeBufferID RecordingGfxDevice::CreateComputeBufferID()
{
    Log(kGfxOpCreateComputeBufferID);
    return GfxDevice::CreateComputeBufferID();
}

void RecordingGfxDevice::FreeComputeBufferID(ComputeBufferID buffer)
{
    Log(kGfxOpFreeComputeBufferID, buffer);
    GfxDevice::FreeComputeBufferID(buffer);
}

void RecordingGfxDevice::SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size)
{
    Log(kGfxOpSetComputeBufferData, buffer, data, size);
    GfxDevice::SetComputeBufferData(buffer, data, size);
}

void RecordingGfxDevice::GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size)
{
    Log(kGfxOpGetComputeBufferData, buffer, destination, size);
    GfxDevice::GetComputeBufferData(buffer, destination, size);
}

void RecordingGfxDevice::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t byteOffset)
{
    Log(kGfxOpCopyComputeBufferCount, source, destination, byteOffset);
    GfxDevice::CopyComputeBufferCount(source, destination, byteOffset);
}

void RecordingGfxDevice::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    Log(kGfxOpSetRandomWriteTargetTexture, index, texture);
    GfxDevice::SetRandomWriteTargetTexture(index, texture);
}

void RecordingGfxDevice::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    Log(kGfxOpSetRandomWriteTargetBuffer, index, buffer);
    GfxDevice::SetRandomWriteTargetBuffer(index, buffer);
}

void RecordingGfxDevice::ClearRandomWriteTargets()
{
    Log(kGfxOpClearRandomWriteTargets);
    GfxDevice::ClearRandomWriteTargets();
}

bool RecordingGfxDevice::HasRandomWriteTargets()
{
    Log(kGfxOpHasRandomWriteTargets);
    return GfxDevice::HasRandomWriteTargets();
}

ComputeProgramHandle RecordingGfxDevice::CreateComputeProgram(const uint8_t* code, size_t length)
{
    Log(kGfxOpCreateComputeProgram, code, length);
    return GfxDevice::CreateComputeProgram(code, length);
}

void RecordingGfxDevice::DestroyComputeProgram(ComputeProgramHandle& program)
{
    Log(kGfxOpDestroyComputeProgram, program);
    GfxDevice::DestroyComputeProgram(program);
}

void RecordingGfxDevice::ResolveComputeProgramResources(ComputeProgramHandle program, ComputeConstantBufferList& constantBuffers, ComputeUniformList& uniforms, ComputeResourceList& resources, bool flag)
{
    Log(kGfxOpResolveComputeProgramResources, program, constantBuffers, uniforms, resources, flag);
    // The three lists are references that the base may fill. The record is made before that, so it
    // reflects their state on entry.
    GfxDevice::ResolveComputeProgramResources(program, constantBuffers, uniforms, resources, flag);
}

void RecordingGfxDevice::CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ComputeConstantBufferHandle* outBuffers)
{
    Log(kGfxOpCreateComputeConstantBuffers, count, sizes, outBuffers);
    GfxDevice::CreateComputeConstantBuffers(count, sizes, outBuffers);
}

void RecordingGfxDevice::DestroyComputeConstantBuffers(unsigned count, ComputeConstantBufferHandle* buffers)
{
    Log(kGfxOpDestroyComputeConstantBuffers, count, buffers);
    GfxDevice::DestroyComputeConstantBuffers(count, buffers);
}

void RecordingGfxDevice::CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags)
{
    Log(kGfxOpCreateComputeBuffer, buffer, count, stride, flags);
    GfxDevice::CreateComputeBuffer(buffer, count, stride, flags);
}

void RecordingGfxDevice::DestroyComputeBuffer(ComputeBufferID buffer)
{
    Log(kGfxOpDestroyComputeBuffer, buffer);
    GfxDevice::DestroyComputeBuffer(buffer);
}

void RecordingGfxDevice::SetComputeUniform(ComputeProgramHandle program, const ComputeUniformParam& param, size_t byteCount, const void* value)
{
    Log(kGfxOpSetComputeUniform, program, param, byteCount, value);
    GfxDevice::SetComputeUniform(program, param, byteCount, value);
}

void RecordingGfxDevice::UpdateComputeConstantBuffers(unsigned count, ComputeConstantBufferHandle* buffers, const uint32_t* bindPoints, const uint32_t* sizes, const uint8_t* data, const uint32_t* dirtyMasks)
{
    Log(kGfxOpUpdateComputeConstantBuffers, count, buffers, bindPoints, sizes, data, dirtyMasks);
    GfxDevice::UpdateComputeConstantBuffers(count, buffers, bindPoints, sizes, data, dirtyMasks);
}

void RecordingGfxDevice::UpdateComputeResources(unsigned textureCount, const GfxTextureBinding* textures, unsigned samplerCount, const uint32_t* samplers, unsigned bufferCount, const ComputeBufferBinding* buffers, unsigned otherCount, const ComputeBufferBinding* others)
{
    Log(kGfxOpUpdateComputeResources, textureCount, textures, samplerCount, samplers, bufferCount, buffers, otherCount, others);
    GfxDevice::UpdateComputeResources(textureCount, textures, samplerCount, samplers, bufferCount, buffers, otherCount, others);
}

void RecordingGfxDevice::BindComputeProgram(ComputeProgramHandle& program)
{
    Log(kGfxOpBindComputeProgram, program);
    GfxDevice::BindComputeProgram(program);
}

void RecordingGfxDevice::DispatchComputeProgram(ComputeProgramHandle& program, unsigned threadGroupsX, unsigned threadGroupsY, unsigned threadGroupsZ)
{
    Log(kGfxOpDispatchComputeProgram, program, threadGroupsX, threadGroupsY, threadGroupsZ);
    GfxDevice::DispatchComputeProgram(program, threadGroupsX, threadGroupsY, threadGroupsZ);
}

void RecordingGfxDevice::DrawNullGeometry(int topology, int vertexCount, int instanceCount)
{
    Log(kGfxOpDrawNullGeometry, topology, vertexCount, instanceCount);
    GfxDevice::DrawNullGeometry(topology, vertexCount, instanceCount);
}

void RecordingGfxDevice::DrawNullGeometryIndirect(int topology, ComputeBufferID buffer, uint32_t byteOffset)
{
    Log(kGfxOpDrawNullGeometryIndirect, topology, buffer, byteOffset);
    GfxDevice::DrawNullGeometryIndirect(topology, buffer, byteOffset);
}

void RecordingGfxDevice::SetStereoTarget(int eye)
{
    Log(kGfxOpSetStereoTarget, eye);
    GfxDevice::SetStereoTarget(eye);
}

void RecordingGfxDevice::NotifyStereoDeviceA(int value)
{
    Log(kGfxOpNotifyStereoDeviceA, value);
    GfxDevice::NotifyStereoDeviceA(value);
}

void RecordingGfxDevice::NotifyStereoDeviceB(int value)
{
    Log(kGfxOpNotifyStereoDeviceB, value);
    GfxDevice::NotifyStereoDeviceB(value);
}

void RecordingGfxDevice::NotifyStereoDeviceC(int value)
{
    Log(kGfxOpNotifyStereoDeviceC, value);
    GfxDevice::NotifyStereoDeviceC(value);
}

bool RecordingGfxDevice::Reserved190()
{
    Log(kGfxOpReserved190);
    return GfxDevice::Reserved190();
}

int RecordingGfxDevice::GetFrameValue()
{
    Log(kGfxOpGetFrameValue);
    return GfxDevice::GetFrameValue();
}

int RecordingGfxDevice::Reserved192()
{
    Log(kGfxOpReserved192);
    return GfxDevice::Reserved192();
}

int RecordingGfxDevice::SelectDisplay(int displayIndex)
{
    Log(kGfxOpSelectDisplay, displayIndex);
    return GfxDevice::SelectDisplay(displayIndex);
}

void RecordingGfxDevice::AsyncResourceUpload(int timeSliceMS, int bufferSizeMB)
{
    Log(kGfxOpAsyncResourceUpload, timeSliceMS, bufferSizeMB);
    GfxDevice::AsyncResourceUpload(timeSliceMS, bufferSizeMB);
}

void RecordingGfxDevice::SyncAsyncResourceUpload(int ignored, AsyncUploadCommand* command, int completionValue, int bufferSizeMB)
{
    Log(kGfxOpSyncAsyncResourceUpload, ignored, command, completionValue, bufferSizeMB);
    GfxDevice::SyncAsyncResourceUpload(ignored, command, completionValue, bufferSizeMB);
}

void RecordingGfxDevice::CopyBuiltinParams(GfxDevice& source)
{
    Log(kGfxOpCopyBuiltinParams, source);
    GfxDevice::CopyBuiltinParams(source);
}

void RecordingGfxDevice::ExecuteAsync(GfxExecuteAsyncFunc function, void* argument, JobFence& dependency)
{
    Log(kGfxOpExecuteAsync, function, argument, dependency);
    GfxDevice::ExecuteAsync(function, argument, dependency);
}

void RecordingGfxDevice::SetRenderThreadActive(bool active)
{
    Log(kGfxOpSetRenderThreadActive, active);
    // Forwarded to the threadable layer instead of GfxDevice, as in SetShadersMainThread.
    GfxThreadableDevice::SetRenderThreadActive(active);
}

// --- Console capture ---

#include <cstdarg>
#include <cstdio>

#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
// Static because the log callback is a plain function that has no object to write to. All captures
// share this one text, so only one should be alive at a time.
std::string s_Console;

int CaptureConsole(int, const char* format, va_list args)
{
    char buffer[4096];
    // Longer messages are cut off: the buffer takes 4095 characters plus the terminator, and
    // vsnprintf never writes past the given size. Messages are joined without adding a line break.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    s_Console += buffer;
    return 0;
}
}

ConsoleCapture::ConsoleCapture()
{
    // Old text is dropped before the callback is installed, so a message that arrives right after
    // the installation is not lost.
    s_Console.clear();
    SetConsoleLogCallback(&CaptureConsole);
}

ConsoleCapture::~ConsoleCapture()
{
    // Capturing stops by clearing the callback. A callback that was set before the capture is not
    // restored, and the text stays until the next capture begins.
    SetConsoleLogCallback(nullptr);
}

const std::string& ConsoleCapture::Text() const
{
    // The reference points to the live static string and grows with each message. Copy it to keep
    // the text past the start of another capture.
    return s_Console;
}
