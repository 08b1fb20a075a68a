// Hand-written translated code of the mesh family beyond its internal calls and struct forms: the
// mesh's constructor and its list forms, which hand the list object itself to the engine.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

// ---- Mesh ----------------------------------------------------------------------------------------

// : base() { Internal_Create(this); }
void PalvoEngine_Mesh__ctor(PalvoEngine_Mesh* __this, const KovraMethodInfo*)
{
    PalvoEngine_Object__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Object__ctor));
    PalvoEngine_Mesh_Internal_Create(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Mesh_Internal_Create));
}

// Clear(true): the vertex layout is kept.
void PalvoEngine_Mesh_Clear_0(PalvoEngine_Mesh* __this, const KovraMethodInfo*)
{
    PalvoEngine_Mesh_Clear_Boolean(__this, true, MethodOf(kovra::ids::kMethod_PalvoEngine_Mesh_Clear_Boolean));
}

void PalvoEngine_Mesh_SetVertices(PalvoEngine_Mesh* __this, System_Collections_Generic_List_1_PalvoEngine_Vector3* inVertices, const KovraMethodInfo*)
{
    PalvoEngine_Mesh_SetVerticesInternal(__this, inVertices, MethodOf(kovra::ids::kMethod_PalvoEngine_Mesh_SetVerticesInternal));
}

void PalvoEngine_Mesh_SetNormals(PalvoEngine_Mesh* __this, System_Collections_Generic_List_1_PalvoEngine_Vector3* inNormals, const KovraMethodInfo*)
{
    PalvoEngine_Mesh_SetNormalsInternal(__this, inNormals, MethodOf(kovra::ids::kMethod_PalvoEngine_Mesh_SetNormalsInternal));
}

void PalvoEngine_Mesh_SetTangents(PalvoEngine_Mesh* __this, System_Collections_Generic_List_1_PalvoEngine_Vector4* inTangents, const KovraMethodInfo*)
{
    PalvoEngine_Mesh_SetTangentsInternal(__this, inTangents, MethodOf(kovra::ids::kMethod_PalvoEngine_Mesh_SetTangentsInternal));
}

void PalvoEngine_Mesh_SetColors(PalvoEngine_Mesh* __this, System_Collections_Generic_List_1_PalvoEngine_Color32* inColors, const KovraMethodInfo*)
{
    PalvoEngine_Mesh_SetColors32Internal(__this, inColors, MethodOf(kovra::ids::kMethod_PalvoEngine_Mesh_SetColors32Internal));
}

void PalvoEngine_Mesh_SetTriangles(PalvoEngine_Mesh* __this, System_Collections_Generic_List_1_System_Int32* inTriangles, int32_t submesh,
                                   const KovraMethodInfo*)
{
    PalvoEngine_Mesh_SetTrianglesInternal(__this, inTriangles, submesh, MethodOf(kovra::ids::kMethod_PalvoEngine_Mesh_SetTrianglesInternal));
}

// SetUVsInternal(ExtractListData(uvs), channel, 2, uvs.Count): a null list is extracted first and
// raises when its count is read.
void PalvoEngine_Mesh_SetUVs(PalvoEngine_Mesh* __this, int32_t channel, System_Collections_Generic_List_1_PalvoEngine_Vector2* uvs, const KovraMethodInfo*)
{
    System_Array* items = PalvoEngine_Mesh_ExtractListData(uvs, MethodOf(kovra::ids::kMethod_PalvoEngine_Mesh_ExtractListData));
    const int32_t count =
        System_Collections_Generic_List_1_PalvoEngine_Vector2_get_Count(uvs, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_Vector2_get_Count));
    PalvoEngine_Mesh_SetUVsInternal(__this, items, channel, 2, count, MethodOf(kovra::ids::kMethod_PalvoEngine_Mesh_SetUVsInternal));
}

// ---- MeshFilter, Renderer, MeshRenderer ------------------------------------------------------------

void PalvoEngine_MeshFilter__ctor(PalvoEngine_MeshFilter* __this, const KovraMethodInfo*)
{
    PalvoEngine_Component__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Component__ctor));
}

void PalvoEngine_Renderer__ctor(PalvoEngine_Renderer* __this, const KovraMethodInfo*)
{
    PalvoEngine_Component__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Component__ctor));
}

void PalvoEngine_MeshRenderer__ctor(PalvoEngine_MeshRenderer* __this, const KovraMethodInfo*)
{
    PalvoEngine_Renderer__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Renderer__ctor));
}

void PalvoEngine_SpriteRenderer__ctor(PalvoEngine_SpriteRenderer* __this, const KovraMethodInfo*)
{
    PalvoEngine_Renderer__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Renderer__ctor));
}
