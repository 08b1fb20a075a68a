// Mesh, MeshFilter, Renderer and SortingLayer through the runtime over real engine objects: meshes
// made from script, the list forms, the readable check of every access, the channels the setters
// make, bad lengths and indices, the filter's own mesh, the renderer's material list and sorting.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "KovraSet/InternalCalls.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshFilter.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"
#include "libkovra/vm/InternalCalls.h"

namespace mesh_api_tests
{
using namespace kovra::vm::translated;
using ManagedMeshes = EngineApiTest;
using Vector3List = System_Collections_Generic_List_1_PalvoEngine_Vector3;
using Vector2List = System_Collections_Generic_List_1_PalvoEngine_Vector2;

// What the managed SetUVs hands the engine, recorded on the way to the engine's own call.
struct UVCall
{
    // A raw pointer to the array that was passed. It is compared for identity with the list's own
    // items array, and its elements are not read.
    System_Array* array;
    int32_t channel, dimension, count;
};
// Shared by the whole file and filled by each SetUVs call that goes through the recorder, so a
// test that counts calls has to clear it first.
std::vector<UVCall> s_UVCalls;
// The engine's own function, which the recorder forwards to. It has to be filled in before the
// recorder can be called.
kovra::icalls::PalvoEngine_Mesh_SetUVsInternal_ftn s_EngineSetUVs = nullptr;

// Notes the arguments first and then passes them on unchanged, so the mesh still gets its channel
// and a test can check both the call and its effect. The parameters have to match those of the
// engine's function.
void RecordSetUVs(PalvoEngine_Mesh* self, System_Array* array, int32_t channel, int32_t dimension, int32_t count)
{
    s_UVCalls.push_back(UVCall{array, channel, dimension, count});
    s_EngineSetUVs(self, array, channel, dimension, count);
}

void RegisterUVRecorder()
{
    // Looked up before the recorder is registered under the same name. Done the other way round,
    // the lookup could yield the recorder, which would then call itself without end. The engine's
    // call has to be registered by the time this runs.
    s_EngineSetUVs = reinterpret_cast<kovra::icalls::PalvoEngine_Mesh_SetUVsInternal_ftn>(kovra::vm::InternalCalls::Resolve("PalvoEngine.Mesh::SetUVsInternal"));
    ScriptingAddInternalCall("PalvoEngine.Mesh::SetUVsInternal", PalvoEngine_Mesh_SetUVsInternal, &RecordSetUVs);
}
// Constructed during static initialisation, this object hands the function to the registrar, so no
// test has to install the recorder itself.
EngineCallRegistrar s_UVRecorder(&RegisterUVRecorder);

// Builds a mesh with positions only, vertex i at (i, 2i, 3i): vertex 2 is at (2, 4, 6). The name
// appears in the engine's log messages, and the vertex count is what later lengths and indices are
// checked against.
Mesh* NativeMesh(const char* name, int vertexCount)
{
    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemBaseObject);
    mesh->SetName(name);
    std::vector<Vector3f> vertices;
    for (int i = 0; i < vertexCount; ++i)
        vertices.emplace_back(float(i), float(2 * i), float(3 * i));
    mesh->SetVertices(vertices.data(), static_cast<uint32_t>(vertices.size()));
    return mesh;
}

// Asking again for the same mesh gives the same wrapper, which the filter test relies on when it
// compares pointers. The cast is unchecked, so the argument has to be a mesh.
PalvoEngine_Mesh* Managed(Mesh* mesh)
{
    return static_cast<PalvoEngine_Mesh*>(GetOrCreateManagedWrapper(mesh));
}

// The capacity is given apart from the items, so the list's backing array can be longer than its
// count. With capacity 8 and three items, five slots stay unused.
Vector2List* NewVector2List(int32_t capacity, const std::vector<PalvoEngine_Vector2>& items)
{
    auto* list = As<Vector2List>(NewObject(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_Vector2));
    System_Collections_Generic_List_1_PalvoEngine_Vector2__ctor_Int32(list, capacity, nullptr);
    for (const PalvoEngine_Vector2& item : items)
        System_Collections_Generic_List_1_PalvoEngine_Vector2_Add(list, item, nullptr);
    return list;
}

// Uses the constructor without a capacity, so the length of the backing array is left to the
// list's own growth. A test that needs that length reads it from the list.
Vector3List* NewVector3List(const std::vector<PalvoEngine_Vector3>& items)
{
    auto* list = As<Vector3List>(NewObject(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_Vector3));
    System_Collections_Generic_List_1_PalvoEngine_Vector3__ctor(list, nullptr);
    for (const PalvoEngine_Vector3& item : items)
        System_Collections_Generic_List_1_PalvoEngine_Vector3_Add(list, item, nullptr);
    return list;
}

