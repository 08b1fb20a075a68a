// Internal calls of PalvoEngine.Mesh, MeshFilter, Renderer and SortingLayer. What is decided here:
// the readable check of every access to mesh data with its message, the new arrays the getters
// copy channels into, how list and array arguments are read (never past their elements), and the
// renderer's material list.
#include <cstring>
#include <string>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshFilter.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Mono/GraphicsBindingSupport.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingValues.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Raises when the managed object has no native mesh, so the code after it can use the reference
// without a test. Overloads further down do the same for MeshFilter and Renderer; the type of the
// managed pointer selects one.
Mesh& Self(PalvoEngine_Mesh* self)
{
    return *ScriptingGetNativeOrThrow<Mesh>(self);
}

// A readable mesh passes; an unreadable one logs the message with its name.
bool CheckReadable(const Mesh& mesh, const char* format, int line)
{
    if (mesh.GetIsReadable())
        return true;
    // `format` must hold exactly one %s, for the mesh name. `line` is the caller's __LINE__, so
    // the log entry points to the binding that was refused. Nothing is raised here: each caller
    // has to act on false itself, getters by answering an empty array and setters by leaving the
    // mesh as it is.
    LogBindingError(FormatString(format, mesh.GetName()), line);
    return false;
}

// Shared by the getters and setters of one kind of data, so reading and writing log the same text.
// Calls that name a method in their message pass their own format instead.
const char* const kVerticesMessage = "Not allowed to access vertices on mesh '%s'";
const char* const kNormalsMessage = "Not allowed to access normals on mesh '%s'";
const char* const kTangentsMessage = "Not allowed to access tangents on mesh '%s'";
const char* const kUVMessage = "Not allowed to access uv on mesh '%s'";
const char* const kColorsMessage = "Not allowed to access colors on mesh '%s'";
const char* const kTrianglesMessage = "Not allowed to access triangles on mesh '%s'";

// Element class of the index arrays handed to scripts, which are arrays of int although the mesh
// works with uint32_t.
ScriptingClass* Int32Class()
{
    return GetMonoManager().GetCoreTypes().int32;
}

// A channel the mesh holds, copied out by `copy` into a new array of vertex-count elements; an
// empty array when the channel is absent.
template<class T, class Copy>
ScriptingArray* ChannelArray(const Mesh& mesh, int channel, ScriptingClass* klass, Copy copy)
{
    // An absent channel counts as zero elements, so scripts get an array of length 0 rather than
    // null or a zero-filled one.
    const uint32_t count = mesh.GetVertexData().HasChannel(channel) ? mesh.GetVertexCount() : 0;
    ScriptingArray* array = NewValueArray<T>(klass, count);
    // `copy` runs only when the channel exists and there is at least one vertex, so the copy
    // functions need no check of their own for either.
    if (count != 0)
        copy(ValueArrayElements<T>(array));
    return array;
}

// A float channel of at least the element's components copied straight from its stream, one
// stride apart; false for another format, which the mesh converts instead.
template<class T>
bool CopyFloatChannel(const Mesh& mesh, int channel, T* out)
{
    // The caller's array was sized by the mesh's vertex count, while the loop below runs to the
    // vertex data's count; the two must agree or the copy would leave the array.
    const VertexData& data = mesh.GetVertexData();
    const ChannelInfo& info = data.GetChannel(channel);
    // The channel may be wider than T but not narrower. Three floats (12 bytes) fill a Vector3f
    // but are refused for a Vector4f of 16 bytes; four floats give a Vector3f the first three.
    if (info.format != kChannelFormatFloat || info.dimension * sizeof(float) < sizeof(T))
        return false;
    const uint8_t* source = data.GetChannelPointer(channel, 0);
    const size_t stride = data.GetStream(info.stream).stride;
    const uint32_t count = data.GetVertexCount();
    // Copied one by one because a stream may interleave channels: with a stride of 32, vertex 3 is
    // read 96 bytes after the first, and only sizeof(T) bytes of each step belong to this channel.
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(out + i, source + i * stride, sizeof(T));
    return true;
}

// The elements of an array argument of elements of that size: null and zero for null.
template<class T>
const T* ArrayElements(ScriptingArray* array, uint32_t& count)
{
    // An empty array gives the same null and zero as a null one, so setters cannot tell the two
    // apart.
    count = static_cast<uint32_t>(GetScriptingArraySize(array));
    return count != 0 ? ValueArrayElements<T>(array) : nullptr;
}

