/*
 * Skins vertices on the GPU by drawing them as points and capturing the vertex shader's output
 * through transform feedback. UpdateSkinPoseBufferGLES stores the bone matrices with one of three
 * methods: plain uniforms, a uniform buffer or a texture. SkinOnGPUGLES then finds or builds a
 * program fitting the pose and the vertex channels, queues the job and, on request, runs the whole
 * queue. The pose has to be updated before its job is queued, and programs, once built, stay in a
 * shared cache until they are released.
 */
#include "Runtime/GfxDeviceGLES/SkinningGLES.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/GfxDeviceGLES/BuffersGLES.h"
#include "Runtime/GfxDeviceGLES/ShadersGLES.h"
#include "Runtime/GfxDeviceGLES/StateGLES.h"
#include "Runtime/GfxDeviceGLES/TexturesGLES.h"
#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
// Pending jobs keep pointers to entries of this map. That works because inserting into a std::map
// does not move its existing elements.
typedef std::map<uint64_t, SkinningProgramGLES> SkinningProgramCacheGLES;
SkinningProgramCacheGLES* s_ProgramCache = nullptr;
// Ordered by GL program name, so jobs sharing a program run back to back. Jobs of different
// programs may run in another order than they were queued.
std::multimap<GLuint, SkinningJobGLES> s_PendingJobs;
GLuint s_FragmentShader = 0;

void CreateProgramCache(void*) { s_ProgramCache = PALVO_NEW(SkinningProgramCacheGLES, kMemGfxDevice); }
void DestroyProgramCache(void*)
{
    // Frees the map's memory without deleting GL objects; ReleaseSkinningProgramsGLES has to run
    // earlier, while a context exists.
    PALVO_DELETE(s_ProgramCache, kMemGfxDevice);
    s_ProgramCache = nullptr;
}
InitCleanupRegistrar s_ProgramCacheRegistration(&CreateProgramCache, &DestroyProgramCache, 0);
}

TFMethod::~TFMethod() = default;

TransformFeedbackSkinPoseBuffer::~TransformFeedbackSkinPoseBuffer() { PALVO_DELETE(m_Method, kMemGfxDevice); }

std::map<uint64_t, SkinningProgramGLES>* GetSkinningProgramCacheGLES() { return s_ProgramCache; }

std::multimap<GLuint, SkinningJobGLES>& GetPendingSkinningJobsGLES() { return s_PendingJobs; }

uint64_t SkinningProgramKeyGLES(uint32_t channelMask, int bonesPerVertex, int methodKind, uint32_t boneCapacity)
{
    // The parts are added, so each must stay within its bits: channel mask below 65536, bones per
    // vertex below 8, method kind below 64. Mask 3, 4 bones, kind 1 and capacity 64 give 3 +
    // 262144 + 524288 + 2147483648 = 2148270083. A value that overflows its bits could collide
    // with another key and return the wrong program.
    return static_cast<uint64_t>(channelMask) + (static_cast<uint64_t>(bonesPerVertex) << 16) + (static_cast<uint64_t>(methodKind) << 19) +
           (static_cast<uint64_t>(boneCapacity) << 25);
}

GLuint& SkinningFragmentShaderGLES() { return s_FragmentShader; }

void ReleaseSkinningProgramsGLES(ApiWrapperGLES& api)
{
    if (s_FragmentShader != 0)
    {
        DeleteShaderGLES(api, s_FragmentShader);
        // The delete leaves all bits set, but FindOrBuildProgram tests for 0 to decide whether to
        // compile the shader again.
        s_FragmentShader = 0;
    }
    if (s_ProgramCache == nullptr)
        return;
    for (auto& entry : *s_ProgramCache)
    {
        DeleteProgramGLES(api, entry.second.program);
        DeleteShaderGLES(api, entry.second.vertexShader);
    }
    // Queued jobs point into the cache, so the queue must be empty before this.
    s_ProgramCache->clear();
}

// --- Pose methods ---