// The type id picks the array's element class while the writes go by T, so the caller has to pass
// the id of the managed type that T stands for, such as Int32 with int32_t.
template<class T>
KovraArray* ValueArray(int32_t type, const std::vector<T>& items)
{
    KovraArray* array = NewArray(ClassOf(type), static_cast<int32_t>(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
        StoreValue<T>(array, static_cast<int32_t>(i), items[i]);
    return array;
}

uint32_t Length(KovraArray* array)
{
    // A null array gives the largest 32-bit value and not 0, so an expected length of 0 also
    // proves that an array was returned.
    return array != nullptr ? array->length : 0xFFFFFFFFu;
}

// The calls as the mesh family's documentation names them, parameter lists included, with those
// of GL and the texture, material and sprite families.
TEST_F(ManagedMeshes, EveryCallIsDeclaredWithItsSignatureAndRegistered)
{
    // Each entry has the full managed type names, with & for a by-reference parameter and [] for
    // an array. The object an instance call works on is not listed. A long entry split over two
    // literals has no comma between them, as a comma would make two broken names out of one.
    const char* const names[] = {
        "PalvoEngine.MeshFilter::get_mesh()", "PalvoEngine.MeshFilter::set_mesh(PalvoEngine.Mesh)", "PalvoEngine.MeshFilter::get_sharedMesh()",
        "PalvoEngine.MeshFilter::set_sharedMesh(PalvoEngine.Mesh)", "PalvoEngine.Mesh::Internal_Create(PalvoEngine.Mesh)",
        "PalvoEngine.Mesh::Clear(System.Boolean)", "PalvoEngine.Mesh::get_vertices()", "PalvoEngine.Mesh::set_vertices(PalvoEngine.Vector3[])",
        "PalvoEngine.Mesh::SetVerticesInternal(System.Object)", "PalvoEngine.Mesh::get_normals()", "PalvoEngine.Mesh::set_normals(PalvoEngine.Vector3[])",
        "PalvoEngine.Mesh::SetNormalsInternal(System.Object)", "PalvoEngine.Mesh::get_tangents()", "PalvoEngine.Mesh::SetTangentsInternal(System.Object)",
        "PalvoEngine.Mesh::get_uv()", "PalvoEngine.Mesh::set_uv(PalvoEngine.Vector2[])", "PalvoEngine.Mesh::get_uv2()",
        "PalvoEngine.Mesh::ExtractListData(System.Object)", "PalvoEngine.Mesh::SetUVsInternal(System.Array,System.Int32,System.Int32,System.Int32)",
        "PalvoEngine.Mesh::INTERNAL_get_bounds(PalvoEngine.Bounds&)", "PalvoEngine.Mesh::get_colors32()", "PalvoEngine.Mesh::SetColors32Internal(System.Object)",
        "PalvoEngine.Mesh::RecalculateBounds()", "PalvoEngine.Mesh::RecalculateNormals()", "PalvoEngine.Mesh::get_triangles()",
        "PalvoEngine.Mesh::set_triangles(System.Int32[])", "PalvoEngine.Mesh::SetTrianglesInternal(System.Object,System.Int32)",
        "PalvoEngine.Mesh::GetIndices(System.Int32)", "PalvoEngine.Renderer::set_enabled(System.Boolean)", "PalvoEngine.Renderer::get_material()",
        "PalvoEngine.Renderer::set_material(PalvoEngine.Material)", "PalvoEngine.Renderer::set_sharedMaterial(PalvoEngine.Material)",
        "PalvoEngine.Renderer::get_materials()", "PalvoEngine.Renderer::set_sharedMaterials(PalvoEngine.Material[])",
        "PalvoEngine.Renderer::get_sortingLayerID()", "PalvoEngine.Renderer::get_sortingOrder()", "PalvoEngine.SortingLayer::GetLayerValueFromID(System.Int32)",
        "PalvoEngine.GL::INTERNAL_CALL_Vertex(PalvoEngine.Vector3&)", "PalvoEngine.GL::Begin(System.Int32)", "PalvoEngine.GL::End()",
        "PalvoEngine.GL::INTERNAL_CALL_MultMatrix(PalvoEngine.Matrix4x4&)", "PalvoEngine.GL::PushMatrix()", "PalvoEngine.GL::PopMatrix()",
        "PalvoEngine.GL::SetRevertBackfacing(System.Boolean)",
        "PalvoEngine.GL::INTERNAL_CALL_Internal_Clear(System.Boolean,System.Boolean,PalvoEngine.Color&,System.Single)",
        "PalvoEngine.GL::IssuePluginEvent(System.Int32)", "PalvoEngine.Texture::Internal_GetWidth(PalvoEngine.Texture)",
        "PalvoEngine.Texture::Internal_GetHeight(PalvoEngine.Texture)", "PalvoEngine.Texture::set_filterMode(PalvoEngine.FilterMode)",
        "PalvoEngine.Texture::set_wrapMode(PalvoEngine.TextureWrapMode)", "PalvoEngine.Texture::GetNativeTextureID()",
        "PalvoEngine.Texture2D::Internal_Create(PalvoEngine.Texture2D,System.Int32,System.Int32,PalvoEngine.TextureFormat,System.Boolean,System.Boolean,System."
        "IntPtr)",
        "PalvoEngine.Texture2D::get_format()", "PalvoEngine.Texture2D::get_whiteTexture()",
        "PalvoEngine.Texture2D::INTERNAL_CALL_GetPixelBilinear(PalvoEngine.Texture2D,System.Single,System.Single,PalvoEngine.Color&)",
        "PalvoEngine.Texture2D::SetPixels(System.Int32,System.Int32,System.Int32,System.Int32,PalvoEngine.Color[],System.Int32)",
        "PalvoEngine.Texture2D::SetAllPixels32(PalvoEngine.Color32[],System.Int32)",
        "PalvoEngine.Texture2D::GetPixels(System.Int32,System.Int32,System.Int32,System.Int32,System.Int32)", "PalvoEngine.Texture2D::GetPixels32(System.Int32)",
        "PalvoEngine.Texture2D::Apply(System.Boolean,System.Boolean)", "PalvoEngine.Texture2D::Resize(System.Int32,System.Int32,PalvoEngine.TextureFormat,System.Boolean)",
        "PalvoEngine.Texture2D::INTERNAL_CALL_ReadPixels(PalvoEngine.Texture2D,PalvoEngine.Rect&,System.Int32,System.Int32,System.Boolean)",
        "PalvoEngine.RenderTexture::GetTemporary(System.Int32,System.Int32,System.Int32,PalvoEngine.RenderTextureFormat,PalvoEngine.RenderTextureReadWrite,"
        "System.Int32)",
        "PalvoEngine.RenderTexture::ReleaseTemporary(PalvoEngine.RenderTexture)", "PalvoEngine.RenderTexture::Internal_GetWidth(PalvoEngine.RenderTexture)",
        "PalvoEngine.RenderTexture::Internal_GetHeight(PalvoEngine.RenderTexture)", "PalvoEngine.RenderTexture::set_active(PalvoEngine.RenderTexture)",
        "PalvoEngine.CullingGroup::FinalizerFailure()", "PalvoEngine.CullingGroup::Dispose()", "PalvoEngine.Gradient::Init()", "PalvoEngine.Gradient::Cleanup()",
        "PalvoEngine.Shader::Find(System.String)", "PalvoEngine.Shader::PropertyToID(System.String)",
        "PalvoEngine.Material::Internal_CreateWithString(PalvoEngine.Material,System.String)",
        "PalvoEngine.Material::Internal_CreateWithShader(PalvoEngine.Material,PalvoEngine.Shader)",
        "PalvoEngine.Material::Internal_CreateWithMaterial(PalvoEngine.Material,PalvoEngine.Material)", "PalvoEngine.Material::get_shader()",
        "PalvoEngine.Material::GetTexture(System.Int32)", "PalvoEngine.Material::SetTexture(System.Int32,PalvoEngine.Texture)",
        "PalvoEngine.Material::SetFloat(System.Int32,System.Single)", "PalvoEngine.Material::HasProperty(System.Int32)", "PalvoEngine.Material::SetPass(System.Int32)",
        "PalvoEngine.Material::EnableKeyword(System.String)", "PalvoEngine.Material::DisableKeyword(System.String)",
        "PalvoEngine.Sprite::INTERNAL_get_rect(PalvoEngine.Rect&)", "PalvoEngine.Sprite::get_pixelsPerUnit()", "PalvoEngine.Sprite::get_texture()",
        "PalvoEngine.Sprite::INTERNAL_get_textureRect(PalvoEngine.Rect&)", "PalvoEngine.Sprite::INTERNAL_get_border(PalvoEngine.Vector4&)",
        "PalvoEngine.Sprites.DataUtility::INTERNAL_CALL_GetInnerUV(PalvoEngine.Sprite,PalvoEngine.Vector4&)",
        "PalvoEngine.Sprites.DataUtility::INTERNAL_CALL_GetOuterUV(PalvoEngine.Sprite,PalvoEngine.Vector4&)",
        "PalvoEngine.Sprites.DataUtility::INTERNAL_CALL_GetPadding(PalvoEngine.Sprite,PalvoEngine.Vector4&)",
        "PalvoEngine.Sprites.DataUtility::Internal_GetMinSize(PalvoEngine.Sprite,PalvoEngine.Vector2&)",
    };
    std::set<std::string> declared;
    // The table carries no length and ends with a null pointer. Copying it into a set makes each
    // lookup below cheap and independent of the table's order.
    for (const char* const* name = kovra::icalls::kInternalCallNames; *name != nullptr; ++name)
        declared.insert(*name);
    // Declaration and registration are separate conditions, as a call may be in the table without
    // a function behind it. Expectations are used, so one run reports every name that fails.
    for (const char* name : names)
    {
        EXPECT_TRUE(declared.count(name) != 0) << "not declared: " << name;
        EXPECT_NE(kovra::vm::InternalCalls::Resolve(name), nullptr) << "not registered: " << name;
    }
}

// Each constructed mesh has an engine mesh of its own at once, bound both ways.
TEST_F(ManagedMeshes, MeshesMadeFromScriptAreDistinctEngineMeshes)
{
    PalvoEngine_Mesh* meshes[2];
    // The loop variable is a reference to the array's slot, so the assignment fills the array and
    // not a local copy of the pointer.
    for (PalvoEngine_Mesh*& m : meshes)
    {
        m = As<PalvoEngine_Mesh>(NewObject(kovra::ids::kType_PalvoEngine_Mesh));
        PalvoEngine_Mesh__ctor(m, nullptr);
    }
    // The constructor alone must have bound these pointers; no other call has touched the meshes
    // yet.
    Object* first = ScriptingObjectGetCachedPtr(meshes[0]);
    Object* second = ScriptingObjectGetCachedPtr(meshes[1]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(meshes[0]->m_InstanceID, meshes[1]->m_InstanceID);
    EXPECT_TRUE(first->IsDerivedFrom<Mesh>());
    // The way back from the engine object has to find the existing managed mesh. Making a second
    // wrapper would break pointer comparison in scripts.
    EXPECT_EQ(GetOrCreateManagedWrapper(first), reinterpret_cast<ScriptingObject*>(meshes[0]));
    // A mesh without vertices answers an empty array. Null would show up here as 0xFFFFFFFF.
    EXPECT_EQ(Length(PalvoEngine_Mesh_get_vertices(meshes[0], nullptr)), 0u);
}

// Vertices from a list reach the mesh; the struct property gives its bounds; both getters copy
// into new arrays.
TEST_F(ManagedMeshes, ListsAndArraysFillTheMeshAndGettersCopyItOut)
{
    auto* mesh = As<PalvoEngine_Mesh>(NewObject(kovra::ids::kType_PalvoEngine_Mesh));
    PalvoEngine_Mesh__ctor(mesh, nullptr);
    // The smallest corner of these points is (-1, -2, 2) and the largest is (3, 4, 2), which the
    // bounds below are worked out from.
    PalvoEngine_Mesh_SetVertices(mesh, NewVector3List({{-1, 0, 2}, {3, 4, 2}, {1, -2, 2}}), nullptr);
    KovraArray* read = PalvoEngine_Mesh_get_vertices(mesh, nullptr);
    ASSERT_EQ(Length(read), 3u);
    // The last element is checked because an error in the element stride would shift it the
    // furthest.
    const PalvoEngine_Vector3 last = LoadElement<PalvoEngine_Vector3>(read, 2);
    EXPECT_EQ((std::vector<float>{last.x, last.y, last.z}), (std::vector<float>{1, -2, 2}));
    // A second read gives another array, so the getter is not handing out one shared buffer.
    EXPECT_NE(PalvoEngine_Mesh_get_vertices(mesh, nullptr), read);
    // No RecalculateBounds call comes before this, so setting the vertices is enough. The centre
    // is the middle of the corners, (1, 1, 2), and the extents are half the size: (4, 6, 0) / 2 =
    // (2, 3, 0).
    const PalvoEngine_Bounds bounds = PalvoEngine_Mesh_get_bounds(mesh, nullptr);
    EXPECT_EQ((std::vector<float>{bounds.m_Center.x, bounds.m_Center.y, bounds.m_Center.z, bounds.m_Extents.x, bounds.m_Extents.y, bounds.m_Extents.z}),
              (std::vector<float>{1, 1, 2, 2, 3, 0}));

    // Triangles can only be set once the vertices are there, because each index is checked against
    // the vertex count. Here 0, 1 and 2 are the three valid ones.
    PalvoEngine_Mesh_set_triangles(mesh, ValueArray<int32_t>(kovra::ids::kType_System_Int32, {0, 1, 2}), nullptr);
    KovraArray* triangles = PalvoEngine_Mesh_get_triangles(mesh, nullptr);
    ASSERT_EQ(Length(triangles), 3u);
    EXPECT_EQ(LoadElement<int32_t>(triangles, 1), 1);
    // Setting the triangles filled submesh 0, so its indices are the same three that the triangles
    // getter returned.
    KovraArray* indices = PalvoEngine_Mesh_GetIndices(mesh, 0, nullptr);
    EXPECT_EQ(Length(indices), 3u);

    // One normal for each of the three vertices; another length would be refused. The three
    // directions differ, so reading element 1 shows that the order was kept.
    PalvoEngine_Mesh_set_normals(mesh, ValueArray<PalvoEngine_Vector3>(kovra::ids::kType_PalvoEngine_Vector3, {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}), nullptr);
    KovraArray* normals = PalvoEngine_Mesh_get_normals(mesh, nullptr);
    ASSERT_EQ(Length(normals), 3u);
    EXPECT_EQ(LoadElement<PalvoEngine_Vector3>(normals, 1).y, 1.0f);
    // These setters report a refusal in the log and do not raise, so an empty log is the proof
    // that each argument was accepted.
    EXPECT_TRUE(LoggedErrors().empty());
}

// Clear() is Clear(true): both keep the vertex layout; Clear(false) drops it.
TEST_F(ManagedMeshes, ClearKeepsTheLayoutLikeClearTrue)
{
    // The argument selects the call: 0 is the form without a parameter, 1 is Clear(true) and 2 is
    // Clear(false). Each run builds a mesh of its own, so no result depends on an earlier clear.
    const auto cleared = [](int how) {
        Mesh* native = NativeMesh("Cleared", 3);
        PalvoEngine_Mesh* mesh = Managed(native);
        // Adds a second channel, so that keeping the layout means more than keeping the positions.
        PalvoEngine_Mesh_set_uv(mesh, ValueArray<PalvoEngine_Vector2>(kovra::ids::kType_PalvoEngine_Vector2, {{0, 0}, {1, 0}, {0, 1}}), nullptr);
        if (how == 0)
            PalvoEngine_Mesh_Clear_0(mesh, nullptr);
        else
            PalvoEngine_Mesh_Clear_Boolean(mesh, how == 1, nullptr);
        // The vertex count shows that the data is gone and the channel mask shows what is left of
        // the layout, so the two effects are told apart.
        return std::vector<uint32_t>{native->GetVertexCount(), native->GetChannelMask()};
    };
    // Bit n of the mask stands for channel n. Positions are channel 0 and the first texture
    // coordinates channel 3, which gives 1 + 8 = 9.
    const uint32_t positionsAndUV = 1u | (1u << 3);
    EXPECT_EQ(cleared(0), (std::vector<uint32_t>{0, positionsAndUV}));
    EXPECT_EQ(cleared(1), (std::vector<uint32_t>{0, positionsAndUV}));
    EXPECT_EQ(cleared(2), (std::vector<uint32_t>{0, 0}));
}

// Channel 1 with three items in a list of capacity 8: two components and three elements go to the
// engine, which makes the second texture coordinates. A null list is extracted, then raises.
TEST_F(ManagedMeshes, SetUVsPassesTwoComponentsAndTheListsCount)
{
    Mesh* native = NativeMesh("Uvs", 3);
    PalvoEngine_Mesh* mesh = Managed(native);
    // The backing array has eight slots but only three hold items. Passing the array's length as
    // the count would give 8, which does not fit the mesh's three vertices.
    Vector2List* list = NewVector2List(8, {{0.25f, 0.5f}, {1, 0}, {0, 1}});
    // The test means nothing if capacity and count are equal, so this condition is asserted before
    // the call.
    ASSERT_EQ(System_Collections_Generic_List_1_PalvoEngine_Vector2_get_Capacity(list, nullptr), 8);
    // The record is shared with the other tests, and one call exactly is expected next.
    s_UVCalls.clear();
    PalvoEngine_Mesh_SetUVs(mesh, 1, list, nullptr);
    ASSERT_EQ(s_UVCalls.size(), 1u);
    // The engine gets the list's own backing array and not a trimmed copy, which is why the count
    // has to travel with it.
    EXPECT_EQ(s_UVCalls[0].array, reinterpret_cast<System_Array*>(list->_items));
    EXPECT_EQ((std::vector<int32_t>{s_UVCalls[0].channel, s_UVCalls[0].dimension, s_UVCalls[0].count}), (std::vector<int32_t>{1, 2, 3}));
    // Texture coordinate set n is stored in vertex channel 3 + n, so set 1 is channel 4.
    EXPECT_EQ(native->GetVertexData().GetChannel(4).dimension, 2);
    KovraArray* uv2 = PalvoEngine_Mesh_get_uv2(mesh, nullptr);
    ASSERT_EQ(Length(uv2), 3u);
    EXPECT_EQ(LoadElement<PalvoEngine_Vector2>(uv2, 0).x, 0.25f);
    EXPECT_TRUE(LoggedErrors().empty());

    s_UVCalls.clear();
    // The record is cleared just before and must still be empty afterwards: the raise happens
    // before the engine's call is reached.
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_Mesh_SetUVs(mesh, 0, nullptr, nullptr); }).className, "NullReferenceException");
    EXPECT_TRUE(s_UVCalls.empty());
    // Extraction takes a null list and answers null, which leaves the raise above to a later step
    // of SetUVs.
    EXPECT_EQ(PalvoEngine_Mesh_ExtractListData(nullptr, nullptr), nullptr);
}