// The items and count of a List<T> argument. The count never exceeds the items array, so a list
// whose size field disagrees with its array cannot make a reader run past the elements.
template<class T>
const T* ListElements(System_Object* list, uint32_t& count)
{
    // Set first so that each early return hands back a matching pair of null and zero.
    count = 0;
    if (list == nullptr)
        return nullptr;
    // The cast below reads fields at the offsets of List<T>; any other object must be turned away
    // before that.
    if (!ScriptingClassIsGenericList(ScriptingObjectGetClass(list)))
        ScriptingRaiseArgumentException("The list argument is not a List<T>.");
    // Every List<T> lays out its items array and size alike.
    auto* view = reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(list);
    ScriptingArray* items = reinterpret_cast<ScriptingArray*>(view->_items);
    // A list that has no items array or holds nothing reads as empty, just like a null list.
    if (items == nullptr || view->_size <= 0)
        return nullptr;
    // Compares sizes only, which is what the memory access depends on: a list of int passes for
    // uint32_t (4 bytes each), while a list of Vector4 (16 bytes) raises where Vector3f (12 bytes)
    // is expected.
    if (ScriptingClassGetElementSize(ScriptingObjectGetClass(items)) != sizeof(T))
        ScriptingRaiseArgumentException("The list's elements are not of the expected type.");
    // The items array is usually longer than the list, as it has spare capacity: 5 items in 8
    // slots give 5. A size field of 9 over 8 slots gives 8. The pointer returned leads into the
    // managed array itself, not a copy, so callers use it up within the call.
    const int32_t length = ScriptingArrayLength(items);
    count = static_cast<uint32_t>(view->_size < length ? view->_size : length);
    return ValueArrayElements<T>(items);
}

// Copies the indices bit for bit, as int32_t and uint32_t have the same width; an index above
// 2147483647 would show up as negative in the script.
ScriptingArray* IndexArray(const std::vector<uint32_t>& indices)
{
    ScriptingArray* array = NewValueArray<int32_t>(Int32Class(), static_cast<uint32_t>(indices.size()));
    // The data pointer of an empty vector may be null, which memcpy does not accept even for zero
    // bytes.
    if (!indices.empty())
        std::memcpy(ValueArrayElements<int32_t>(array), indices.data(), indices.size() * sizeof(int32_t));
    return array;
}

// ---------------------------------------------------------------------------------------------
// Mesh

void Mesh_Internal_Create(PalvoEngine_Mesh* mono)
{
    // Gives a managed Mesh made in script its native half. The steps run in order: the object gets
    // its instance ID, then its default values, then the link to `mono`, and the after-load call
    // comes last, on a complete and bound mesh.
    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemBaseObject);
    mesh->ResetToDefaults();
    // From here on Self() finds the mesh through `mono`; before it, other calls on the same
    // managed object would raise.
    ConnectManagedWrapper(ScriptingCheckNotNull(mono), mesh);
    mesh->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// The managed bool arrives as an int32_t, and any value but 0 counts as true.
void Mesh_Clear(PalvoEngine_Mesh* self, int32_t keepVertexLayout)
{
    Self(self).Clear(keepVertexLayout != 0);
}

// Tries the straight copy of the float stream first and has the mesh convert the channel only when
// its format or width does not fit.
KovraArray* Mesh_GetVertices(PalvoEngine_Mesh* self)
{
    const Mesh& mesh = Self(self);
    ScriptingClass* klass = EngineValueClass("Vector3");
    // The element class is looked up before this check because the refused case needs it too: the
    // script gets an empty Vector3 array, not null.
    if (!CheckReadable(mesh, kVerticesMessage, __LINE__))
        return NewValueArray<Vector3f>(klass, 0);
    return ChannelArray<Vector3f>(mesh, kShaderChannelVertex, klass, [&](Vector3f* out) {
        if (!CopyFloatChannel(mesh, kShaderChannelVertex, out))
            mesh.GetVertices(out);
    });
}