namespace
{
const GraphicsCapabilities& Caps() { return GetGraphicsCaps(); }
ApiWrapperGLES& ActiveApi() { return *GetActiveApiWrapperGLES(); }

// Four components make one vector, ten vectors are kept back and each bone takes three. With 1024
// components that is (256 - 10) / 3 = 82, and since callers require a count below the limit, the
// largest rounded capacity is 80.
uint32_t UniformBoneLimit() { return static_cast<uint32_t>((Caps().gles.maxVertexUniformComponents / 4 - 10) / 3); }
}

float* UniformTFMethod::BeginWrite(size_t floatCount)
{
    m_Floats.resize(floatCount);
    return m_Floats.data();
}

void UniformTFMethod::Bind(GLint bonesLocation)
{
    // The floats go to the program that is current, so this runs after the program has been put in
    // use. Eight bones are 96 floats, sent as 24 vectors.
    ActiveApi().glUniform4fv(bonesLocation, static_cast<GLsizei>(m_Floats.size() / 4), m_Floats.data());
}

bool UniformTFMethod::CanHold(uint32_t boneCount) const
{
    return static_cast<int64_t>(boneCount) < static_cast<int64_t>(UniformBoneLimit());
}

UniformBufferTFMethod::~UniformBufferTFMethod()
{
    if (m_Buffer != nullptr)
        m_Buffer->Release();
}

float* UniformBufferTFMethod::BeginWrite(size_t floatCount)
{
    // Each write takes another buffer from the pool instead of overwriting the one an earlier draw
    // may still be reading.
    if (m_Buffer != nullptr)
        m_Buffer->Release();
    m_Buffer = GetBufferPoolGLES().Acquire(floatCount * 4, 8, false);
    // Zero-filled, so the entries between the real bone count and the rounded capacity are zero
    // matrices.
    m_Staging.assign(floatCount, 0.0f);
    return m_Staging.data();
}

void UniformBufferTFMethod::EndWrite()
{
    // Uploaded whole: the buffer is fresh from the pool, so nothing draws from it yet.
    m_Buffer->Upload(0, m_Staging.size() * 4, m_Staging.data());
    m_Buffer->MarkWritten();
}

void UniformBufferTFMethod::Bind(GLint)
{
    // Binding point 0 is the one FindOrBuildProgram assigns to the block, so the location argument
    // is not needed.
    BindUniformBufferBaseGLES(ActiveApi(), 0, m_Buffer->GetName());
}

void UniformBufferTFMethod::Unbind()
{
    m_Buffer->MarkDrawn();
}

bool UniformBufferTFMethod::CanHold(uint32_t boneCount) const
{
    // A bone takes three vectors of 16 bytes, 48 in all. A block of 16384 bytes holds 341 bones,
    // so a capacity of 336 fits and 344 does not. UpdateSkinPoseBufferGLES repeats this test when
    // it picks a method, and the two must agree.
    return Caps().gles.useUniformBuffers && static_cast<uint32_t>(Caps().gles.maxUniformBlockSize / 48) >= boneCount;
}

TextureTFMethod::TextureTFMethod() : TFMethod(2)
{
    for (GLuint& texture : m_Textures)
        texture = GenTextureGLES(ActiveApi());
}

TextureTFMethod::~TextureTFMethod()
{
    // At shutdown the pool or the wrapper may already be gone; the textures are then left alone,
    // because no GL call can be made.
    if (!HasBufferPoolGLES() || GetActiveApiWrapperGLES() == nullptr)
        return;
    for (GLuint& texture : m_Textures)
        DeleteTextureGLES(ActiveApi(), texture);
}

float* TextureTFMethod::BeginWrite(size_t floatCount)
{
    // The staging array never shrinks, so this count, not the array size, says how much EndWrite
    // uploads.
    m_BoneCount = static_cast<uint32_t>(floatCount / 12);
    if (m_Floats.size() < floatCount)
        m_Floats.resize(floatCount);
    return m_Floats.data();
}