// Dimensions 2 to 4 make the channel with that many components; 1 and 5 change nothing; a null
// array removes it, as set_uv(null) removes the first set. A readable mesh without texture
// coordinates answers an empty array and logs nothing.
TEST_F(ManagedMeshes, TextureCoordinateChannelsFollowTheirDimension)
{
    // Two vertices, so that the six floats below make exactly one set of three components for
    // each.
    Mesh* native = NativeMesh("Dims", 2);
    PalvoEngine_Mesh* mesh = Managed(native);
    EXPECT_EQ(Length(PalvoEngine_Mesh_get_uv(mesh, nullptr)), 0u);
    KovraArray* floats = ValueArray<PalvoEngine_Vector3>(kovra::ids::kType_PalvoEngine_Vector3, {{1, 2, 3}, {4, 5, 6}});
    for (int32_t dimension : {1, 5})
    {
        // Set 2 belongs to channel 5. Both dimensions are turned down without a message, which the
        // empty log at the end of the test confirms.
        PalvoEngine_Mesh_SetUVsInternal(mesh, reinterpret_cast<System_Array*>(floats), 2, dimension, 2, nullptr);
        EXPECT_FALSE(native->GetVertexData().HasChannel(5)) << dimension;
    }
    // Two vertices with three components use 2 * 3 = 6 floats, just what the array holds.
    PalvoEngine_Mesh_SetUVsInternal(mesh, reinterpret_cast<System_Array*>(floats), 2, 3, 2, nullptr);
    ASSERT_TRUE(native->GetVertexData().HasChannel(5));
    EXPECT_EQ(native->GetVertexData().GetChannel(5).dimension, 3);
    float back[6] = {};
    // The buffer must have room for the vertex count times the components asked for, here 2 * 3 =
    // 6. Reading all six back also shows that the third component is not dropped.
    native->GetUVs(2, back, 3);
    EXPECT_EQ(std::vector<float>(back, back + 6), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    // A null array goes together with a count of 0. The dimension of 3 is valid by itself, so it
    // is the missing array that removes the channel.
    PalvoEngine_Mesh_SetUVsInternal(mesh, nullptr, 2, 3, 0, nullptr);
    EXPECT_FALSE(native->GetVertexData().HasChannel(5));

    // The channel is made first and asserted, since otherwise its absence after the null would
    // prove nothing.
    PalvoEngine_Mesh_set_uv(mesh, ValueArray<PalvoEngine_Vector2>(kovra::ids::kType_PalvoEngine_Vector2, {{0, 0}, {1, 1}}), nullptr);
    ASSERT_TRUE(native->GetVertexData().HasChannel(3));
    PalvoEngine_Mesh_set_uv(mesh, nullptr, nullptr);
    EXPECT_FALSE(native->GetVertexData().HasChannel(3));
    EXPECT_EQ(Length(PalvoEngine_Mesh_get_uv(mesh, nullptr)), 0u);
    EXPECT_TRUE(LoggedErrors().empty());
}

// Every checked getter of a mesh that is not readable logs its message once and answers an empty
// array, never null; the setters change nothing.
TEST_F(ManagedMeshes, AnUnreadableMeshIsRefusedWithOneMessagePerCall)
{
    Mesh* native = NativeMesh("Locked", 3);
    // Locked only after the vertices are in, so the empty answers below cannot come from an empty
    // mesh.
    native->SetIsReadable(false);
    PalvoEngine_Mesh* mesh = Managed(native);
    struct Getter
    {
        // Lambdas without captures convert to this pointer type, so the table can drop the
        // trailing argument that each generated getter takes.
        KovraArray* (*call)(PalvoEngine_Mesh*);
        const char* message;
    };
    // The messages do not follow the getters' names one to one: uv and uv2 both say uv, colors32
    // says colors, and GetIndices names the call itself.
    const Getter getters[] = {
        {[](PalvoEngine_Mesh* m) { return PalvoEngine_Mesh_get_vertices(m, nullptr); }, "Not allowed to access vertices on mesh 'Locked'"},
        {[](PalvoEngine_Mesh* m) { return PalvoEngine_Mesh_get_normals(m, nullptr); }, "Not allowed to access normals on mesh 'Locked'"},
        {[](PalvoEngine_Mesh* m) { return PalvoEngine_Mesh_get_tangents(m, nullptr); }, "Not allowed to access tangents on mesh 'Locked'"},
        {[](PalvoEngine_Mesh* m) { return PalvoEngine_Mesh_get_uv(m, nullptr); }, "Not allowed to access uv on mesh 'Locked'"},
        {[](PalvoEngine_Mesh* m) { return PalvoEngine_Mesh_get_uv2(m, nullptr); }, "Not allowed to access uv on mesh 'Locked'"},
        {[](PalvoEngine_Mesh* m) { return PalvoEngine_Mesh_get_colors32(m, nullptr); }, "Not allowed to access colors on mesh 'Locked'"},
        {[](PalvoEngine_Mesh* m) { return PalvoEngine_Mesh_get_triangles(m, nullptr); }, "Not allowed to access triangles on mesh 'Locked'"},
        {[](PalvoEngine_Mesh* m) { return PalvoEngine_Mesh_GetIndices(m, 0, nullptr); }, "Not allowed to call GetIndices() on mesh 'Locked'"},
    };
    for (const Getter& g : getters)
    {
        // Cleared before each getter, so the comparison covers this call only and a message logged
        // twice would fail it.
        LoggedLines().clear();
        EXPECT_EQ(Length(g.call(mesh)), 0u) << g.message;
        EXPECT_EQ(LoggedErrors(), std::vector<std::string>{g.message});
    }
    LoggedLines().clear();
    // A single vertex differs from the three already stored, so the count checked at the end would
    // become 1 if either setter got through.
    PalvoEngine_Mesh_set_vertices(mesh, ValueArray<PalvoEngine_Vector3>(kovra::ids::kType_PalvoEngine_Vector3, {{9, 9, 9}}), nullptr);
    PalvoEngine_Mesh_SetVertices(mesh, NewVector3List({{9, 9, 9}}), nullptr);
    PalvoEngine_Mesh_RecalculateBounds(mesh, nullptr);
    // One line for each of the three calls, in call order. The array form and the list form of the
    // vertex setter share the same message.
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{"Not allowed to access vertices on mesh 'Locked'", "Not allowed to access vertices on mesh 'Locked'",
                                                         "Not allowed to call RecalculateBounds() on mesh 'Locked'"}));
    EXPECT_EQ(native->GetVertexCount(), 3u);
}

