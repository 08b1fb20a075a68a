#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/VozoreVarPassState.h"
#include "Runtime/Utilities/dynamic_array.h"

class Shader;
struct GlobalShaderState;

namespace VozoreVar
{
// Tag name id to tag value id; names and values share the one tag table.
typedef std::map<int32_t, int32_t> TagMap;

// Ids of the tag table that other code relies on.
enum ShaderTag : int32_t
{
    kTagLightMode = 0,
    kTagShadowCaster = 1,
    kTagShadowCollector = 2,
    kTagVertex = 3,
    kTagVertexLM = 4,
    kTagVertexLMRGBM = 5,
    kTagTrue = 6,
    kTagQueue = 7,
    kTagRequireOptions = 8,
    kTagForceNoShadowCasting = 9,
    kTagIgnoreProjector = 10,
    kTagShadowSupport = 11,
};

// Tags compare ignoring ASCII case; a new string gets the table's size as its id.
int32_t GetShaderTagID(std::string_view name);
// "<unknown tag>" for an id no string has.
const char* GetShaderTagName(int32_t id);

// "Geometry", "Transparent-10", "overlay+1": false when the text names no queue.
bool ParseRenderQueue(const std::string& value, int& queue);

enum LightMode : int32_t
{
    kLightModeAlways = 0,
    kLightModeVertex,
    kLightModeVertexLM,
    kLightModeVertexLMRGBM,
    kLightModeForwardBase,
    kLightModeForwardAdd,
    kLightModePrepassBase,
    kLightModePrepassFinal,
    kLightModeShadowCaster,
    kLightModeShadowCollector,
    kLightModeDeferred,
    kLightModeMeta,
    kLightModeCount
};

enum RenderPath : int32_t
{
    kRenderPathVertex = 0,
    kRenderPathVertexLM,
    kRenderPathForward,
    kRenderPathPrepass,
    kRenderPathDeferred,
    kRenderPathCount,
    kRenderPathNone = kRenderPathCount,
};

// The render path a light mode serves; kRenderPathNone for the others.
int GetLightModeRenderPath(int lightMode);

// The largest level of detail shaders use when their own is -1.
int GetGlobalMaximumShaderLOD();
void SetGlobalMaximumShaderLOD(int lod);
// The largest int, set once when the first shader is made or graphics start.
void InitializeGlobalMaximumShaderLOD();

// The name of the shader being built, in every message of the runtime shader.
void SetCurrentShaderName(const std::string& name);
const std::string& GetCurrentShaderName();

enum PassKind : int32_t
{
    kPassNormal = 0,
    kPassReserved = 1,  // never made by conversion; applies nothing
    kPassGrab = 2,
};

// One pass: its render state and programs, tags and, for a grab pass, the texture it grabs into.
// Shared by reference between subshaders (UsePass, fallbacks); main thread only.
class Pass
{
public:
    explicit Pass(int kind);
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    void AddRef() { ++m_RefCount; }
    // Deletes the pass at zero.
    void Release();
    int GetRefCount() const { return m_RefCount; }

    void ResolveLightMode();
    bool IsSupported() const;

    // Applies the pass: programs and states of a normal pass, the grab of a grab pass. The
    // vertex sub-program's channel bindings, or null.
    const VertexChannelBindings* ApplyPass(int32_t stateKey, const ShaderPropertySheet* local, GlobalShaderState& state, Shader* shader,
                                           int passIndex);

    // A hash of the values the pass's programs would read for the keywords: the pass, the keywords
    // and every stage's parameter values.
    static uint32_t ComputeValuesHash(const Pass& pass, const ShaderKeywordSet& keywords, const ShaderPropertySheet* local,
                                      const ShaderPropertySheet* global, Shader* shader);

    PassState& GetState() { return m_State; }
    const PassState& GetState() const { return m_State; }
    int GetKind() const { return m_Kind; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    TagMap& GetTags() { return m_Tags; }
    const TagMap& GetTags() const { return m_Tags; }
    // The tag's value id, or -1.
    int32_t GetTag(int32_t tag) const;
    bool RequiresSoftVegetation() const { return m_RequiresSoftVegetation; }
    int32_t GetGrabTextureName() const { return m_GrabTextureName.index; }
    void SetGrabTextureName(int32_t name) { m_GrabTextureName.index = name; }
    std::vector<int32_t>& GetUsedProperties() { return m_UsedProperties; }

private:
    ~Pass() = default;
    void ApplyGrab(GlobalShaderState& state);

    PassState m_State;
    std::string m_Name;
    int32_t m_Kind;
    int32_t m_RefCount = 1;
    bool m_RequiresSoftVegetation = false;
    TagMap m_Tags;
    FastPropertyName m_GrabTextureName;
    std::vector<int32_t> m_UsedProperties;
};

class SubShader
{
public:
    SubShader();
    ~SubShader();  // one reference of each pass
    SubShader(const SubShader&) = delete;
    SubShader& operator=(const SubShader&) = delete;

