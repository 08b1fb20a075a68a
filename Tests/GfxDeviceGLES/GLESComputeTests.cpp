// Compute programs, compute buffers, counters, random-write targets and memory barriers on the
// real device: every result is computed on the GPU and read back. Run on ES 3.2, ES 3.1 and
// desktop core; on ES 2.0 only the refusals run.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDeviceGLES/BuffersGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/ShadersGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Graphics/ComputeKernel.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Tests/GfxDeviceGLES/GLCallCounter.h"
#include "Tests/GfxDeviceGLES/GLESTestContext.h"

namespace
{
constexpr int kARGB32 = 0;  // render-texture formats
constexpr int kRGB565 = 4;
// This bit, ORed into a binding's slot number, marks the id as a texture for an image unit instead
// of a storage buffer. kTextureSlot | 0 is image unit 0, while a plain 0 is storage binding 0.
constexpr uint32_t kTextureSlot = 0x80000000u;

// The GL memory-barrier bits a test saw, in order, forwarded to the driver.
std::vector<GLbitfield> g_Barriers;
// Holds the driver's entry while the recorder sits in the api table. SetUp fills it and TearDown
// puts it back.
PFNGLMEMORYBARRIERPROC g_RealMemoryBarrier = nullptr;
// A free function with the GL calling convention, because it is stored in a plain GL function
// pointer. No context can be passed through such a pointer, so the recorded bits live in globals
// and SetUp has to clear them for each test.
void GL_APIENTRY RecordMemoryBarrier(GLbitfield bits)
{
    g_Barriers.push_back(bits);
    g_RealMemoryBarrier(bits);
}

// Kernel puts this in front of the body, since #version has to come before any other GLSL. Desktop
// 4.30 is the first core version with compute shaders and storage blocks. ES gives image2D no
// default precision, so a kernel that declares an image would not compile without the precision
// line.
std::string KernelHead()
{
    return GetGLESTestContext().name == "glcore" ? "#version 430\n" : "#version 310 es\nprecision highp float;\nprecision highp image2D;\n";
}

// Gives each test a new device and keeps what the helpers create, so that TearDown can release it
// even when an assertion ends the test early.
class GLESComputeTest : public ::testing::Test
{
protected:
    // A failed ASSERT here leaves SetUp at once. gtest then skips the test body but still runs
    // TearDown, which is why TearDown checks the device for null.
    void SetUp() override
    {
        const GLESTestContextInfo& context = GetGLESTestContext();
        ASSERT_TRUE(context.created) << "No headless GL context \"" << context.name << "\": " << context.error;
        InitPropertyNameTable();
        device = CreateTestDeviceGLES(context.level);
        ASSERT_NE(device, nullptr);
        api = &device->GetApi();
        ASSERT_TRUE(GetGraphicsCaps().hasComputeShaders) << "the context offers compute: the device must report it";
        g_Barriers.clear();
        // Save the real entry before replacing it. With the two lines swapped, the recorder would
        // forward to itself without end.
        g_RealMemoryBarrier = api->glMemoryBarrier;
        api->glMemoryBarrier = &RecordMemoryBarrier;
    }
    void TearDown() override
    {
        if (device != nullptr)
        {
            // Put the driver's entry back first, so that the destruction below no longer goes
            // through the recorder.
            api->glMemoryBarrier = g_RealMemoryBarrier;
            for (ComputeProgramHandle& p : programs)
                device->DestroyComputeProgram(p);
            for (ComputeBufferID id : buffers)
                device->DestroyComputeBuffer(id);
            for (RenderSurfaceBase*& s : surfaces)
                device->DestroyRenderSurface(s);
        }
        // The device goes only after the programs, buffers and surfaces, which are released
        // through it. The name table is set up before the device and so is torn down after it.
        DestroyTestDeviceGLES(device);
        CleanupPropertyNameTable();
    }