// The mesh's own checks answer lengths and indices that do not fit, and nothing outside an
// argument's elements is read: a list whose size field runs past its items array gives only the
// items, an array shorter than the count asked for is refused.
TEST_F(ManagedMeshes, WrongLengthsAndIndicesAreRefusedWithinTheirBuffers)
{
    Mesh* native = NativeMesh("Checked", 3);
    PalvoEngine_Mesh* mesh = Managed(native);
    // One normal for three vertices. The refused array makes no channel, as the check of channel 1
    // shows below.
    PalvoEngine_Mesh_set_normals(mesh, ValueArray<PalvoEngine_Vector3>(kovra::ids::kType_PalvoEngine_Vector3, {{0, 0, 1}}), nullptr);
    // With three vertices the valid indices are 0 to 2. This call goes past the upper end and the
    // next one below the lower end.
    PalvoEngine_Mesh_set_triangles(mesh, ValueArray<int32_t>(kovra::ids::kType_System_Int32, {0, 1, 7}), nullptr);
    PalvoEngine_Mesh_set_triangles(mesh, ValueArray<int32_t>(kovra::ids::kType_System_Int32, {0, 1, -1}), nullptr);
    // Both indices are valid here, so only the count can be at fault: 2 is not a multiple of 3.
    PalvoEngine_Mesh_set_triangles(mesh, ValueArray<int32_t>(kovra::ids::kType_System_Int32, {0, 1}), nullptr);
    KovraArray* two = ValueArray<PalvoEngine_Vector2>(kovra::ids::kType_PalvoEngine_Vector2, {{0, 0}, {1, 1}});
    // The count of 3 does fit the mesh, but it needs 3 * 2 = 6 floats and the array has 4. Only a
    // check against the array's real length can refuse this one.
    PalvoEngine_Mesh_SetUVsInternal(mesh, reinterpret_cast<System_Array*>(two), 0, 2, 3, nullptr);
    // Two items with four components need eight floats, again more than the four present, and a
    // count of 2 does not fit three vertices either.
    PalvoEngine_Mesh_SetUVsInternal(mesh, reinterpret_cast<System_Array*>(two), 0, 4, 2, nullptr);
    // The whole log is compared in the order of the six calls, so a missing, extra or swapped
    // message fails as well.
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{
                                  "Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
                                  "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 3",
                                  "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 3",
                                  "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
                                  "Mesh.uv is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
                                  "Mesh.uv is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
                              }));
    // Channel 1 holds the normals and channel 3 the first texture coordinates. Neither may exist
    // after a refusal, not even empty.
    EXPECT_FALSE(native->GetVertexData().HasChannel(1));
    EXPECT_FALSE(native->GetVertexData().HasChannel(3));
    // All three triangle calls were refused, so submesh 0 exists without indices and answers an
    // empty array.
    EXPECT_EQ(Length(PalvoEngine_Mesh_GetIndices(mesh, 0, nullptr)), 0u);

    // A list claiming 100 items: the engine gets what its items array holds, no more.
    Vector3List* list = NewVector3List({{5, 5, 5}, {6, 6, 6}});
    // Written straight into the field, because the list's own methods would keep the size within
    // its array.
    list->_size = 100;
    LoggedLines().clear();
    PalvoEngine_Mesh_SetVertices(mesh, list, nullptr);
    // The count is the full length of the backing array: neither the claimed 100 nor necessarily
    // the two items added, since spare slots count as well.
    EXPECT_EQ(native->GetVertexCount(), list->_items->length);

    LoggedLines().clear();
    // An index past the submeshes is logged and answered with an empty array, so a script gets
    // neither null nor an exception.
    KovraArray* none = PalvoEngine_Mesh_GetIndices(mesh, 5, nullptr);
    EXPECT_EQ(Length(none), 0u);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Failed getting indices. Submesh index is out of bounds."});
}