    // Shares the source's passes (one more reference each), copies tags, LOD, shadow casting and
    // the shadow-caster index; mask, flags and queue start cleared.
    void CopyFrom(const SubShader& source);
    // Takes the caller's reference of the pass.
    void AddPass(Pass* pass);
    void PostLoad();
    // Removes what the device cannot run; false when the subshader cannot be used at all.
    bool RemoveUnsupportedPasses();
    int FindShadowCasterPass() const;
    // Appends every pass named exactly name to target, one more reference each.
    void AddPassesByName(const std::string& name, SubShader& target) const;

    int GetPassCount() const { return m_PassCount; }
    Pass& GetPass(int index) const { return *m_Passes[static_cast<size_t>(index)]; }
    TagMap& GetTags() { return m_Tags; }
    const TagMap& GetTags() const { return m_Tags; }
    int32_t GetTag(int32_t tag) const;

    int lod = 0;
    int32_t renderPathMask = 0;
    bool hasForwardAddPass = false;
    bool forwardAddNeedsShadows = false;
    bool hasLitPasses = false;
    bool castsShadows = true;
    int32_t shadowCasterPass = -1;
    int32_t renderQueue = -1;

private:
    void RemovePassAt(size_t index);

    dynamic_array<Pass*> m_Passes;
    int32_t m_PassCount = 0;
    TagMap m_Tags;
};

// The runtime form of a shader: subshaders of passes, property defaults, fallback, dependencies,
// and what set-up derives from them (active subshader, one subshader per render path, queue).
class RuntimeShader
{
public:
    RuntimeShader();
    ~RuntimeShader();
    RuntimeShader(const RuntimeShader&) = delete;
    RuntimeShader& operator=(const RuntimeShader&) = delete;

    // Takes ownership.
    void AddSubShader(SubShader* subShader) { m_SubShaders.push_back(subShader); }
    // Both look shader names up as the parse does: with resolveThroughList (a baked shader) only
    // among the listed dependencies, else among every shader, a found one joining the list.
    void SetFallback(std::vector<int32_t>& dependencyList, bool resolveThroughList);
    void CheckDependenciesAndFinish(std::vector<int32_t>& dependencyList, bool resolveThroughList);
    void RemoveUnsupportedSubShaders();
    void PostLoad();
    // Device states of every pass for a material's key and values.
    void CreateDeviceStates(int32_t key, const ShaderPropertySheet* local, const ShaderPropertySheet* global);

    // With activeOnly, the active subshader's tag; else the first subshader's that has it; -1.
    int32_t FindTag(int32_t tag, bool activeOnly) const;
    int GetSubShaderQueue(int index) const;

    int GetSubShaderCount() const { return static_cast<int>(m_SubShaders.size()); }
    SubShader& GetSubShader(int index) const { return *m_SubShaders[static_cast<size_t>(index)]; }
    SubShader& GetActiveSubShader() const { return *m_SubShaders[static_cast<size_t>(activeSubShader)]; }
    // Takes a reference.
    void SetDefaultProperties(ShaderPropertySheet* sheet);
    ShaderPropertySheet* GetDefaultProperties() const { return m_DefaultProperties; }
    const dynamic_array<int32_t>& GetBoundFloatProperties() const { return m_BoundFloatProperties; }

    int32_t pathSubShaderIndex[kRenderPathCount];
    int32_t activeSubShader = 0;
    int32_t renderQueue = 2000;
    int32_t maximumLOD = -1;
    bool ignoreProjector = false;
    int32_t disableBatching = 0;
    bool hasLitPasses = false;
    std::string customEditorName;
    std::string fallbackName;
    std::vector<std::pair<std::string, std::string>> dependencies;

private:
    std::vector<SubShader*> m_SubShaders;
    dynamic_array<int32_t> m_BoundFloatProperties;
    ShaderPropertySheet* m_DefaultProperties = nullptr;
};

// The messages gathered while one shader is parsed and converted; equal entries once.
class ShaderErrors
{
public:
    struct Entry
    {
        std::string message;
        std::string file;
        std::string extra;
        int number = -1;
        int line = 0;
        bool warning = false;
        bool kept = false;
        bool operator<(const Entry& o) const;
    };

    void Add(const std::string& message, int line, bool warning, bool kept);
    // Drops every entry not kept (run before a parse).
    void RemoveTransient();
    bool HasErrors() const;
    const std::set<Entry>& GetEntries() const { return m_Entries; }

private:
    std::set<Entry> m_Entries;
};

// Start-up and shutdown of the shader runtime: keywords, then the tag table.
void InitVozoreVar();
void CleanupVozoreVar();
}