// Replaces the vertices with those of an array; null and empty arrays both arrive at the mesh as
// null with a count of 0.
void Mesh_SetVertices(PalvoEngine_Mesh* self, KovraArray* values)
{
    Mesh& mesh = Self(self);
    if (!CheckReadable(mesh, kVerticesMessage, __LINE__))
        return;
    uint32_t count = 0;
    // The pointer refers to the managed array's own elements, so no intermediate copy is made
    // before the mesh takes them.
    const Vector3f* vertices = ArrayElements<Vector3f>(values, count);
    mesh.SetVertices(vertices, count);
}

// The list form of the vertex setter. A list of the wrong kind raises inside ListElements, before
// the mesh has been touched, but on an unreadable mesh the list is not looked at.
void Mesh_SetVerticesInternal(PalvoEngine_Mesh* self, System_Object* list)
{
    Mesh& mesh = Self(self);
    if (!CheckReadable(mesh, kVerticesMessage, __LINE__))
        return;
    uint32_t count = 0;
    const Vector3f* vertices = ListElements<Vector3f>(list, count);
    mesh.SetVertices(vertices, count);
}

// Works like the vertex getter on the normal channel; a mesh without normals gives an empty array,
// so its length can differ from the vertex count.
KovraArray* Mesh_GetNormals(PalvoEngine_Mesh* self)
{
    const Mesh& mesh = Self(self);
    ScriptingClass* klass = EngineValueClass("Vector3");
    if (!CheckReadable(mesh, kNormalsMessage, __LINE__))
        return NewValueArray<Vector3f>(klass, 0);
    return ChannelArray<Vector3f>(mesh, kShaderChannelNormal, klass, [&](Vector3f* out) {
        if (!CopyFloatChannel(mesh, kShaderChannelNormal, out))
            mesh.GetNormals(out);
    });
}

// The count is passed along with the data, so comparing it with the vertex count is left to the
// mesh.
void Mesh_SetNormals(PalvoEngine_Mesh* self, KovraArray* values)
{
    Mesh& mesh = Self(self);
    if (!CheckReadable(mesh, kNormalsMessage, __LINE__))
        return;
    uint32_t count = 0;
    const Vector3f* normals = ArrayElements<Vector3f>(values, count);
    mesh.SetNormals(normals, count);
}

// Only the first `_size` items of the list are passed on; the spare slots of its items array do
// not become normals.
void Mesh_SetNormalsInternal(PalvoEngine_Mesh* self, System_Object* list)
{
    Mesh& mesh = Self(self);
    if (!CheckReadable(mesh, kNormalsMessage, __LINE__))
        return;
    uint32_t count = 0;
    const Vector3f* normals = ListElements<Vector3f>(list, count);
    mesh.SetNormals(normals, count);
}

// Tangents have four components, so a channel of three floats fails the width test of the straight
// copy and goes through the mesh's own conversion.
KovraArray* Mesh_GetTangents(PalvoEngine_Mesh* self)
{
    const Mesh& mesh = Self(self);
    ScriptingClass* klass = EngineValueClass("Vector4");
    if (!CheckReadable(mesh, kTangentsMessage, __LINE__))
        return NewValueArray<Vector4f>(klass, 0);
    return ChannelArray<Vector4f>(mesh, kShaderChannelTangent, klass, [&](Vector4f* out) {
        if (!CopyFloatChannel(mesh, kShaderChannelTangent, out))
            mesh.GetTangents(out);
    });
}

// The list's elements must be 16 bytes each, the size of Vector4f; a non-empty Vector3 list
// raises.
void Mesh_SetTangentsInternal(PalvoEngine_Mesh* self, System_Object* list)
{
    Mesh& mesh = Self(self);
    if (!CheckReadable(mesh, kTangentsMessage, __LINE__))
        return;
    uint32_t count = 0;
    const Vector4f* tangents = ListElements<Vector4f>(list, count);
    mesh.SetTangents(tangents, count);
}

// Texture coordinates of a set as two floats per vertex; empty without that channel.
KovraArray* UVArray(PalvoEngine_Mesh* self, int uvSet)
{
    const Mesh& mesh = Self(self);
    ScriptingClass* klass = EngineValueClass("Vector2");
    if (!CheckReadable(mesh, kUVMessage, __LINE__))
        return NewValueArray<Vector2f>(klass, 0);
    // Set n sits n channels after kShaderChannelTexCoord0, so the texture coordinate channels must
    // be numbered without gaps. The straight copy is not tried: the mesh is asked for two
    // components per vertex whatever it stores, and a Vector2f is written as two consecutive
    // floats.
    return ChannelArray<Vector2f>(mesh, kShaderChannelTexCoord0 + uvSet, klass,
                                  [&](Vector2f* out) { mesh.GetUVs(uvSet, reinterpret_cast<float*>(out), 2); });
}