    // Compiles the body behind the right header and remembers the handle. The size is passed
    // explicitly, so the terminating zero is not part of the source. A failed compile puts a null
    // handle in the list as well, and callers have to check the result before they use it.
    ComputeProgramHandle Kernel(const std::string& body)
    {
        const std::string text = KernelHead() + body;
        ComputeProgramHandle p = device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        programs.push_back(p);
        return p;
    }
    // Reserves an id, then creates count * stride bytes of storage under it: Buffer(256, 4) is
    // 1024 bytes. The id is returned whether or not the storage could be created.
    ComputeBufferID Buffer(size_t count, size_t stride, uint32_t flags = 0)
    {
        const ComputeBufferID id = device->CreateComputeBufferID();
        device->CreateComputeBuffer(id, count, stride, flags);
        buffers.push_back(id);
        return id;
    }
    // Binds buffers and textures as the kernel's random-write targets.
    void Writes(std::initializer_list<ComputeBufferBinding> targets)
    {
        std::vector<ComputeBufferBinding> list(targets);
        // The third pair of count and pointer takes buffers that the kernel reads, the last one
        // the targets it writes. Only the last is filled here.
        device->UpdateComputeResources(0, nullptr, 0, nullptr, 0, nullptr, static_cast<unsigned>(list.size()), list.data());
    }
    // Reads count elements of T from the start of the buffer. Elements are preset to 0xCD, so a
    // read that copies nothing shows up as 205 and cannot pass for a zeroed buffer.
    template<class T>
    std::vector<T> Read(ComputeBufferID id, size_t count)
    {
        std::vector<T> out(count, T(0xCD));
        device->GetComputeBufferData(id, out.data(), count * sizeof(T));
        return out;
    }
    // Creates a square colour surface under a new texture id. Tests use that id to bind the
    // surface as an image or for sampling.
    RenderSurfaceBase* Target(int size, int format)
    {
        RenderSurfaceBase* s = device->CreateRenderColorSurface(device->CreateTextureID(), size, size, 1, 1, kTexDim2D, format, 0);
        surfaces.push_back(s);
        return s;
    }
    // Makes the surface the current target, lets the device apply its pending state through
    // BeforeDrawCall, then reads the pixels. Four bytes come back per pixel, so pixel (x, y)
    // starts at (y * size + x) * 4.
    std::vector<uint8_t> ReadTarget(RenderSurfaceBase* color, int size)
    {
        device->SetRenderTargets(TestTargetSetup(color));
        device->BeforeDrawCall();
        std::vector<uint8_t> pixels(static_cast<size_t>(size * size * 4), 0xCD);
        device->CaptureScreenshot(0, 0, size, size, pixels.data());
        return pixels;
    }
    // Finds a uniform by name id. The pointer refers into the list and is valid only while the
    // list is left unchanged. A missing name records a failure without ending the test and returns
    // null, so callers have to assert on the result.
    const ComputeUniformParam* Uniform(const ComputeUniformList& list, const char* name)
    {
        const int id = FastPropertyName::FromString(name);
        for (const ComputeUniformParam& u : list.uniforms)
        {
            if (u.nameID == id)
                return &u;
        }
        ADD_FAILURE() << "no uniform " << name;
        return nullptr;
    }
    // Counts the recorded calls whose mask contains the bit. One call that carries several bits
    // counts once for each bit asked about.
    int BarriersWith(GLbitfield bit) const
    {
        int n = 0;
        for (GLbitfield b : g_Barriers)
            n += (b & bit) != 0 ? 1 : 0;
        return n;
    }
    // glGetError also clears the flag it returns, so a later check reports only errors raised
    // since this one.
    GLenum Error() { return api->glGetError(); }

    GfxDeviceGLES* device = nullptr;
    ApiWrapperGLES* api = nullptr;
    std::vector<ComputeProgramHandle> programs;
    std::vector<ComputeBufferID> buffers;
    std::vector<RenderSurfaceBase*> surfaces;
};

// One group covers 64 elements. The array has no fixed length, so the bound buffer's size sets it
// and the caller has to dispatch no more groups than fit.
const char kSquares[] =
    "layout(local_size_x = 64) in;\n"
    "layout(std430, binding = 0) buffer Squares { uint v[]; };\n"
    "void main() { uint i = gl_GlobalInvocationID.x; v[i] = i * i; }\n";
}

