// Hand-written translated code of the graphics probe, the device tests' drawing, the culling-group
// handlers and the mesh round trip.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Exception.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

namespace
{
System_Object* BoxFloat(float value)
{
    // String.Format takes an array of objects, so plain values are boxed first. The class given
    // here decides how the value is formatted, and it has to match the C++ type whose address is
    // passed.
    return As<System_Object>(Box(ClassOf(kovra::ids::kType_System_Single), &value));
}

System_Object* BoxInt(int32_t value)
{
    return As<System_Object>(Box(ClassOf(kovra::ids::kType_System_Int32), &value));
}

System_Object* BoxByte(uint8_t value)
{
    // Colour channels are boxed as Byte, not Int32, because the pointer refers to a single byte.
    return As<System_Object>(Box(ClassOf(kovra::ids::kType_System_Byte), &value));
}

System_Object* BoxBool(bool value)
{
    return As<System_Object>(Box(ClassOf(kovra::ids::kType_System_Boolean), &value));
}

KovraArray* Arguments(int32_t count)
{
    // The caller fills each slot with StoreReference. The count has to cover the highest
    // placeholder of the format: 8 gives slots 0 to 7.
    return NewArray(ClassOf(kovra::ids::kType_System_Object), count);
}

// Probe.Print(string.Format(format, args))
void PrintFormatted(int32_t format, KovraArray* args)
{
    // The format is a literal id, turned into the managed string here. Every formatted line of the
    // graphics probe is printed through this helper.
    System_String* text = System_String_Format(As<System_String>(Literal(format)), args, MethodOf(kovra::ids::kMethod_System_String_Format));
    ScriptTests_Probe_Print(text, MethodOf(kovra::ids::kMethod_ScriptTests_Probe_Print));
}

System_String* NameOf(PalvoEngine_Object* object)
{
    return PalvoEngine_Object_get_name(object, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_get_name));
}

bool NamesEqual(PalvoEngine_Object* object, int32_t literal)
{
    // Uses the managed string equality, which compares the characters, so two different string
    // objects with the same text match.
    return System_String_op_Equality(NameOf(object), As<System_String>(Literal(literal)), MethodOf(kovra::ids::kMethod_System_String_op_Equality));
}

PalvoEngine_Vector3 Vector3(float x, float y, float z)
{
    // Value types are constructed in place: the constructor gets the address of the local, and the
    // finished value is returned by value. Vector2, Color32 and Rect below work the same way.
    PalvoEngine_Vector3 v;
    PalvoEngine_Vector3__ctor_Single_Single_Single(&v, x, y, z, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3__ctor_Single_Single_Single));
    return v;
}

PalvoEngine_Vector2 Vector2(float x, float y)
{
    PalvoEngine_Vector2 v;
    PalvoEngine_Vector2__ctor(&v, x, y, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector2__ctor));
    return v;
}

PalvoEngine_Color32 Color32(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    PalvoEngine_Color32 c;
    PalvoEngine_Color32__ctor(&c, r, g, b, a, MethodOf(kovra::ids::kMethod_PalvoEngine_Color32__ctor));
    return c;
}

PalvoEngine_Rect Rect(float x, float y, float width, float height)
{
    PalvoEngine_Rect r;
    PalvoEngine_Rect__ctor_Single_Single_Single_Single(&r, x, y, width, height, MethodOf(kovra::ids::kMethod_PalvoEngine_Rect__ctor_Single_Single_Single_Single));
    return r;
}

// Allocates the object and gives it a typed pointer, but runs no constructor. Callers that need
// one, such as BuildQuad, call it themselves right afterwards.
template<class T>
T* NewOf(int32_t type)
{
    return As<T>(NewObject(type));
}

PalvoEngine_Component* AddComponent(PalvoEngine_GameObject* go, int32_t type)
{
    // The component comes back as the base type. Start casts it to the class it needs.
    return PalvoEngine_GameObject_AddComponent_Type(go, As<System_Type>(TypeObject(type)), MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_AddComponent_Type));
}

// new GL.Vertex(new Vector3(x, y, z))
void Vertex(float x, float y, float z)
{
    PalvoEngine_GL_Vertex(Vector3(x, y, z), MethodOf(kovra::ids::kMethod_PalvoEngine_GL_Vertex));
}

