#include "Runtime/Shaders/ShaderCaseScene.h"

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GpuProgram.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Shaders/VozoreVarProgram.h"
#include "Runtime/Shaders/VozoreVarShader.h"

namespace
{
using VozoreVar::Pass;
using VozoreVar::PassState;
using VozoreVar::Program;
using VozoreVar::RuntimeShader;
using VozoreVar::SubProgram;
using VozoreVar::SubShader;

// Shader-language codes of the states the cases use.
enum : int
{
    // The codes serve as constants and as property values alike: case 2 stores kFactorOne and
    // kFactorZero in the sheet entries that its blend factors are bound to.
    kFactorZero = 0,
    kFactorOne = 1,
    kCompareEqual = 3,
    kCompareAlways = 8,
    kStencilReplace = 2,
    kCullOff = 0,
    kCullBack = 2,
};

// The GLSL program type and the head that adapts the text to the device's dialect.
struct Dialect
{
    // Chosen together with the head, because SubProgram receives this type beside a text that
    // begins with that head.
    int programType;
    const char* head;
};

// Returns false and leaves the dialect unset for a renderer outside the three GL kinds, so Build
// stops before it creates anything. Each head begins with #version, which GLSL wants ahead of
// other code, so the head must stay first in the text. VIN and FRAG_COLOR cover the differences:
// version 100 has attribute and gl_FragColor, while the other two use in and a declared output.
bool DialectOfDevice(Dialect& dialect)
{
    switch (GetCurrentRendererKind())
    {
        case kRendererOpenGLES2:
            dialect = {kShaderGpuProgramGLES, "#version 100\n#define VIN attribute\n#define FRAG_COLOR gl_FragColor\nprecision highp float;\n"};
            return true;
        case kRendererOpenGLES3:
            // The output is declared under FRAGMENT only, because both stages share this head and
            // in a vertex stage the same line would declare a varying.
            dialect = {kShaderGpuProgramGLES3,
                       "#version 300 es\n#define VIN in\n#define FRAG_COLOR fragColor\nprecision highp float;\n"
                       "#ifdef FRAGMENT\nout vec4 fragColor;\n#endif\n"};
            return true;
        case kRendererOpenGLCore:
            dialect = {kShaderGpuProgramGLCore32, "#version 330\n#define VIN in\n#define FRAG_COLOR fragColor\n#ifdef FRAGMENT\nout vec4 fragColor;\n#endif\n"};
            return true;
        default: return false;
    }
}

// A vertex stage placing the quad, and a fragment stage with the given colour expression.
std::string ProgramBody(const char* declarations, const char* colour)
{
    // The declarations stand outside both #ifdef blocks, so either stage can read them. The colour
    // is pasted in as it is and must be a vec4 expression: "_Color" gives FRAG_COLOR = _Color.
    return std::string("uniform mat4 glstate_matrix_mvp;\n") + declarations +
           "\n#ifdef VERTEX\nVIN vec4 in_POSITION0;\nvoid main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0); }\n#endif\n"
           "#ifdef FRAGMENT\nvoid main() { FRAG_COLOR = " +
           colour + "; }\n#endif\n";
}

// Only the vertex stage is invalid GLSL; the fragment stage is a complete, empty main.
const char* const kBrokenBody = "#ifdef VERTEX\nvoid main() { this does not compile }\n#endif\n#ifdef FRAGMENT\nvoid main() {}\n#endif\n";

struct VariantText
{
    int keyword;  // -1: the variant for no keyword
    std::string body;
};

// One Zero replaces what the target holds, and an always-passing depth test without depth writes
// makes the result independent of the depth buffer. Build changes blending, stencil or culling for
// some cases after this has run, so it must come before such changes.
void SetOpaque(PassState& state)
{
    state.blend[VozoreVar::kBlendColorMask].SetConstant(15.0f);
    state.blend[VozoreVar::kBlendSrc].SetConstant(kFactorOne);
    state.blend[VozoreVar::kBlendSrcAlpha].SetConstant(kFactorOne);
    state.blend[VozoreVar::kBlendDst].SetConstant(kFactorZero);
    state.blend[VozoreVar::kBlendDstAlpha].SetConstant(kFactorZero);
    state.depthFunc.SetConstant(kCompareAlways);
    state.depthWrite.SetConstant(0.0f);
    state.cullMode.SetConstant(kCullOff);
}

// A normal pass whose vertex stage has a variant per text (the GLSL of both stages) and whose
// fragment stage has an empty text of the same type per variant.
Pass* MakePass(const Dialect& dialect, const char* name, const std::vector<VariantText>& variants)
{
    Pass* pass = new Pass(VozoreVar::kPassNormal);
    pass->SetName(name);
    // Both programs get one sub-program per variant, in the same order and with the same keywords,
    // so a keyword set has a matching variant in each stage.
    Program* vertex = PALVO_NEW(Program, kMemShader, static_cast<int>(variants.size()), kShaderStageVertex);
    Program* fragment = PALVO_NEW(Program, kMemShader, static_cast<int>(variants.size()), kShaderStageFragment);
    for (const VariantText& v : variants)
    {
        ShaderKeywordSet keywords;
        keywords.Enable(v.keyword);
        const std::string text = std::string(dialect.head) + v.body;
        SubProgram* vs = new SubProgram(dialect.programType, text.data(), text.size(), &pass->GetUsedProperties());
        vs->SetKeywords(keywords);
        vs->SetDebugName(name);
        vertex->AddSubProgram(vs);
        // No text is needed here, as the GLSL given to the vertex sub-program already contains the
        // fragment stage.
        SubProgram* fs = new SubProgram(dialect.programType, nullptr, 0, &pass->GetUsedProperties());
        fs->SetKeywords(keywords);
        fs->SetDebugName(name);
        fragment->AddSubProgram(fs);
    }
    pass->GetState().SetProgram(kShaderStageVertex, vertex);
    pass->GetState().SetProgram(kShaderStageFragment, fragment);
    // SetProgram keeps its own reference, so the references from creation are dropped and the pass
    // state holds the programs.
    vertex->Release();
    fragment->Release();
    SetOpaque(pass->GetState());
    return pass;
}

// A runtime shader of one subshader holding the pass, finished as conversion finishes one: the
// key-0 states from the global values, unsupported parts removed, the set-up summary.
RuntimeShader* MakeShader(const char* name, Pass* pass)
{
    // Takes over the caller's reference to the pass. The pass state must be final by now, because
    // the device states below are created from it.
    RuntimeShader* shader = new RuntimeShader();
    SubShader* subShader = new SubShader();
    subShader->AddPass(pass);
    shader->AddSubShader(subShader);
    const ShaderPropertySheet* global = &GetGlobalShaderState().properties;
    shader->CreateDeviceStates(0, global, global);
    VozoreVar::SetCurrentShaderName(name);
    // The pass borrows nothing from other shaders, so the dependency list is empty.
    std::vector<int32_t> noDependencies;
    shader->CheckDependenciesAndFinish(noDependencies, true);
    shader->PostLoad();
    return shader;
}

// State bindings and sheet entries meet through this id, so both sides must use the same name.
int32_t Name(const char* name)
{
    return FastPropertyName::FromString(name);
}

const char* const kColourUniform = "uniform vec4 _Color;";
}