void TextureTFMethod::EndWrite()
{
    ApiWrapperGLES& api = ActiveApi();
    const int row = GetFormatRowGLES(kTexFormatRGBAFloat, false);
    const int height = static_cast<int>(m_BoneCount);
    if (m_Capacity[m_Ring] < m_BoneCount)
    {
        DeleteTextureGLES(api, m_Textures[m_Ring]);
        // Three texels wide, one for each matrix row, and one texture row per bone. With 16 bytes
        // per texel, 8 bones upload 3 * 8 * 16 = 384 bytes.
        m_Textures[m_Ring] = CreateTextureGLES(api, 2, row, 1, 3, height, 1, false);
    }
    SetActiveTextureGLES(api, 0);
    BindTextureGLES(api, m_Textures[m_Ring], 2);
    // One level of float texels: sampled by exact rows without filtering.
    SetTextureParamsGLES(api, 2, 0, 1, 1, false, 1, 0.0f, 2);
    UploadTextureLevelGLES(api, 2, -1, row, 0, 3, height, 1, static_cast<GLsizei>(3 * height * 16), m_Floats.data());
    m_Capacity[m_Ring] = m_BoneCount;
}

void TextureTFMethod::Bind(GLint)
{
    ApiWrapperGLES& api = ActiveApi();
    SetActiveTextureGLES(api, 0);
    BindTextureGLES(api, m_Textures[m_Ring], 2);
}

void TextureTFMethod::Unbind()
{
    BindTextureGLES(ActiveApi(), 0, 2);
    // The ring moves on after the draw, 0, 1, 2 and back to 0, so the next EndWrite fills a
    // different texture from the one this draw reads. Each Bind therefore expects an EndWrite
    // before it.
    m_Ring = (m_Ring + 1) % 3;
}

bool TextureTFMethod::CanHold(uint32_t boneCount) const
{
    // One bone is one texture row, so the texture's height is the limit.
    return static_cast<uint32_t>(Caps().maxTextureSize) >= boneCount;
}

void UpdateSkinPoseBufferGLES(TransformFeedbackSkinPoseBuffer& pose, const float* matrices, int boneCount)
{
    if (boneCount < 0)
        boneCount = 0;
    // Rounds up to a multiple of 8: 13 becomes 16, 16 stays 16 and 0 stays 0. The capacity is
    // compiled into the shader and is part of the program key, so rounding lets poses of similar
    // size share a program.
    const uint32_t rounded = (static_cast<uint32_t>(boneCount) + 7u) & ~7u;
    // A method is kept for as long as it can hold the pose, even when a preferred one would fit
    // again after shrinking.
    if (rounded != pose.m_BoneCapacity && pose.m_Method != nullptr && !pose.m_Method->CanHold(rounded))
    {
        PALVO_DELETE(pose.m_Method, kMemGfxDevice);
        pose.m_Method = nullptr;
    }
    pose.m_BoneCapacity = rounded;
    if (pose.m_Method == nullptr)
    {
        const GraphicsCapabilitiesGLES& gles = Caps().gles;
        // Order of preference: plain uniforms, then a uniform buffer, then a texture, which takes
        // whatever the first two cannot hold.
        if (rounded < UniformBoneLimit())
            pose.m_Method = PALVO_NEW(UniformTFMethod, kMemGfxDevice);
        else if (gles.useUniformBuffers && static_cast<uint32_t>(gles.maxUniformBlockSize / 48) >= rounded)
            pose.m_Method = PALVO_NEW(UniformBufferTFMethod, kMemGfxDevice);
        else
            pose.m_Method = PALVO_NEW(TextureTFMethod, kMemGfxDevice);
    }
    float* out = pose.m_Method->BeginWrite(size_t(rounded) * 12);
    // Three rows per bone; matrices are stored by columns.
    for (int b = 0; b < boneCount; ++b)
    {
        const float* m = matrices + size_t(b) * 16;
        float* rows = out + size_t(b) * 12;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                rows[r * 4 + c] = m[4 * c + r];
    }
    pose.m_Method->EndWrite();
}

// --- Programs ---