// The filter's own mesh is made once and kept as its mesh; the shared mesh is set by reference.
TEST_F(ManagedMeshes, TheFiltersOwnMeshIsACopyMadeOnce)
{
    // The component names are a variable argument list, and the final null pointer ends it.
    Palvo::GameObject* go = CreateGameObject("Shown", "Transform", "MeshFilter", nullptr);
    auto* filter = static_cast<MeshFilter*>(go->FindComponentOfExactClass(MeshFilter::kClassID));
    auto* managed = Wrapper<PalvoEngine_MeshFilter>(filter);
    EXPECT_EQ(PalvoEngine_MeshFilter_get_sharedMesh(managed, nullptr), nullptr);
    Mesh* shared = NativeMesh("Shared", 3);
    PalvoEngine_MeshFilter_set_sharedMesh(managed, Managed(shared), nullptr);
    // The filter stores the mesh's instance id and not a pointer, so that is what is compared.
    EXPECT_EQ(filter->GetSharedMesh(), shared->GetInstanceID());
    EXPECT_EQ(PalvoEngine_MeshFilter_get_sharedMesh(managed, nullptr), Managed(shared));

    // This read changes state: the filter had only a shared mesh, and asking for its own one makes
    // a copy and stores it.
    PalvoEngine_Mesh* own = PalvoEngine_MeshFilter_get_mesh(managed, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, Managed(shared));
    // The second read must not copy again, or each access from a script would leave one more mesh
    // behind.
    EXPECT_EQ(PalvoEngine_MeshFilter_get_mesh(managed, nullptr), own);
    // The copy has taken the place of the shared mesh in the filter, so both getters agree from
    // here on. The original mesh is no longer what the filter refers to.
    EXPECT_EQ(PalvoEngine_MeshFilter_get_sharedMesh(managed, nullptr), own);
    // The copy's name is the original's with a suffix. For meshes that is a bare word, while the
    // copied material further down has it in parentheses.
    EXPECT_EQ(Text(PalvoEngine_Object_get_name(own, nullptr)), "Shared Instance");
    EXPECT_EQ(Length(PalvoEngine_Mesh_get_vertices(own, nullptr)), 3u);

    // Null is stored as instance id 0, the same state that a filter without a mesh is in.
    PalvoEngine_MeshFilter_set_mesh(managed, nullptr, nullptr);
    EXPECT_EQ(filter->GetSharedMesh(), 0);
}

