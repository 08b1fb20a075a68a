// The skin probe's internal calls: the sample's skinned arms made visible, described and drawn.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GpuProgram.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Shaders/ShaderCaseScene.h"
#include "Runtime/Shaders/VozoreVarProgram.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The order matters: Draw uses the index as the column, so "Arm" goes to the left square and
// "ArmBent" to the one on its right.
const char* const kArmNames[] = {"Arm", "ArmBent"};


// Searches the loaded renderers on each call and returns the first whose game object has this
// name, or null. Callers look it up again each time instead of keeping the pointer, so an arm
// destroyed between frames is not used.
SkinnedMeshRenderer* FindArm(const char* name)
{
    std::vector<Object*> renderers;
    Object::CollectObjectsOfClass(SkinnedMeshRenderer::kClassID, renderers, true);
    for (Object* object : renderers)
    {
        SkinnedMeshRenderer* renderer = static_cast<SkinnedMeshRenderer*>(object);
        // A renderer may have no game object, so that is tested before its name is read.
        if (renderer->GetGameObjectPtr() != nullptr && std::strcmp(renderer->GetGameObjectPtr()->GetName(), name) == 0)
            return renderer;
    }
    return nullptr;
}

void SkinProbe_ShowArms()
{
    // An arm that is not found is skipped without a line here; PrintArms is the one that reports
    // it as missing.
    for (const char* name : kArmNames)
        if (SkinnedMeshRenderer* renderer = FindArm(name))
            renderer->RendererBecameVisible();
}

void SkinProbe_PrintArms()
{
    for (const char* name : kArmNames)
    {
        SkinnedMeshRenderer* renderer = FindArm(name);
        // No renderer and a renderer without a mesh give the same "missing" line, and the loop
        // still goes on to the other arm.
        if (renderer == nullptr || renderer->GetMesh() == nullptr)
        {
            EmitProbeLine(std::string("SkinProbe ") + name + ": missing");
            continue;
        }
        Mesh& mesh = *renderer->GetMesh();
        Transform* root = renderer->GetRootTransform();
        // Where the renderer skins: on the GPU when it has a pose buffer and the device and the
        // setting allow it (a frame with an active blend shape still deforms it on the CPU).
        char line[256];
        std::snprintf(line, sizeof(line), "SkinProbe %s: mesh %s, bones %zu, root %s, blend shapes %u, skinned on %s", name, mesh.GetName(),
                      renderer->GetBones().size(), root != nullptr ? root->GetGameObjectPtr()->GetName() : "<none>",
                      renderer->GetBlendShapeCount(), renderer->CanSkinOnGPU() ? "GPU" : "CPU");
        EmitProbeLine(line);
    }
}

// One constant white pass, made on the first draw on a device that takes GLSL programs.
class SkinProbeDrawing
{
public:
    // The drawing owns its shader. Deleting a null pointer does nothing, so a drawing without a
    // shader can be destroyed too.
    ~SkinProbeDrawing() { delete m_Shader; }
    bool Build();
    void Draw(int targetWidth, int targetHeight);

private:
    VozoreVar::RuntimeShader* m_Shader = nullptr;
};

// Picks the program type and the GLSL header for the current renderer, then adds a body shared by
// all three. Other renderers return false before any shader is made.
bool SkinProbeDrawing::Build()
{
    const char* head = nullptr;
    int programType = 0;
    switch (GetCurrentRendererKind())
    {
        case kRendererOpenGLES2:
            programType = kShaderGpuProgramGLES;
            // VIN and FRAG_COLOR hide the differences between the GLSL versions. Here they are
            // "attribute" and the built-in gl_FragColor; the newer headers use "in" and an output
            // declared for the fragment stage alone.
            head = "#version 100\n#define VIN attribute\n#define FRAG_COLOR gl_FragColor\nprecision highp float;\n";
            break;
        case kRendererOpenGLES3:
            programType = kShaderGpuProgramGLES3;
            head = "#version 300 es\n#define VIN in\n#define FRAG_COLOR fragColor\nprecision highp float;\n#ifdef FRAGMENT\nout vec4 fragColor;\n#endif\n";
            break;
        case kRendererOpenGLCore:
            programType = kShaderGpuProgramGLCore32;
            head = "#version 330\n#define VIN in\n#define FRAG_COLOR fragColor\n#ifdef FRAGMENT\nout vec4 fragColor;\n#endif\n";
            break;
        default: return false;
    }
    // The header comes first because a #version directive must precede the rest of the source. One
    // text holds both stages, and the VERTEX or FRAGMENT macro selects which main is compiled.
    const std::string text = std::string(head) +
                             "uniform mat4 glstate_matrix_mvp;\n"
                             "#ifdef VERTEX\nVIN vec4 in_POSITION0;\n"
                             "void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0); }\n#endif\n"
                             "#ifdef FRAGMENT\nvoid main() { FRAG_COLOR = vec4(1.0, 1.0, 1.0, 1.0); }\n#endif\n";
    m_Shader = MakeOpaqueTextShader("Skin probe", programType, text);
    return m_Shader != nullptr;
}