// Follows the steps of MakePass and MakeShader for a single variant, but adds no dialect head and
// sets no keywords. The text must therefore carry its own #version line and suit programType.
RuntimeShader* MakeOpaqueTextShader(const char* name, int programType, const std::string& text)
{
    Pass* pass = new Pass(VozoreVar::kPassNormal);
    pass->SetName(name);
    Program* vertex = PALVO_NEW(Program, kMemShader, 1, kShaderStageVertex);
    Program* fragment = PALVO_NEW(Program, kMemShader, 1, kShaderStageFragment);
    SubProgram* vs = new SubProgram(programType, text.data(), text.size(), &pass->GetUsedProperties());
    vs->SetDebugName(name);
    vertex->AddSubProgram(vs);
    SubProgram* fs = new SubProgram(programType, nullptr, 0, &pass->GetUsedProperties());
    fs->SetDebugName(name);
    fragment->AddSubProgram(fs);
    PassState& state = pass->GetState();
    state.SetProgram(kShaderStageVertex, vertex);
    state.SetProgram(kShaderStageFragment, fragment);
    vertex->Release();
    fragment->Release();
    SetOpaque(state);

    RuntimeShader* shader = new RuntimeShader();
    SubShader* subShader = new SubShader();
    subShader->AddPass(pass);
    shader->AddSubShader(subShader);
    const ShaderPropertySheet* global = &GetGlobalShaderState().properties;
    shader->CreateDeviceStates(0, global, global);
    VozoreVar::SetCurrentShaderName(name);
    std::vector<int32_t> noDependencies;
    shader->CheckDependenciesAndFinish(noDependencies, true);
    shader->PostLoad();
    return shader;
}

ShaderCaseScene::~ShaderCaseScene()
{
    // The stand-in that was there before (the error shader's) comes back.
    if (VozoreVar::GetDefaultRuntimeShader() == m_StandIn && m_StandIn != nullptr)
        VozoreVar::SetDefaultRuntimeShader(m_PreviousStandIn);
    for (RuntimeShader*& shader : m_Shaders)
        delete shader;
    delete m_StencilWrite;
    delete m_StandIn;
    for (ShaderPropertySheet*& sheet : m_Local)
        if (sheet != nullptr)
            sheet->Release();
}

