/*
 * Turns parsed shaders into the form the renderer chooses passes from: tag names become small ids,
 * light modes are resolved, passes and subshaders that cannot run are dropped, and one subshader
 * is picked per render path. For a RuntimeShader, SetFallback appends the fallback's subshaders,
 * CheckDependenciesAndFinish prunes the list, and PostLoad derives masks, queues and indices from
 * what is left, reading the light modes that pruning resolved. Passes are reference counted and
 * shared between subshaders. The tag table, the current shader name used in messages, the global
 * LOD limit and the grabbed textures are state common to all shaders.
 */
#include "Runtime/Shaders/VozoreVarShader.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "Runtime/Textures/CameraServices.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderConversion.h"
#include "Runtime/Shaders/VozoreVarProgram.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Utilities/Hash128.h"

namespace VozoreVar
{
namespace
{
// Folds A to Z only, whatever the locale; other bytes, including those of multi-byte characters,
// pass through unchanged.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Three-way comparison: the first differing folded character decides, then the length. "VERTEX"
// against "VertexLM" agrees for six characters and gives 6 - 8 = -2.
int CompareIgnoringCase(const std::string& a, const std::string& b)
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
    {
        // Going through unsigned char keeps bytes above 127 positive, so they sort after ASCII
        // where char is signed.
        const int d = static_cast<unsigned char>(LowerAscii(a[i])) - static_cast<unsigned char>(LowerAscii(b[i]));
        if (d != 0)
            return d;
    }
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

std::string UpperCopy(const std::string& s)
{
    std::string out(s);
    for (char& c : out)
        c = UpperAscii(c);
    return out;
}

// Every parsed tags block looks its names up: hashed, and found by a view of the text.
struct IgnoringCaseHash
{
    using is_transparent = void;
    // Must fold exactly as IgnoringCaseEqual does: names that compare equal have to hash equal, or
    // the table would hold "Queue" and "QUEUE" as two tags.
    size_t operator()(std::string_view s) const
    {
        size_t h = 14695981039346656037ull;
        for (char c : s)
            h = (h ^ static_cast<unsigned char>(LowerAscii(c))) * 1099511628211ull;
        return h;
    }
};

struct IgnoringCaseEqual
{
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const
    {
        // Besides being quick, this keeps b[i] in range in the loop below.
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (LowerAscii(a[i]) != LowerAscii(b[i]))
                return false;
        return true;
    }
};

// A tag's id is its index in names, and ids maps the text back to it. Both grow together and
// nothing is removed singly, so an id holds as long as the table does.
struct TagTable
{
    std::unordered_map<std::string, int32_t, IgnoringCaseHash, IgnoringCaseEqual> ids;
    std::vector<std::string> names;
};
TagTable* s_Tags;

// The position here is the tag's id, since these are interned in order into an empty table:
// LIGHTMODE is 0, QUEUE 7, SHADOWSUPPORT 11. The kTag constants are compared with those ids, so a
// reordering must change both. Values such as "true" are interned just like tag names.
const char* const kInitialTags[] = {"LIGHTMODE", "SHADOWCASTER", "SHADOWCOLLECTOR", "Vertex",          "VertexLM",        "VertexLMRGBM",
                                    "true",      "QUEUE",        "REQUIREOPTIONS",  "FORCENOSHADOWCASTING", "IGNOREPROJECTOR", "SHADOWSUPPORT"};

// ResolveLightMode stores the index of the matching name as the light mode, so the order must
// agree with the kLightMode constants and with kLightModePaths.
const char* const kLightModes[kLightModeCount] = {"ALWAYS",       "VERTEX",       "VERTEXLM",        "VERTEXLMRGBM", "FORWARDBASE", "FORWARDADD",
                                                  "PREPASSBASE",  "PREPASSFINAL", "SHADOWCASTER",    "SHADOWCOLLECTOR", "DEFERRED", "META"};
// Several modes can share a path: VERTEXLM and VERTEXLMRGBM both serve kRenderPathVertexLM. Modes
// with kRenderPathNone, such as SHADOWCASTER, tie a pass to no path.
const int kLightModePaths[kLightModeCount] = {kRenderPathNone,    kRenderPathVertex,  kRenderPathVertexLM, kRenderPathVertexLM,
                                              kRenderPathForward, kRenderPathForward, kRenderPathPrepass,  kRenderPathPrepass,
                                              kRenderPathNone,    kRenderPathNone,    kRenderPathDeferred, kRenderPathNone};

struct QueueName
{
    const char* name;
    int queue;
};
// Matched as prefixes by ParseRenderQueue. No name here begins with another, so at most one entry
// can match; a new name should keep that true.
const QueueName kQueueNames[] = {{"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000}};

// Used by RuntimeShader::PostLoad for shaders whose own maximumLOD is -1; INT_MAX lets every
// subshader through.
int s_GlobalMaximumLOD = INT_MAX;
std::string s_CurrentShaderName;

void CreateTagTable()
{
    if (s_Tags != nullptr)
        return;
    // Set before the loop because GetShaderTagID calls back into this function; the null test
    // above then ends the nested call at once.
    s_Tags = new TagTable();
    for (const char* name : kInitialTags)
        GetShaderTagID(name);
}

// The map holds the id of the value's text, not the text itself; -1 means the tag is absent.
int32_t TagOf(const TagMap& tags, int32_t tag)
{
    auto found = tags.find(tag);
    return found != tags.end() ? found->second : -1;
}

// The QUEUE tag's queue into queue; a value that names none is reported and leaves it.
void ParseQueueTag(const TagMap& tags, int32_t& queue)
{
    const int32_t tag = TagOf(tags, kTagQueue);
    if (tag == -1)
        return;
    const std::string value = GetShaderTagName(tag);
    int parsed = 0;
    if (ParseRenderQueue(value, parsed))
        queue = parsed;
    else
        ErrorString(("Undefined Queue: '" + value + "'").c_str());
}

void InitCallback(void*) { InitVozoreVar(); }
void CleanupCallback(void*) { CleanupVozoreVar(); }
InitCleanupRegistrar s_VozoreVarRegistration(&InitCallback, &CleanupCallback, 0, nullptr);
}

// --- Tags, queues, light modes ---

int32_t GetShaderTagID(std::string_view name)
{
    // Lets ids be requested before InitVozoreVar has run, and still gives the initial tags their
    // fixed ids first.
    CreateTagTable();
    auto found = s_Tags->ids.find(name);
    if (found != s_Tags->ids.end())
        return found->second;
    // The next id is the current count, so the name must be appended below for names[id] to be
    // right. The first spelling is the one kept: "Queue" returns 7, whose name stays "QUEUE".
    const int32_t id = static_cast<int32_t>(s_Tags->names.size());
    s_Tags->ids.emplace(std::string(name), id);
    s_Tags->names.emplace_back(name);
    return id;
}

// The pointer is good only until another tag is interned or the table is deleted, as growth of
// names may move short strings. Copy the text if it has to last.
const char* GetShaderTagName(int32_t id)
{
    if (s_Tags == nullptr || id < 0 || static_cast<size_t>(id) >= s_Tags->names.size())
        return "<unknown tag>";
    return s_Tags->names[static_cast<size_t>(id)].c_str();
}

// Accepts a queue name in any case, optionally followed by a signed offset: "Transparent+100"
// gives 3100 and "Geometry-1" gives 1999. On false, queue is left untouched, which ParseQueueTag
// relies on to keep its default.
bool ParseRenderQueue(const std::string& value, int& queue)
{
    const std::string upper = UpperCopy(value);
    for (const QueueName& q : kQueueNames)
    {
        const size_t length = std::strlen(q.name);
        // compare clips the range to the text's end, so a value shorter than the queue name is
        // simply unequal.
        if (upper.compare(0, length, q.name) != 0)
            continue;
        if (upper.size() == length)
        {
            queue = q.queue;
            return true;
        }
        const char* start = upper.c_str() + length;
        char* end = nullptr;
        const long offset = std::strtol(start, &end, 10);
        // strtol leaves end at start when it finds no digits, so "GeometryX" is refused. Text
        // after a number is ignored: "Geometry+5x" gives 2005.
        if (end != start)
        {
            queue = q.queue + static_cast<int>(offset);
            return true;
        }
    }
    return false;
}

int GetLightModeRenderPath(int lightMode)
{
    return lightMode >= 0 && lightMode < kLightModeCount ? kLightModePaths[lightMode] : kRenderPathNone;
}

int GetGlobalMaximumShaderLOD()
{
    return s_GlobalMaximumLOD;
}

// Only stores the limit. A shader's choice of subshaders follows it at that shader's next
// PostLoad.
void SetGlobalMaximumShaderLOD(int lod)
{
    s_GlobalMaximumLOD = lod;
}

void InitializeGlobalMaximumShaderLOD()
{
    s_GlobalMaximumLOD = INT_MAX;
}

void SetCurrentShaderName(const std::string& name)
{
    s_CurrentShaderName = name;
}

const std::string& GetCurrentShaderName()
{
    return s_CurrentShaderName;
}

// --- Passes ---

Pass::Pass(int kind) : m_Kind(kind) {}

// Each subshader listing the pass holds one reference, so a pass shared with a fallback's copy
// outlives either owner alone. The pass must not be touched after this call.
void Pass::Release()
{
    if (--m_RefCount == 0)
        delete this;
}

int32_t Pass::GetTag(int32_t tag) const
{
    return TagOf(m_Tags, tag);
}

// Turns the LIGHTMODE tag into an index of kLightModes. A missing tag means ALWAYS, and so does an
// unknown name, after an error. The tag itself stays, so RemoveUnsupportedPasses can still tell an
// untagged pass from one marked "Always".
void Pass::ResolveLightMode()
{
    int mode = kLightModeAlways;
    const int32_t value = GetTag(kTagLightMode);
    if (value != -1)
    {
        const std::string name = GetShaderTagName(value);
        int found = -1;
        for (int m = 0; m < kLightModeCount && found < 0; ++m)
            if (CompareIgnoringCase(name, kLightModes[m]) == 0)
                found = m;
        if (found < 0)
            ErrorString(("Invalid lightMode: " + name).c_str());
        else
            mode = found;
    }
    const int32_t options = GetTag(kTagRequireOptions);
    // A substring search, so the option is also found among others in one value.
    if (options != -1)
        m_RequiresSoftVegetation = UpperCopy(GetShaderTagName(options)).find("SOFTVEGETATION") != std::string::npos;
    m_State.lightMode = mode;
}

bool Pass::IsSupported() const
{
    if (m_Kind == kPassReserved)
        return false;
    if (m_Kind == kPassGrab)
    {
        const GraphicsCapabilities& caps = GetGraphicsCaps();
        // The grabbed texture takes the size of the screen or target, say 1920 by 1080, hence the
        // need for sizes that are not powers of two.
        return caps.hasRenderToTexture && caps.npotRenderTextureSupport > 0;
    }
    // Both stages are checked before the state is asked, so the warning can name the missing one.
    // It prints the current shader name, which must have been set beforehand.
    if (m_State.GetProgram(kShaderStageVertex) == nullptr)
    {
        ConsolePrintf("WARNING: Shader Unsupported: '%s' - Pass '%s' has no vertex shader\n", s_CurrentShaderName.c_str(), m_Name.c_str());
        return false;
    }
    if (m_State.GetProgram(kShaderStageFragment) == nullptr)
    {
        ConsolePrintf("WARNING: Shader Unsupported: '%s' - Pass '%s' has no fragment shader\n", s_CurrentShaderName.c_str(), m_Name.c_str());
        return false;
    }
    return m_State.IsSupported();
}

// Only a normal pass yields vertex bindings. A grab pass just binds a texture and returns null, as
// any other kind does.
const VertexChannelBindings* Pass::ApplyPass(int32_t stateKey, const ShaderPropertySheet* local, GlobalShaderState& state, Shader* shader, int)
{
    if (m_Kind == kPassNormal)
        return m_State.Apply(stateKey, local, state, shader, *this);
    if (m_Kind == kPassGrab)
        ApplyGrab(state);
    return nullptr;
}

// Hashes the pass's address, the requested keywords, and whatever each stage's chosen variant puts
// in the buffer for these property sheets. As the address is included, the result means nothing in
// another run or after the pass is destroyed.
uint32_t Pass::ComputeValuesHash(const Pass& pass, const ShaderKeywordSet& keywords, const ShaderPropertySheet* local,
                                 const ShaderPropertySheet* global, Shader*)
{
    std::vector<uint8_t> buffer(sizeof(const Pass*) + sizeof(keywords.words));
    const Pass* address = &pass;
    std::memcpy(buffer.data(), &address, sizeof(address));
    std::memcpy(buffer.data() + sizeof(address), keywords.words, sizeof(keywords.words));
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        Program* program = pass.m_State.GetProgram(stage);
        if (program == nullptr)
            continue;
        ShaderKeywordSet actual;
        int status = kSubProgramFine;
        // This may be the first request for these keywords, so computing a hash can also make a
        // GPU program and fill the stage's cache. A stage with no fitting variant adds nothing to
        // the buffer.
        SubProgram* subProgram = program->GetSubProgram(keywords, actual, status);
        if (subProgram != nullptr)
            subProgram->GetParameters().PrepareValues(local, global, buffer, 0, nullptr, nullptr);
    }
    return MurmurHash2A(buffer.data(), static_cast<uint32_t>(buffer.size()), 0x9747B28Cu);
}

// --- Grab passes ---

namespace
{
// The unnamed texture is replaced at each application; a named one is filled once and then shared
// by every pass using that name until the textures are released or reset.
struct GrabPassTextures
{
    RenderTexture* unnamed = nullptr;
    std::vector<std::pair<int32_t, RenderTexture*>> named;
};
GrabPassTextures s_Grabs;

void ReturnToPool(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    if (GetCameraServices().releaseTempBuffer != nullptr)
        GetCameraServices().releaseTempBuffer(texture);
}
}

// Copies the camera's pixels into a pooled texture and binds it for later passes. Without a
// current camera, a pool or a texture it returns early, and the property keeps whatever it had.
void Pass::ApplyGrab(GlobalShaderState& state)
{
    const CameraServices& cameras = GetCameraServices();
    Camera* camera = cameras.currentCamera != nullptr ? cameras.currentCamera() : nullptr;
    const bool pool = cameras.hasTempBufferPool != nullptr && cameras.hasTempBufferPool();
    if (camera == nullptr || !pool)
        return;
    int width;
    int height;
    // The size follows the active render target when there is one; otherwise it is the camera's
    // viewport rounded to the nearest pixel, so 1279.6 becomes 1280.
    if (RenderTexture* active = RenderTexture::GetActive(0))
    {
        width = active->GetDataWidth();
        height = active->GetDataHeight();
    }
    else
    {
        const Rectf viewport = cameras.screenViewportRect(*camera);
        width = static_cast<int>(viewport.width + 0.5f);
        height = static_cast<int>(viewport.height + 0.5f);
    }
    const int format = cameras.usesHDR(*camera) ? 9 : 7;
    const int32_t name = m_GrabTextureName.index;
    RenderTexture* texture = nullptr;
    bool grab = true;
    if (name == -1)
    {
        // Handed back before a new one is requested, so the pool can reuse it and at most one
        // unnamed texture is held.
        ReturnToPool(s_Grabs.unnamed);
        s_Grabs.unnamed = nullptr;
        texture = cameras.getTempBuffer(width, height, 2, format, 0, 0, 1);
        s_Grabs.unnamed = texture;
    }
    else
    {
        for (const auto& entry : s_Grabs.named)
            if (entry.first == name)
            {
                texture = entry.second;
                grab = false;  // one grab per name until the textures are released
            }
        if (texture == nullptr)
        {
            // A texture that could not be had is not remembered: the next application tries again.
            texture = cameras.getTempBuffer(width, height, 2, format, 0, 0, 1);
            if (texture != nullptr)
                s_Grabs.named.emplace_back(name, texture);
        }
    }
    if (texture == nullptr)
        return;
    // A reused named texture keeps the pixels of its first grab; only the filter mode and the
    // binding below are applied again.
    if (grab)
    {
        texture->SetName("GrabPass Temp");
        const RectInt rect = cameras.cameraPixelRectInt(*camera);
        texture->GrabPixels(rect.x, rect.y, rect.width, rect.height);
        texture->SetTexelSizeYSign(0);
    }
    texture->SetFilterMode(1);
    // Interned here rather than by a file initialiser: ids are handed out in order of first use,
    // and this name is rarely used.
    texture->BindToProperty(state.properties, name == -1 ? FastPropertyName::FromString("_GrabTexture") : name);
}

void ReleaseGrabPassTextures()
{
    ReturnToPool(s_Grabs.unnamed);
    s_Grabs.unnamed = nullptr;
    for (const auto& entry : s_Grabs.named)
        ReturnToPool(entry.second);
    s_Grabs.named.clear();
}

// Forgets the textures without handing them to the pool, unlike ReleaseGrabPassTextures, so it
// suits only textures that the pool has already taken back or destroyed.
void ResetGrabPassTextures()
{
    s_Grabs.unnamed = nullptr;
    s_Grabs.named.clear();
}

// --- Subshaders ---

SubShader::SubShader() : m_Passes(kMemShader) {}

SubShader::~SubShader()
{
    for (Pass* pass : m_Passes)
        pass->Release();
}

int32_t SubShader::GetTag(int32_t tag) const
{
    return TagOf(m_Tags, tag);
}

// Shares the source's passes by adding references instead of cloning them, so a pass state changed
// through one subshader shows in the other. The source must be a different object, because this
// one's passes are released first.
void SubShader::CopyFrom(const SubShader& source)
{
    for (Pass* pass : m_Passes)
        pass->Release();
    m_Passes.clear();
    for (Pass* pass : source.m_Passes)
    {
        pass->AddRef();
        m_Passes.push_back(pass);
    }
    m_PassCount = static_cast<int32_t>(m_Passes.size());
    m_Tags = source.m_Tags;
    lod = source.lod;
    castsShadows = source.castsShadows;
    shadowCasterPass = source.shadowCasterPass;
    // These are derived values, left blank until PostLoad computes them for this copy.
    renderPathMask = 0;
    hasForwardAddPass = forwardAddNeedsShadows = hasLitPasses = false;
    renderQueue = -1;
}

// Takes over the caller's reference; a caller that keeps its own use of the pass calls AddRef
// first, as AddPassesByName does.
void SubShader::AddPass(Pass* pass)
{
    m_Passes.push_back(pass);
    m_PassCount = static_cast<int32_t>(m_Passes.size());
}

// Closes the gap and keeps the order, so the next pass now sits at index: a loop that removes must
// not advance. Stored indices such as shadowCasterPass are not adjusted here.
void SubShader::RemovePassAt(size_t index)
{
    m_Passes[index]->Release();
    for (size_t i = index + 1; i < m_Passes.size(); ++i)
        m_Passes[i - 1] = m_Passes[i];
    // The last slot is a leftover copy of a pointer already moved down, so it is dropped without a
    // release.
    m_Passes.resize_uninitialized(m_Passes.size() - 1);
    m_PassCount = static_cast<int32_t>(m_Passes.size());
}

// Reads the tag and not the resolved light mode, so it works before ResolveLightMode. The first
// match wins.
int SubShader::FindShadowCasterPass() const
{
    for (size_t i = 0; i < m_Passes.size(); ++i)
    {
        const int32_t value = m_Passes[i]->GetTag(kTagLightMode);
        if (value != -1 && CompareIgnoringCase(GetShaderTagName(value), "SHADOWCASTER") == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Shares every pass with exactly this name, case included. The target must be another subshader,
// since adding to the list being walked would upset the loop.
void SubShader::AddPassesByName(const std::string& name, SubShader& target) const
{
    for (Pass* pass : m_Passes)
        if (pass->GetName() == name)
        {
            pass->AddRef();
            target.AddPass(pass);
        }
}

// Returns whether the subshader is still usable. On false it may be left with some passes already
// removed, so the caller should discard it, as RemoveUnsupportedSubShaders does.
bool SubShader::RemoveUnsupportedPasses()
{
    if (!m_Passes.empty())
    {
        bool removed = false;
        uint32_t removedPaths = 0;
        for (size_t i = 0; i < m_Passes.size();)
        {
            Pass* pass = m_Passes[i];
            // Must come first: the path looked up below is read from the resolved state, and the
            // second sweep needs it for every pass.
            pass->ResolveLightMode();
            if (pass->IsSupported())
            {
                ++i;
                continue;
            }
            const int32_t lightMode = pass->GetTag(kTagLightMode);
            // An unsupported pass that is untagged or belongs to the vertex modes condemns the
            // whole subshader; one with another light mode costs only its render path.
            if (lightMode == -1 || lightMode == kTagVertex || lightMode == kTagVertexLM || lightMode == kTagVertexLMRGBM)
                return false;
            const int path = GetLightModeRenderPath(pass->GetState().lightMode);
            if (path != kRenderPathNone)
                removedPaths |= 1u << path;
            RemovePassAt(i);
            removed = true;
        }
        // A path is useful only with all its passes, so losing FORWARDADD also takes out
        // FORWARDBASE. Passes that belong to no path, such as SHADOWCASTER, stay.
        if (removedPaths != 0)
        {
            for (size_t i = 0; i < m_Passes.size();)
            {
                const int path = GetLightModeRenderPath(m_Passes[i]->GetState().lightMode);
                if (path != kRenderPathNone && (removedPaths & (1u << path)) != 0)
                {
                    RemovePassAt(i);
                    removed = true;
                }
                else
                    ++i;
            }
        }
        // Removal may have shifted or deleted the recorded pass, so its index is searched anew.
        if (removed && shadowCasterPass != -1)
            shadowCasterPass = FindShadowCasterPass();
        if (!m_Passes.empty())
            return true;
    }
    ConsolePrintf("WARNING: Shader Unsupported: '%s' - All passes removed\n", s_CurrentShaderName.c_str());
    return false;
}

// Derives the summary fields from the passes. It resets most of them first, so it can run again
// after the pass list changes; castsShadows is only ever cleared here.
void SubShader::PostLoad()
{
    renderPathMask = 0;
    hasForwardAddPass = forwardAddNeedsShadows = hasLitPasses = false;
    bool hasAlways = false;
    for (Pass* pass : m_Passes)
    {
        const int mode = pass->GetState().lightMode;
        // The range covers the modes from VERTEX to PREPASSFINAL, all of which have a path;
        // DEFERRED lies beyond the shadow modes and is tested apart. The shift therefore never
        // sees kRenderPathNone.
        if ((mode >= kLightModeVertex && mode <= kLightModePrepassFinal) || mode == kLightModeDeferred)
            renderPathMask |= 1 << GetLightModeRenderPath(mode);
        // VertexLM and Deferred are left out: a subshader with only those paths does not count as
        // lit here.
        if ((renderPathMask & ((1 << kRenderPathVertex) | (1 << kRenderPathForward) | (1 << kRenderPathPrepass))) != 0)
            hasLitPasses = true;
        if (mode == kLightModeAlways)
            hasAlways = true;
        if (mode == kLightModeForwardAdd)
        {
            hasForwardAddPass = true;
            if (pass->GetState().HasShadowVariants() || pass->GetTag(kTagShadowSupport) != -1)
                forwardAddNeedsShadows = true;
        }
    }
    // A subshader with ALWAYS passes and no path of its own is offered to both the vertex and
    // forward paths.
    if (renderPathMask == 0 && hasAlways)
        renderPathMask = (1 << kRenderPathVertex) | (1 << kRenderPathForward);
    shadowCasterPass = FindShadowCasterPass();
    if (GetTag(kTagForceNoShadowCasting) == kTagTrue)
        castsShadows = false;
    // -1 stands for no queue of its own; GetSubShaderQueue then uses the shader's.
    renderQueue = -1;
    ParseQueueTag(m_Tags, renderQueue);
}

// --- Runtime shaders ---

RuntimeShader::RuntimeShader() : m_BoundFloatProperties(kMemShader)
{
    for (int32_t& index : pathSubShaderIndex)
        index = -1;
}

RuntimeShader::~RuntimeShader()
{
    if (m_DefaultProperties != nullptr)
        m_DefaultProperties->Release();
    for (SubShader* subShader : m_SubShaders)
        delete subShader;
}

void RuntimeShader::SetDefaultProperties(ShaderPropertySheet* sheet)
{
    // The new sheet is referenced before the old one is released, so passing the sheet already
    // held cannot destroy it.
    if (sheet != nullptr)
        sheet->AddRef();
    if (m_DefaultProperties != nullptr)
        m_DefaultProperties->Release();
    m_DefaultProperties = sheet;
}

// Appends copies of the fallback's subshaders after this shader's own. PostLoad prefers the lowest
// index, so they serve only where the own ones do not.
void RuntimeShader::SetFallback(std::vector<int32_t>& dependencyList, bool resolveThroughList)
{
    if (fallbackName.empty())
        return;
    // The lookup may parse the fallback, which sets the current name: ours is printed.
    const std::string name = s_CurrentShaderName;
    Shader* fallback = FindDependencyShader(fallbackName, dependencyList, resolveThroughList);
    if (fallback == nullptr)
    {
        ConsolePrintf("Shader '%s': fallback shader '%s' not found\n", name.c_str(), fallbackName.c_str());
        return;
    }
    RuntimeShader* runtime = fallback->GetRuntimeShader();
    // Falling back to itself is refused, as the loop below would then append to the list it is
    // walking.
    if (runtime == nullptr || !fallback->IsSupported() || runtime == this)
    {
        ConsolePrintf("Shader '%s': failed to set fallback shader '%s'\n", name.c_str(), fallbackName.c_str());
        return;
    }
    for (const SubShader* source : runtime->m_SubShaders)
    {
        SubShader* copy = new SubShader();
        copy->CopyFrom(*source);
        m_SubShaders.push_back(copy);
    }
}

// A missing dependency is only reported. Pruning runs before the properties are collected, so
// removed passes contribute none.
void RuntimeShader::CheckDependenciesAndFinish(std::vector<int32_t>& dependencyList, bool resolveThroughList)
{
    const std::string name = s_CurrentShaderName;
    for (const auto& dependency : dependencies)
        if (FindDependencyShader(dependency.second, dependencyList, resolveThroughList) == nullptr)
            ConsolePrintf("Shader '%s': dependency '%s' shader '%s' not found\n", name.c_str(), dependency.first.c_str(),
                          dependency.second.c_str());
    RemoveUnsupportedSubShaders();
    for (SubShader* subShader : m_SubShaders)
        for (int p = 0; p < subShader->GetPassCount(); ++p)
            subShader->GetPass(p).GetState().CollectPropertyDependencies(m_DefaultProperties, m_BoundFloatProperties);
}

void RuntimeShader::RemoveUnsupportedSubShaders()
{
    // Walks backwards so that erasing an entry moves only those already checked; the survivors
    // keep their order of preference.
    for (size_t i = m_SubShaders.size(); i-- > 0;)
        if (!m_SubShaders[i]->RemoveUnsupportedPasses())
        {
            delete m_SubShaders[i];
            m_SubShaders.erase(m_SubShaders.begin() + static_cast<std::ptrdiff_t>(i));
        }
}

// Picks the active subshader and one per render path, then reads the shader-wide tags from the
// active one. Run it again after a LOD limit changes. With a limit of 300, a subshader of LOD 600
// is passed over and the next one at 200 can serve.
void RuntimeShader::PostLoad()
{
    hasLitPasses = false;
    for (SubShader* subShader : m_SubShaders)
    {
        subShader->PostLoad();
        hasLitPasses = hasLitPasses || subShader->hasLitPasses;
    }
    const int limit = maximumLOD == -1 ? s_GlobalMaximumLOD : maximumLOD;
    auto eligible = [limit](const SubShader& s) { return s.GetPassCount() > 0 && s.lod <= limit; };
    activeSubShader = -1;
    for (int path = 0; path < kRenderPathCount; ++path)
    {
        pathSubShaderIndex[path] = -1;
        for (size_t i = 0; i < m_SubShaders.size(); ++i)
        {
            const SubShader& s = *m_SubShaders[i];
            if (!eligible(s))
                continue;
            // The first eligible subshader becomes the active one whatever paths it supports.
            if (activeSubShader == -1)
                activeSubShader = static_cast<int32_t>(i);
            if ((s.renderPathMask & (1 << path)) != 0)
            {
                pathSubShaderIndex[path] = static_cast<int32_t>(i);
                break;
            }
        }
        // Outside the two vertex paths, a path is given up when an earlier path is served by a
        // subshader listed sooner: with the earlier one at index 0 and this one at 1, this becomes
        // -1. Equal indices both stay.
        if (path == kRenderPathVertex || path == kRenderPathVertexLM || pathSubShaderIndex[path] == -1)
            continue;
        for (int earlier = 0; earlier < path; ++earlier)
            if (pathSubShaderIndex[earlier] != -1 && pathSubShaderIndex[earlier] < pathSubShaderIndex[path])
            {
                pathSubShaderIndex[path] = -1;
                break;
            }
    }
    // With nothing within the limit, the first subshader is still used. The index is also 0 for an
    // empty list, hence the early return before GetActiveSubShader.
    if (activeSubShader == -1)
        activeSubShader = 0;
    renderQueue = 2000;
    ignoreProjector = false;
    disableBatching = 0;
    if (m_SubShaders.empty())
        return;
    const SubShader& active = GetActiveSubShader();
    ParseQueueTag(active.GetTags(), renderQueue);
    ignoreProjector = active.GetTag(kTagIgnoreProjector) == kTagTrue;
    // Not among the initial tags, so its id depends on the order of first use and is looked up by
    // name. "True" gives 1, "LodFading" 2, and any other value leaves 0.
    const int32_t batching = active.GetTag(GetShaderTagID("DisableBatching"));
    if (batching == kTagTrue)
        disableBatching = 1;
    else if (batching != -1 && batching == GetShaderTagID("LodFading"))
        disableBatching = 2;
}

// Covers every subshader, not just the active one, so a later switch by LOD concerns passes
// already handled for this key.
void RuntimeShader::CreateDeviceStates(int32_t key, const ShaderPropertySheet* local, const ShaderPropertySheet* global)
{
    for (SubShader* subShader : m_SubShaders)
        for (int p = 0; p < subShader->GetPassCount(); ++p)
            subShader->GetPass(p).GetState().GetOrCreateDeviceStates(key, local, global);
}

// Returns the id of the tag's value, or -1. Without activeOnly, the first subshader that has the
// tag answers, even one above the LOD limit.
int32_t RuntimeShader::FindTag(int32_t tag, bool activeOnly) const
{
    if (m_SubShaders.empty())
        return -1;
    if (activeOnly)
        return GetActiveSubShader().GetTag(tag);
    for (const SubShader* subShader : m_SubShaders)
    {
        const int32_t value = subShader->GetTag(tag);
        if (value != -1)
            return value;
    }
    return -1;
}

int RuntimeShader::GetSubShaderQueue(int index) const
{
    const int queue = m_SubShaders[static_cast<size_t>(index)]->renderQueue;
    return queue == -1 ? renderQueue : queue;
}

// --- Messages ---

bool ShaderErrors::Entry::operator<(const Entry& o) const
{
    // Orders by line first, so messages are walked in source order. kept is not compared, so
    // entries differing only there count as equal.
    return std::tie(line, message, file, extra, number, warning) < std::tie(o.line, o.message, o.file, o.extra, o.number, o.warning);
}

void ShaderErrors::Add(const std::string& message, int line, bool warning, bool kept)
{
    Entry entry;
    entry.message = message;
    entry.line = line;
    entry.warning = warning;
    entry.kept = kept;
    m_Entries.insert(entry);
}

void ShaderErrors::RemoveTransient()
{
    // erase already returns the following entry, so the iterator is stepped only for entries that
    // stay.
    for (auto it = m_Entries.begin(); it != m_Entries.end();)
        it = it->kept ? std::next(it) : m_Entries.erase(it);
}

bool ShaderErrors::HasErrors() const
{
    for (const Entry& entry : m_Entries)
        if (!entry.warning)
            return true;
    return false;
}

// --- Start-up ---

void InitVozoreVar()
{
    InitShaderKeywords();
    CreateTagTable();
}

// Ids held elsewhere are void after this. A table built later gives the initial tags the same ids,
// but other names may get different ones.
void CleanupVozoreVar()
{
    CleanupShaderKeywords();
    delete s_Tags;
    s_Tags = nullptr;
}
}