// Sets count from 0 here but from 1 in the script names, so uv is set 0 and uv2 is set 1.
KovraArray* Mesh_GetUV(PalvoEngine_Mesh* self) { return UVArray(self, 0); }
KovraArray* Mesh_GetUV2(PalvoEngine_Mesh* self) { return UVArray(self, 1); }

// Writes set 0 with two components per vertex. Other sets and widths go through SetUVsInternal.
void Mesh_SetUV(PalvoEngine_Mesh* self, KovraArray* values)
{
    Mesh& mesh = Self(self);
    if (!CheckReadable(mesh, kUVMessage, __LINE__))
        return;
    // A null and an empty array both end up as null data, so assigning either one takes the first
    // set off the mesh.
    uint32_t count = 0;
    const Vector2f* uvs = ArrayElements<Vector2f>(values, count);
    // Null data removes the channel.
    mesh.SetUVs(0, reinterpret_cast<const float*>(uvs), 2, count);
}

// Answers the list's own items array, not a copy. Its length is the list's capacity: a list of 3
// items may give an array of 4, so the number of items in use has to travel separately, as in the
// `count` of SetUVsInternal.
System_Array* Mesh_ExtractListData(System_Object* list)
{
    if (list == nullptr)
        return nullptr;
    // The check has to come before the cast, which would read `_items` from an unrelated object
    // otherwise.
    if (!ScriptingClassIsGenericList(ScriptingObjectGetClass(list)))
        ScriptingRaiseArgumentException("The list argument is not a List<T>.");
    return reinterpret_cast<System_Array*>(reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(list)->_items);
}

// Dimensions 2 to 4 only; the array must hold `count` elements of that many floats.
void Mesh_SetUVsInternal(PalvoEngine_Mesh* self, System_Array* uvs, int32_t channel, int32_t dimension, int32_t count)
{
    Mesh& mesh = Self(self);
    if (!CheckReadable(mesh, kUVMessage, __LINE__))
        return;
    // Returns without a message. The channel limit also keeps the lookup in the four names below
    // within range.
    if (dimension < 2 || dimension > 4 || channel < 0 || channel > 3)
        return;
    ScriptingArray* array = reinterpret_cast<ScriptingArray*>(uvs);
    // A null array is a request, not an error: the set is removed from the mesh.
    if (array == nullptr)
    {
        mesh.SetUVs(channel, nullptr, dimension, 0);
        return;
    }
    // Compared in bytes because the array can be of any element type. 100 Vector2 elements are 800
    // bytes: a count of 100 with dimension 2 needs 100 * 2 * 4 = 800 and passes, with dimension 3
    // it needs 1200 and is refused. The products are formed in 64 bits, as they could overflow 32.
    const int64_t bytes = static_cast<int64_t>(ScriptingArrayLength(array)) * ScriptingClassGetElementSize(ScriptingObjectGetClass(array));
    // A negative count is caught first; its product would be negative too and so pass the size
    // comparison, then turn into a huge number in the cast to uint32_t at the end.
    if (count < 0 || static_cast<int64_t>(count) * dimension * static_cast<int64_t>(sizeof(float)) > bytes)
    {
        static const char* const kNames[] = {"uv", "uv2", "uv3", "uv4"};
        LogBindingError(FormatString("Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.", kNames[channel]),
                     __LINE__);
        return;
    }
    // Index 0 with an element size of 1 gives the address of the first byte whatever the element
    // type. A count of 0 leaves the pointer null, which removes the set just as a null array does.
    const float* values = count != 0 ? static_cast<const float*>(ScriptingArrayElementAddress(array, 0, 1)) : nullptr;
    mesh.SetUVs(channel, values, dimension, static_cast<uint32_t>(count));
}

// The box is written through the caller's pointer; a null one raises instead.
void Mesh_GetBounds(PalvoEngine_Mesh* self, PalvoEngine_Bounds* value)
{
    ScriptingValueOut(ScriptingCheckNotNull(value), Self(self).GetLocalAABB());
}