std::string GenerateSkinningVertexSourceGLES(uint32_t channelMask, int bonesPerVertex, int methodKind, uint32_t boneCapacity)
{
    const bool normals = (channelMask & 2u) != 0;
    const bool tangents = (channelMask & 0x80u) != 0;
    // The capacity becomes a constant of the shader, so another capacity needs another program.
    std::string s = "#version 300 es\n\nconst int max_bone_count = " + std::to_string(boneCapacity) + ";\n";
    s += "const highp float max_bone_count_inv = 1.0 / float(max_bone_count);\n";
    s += "const highp float half_texel = 0.5 * max_bone_count_inv;\n";
    // The attribute locations are written into the text and must match the ones RunJob sets up: 0
    // position, 2 normal, 3 tangent, 4 bone indices and 5 weights.
    s += "layout(location=0) in vec3 in_vertex;\n";
    if (normals)
        s += "layout(location=2) in vec3 in_normal;\n";
    if (tangents)
        s += "layout(location=3) in vec4 in_tangent;\n";
    if (bonesPerVertex == 2)
        s += "layout(location=4) in ivec2 in_boneIndices;\nlayout(location=5) in vec2  in_boneWeights;\n";
    else if (bonesPerVertex == 4)
        s += "layout(location=4) in ivec4 in_boneIndices;\nlayout(location=5) in vec4  in_boneWeights;\n";
    else
        s += "layout(location=4) in int in_boneIndices;\n";
    s += "out vec3 out_pos;\n";
    if (normals)
        s += "out vec3 out_normal;\n";
    if (tangents)
        s += "out vec4 out_tangent;\n";
    s += "\n";
    if (methodKind == 1)
    {
        s += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n";
        s += "#define GET_MATRIX(idx) mat4(Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], Matrices.bones[int(idx)*3 + 2], "
             "vec4(0.0, 0.0, 0.0, 1.0))\n";
    }
    else if (methodKind == 2)
    {
        s += "uniform highp sampler2D bones;\n";
        // The coordinates hit texel centres: 0.166, 0.5 and 0.833 are the middles of three
        // columns. For bone 2 of 8 the height is 2/8 + 1/16 = 0.3125, the middle of the third row.
        s += "#define GET_MATRIX(idx) mat4(textureLod(bones, vec2(0.166, float(idx) * max_bone_count_inv + half_texel), 0.0), "
             "textureLod(bones, vec2(0.5, float(idx) * max_bone_count_inv + half_texel), 0.0), "
             "textureLod(bones, vec2(0.833, float(idx) * max_bone_count_inv + half_texel), 0.0), vec4(0.0, 0.0, 0.0, 1.0))\n";
    }
    else
    {
        s += "uniform vec4 bones[max_bone_count*3];\n";
        s += "#define GET_MATRIX(idx) mat4(bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2], vec4(0.0, 0.0, 0.0, 1.0))\n";
    }
    s += "\nvoid main(void)\n{\n    vec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    if (bonesPerVertex == 2 || bonesPerVertex == 4)
    {
        static const char* const kLanes = "xyzw";
        // The first influence is applied without a test; the others are fetched only where their
        // weight is above zero.
        s += "    mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n";
        for (int i = 1; i < bonesPerVertex; ++i)
        {
            const std::string n = std::to_string(i);
            s += "    if (in_boneWeights[" + n + "] > 0.0) localToWorldMatrix += GET_MATRIX(in_boneIndices." + kLanes[i] +
                 ") * in_boneWeights[" + n + "];\n";
        }
    }
    else
    {
        s += "    mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    }
    // GET_MATRIX places the stored rows in the columns of the mat4, so the vector has to stand on
    // the left. Swapping the factors would apply the transposed matrix.
    s += "    out_pos = (inpos * localToWorldMatrix).xyz;\n    gl_Position = vec4(out_pos.xyz, 1.0);\n";
    if (normals)
        s += "    out_normal = normalize(vec4(in_normal.xyz, 0.0) * localToWorldMatrix).xyz;\n";
    if (tangents)
        s += "    out_tangent = vec4(normalize(vec4(in_tangent.xyz, 0.0) * localToWorldMatrix).xyz, in_tangent.w);\n";
    s += "}\n";
    return s;
}

namespace
{
// ES 3.0 does not link a program without a fragment stage, so this minimal one is shared by the
// skinning programs. Its output is never seen, as rasterization is off while they run.
const char kSkinningFragmentSource[] =
    "#version 300 es\n\nprecision lowp float;\nout vec4 outcol;\nvoid main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";

const SkinningProgramGLES* FindOrBuildProgram(ApiWrapperGLES& api, uint32_t channelMask, int bonesPerVertex, int kind, uint32_t capacity)
{
    if (s_ProgramCache == nullptr)
        return nullptr;
    const uint64_t key = SkinningProgramKeyGLES(channelMask, bonesPerVertex, kind, capacity);
    auto found = s_ProgramCache->find(key);
    if (found != s_ProgramCache->end())
        return &found->second;
    // A fragment shader that failed once is not tried again, since no program could be linked
    // without it. A failing vertex shader is not remembered and is compiled again at the next
    // request.
    static bool fragmentFailed = false;
    if (s_FragmentShader == 0)
    {
        if (fragmentFailed)
            return nullptr;
        GLuint fragment = CompileShaderGLES(api, 4, kSkinningFragmentSource);
        if (!CheckShaderGLES(api, fragment))
        {
            fragmentFailed = true;
            ConsolePrintf("ERROR: Unable to compile Transform Feedback fragment shader!\n");
            return nullptr;
        }
        s_FragmentShader = fragment;
    }
    const std::string source = GenerateSkinningVertexSourceGLES(channelMask, bonesPerVertex, kind, capacity);
    GLuint vertex = CompileShaderGLES(api, 0, source.c_str());
    if (!CheckShaderGLES(api, vertex))
    {
        ConsolePrintf("ERROR: Unable to compile Transform Feedback vertex shader!\n");
        return nullptr;
    }
    GLuint program = CreateProgramWithShadersGLES(api, vertex, 0, 0, 0, s_FragmentShader);
    // The captured outputs are interleaved in this order and define the destination's layout.
    // Position, normal and tangent take 12 + 12 + 16 = 40 bytes per vertex; position and normal
    // alone take 24.
    const char* varyings[3];
    GLsizei count = 0;
    if (channelMask & 1u)
        varyings[count++] = "out_pos";
    if (channelMask & 2u)
        varyings[count++] = "out_normal";
    if (channelMask & 0x80u)
        varyings[count++] = "out_tangent";
    // Has to precede the link, which is when GL fixes the captured outputs.
    api.glTransformFeedbackVaryings(program, count, varyings, GL_INTERLEAVED_ATTRIBS);
    LinkProgramGLES(api, program);
    if (!CheckProgramGLES(api, program))
    {
        ConsolePrintf("ERROR: Unable to link Transform Feedback shader!\n");
        // The program was deleted by its check, but the vertex shader belongs to no cache entry
        // yet and must be deleted here. The shared fragment shader stays.
        DeleteShaderGLES(api, vertex);
        return nullptr;
    }
    SkinningProgramGLES entry;
    entry.program = program;
    entry.vertexShader = vertex;
    if (kind == 1)
    {
        const GLuint block = api.glGetUniformBlockIndex(program, "MtxBlock");
        api.glUniformBlockBinding(program, block, 0);
        // For the uniform buffer method this field holds a block index instead of a uniform
        // location; that method's Bind ignores it.
        entry.bonesLocation = static_cast<GLint>(block);
    }
    else
    {
        entry.bonesLocation = api.glGetUniformLocation(program, "bones");
        if (kind == 2)
        {
            // A sampler value is set on the current program, so the program must be in use first.
            // It stays with the program and needs setting just once; unit 0 is where
            // TextureTFMethod binds.
            UseProgramGLES(api, program, false);
            api.glUniform1i(entry.bonesLocation, 0);
        }
    }
    return &s_ProgramCache->emplace(key, entry).first->second;
}

GLuint BufferName(GfxBuffer* buffer)
{
    return buffer != nullptr ? static_cast<DrawBufferGLES*>(buffer)->GetGLName() : 0;
}

void RunJob(ApiWrapperGLES& api, const SkinningJobGLES& job)
{
    DrawBufferGLES* destination = static_cast<DrawBufferGLES*>(job.destination);
    DataBufferGLES* target = destination != nullptr ? destination->GetDataBuffer() : nullptr;
    // A job lacking any of these is skipped silently and its destination stays as it was.
    if (target == nullptr || job.program == nullptr || job.poseBuffer == nullptr || job.poseBuffer->m_Method == nullptr)
        return;
    api.glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, target->GetName());
    UseProgramGLES(api, job.program->program, false);
    // Comes after the program is put in use, because the plain uniform method writes into the
    // current program.
    job.poseBuffer->m_Method->Bind(job.program->bonesLocation);

    const bool normals = (job.channelMask & 2u) != 0;
    const bool tangents = (job.channelMask & 0x80u) != 0;
    const GLuint source = BufferName(job.sourceStreams[0]);
    const GLuint influences = BufferName(job.sourceStreams[1]);
    const uint32_t stride = static_cast<uint32_t>(job.sourceStride);
    SetVertexAttribGLES(api, 0, source, 0, 3, 0, stride, 0);
    normals ? SetVertexAttribGLES(api, 2, source, 0, 3, 0, stride, 12) : DisableVertexAttribGLES(api, 2);
    // The source stream is packed: the tangent starts at byte 24 behind position and normal, or at
    // byte 12 when there are no normals.
    tangents ? SetVertexAttribGLES(api, 3, source, 0, 4, 0, stride, normals ? 24 : 12) : DisableVertexAttribGLES(api, 3);
    const int bones = job.bonesPerVertex;
    if (bones == 2 || bones == 4)
    {
        // A record holds all weights first and then all indices, 4 bytes each. For 4 bones the
        // stride is 32, with weights at 0 and indices at 16; for 2 bones it is 16, with indices at
        // 8.
        const uint32_t influenceStride = uint32_t(bones) * 8;
        SetVertexAttribGLES(api, 4, influences, 2, bones, 4, influenceStride, uint64_t(bones) * 4);
        SetVertexAttribGLES(api, 5, influences, 0, bones, 0, influenceStride, 0);
    }
    else
    {
        // With one bone the stream is just a 4-byte index per vertex, and no weight is read.
        SetVertexAttribGLES(api, 4, influences, 2, 1, 4, 4, 0);
        DisableVertexAttribGLES(api, 5);
    }
    // Together with the calls above this settles locations 0 to 7, so no array left enabled by an
    // earlier draw is read.
    for (int unused : {1, 6, 7})
        DisableVertexAttribGLES(api, unused);
    // Points give one captured vertex per input vertex, in the same order.
    DrawTransformFeedbackGLES(api, kPrimitivePoints, job.vertexCount);
    job.poseBuffer->m_Method->Unbind();
    target->MarkWritten();
}
}