// Copies the whole render target into a new texture of the same size. ReadPixels is not told which
// target to read: it uses the active one, so callers must make the target active first and keep it
// active until this returns.
PalvoEngine_Texture2D* ReadBack(PalvoEngine_RenderTexture* target, int32_t format)
{
    using namespace kovra::ids;
    const int32_t width = PalvoEngine_RenderTexture_get_width(target, MethodOf(kMethod_PalvoEngine_RenderTexture_get_width));
    const int32_t height = PalvoEngine_RenderTexture_get_height(target, MethodOf(kMethod_PalvoEngine_RenderTexture_get_height));
    auto* texture = NewOf<PalvoEngine_Texture2D>(kType_PalvoEngine_Texture2D);
    PalvoEngine_Texture2D__ctor_Int32_Int32_TextureFormat_Boolean(texture, width, height, format, false,
                                                                 MethodOf(kMethod_PalvoEngine_Texture2D__ctor_Int32_Int32_TextureFormat_Boolean));
    // The rectangle starts at 0, 0 and spans the full width and height, so a 64 x 32 target fills
    // a 64 x 32 texture exactly.
    PalvoEngine_Texture2D_ReadPixels(texture, Rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)), 0, 0, false,
                                     MethodOf(kMethod_PalvoEngine_Texture2D_ReadPixels));
    return texture;
}

ScriptTests_CullingGroupHandlers_StaticFields* HandlerStatics()
{
    // Points at the class's shared static storage, so what one handler writes through it is seen
    // by the next.
    return StaticFields<ScriptTests_CullingGroupHandlers_StaticFields>(ClassOf(kovra::ids::kType_ScriptTests_CullingGroupHandlers));
}
}

// ---- GraphicsProbe ---------------------------------------------------------------------------

