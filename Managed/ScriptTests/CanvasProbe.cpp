// Hand-written translated code of the canvas probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

namespace canvas_probe
{
using namespace kovra::ids;

// Drives the canvas fixture from translated script code: Start fills the elements, and Update
// reports on them when the frame count is 2. The helpers in canvas_probe box values, create lists
// and find objects by name. The Print functions written here gather boxed values in an object
// array, which PrintFormatted turns into one probe line with a literal format. FillElements and
// Print are bound to native functions instead. The fills have to come before the report, since the
// report reads what they set.
typedef System_Collections_Generic_List_1_PalvoEngine_UIVertex UIVertexList;
typedef System_Collections_Generic_List_1_PalvoEngine_Vector3 Vector3List;
typedef System_Collections_Generic_List_1_PalvoEngine_Vector2 Vector2List;
typedef System_Collections_Generic_List_1_PalvoEngine_Vector4 Vector4List;
typedef System_Collections_Generic_List_1_PalvoEngine_Color32 Color32List;
typedef System_Collections_Generic_List_1_System_Int32 IntList;

// String formatting takes its arguments as objects, so the number is copied into a managed Int32
// box. The render mode goes through here too and therefore prints as a number, not as a name.
System_Object* BoxInt(int32_t value)
{
    return As<System_Object>(Box(ClassOf(kType_System_Int32), &value));
}

System_Object* BoxFloat(float value)
{
    return As<System_Object>(Box(ClassOf(kType_System_Single), &value));
}

// Boxed as Boolean rather than Int32, so the formatted text reads True or False instead of 1 or 0.
System_Object* BoxBool(bool value)
{
    return As<System_Object>(Box(ClassOf(kType_System_Boolean), &value));
}

// The slots start out null and are filled with StoreReference. The element type is System.Object,
// so boxed numbers and strings can share one array.
KovraArray* Arguments(int32_t count)
{
    return NewArray(ClassOf(kType_System_Object), count);
}

// Probe.Print(string.Format(format, args))
void PrintFormatted(int32_t format, KovraArray* args)
{
    // The literal id is first resolved to a managed string. Format throws when a placeholder's
    // index is not below the array's length, so a format that uses {4} needs at least five
    // arguments.
    System_String* text = System_String_Format(As<System_String>(Literal(format)), args, MethodOf(kMethod_System_String_Format));
    ScriptTests_Probe_Print(text, MethodOf(kMethod_ScriptTests_Probe_Print));
}

// Passes the object on without a check of its own: FindNamed hands it array elements, and
// PrintCanvases hands it a camera only after testing that there is one.
System_String* NameOf(PalvoEngine_Object* object)
{
    return PalvoEngine_Object_get_name(object, MethodOf(kMethod_PalvoEngine_Object_get_name));
}

// Works like a C# "new" on a struct: the constructor receives the local's address, writes through
// it, and the filled value is returned by copy.
PalvoEngine_Vector2 Vector2(float x, float y)
{
    PalvoEngine_Vector2 v;
    PalvoEngine_Vector2__ctor(&v, x, y, MethodOf(kMethod_PalvoEngine_Vector2__ctor));
    return v;
}

PalvoEngine_Vector3 Vector3(float x, float y, float z)
{
    PalvoEngine_Vector3 v;
    PalvoEngine_Vector3__ctor_Single_Single_Single(&v, x, y, z, MethodOf(kMethod_PalvoEngine_Vector3__ctor_Single_Single_Single));
    return v;
}

// The first object of the type whose name is the given one; null when there is none.
PalvoEngine_Object* FindNamed(int32_t type, System_String* name)
{
    KovraArray* found = PalvoEngine_Object_FindObjectsOfType_Type(As<System_Type>(TypeObject(type)), MethodOf(kMethod_PalvoEngine_Object_FindObjectsOfType_Type));
    // A null array counts as empty. When several objects share the name, the first one in the
    // array's order is returned.
    for (uint32_t i = 0; found != nullptr && i < found->length; ++i)
    {
        auto* object = As<PalvoEngine_Object>(LoadElement<KovraObject*>(found, i));
        // The operator compares characters, not references, so a literal matches a name string
        // that was created separately.
        if (System_String_op_Equality(NameOf(object), name, MethodOf(kMethod_System_String_op_Equality)))
            return object;
    }
    return nullptr;
}

// Takes the id of a name literal and goes through the probe's own FindCanvas. The result is null
// when no canvas has that name; PrintCanvases puts a NullCheck around it for that reason.
PalvoEngine_Canvas* Canvas(int32_t literal)
{
    return ScriptTests_CanvasProbe_FindCanvas(As<System_String>(Literal(literal)), MethodOf(kMethod_ScriptTests_CanvasProbe_FindCanvas));
}

// The same route for renderers: literal id, string, FindRenderer, FindNamed. An unmatched name
// comes back as null and is left to the caller, which passes it to RectOf or NullCheck before
// anything else.
PalvoEngine_CanvasRenderer* Renderer(int32_t literal)
{
    return ScriptTests_CanvasProbe_FindRenderer(As<System_String>(Literal(literal)), MethodOf(kMethod_ScriptTests_CanvasProbe_FindRenderer));
}

// (RectTransform)component.transform
PalvoEngine_RectTransform* RectOf(PalvoEngine_Component* component)
{
    // A failed lookup by name arrives here as null, so the component is checked before its
    // transform is asked for.
    PalvoEngine_Transform* transform = PalvoEngine_Component_get_transform(NullCheck(component), MethodOf(kMethod_PalvoEngine_Component_get_transform));
    // Stands for the C# cast, under which a null passes through, while a plain Transform raises an
    // exception instead of turning into null.
    return CastClass<PalvoEngine_RectTransform>(reinterpret_cast<KovraObject*>(transform), ClassOf(kType_PalvoEngine_RectTransform));
}

// new List<T>() for each element type of the streams.
Vector3List* NewVector3List()
{
    // Allocation and construction are separate steps here and together make up the C# "new". The
    // constructor has to run before the first Add, as it sets up the list's empty storage.
    auto* list = As<Vector3List>(NewObject(kType_System_Collections_Generic_List_1_PalvoEngine_Vector3));
    System_Collections_Generic_List_1_PalvoEngine_Vector3__ctor(list, MethodOf(kMethod_System_Collections_Generic_List_1_PalvoEngine_Vector3__ctor));
    return list;
}

Vector2List* NewVector2List()
{
    // Each element type has its own translated class and constructor, so the type id here and the
    // method id below must name the same instantiation.
    auto* list = As<Vector2List>(NewObject(kType_System_Collections_Generic_List_1_PalvoEngine_Vector2));
    System_Collections_Generic_List_1_PalvoEngine_Vector2__ctor(list, MethodOf(kMethod_System_Collections_Generic_List_1_PalvoEngine_Vector2__ctor));
    return list;
}

Vector4List* NewVector4List()
{
    auto* list = As<Vector4List>(NewObject(kType_System_Collections_Generic_List_1_PalvoEngine_Vector4));
    System_Collections_Generic_List_1_PalvoEngine_Vector4__ctor(list, MethodOf(kMethod_System_Collections_Generic_List_1_PalvoEngine_Vector4__ctor));
    return list;
}

Color32List* NewColor32List()
{
    auto* list = As<Color32List>(NewObject(kType_System_Collections_Generic_List_1_PalvoEngine_Color32));
    System_Collections_Generic_List_1_PalvoEngine_Color32__ctor(list, MethodOf(kMethod_System_Collections_Generic_List_1_PalvoEngine_Color32__ctor));
    return list;
}

IntList* NewIntList()
{
    auto* list = As<IntList>(NewObject(kType_System_Collections_Generic_List_1_System_Int32));
    System_Collections_Generic_List_1_System_Int32__ctor(list, MethodOf(kMethod_System_Collections_Generic_List_1_System_Int32__ctor));
    return list;
}

UIVertexList* NewUIVertexList()
{
    auto* list = As<UIVertexList>(NewObject(kType_System_Collections_Generic_List_1_PalvoEngine_UIVertex));
    System_Collections_Generic_List_1_PalvoEngine_UIVertex__ctor(list, MethodOf(kMethod_System_Collections_Generic_List_1_PalvoEngine_UIVertex__ctor));
    return list;
}
}  // namespace canvas_probe