// Renderer tests build materials and renderers here and look at the engine's own material list, so
// a managed setter is not checked through a managed getter.
class ManagedRenderers : public EngineApiTest
{
protected:
    // The name matters where a copy is checked, because the copy's name is derived from it.
    static Material* NewMaterial(const char* name)
    {
        Material* material = Material::CreateMaterialObject(4, kMemBaseObject);
        material->SetName(name);
        return material;
    }
    // Reads ids without side effects, with 0 for an empty entry. The managed material getters
    // would not do here, as they replace entries with copies.
    static std::vector<int32_t> Entries(const Renderer& renderer)
    {
        std::vector<int32_t> ids;
        for (int i = 0; i < renderer.GetMaterialCount(); ++i)
            ids.push_back(renderer.GetMaterialID(i));
        return ids;
    }
    Renderer* NewRenderer()
    {
        Palvo::GameObject* go = CreateGameObject("Drawn", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        // The search is for the exact class MeshRenderer, and the result is then used through its
        // base class.
        return static_cast<Renderer*>(go->FindComponentOfExactClass(MeshRenderer::kClassID));
    }
};

// set_material and set_sharedMaterial replace the first entry and keep the rest; a renderer
// without entries gets one.
TEST_F(ManagedRenderers, SettingTheMaterialReplacesOnlyTheFirstEntry)
{
    Material* a = NewMaterial("A");
    Material* b = NewMaterial("B");
    Material* c = NewMaterial("C");
    Material* d = NewMaterial("D");
    // Both setters have the same signature, so their addresses fit in one list and go through the
    // same checks.
    for (auto set : {&PalvoEngine_Renderer_set_material, &PalvoEngine_Renderer_set_sharedMaterial})
    {
        Renderer* renderer = NewRenderer();
        // The list has to have its three entries before they can be filled by index.
        renderer->SetMaterialCount(3);
        for (int i = 0; i < 3; ++i)
            renderer->SetMaterial(PPtr<Material>(i == 0 ? a : i == 1 ? b : c), i);
        set(Wrapper<PalvoEngine_Renderer>(renderer), Wrapper<PalvoEngine_Material>(d), nullptr);
        // The first entry is the id of D itself, so neither setter makes a copy of the material it
        // is given.
        EXPECT_EQ(Entries(*renderer), (std::vector<int32_t>{d->GetInstanceID(), b->GetInstanceID(), c->GetInstanceID()}));

        Renderer* empty = NewRenderer();
        // The count is set to 0 explicitly, so the case does not depend on how many entries a new
        // renderer starts with.
        empty->SetMaterialCount(0);
        set(Wrapper<PalvoEngine_Renderer>(empty), Wrapper<PalvoEngine_Material>(a), nullptr);
        EXPECT_EQ(Entries(*empty), (std::vector<int32_t>{a->GetInstanceID()}));
        set(Wrapper<PalvoEngine_Renderer>(empty), nullptr, nullptr);
        // Null empties the entry but does not remove it: the list still has length 1.
        EXPECT_EQ(Entries(*empty), (std::vector<int32_t>{0}));
    }
}

// The shared list takes the array's length; a destroyed material is an empty entry; a null array
// raises with its message. The materials getter gives each entry's own copy.
TEST_F(ManagedRenderers, SharedMaterialsKeepOnlyLiveMaterials)
{
    Renderer* renderer = NewRenderer();
    PalvoEngine_Renderer* managed = Wrapper<PalvoEngine_Renderer>(renderer);
    Material* kept = NewMaterial("Kept");
    Material* gone = NewMaterial("Gone");
    // The wrapper has to be fetched while the engine material is still alive. After the next line
    // only the managed object is left, which is the case under test.
    PalvoEngine_Material* goneWrapper = Wrapper<PalvoEngine_Material>(gone);
    DestroyObjectLowLevel(gone);
    // Three slots for three cases: a live material, a destroyed one, and the last slot, which is
    // not written and stays null.
    KovraArray* array = NewArray(ClassOf(kovra::ids::kType_PalvoEngine_Material), 3);
    StoreReference(array, 0, reinterpret_cast<KovraObject*>(Wrapper<PalvoEngine_Material>(kept)));
    StoreReference(array, 1, reinterpret_cast<KovraObject*>(goneWrapper));
    PalvoEngine_Renderer_set_sharedMaterials(managed, array, nullptr);
    // The destroyed material and the null both become 0 in their own positions, so entries are not
    // closed up and the length stays 3.
    EXPECT_EQ(Entries(*renderer), (std::vector<int32_t>{kept->GetInstanceID(), 0, 0}));
    EXPECT_EQ(RaisedText([&] { PalvoEngine_Renderer_set_sharedMaterials(managed, nullptr, nullptr); }),
              "NullReferenceException: material array is null");

    // Three elements again, so the refused null array above has not touched the list.
    KovraArray* materials = PalvoEngine_Renderer_get_materials(managed, nullptr);
    ASSERT_EQ(Length(materials), 3u);
    auto* own = LoadElement<PalvoEngine_Material*>(materials, 0);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, Wrapper<PalvoEngine_Material>(kept));
    EXPECT_EQ(Text(PalvoEngine_Object_get_name(own, nullptr)), "Kept (Instance)");
    // The single getter returns the copy that the list getter made, so entry 0 is copied once
    // however it is read.
    EXPECT_EQ(PalvoEngine_Renderer_get_material(managed, nullptr), own);
    // The copy's id has been written into the renderer, which now refers to the copy and no longer
    // to the material it was given.
    EXPECT_EQ(renderer->GetMaterialID(0), own->m_InstanceID);
}