TEST_F(GLESComputeTest, KernelWritesSquaresThatReadBack)
{
    ComputeProgramHandle kernel = Kernel(kSquares);
    ASSERT_NE(kernel, nullptr);
    const ComputeBufferID out = Buffer(256, 4);
    // The fields are the id, the slot, the counter binding and the counter's byte offset. A
    // counter binding of -1 means the buffer has no counter.
    Writes({{out, 0, -1, 0}});
    // 4 groups of 64 invocations give indices 0 to 255, one for each element of the buffer.
    device->DispatchComputeProgram(kernel, 4, 1, 1);
    const std::vector<uint32_t> v = Read<uint32_t>(out, 256);
    uint64_t sum = 0;
    for (uint32_t x : v)
        sum += x;
    EXPECT_EQ(v[0], 0u);
    EXPECT_EQ(v[3], 9u);
    EXPECT_EQ(v[255], 65025u);
    // 255 * 256 * 511 / 6 = 5559680, the sum of the squares from 0 to 255. It catches a wrong
    // element between the three that are checked singly.
    EXPECT_EQ(sum, 5559680u);
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESComputeTest, BufferDataRoundTripsAndReadsAreBounded)
{
    const ComputeBufferID id = Buffer(4, 4);
    EXPECT_EQ(Read<uint32_t>(id, 4), (std::vector<uint32_t>{0, 0, 0, 0})) << "a new buffer reads back zeroed";
    const uint32_t data[4] = {7, 8, 9, 10};
    device->SetComputeBufferData(id, data, sizeof(data));
    EXPECT_EQ(Read<uint32_t>(id, 4), (std::vector<uint32_t>{7, 8, 9, 10}));

    // Asking more than the buffer holds copies nothing.
    std::vector<uint32_t> big(8, 0xABABABABu);
    {
        ConsoleCapture console;
        // Asks for 32 bytes from a buffer of 16. The request is refused as a whole and not cut
        // down to the 16 bytes that exist.
        device->GetComputeBufferData(id, big.data(), big.size() * 4);
        EXPECT_NE(console.Text().find("nothing is copied"), std::string::npos) << console.Text();
    }
    EXPECT_EQ(big[0], 0xABABABABu);

    // 2^40 elements of 4 bytes: one message, nothing allocated; unknown ids do nothing.
    {
        ConsoleCapture console;
        GLCallCounter calls(*api);
        device->CreateComputeBuffer(999, size_t(1) << 40, 4, 0);
        // Here count * stride no longer fits in size_t, while 2^40 * 4 = 2^42 above still does and
        // is merely too large. The two cases take different checks, and each has its own message.
        device->CreateComputeBuffer(998, ~size_t(0) / 2, 4, 0);
        EXPECT_EQ(calls.Count(kEntryBufferData), 0);
        EXPECT_EQ(calls.Count(kEntryGenBuffers), 0);
        EXPECT_EQ(device->FindComputeBuffer(999), nullptr);
        EXPECT_EQ(device->FindComputeBuffer(998), nullptr);
        const std::string& text = console.Text();
        EXPECT_NE(text.find("exceed the largest shader storage block"), std::string::npos) << text;
        EXPECT_NE(text.find("overflow"), std::string::npos) << text;
        // Start again from zero, so that the total below covers only the calls with unknown ids
        // and the null program.
        calls.Reset();
        uint32_t word = 5;
        device->SetComputeBufferData(12345, &word, 4);
        device->GetComputeBufferData(12345, &word, 4);
        device->CopyComputeBufferCount(12345, id, 0);
        device->DestroyComputeBuffer(12345);
        ComputeProgramHandle none = nullptr;
        device->DispatchComputeProgram(none, 1, 1, 1);
        device->DrawNullGeometryIndirect(kPrimitiveTriangles, 12345, 0);
        EXPECT_EQ(calls.Total(), 0);
        // The failed read has not written to the caller's memory either.
        EXPECT_EQ(word, 5u);
    }
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESComputeTest, CountersResetCountAndCopy)
{
    const ComputeBufferID counted = Buffer(4, 4);
    // Binding 2, offset 8, reset: bytes 8-11 of counter buffer 2 become zero.
    device->BindStorageBuffer(counted, 0, 2, 8, false, false, true);
    // Counters live in buffers of their own, one per counter binding, and not in the storage
    // buffer they belong to. The bind above has to come first, so that this one exists.
    DataBufferGLES* counters = device->GetCounterBuffer(2);
    ASSERT_NE(counters, nullptr);
    const uint32_t junk[3] = {0x11111111u, 0x22222222u, 0x33333333u};
    // Writes bytes 4 to 15, which are words 1 to 3. The counter at offset 8 is word 2, and its two
    // neighbours show whether a reset touches more than its own four bytes.
    counters->Upload(4, sizeof(junk), junk);
    device->BindStorageBuffer(counted, 0, 2, 8, true, false, true);
    {
        // Mapping reads the memory outside the device's own read path, so the test orders earlier
        // shader writes itself.
        api->glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
        const uint32_t* words = static_cast<const uint32_t*>(counters->Map(0, 16, GL_MAP_READ_BIT));
        ASSERT_NE(words, nullptr);
        EXPECT_EQ(words[1], 0x11111111u);
        EXPECT_EQ(words[2], 0u);
        EXPECT_EQ(words[3], 0x33333333u);
        counters->Unmap();
    }

    ComputeProgramHandle kernel = Kernel(
        "layout(local_size_x = 64) in;\n"
        "layout(binding = 2, offset = 8) uniform atomic_uint evens;\n"
        "void main() { if ((gl_GlobalInvocationID.x & 1u) == 0u) atomicCounterIncrement(evens); }\n");
    ASSERT_NE(kernel, nullptr);
    // Counter binding 2 and offset 8 have to match the layout of the atomic_uint in the kernel,
    // otherwise the increments land in another word.
    Writes({{counted, 0, 2, 8}});
    device->DispatchComputeProgram(kernel, 4, 1, 1);

    const ComputeBufferID copy = Buffer(4, 4);
    // The last argument is the byte offset in the destination, so the count lands in word 1. Of
    // 256 invocations the 128 with an even index increment the counter.
    device->CopyComputeBufferCount(counted, copy, 4);
    EXPECT_EQ(Read<uint32_t>(copy, 4), (std::vector<uint32_t>{0, 128, 0, 0}));
    // From a buffer without a counter nothing is copied.
    const ComputeBufferID plain = Buffer(4, 4);
    const ComputeBufferID untouched = Buffer(4, 4);
    device->CopyComputeBufferCount(plain, untouched, 4);
    EXPECT_EQ(Read<uint32_t>(untouched, 4), (std::vector<uint32_t>{0, 0, 0, 0}));
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESComputeTest, UniformsLandThroughTheEntryOfTheirShape)
{
    // The kernel copies each uniform into std430 arrays of scalars, which are packed without gaps.
    // In words, f is 0 to 15, i is 16 to 19, u is 20 to 23, a is 24 to 29 and b is 30 to 35, 36 in
    // all. The last element of u is not written.
    ComputeProgramHandle kernel = Kernel(
        "layout(local_size_x = 1) in;\n"
        "uniform mat4 m4; uniform ivec4 iv; uniform uvec3 uv; uniform mat2x3 m23; uniform mat3x2 m32;\n"
        "layout(std430, binding = 0) buffer Out { float f[16]; int i[4]; uint u[4]; float a[6]; float b[6]; };\n"
        "void main() {\n"
        "  for (int c = 0; c < 4; ++c) for (int r = 0; r < 4; ++r) f[c * 4 + r] = m4[c][r];\n"
        "  for (int k = 0; k < 4; ++k) i[k] = iv[k];\n"
        "  for (int k = 0; k < 3; ++k) u[k] = uv[k];\n"
        "  for (int c = 0; c < 2; ++c) for (int r = 0; r < 3; ++r) a[c * 3 + r] = m23[c][r];\n"
        "  for (int c = 0; c < 3; ++c) for (int r = 0; r < 2; ++r) b[c * 2 + r] = m32[c][r];\n"
        "}\n");
    ASSERT_NE(kernel, nullptr);
    ComputeConstantBufferList constantBuffers;
    ComputeUniformList uniforms;
    ComputeResourceList resources;
    device->ResolveComputeProgramResources(kernel, constantBuffers, uniforms, resources, false);
    const ComputeUniformParam* m4 = Uniform(uniforms, "m4");
    const ComputeUniformParam* iv = Uniform(uniforms, "iv");
    const ComputeUniformParam* uv = Uniform(uniforms, "uv");
    const ComputeUniformParam* m23 = Uniform(uniforms, "m23");
    const ComputeUniformParam* m32 = Uniform(uniforms, "m32");
    // Stop here if a name was not found, since the pointers are dereferenced from the next line
    // on.
    ASSERT_TRUE(m4 && iv && uv && m23 && m32);
    EXPECT_EQ(m4->rowCount, 4);
    EXPECT_EQ(m4->columnCount, 4);
    EXPECT_EQ(m23->columnCount, 2) << "mat2x3: two columns of three rows";
    EXPECT_EQ(m23->rowCount, 3);
    EXPECT_EQ(m32->columnCount, 3);
    EXPECT_EQ(m32->rowCount, 2);
    EXPECT_EQ(iv->kind, 1);
    EXPECT_EQ(uv->kind, 2);

    // One float more than a mat4 holds, so that the oversized upload below has real data to read.
    float matrix[17];
    for (int k = 0; k < 17; ++k)
        matrix[k] = static_cast<float>(k + 1);
    {
        GLCallCounter calls(*api);
        ConsoleCapture console;
        // 60 bytes are 15 floats. Too little data is refused outright, as a partial matrix would
        // mix old and new values.
        device->SetComputeUniform(kernel, *m4, 60, matrix);
        EXPECT_EQ(calls.Count(kEntryProgramUniformMatrix4fv), 0);
        EXPECT_NE(console.Text().find("ComputeShader: Trying to set uniform with 15 elements whereas 16 were expected. Could not set uniform."),
                  std::string::npos)
            << console.Text();
    }
    {
        GLCallCounter calls(*api);
        ConsoleCapture console;
        const float zero[16] = {};
        // An exact upload of zeros comes first. The values 1 to 16 read back at the end can then
        // only come from the oversized call, which proves that it uploaded its first 16 floats.
        device->SetComputeUniform(kernel, *m4, 64, zero);
        device->SetComputeUniform(kernel, *m4, 68, matrix);
        EXPECT_EQ(calls.Count(kEntryProgramUniformMatrix4fv), 2);
        EXPECT_NE(console.Text().find("ComputeShader: Trying to set uniform with 17 elements whereas only 16 were expected. The excess data is "
                                      "being discarded."),
                  std::string::npos)
            << console.Text();
    }
    const int32_t ints[4] = {-1, 2, -3, 4};
    // 4000000000 is above the largest signed 32-bit value, so it comes back intact only if it is
    // treated as unsigned.
    const uint32_t uints[3] = {4000000000u, 5, 6};
    // The data is column by column: the columns of m23 are (1, 2, 3) and (4, 5, 6). The kernel
    // writes them back in the same order, so an upload with rows and columns swapped would change
    // the sequence.
    const float a[6] = {1, 2, 3, 4, 5, 6};
    const float b[6] = {7, 8, 9, 10, 11, 12};
    // Sizes are in bytes: 16 for four ints, 12 for three uints and 24 for the six floats of either
    // matrix.
    device->SetComputeUniform(kernel, *iv, 16, ints);
    device->SetComputeUniform(kernel, *uv, 12, uints);
    device->SetComputeUniform(kernel, *m23, 24, a);
    device->SetComputeUniform(kernel, *m32, 24, b);
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));

    const ComputeBufferID out = Buffer(36, 4);
    Writes({{out, 0, -1, 0}});
    device->DispatchComputeProgram(kernel, 1, 1, 1);
    const std::vector<uint32_t> words = Read<uint32_t>(out, 36);
    // The buffer mixes floats and integers, so it is read as raw words. memcpy reinterprets the
    // bits without breaking the aliasing rules.
    auto f = [&](size_t k) {
        float v;
        std::memcpy(&v, &words[k], 4);
        return v;
    };
    for (size_t k = 0; k < 16; ++k)
        EXPECT_EQ(f(k), static_cast<float>(k + 1)) << "matrix element " << k;
    EXPECT_EQ(static_cast<int32_t>(words[16]), -1);
    EXPECT_EQ(static_cast<int32_t>(words[18]), -3);
    EXPECT_EQ(words[19], 4u);
    EXPECT_EQ(words[20], 4000000000u);
    EXPECT_EQ(words[22], 6u);
    for (size_t k = 0; k < 6; ++k)
    {
        EXPECT_EQ(f(24 + k), a[k]) << "mat2x3 element " << k;
        EXPECT_EQ(f(30 + k), b[k]) << "mat3x2 element " << k;
    }
}