using namespace canvas_probe;

// Sets no fields of its own and only chains to the base constructor.
void ScriptTests_CanvasProbe__ctor(ScriptTests_CanvasProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// FillElements(); FillScripted();
void ScriptTests_CanvasProbe_Start(ScriptTests_CanvasProbe*, const KovraMethodInfo*)
{
    // The native FillElements fills the renderers named in its own table; FillScripted then fills
    // the "Scripted" one through the script API, so both routes to a filled renderer are covered.
    ScriptTests_CanvasProbe_FillElements(MethodOf(kMethod_ScriptTests_CanvasProbe_FillElements));
    ScriptTests_CanvasProbe_FillScripted(MethodOf(kMethod_ScriptTests_CanvasProbe_FillScripted));
}

// if (Time.frameCount == 2) { Print(); PrintCanvases(); PrintRenderers(); PrintHits(); PrintAdjust(); PrintStreams(); }
void ScriptTests_CanvasProbe_Update(ScriptTests_CanvasProbe*, const KovraMethodInfo*)
{
    // The test is for equality, so the report goes out on that frame alone: a count of 1 or 3
    // returns here, and a component that gets its first Update later prints nothing.
    if (PalvoEngine_Time_get_frameCount(MethodOf(kMethod_PalvoEngine_Time_get_frameCount)) != 2)
        return;
    // The order of these calls is the order of the lines in the probe's output, beginning with the
    // depths and batch counts from the native Print.
    ScriptTests_CanvasProbe_Print(MethodOf(kMethod_ScriptTests_CanvasProbe_Print));
    ScriptTests_CanvasProbe_PrintCanvases(MethodOf(kMethod_ScriptTests_CanvasProbe_PrintCanvases));
    ScriptTests_CanvasProbe_PrintRenderers(MethodOf(kMethod_ScriptTests_CanvasProbe_PrintRenderers));
    ScriptTests_CanvasProbe_PrintHits(MethodOf(kMethod_ScriptTests_CanvasProbe_PrintHits));
    ScriptTests_CanvasProbe_PrintAdjust(MethodOf(kMethod_ScriptTests_CanvasProbe_PrintAdjust));
    ScriptTests_CanvasProbe_PrintStreams(MethodOf(kMethod_ScriptTests_CanvasProbe_PrintStreams));
}

// Fixes the type for FindNamed. The downcast relies on the search returning objects of that type,
// so the type id and the cast have to be changed together.
PalvoEngine_Canvas* ScriptTests_CanvasProbe_FindCanvas(System_String* name, const KovraMethodInfo*)
{
    return As<PalvoEngine_Canvas>(FindNamed(kType_PalvoEngine_Canvas, name));
}

PalvoEngine_CanvasRenderer* ScriptTests_CanvasProbe_FindRenderer(System_String* name, const KovraMethodInfo*)
{
    return As<PalvoEngine_CanvasRenderer>(FindNamed(kType_PalvoEngine_CanvasRenderer, name));
}

// var r = FindRenderer("Scripted"); var rect = ((RectTransform)r.transform).rect;
// var mesh = new Mesh(); mesh.vertices = its four corners; mesh.uv = (0, 0) to (1, 1);
// mesh.triangles = { 0, 2, 1, 1, 2, 3 }; r.SetMesh(mesh); r.materialCount = 1;
// r.SetMaterial(Canvas.GetDefaultCanvasMaterial(), 0); r.SetTexture(Texture2D.whiteTexture);
// r.SetColor(new Color(1, 0.5f, 0, 1));
void ScriptTests_CanvasProbe_FillScripted(const KovraMethodInfo*)
{
    // A missing renderer is caught by the check in RectOf on the next line, before a mesh is
    // created.
    PalvoEngine_CanvasRenderer* renderer = Renderer(kLiteral_CanvasProbeScripted);
    const PalvoEngine_Rect rect = PalvoEngine_RectTransform_get_rect(RectOf(renderer), MethodOf(kMethod_PalvoEngine_RectTransform_get_rect));
    auto* mesh = As<PalvoEngine_Mesh>(NewObject(kType_PalvoEngine_Mesh));
    PalvoEngine_Mesh__ctor(mesh, MethodOf(kMethod_PalvoEngine_Mesh__ctor));
    KovraArray* positions = NewArray(ClassOf(kType_PalvoEngine_Vector3), 4);
    KovraArray* uvs = NewArray(ClassOf(kType_PalvoEngine_Vector2), 4);
    for (int32_t i = 0; i < 4; ++i)
    {
        // Bit 0 of i picks the column and bit 1 the row: 0, 1, 2, 3 give (0, 0), (1, 0), (0, 1),
        // (1, 1). The corners therefore run low left, low right, high left, high right, which the
        // index list below depends on.
        const float u = static_cast<float>(i & 1), v = static_cast<float>(i >> 1);
        // Corners are measured from the rect's own minimum, not from zero. With a minimum of (-50,
        // -20) and a size of 100 by 40, i = 0 gives (-50, -20) and i = 3 gives (50, 20).
        StoreValue<PalvoEngine_Vector3>(positions, i, Vector3(rect.m_XMin + u * rect.m_Width, rect.m_YMin + v * rect.m_Height, 0.0f));
        StoreValue<PalvoEngine_Vector2>(uvs, i, Vector2(u, v));
    }
    KovraArray* triangles = NewArray(ClassOf(kType_System_Int32), 6);
    // The two triangles share the diagonal between corners 1 and 2, and both run clockwise with x
    // to the right and y up. Reversing just one would make the halves face opposite ways.
    const int32_t corners[6] = {0, 2, 1, 1, 2, 3};
    for (int32_t i = 0; i < 6; ++i)
        StoreValue<int32_t>(triangles, i, corners[i]);
    // Vertices go in first: the uvs are matched to them one to one, and the indices 0 to 3 refer
    // to them.
    PalvoEngine_Mesh_set_vertices(mesh, positions, MethodOf(kMethod_PalvoEngine_Mesh_set_vertices));
    PalvoEngine_Mesh_set_uv(mesh, uvs, MethodOf(kMethod_PalvoEngine_Mesh_set_uv));
    PalvoEngine_Mesh_set_triangles(mesh, triangles, MethodOf(kMethod_PalvoEngine_Mesh_set_triangles));

    // The mesh is handed over only when its three arrays are set, so the renderer gets a complete
    // quad.
    PalvoEngine_CanvasRenderer_SetMesh(renderer, mesh, MethodOf(kMethod_PalvoEngine_CanvasRenderer_SetMesh));
    // The count is raised before SetMaterial so that slot 0 exists when the material is put into
    // it.
    PalvoEngine_CanvasRenderer_set_materialCount(renderer, 1, MethodOf(kMethod_PalvoEngine_CanvasRenderer_set_materialCount));
    PalvoEngine_Material* material = PalvoEngine_Canvas_GetDefaultCanvasMaterial(MethodOf(kMethod_PalvoEngine_Canvas_GetDefaultCanvasMaterial));
    PalvoEngine_CanvasRenderer_SetMaterial_Material_Int32(renderer, material, 0, MethodOf(kMethod_PalvoEngine_CanvasRenderer_SetMaterial_Material_Int32));
    // White is neutral under multiplication, so the tint (1, 0.5, 0, 1) set below is not altered
    // by the texture.
    PalvoEngine_CanvasRenderer_SetTexture(renderer, PalvoEngine_Texture2D_get_whiteTexture(MethodOf(kMethod_PalvoEngine_Texture2D_get_whiteTexture)),
                                          MethodOf(kMethod_PalvoEngine_CanvasRenderer_SetTexture));
    PalvoEngine_Color orange;
    PalvoEngine_Color__ctor_Single_Single_Single_Single(&orange, 1.0f, 0.5f, 0.0f, 1.0f, MethodOf(kMethod_PalvoEngine_Color__ctor_Single_Single_Single_Single));
    PalvoEngine_CanvasRenderer_SetColor(renderer, orange, MethodOf(kMethod_PalvoEngine_CanvasRenderer_SetColor));
}

// The overlay's mode and rootness, whether "UI Under" renders first, the camera canvas's camera by
// name ("none" without one) and the nested canvas's rootness.
void ScriptTests_CanvasProbe_PrintCanvases(const KovraMethodInfo*)
{
    // The four canvases are looked up and checked before any value is read, so a missing one shows
    // up here and not halfway through the arguments.
    PalvoEngine_Canvas* overlay = NullCheck(Canvas(kLiteral_CanvasProbeOverlay));
    PalvoEngine_Canvas* under = NullCheck(Canvas(kLiteral_CanvasProbeUnder));
    PalvoEngine_Canvas* camera = NullCheck(Canvas(kLiteral_CanvasProbeCamera));
    PalvoEngine_Canvas* nested = NullCheck(Canvas(kLiteral_CanvasProbeNested));
    KovraArray* args = Arguments(5);
    StoreReference(args, 0, BoxInt(PalvoEngine_Canvas_get_renderMode(overlay, MethodOf(kMethod_PalvoEngine_Canvas_get_renderMode))));
    StoreReference(args, 1, BoxBool(PalvoEngine_Canvas_get_isRootCanvas(overlay, MethodOf(kMethod_PalvoEngine_Canvas_get_isRootCanvas))));
    const int32_t underOrder = PalvoEngine_Canvas_get_renderOrder(under, MethodOf(kMethod_PalvoEngine_Canvas_get_renderOrder));
    const int32_t overlayOrder = PalvoEngine_Canvas_get_renderOrder(overlay, MethodOf(kMethod_PalvoEngine_Canvas_get_renderOrder));
    // Only the comparison is printed, not the orders themselves: orders 0 and 1 give the same True
    // as 3 and 7, and equal orders give False.
    StoreReference(args, 2, BoxBool(underOrder < overlayOrder));
    PalvoEngine_Camera* eye = PalvoEngine_Canvas_get_worldCamera(camera, MethodOf(kMethod_PalvoEngine_Canvas_get_worldCamera));
    // This is the C# truth test on an engine object. It keeps NameOf from being called for a
    // canvas without a camera.
    const bool hasEye = PalvoEngine_Object_op_Implicit(eye, MethodOf(kMethod_PalvoEngine_Object_op_Implicit));
    // A string is already a reference, so it goes into the array without a box.
    StoreReference(args, 3, reinterpret_cast<KovraObject*>(hasEye ? NameOf(eye) : As<System_String>(Literal(kLiteral_CanvasProbeNone))));
    StoreReference(args, 4, BoxBool(PalvoEngine_Canvas_get_isRootCanvas(nested, MethodOf(kMethod_PalvoEngine_Canvas_get_isRootCanvas))));
    PrintFormatted(kLiteral_CanvasProbeCanvases, args);
}

// "Blue"'s depth, material count and moved flag; "Culled"'s cull flag.
void ScriptTests_CanvasProbe_PrintRenderers(const KovraMethodInfo*)
{
    PalvoEngine_CanvasRenderer* blue = Renderer(kLiteral_CanvasProbeBlue);
    PalvoEngine_CanvasRenderer* culled = Renderer(kLiteral_CanvasProbeCulled);
    KovraArray* args = Arguments(4);
    // The check at this first use also covers the two reads of the same renderer below.
    StoreReference(args, 0, BoxInt(PalvoEngine_CanvasRenderer_get_absoluteDepth(NullCheck(blue), MethodOf(kMethod_PalvoEngine_CanvasRenderer_get_absoluteDepth))));
    StoreReference(args, 1, BoxInt(PalvoEngine_CanvasRenderer_get_materialCount(blue, MethodOf(kMethod_PalvoEngine_CanvasRenderer_get_materialCount))));
    StoreReference(args, 2, BoxBool(PalvoEngine_CanvasRenderer_get_hasMoved(blue, MethodOf(kMethod_PalvoEngine_CanvasRenderer_get_hasMoved))));
    // CanvasProbe_FillElements calls SetCull(true) on the element of this name, so True is
    // expected once the fill has found it.
    StoreReference(args, 3, BoxBool(PalvoEngine_CanvasRenderer_get_cull(NullCheck(culled), MethodOf(kMethod_PalvoEngine_CanvasRenderer_get_cull))));
    PrintFormatted(kLiteral_CanvasProbeRenderers, args);
}

// "Red" spans x 20 to 100 of the screen: inside at 80, on its edge at 20, outside at 10 (y 50, no camera).
void ScriptTests_CanvasProbe_PrintHits(const KovraMethodInfo*)
{
    PalvoEngine_RectTransform* red = RectOf(Renderer(kLiteral_CanvasProbeRed));
    const float xs[3] = {80.0f, 20.0f, 10.0f};
    // Nine slots hold three groups of x, y and result.
    KovraArray* args = Arguments(9);
    for (int32_t i = 0; i < 3; ++i)
    {
        // The null camera means the canvas is drawn straight to the screen, so the point is taken
        // as screen pixels without a camera's projection.
        const bool inside = PalvoEngine_RectTransformUtility_RectangleContainsScreenPoint(red, Vector2(xs[i], 50.0f), nullptr,
                                                                                          MethodOf(kMethod_PalvoEngine_RectTransformUtility_RectangleContainsScreenPoint));
        // Point i fills slots 3i to 3i + 2: for i = 1 these are 3, 4 and 5, holding 20, 50 and the
        // result. The last point ends at slot 8.
        StoreReference(args, 3 * i, BoxFloat(xs[i]));
        StoreReference(args, 3 * i + 1, BoxFloat(50.0f));
        StoreReference(args, 3 * i + 2, BoxBool(inside));
    }
    PrintFormatted(kLiteral_CanvasProbeHits, args);
}

// (10.4, 20.6) in "Red"'s space snapped through "UI Overlay".
void ScriptTests_CanvasProbe_PrintAdjust(const KovraMethodInfo*)
{
    PalvoEngine_RectTransform* red = RectOf(Renderer(kLiteral_CanvasProbeRed));
    PalvoEngine_Canvas* overlay = Canvas(kLiteral_CanvasProbeOverlay);
    // The fractions lie on either side of one half, so both directions of rounding come up: to the
    // nearest whole number, 10.4 goes down to 10 and 20.6 goes up to 21.
    const PalvoEngine_Vector2 point = Vector2(10.4f, 20.6f);
    const PalvoEngine_Vector2 snapped = PalvoEngine_RectTransformUtility_PixelAdjustPoint_Vector2_Transform_Canvas(
        point, red, overlay, MethodOf(kMethod_PalvoEngine_RectTransformUtility_PixelAdjustPoint_Vector2_Transform_Canvas));
    KovraArray* args = Arguments(4);
    // The input is printed ahead of the result, so the shift can be read from the one line.
    StoreReference(args, 0, BoxFloat(point.x));
    StoreReference(args, 1, BoxFloat(point.y));
    StoreReference(args, 2, BoxFloat(snapped.x));
    StoreReference(args, 3, BoxFloat(snapped.y));
    PrintFormatted(kLiteral_CanvasProbeAdjust, args);
}

// Four corners of every channel and the six indices of two triangles make a vertex list of six;
// splitting that gives six positions and the indices 0 to 5.
void ScriptTests_CanvasProbe_PrintStreams(const KovraMethodInfo*)
{
    // One list per vertex channel, plus the indices that pick from them. The channels are joined
    // by position, so entry i of each list has to describe the same corner.
    auto* positions = NewVector3List();
    auto* normals = NewVector3List();
    auto* colors = NewColor32List();
    auto* uv0 = NewVector2List();
    auto* uv1 = NewVector2List();
    auto* tangents = NewVector4List();
    auto* indices = NewIntList();
    for (int32_t i = 0; i < 4; ++i)
    {
        // The bits of i pick the corner as in FillScripted, here on the unit square, so position
        // and uv0 carry the same numbers.
        const float u = static_cast<float>(i & 1), v = static_cast<float>(i >> 1);
        System_Collections_Generic_List_1_PalvoEngine_Vector3_Add(positions, Vector3(u, v, 0.0f), MethodOf(kMethod_System_Collections_Generic_List_1_PalvoEngine_Vector3_Add));
        System_Collections_Generic_List_1_PalvoEngine_Vector3_Add(normals, Vector3(0.0f, 0.0f, -1.0f), MethodOf(kMethod_System_Collections_Generic_List_1_PalvoEngine_Vector3_Add));
        PalvoEngine_Color32 white;
        PalvoEngine_Color32__ctor(&white, 255, 255, 255, 255, MethodOf(kMethod_PalvoEngine_Color32__ctor));
        System_Collections_Generic_List_1_PalvoEngine_Color32_Add(colors, white, MethodOf(kMethod_System_Collections_Generic_List_1_PalvoEngine_Color32_Add));
        System_Collections_Generic_List_1_PalvoEngine_Vector2_Add(uv0, Vector2(u, v), MethodOf(kMethod_System_Collections_Generic_List_1_PalvoEngine_Vector2_Add));
        // The values are all zero, yet the list still needs one entry per corner to stay as long
        // as the positions.
        System_Collections_Generic_List_1_PalvoEngine_Vector2_Add(uv1, Vector2(0.0f, 0.0f), MethodOf(kMethod_System_Collections_Generic_List_1_PalvoEngine_Vector2_Add));
        PalvoEngine_Vector4 tangent;
        // The last component, -1, is the tangent's handedness, the sign applied when the bitangent
        // is derived from normal and tangent.
        PalvoEngine_Vector4__ctor(&tangent, 1.0f, 0.0f, 0.0f, -1.0f, MethodOf(kMethod_PalvoEngine_Vector4__ctor));
        System_Collections_Generic_List_1_PalvoEngine_Vector4_Add(tangents, tangent, MethodOf(kMethod_System_Collections_Generic_List_1_PalvoEngine_Vector4_Add));
    }
    // Corners 1 and 2 appear twice, which is why six vertices come out of four corners.
    const int32_t corners[6] = {0, 2, 1, 1, 2, 3};
    for (int32_t i = 0; i < 6; ++i)
        System_Collections_Generic_List_1_System_Int32_Add(indices, corners[i], MethodOf(kMethod_System_Collections_Generic_List_1_System_Int32_Add));
    auto* verts = NewUIVertexList();
    PalvoEngine_CanvasRenderer_CreateUIVertexStream(verts, positions, colors, uv0, uv1, normals, tangents, indices,
                                                    MethodOf(kMethod_PalvoEngine_CanvasRenderer_CreateUIVertexStream));
    // The vertices follow the index order, corners 0, 2, 1, 1, 2, 3, so this count matches the
    // number of indices and not the number of positions.
    const int32_t created = System_Collections_Generic_List_1_PalvoEngine_UIVertex_get_Count(verts, MethodOf(kMethod_System_Collections_Generic_List_1_PalvoEngine_UIVertex_get_Count));

    // The split writes into fresh lists, leaving the inputs intact; arguments 4 and 5 below still
    // count the originals.
    auto* splitPositions = NewVector3List();
    auto* splitNormals = NewVector3List();
    auto* splitColors = NewColor32List();
    auto* splitUv0 = NewVector2List();
    auto* splitUv1 = NewVector2List();
    auto* splitTangents = NewVector4List();
    auto* splitIndices = NewIntList();
    // Shared corners are not merged again: 1 and 2 stay doubled, and the new indices simply number
    // the vertices in order instead of restoring 0, 2, 1, 1, 2, 3.
    PalvoEngine_CanvasRenderer_SplitUIVertexStreams(verts, splitPositions, splitColors, splitUv0, splitUv1, splitNormals, splitTangents, splitIndices,
                                                    MethodOf(kMethod_PalvoEngine_CanvasRenderer_SplitUIVertexStreams));
    // Needed to reach the last index: a count of 6 reads item 5. If the split gave nothing,
    // reading item 0 below would throw first.
    const int32_t splitCount = System_Collections_Generic_List_1_System_Int32_get_Count(splitIndices, MethodOf(kMethod_System_Collections_Generic_List_1_System_Int32_get_Count));

    KovraArray* args = Arguments(7);
    StoreReference(args, 0, BoxInt(created));
    StoreReference(args, 1, BoxInt(System_Collections_Generic_List_1_PalvoEngine_Vector3_get_Count(splitPositions, MethodOf(kMethod_System_Collections_Generic_List_1_PalvoEngine_Vector3_get_Count))));
    StoreReference(args, 2, BoxInt(System_Collections_Generic_List_1_System_Int32_get_Item(splitIndices, 0, MethodOf(kMethod_System_Collections_Generic_List_1_System_Int32_get_Item))));
    StoreReference(args, 3, BoxInt(System_Collections_Generic_List_1_System_Int32_get_Item(splitIndices, splitCount - 1, MethodOf(kMethod_System_Collections_Generic_List_1_System_Int32_get_Item))));
    StoreReference(args, 4, BoxInt(System_Collections_Generic_List_1_System_Int32_get_Count(indices, MethodOf(kMethod_System_Collections_Generic_List_1_System_Int32_get_Count))));
    StoreReference(args, 5, BoxInt(System_Collections_Generic_List_1_PalvoEngine_Vector3_get_Count(positions, MethodOf(kMethod_System_Collections_Generic_List_1_PalvoEngine_Vector3_get_Count))));
    // The created count is repeated after the input counts, so the last three arguments read as 6
    // indices over 4 positions giving 6 vertices.
    StoreReference(args, 6, BoxInt(created));
    PrintFormatted(kLiteral_CanvasProbeStreams, args);
}