// Colours are handed out as four bytes per vertex. The mesh does the copying in every case, since
// the straight copy handles float channels only.
KovraArray* Mesh_GetColors32(PalvoEngine_Mesh* self)
{
    const Mesh& mesh = Self(self);
    ScriptingClass* klass = EngineValueClass("Color32");
    if (!CheckReadable(mesh, kColorsMessage, __LINE__))
        return NewValueArray<ColorRGBA32>(klass, 0);
    return ChannelArray<ColorRGBA32>(mesh, kShaderChannelColor, klass, [&](ColorRGBA32* out) { mesh.GetColors32(out); });
}

// Takes elements of 4 bytes only, so a list of colours made of four floats (16 bytes each) raises
// rather than being converted.
void Mesh_SetColors32Internal(PalvoEngine_Mesh* self, System_Object* list)
{
    Mesh& mesh = Self(self);
    if (!CheckReadable(mesh, kColorsMessage, __LINE__))
        return;
    uint32_t count = 0;
    const ColorRGBA32* colors = ListElements<ColorRGBA32>(list, count);
    mesh.SetColors32(colors, count);
}

// When refused, the mesh keeps the bounds it had and only the message is logged.
void Mesh_RecalculateBounds(PalvoEngine_Mesh* self)
{
    Mesh& mesh = Self(self);
    if (CheckReadable(mesh, "Not allowed to call RecalculateBounds() on mesh '%s'", __LINE__))
        mesh.RecalculateBounds();
}

// As with the bounds, an unreadable mesh is left with its present normals.
void Mesh_RecalculateNormals(PalvoEngine_Mesh* self)
{
    Mesh& mesh = Self(self);
    if (CheckReadable(mesh, "Not allowed to call RecalculateNormals() on mesh '%s'", __LINE__))
        mesh.RecalculateNormals();
}

// No early return is needed: when access is refused the vector stays empty, and IndexArray turns
// that into an int array of length 0.
KovraArray* Mesh_GetTriangles(PalvoEngine_Mesh* self)
{
    const Mesh& mesh = Self(self);
    std::vector<uint32_t> indices;
    if (CheckReadable(mesh, kTrianglesMessage, __LINE__))
        mesh.GetTriangles(indices);
    return IndexArray(indices);
}

// Replaces all triangles of the mesh, not those of one part, unlike the list form below, which
// takes a submesh number.
void Mesh_SetTriangles(PalvoEngine_Mesh* self, KovraArray* values)
{
    Mesh& mesh = Self(self);
    if (!CheckReadable(mesh, kTrianglesMessage, __LINE__))
        return;
    uint32_t count = 0;
    // The int elements are read as uint32_t without conversion, so -1 reaches the mesh as
    // 4294967295.
    const uint32_t* indices = ArrayElements<uint32_t>(values, count);
    // Reduces the mesh to a single submesh before writing to submesh 0. Without this step, the
    // other submeshes would keep their old indices next to the new ones.
    mesh.SetSubMeshCount(1, true);
    mesh.SetTriangles(indices, count, 0);
}

// Writes one submesh and leaves the submesh count alone. `subMesh` is handed to the mesh as it
// came, without a range check here.
void Mesh_SetTrianglesInternal(PalvoEngine_Mesh* self, System_Object* list, int32_t subMesh)
{
    Mesh& mesh = Self(self);
    if (!CheckReadable(mesh, "Not allowed to call SetTriangles() on mesh '%s'", __LINE__))
        return;
    uint32_t count = 0;
    const uint32_t* indices = ListElements<uint32_t>(list, count);
    mesh.SetTriangles(indices, count, subMesh);
}

// Reads the indices of one submesh, while get_triangles asks the mesh without naming one. An
// unreadable mesh gives an empty array.
KovraArray* Mesh_GetIndices(PalvoEngine_Mesh* self, int32_t subMesh)
{
    const Mesh& mesh = Self(self);
    std::vector<uint32_t> indices;
    if (CheckReadable(mesh, "Not allowed to call GetIndices() on mesh '%s'", __LINE__))
        mesh.GetIndices(indices, subMesh);
    return IndexArray(indices);
}

// ---------------------------------------------------------------------------------------------
// MeshFilter

MeshFilter& Self(PalvoEngine_MeshFilter* self)
{
    return *ScriptingGetNativeOrThrow<MeshFilter>(self);
}