TEST_F(GLESComputeTest, ConstantBuffersUploadWhenDirtyAndBindToTheirPoints)
{
    ComputeConstantBufferHandle handles[2] = {};
    const uint32_t sizes[2] = {16, 16};
    device->CreateComputeConstantBuffers(2, sizes, handles);
    ASSERT_NE(handles[0], nullptr);
    ASSERT_NE(handles[1], nullptr);
    ComputeProgramHandle kernel = Kernel(
        "layout(local_size_x = 1) in;\n"
        "layout(std140, binding = 1) uniform First { uvec4 p; };\n"
        "layout(std140, binding = 3) uniform Second { uvec4 q; };\n"
        "layout(std430, binding = 0) buffer Out { uint o[8]; };\n"
        "void main() { for (int k = 0; k < 4; ++k) { o[k] = p[k]; o[k + 4] = q[k]; } }\n");
    ASSERT_NE(kernel, nullptr);
    // Binding points that differ from the array positions 0 and 1, so that a mix-up of index and
    // binding point would show in the result.
    const uint32_t bindPoints[2] = {1, 3};
    const uint32_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const uint32_t allDirty[2] = {1, 1};
    // The data of the buffers lies end to end in one block. With sizes of 16 and 16, the second
    // buffer's bytes start at byte 16, at the value 5.
    device->UpdateComputeConstantBuffers(2, handles, bindPoints, sizes, reinterpret_cast<const uint8_t*>(data), allDirty);
    EXPECT_EQ(api->state.uniformBuffers[1], static_cast<DataBufferGLES*>(handles[0])->GetName());
    EXPECT_EQ(api->state.uniformBuffers[3], static_cast<DataBufferGLES*>(handles[1])->GetName());

    // Only the first is dirty: the second keeps its bytes. The first is still in flight (bound
    // this frame), so it is replaced by a new buffer.
    void* before = handles[0];
    // The values 50 to 80 belong to the buffer that is not marked dirty and must not reach the
    // GPU. The dispatch below still reads 5 to 8 there.
    const uint32_t changed[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    const uint32_t firstDirty[2] = {1, 0};
    {
        GLCallCounter calls(*api);
        // The handles are updated in place when a buffer is replaced, so a caller has to read the
        // array again after each update and not keep copies.
        device->UpdateComputeConstantBuffers(2, handles, bindPoints, sizes, reinterpret_cast<const uint8_t*>(changed), firstDirty);
        // The upload may go through either entry, so both are added up.
        EXPECT_EQ(calls.Count(kEntryBufferData) + calls.Count(kEntryBufferSubData), 1) << "one upload";
    }
    EXPECT_NE(handles[0], before) << "a buffer in flight is replaced";
    EXPECT_EQ(api->state.uniformBuffers[1], static_cast<DataBufferGLES*>(handles[0])->GetName());

    const ComputeBufferID out = Buffer(8, 4);
    Writes({{out, 0, -1, 0}});
    device->DispatchComputeProgram(kernel, 1, 1, 1);
    EXPECT_EQ(Read<uint32_t>(out, 8), (std::vector<uint32_t>{10, 20, 30, 40, 5, 6, 7, 8}));
    device->DestroyComputeConstantBuffers(2, handles);
    EXPECT_EQ(handles[0], nullptr);
    EXPECT_EQ(handles[1], nullptr);
}

TEST_F(GLESComputeTest, RandomWriteSlotsAndImageStores)
{
    const ComputeBufferID id = Buffer(4, 4);
    {
        ConsoleCapture console;
        device->SetRandomWriteTargetTexture(8, 1);
        device->SetRandomWriteTargetBuffer(-1, id);
        EXPECT_FALSE(device->HasRandomWriteTargets());
        const std::string& text = console.Text();
        const size_t first = text.find("Random write target index out of bounds");
        ASSERT_NE(first, std::string::npos) << text;
        // The search starts one character after the first match, so it needs a second message and
        // cannot find the same one again.
        EXPECT_NE(text.find("Random write target index out of bounds", first + 1), std::string::npos) << "each refusal logs: " << text;
    }
    device->SetRandomWriteTargetBuffer(7, id);
    EXPECT_TRUE(device->HasRandomWriteTargets());
    // Slot 7 is the last valid index and 8 the first refused one. A slot holding id 0 is empty.
    EXPECT_EQ(device->GetState().randomWriteBuffers[7], id);
    device->ClearRandomWriteTargets();
    EXPECT_FALSE(device->HasRandomWriteTargets());
    EXPECT_EQ(device->GetState().randomWriteBuffers[7], 0);

    RenderSurfaceBase* image = Target(64, kARGB32);
    ComputeProgramHandle kernel = Kernel(
        "layout(local_size_x = 8, local_size_y = 8) in;\n"
        "layout(rgba8, binding = 0) writeonly uniform image2D img;\n"
        "void main() { ivec2 p = ivec2(gl_GlobalInvocationID.xy);\n"
        "  imageStore(img, p, vec4(float(4 * p.x) / 255.0, float(4 * p.y) / 255.0, 0.0, 1.0)); }\n");
    ASSERT_NE(kernel, nullptr);
    Writes({{image->textureID, kTextureSlot | 0, -1, 0}});
    // 8 groups of 8 by 8 invocations in each direction cover the 64 by 64 image exactly. The
    // largest stored value is 4 * 63 = 252, which still fits in a byte.
    device->DispatchComputeProgram(kernel, 8, 8, 1);
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));

    // The read-back is preceded by the framebuffer barrier of the written texture.
    g_Barriers.clear();
    std::vector<uint8_t> pixels;
    {
        GLCallCounter calls(*api);
        pixels = ReadTarget(image, 64);
        const std::vector<EntryPointGLES>& seen = calls.Calls();
        // The size of the list stands for "not found". Without a barrier the index stays at that
        // value, and the comparison below fails.
        size_t barrier = seen.size(), read = seen.size();
        for (size_t k = 0; k < seen.size(); ++k)
        {
            if (seen[k] == kEntryMemoryBarrier && barrier == seen.size())
                barrier = k;
            if (seen[k] == kEntryReadPixels && read == seen.size())
                read = k;
        }
        EXPECT_LT(barrier, read);
    }
    EXPECT_EQ(BarriersWith(GL_FRAMEBUFFER_BARRIER_BIT), 1);
    // Pixel (16, 32) holds 4 * 16 = 64 in red and 4 * 32 = 128 in green. In a vertically flipped
    // read, row 31 would stand here with 124 in green.
    const uint8_t* at = &pixels[static_cast<size_t>((32 * 64 + 16) * 4)];
    EXPECT_EQ(at[0], 64);
    EXPECT_EQ(at[1], 128);
    EXPECT_EQ(at[2], 0);
    EXPECT_EQ(at[3], 255);

    // A written image bound for sampling raises texture fetch.
    device->GetState().pendingBarriers = 0;
    const GfxTextureBinding sample{0, 0, image->textureID};
    device->SetTextures(0, 1, &sample);
    EXPECT_NE(device->GetState().pendingBarriers & GL_TEXTURE_FETCH_BARRIER_BIT, 0u);

    // 5-6-5 cannot be an image unit format: refused with its message, nothing bound.
    RenderSurfaceBase* narrow = Target(16, kRGB565);
    ConsoleCapture console;
    GLCallCounter calls(*api);
    Writes({{narrow->textureID, kTextureSlot | 0, -1, 0}});
    EXPECT_EQ(calls.Count(kEntryBindImageTexture), 0);
    EXPECT_NE(console.Text().find("Bad render texture format for random writes: Not supported as GL image unit format."), std::string::npos)
        << console.Text();
}