void SkinOnGPUGLES(ApiWrapperGLES& api, const SkinningJobGLES& request, bool flushNow)
{
    TransformFeedbackSkinPoseBuffer* pose = request.poseBuffer;
    if (pose != nullptr && pose->m_Method != nullptr)
    {
        // The program is chosen for the pose's method and capacity at this moment. The pose must
        // keep both until the queue runs, because the job stores a pointer to it and not a copy of
        // the matrices.
        SkinningJobGLES job = request;
        job.program = FindOrBuildProgram(api, job.channelMask, job.bonesPerVertex, pose->m_Method->GetKind(), pose->GetBoneCapacity());
        // If no program could be built, the job is dropped and its destination stays unskinned.
        if (job.program != nullptr)
            s_PendingJobs.emplace(job.program->program, job);
    }
    // A request without a pose can still be used to run what is already queued.
    if (!flushNow || s_PendingJobs.empty())
        return;
    // Nothing is to be drawn on the current target; the results leave through the feedback buffer,
    // so discard stays on for the whole queue and is turned off after it.
    EnableCapGLES(api, kCapRasterizerDiscard);
    for (const auto& entry : s_PendingJobs)
        RunJob(api, entry.second);
    s_PendingJobs.clear();
    DisableCapGLES(api, kCapRasterizerDiscard);
    // Contexts without uniform buffer bindings have no binding point 0 to clear.
    if (GetGraphicsCaps().gles.maxUniformBufferBindings > 0)
        BindUniformBufferBaseGLES(api, 0, 0);
    // Unbinds the last destination so that later code can use that buffer without it still being
    // attached as a feedback target.
    api.glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
}
