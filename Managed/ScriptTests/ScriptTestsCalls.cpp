// The script tests' internal calls. They join the engine's call list from the set's own object
// library, so only programs that link the product set have them.
#include "Managed/ScriptTests/ScriptTestsCalls.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/ShaderKeywords.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderCaseScene.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "libkovra/vm/TranslatedCode.h"

// Carries out the native side of the script tests' probe calls and finds live objects for tests to
// inspect. The calls turn their managed arguments into one text line each, which goes to stdout
// and into the shared record returned here, built on first use; a test takes that record and
// leaves it empty. The drawing calls work over the finished frame: they clear the screen once per
// frame, then paint cases or numbered squares and put back the device and keyword state they
// changed. The registrar near the end ties the managed names to these functions.
std::vector<std::string>& ProbeLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// The record keeps the bare text and stdout gets the prefixed form. The flush puts the line out at
// once, so it is still seen if the process dies in a later step of the test.
void EmitProbeLine(const std::string& text)
{
    ProbeLines().push_back(text);
    std::printf("probe: %s\n", text.c_str());
    std::fflush(stdout);
}

// Compares names exactly, case included. With duplicate names the first object in collection order
// wins, and null means no match.
Palvo::GameObject* FindProbeObject(const char* name)
{
    std::vector<Object*> objects;
    Object::CollectObjectsOfClass(Palvo::GameObject::kClassID, objects, true);
    for (Object* object : objects)
        if (std::strcmp(static_cast<Palvo::GameObject*>(object)->GetName(), name) == 0)
            return static_cast<Palvo::GameObject*>(object);
    return nullptr;
}