TEST_F(GLESComputeTest, BarriersAreIssuedOnceForWhatWasWritten)
{
    ComputeProgramHandle reader = Kernel(
        "layout(local_size_x = 1) in;\n"
        "layout(std430, binding = 0) buffer In { uint v[]; };\n"
        "layout(std430, binding = 1) buffer Out { uint o[]; };\n"
        "void main() { o[0] = v[0] + 1u; }\n");
    ASSERT_NE(reader, nullptr);
    const ComputeBufferID written = Buffer(4, 4);
    const ComputeBufferID out = Buffer(4, 4);
    // A draw that writes the buffer through random-write slot 1.
    device->SetRandomWriteTargetBuffer(1, written);
    device->SetRenderTargets(TestTargetSetup(Target(4, kARGB32)));
    // No draw call follows. Applying the state with the buffer bound is enough for the device to
    // count it as written, as the barrier at the dispatch below shows.
    device->BeforeDrawCall();
    // Unbind the slot, so that later state updates do not count the buffer as written again.
    device->ClearRandomWriteTargets();

    g_Barriers.clear();
    const ComputeBufferBinding in{written, 0, -1, 0};
    const ComputeBufferBinding target{out, 1, -1, 0};
    // The kernel reads the buffer that the draw wrote, so the dispatch has to wait for those
    // writes and issues one barrier with the storage bit.
    device->UpdateComputeResources(0, nullptr, 0, nullptr, 1, &in, 1, &target);
    device->DispatchComputeProgram(reader, 1, 1, 1);
    ASSERT_EQ(g_Barriers.size(), 1u);
    EXPECT_NE(g_Barriers[0] & GL_SHADER_STORAGE_BARRIER_BIT, 0u);
    // The output stays bound: binding it again for writing would order its own earlier writes.
    g_Barriers.clear();
    device->UpdateComputeResources(0, nullptr, 0, nullptr, 1, &in, 0, nullptr);
    device->DispatchComputeProgram(reader, 1, 1, 1);
    EXPECT_EQ(g_Barriers.size(), 0u) << "the barrier already covers the draw's writes";
    EXPECT_EQ(device->GetState().relevantBarriers, kDrawBarriersGLES) << "a dispatch with nothing pending leaves the draw mask";

    // Data set from the CPU, a dispatch, two reads: the buffer-update bit once.
    const uint32_t data[4] = {41, 0, 0, 0};
    g_Barriers.clear();
    device->SetComputeBufferData(written, data, sizeof(data));
    device->UpdateComputeResources(0, nullptr, 0, nullptr, 1, &in, 1, &target);
    device->DispatchComputeProgram(reader, 1, 1, 1);
    // The kernel adds one to the 41 set from the CPU. This read needs the buffer-update bit
    // because the dispatch has just written the buffer; the next one reads a buffer that the
    // kernel only read, so it adds no second barrier.
    EXPECT_EQ(Read<uint32_t>(out, 1)[0], 42u);
    EXPECT_EQ(Read<uint32_t>(written, 1)[0], 41u);
    EXPECT_EQ(BarriersWith(GL_BUFFER_UPDATE_BARRIER_BIT), 1);
}

