// The material probe's internal calls: the sample materials described, and nine materials made
// from them drawn on "Quad" over blue squares.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// Sub-programs for the desktop core device only: on the ES devices the shader is unsupported.
const char* const kCoreOnlyShader = R"(Shader "Probe/Core Only" { SubShader { Pass {
    Program "vp" { SubProgram "glcore " { "void main() {}" } }
    Program "fp" { SubProgram "glcore " { "" } } } } })";


// Collects the objects of class T and returns the first whose name matches exactly, or null. The
// static_cast relies on the collection having been made with T's own class id. With duplicate
// names, the collection order decides which one is found.
template<class T>
T* FindNamed(const char* name)
{
    std::vector<Object*> objects;
    Object::CollectObjectsOfClass(T::kClassID, objects, true);
    for (Object* object : objects)
        if (std::strcmp(object->GetName(), name) == 0)
            return static_cast<T*>(object);
    return nullptr;
}

int32_t Id(const char* name)
{
    return FastPropertyName::FromString(name);
}

// The materials of the nine squares by instance id (0: none), and the blue fill.
struct ProbeMaterials
{
    int32_t squares[9] = {};
    int32_t fill = 0;
    // Set by MaterialProbe_PrintMaterials, not by MakeMaterials, which gives up while this does
    // not resolve.
    int32_t instance = 0;
    // Marks that MakeMaterials has been tried, whether or not it succeeded.
    bool made = false;
};

// The one state shared by the print, draw and release calls. It keeps instance ids instead of
// pointers, so each use looks the material up again through Resolve.
ProbeMaterials& Materials()
{
    static ProbeMaterials materials;
    return materials;
}

// Turns a stored id back into a material through a PPtr. Callers test the result for null before
// using it.
Material* Resolve(int32_t id)
{
    PPtr<Material> reference;
    reference.SetInstanceID(id);
    return reference;
}

void Describe(Material& material)
{
    const std::string& keywords = material.GetShaderKeywords();
    Shader* shader = material.GetShader();
    char line[512];
    // snprintf cuts the line off at 511 characters, so a very long keyword list is shortened and
    // cannot overrun the buffer.
    std::snprintf(line, sizeof(line), "MaterialProbe %s: shader %s, queue %d, keywords %s", material.GetName(),
                  shader != nullptr ? shader->GetName() : "none", material.GetActualRenderQueue(), keywords.empty() ? "none" : keywords.c_str());
    EmitProbeLine(line);
}

// Needs both sample materials and otherwise prints a single message, leaving the instance id
// unset. On success it records the id of the instance before describing the three materials.
void MaterialProbe_PrintMaterials()
{
    Material* checker = FindNamed<Material>("Checker Material");
    Material* sample = FindNamed<Material>("Sample Material");
    if (checker == nullptr || sample == nullptr)
    {
        EmitProbeLine("MaterialProbe: the sample materials are missing");
        return;
    }
    // The quad mesh stands in for the renderer that owns the instance.
    Mesh* quad = FindNamed<Mesh>("Quad");
    // Without a "Quad" mesh, 1 is passed as the owner's id, so the instance is still requested.
    Material* instance = Material::GetInstantiatedMaterial(sample, quad != nullptr ? quad->GetInstanceID() : 1, false);
    Materials().instance = instance->GetInstanceID();
    Describe(*checker);
    Describe(*sample);
    Describe(*instance);
}