// Walks the components in index order and returns the first instance that passes the class test.
// Null covers both an unknown object name and an object without such a script.
KovraObject* ProbeScriptOn(const char* objectName, int32_t type)
{
    Palvo::GameObject* go = FindProbeObject(objectName);
    if (!go) return nullptr;
    for (int32_t i = 0; i < go->GetComponentCount(); ++i)
    {
        // The cast gives null for components that are not scripts, and a script may have no
        // managed instance yet; both are skipped.
        auto* behaviour = dynamic_cast<MonoBehaviour*>(&go->GetComponentAtIndex(i));
        KovraObject* instance = behaviour ? behaviour->GetInstance() : nullptr;
        if (instance && kovra::vm::translated::AsInstance<KovraObject>(instance, kovra::vm::translated::ClassOf(type))) return instance;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Probe squares: the sample's "Quad" mesh drawn over square k.

ProbeSquares::ProbeSquares(int targetWidth, int targetHeight)
{
    // The three matrices are saved before any is changed, because the destructor puts back exactly
    // these copies.
    GfxDevice& device = GetGfxDevice();
    m_World = device.GetWorldMatrix();
    m_View = device.GetViewMatrix();
    m_Projection = device.GetProjectionMatrix();
    Matrix4x4f pixels;
    // Bottom is the target height and top is 0, so pixel (0, 0) is the top left corner and y grows
    // downwards.
    pixels.SetOrtho(0.0f, static_cast<float>(targetWidth), static_cast<float>(targetHeight), 0.0f, -1.0f, 1.0f);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetProjectionMatrix(pixels);
    device.SetViewMatrix(identity);
    std::vector<Object*> meshes;
    Object::CollectObjectsOfClass(Mesh::kClassID, meshes, true);
    // There is no break, so with several meshes of this name the last one collected is used. With
    // none, m_Quad stays null and DrawQuad returns false.
    for (Object* object : meshes)
        if (std::strcmp(object->GetName(), "Quad") == 0)
            m_Quad = static_cast<Mesh*>(object);
}

ProbeSquares::~ProbeSquares()
{
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(m_Projection);
    device.SetViewMatrix(m_View);
    device.SetWorldMatrix(m_World);
}

void ProbeSquares::SetSquare(int k)
{
    // The quad spans (-1, -1)-(1, 1); y grows downwards in the pixel projection.
    Matrix4x4f world;
    // This is the square's centre: its corner plus half of 128. For k = 5 the column is 1 and the
    // row is 1, so the centre is (160 + 16 + 64, 160 + 16 + 64) = (240, 240).
    world.SetTranslate(Vector3f(static_cast<float>(160 * (k % 4) + 16 + 64), static_cast<float>(160 * (k / 4) + 16 + 64), 0.0f));
    // Half the side scales the two-unit quad to 128 pixels. The negative y keeps the mesh upright
    // in a projection whose y points down: for square 0 the mesh's top edge, y = 1, lands at 80 -
    // 64 = 16.
    world.Scale(Vector3f(64.0f, -64.0f, 1.0f));
    GetGfxDevice().SetWorldMatrix(world);
}

bool ProbeSquares::DrawQuad(const VertexChannelBindings* bindings)
{
    // Callers hand over the result of ApplyPass directly, so a null there ends in false instead of
    // a draw.
    if (m_Quad == nullptr || bindings == nullptr)
        return false;
    MeshBuffers buffers;
    buffers.Clear();
    // The source mask names the vertex channels the pass reads, so the mesh is asked for just
    // those. If it can't supply its buffers, nothing is drawn.
    if (!m_Quad->GetMeshBuffers(buffers, bindings->sourceMask))
        return false;
    DrawMeshBuffersRaw(buffers, *m_Quad, *bindings, 0);
    return true;
}

// Flips the top-left row position into a bottom-left origin by taking the square's top and its 128
// height from the target height. On a target 720 high, square 5 has its top at 176, so its
// viewport starts at y = 720 - 176 - 128 = 416, with x = 176.
RectInt ProbeSquareViewport(int k, int targetHeight)
{
    return RectInt{160 * (k % 4) + 16, targetHeight - (160 * (k / 4) + 16) - 128, 128, 128};
}

namespace
{

// Generated code and the runtime have separate types for the same managed string, so the pointer
// is only reinterpreted before the conversion.
std::string Utf8(System_String* text)
{
    return ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(text));
}

void Print(System_String* text)
{
    EmitProbeLine(Utf8(text));
}

// Joins text and number with one space: "score" and 12 are recorded as "score 12".
void PrintNumber(System_String* text, int32_t number)
{
    EmitProbeLine(Utf8(text) + " " + std::to_string(number));
}

void PrintPair(System_String* text, System_String* suffix)
{
    EmitProbeLine(Utf8(text) + " " + Utf8(suffix));
}

void PrintFloat(System_String* text, float number)
{
    char value[32];
    // %g keeps six significant digits and drops trailing zeros: 2.50 prints as 2.5 and 1234567 as
    // 1.23457e+06. Expected texts in tests must follow that form.
    std::snprintf(value, sizeof(value), "%g", static_cast<double>(number));
    EmitProbeLine(Utf8(text) + " " + value);
}

void PrintPosition(System_String* text, float x, float y, float z)
{
    char value[96];
    // The format opens with a space, so no separator is added when the text is joined. Three %g
    // floats take far less than the 96 characters.
    std::snprintf(value, sizeof(value), " %g %g %g", static_cast<double>(x), static_cast<double>(y), static_cast<double>(z));
    EmitProbeLine(Utf8(text) + value);
}

// Goes from the managed wrapper to its native object and then to the game object. The class check
// must come before the static_cast, since the wrapper may stand for something other than a
// component; that case and a missing native object both give null.
Palvo::GameObject* OwnerOf(ScriptingObject* component)
{
    Object* native = ScriptingObjectGetCachedPtr(component);
    return native != nullptr && native->IsDerivedFromClassID(Palvo::Component::kClassID) ? static_cast<Palvo::Component*>(native)->GetGameObjectPtr()
                                                                                          : nullptr;
}

void PrintOwner(System_String* text, PalvoEngine_Component* component)
{
    Palvo::GameObject* go = OwnerOf(component);
    EmitProbeLine(Utf8(text) + " " + (go != nullptr ? go->GetName() : "<none>"));
}

// The game object is destroyed before the call returns to the script, and the component passed in
// goes with it. Without an owner nothing happens.
void DestroyOwnerObject(PalvoEngine_Component* component)
{
    if (Palvo::GameObject* go = OwnerOf(component))
        DestroyObjectImmediate(go);
}

// Finds the component's transform among its parent's children and destroys the object after it, at
// once. A root object or a last child has no next sibling, so the call does nothing.
void DestroyNextSibling(PalvoEngine_Component* component)
{
    Palvo::GameObject* go = OwnerOf(component);
    Transform* transform = go != nullptr ? static_cast<Transform*>(go->FindTransform()) : nullptr;
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    if (parent == nullptr)
        return;
    // The bound keeps i + 1 a valid index. With three children i takes 0 and 1, so a transform at
    // index 2 is not matched.
    for (int i = 0; i + 1 < parent->GetChildCount(); ++i)
        if (&parent->GetChild(i) == transform)
        {
            // The child list has changed after this, so the loop is left at once.
            DestroyObjectImmediate(parent->GetChild(i + 1).GetGameObjectPtr());
            return;
        }
}

void PrintObject(System_String* text, PalvoEngine_Object* target)
{
    Object* native = ScriptingObjectGetCachedPtr(target);
    EmitProbeLine(Utf8(text) + " " + (native != nullptr ? native->GetName() : "<none>"));
}

// Takes an id, not an object, so a script can still ask about an object that is gone.
void PrintLoaded(System_String* text, int32_t instanceID)
{
    EmitProbeLine(Utf8(text) + (Object::IDToPointer(instanceID) != nullptr ? " loaded" : " unloaded"));
}

// The field probe's fields, read natively through the generated layout.
void AppendFormat(std::string& out, const char* format, double value)
{
    // The format must use exactly one double. Text beyond 63 characters is cut off.
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    out.append(text);
}

// "probe: FieldProbe count=7 speed=2.5 label=hi mode=1 list=1,2,3 inner=4,x target=Crate values=0.5,1.5"
void FieldProbe_PrintFields(ScriptTests_FieldProbe* probe)
{
    if (probe == nullptr)
        return;
    // The line is built with its prefix already in place, unlike the lines that go through
    // EmitProbeLine.
    std::string line("probe: FieldProbe count=");
    line.append(std::to_string(probe->count));
    line.append(" speed=");
    AppendFormat(line, "%g", probe->speed);
    line.append(" label=");
    line.append(ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(probe->label)));
    line.append(" mode=");
    line.append(std::to_string(probe->mode));
    line.append(" list=");
    // The count comes from _size, not from the array's length, because a list's backing array can
    // have spare capacity. A null list leaves nothing after "list=".
    if (auto* list = probe->list)
        for (int32_t i = 0; i < list->_size; ++i)
        {
            if (i != 0)
                line.push_back(',');
            // The element size sets the stride, so it has to match the field's managed element
            // type.
            line.append(std::to_string(*static_cast<int32_t*>(ScriptingArrayElementAddress(list->_items, i, sizeof(int32_t)))));
        }
    line.append(" inner=");
    // A null inner object adds neither number nor comma, so the line reads "inner= target=".
    if (auto* inner = probe->inner)
    {
        line.append(std::to_string(inner->n));
        line.push_back(',');
        line.append(ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(inner->name)));
    }
    line.append(" target=");
    if (Object* target = ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(probe->target)))
        line.append(target->GetName());
    line.append(" values=");
    // This field is a plain array, so its whole length is printed; a null array leaves the value
    // empty.
    if (KovraArray* values = probe->values)
        for (int32_t i = 0; i < ScriptingArrayLength(values); ++i)
        {
            if (i != 0)
                line.push_back(',');
            AppendFormat(line, "%g", *static_cast<float*>(ScriptingArrayElementAddress(values, i, sizeof(float))));
        }
    // The first 7 characters are "probe: ". Dropping them keeps the record in the same form as the
    // other lines.
    ProbeLines().push_back(line.substr(7));
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The shader probe's scene, built on its first draw on a device that takes GLSL programs.
std::unique_ptr<ShaderCaseScene>& ProbeScene()
{
    // Held by pointer so that the scene can be destroyed and built again during one run.
    static std::unique_ptr<ShaderCaseScene> scene;
    return scene;
}