TEST_F(GLESComputeTest, IndirectArgumentsWrittenByAKernelDrawATriangle)
{
    // The four words are the arguments of an indirect array draw: 3 vertices, 1 instance, first
    // vertex 0 and a last word of 0.
    ComputeProgramHandle kernel = Kernel(
        "layout(local_size_x = 1) in;\n"
        "layout(std430, binding = 0) buffer Args { uint a[4]; };\n"
        "void main() { a[0] = 3u; a[1] = 1u; a[2] = 0u; a[3] = 0u; }\n");
    ASSERT_NE(kernel, nullptr);
    // The flag marks the buffer as a source of indirect arguments in addition to its use as a
    // storage buffer.
    const ComputeBufferID args = Buffer(4, 4, kComputeBufferIndirectArgsGLES);
    Writes({{args, 0, -1, 0}});
    device->DispatchComputeProgram(kernel, 1, 1, 1);

    // A full-target triangle from gl_VertexID, in red.
    const bool core = GetGLESTestContext().name == "glcore";
    const std::string head = core ? "#version 430\n" : "#version 310 es\nprecision highp float;\n";
    // Vertex ids 0, 1 and 2 give (-1, -1), (3, -1) and (-1, 3). This one triangle covers the whole
    // clip square and needs no vertex buffer.
    GLuint vs = CompileShaderGLES(*api, 0, (head + "void main() { vec2 p = vec2(float((gl_VertexID & 1) * 4) - 1.0, "
                                                   "float((gl_VertexID & 2) * 2) - 1.0); gl_Position = vec4(p, 0.0, 1.0); }\n")
                                                .c_str());
    GLuint fs = CompileShaderGLES(*api, 4, (head + "out vec4 c; void main() { c = vec4(1.0, 0.0, 0.0, 1.0); }\n").c_str());
    ASSERT_TRUE(CheckShaderGLES(*api, vs));
    ASSERT_TRUE(CheckShaderGLES(*api, fs));
    GLuint program = CreateProgramWithShadersGLES(*api, vs, 0, 0, 0, fs);
    LinkProgramGLES(*api, program);
    // After the link the program no longer needs the shader objects, so they can go before the
    // link status is checked.
    DeleteShaderGLES(*api, vs);
    DeleteShaderGLES(*api, fs);
    ASSERT_TRUE(CheckProgramGLES(*api, program));

    RenderSurfaceBase* color = Target(16, kARGB32);
    device->SetRenderTargets(TestTargetSetup(color));
    // Clear to blue, so that a red pixel with no blue can only come from the triangle.
    device->Clear(1, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    device->DeviceSetProgram(program, false, 0);
    // Render textures flip the winding; the triangle is drawn from both sides.
    device->SetRasterState(device->CreateRasterState(GfxRasterStateDesc{0, 0, 0.0f}));
    g_Barriers.clear();
    {
        GLCallCounter calls(*api);
        device->DrawNullGeometryIndirect(kPrimitiveTriangles, args, 0);
        EXPECT_EQ(calls.Count(kEntryDrawArraysIndirect), 1);
    }
    // The arguments were written by a shader, and the GPU fetches them as a draw command. Without
    // the command barrier the draw could read the words from before the dispatch.
    EXPECT_EQ(BarriersWith(GL_COMMAND_BARRIER_BIT), 1);
    const std::vector<uint8_t> pixels = ReadTarget(color, 16);
    const uint8_t* centre = &pixels[static_cast<size_t>((8 * 16 + 8) * 4)];
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[1], 0);
    EXPECT_EQ(centre[2], 0);
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
    // This program was made directly through the api and is not in the fixture's list, so TearDown
    // does not release it.
    DeleteProgramGLES(*api, program);
}

