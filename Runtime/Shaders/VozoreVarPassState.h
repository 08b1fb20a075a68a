#pragma once

#include <cstdint>

#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Graphics/ShaderKeywords.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Utilities/dynamic_array.h"

class Shader;
struct GlobalShaderState;

namespace VozoreVar
{
class Program;
class SubProgram;
class Pass;

// A render-state value: a constant, or the current value of a float property (or built-in vector).
struct StateValue
{
    float value = 0.0f;
    int32_t name = -1;  // -1: the value is a constant

    void SetConstant(float v)
    {
        value = v;
        name = -1;
    }
    void Bind(int32_t property) { name = property; }
    bool IsBound() const { return name != -1; }
};

// The device state objects made for one key.
struct DeviceStateSet
{
    int32_t key;
    const DeviceBlendState* blend;
    const DeviceDepthState* depth;
    const DeviceRasterState* raster;
    const DeviceStencilState* stencil;
};

// Where a looked-up value came from: kind in the high word, byte offset in the sheet (or the
// built-in index, or all ones) in the low word.
typedef uint64_t ValueSource;
enum ValueSourceKind : uint32_t
{
    kValueSourceLocal = 0,
    kValueSourceGlobal = 1,
    kValueSourceBuiltin = 2,
    kValueSourceUnbound = 3,
    kValueSourceNotFound = 4,
};
inline ValueSource MakeValueSource(uint32_t kind, uint32_t location) { return (uint64_t{kind} << 32) | location; }
inline uint32_t ValueSourceKindOf(ValueSource source) { return static_cast<uint32_t>(source >> 32); }
inline uint32_t ValueSourceLocationOf(ValueSource source) { return static_cast<uint32_t>(source); }

// Property values for device code: the material's sheet first, then the global sheet; tagged ids
// read the device's built-in values.
float LookupFloatValue(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name, ValueSource& source);
Vector4f LookupVectorValue(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name, ValueSource& source);
Matrix4x4f LookupMatrixValue(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name, ValueSource& source);
TexturePropertyValue LookupTextureValue(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name, int requiredDimension,
                                        ValueSource& source);
int32_t LookupBufferValue(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name, ValueSource& source);

// Float state values converted for the device: saturating (NaN gives 0, values past the integer
// range its ends), then clamped to the field's range.
int32_t StateValueToInt(float value, int32_t low, int32_t high);

// Indices of the blend values.
enum BlendValueIndex
{
    kBlendSrc = 0,
    kBlendDst,
    kBlendSrcAlpha,
    kBlendDstAlpha,
    kBlendOp,
    kBlendOpAlpha,
    kBlendColorMask,
    kBlendAlphaToMask,
    kBlendValueCount
};

// A stencil test and its operations.
struct StencilGroup
{
    StateValue comparison;
    StateValue pass;
    StateValue fail;
    StateValue depthFail;

    StencilGroup() { comparison.SetConstant(8.0f); }
    bool HoldsDefaults() const;
};

enum StencilGroupIndex
{
    kStencilGeneral = 0,
    kStencilFront = 1,
    kStencilBack = 2,
};

// A pass's render state (blend, depth, cull and bias, stencil) as constants or property
// references, the device state objects made from it per key, and the pass's stage programs.
class PassState
{
public:
    PassState();
    ~PassState();
    PassState(const PassState&) = delete;
    PassState& operator=(const PassState&) = delete;

    // Keeps the program (one more reference) when it has variants; a program without any marks
    // the state unsupported.
    void SetProgram(int stage, Program* program);
    Program* GetProgram(int stage) const { return m_Programs[stage]; }

    // The sub-program of each of the six stages for the global keywords (see Program); when the
    // pass cannot be served, the error shader's programs stand in.
    void SelectSubPrograms(Shader* shader, const Pass& pass, SubProgram* out[kShaderTypeCount], const GlobalShaderState& state);
    void RemoveUnsupportedVariants();
    bool HasShadowVariants() const;

    // The set with the key, made from the current values when absent.
    const DeviceStateSet& GetOrCreateDeviceStates(int32_t key, const ShaderPropertySheet* local, const ShaderPropertySheet* global);
    void CollectPropertyDependencies(const ShaderPropertySheet* defaults, dynamic_array<int32_t>& shaderBound);
    static uint32_t HashBoundValues(const dynamic_array<int32_t>& names, const ShaderPropertySheet* local, const ShaderPropertySheet* global);
    bool IsSupported() const;

    // Sets the programs and the four states on the device; the vertex sub-program's channel
    // bindings, or null.
    const VertexChannelBindings* Apply(int32_t key, const ShaderPropertySheet* local, GlobalShaderState& state, Shader* shader, const Pass& pass);

    const dynamic_array<DeviceStateSet>& GetDeviceStateSets() const { return m_DeviceStates; }
    const dynamic_array<ShaderKeywordSet>& GetUnsupportedKeywords() const { return m_UnsupportedKeywords; }
    const dynamic_array<int32_t>& GetBoundProperties() const { return m_BoundProperties; }
    bool HasUndeclaredBoundProperties() const { return m_HasUndeclaredBound; }
    bool IsMarkedUnsupported() const { return m_Unsupported; }
    void MarkUnsupported() { m_Unsupported = true; }

    // The render state, written by shader conversion (or by code that builds passes itself).
    StateValue stencilRef;
    StateValue blend[kBlendValueCount];
    StateValue depthWrite;
    StateValue depthFunc;
    StateValue cullMode;
    StateValue depthBias;
    StateValue slopeDepthBias;
    StateValue stencilReadMask;
    StateValue stencilWriteMask;
    StencilGroup stencil[3];
    int32_t lightMode = 0;
    int32_t gpuProgramID = -1;

private:
    void FillStencil(GfxStencilStateDesc& desc, int cull, const ShaderPropertySheet* local, const ShaderPropertySheet* global) const;

    dynamic_array<DeviceStateSet> m_DeviceStates;
    Program* m_Programs[kShaderTypeCount] = {};
    dynamic_array<ShaderKeywordSet> m_UnsupportedKeywords;
    bool m_Unsupported = false;
    dynamic_array<int32_t> m_BoundProperties;
    bool m_HasUndeclaredBound = false;
};

// The runtime shader whose first pass stands in, stage by stage, for passes that cannot be served
// (the error shader's). Installed by whoever owns it; null: none.
class RuntimeShader;
void SetDefaultRuntimeShader(RuntimeShader* shader);
RuntimeShader* GetDefaultRuntimeShader();

// Grab textures: returned to the temporary pool when a camera finishes, forgotten at shutdown.
void ReleaseGrabPassTextures();
void ResetGrabPassTextures();
}