RectInt ShaderCaseScene::SquareRect(int k)
{
    // Four squares to a row with gaps of 32 pixels: k = 5 gives (176, 176), and k = 11 gives (496,
    // 336), so the squares reach 624 x 464 pixels.
    return RectInt{160 * (k % 4) + 16, 160 * (k / 4) + 16, kSquareSize, kSquareSize};
}

// A second call returns true and keeps what exists. Without a device or a known dialect, m_Built
// is still false and is returned as such.
bool ShaderCaseScene::Build()
{
    Dialect dialect;
    if (m_Built || !IsGfxDevice() || !DialectOfDevice(dialect))
        return m_Built;
    const int emission = GetShaderKeywordIndex("_EMISSION");
    const std::string colour = ProgramBody(kColourUniform, "_Color");
    const std::string red = ProgramBody("", "vec4(1.0, 0.0, 0.0, 1.0)");
    const std::string green = ProgramBody("", "vec4(0.0, 1.0, 0.0, 1.0)");

    m_StandIn = MakeShader("Stand-in", MakePass(dialect, "Stand-in", {{-1, ProgramBody("", "vec4(1.0, 0.0, 1.0, 1.0)")}}));
    // Read before the replacement below, since the destructor restores the default from this
    // pointer.
    m_PreviousStandIn = VozoreVar::GetDefaultRuntimeShader();
    VozoreVar::SetDefaultRuntimeShader(m_StandIn);

    for (int k : {0, 1, 6})
        m_Shaders[k] = MakeShader("Colour", MakePass(dialect, "Colour", {{-1, colour}}));
    {
        // One pass for both blend cases: its factors come from each case's own values.
        Pass* pass = MakePass(dialect, "Blend", {{-1, colour}});
        // MakePass has set constant factors; the bindings must replace them before MakeShader
        // creates the device states.
        PassState& state = pass->GetState();
        state.blend[VozoreVar::kBlendSrc].Bind(Name("_SrcBlend"));
        state.blend[VozoreVar::kBlendSrcAlpha].Bind(Name("_SrcBlend"));
        state.blend[VozoreVar::kBlendDst].Bind(Name("_DstBlend"));
        state.blend[VozoreVar::kBlendDstAlpha].Bind(Name("_DstBlend"));
        // The pass starts with one reference and each of the two shaders takes one over, hence the
        // second.
        pass->AddRef();
        m_Shaders[2] = MakeShader("Blend", pass);
        m_Shaders[3] = MakeShader("Blend", pass);
    }
    {
        Pass* write = MakePass(dialect, "Stencil write", {{-1, colour}});
        PassState& w = write->GetState();
        // With colour mask 0 the quad leaves the blue fill alone and only puts the reference value
        // 1 into the stencil.
        w.blend[VozoreVar::kBlendColorMask].SetConstant(0.0f);
        w.stencilRef.SetConstant(1.0f);
        w.stencil[VozoreVar::kStencilGeneral].comparison.SetConstant(kCompareAlways);
        w.stencil[VozoreVar::kStencilGeneral].pass.SetConstant(kStencilReplace);
        m_StencilWrite = MakeShader("Stencil write", write);
        Pass* test = MakePass(dialect, "Stencil test", {{-1, colour}});
        test->GetState().stencilRef.SetConstant(1.0f);
        test->GetState().stencil[VozoreVar::kStencilGeneral].comparison.SetConstant(kCompareEqual);
        m_Shaders[4] = MakeShader("Stencil test", test);
    }
    {
        Pass* pass = MakePass(dialect, "Cull back", {{-1, colour}});
        pass->GetState().cullMode.SetConstant(kCullBack);
        m_Shaders[5] = MakeShader("Cull back", pass);
    }
    // The two shaders are identical; only the keyword that DrawCase enables for case 8 turns red
    // into green.
    for (int k : {7, 8})
        m_Shaders[k] = MakeShader("Variants", MakePass(dialect, "Variants", {{-1, red}, {emission, green}}));
    m_Shaders[9] = MakeShader("Broken variant", MakePass(dialect, "Broken variant", {{-1, red}, {emission, kBrokenBody}}));
    m_Shaders[10] = MakeShader("Broken variants", MakePass(dialect, "Broken variants", {{-1, kBrokenBody}, {emission, kBrokenBody}}));
    m_Shaders[11] = MakeShader("Colour-space grey", MakePass(dialect, "Colour-space grey", {{-1, ProgramBody("uniform vec4 palvo_ColorSpaceGrey;",
                                                                                                                "vec4(palvo_ColorSpaceGrey.xyz, 1.0)")}}));

    // Every case gets a sheet because DrawCase passes m_Local[k] for each k. Cases 1 and 7 to 11
    // keep theirs empty, so case 1 finds no local _Color and takes the global one.
    for (ShaderPropertySheet*& sheet : m_Local)
        sheet = PALVO_NEW(ShaderPropertySheet, kMemMaterial, kMemMaterial);
    m_Local[0]->SetVector(Name("_Color"), Vector4f(1.0f, 0.5f, 0.25f, 1.0f));
    m_Local[2]->SetVector(Name("_Color"), Vector4f(1.0f, 0.0f, 0.0f, 0.5f));
    m_Local[2]->SetFloat(Name("_SrcBlend"), kFactorOne);
    m_Local[2]->SetFloat(Name("_DstBlend"), kFactorZero);
    m_Local[3]->SetVector(Name("_Color"), Vector4f(1.0f, 0.0f, 0.0f, 0.5f));
    // Source alpha 0.5 over the blue fill gives red 1 * 0.5 and blue 1 * (1 - 0.5), so the square
    // ends as (0.5, 0, 0.5). Case 2 has the same colour but replaces the fill with full red.
    m_Local[3]->SetFloat(Name("_SrcBlend"), 5.0f);
    m_Local[3]->SetFloat(Name("_DstBlend"), 10.0f);
    m_Local[4]->SetVector(Name("_Color"), Vector4f(0.0f, 1.0f, 0.0f, 1.0f));
    for (int k : {5, 6})
        m_Local[k]->SetVector(Name("_Color"), Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    // Set last, since Draw takes it as the sign that all shaders and sheets exist.
    m_Built = true;
    return true;
}

// Draws with the pass applied last, whose vertex bindings are passed in. Depth 0 lies within the
// -1 to 1 range of Draw's projection.
void ShaderCaseScene::DrawQuad(const VertexChannelBindings* bindings, float x0, float y0, float x1, float y1)
{
    GfxDevice& device = GetGfxDevice();
    device.ImmediateBegin(kPrimitiveQuads, bindings);
    // Top left, bottom left, bottom right, top right: clockwise in these coordinates (y grows
    // downwards), so counterclockwise as seen on the target, where front faces are clockwise.
    device.ImmediateVertex(x0, y0, 0.0f);
    device.ImmediateVertex(x0, y1, 0.0f);
    device.ImmediateVertex(x1, y1, 0.0f);
    device.ImmediateVertex(x1, y0, 0.0f);
    device.ImmediateEnd();
}

void ShaderCaseScene::DrawCase(int k, int targetHeight)
{
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& state = GetGlobalShaderState();
    const RectInt square = SquareRect(k);
    // The scissor counts from the bottom while SquareRect counts from the top: with a height of
    // 480, case 0 has y = 480 - 16 - 128 = 336. It confines the clear to this square, so finished
    // squares survive.
    device.SetScissorRect(RectInt{square.x, targetHeight - square.y - kSquareSize, kSquareSize, kSquareSize});
    device.Clear(1 | 4, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    device.DisableScissor();

    const float x0 = static_cast<float>(square.x);
    const float y0 = static_cast<float>(square.y);
    const float x1 = x0 + kSquareSize;
    const float y1 = y0 + kSquareSize;
    // A copy of the whole set, put back at the end, so a keyword enabled for one case does not
    // reach the next.
    const ShaderKeywordSet keywords = state.keywords;
    if (k == 8 || k == 9)
        state.keywords.Enable(GetShaderKeywordIndex("_EMISSION"));
    if (k == 4)
    {
        // ApplyPass runs while the arguments are evaluated, so the pass is in force before the
        // quad begins. This quad covers the left 64 pixels; the test pass below covers the full
        // square, and its right half stays blue.
        Pass& write = m_StencilWrite->GetActiveSubShader().GetPass(0);
        DrawQuad(write.ApplyPass(0, m_Local[k], state, nullptr, 0), x0, y0, x0 + kSquareSize / 2, y1);
    }
    Pass& pass = m_Shaders[k]->GetActiveSubShader().GetPass(0);
    DrawQuad(pass.ApplyPass(0, m_Local[k], state, nullptr, 0), x0, y0, x1, y1);
    state.keywords = keywords;
}

void ShaderCaseScene::Draw(int targetWidth, int targetHeight)
{
    if (!m_Built || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    Matrix4x4f pixels;
    // Bottom is the target height and top is 0, so y grows downwards and one unit is one pixel,
    // matching the rectangles of SquareRect.
    pixels.SetOrtho(0.0f, static_cast<float>(targetWidth), static_cast<float>(targetHeight), 0.0f, -1.0f, 1.0f);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetProjectionMatrix(pixels);
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
    // Only case 1 reads the global colour: every other case brings its own.
    GetGlobalShaderState().properties.SetVector(Name("_Color"), Vector4f(0.0f, 1.0f, 0.0f, 1.0f));
    for (int k = 0; k < kCaseCount; ++k)
        DrawCase(k, targetHeight);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}
