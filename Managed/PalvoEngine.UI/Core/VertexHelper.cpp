// Hand-written translated code of the vertex helper: seven pooled lists, filled vertex by vertex
// or by the canvas renderer's bulk stream conversions, and copied into an engine mesh.
// Calls of code that is not shared pass no method record: this runs per element every frame.
#include "Managed/PalvoEngine.UI/Core/UICode.h"

using namespace kovra::vm::translated;
using namespace palvo_ui;

namespace
{
using Helper = PalvoEngine_UI_VertexHelper;
using Vector3s = System_Collections_Generic_List_1_PalvoEngine_Vector3;
using Vector2s = System_Collections_Generic_List_1_PalvoEngine_Vector2;
using Vector4s = System_Collections_Generic_List_1_PalvoEngine_Vector4;
using Colors = System_Collections_Generic_List_1_PalvoEngine_Color32;
using Ints = System_Collections_Generic_List_1_System_Int32;
using Vertices = System_Collections_Generic_List_1_PalvoEngine_UIVertex;

// The list instances' accessors under one name each.
#define PALVO_UI_LIST_OPS(L, I, T)                                                                                                   \
    [[maybe_unused]] int32_t Count(L* l) { return System_Collections_Generic_List_1_##I##_get_Count(l, nullptr); } \
    [[maybe_unused]] void Add(L* l, T v) { System_Collections_Generic_List_1_##I##_Add(l, v, nullptr); } \
    [[maybe_unused]] T Get(L* l, int32_t i) { return System_Collections_Generic_List_1_##I##_get_Item(l, i, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_##I##_get_Item)); } \
    [[maybe_unused]] void Put(L* l, int32_t i, T v) { System_Collections_Generic_List_1_##I##_set_Item(l, i, v, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_##I##_set_Item)); } \
    [[maybe_unused]] void Empty(L* l) { System_Collections_Generic_List_1_##I##_Clear(l, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_##I##_Clear)); }

// Each line makes overloads of Count, Add, Get, Put and Empty for one list type, and the compiler
// picks by the type of the list pointer. That lets the code below treat positions, colours and
// indices alike. A new element type needs a line here before these names accept its list.
PALVO_UI_LIST_OPS(Vector3s, PalvoEngine_Vector3, PalvoEngine_Vector3)
PALVO_UI_LIST_OPS(Vector2s, PalvoEngine_Vector2, PalvoEngine_Vector2)
PALVO_UI_LIST_OPS(Vector4s, PalvoEngine_Vector4, PalvoEngine_Vector4)
PALVO_UI_LIST_OPS(Colors, PalvoEngine_Color32, PalvoEngine_Color32)
PALVO_UI_LIST_OPS(Ints, System_Int32, int32_t)

PalvoEngine_UI_VertexHelper_StaticFields* Statics()
{
    return StaticFields<PalvoEngine_UI_VertexHelper_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_UI_VertexHelper));
}

// Takes the seven lists from the pools, where they were cleared on release, so a new helper starts
// empty. The helper holds them until Dispose gives them back; one that is not disposed keeps its
// lists out of the pools.
void TakeLists(Helper* h)
{
    h->m_Positions = PalvoEngine_UI_ListPool_1_PalvoEngine_Vector3_Get(nullptr);
    h->m_Colors = PalvoEngine_UI_ListPool_1_PalvoEngine_Color32_Get(nullptr);
    h->m_Uv0S = PalvoEngine_UI_ListPool_1_PalvoEngine_Vector2_Get(nullptr);
    // Both UV channels draw from the same pool, but the first list has already been taken off its
    // stack, so the second call yields a different one.
    h->m_Uv1S = PalvoEngine_UI_ListPool_1_PalvoEngine_Vector2_Get(nullptr);
    h->m_Normals = PalvoEngine_UI_ListPool_1_PalvoEngine_Vector3_Get(nullptr);
    h->m_Tangents = PalvoEngine_UI_ListPool_1_PalvoEngine_Vector4_Get(nullptr);
    h->m_Indices = PalvoEngine_UI_ListPool_1_System_Int32_Get(nullptr);
}
}

void PalvoEngine_UI_VertexHelper__cctor(const KovraMethodInfo*)
{
    // Defaults for vertices added without lighting data: the tangent runs along x and the normal
    // along negative z. The short AddVert overload reads them for each vertex it adds.
    Statics()->s_DefaultTangent = PalvoEngine_Vector4{1.0f, 0.0f, 0.0f, -1.0f};
    Statics()->s_DefaultNormal = PalvoEngine_Vector3{0.0f, 0.0f, -1.0f};
}

void PalvoEngine_UI_VertexHelper__ctor_0(Helper* __this, const KovraMethodInfo*)
{
    // The null test comes before the lists are taken, so a null helper does not draw any out of
    // the pools.
    TakeLists(NullCheck(__this));
    System_Object__ctor(__this, nullptr);
}

// A channel the mesh lacks leaves its list empty, so the lists may differ in length.
void PalvoEngine_UI_VertexHelper__ctor_Mesh(Helper* __this, PalvoEngine_Mesh* m, const KovraMethodInfo*)
{
    TakeLists(NullCheck(__this));
    System_Object__ctor(__this, nullptr);
    KovraArray* a = PalvoEngine_Mesh_get_vertices(NullCheck(m), nullptr);
    // The test of a in the condition ends the loop at once for a null array, so a missing channel
    // is passed over without raising. The same pattern serves the other channels.
    for (uint32_t i = 0; a && i < a->length; ++i) Add(__this->m_Positions, LoadElement<PalvoEngine_Vector3>(a, i));
    a = PalvoEngine_Mesh_get_colors32(m, nullptr);
    for (uint32_t i = 0; a && i < a->length; ++i) Add(__this->m_Colors, LoadElement<PalvoEngine_Color32>(a, i));
    a = PalvoEngine_Mesh_get_uv(m, nullptr);
    for (uint32_t i = 0; a && i < a->length; ++i) Add(__this->m_Uv0S, LoadElement<PalvoEngine_Vector2>(a, i));
    a = PalvoEngine_Mesh_get_uv2(m, nullptr);
    for (uint32_t i = 0; a && i < a->length; ++i) Add(__this->m_Uv1S, LoadElement<PalvoEngine_Vector2>(a, i));
    a = PalvoEngine_Mesh_get_normals(m, nullptr);
    for (uint32_t i = 0; a && i < a->length; ++i) Add(__this->m_Normals, LoadElement<PalvoEngine_Vector3>(a, i));
    a = PalvoEngine_Mesh_get_tangents(m, nullptr);
    for (uint32_t i = 0; a && i < a->length; ++i) Add(__this->m_Tangents, LoadElement<PalvoEngine_Vector4>(a, i));
    // Only submesh 0 is read. Its indices are copied as they stand, which is right because the
    // helper was empty and the vertices kept their positions.
    a = PalvoEngine_Mesh_GetIndices(m, 0, nullptr);
    for (uint32_t i = 0; a && i < a->length; ++i) Add(__this->m_Indices, LoadElement<int32_t>(a, i));
}

void PalvoEngine_UI_VertexHelper_Clear(Helper* __this, const KovraMethodInfo*)
{
    // Empties the lists but keeps them, so the helper can be filled again without going back to
    // the pools and with the capacity the lists have already grown to.
    Empty(NullCheck(__this)->m_Positions);
    Empty(__this->m_Colors);
    Empty(__this->m_Uv0S);
    Empty(__this->m_Uv1S);
    Empty(__this->m_Normals);
    Empty(__this->m_Tangents);
    Empty(__this->m_Indices);
}

int32_t PalvoEngine_UI_VertexHelper_get_currentVertCount(Helper* __this, const KovraMethodInfo*)
{
    // The position list stands for the vertex count. The AddVert methods add one entry to each of
    // the six vertex lists, so for vertices added that way the other five have the same length.
    return Count(NullCheck(__this)->m_Positions);
}

int32_t PalvoEngine_UI_VertexHelper_get_currentIndexCount(Helper* __this, const KovraMethodInfo*)
{
    return Count(NullCheck(__this)->m_Indices);
}

void PalvoEngine_UI_VertexHelper_PopulateUIVertex(Helper* __this, PalvoEngine_UIVertex* vertex, int32_t i, const KovraMethodInfo*)
{
    // Gathers one vertex from the six parallel lists at the same index. Each list needs an entry
    // at i: a helper built from a mesh without, say, tangents has an empty list there, and reading
    // it raises even though the position exists.
    vertex->position = Get(NullCheck(__this)->m_Positions, i);
    vertex->color = Get(__this->m_Colors, i);
    vertex->uv0 = Get(__this->m_Uv0S, i);
    vertex->uv1 = Get(__this->m_Uv1S, i);
    vertex->normal = Get(__this->m_Normals, i);
    vertex->tangent = Get(__this->m_Tangents, i);
}

void PalvoEngine_UI_VertexHelper_SetUIVertex(Helper* __this, PalvoEngine_UIVertex vertex, int32_t i, const KovraMethodInfo*)
{
    // Replaces an existing vertex and does not append, so i must be below the current count.
    // Triangles refer to vertices by index and so follow the change with no update of their own.
    Put(NullCheck(__this)->m_Positions, i, vertex.position);
    Put(__this->m_Colors, i, vertex.color);
    Put(__this->m_Uv0S, i, vertex.uv0);
    Put(__this->m_Uv1S, i, vertex.uv1);
    Put(__this->m_Normals, i, vertex.normal);
    Put(__this->m_Tangents, i, vertex.tangent);
}

// The mesh is cleared first, so a refused helper leaves it empty.
void PalvoEngine_UI_VertexHelper_FillMesh(Helper* __this, PalvoEngine_Mesh* mesh, const KovraMethodInfo*)
{
    PalvoEngine_Mesh_Clear_0(NullCheck(mesh), nullptr);
    // The limit is exclusive: 64999 vertices pass, 65000 raise. The test comes before anything is
    // copied.
    if (Count(NullCheck(__this)->m_Positions) >= 65000) RaiseArgument(kovra::ids::kLiteral_UIVertexLimit);
    // Positions go in first, ahead of the other channels and the triangles that refer to them. The
    // lists are handed over whole, so their order here must match the order in which the vertices
    // were added.
    PalvoEngine_Mesh_SetVertices(mesh, __this->m_Positions, nullptr);
    PalvoEngine_Mesh_SetColors(mesh, __this->m_Colors, nullptr);
    // The number is the UV channel: the first list goes to channel 0 and the second to channel 1,
    // the same pairing the constructor uses when it reads uv and uv2.
    PalvoEngine_Mesh_SetUVs(mesh, 0, __this->m_Uv0S, nullptr);
    PalvoEngine_Mesh_SetUVs(mesh, 1, __this->m_Uv1S, nullptr);
    PalvoEngine_Mesh_SetNormals(mesh, __this->m_Normals, nullptr);
    PalvoEngine_Mesh_SetTangents(mesh, __this->m_Tangents, nullptr);
    PalvoEngine_Mesh_SetTriangles(mesh, __this->m_Indices, 0, nullptr);
    // Comes after the positions are set, as the bounds are worked out from them.
    PalvoEngine_Mesh_RecalculateBounds(mesh, nullptr);
}

void PalvoEngine_UI_VertexHelper_Dispose(Helper* __this, const KovraMethodInfo*)
{
    NullCheck(__this);
    // Each list goes back to the pool of its own element type, and that Release clears it first.
    // The order among the seven does not matter, as they are separate lists.
    PalvoEngine_UI_ListPool_1_PalvoEngine_Vector3_Release(__this->m_Positions, nullptr);
    PalvoEngine_UI_ListPool_1_PalvoEngine_Color32_Release(__this->m_Colors, nullptr);
    PalvoEngine_UI_ListPool_1_PalvoEngine_Vector2_Release(__this->m_Uv0S, nullptr);
    PalvoEngine_UI_ListPool_1_PalvoEngine_Vector2_Release(__this->m_Uv1S, nullptr);
    PalvoEngine_UI_ListPool_1_PalvoEngine_Vector3_Release(__this->m_Normals, nullptr);
    PalvoEngine_UI_ListPool_1_PalvoEngine_Vector4_Release(__this->m_Tangents, nullptr);
    PalvoEngine_UI_ListPool_1_System_Int32_Release(__this->m_Indices, nullptr);
    // The pools may give these lists to another holder straight away. Dropping the references
    // keeps this helper from writing into them, and it also means the helper cannot be filled
    // again after this call.
    __this->m_Positions = nullptr;
    __this->m_Colors = nullptr;
    __this->m_Uv0S = nullptr;
    __this->m_Uv1S = nullptr;
    __this->m_Normals = nullptr;
    __this->m_Tangents = nullptr;
    __this->m_Indices = nullptr;
}

void PalvoEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2_Vector2_Vector3_Vector4(Helper* __this, PalvoEngine_Vector3 position, PalvoEngine_Color32 color,
                                                                                         PalvoEngine_Vector2 uv0, PalvoEngine_Vector2 uv1, PalvoEngine_Vector3 normal,
                                                                                         PalvoEngine_Vector4 tangent, const KovraMethodInfo*)
{
    // The other AddVert forms end here. The six lists must grow together, because a vertex is
    // nothing more than the same index in each of them; adding to only some would pair later
    // positions with the wrong colours or UVs.
    Add(NullCheck(__this)->m_Positions, position);
    Add(__this->m_Colors, color);
    Add(__this->m_Uv0S, uv0);
    Add(__this->m_Uv1S, uv1);
    Add(__this->m_Normals, normal);
    Add(__this->m_Tangents, tangent);
}

void PalvoEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2(Helper* __this, PalvoEngine_Vector3 position, PalvoEngine_Color32 color, PalvoEngine_Vector2 uv0,
                                                                 const KovraMethodInfo*)
{
    PalvoEngine_UI_VertexHelper_StaticFields* statics = Statics();
    // The second UV is set to zero and the normal and tangent to the defaults. They are stored and
    // not left out, which keeps the six lists the same length.
    PalvoEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2_Vector2_Vector3_Vector4(__this, position, color, uv0, PalvoEngine_Vector2{0.0f, 0.0f}, statics->s_DefaultNormal,
                                                                                        statics->s_DefaultTangent, nullptr);
}

void PalvoEngine_UI_VertexHelper_AddVert_UIVertex(Helper* __this, PalvoEngine_UIVertex v, const KovraMethodInfo*)
{
    PalvoEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2_Vector2_Vector3_Vector4(__this, v.position, v.color, v.uv0, v.uv1, v.normal, v.tangent, nullptr);
}

void PalvoEngine_UI_VertexHelper_AddTriangle(Helper* __this, int32_t idx0, int32_t idx1, int32_t idx2, const KovraMethodInfo*)
{
    // Indices go in as given, three to a triangle, and are not compared with the vertex count.
    // They count from the helper's first vertex, so callers adding a shape usually read the
    // current vertex count first and offset from it, as the quad below does.
    Add(NullCheck(__this)->m_Indices, idx0);
    Add(__this->m_Indices, idx1);
    Add(__this->m_Indices, idx2);
}

// Records are added before any triangle: a short array raises after adding what it has.
void PalvoEngine_UI_VertexHelper_AddUIVertexQuad(Helper* __this, KovraArray* verts, const KovraMethodInfo*)
{
    // Read before the vertices are added, so it is the index of the quad's first corner. In a
    // helper that already holds 8 vertices, start is 8 and the triangles become 8, 9, 10 and 10,
    // 11, 8.
    int32_t start = PalvoEngine_UI_VertexHelper_get_currentVertCount(__this, nullptr);
    // Takes exactly the first four records; further ones in the array are ignored.
    for (int32_t i = 0; i < 4; ++i) PalvoEngine_UI_VertexHelper_AddVert_UIVertex(__this, LoadElement<PalvoEngine_UIVertex>(NullCheck(verts), i), nullptr);
    PalvoEngine_UI_VertexHelper_AddTriangle(__this, start, start + 1, start + 2, nullptr);
    // Shares the diagonal from corner 2 to corner 0 with the first triangle and goes round in the
    // same direction, so both halves face the same way. The corners must be given in order around
    // the edge.
    PalvoEngine_UI_VertexHelper_AddTriangle(__this, start + 2, start + 3, start, nullptr);
}

void PalvoEngine_UI_VertexHelper_AddUIVertexStream(Helper* __this, Vertices* verts, Ints* indices, const KovraMethodInfo*)
{
    NullCheck(__this);
    // Vertices and indices are independent, and either may be null to leave that part out.
    if (verts)
        PalvoEngine_CanvasRenderer_AddUIVertexStream(verts, __this->m_Positions, __this->m_Colors, __this->m_Uv0S, __this->m_Uv1S, __this->m_Normals, __this->m_Tangents,
                                                     nullptr);
    // The indices are copied unchanged, with nothing added for vertices already in the helper: an
    // index of 0 means the helper's first vertex, not the first of this stream.
    if (indices)
        for (int32_t i = 0; i < Count(indices); ++i) Add(__this->m_Indices, Get(indices, i));
}

void PalvoEngine_UI_VertexHelper_AddUIVertexTriangleStream(Helper* __this, Vertices* verts, const KovraMethodInfo*)
{
    // A null stream returns before the helper is tested, so that call does nothing even on a null
    // helper.
    if (!verts) return;
    NullCheck(__this);
    // Unlike AddUIVertexStream, this takes no indices from the caller: the helper's own index list
    // is passed along with the six vertex lists for the renderer to fill.
    PalvoEngine_CanvasRenderer_SplitUIVertexStreams(verts, __this->m_Positions, __this->m_Colors, __this->m_Uv0S, __this->m_Uv1S, __this->m_Normals, __this->m_Tangents,
                                                    __this->m_Indices, nullptr);
}

void PalvoEngine_UI_VertexHelper_GetUIVertexStream(Helper* __this, Vertices* stream, const KovraMethodInfo*)
{
    if (!stream) return;
    NullCheck(__this);
    // The reverse direction of the call above: the helper's lists are the source and the caller's
    // stream is the target. The caller keeps ownership of the stream.
    PalvoEngine_CanvasRenderer_CreateUIVertexStream(stream, __this->m_Positions, __this->m_Colors, __this->m_Uv0S, __this->m_Uv1S, __this->m_Normals, __this->m_Tangents,
                                                    __this->m_Indices, nullptr);
}