// Asks for the filter's instantiated mesh, where get_sharedMesh resolves the one that is assigned.
// A filter without a mesh gives null, since a null object has a null wrapper.
PalvoEngine_Mesh* MeshFilter_GetMesh(PalvoEngine_MeshFilter* self)
{
    return static_cast<PalvoEngine_Mesh*>(GetOrCreateManagedWrapper(Self(self).GetInstantiatedMesh()));
}

// Assigns by instance ID. A null mesh reads as ID 0 and so leaves the filter without one. Both
// mesh setters do the same thing; only the getters differ.
void MeshFilter_SetMesh(PalvoEngine_MeshFilter* self, PalvoEngine_Mesh* mesh)
{
    Self(self).SetSharedMesh(ScriptingObjectGetInstanceID(mesh));
}

// The filter hands out an ID, not a pointer, so a PPtr is used to resolve it. An ID that leads to
// no mesh becomes null and then a null wrapper.
PalvoEngine_Mesh* MeshFilter_GetSharedMesh(PalvoEngine_MeshFilter* self)
{
    PPtr<Mesh> mesh;
    mesh.SetInstanceID(Self(self).GetSharedMesh());
    return static_cast<PalvoEngine_Mesh*>(GetOrCreateManagedWrapper(static_cast<Mesh*>(mesh)));
}

void MeshFilter_SetSharedMesh(PalvoEngine_MeshFilter* self, PalvoEngine_Mesh* mesh)
{
    Self(self).SetSharedMesh(ScriptingObjectGetInstanceID(mesh));
}

// ---------------------------------------------------------------------------------------------
// Renderer

Renderer& Self(PalvoEngine_Renderer* self)
{
    return *ScriptingGetNativeOrThrow<Renderer>(self);
}

// Shared by the material getters; a null material comes back as null to the script.
PalvoEngine_Material* MaterialWrapper(Material* material)
{
    return static_cast<PalvoEngine_Material*>(GetOrCreateManagedWrapper(material));
}

void Renderer_SetEnabled(PalvoEngine_Renderer* self, int32_t enabled)
{
    Self(self).SetEnabled(enabled != 0);
}

// Goes through the renderer's instantiated material for entry 0, not the assigned reference.
PalvoEngine_Material* Renderer_GetMaterial(PalvoEngine_Renderer* self)
{
    return MaterialWrapper(Self(self).GetInstantiatedMaterial(0, false));
}

// Entry 0 takes the material; a list without entries gets one, the other entries stay.
void Renderer_SetMaterial(PalvoEngine_Renderer* self, PalvoEngine_Material* material)
{
    Renderer& renderer = Self(self);
    // Entry 0 must exist before it is written. With three entries the count stays 3; only an empty
    // list grows, to 1.
    if (renderer.GetMaterialCount() < 1)
        renderer.SetMaterialCount(1);
    // The material is stored as a reference by instance ID; a null argument reads as 0 and empties
    // the entry.
    PPtr<Material> reference;
    reference.SetInstanceID(ScriptingObjectGetInstanceID(material));
    renderer.SetMaterial(reference, 0);
}

// Takes each entry through GetInstantiatedMaterial, as the single getter does for entry 0, so the
// renderer cannot be const here.
KovraArray* Renderer_GetMaterials(PalvoEngine_Renderer* self)
{
    Renderer& renderer = Self(self);
    const int count = renderer.GetMaterialCount();
    // The elements are object references, hence the pointer size; the array has one slot per
    // entry, and an entry without a material gives a null element.
    ScriptingArray* array = ScriptingArrayNew(GetMonoManager().GetScriptingClassForClassID(Material::kClassID), sizeof(void*), count);
    for (int i = 0; i < count; ++i)
        ScriptingArraySetElement(array, i, GetOrCreateManagedWrapper(renderer.GetInstantiatedMaterial(i, false)));
    return array;
}

