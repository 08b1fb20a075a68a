#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Graphics/GfxDeviceTypes.h"

class ShaderPropertySheet;

namespace VozoreVar
{
class RuntimeShader;
}

// A finished shader of one normal pass: `text` is the GLSL of both stages (the fragment stage gets
// an empty text of the same program type), drawn opaque whatever the depth, without culling. The
// probes and device tests draw their squares with it; `name` names the pass and its programs.
VozoreVar::RuntimeShader* MakeOpaqueTextShader(const char* name, int programType, const std::string& text);

// Twelve passes built in code, each drawn into a square of its own through pass application:
// local and global property values, blend factors bound to properties, stencil, culling, keyword
// variants (a variant that fails, every variant failing), and a built-in colour-space value. The
// player's shader probe draws it at the end of its frames and the device tests read it back.
//
// Square k is 128 x 128 pixels at (160 (k mod 4) + 16, 160 (k div 4) + 16) from the top left of
// the target; it is filled with blue (and its stencil cleared), then case k draws into it:
//   0 local _Color (1, 0.5, 0.25, 1); 1 only the global _Color (0, 1, 0, 1);
//   2 Blend [_SrcBlend] [_DstBlend] = One Zero, _Color (1, 0, 0, 0.5); 3 = SrcAlpha OneMinusSrcAlpha;
//   4 stencil 1 written on the left half, then green where it equals 1; 5 a quad clockwise in
//   these coordinates (a back face on the target) with Cull Back; 6 the same with Cull Off (white); 7 variants {} red and {_EMISSION} green, keyword
//   off; 8 the same with the global keyword on; 9 the _EMISSION variant does not compile; 10 no
//   variant compiles (the stand-in, magenta, draws); 11 palvo_ColorSpaceGrey.
class ShaderCaseScene
{
public:
    static constexpr int kCaseCount = 12;
    static constexpr int kSquareSize = 128;

    ShaderCaseScene() = default;
    ~ShaderCaseScene();
    ShaderCaseScene(const ShaderCaseScene&) = delete;
    ShaderCaseScene& operator=(const ShaderCaseScene&) = delete;

    // Builds the passes for the current device's GLSL dialect and installs the stand-in shader;
    // false without a device that takes GLSL programs.
    bool Build();
    bool IsBuilt() const { return m_Built; }
    // Fills and draws every square into the active target of the given size (the caller has made
    // it active); device matrices and the global keywords are restored afterwards.
    void Draw(int targetWidth, int targetHeight);
    // Square k's rectangle, from the top left.
    static RectInt SquareRect(int k);

private:
    void DrawCase(int k, int targetHeight);
    void DrawQuad(const VertexChannelBindings* bindings, float x0, float y0, float x1, float y1);

    bool m_Built = false;
    VozoreVar::RuntimeShader* m_Shaders[kCaseCount] = {};
    VozoreVar::RuntimeShader* m_StencilWrite = nullptr;
    VozoreVar::RuntimeShader* m_StandIn = nullptr;
    VozoreVar::RuntimeShader* m_PreviousStandIn = nullptr;
    ShaderPropertySheet* m_Local[kCaseCount] = {};
};