// Draws both arms in pixel coordinates with the device's matrices replaced for the time of the
// call.
void SkinProbeDrawing::Draw(int targetWidth, int targetHeight)
{
    GfxDevice& device = GetGfxDevice();
    // These copies are taken before the first change, so the three matrices can be put back at the
    // end and later drawing is not affected.
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    Matrix4x4f pixels;
    // Bottom is the target height and top is 0, so one unit is one pixel and y grows downwards
    // from the top left corner.
    pixels.SetOrtho(0.0f, static_cast<float>(targetWidth), static_cast<float>(targetHeight), 0.0f, -1.0f, 1.0f);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetProjectionMatrix(pixels);
    device.SetViewMatrix(identity);
    for (int i = 0; i < 2; ++i)
    {
        SkinnedMeshRenderer* renderer = FindArm(kArmNames[i]);
        if (renderer == nullptr)
            continue;
        // The model square (-1, -1)-(1, 1) onto the 320-pixel square at (320 i, 0), y down.
        Matrix4x4f square;
        // For i = 1 the centre is (480, 160). With the scale below, model point (-1, 1) lands on
        // (320, 0) and (1, -1) on (640, 320). The negative y scale cancels the y-down projection
        // and keeps the arm upright.
        square.SetTranslate(Vector3f(320.0f * static_cast<float>(i) + 160.0f, 160.0f, 0.0f));
        square.Scale(Vector3f(160.0f, -160.0f, 1.0f));
        device.SetWorldMatrix(square);
        VozoreVar::Pass& pass = m_Shader->GetActiveSubShader().GetPass(0);
        // The pass is applied after the world matrix is set and again for each arm. It yields the
        // vertex channels the renderer needs, and without them the arm is not drawn.
        const VertexChannelBindings* bindings = pass.ApplyPass(0, nullptr, GetGlobalShaderState(), nullptr, 0);
        if (bindings != nullptr)
            renderer->Render(0, *bindings);
    }
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

// One drawing is shared by DrawArms and ReleaseDrawing. It starts empty and is returned by
// reference so that either can replace what it holds.
std::unique_ptr<SkinProbeDrawing>& Drawing()
{
    static std::unique_ptr<SkinProbeDrawing> drawing;
    return drawing;
}

void SkinProbe_DrawArms()
{
    ScreenManager* screen = GetScreenManagerPtr();
    // Without a device or a screen the call returns before a drawing is made, so a later frame can
    // still build one.
    if (!IsGfxDevice() || screen == nullptr)
        return;
    std::unique_ptr<SkinProbeDrawing>& drawing = Drawing();
    if (drawing == nullptr)
    {
        drawing = std::make_unique<SkinProbeDrawing>();
        if (!drawing->Build())
        {
            EmitProbeLine("SkinProbe has no device to draw with");
            return;
        }
    }
    ClearWholeScreenOncePerFrame();
    // The size is rounded, not cut, so a width of 639.9 counts as 640 pixels.
    drawing->Draw(static_cast<int>(std::lround(screen->GetWidth())), static_cast<int>(std::lround(screen->GetHeight())));
}

void SkinProbe_ReleaseDrawing()
{
    // Destroys the shader along with the drawing. A later DrawArms finds the holder empty and
    // builds a new one; releasing twice is harmless.
    Drawing().reset();
}

void RegisterSkinProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.SkinProbe::ShowArms", ScriptTests_SkinProbe_ShowArms, &SkinProbe_ShowArms);
    ScriptingAddInternalCall("ScriptTests.SkinProbe::PrintArms", ScriptTests_SkinProbe_PrintArms, &SkinProbe_PrintArms);
    ScriptingAddInternalCall("ScriptTests.SkinProbe::DrawArms", ScriptTests_SkinProbe_DrawArms, &SkinProbe_DrawArms);
    ScriptingAddInternalCall("ScriptTests.SkinProbe::ReleaseDrawing", ScriptTests_SkinProbe_ReleaseDrawing, &SkinProbe_ReleaseDrawing);
}

// Constructed during static initialization, which hands the registration function over without any
// other code naming it.
EngineCallRegistrar s_SkinProbeCalls(&RegisterSkinProbeCalls);
}