// Builds the materials for the nine squares and the blue fill, and stores their ids. It needs the
// instance from MaterialProbe_PrintMaterials, so that call must have run first.
void MakeMaterials()
{
    ProbeMaterials& m = Materials();
    // Set before the lookups, so a failed attempt is not repeated on every draw. The fill id then
    // stays 0 and MaterialProbe_DrawMaterials returns early until the state is released.
    m.made = true;
    Material* sample = FindNamed<Material>("Sample Material");
    Material* checker = FindNamed<Material>("Checker Material");
    Material* instance = Resolve(m.instance);
    if (sample == nullptr || checker == nullptr || instance == nullptr)
        return;
    // The fill is a copy, so turning it blue leaves the sample material, itself the first square,
    // as it was.
    Material* fill = Material::CreateMaterialCopy(*sample, 0);
    fill->SetColor(Id("_Color"), ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    m.fill = fill->GetInstanceID();

    Material* emission = Material::CreateMaterialCopy(*sample, 0);
    emission->EnableKeyword("_EMISSION");
    Material* blended = Material::CreateMaterialCopy(*sample, 0);
    blended->SetFloat(Id("_SrcBlend"), 5.0f);
    blended->SetFloat(Id("_DstBlend"), 10.0f);
    // Component 3 is the fourth one, alpha, so the other three keep the values copied from the
    // sample.
    blended->SetColorComponent(Id("_Color"), 3, 0.5f);
    // Recolours the instance itself, not a copy. Its description was printed earlier, in
    // MaterialProbe_PrintMaterials.
    instance->SetColor(Id("_Color"), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    Material* shifted = Material::CreateMaterialCopy(*checker, 0);
    // Keeps the scale at 1 and moves the texture by an eighth of its width, so this square can be
    // told from the plain checker before it.
    shifted->SetTextureScaleAndOffset(Id("_MainTex"), Vector2f(1.0f, 1.0f), Vector2f(0.125f, 0.0f));
    Shader* found = ScriptMapper::FindShader("Sample/Unlit Color");
    Material* fromShader = found != nullptr ? Material::CreateMaterial(found, 0) : nullptr;
    Material* fromText = Material::CreateWithShaderText(kCoreOnlyShader, 0);
    Material* standIn = Material::GetDefaultMaterial();

    // The position in this array decides the place on screen: index 0 is at the top left, and four
    // squares fill a row.
    Material* const squares[9] = {sample, emission, blended, instance, checker, shifted, fromShader, fromText, standIn};
    // A material that could not be made is stored as 0, and its square then shows only the blue
    // fill.
    for (int k = 0; k < 9; ++k)
        m.squares[k] = squares[k] != nullptr ? squares[k]->GetInstanceID() : 0;
}

// The quad (-1, -1)-(1, 1) onto the 128-pixel square at (x0, y0) from the top left, with the
// material's first pass.
void DrawQuad(Mesh& quad, Material& material, float x0, float y0)
{
    Matrix4x4f world;
    world.SetTranslate(Vector3f(x0 + 64.0f, y0 + 64.0f, 0.0f));
    // The negative y scale matches a projection whose y grows downwards: the quad's y = 1 lands on
    // y0 + 64 - 64 = y0, the top edge, and y = -1 on y0 + 128.
    world.Scale(Vector3f(64.0f, -64.0f, 1.0f));
    GetGfxDevice().SetWorldMatrix(world);
    if (material.GetPassCount() <= 0)
        return;
    const VertexChannelBindings* bindings = material.SetPass(0, GetGlobalShaderState(), 0);
    MeshBuffers buffers;
    buffers.Clear();
    // The pass says which vertex channels it reads, and only those are requested from the mesh.
    // Without bindings or buffers nothing is drawn.
    if (bindings != nullptr && quad.GetMeshBuffers(buffers, bindings->sourceMask))
        DrawMeshBuffersRaw(buffers, quad, *bindings, 0);
}

// Draws the fill and then the material at each of the nine places. The materials are made on the
// first call that has a device and a screen. The device matrices are replaced for the duration and
// put back at the end.
void MaterialProbe_DrawMaterials()
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (!IsGfxDevice() || screen == nullptr)
        return;
    ProbeMaterials& m = Materials();
    if (!m.made)
        MakeMaterials();
    Mesh* quad = FindNamed<Mesh>("Quad");
    Material* fill = Resolve(m.fill);
    if (quad == nullptr || fill == nullptr)
        return;
    ActivateWholeScreen();
    GfxDevice& device = GetGfxDevice();
    // These are copies, not references, so they still hold the old matrices after the device has
    // been given new ones.
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    Matrix4x4f pixels;
    // Bottom is the screen height and top is 0, which makes one unit one pixel with the origin at
    // the top left.
    pixels.SetOrtho(0.0f, static_cast<float>(std::lround(screen->GetWidth())), static_cast<float>(std::lround(screen->GetHeight())), 0.0f,
                    -1.0f, 1.0f);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetProjectionMatrix(pixels);
    device.SetViewMatrix(identity);
    // The depth the passes test against is cleared here, whatever the cameras left.
    device.Clear(2, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    for (int k = 0; k < 9; ++k)
    {
        // A step of 160 for squares of 128 leaves gaps of 32 pixels. For k = 5 the column is 1 and
        // the row is 1, so the square starts at (176, 176).
        const float x0 = static_cast<float>(160 * (k % 4) + 16);
        const float y0 = static_cast<float>(160 * (k / 4) + 16);
        // The fill goes first so that it lies beneath the material and stays visible where the
        // material draws nothing.
        DrawQuad(*quad, *fill, x0, y0);
        if (Material* material = Resolve(m.squares[k]))
            DrawQuad(*quad, *material, x0, y0);
    }
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

// Resets the ids and the made flag together. Since the instance id is cleared too,
// MaterialProbe_PrintMaterials has to run again before a later draw can make the materials.
void MaterialProbe_ReleaseDrawing()
{
    Materials() = ProbeMaterials();
}

// Ties each managed method name to its declared function and to the native body in this namespace;
// the three must agree on the signature.
void RegisterMaterialProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.MaterialProbe::PrintMaterials", ScriptTests_MaterialProbe_PrintMaterials, &MaterialProbe_PrintMaterials);
    ScriptingAddInternalCall("ScriptTests.MaterialProbe::DrawMaterials", ScriptTests_MaterialProbe_DrawMaterials, &MaterialProbe_DrawMaterials);
    ScriptingAddInternalCall("ScriptTests.MaterialProbe::ReleaseDrawing", ScriptTests_MaterialProbe_ReleaseDrawing, &MaterialProbe_ReleaseDrawing);
}

// Constructing this static object hands the registration function over during static
// initialisation, so no other code here has to call it.
EngineCallRegistrar s_MaterialProbeCalls(&RegisterMaterialProbeCalls);
}
