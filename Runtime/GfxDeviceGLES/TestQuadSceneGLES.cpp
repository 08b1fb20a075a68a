/*
 * Builds a small GLSL program, a quad and its vertex layout once, then draws the quad in a given
 * colour through the device's public drawing path. The constructor picks the shader dialect from
 * the context level and fills the buffers. Draw does nothing unless IsReady holds; otherwise it
 * turns the colour into a parameter block, sets program, render states and matrices, and issues
 * one indexed draw.
 */
#include "Runtime/GfxDeviceGLES/TestQuadSceneGLES.h"

#include <cstring>
#include <string>

#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/ProgramsGLES.h"
#include "Runtime/Graphics/GpuProgramParameters.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"

namespace
{
// One text serves both stages, so VERTEX or FRAGMENT must be defined when a stage is compiled;
// without either there is no main.
const char kBody[] =
    "uniform mat4 glstate_matrix_mvp;\n"
    "uniform vec4 _Color;\n"
    "#ifdef VERTEX\n"
    "VIN vec4 in_POSITION0;\n"
    "void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0); }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "void main() { FRAG_COLOR = _Color; }\n"
    "#endif\n";

// The dialect of the context's GLSL, and the program type that goes with it.
std::string ProgramText(int level, int& type)
{
    std::string text;
    if (IsLevelES2(level))
    {
        type = kShaderGpuProgramGLES;
        text = "#version 100\n#define VIN attribute\n#define FRAG_COLOR gl_FragColor\n";
    }
    else
    {
        type = IsLevelCore(level) ? kShaderGpuProgramGLCore32 : kShaderGpuProgramGLES3;
        text = IsLevelCore(level) ? "#version 330\n" : "#version 300 es\n";
        text += "#define VIN in\n#define FRAG_COLOR fragColor\n#ifdef GL_ES\nprecision highp float;\n#endif\n"
                "#ifdef FRAGMENT\nout vec4 fragColor;\n#endif\n";
    }
    // The body goes last because GLSL requires the version line first and the body uses the macros
    // defined above it.
    text += kBody;
    return text;
}

// The unit square; the scene turns culling off, so its winding does not matter.
const float kQuad[] = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f};
// Two triangles share the diagonal from corner 0 to corner 2: (0,0), (1,0), (1,1) and (0,0),
// (1,1), (0,1).
const uint16_t kQuadIndices[] = {0, 1, 2, 0, 2, 3};
}

TestQuadSceneGLES::TestQuadSceneGLES(GfxDeviceGLES& device) : m_Device(device)
{
    int type = 0;
    const std::string text = ProgramText(GetGraphicsCaps().gles.level, type);
    m_Output.shaderName = "Hidden/TestQuad";
    m_Program = static_cast<GlslGpuProgramGLES*>(CreateGpuProgram(type, text.c_str(), text.size(), m_Output));
    m_Vertices = device.CreateVertexBuffer();
    device.UpdateBuffer(m_Vertices, 0, 0, sizeof(kQuad), kQuad, 0);
    m_Indices = device.CreateIndexBuffer();
    device.UpdateBuffer(m_Indices, 0, 0, sizeof(kQuadIndices), kQuadIndices, 0);
    VertexChannelLayout layout;
    // Zeroed first so that the channels not set below hold no leftover values.
    std::memset(&layout, 0, sizeof(layout));
    layout.channels[0] = ChannelInfo{0, 0, 0, 3};
    m_Declaration = device.GetVertexDeclaration(layout);
}

TestQuadSceneGLES::~TestQuadSceneGLES()
{
    m_Device.DeleteBuffer(m_Vertices);
    m_Device.DeleteBuffer(m_Indices);
    m_Device.DestroyGpuProgram(m_Program);
}

bool TestQuadSceneGLES::IsReady() const
{
    // Draw dereferences both the parameters and the channel bindings, so a supported program alone
    // is not enough.
    return m_Program != nullptr && m_Program->IsSupported() && m_Output.parameters != nullptr && m_Output.channelBindings != nullptr;
}

void TestQuadSceneGLES::Draw(const ColorRGBAf& colour)
{
    if (!IsReady())
        return;
    ShaderPropertySheet sheet;
    sheet.SetVector(FastPropertyName::FromString("_Color"), Vector4f(colour.r, colour.g, colour.b, colour.a));
    // The vector is a member, so its storage can be reused from one draw to the next.
    m_Values.clear();
    m_Output.parameters->PrepareValues(&sheet, nullptr, m_Values, 0, nullptr, nullptr);
    GpuProgram* stages[kShaderTypeCount] = {nullptr, m_Program};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {nullptr, m_Output.parameters};
    // The pointer is taken after PrepareValues, which may have made the vector reallocate.
    const uint8_t* values[kShaderTypeCount] = {nullptr, m_Values.data()};
    m_Device.SetShadersThreadable(stages, parameters, values);
    m_Device.SetRasterState(m_Device.CreateRasterState(GfxRasterStateDesc{0, 0, 0.0f}));
    m_Device.SetDepthState(m_Device.CreateDepthState(GfxDepthStateDesc{0, 0}));
    m_Device.SetBlendState(m_Device.CreateBlendState(GfxBlendStateDesc{15, 1, 0, 1, 0, 0, 0, {0, 0}}));
    // The view spans -2..2 on both axes; the square, centred on the origin and doubled, covers
    // the middle half.
    Matrix4x4f projection;
    projection.SetOrtho(-2.0f, 2.0f, -2.0f, 2.0f, -1.0f, 1.0f);
    m_Device.SetProjectionMatrix(projection);
    Matrix4x4f view;
    view.SetIdentity();
    m_Device.SetViewMatrix(view);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(-1.0f, -1.0f, 0.0f));
    // The scale acts on the corners before the translation: (0,0) goes to (-1,-1) and (1,1) to
    // (1,1), which the projection maps to -0.5 and 0.5. Scaling after the translation would double
    // the offset too.
    world.Scale(Vector3f(2.0f, 2.0f, 1.0f));
    m_Device.SetWorldMatrix(world);
    // 12 bytes are the three floats of one corner in kQuad.
    const VertexStreamSource stream = {m_Vertices, 12};
    // The 6 indices and 4 vertices must follow kQuadIndices and kQuad if those change.
    const DrawBuffersRange range = {kPrimitiveTriangles, 0, 6, 0, 0, 4, 1};
    m_Device.DrawBuffers(m_Indices, &stream, 1, &range, 1, m_Declaration, *m_Output.channelBindings);
}