TEST_F(GLESComputeTest, ResolvedResourcesFollowTheProgram)
{
    // Each declared resource takes part in the result, since a linker may drop unused ones and
    // they would then be missing from the lists.
    ComputeProgramHandle first = Kernel(
        "layout(local_size_x = 1) in;\n"
        "uniform highp sampler2D _A; uniform highp sampler2D _B;\n"
        "layout(std140) uniform Params { vec4 scale; };\n"
        "layout(std430, binding = 0) buffer Out { vec4 o; };\n"
        "void main() { o = textureLod(_A, vec2(0.5), 0.0) + textureLod(_B, vec2(0.5), 0.0) * scale; }\n");
    ComputeProgramHandle second = Kernel(
        "layout(local_size_x = 1) in;\n"
        "uniform highp sampler2D _B;\n"
        "layout(std430, binding = 0) buffer Out { vec4 o; };\n"
        "void main() { o = textureLod(_B, vec2(0.5), 0.0); }\n");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ComputeConstantBufferList constantBuffers;
    ComputeUniformList uniforms;
    ComputeResourceList kernel;
    // Without keep the lists are built from this program alone. The second call below passes the
    // filled lists in again with keep set.
    device->ResolveComputeProgramResources(first, constantBuffers, uniforms, kernel, false);
    ASSERT_EQ(kernel.textures.size(), 2u);
    ASSERT_EQ(kernel.samplers.size(), 2u);
    for (const ComputeResourceList::Sampler& s : kernel.samplers)
    {
        EXPECT_EQ(s.kind, 4);
        EXPECT_EQ(s.unit, 0);
    }
    ASSERT_EQ(constantBuffers.buffers.size(), 1u);
    EXPECT_EQ(constantBuffers.buffers[0].nameID, FastPropertyName::FromString("Params"));
    EXPECT_EQ(constantBuffers.buffers[0].uniforms.size(), 1u);
    EXPECT_EQ(kernel.constantBufferBindings.size(), 1u);
    EXPECT_EQ(kernel.buffers.size(), 1u);

    // With keep: _A leaves with its sampler; _B keeps the high bits and takes unit 0.
    const int b = FastPropertyName::FromString("_B");
    for (ComputeResourceList::Texture& t : kernel.textures)
    {
        // Puts a mark in the high half and a stale unit in the low half of the binding:
        // 0x00050007. After the second resolve the mark is still there and the 7 has become unit
        // 0, giving 0x00050000.
        if (t.nameID == b)
            t.binding = 0x00050000u | 7u;
    }
    device->ResolveComputeProgramResources(second, constantBuffers, uniforms, kernel, true);
    ASSERT_EQ(kernel.textures.size(), 1u);
    EXPECT_EQ(kernel.textures[0].nameID, b);
    EXPECT_EQ(kernel.textures[0].binding, 0x00050000u);
    ASSERT_EQ(kernel.samplers.size(), 1u);
    EXPECT_EQ(kernel.samplers[0].unit, 0);
    // The second kernel declares no uniform block, so the binding of Params must not survive,
    // although keep is set for the textures.
    EXPECT_TRUE(kernel.constantBufferBindings.empty()) << "rebuilt every time";
}