// An element that does not resolve to a live or loadable material (null, destroyed) is an empty entry.
void Renderer_SetSharedMaterials(PalvoEngine_Renderer* self, KovraArray* materials)
{
    Renderer& renderer = Self(self);
    // Raised before anything is changed, so the renderer keeps its list. An empty array is
    // accepted and sets the count to 0.
    if (materials == nullptr)
        ScriptingRaiseNullReference("material array is null");
    const int32_t count = ScriptingArrayLength(materials);
    // The list takes the array's length before it is filled, so every index written below exists.
    // Null elements keep their place: {a, null, b} gives three entries with an empty one in the
    // middle.
    renderer.SetMaterialCount(count);
    for (int32_t i = 0; i < count; ++i)
    {
        PPtr<Material> reference;
        reference.SetInstanceID(ScriptingObjectGetInstanceID(ScriptingArrayGetElement(materials, i)));
        // The cast looks the ID up. A managed object can still carry an ID whose material is gone;
        // storing 0 in its place keeps such an ID out of the renderer's list.
        if (static_cast<Material*>(reference) == nullptr)
            reference.SetInstanceID(0);
        renderer.SetMaterial(reference, i);
    }
}

// This is the layer's ID, not its place in the drawing order; SortingLayer_GetLayerValueFromID
// turns an ID into the layer's value.
int32_t Renderer_GetSortingLayerID(PalvoEngine_Renderer* self) { return Self(self).GetSortingLayerID(); }
int32_t Renderer_GetSortingOrder(PalvoEngine_Renderer* self) { return Self(self).GetSortingOrder(); }

// ---------------------------------------------------------------------------------------------
// SortingLayer

int32_t SortingLayer_GetLayerValueFromID(int32_t id)
{
    // Without a tag manager instance each layer reads as value 0. IDs are unsigned in the tag
    // manager and signed in scripts; the cast keeps the bits, so a negative ID from a script still
    // names the same layer.
    const TagManager* tags = GetTagManagerInstance();
    return tags != nullptr ? tags->SortingLayerValueFromID(static_cast<uint32_t>(id)) : 0;
}
}