void ShaderProbe_DrawCases()
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (!IsGfxDevice() || screen == nullptr)
        return;
    std::unique_ptr<ShaderCaseScene>& scene = ProbeScene();
    // The scene is stored even when its build fails, so the build is tried and reported once, not
    // on each draw. Only ReleaseCases makes a new attempt possible.
    if (scene == nullptr)
    {
        scene = std::make_unique<ShaderCaseScene>();
        EmitProbeLine(scene->Build() ? "ShaderProbe built the cases" : "ShaderProbe has no device for the cases");
    }
    // The clear comes before the check, so a scene that could not be built leaves a cleared screen
    // and not the cameras' picture.
    ClearWholeScreenOncePerFrame();
    if (!scene->IsBuilt())
        return;
    ActivateWholeScreen();
    // Sizes are rounded, not truncated, so 719.6 counts as 720 pixels.
    scene->Draw(static_cast<int>(std::lround(screen->GetWidth())), static_cast<int>(std::lround(screen->GetHeight())));
}

// Destroys the scene and what it owns. A later DrawCases builds it again and prints the build line
// again.
void ShaderProbe_ReleaseCases()
{
    ProbeScene().reset();
}

// "ShaderAssetProbe <name>: <state>, subshaders N, passes P, queue Q" for a shader asset.
void DescribeShader(const char* name, Shader* shader)
{
    // A shader asset without a runtime shader is reported as missing too, since everything below
    // reads from the runtime.
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
    {
        EmitProbeLine(std::string("ShaderAssetProbe ") + name + ": missing");
        return;
    }
    const VozoreVar::RuntimeShader& runtime = *shader->GetRuntimeShader();
    // Identity is tested first, so the error shader is named as such whether or not it is
    // supported.
    const char* state = shader == Shader::GetErrorShader() ? "error shader" : shader->IsSupported() ? "supported" : "unsupported";
    // Passes are counted in the active subshader alone, which is asked for only when there is at
    // least one subshader.
    const int passes = runtime.GetSubShaderCount() > 0 ? runtime.GetActiveSubShader().GetPassCount() : 0;
    EmitProbeLine(std::string("ShaderAssetProbe ") + name + ": " + state + ", subshaders " + std::to_string(runtime.GetSubShaderCount()) + ", passes " +
         std::to_string(passes) + ", queue " + std::to_string(runtime.renderQueue));
}