TEST_F(GLESComputeTest, CompileAndLinkFailures)
{
    {
        ConsoleCapture console;
        // A source that does not compile gives no program object at all, unlike the link failure
        // below.
        EXPECT_EQ(Kernel("layout(local_size_x = 1) in;\nvoid main() { undeclared = 1; }\n"), nullptr);
        EXPECT_NE(console.Text().find("undeclared"), std::string::npos) << "the driver's log is printed: " << console.Text();
    }
    ConsoleCapture console;
    // Calling a function that is declared but not defined compiles and fails only at link time.
    // The handle is then not null, but its GL name is kUnknownNameGLES, so a null check alone does
    // not tell whether a program can run.
    ComputeProgramHandle broken = Kernel("layout(local_size_x = 1) in;\nvoid missing();\nvoid main() { missing(); }\n");
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(static_cast<ComputeProgramGLES*>(broken)->name, kUnknownNameGLES);
    EXPECT_NE(console.Text().find("ERROR: Unable to link compute shader!"), std::string::npos) << console.Text();
    GLCallCounter calls(*api);
    // Dispatching the unlinked program must not reach GL, even though the handle itself is valid.
    device->DispatchComputeProgram(broken, 1, 1, 1);
    EXPECT_EQ(calls.Count(kEntryDispatchCompute), 0);
}

// On ES 2.0 the device reports no compute and every create answers null without a GL call.
TEST(GLESComputeRefusalTest, NoComputeOnES2)
{
    const GLESTestContextInfo& context = GetGLESTestContext();
    ASSERT_TRUE(context.created) << context.error;
    GfxDeviceGLES* device = CreateTestDeviceGLES(context.level);
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(GetGraphicsCaps().hasComputeShaders);
    EXPECT_FALSE(GetGraphicsCaps().hasRandomWrite);
    {
        GLCallCounter calls(device->GetApi());
        const std::string text = "void main() {}\n";
        EXPECT_EQ(device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(text.data()), text.size()), nullptr);
        device->CreateComputeBuffer(5, 16, 4, 0);
        EXPECT_EQ(device->FindComputeBuffer(5), nullptr);
        // Starts as a non-null dummy that is never dereferenced. Finding null afterwards proves
        // that the refused call wrote the handle and did not just return.
        ComputeConstantBufferHandle handle = reinterpret_cast<ComputeConstantBufferHandle>(1);
        const uint32_t size = 16;
        device->CreateComputeConstantBuffers(1, &size, &handle);
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(calls.Total(), 0);
    }
    DestroyTestDeviceGLES(device);
}