// Ties each managed method name to its native function. The function's parameters must match the
// managed declaration, with the instance as the first argument for instance methods and bools as
// int32_t.
void RegisterMeshBindings()
{
    ScriptingAddInternalCall("PalvoEngine.Mesh::Internal_Create", PalvoEngine_Mesh_Internal_Create, &Mesh_Internal_Create);
    ScriptingAddInternalCall("PalvoEngine.Mesh::Clear", PalvoEngine_Mesh_Clear_Boolean, &Mesh_Clear);
    ScriptingAddInternalCall("PalvoEngine.Mesh::get_vertices", PalvoEngine_Mesh_get_vertices, &Mesh_GetVertices);
    ScriptingAddInternalCall("PalvoEngine.Mesh::set_vertices", PalvoEngine_Mesh_set_vertices, &Mesh_SetVertices);
    ScriptingAddInternalCall("PalvoEngine.Mesh::SetVerticesInternal", PalvoEngine_Mesh_SetVerticesInternal, &Mesh_SetVerticesInternal);
    ScriptingAddInternalCall("PalvoEngine.Mesh::get_normals", PalvoEngine_Mesh_get_normals, &Mesh_GetNormals);
    ScriptingAddInternalCall("PalvoEngine.Mesh::set_normals", PalvoEngine_Mesh_set_normals, &Mesh_SetNormals);
    ScriptingAddInternalCall("PalvoEngine.Mesh::SetNormalsInternal", PalvoEngine_Mesh_SetNormalsInternal, &Mesh_SetNormalsInternal);
    ScriptingAddInternalCall("PalvoEngine.Mesh::get_tangents", PalvoEngine_Mesh_get_tangents, &Mesh_GetTangents);
    ScriptingAddInternalCall("PalvoEngine.Mesh::SetTangentsInternal", PalvoEngine_Mesh_SetTangentsInternal, &Mesh_SetTangentsInternal);
    ScriptingAddInternalCall("PalvoEngine.Mesh::get_uv", PalvoEngine_Mesh_get_uv, &Mesh_GetUV);
    ScriptingAddInternalCall("PalvoEngine.Mesh::set_uv", PalvoEngine_Mesh_set_uv, &Mesh_SetUV);
    ScriptingAddInternalCall("PalvoEngine.Mesh::get_uv2", PalvoEngine_Mesh_get_uv2, &Mesh_GetUV2);
    ScriptingAddInternalCall("PalvoEngine.Mesh::ExtractListData", PalvoEngine_Mesh_ExtractListData, &Mesh_ExtractListData);
    ScriptingAddInternalCall("PalvoEngine.Mesh::SetUVsInternal", PalvoEngine_Mesh_SetUVsInternal, &Mesh_SetUVsInternal);
    ScriptingAddInternalCall("PalvoEngine.Mesh::INTERNAL_get_bounds", PalvoEngine_Mesh_INTERNAL_get_bounds, &Mesh_GetBounds);
    ScriptingAddInternalCall("PalvoEngine.Mesh::get_colors32", PalvoEngine_Mesh_get_colors32, &Mesh_GetColors32);
    ScriptingAddInternalCall("PalvoEngine.Mesh::SetColors32Internal", PalvoEngine_Mesh_SetColors32Internal, &Mesh_SetColors32Internal);
    ScriptingAddInternalCall("PalvoEngine.Mesh::RecalculateBounds", PalvoEngine_Mesh_RecalculateBounds, &Mesh_RecalculateBounds);
    ScriptingAddInternalCall("PalvoEngine.Mesh::RecalculateNormals", PalvoEngine_Mesh_RecalculateNormals, &Mesh_RecalculateNormals);
    ScriptingAddInternalCall("PalvoEngine.Mesh::get_triangles", PalvoEngine_Mesh_get_triangles, &Mesh_GetTriangles);
    ScriptingAddInternalCall("PalvoEngine.Mesh::set_triangles", PalvoEngine_Mesh_set_triangles, &Mesh_SetTriangles);
    ScriptingAddInternalCall("PalvoEngine.Mesh::SetTrianglesInternal", PalvoEngine_Mesh_SetTrianglesInternal, &Mesh_SetTrianglesInternal);
    ScriptingAddInternalCall("PalvoEngine.Mesh::GetIndices", PalvoEngine_Mesh_GetIndices, &Mesh_GetIndices);

    // The two setters are separate functions with the same effect, while the two getters take
    // different paths to the mesh.
    ScriptingAddInternalCall("PalvoEngine.MeshFilter::get_mesh", PalvoEngine_MeshFilter_get_mesh, &MeshFilter_GetMesh);
    ScriptingAddInternalCall("PalvoEngine.MeshFilter::set_mesh", PalvoEngine_MeshFilter_set_mesh, &MeshFilter_SetMesh);
    ScriptingAddInternalCall("PalvoEngine.MeshFilter::get_sharedMesh", PalvoEngine_MeshFilter_get_sharedMesh, &MeshFilter_GetSharedMesh);
    ScriptingAddInternalCall("PalvoEngine.MeshFilter::set_sharedMesh", PalvoEngine_MeshFilter_set_sharedMesh, &MeshFilter_SetSharedMesh);

    ScriptingAddInternalCall("PalvoEngine.Renderer::set_enabled", PalvoEngine_Renderer_set_enabled, &Renderer_SetEnabled);
    ScriptingAddInternalCall("PalvoEngine.Renderer::get_material", PalvoEngine_Renderer_get_material, &Renderer_GetMaterial);
    ScriptingAddInternalCall("PalvoEngine.Renderer::set_material", PalvoEngine_Renderer_set_material, &Renderer_SetMaterial);
    // Shares its function with set_material: assigning through either property replaces entry 0 by
    // reference, without making a copy of the material.
    ScriptingAddInternalCall("PalvoEngine.Renderer::set_sharedMaterial", PalvoEngine_Renderer_set_sharedMaterial, &Renderer_SetMaterial);
    ScriptingAddInternalCall("PalvoEngine.Renderer::get_materials", PalvoEngine_Renderer_get_materials, &Renderer_GetMaterials);
    ScriptingAddInternalCall("PalvoEngine.Renderer::set_sharedMaterials", PalvoEngine_Renderer_set_sharedMaterials, &Renderer_SetSharedMaterials);
    ScriptingAddInternalCall("PalvoEngine.Renderer::get_sortingLayerID", PalvoEngine_Renderer_get_sortingLayerID, &Renderer_GetSortingLayerID);
    ScriptingAddInternalCall("PalvoEngine.Renderer::get_sortingOrder", PalvoEngine_Renderer_get_sortingOrder, &Renderer_GetSortingOrder);

    // A static method, so its function takes the ID alone and has no instance to check.
    ScriptingAddInternalCall("PalvoEngine.SortingLayer::GetLayerValueFromID", PalvoEngine_SortingLayer_GetLayerValueFromID, &SortingLayer_GetLayerValueFromID);
}