void ScriptTests_GraphicsProbe__ctor(ScriptTests_GraphicsProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// The quad (-5, -5, 0) to (5, 5, 0) from lists, texture coordinates 0 to 1, two triangles.
PalvoEngine_Mesh* ScriptTests_GraphicsProbe_BuildQuad(const KovraMethodInfo*)
{
    using namespace kovra::ids;
    auto* mesh = NewOf<PalvoEngine_Mesh>(kType_PalvoEngine_Mesh);
    PalvoEngine_Mesh__ctor(mesh, MethodOf(kMethod_PalvoEngine_Mesh__ctor));
    auto* vertices = NewOf<System_Collections_Generic_List_1_PalvoEngine_Vector3>(kType_System_Collections_Generic_List_1_PalvoEngine_Vector3);
    System_Collections_Generic_List_1_PalvoEngine_Vector3__ctor(vertices, MethodOf(kMethod_System_Collections_Generic_List_1_PalvoEngine_Vector3__ctor));
    auto* uvs = NewOf<System_Collections_Generic_List_1_PalvoEngine_Vector2>(kType_System_Collections_Generic_List_1_PalvoEngine_Vector2);
    System_Collections_Generic_List_1_PalvoEngine_Vector2__ctor(uvs, MethodOf(kMethod_System_Collections_Generic_List_1_PalvoEngine_Vector2__ctor));
    // The index is split into two bits: the low bit is the column u and the high bit the row v. So
    // 0 to 3 give (0, 0), (1, 0), (0, 1) and (1, 1).
    for (int32_t i = 0; i < 4; ++i)
    {
        const float u = static_cast<float>(i & 1), v = static_cast<float>(i >> 1);
        // Scales 0 and 1 to -5 and 5. For i = 2, u is 0 and v is 1, which gives the corner (-5, 5,
        // 0).
        System_Collections_Generic_List_1_PalvoEngine_Vector3_Add(vertices, Vector3(10.0f * u - 5.0f, 10.0f * v - 5.0f, 0.0f),
                                                                  MethodOf(kMethod_System_Collections_Generic_List_1_PalvoEngine_Vector3_Add));
        System_Collections_Generic_List_1_PalvoEngine_Vector2_Add(uvs, Vector2(u, v), MethodOf(kMethod_System_Collections_Generic_List_1_PalvoEngine_Vector2_Add));
    }
    auto* triangles = NewOf<System_Collections_Generic_List_1_System_Int32>(kType_System_Collections_Generic_List_1_System_Int32);
    System_Collections_Generic_List_1_System_Int32__ctor(triangles, MethodOf(kMethod_System_Collections_Generic_List_1_System_Int32__ctor));
    // Both triangles share the edge between corners 1 and 2 and have the same winding, with their
    // normals towards negative z. Start places the quad at positive z from the camera, so this
    // side faces it; swapping two indices of one triangle would turn that half away.
    const int32_t indices[6] = {0, 2, 1, 2, 3, 1};
    for (int32_t index : indices)
        System_Collections_Generic_List_1_System_Int32_Add(triangles, index, MethodOf(kMethod_System_Collections_Generic_List_1_System_Int32_Add));
    // The vertices go in before the triangles, because the indices refer to them.
    PalvoEngine_Mesh_SetVertices(mesh, vertices, MethodOf(kMethod_PalvoEngine_Mesh_SetVertices));
    PalvoEngine_Mesh_SetUVs(mesh, 0, uvs, MethodOf(kMethod_PalvoEngine_Mesh_SetUVs));
    PalvoEngine_Mesh_SetTriangles(mesh, triangles, 0, MethodOf(kMethod_PalvoEngine_Mesh_SetTriangles));
    return mesh;
}

// "Tiles": red and green along the bottom row, blue and white above; point-filtered, no mip maps.
PalvoEngine_Texture2D* ScriptTests_GraphicsProbe_BuildTiles(const KovraMethodInfo*)
{
    using namespace kovra::ids;
    auto* tiles = NewOf<PalvoEngine_Texture2D>(kType_PalvoEngine_Texture2D);
    // Two by two pixels, matching the four colours stored below.
    PalvoEngine_Texture2D__ctor_Int32_Int32_TextureFormat_Boolean(tiles, 2, 2, 4, false, MethodOf(kMethod_PalvoEngine_Texture2D__ctor_Int32_Int32_TextureFormat_Boolean));
    PalvoEngine_Object_set_name(tiles, As<System_String>(Literal(kLiteral_GraphicsTiles)), MethodOf(kMethod_PalvoEngine_Object_set_name));
    KovraArray* pixels = NewArray(ClassOf(kType_PalvoEngine_Color32), 4);
    // Pixels run along a row from the left, bottom row first: the index is y * 2 + x. Index 1 is
    // therefore the bottom right pixel, green, which Start reads back.
    StoreValue<PalvoEngine_Color32>(pixels, 0, Color32(255, 0, 0, 255));
    StoreValue<PalvoEngine_Color32>(pixels, 1, Color32(0, 255, 0, 255));
    StoreValue<PalvoEngine_Color32>(pixels, 2, Color32(0, 0, 255, 255));
    StoreValue<PalvoEngine_Color32>(pixels, 3, Color32(255, 255, 255, 255));
    PalvoEngine_Texture2D_SetPixels32_Color32__(tiles, pixels, MethodOf(kMethod_PalvoEngine_Texture2D_SetPixels32_Color32__));
    PalvoEngine_Texture_set_filterMode(tiles, 0, MethodOf(kMethod_PalvoEngine_Texture_set_filterMode));
    // Applied last, after the pixels are written, so that the texture used for drawing receives
    // them.
    PalvoEngine_Texture2D_Apply_0(tiles, MethodOf(kMethod_PalvoEngine_Texture2D_Apply_0));
    return tiles;
}

// The camera named "Main Camera" among all cameras; null when there is none.
PalvoEngine_Camera* ScriptTests_GraphicsProbe_FindMainCamera(const KovraMethodInfo*)
{
    using namespace kovra::ids;
    const int32_t count = PalvoEngine_Camera_get_allCamerasCount(MethodOf(kMethod_PalvoEngine_Camera_get_allCamerasCount));
    // GetAllCameras fills an array supplied by the caller, so the array is made to the current
    // camera count first.
    KovraArray* cameras = NewArray(ClassOf(kType_PalvoEngine_Camera), count);
    PalvoEngine_Camera_GetAllCameras(cameras, MethodOf(kMethod_PalvoEngine_Camera_GetAllCameras));
    for (int32_t i = 0; i < count; ++i)
    {
        auto* camera = LoadElement<PalvoEngine_Camera*>(cameras, i);
        // The first camera with the name wins; the rest are not looked at.
        if (NamesEqual(camera, kLiteral_GraphicsMainCamera))
            return camera;
    }
    return nullptr;
}

// The sprite "Button" of the sample's shared assets.
PalvoEngine_Sprite* ScriptTests_GraphicsProbe_FindButton(const KovraMethodInfo*)
{
    using namespace kovra::ids;
    // Searches loaded assets as well as scene objects, so the sprite is found even if no object in
    // the scene is the sprite itself.
    KovraArray* sprites = PalvoEngine_Object_FindObjectsOfTypeIncludingAssets(As<System_Type>(TypeObject(kType_PalvoEngine_Sprite)),
                                                                             MethodOf(kMethod_PalvoEngine_Object_FindObjectsOfTypeIncludingAssets));
    // A null array is treated like an empty one, and the search ends with null.
    for (uint32_t i = 0; sprites != nullptr && i < sprites->length; ++i)
    {
        // The search returns an array of general objects, so each element is cast to Sprite before
        // its name is read.
        auto* sprite = CastClass<PalvoEngine_Sprite>(LoadElement<KovraObject*>(sprites, i), ClassOf(kType_PalvoEngine_Sprite));
        if (NamesEqual(sprite, kLiteral_GraphicsButton))
            return sprite;
    }
    return nullptr;
}

// Builds the quad, the tiles texture and its material, then prints one line each for mesh,
// texture, material and sprite. What has to wait for the end of a frame is left to the returned
// enumerator.
KovraObject* ScriptTests_GraphicsProbe_Start(ScriptTests_GraphicsProbe*, const KovraMethodInfo*)
{
    using namespace kovra::ids;
    // The mesh, on a quad one unit in front of the main camera, facing it.
    PalvoEngine_Mesh* mesh = ScriptTests_GraphicsProbe_BuildQuad(MethodOf(kMethod_ScriptTests_GraphicsProbe_BuildQuad));
    // Read back from the mesh rather than taken from the lists, so the printed line shows what the
    // mesh itself holds: BuildQuad supplied 4 vertices and 6 indices.
    KovraArray* vertices = PalvoEngine_Mesh_get_vertices(mesh, MethodOf(kMethod_PalvoEngine_Mesh_get_vertices));
    KovraArray* indices = PalvoEngine_Mesh_get_triangles(mesh, MethodOf(kMethod_PalvoEngine_Mesh_get_triangles));
    // For corners (-5, -5, 0) and (5, 5, 0) the centre is (0, 0, 0) and the extents, being half
    // the size, are (5, 5, 0).
    const PalvoEngine_Bounds bounds = PalvoEngine_Mesh_get_bounds(mesh, MethodOf(kMethod_PalvoEngine_Mesh_get_bounds));
    KovraArray* args = Arguments(8);
    StoreReference(args, 0, BoxInt(static_cast<int32_t>(NullCheck(vertices)->length)));
    StoreReference(args, 1, BoxInt(static_cast<int32_t>(NullCheck(indices)->length)));
    StoreReference(args, 2, BoxFloat(bounds.m_Center.x));
    StoreReference(args, 3, BoxFloat(bounds.m_Center.y));
    StoreReference(args, 4, BoxFloat(bounds.m_Center.z));
    StoreReference(args, 5, BoxFloat(bounds.m_Extents.x));
    StoreReference(args, 6, BoxFloat(bounds.m_Extents.y));
    StoreReference(args, 7, BoxFloat(bounds.m_Extents.z));
    PrintFormatted(kLiteral_GraphicsMesh, args);

    auto* quad = NewOf<PalvoEngine_GameObject>(kType_PalvoEngine_GameObject);
    PalvoEngine_GameObject__ctor_String(quad, As<System_String>(Literal(kLiteral_GraphicsQuad)), MethodOf(kMethod_PalvoEngine_GameObject__ctor_String));
    auto* filter = CastClass<PalvoEngine_MeshFilter>(reinterpret_cast<KovraObject*>(AddComponent(quad, kType_PalvoEngine_MeshFilter)),
                                                     ClassOf(kType_PalvoEngine_MeshFilter));
    PalvoEngine_MeshFilter_set_sharedMesh(NullCheck(filter), mesh, MethodOf(kMethod_PalvoEngine_MeshFilter_set_sharedMesh));
    // A MeshRenderer is added but cast to its base class Renderer, which is what the material
    // setter further down takes.
    auto* renderer = CastClass<PalvoEngine_Renderer>(reinterpret_cast<KovraObject*>(AddComponent(quad, kType_PalvoEngine_MeshRenderer)),
                                                     ClassOf(kType_PalvoEngine_Renderer));
    PalvoEngine_Transform* transform = PalvoEngine_GameObject_get_transform(quad, MethodOf(kMethod_PalvoEngine_GameObject_get_transform));
    PalvoEngine_Camera* camera = ScriptTests_GraphicsProbe_FindMainCamera(MethodOf(kMethod_ScriptTests_GraphicsProbe_FindMainCamera));
    // Passing false keeps the quad's local values instead of its world position, so it takes on
    // the camera's position and rotation. The local position set next is then measured from the
    // camera.
    PalvoEngine_Transform_SetParent_Transform_Boolean(
        transform, PalvoEngine_Component_get_transform(NullCheck(camera), MethodOf(kMethod_PalvoEngine_Component_get_transform)), false,
        MethodOf(kMethod_PalvoEngine_Transform_SetParent_Transform_Boolean));
    PalvoEngine_Transform_set_localPosition(transform, Vector3(0.0f, 0.0f, 1.0f), MethodOf(kMethod_PalvoEngine_Transform_set_localPosition));

    // The texture, read back from its pixels.
    PalvoEngine_Texture2D* tiles = ScriptTests_GraphicsProbe_BuildTiles(MethodOf(kMethod_ScriptTests_GraphicsProbe_BuildTiles));
    KovraArray* pixels = PalvoEngine_Texture2D_GetPixels32_0(tiles, MethodOf(kMethod_PalvoEngine_Texture2D_GetPixels32_0));
    // The second pixel is the green one from BuildTiles, so the channels printed below should be
    // 0, 255, 0, 255.
    const PalvoEngine_Color32 second = LoadElement<PalvoEngine_Color32>(pixels, 1);
    using SizeGetter = int32_t (*)(void*, const KovraMethodInfo*);
    // Width and height are virtual on Texture, so the getters are found by slot on the object and
    // called with the receiver and method the lookup returns.
    auto width = VirtualCall<SizeGetter>(reinterpret_cast<KovraObject*>(tiles), kSlot_PalvoEngine_Texture_get_width);
    auto height = VirtualCall<SizeGetter>(reinterpret_cast<KovraObject*>(tiles), kSlot_PalvoEngine_Texture_get_height);
    // A fresh array for each printed line; the variable is only reused.
    args = Arguments(8);
    StoreReference(args, 0, reinterpret_cast<KovraObject*>(NameOf(tiles)));
    StoreReference(args, 1, BoxInt(width.function(width.receiver, width.method)));
    StoreReference(args, 2, BoxInt(height.function(height.receiver, height.method)));
    StoreReference(args, 3, BoxInt(PalvoEngine_Texture2D_get_format(tiles, MethodOf(kMethod_PalvoEngine_Texture2D_get_format))));
    StoreReference(args, 4, BoxByte(second.r));
    StoreReference(args, 5, BoxByte(second.g));
    StoreReference(args, 6, BoxByte(second.b));
    StoreReference(args, 7, BoxByte(second.a));
    PrintFormatted(kLiteral_GraphicsTexture, args);

    // The material the quad is drawn with; a pass it does not have is refused.
    PalvoEngine_Shader* shader =
        PalvoEngine_Shader_Find(As<System_String>(Literal(kLiteral_GraphicsTextureShader)), MethodOf(kMethod_PalvoEngine_Shader_Find));
    auto* material = NewOf<PalvoEngine_Material>(kType_PalvoEngine_Material);
    PalvoEngine_Material__ctor_Shader(material, shader, MethodOf(kMethod_PalvoEngine_Material__ctor_Shader));
    PalvoEngine_Material_set_mainTexture(material, tiles, MethodOf(kMethod_PalvoEngine_Material_set_mainTexture));
    // The quad has had its mesh since the start, but this is where it gets the material it is
    // drawn with.
    PalvoEngine_Renderer_set_sharedMaterial(NullCheck(renderer), material, MethodOf(kMethod_PalvoEngine_Renderer_set_sharedMaterial));
    // Only the returned flag matters here. It is kept and printed as the third value of the
    // material line.
    const bool pass9 = PalvoEngine_Material_SetPass(material, 9, MethodOf(kMethod_PalvoEngine_Material_SetPass));
    args = Arguments(3);
    // Both names are read back through the material, which shows that it holds the shader and
    // texture it was given.
    StoreReference(args, 0, reinterpret_cast<KovraObject*>(NameOf(PalvoEngine_Material_get_shader(material, MethodOf(kMethod_PalvoEngine_Material_get_shader)))));
    StoreReference(args, 1, reinterpret_cast<KovraObject*>(NameOf(PalvoEngine_Material_get_mainTexture(material, MethodOf(kMethod_PalvoEngine_Material_get_mainTexture)))));
    StoreReference(args, 2, BoxBool(pass9));
    PrintFormatted(kLiteral_GraphicsMaterial, args);

    // The sprite's texture coordinates and minimum size.
    PalvoEngine_Sprite* button = ScriptTests_GraphicsProbe_FindButton(MethodOf(kMethod_ScriptTests_GraphicsProbe_FindButton));
    const PalvoEngine_Vector4 outer = PalvoEngine_Sprites_DataUtility_GetOuterUV(button, MethodOf(kMethod_PalvoEngine_Sprites_DataUtility_GetOuterUV));
    const PalvoEngine_Vector4 inner = PalvoEngine_Sprites_DataUtility_GetInnerUV(button, MethodOf(kMethod_PalvoEngine_Sprites_DataUtility_GetInnerUV));
    const PalvoEngine_Vector2 minimum = PalvoEngine_Sprites_DataUtility_GetMinSize(button, MethodOf(kMethod_PalvoEngine_Sprites_DataUtility_GetMinSize));
    args = Arguments(11);
    StoreReference(args, 0, reinterpret_cast<KovraObject*>(NameOf(button)));
    // The order here is the order of the placeholders: outer coordinates in slots 1 to 4, inner in
    // 5 to 8, minimum size in 9 and 10.
    const float values[10] = {outer.x, outer.y, outer.z, outer.w, inner.x, inner.y, inner.z, inner.w, minimum.x, minimum.y};
    // Slot 0 holds the sprite's name, so value i goes to slot i + 1. The last, i = 9, fills slot
    // 10 of the 11.
    for (int32_t i = 0; i < 10; ++i)
        StoreReference(args, i + 1, BoxFloat(values[i]));
    PrintFormatted(kLiteral_GraphicsSprite, args);

    // The enumerator carries the remaining work: its MoveNext calls PrintTemporary and
    // PrintBadBegin on the second step.
    auto* frames = NewOf<ScriptTests_GraphicsProbeFrames>(kType_ScriptTests_GraphicsProbeFrames);
    ScriptTests_GraphicsProbeFrames__ctor(frames, MethodOf(kMethod_ScriptTests_GraphicsProbeFrames__ctor));
    return frames;
}

// A 64 x 32 temporary cleared blue and read back.
void ScriptTests_GraphicsProbe_PrintTemporary(const KovraMethodInfo*)
{
    using namespace kovra::ids;
    PalvoEngine_RenderTexture* target =
        PalvoEngine_RenderTexture_GetTemporary_Int32_Int32(64, 32, MethodOf(kMethod_PalvoEngine_RenderTexture_GetTemporary_Int32_Int32));
    // Clear takes no target and works on the active one, so the temporary has to be active first.
    PalvoEngine_RenderTexture_set_active(target, MethodOf(kMethod_PalvoEngine_RenderTexture_set_active));
    PalvoEngine_GL_Clear_Boolean_Boolean_Color(false, true, PalvoEngine_Color_get_blue(MethodOf(kMethod_PalvoEngine_Color_get_blue)),
                                               MethodOf(kMethod_PalvoEngine_GL_Clear_Boolean_Boolean_Color));
    // Done while the target is still active, since ReadBack reads from whatever is active.
    PalvoEngine_Texture2D* read = ReadBack(target, 5);
    // The target is made inactive before it is released, so that no released texture stays active.
    PalvoEngine_RenderTexture_set_active(nullptr, MethodOf(kMethod_PalvoEngine_RenderTexture_set_active));
    PalvoEngine_RenderTexture_ReleaseTemporary(target, MethodOf(kMethod_PalvoEngine_RenderTexture_ReleaseTemporary));
    KovraArray* pixels = PalvoEngine_Texture2D_GetPixels32_0(read, MethodOf(kMethod_PalvoEngine_Texture2D_GetPixels32_0));
    // The whole target was cleared to one colour, so a single pixel is enough to check it: blue
    // gives 0, 0, 255, 255.
    const PalvoEngine_Color32 first = LoadElement<PalvoEngine_Color32>(pixels, 0);
    KovraArray* args = Arguments(6);
    StoreReference(args, 0, BoxInt(PalvoEngine_RenderTexture_get_width(target, MethodOf(kMethod_PalvoEngine_RenderTexture_get_width))));
    StoreReference(args, 1, BoxInt(PalvoEngine_RenderTexture_get_height(target, MethodOf(kMethod_PalvoEngine_RenderTexture_get_height))));
    StoreReference(args, 2, BoxByte(first.r));
    StoreReference(args, 3, BoxByte(first.g));
    StoreReference(args, 4, BoxByte(first.b));
    StoreReference(args, 5, BoxByte(first.a));
    PrintFormatted(kLiteral_GraphicsTemporary, args);
}

// try { GL.Begin(2); } catch (PalvoException e) { print(typeof(PalvoException).Name, e.Message); }
void ScriptTests_GraphicsProbe_PrintBadBegin(const KovraMethodInfo*)
{
    using namespace kovra::ids;
    try
    {
        // The mode is passed on purpose to be refused. If the call raises nothing, no line is
        // printed.
        PalvoEngine_GL_Begin(2, MethodOf(kMethod_PalvoEngine_GL_Begin));
    }
    catch (const KovraExceptionWrapper& raised)
    {
        KovraObject* e = raised.exception();
        // Managed exceptions of every type arrive in the same C++ wrapper, so the class is tested
        // here. Any other exception is raised again for the caller.
        if (AsInstance<PalvoEngine_PalvoException>(e, ClassOf(kType_PalvoEngine_PalvoException)) == nullptr)
            Raise(e);
        using TextGetter = System_String* (*)(void*, const KovraMethodInfo*);
        // The name is taken from the PalvoException type itself, not from the caught object, so a
        // derived exception would still be printed under the base name.
        auto name = VirtualCall<TextGetter>(TypeObject(kType_PalvoEngine_PalvoException), kSlot_System_Type_get_Name);
        auto message = VirtualCall<TextGetter>(e, kSlot_System_Exception_get_Message);
        KovraArray* args = Arguments(2);
        StoreReference(args, 0, reinterpret_cast<KovraObject*>(name.function(name.receiver, name.method)));
        StoreReference(args, 1, reinterpret_cast<KovraObject*>(message.function(message.receiver, message.method)));
        PrintFormatted(kLiteral_GraphicsBegin, args);
    }
}

void ScriptTests_GraphicsProbeFrames__ctor(ScriptTests_GraphicsProbeFrames* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

// A two-step enumerator. The first call moves step from 0 to 1 and returns true, which makes the
// caller wait on Current. The second moves it to 2, prints and returns false to end the sequence.
bool ScriptTests_GraphicsProbeFrames_MoveNext(ScriptTests_GraphicsProbeFrames* __this, const KovraMethodInfo*)
{
    if (NullCheck(__this)->step++ == 0)
        return true;
    // Tests for exactly 2, so a further call after the end, which moves step to 3, returns false
    // without printing again.
    if (__this->step == 2)
    {
        ScriptTests_GraphicsProbe_PrintTemporary(MethodOf(kovra::ids::kMethod_ScriptTests_GraphicsProbe_PrintTemporary));
        // Runs second because PrintTemporary leaves no render target active and PrintBadBegin
        // needs none.
        ScriptTests_GraphicsProbe_PrintBadBegin(MethodOf(kovra::ids::kMethod_ScriptTests_GraphicsProbe_PrintBadBegin));
    }
    return false;
}

System_Object* ScriptTests_GraphicsProbeFrames_get_Current(ScriptTests_GraphicsProbeFrames*, const KovraMethodInfo*)
{
    // Gives a new end-of-frame wait on each read and does not look at the step. It is this wait
    // that delays the printing in MoveNext to the end of the frame.
    return NewOf<System_Object>(kovra::ids::kType_PalvoEngine_WaitForEndOfFrame);
}

void ScriptTests_GraphicsProbeFrames_Reset(ScriptTests_GraphicsProbeFrames* __this, const KovraMethodInfo*)
{
    // Back to the state before the first MoveNext, so the two steps would run, and print, once
    // more.
    NullCheck(__this)->step = 0;
}

// ---- CoroutineStartOnlyProbe ----------------------------------------------------------------

void ScriptTests_CoroutineStartOnlyProbe__ctor(ScriptTests_CoroutineStartOnlyProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// Probe.Print("CoroutineStartOnlyProbe Start"); return null;
KovraObject* ScriptTests_CoroutineStartOnlyProbe_Start(ScriptTests_CoroutineStartOnlyProbe*, const KovraMethodInfo*)
{
    ScriptTests_Probe_Print(As<System_String>(Literal(kovra::ids::kLiteral_CoroutineStartOnly)), MethodOf(kovra::ids::kMethod_ScriptTests_Probe_Print));
    // GraphicsProbe's Start returns an enumerator, while this one returns null. There is nothing
    // to step through afterwards, so the line above is all this probe does.
    return nullptr;
}

// ---- GraphicsScripts -------------------------------------------------------------------------

PalvoEngine_Texture2D* ScriptTests_GraphicsScripts_DrawToTemporary(PalvoEngine_Material* material, bool drawQuad, int32_t format, const KovraMethodInfo*)
{
    using namespace kovra::ids;
    PalvoEngine_RenderTexture* target =
        PalvoEngine_RenderTexture_GetTemporary_Int32_Int32(64, 64, MethodOf(kMethod_PalvoEngine_RenderTexture_GetTemporary_Int32_Int32));
    // Clear, the drawing and ReadBack all work on the active target, so this comes before them.
    PalvoEngine_RenderTexture_set_active(target, MethodOf(kMethod_PalvoEngine_RenderTexture_set_active));
    PalvoEngine_GL_Clear_Boolean_Boolean_Color(true, true, PalvoEngine_Color_get_blue(MethodOf(kMethod_PalvoEngine_Color_get_blue)),
                                               MethodOf(kMethod_PalvoEngine_GL_Clear_Boolean_Boolean_Color));
    if (drawQuad)
    {
        // The pass is set before Begin, because the vertices are drawn with whichever pass is
        // current.
        PalvoEngine_Material_SetPass(NullCheck(material), 0, MethodOf(kMethod_PalvoEngine_Material_SetPass));
        // Saves the current matrix so that the change below ends with this drawing. Each
        // PushMatrix needs the PopMatrix after End.
        PalvoEngine_GL_PushMatrix(MethodOf(kMethod_PalvoEngine_GL_PushMatrix));
        PalvoEngine_GL_MultMatrix(PalvoEngine_Matrix4x4_get_identity(MethodOf(kMethod_PalvoEngine_Matrix4x4_get_identity)),
                                  MethodOf(kMethod_PalvoEngine_GL_MultMatrix));
        PalvoEngine_GL_Begin(7, MethodOf(kMethod_PalvoEngine_GL_Begin));
        // The four corners go round the square in order, starting at the lower left. Listing them
        // row by row, as BuildQuad does, would make the outline cross itself.
        Vertex(-1.0f, -1.0f, 0.0f);
        Vertex(1.0f, -1.0f, 0.0f);
        Vertex(1.0f, 1.0f, 0.0f);
        Vertex(-1.0f, 1.0f, 0.0f);
        PalvoEngine_GL_End(MethodOf(kMethod_PalvoEngine_GL_End));
        PalvoEngine_GL_PopMatrix(MethodOf(kMethod_PalvoEngine_GL_PopMatrix));
    }
    // Read after End, so the quad is included, and before the target is made inactive.
    PalvoEngine_Texture2D* read = ReadBack(target, format);
    // Released only after being made inactive, in the same order as in PrintTemporary. The
    // returned texture is a separate object and outlives the target.
    PalvoEngine_RenderTexture_set_active(nullptr, MethodOf(kMethod_PalvoEngine_RenderTexture_set_active));
    PalvoEngine_RenderTexture_ReleaseTemporary(target, MethodOf(kMethod_PalvoEngine_RenderTexture_ReleaseTemporary));
    return read;
}

// Vector3[] read = mesh.vertices; mesh.SetVertices(vertices); return read.Length;
int32_t ScriptTests_GraphicsScripts_RoundTripVertices(PalvoEngine_Mesh* mesh, System_Collections_Generic_List_1_PalvoEngine_Vector3* vertices,
                                                      const KovraMethodInfo*)
{
    // Taken before SetVertices, so the returned length is that of the old vertices. A mesh with 4
    // vertices given a list of 6 returns 4.
    KovraArray* read = PalvoEngine_Mesh_get_vertices(NullCheck(mesh), MethodOf(kovra::ids::kMethod_PalvoEngine_Mesh_get_vertices));
    PalvoEngine_Mesh_SetVertices(mesh, vertices, MethodOf(kovra::ids::kMethod_PalvoEngine_Mesh_SetVertices));
    return static_cast<int32_t>(NullCheck(read)->length);
}

// ---- CullingGroupHandlers --------------------------------------------------------------------

void ScriptTests_CullingGroupHandlers_Record(PalvoEngine_CullingGroupEvent e, const KovraMethodInfo*)
{
    ScriptTests_CullingGroupHandlers_StaticFields* statics = HandlerStatics();
    // The count and the last index live in static fields, so they add up over all events,
    // whichever group sent them. Only the latest index is kept.
    statics->calls++;
    statics->lastIndex = e.m_Index;
}

// group.onStateChanged = null;
void ScriptTests_CullingGroupHandlers_RemoveSelf(PalvoEngine_CullingGroupEvent, const KovraMethodInfo*)
{
    ScriptTests_CullingGroupHandlers_StaticFields* statics = HandlerStatics();
    // Counts in the same field as Record but leaves lastIndex alone, so the index there still
    // comes from the last Record call.
    statics->calls++;
    // The event does not say which group sent it, so the group is taken from the static field,
    // which must have been set before this handler is used. With the callback set to null, later
    // changes of that group no longer reach this handler.
    PalvoEngine_CullingGroup_set_onStateChanged(statics->group, nullptr, MethodOf(kovra::ids::kMethod_PalvoEngine_CullingGroup_set_onStateChanged));
}