// Enabling goes to the renderer; sorting reads its stored layer id and its order widened with
// its sign; layer values are relative to the default layer, 0 for an unknown id.
TEST_F(ManagedRenderers, EnablingAndSorting)
{
    Renderer* renderer = NewRenderer();
    PalvoEngine_Renderer* managed = Wrapper<PalvoEngine_Renderer>(renderer);
    // Switched off and then on again, so a setter that ignored its argument would fail one of the
    // two checks.
    PalvoEngine_Renderer_set_enabled(managed, false, nullptr);
    EXPECT_FALSE(renderer->GetEnabled());
    PalvoEngine_Renderer_set_enabled(managed, true, nullptr);
    EXPECT_TRUE(renderer->GetEnabled());

    // The new layer follows the default one in the list, which puts it one step above: id 9 gets
    // value 1.
    tags->GetSortingLayersForLoading().push_back(SortingLayerEntry{"Front", 9});
    renderer->SetSortingLayerID(9);
    // The order is negative on purpose of the check below: widened without its sign, -3 would come
    // back as a large positive number.
    renderer->SetSorting(1, -3);
    EXPECT_EQ(PalvoEngine_Renderer_get_sortingLayerID(managed, nullptr), 9);
    EXPECT_EQ(PalvoEngine_Renderer_get_sortingOrder(managed, nullptr), -3);
    // Id 0 is the default layer and 42 is not in the list. Both give 0, so the value alone does
    // not tell an unknown layer from the default.
    const std::pair<int32_t, int32_t> values[] = {{9, 1}, {0, 0}, {42, 0}};
    for (const auto& [id, value] : values)
        EXPECT_EQ(PalvoEngine_SortingLayer_GetLayerValueFromID(id, nullptr), value) << id;
}
}