// The first loaded shader asset that declares the name.
Shader* FindShaderAsset(const char* name)
{
    std::vector<int32_t> ids;
    CollectAllLiveInstanceIDs(ids);
    // The class check guards the cast, and ids that resolve to no object are skipped. The name
    // compared is the one the shader declares, not the asset's object name.
    for (int32_t id : ids)
    {
        Object* object = Object::IDToPointer(id);
        if (object != nullptr && object->IsDerivedFromClassID(Shader::kClassID) && static_cast<Shader*>(object)->GetShaderName() == name)
            return static_cast<Shader*>(object);
    }
    return nullptr;
}

void ShaderAssetProbe_Describe()
{
    DescribeShader("Hidden/InternalErrorShader", Shader::GetErrorShader());
    DescribeShader("Sample/Unlit Color", FindShaderAsset("Sample/Unlit Color"));
}

// 0 the sample shader with its defaults, 1 the same with the global keyword "_EMISSION", 2 the
// error shader, 3 a clear to (255, 255, 0) with the square as viewport.
void ShaderAssetProbe_DrawSquares()
{
    ScreenManager* screen = GetScreenManagerPtr();
    Shader* sample = FindShaderAsset("Sample/Unlit Color");
    Shader* error = Shader::GetErrorShader();
    // All needs are checked before the clear, so a run that lacks one leaves the frame as it was.
    if (!IsGfxDevice() || screen == nullptr || sample == nullptr || error == nullptr)
        return;
    ClearWholeScreenOncePerFrame();
    const int width = static_cast<int>(std::lround(screen->GetWidth()));
    const int height = static_cast<int>(std::lround(screen->GetHeight()));
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& state = GetGlobalShaderState();
    {
        // The inner block bounds the life of squares: at its end the saved matrices return to the
        // device, before the viewport clear below.
        ProbeSquares squares(width, height);
        // The sample's defaults stand as the material's sheet, with the device states made for
        // its values' key as a material makes them.
        VozoreVar::RuntimeShader& sampleRuntime = *sample->GetRuntimeShader();
        const ShaderPropertySheet* defaults = sampleRuntime.GetDefaultProperties();
        // The key is a hash of the property values the shader's states depend on.
        // CreateDeviceStates and ApplyPass must get the same key and the same property sheet, or
        // the pass would look for states that were not made.
        const int32_t key =
            static_cast<int32_t>(VozoreVar::PassState::HashBoundValues(sampleRuntime.GetBoundFloatProperties(), defaults, &state.properties));
        sampleRuntime.CreateDeviceStates(key, defaults, &state.properties);
        VozoreVar::Pass& samplePass = sampleRuntime.GetActiveSubShader().GetPass(0);
        // The world matrix is set before ApplyPass in each of the three draws, because applying
        // the pass takes up the matrices then on the device.
        squares.SetSquare(0);
        squares.DrawQuad(samplePass.ApplyPass(key, defaults, state, sample, 0));
        // A copy of the global keywords, put back after the second square so that the error shader
        // and later draws don't see "_EMISSION".
        const ShaderKeywordSet keywords = state.keywords;
        state.keywords.Enable(GetShaderKeywordIndex("_EMISSION"));
        squares.SetSquare(1);
        // The pass is applied again because the keyword change reaches the draw through ApplyPass,
        // not through DrawQuad.
        squares.DrawQuad(samplePass.ApplyPass(key, defaults, state, sample, 0));
        state.keywords = keywords;
        VozoreVar::Pass& errorPass = error->GetRuntimeShader()->GetActiveSubShader().GetPass(0);
        squares.SetSquare(2);
        // The error shader is applied without a property sheet and with key 0, as no states were
        // made for it here.
        squares.DrawQuad(errorPass.ApplyPass(0, nullptr, state, error, 0));
    }
    // The viewport is device state outside what ProbeSquares restores, so it is saved and put back
    // by hand. At height 720, square 3 is the rectangle at (496, 576), 128 by 128.
    const RectInt viewport = device.GetViewport();
    device.SetViewport(ProbeSquareViewport(3, height));
    GraphicsHelper::Clear(1, ColorRGBAf(1.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    device.SetViewport(viewport);
}

// Each entry joins a managed "Class::Method" name, the generated declaration and the native
// function. The native parameters must match the managed signature in order and type, so a change
// to one side needs the other.
void RegisterProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.ShaderAssetProbe::DrawSquares", ScriptTests_ShaderAssetProbe_DrawSquares, &ShaderAssetProbe_DrawSquares);
    ScriptingAddInternalCall("ScriptTests.ShaderAssetProbe::Describe", ScriptTests_ShaderAssetProbe_Describe, &ShaderAssetProbe_Describe);
    ScriptingAddInternalCall("ScriptTests.ShaderProbe::DrawCases", ScriptTests_ShaderProbe_DrawCases, &ShaderProbe_DrawCases);
    ScriptingAddInternalCall("ScriptTests.ShaderProbe::ReleaseCases", ScriptTests_ShaderProbe_ReleaseCases, &ShaderProbe_ReleaseCases);
    ScriptingAddInternalCall("ScriptTests.FieldProbe::PrintFields", ScriptTests_FieldProbe_PrintFields, &FieldProbe_PrintFields);
    ScriptingAddInternalCall("ScriptTests.Probe::Print", ScriptTests_Probe_Print, &Print);
    ScriptingAddInternalCall("ScriptTests.Probe::PrintObject", ScriptTests_Probe_PrintObject, &PrintObject);
    ScriptingAddInternalCall("ScriptTests.Probe::PrintLoaded", ScriptTests_Probe_PrintLoaded, &PrintLoaded);
    ScriptingAddInternalCall("ScriptTests.Probe::PrintNumber", ScriptTests_Probe_PrintNumber, &PrintNumber);
    ScriptingAddInternalCall("ScriptTests.Probe::PrintPair", ScriptTests_Probe_PrintPair, &PrintPair);
    ScriptingAddInternalCall("ScriptTests.Probe::PrintFloat", ScriptTests_Probe_PrintFloat, &PrintFloat);
    ScriptingAddInternalCall("ScriptTests.Probe::PrintOwner", ScriptTests_Probe_PrintOwner, &PrintOwner);
    ScriptingAddInternalCall("ScriptTests.Probe::DestroyOwner", ScriptTests_Probe_DestroyOwner, &DestroyOwnerObject);
    ScriptingAddInternalCall("ScriptTests.Probe::DestroyNextSibling", ScriptTests_Probe_DestroyNextSibling, &DestroyNextSibling);
    ScriptingAddInternalCall("ScriptTests.Mover::PrintPosition", ScriptTests_Mover_PrintPosition, &PrintPosition);
}

// Constructed during static initialization, which hands over the registration function without any
// explicit call to it.
EngineCallRegistrar s_ProbeCalls(&RegisterProbeCalls);
}

void ClearWholeScreenOncePerFrame()
{
    // -1 differs from frame 0, so the first frame is cleared as well. Without a time manager the
    // frame counts as 0 each time.
    static int s_ClearedFrame = -1;
    const TimeManager* time = GetTimeManagerPtr();
    const int frame = time != nullptr ? time->GetFrameCount() : 0;
    // Done before the early return, so every caller ends up with the screen as target, even when
    // the frame is already cleared.
    ActivateWholeScreen();
    if (frame == s_ClearedFrame || !IsGfxDevice())
        return;
    // Marked only once a device is known to exist, so a call without one doesn't use up the
    // frame's clear.
    s_ClearedFrame = frame;
    GetGfxDevice().Clear(3, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
}

void ActivateWholeScreen()
{
    // A null texture selects the screen itself. The viewport follows the target change and is set
    // only when both a screen manager and a device exist.
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    if (ScreenManager* screen = GetScreenManagerPtr(); screen != nullptr && IsGfxDevice())
        GetGfxDevice().SetViewport(
            RectInt{0, 0, static_cast<int>(std::lround(screen->GetWidth())), static_cast<int>(std::lround(screen->GetHeight()))});
}
