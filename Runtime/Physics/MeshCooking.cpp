/*
 * Turns the geometry of engine meshes into kit collision meshes. ExtractCollisionData joins the
 * sub-meshes into one welded triangle list and CookMesh scales and cooks it into a stream;
 * CreateMeshFromMesh then reads that stream back as a kit mesh, while CookMeshToBytes hands the
 * bytes out. CreateMeshFromCookedData builds a mesh from such bytes without cooking again. Failure
 * comes back as false, null or empty bytes, so callers have to test the result.
 */
#include "Runtime/Physics/MeshCooking.h"

#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/TriangleStrip.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Misc/VertexWelding.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/PhysicsWorld.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr int kScaleFlagNegative = 4;
constexpr physx::PxU16 kHullVertexLimit = 256;

const char* TopologyName(int32_t topology)
{
    // Indexed by the topology value, so the order of the names has to follow the order of the
    // topology values.
    static const char* const kNames[] = {"kPrimitiveTriangles", "kPrimitiveTriangleStrip", "kPrimitiveQuads",
                                         "kPrimitiveLines",     "kPrimitiveLineStrip",     "kPrimitivePoints"};
    return topology >= 0 && topology <= 5 ? kNames[topology] : "Unknown type";
}
}  // namespace

std::string DescribeMeshForMessage(Mesh& mesh, Object* pathOwner)
{
    std::string out = GetHierarchyPathMessage(pathOwner);
    if (!out.empty())
        out += ", ";
    // Meshes have no asset path in a player.
    out += "Mesh asset path \"\"";
    out += " Mesh name \"";
    out += mesh.GetName();
    out += "\"";
    return out;
}

std::string DescribeMeshForMessage(Mesh& mesh)
{
    return DescribeMeshForMessage(mesh, Object::IDToPointer(mesh.GetOwnerInstanceID()));
}

bool ExtractCollisionData(Mesh& mesh, std::vector<Vector3f>& positions, std::vector<uint16_t>& indices, std::vector<uint16_t>& remap)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    if (vertexCount == 0)
        return false;
    if (!mesh.GetIsReadable() || mesh.GetVertexData().GetDataPtr() == nullptr)
    {
        const std::string message =
            "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible. " + DescribeMeshForMessage(mesh);
        ErrorStringObject(message.c_str(), mesh.GetInstanceID());
        return false;
    }
    positions.resize(vertexCount);
    mesh.GetVertices(positions.data());
    indices.clear();
    for (int i = 0; i < mesh.GetSubMeshCount(); ++i)
    {
        const SubMesh& sub = mesh.GetSubMesh(i);
        const uint16_t* source = mesh.GetSubMeshIndexPointer(i);
        // One sub-mesh without an index pointer fails the whole mesh. The output vectors may
        // already hold earlier sub-meshes by then, so a caller must not use them after false.
        if (source == nullptr)
        {
            const std::string message =
                FormatString("Failed getting triangles. Submesh %u has no indices.", static_cast<unsigned>(i)) + " " + DescribeMeshForMessage(mesh);
            ErrorStringObject(message.c_str(), mesh.GetInstanceID());
            return false;
        }
        if (sub.topology == kPrimitiveTriangles)
        {
            indices.insert(indices.end(), source, source + sub.indexCount);
        }
        else if (sub.topology == kPrimitiveTriangleStrip)
        {
            const size_t start = indices.size();
            // A strip is written out as separate triangles behind what is already there. The tail
            // must be sized first, because the conversion writes through a raw pointer: a strip
            // counted as 4 triangles needs 12 more indices.
            indices.resize(start + 3 * CountTrianglesInStrip(source, sub.indexCount));
            DestripifyIndices16(source, sub.indexCount, indices.data() + start);
        }
        else
        {
            std::string message = FormatString("Failed to extract collision data: Submesh %u uses unsupported primitive type \"%s\". Please use either \"%s\" or \"%s\".",
                                               static_cast<unsigned>(i), TopologyName(sub.topology), "TriangleStrip", "Triangles");
            if (sub.topology == kPrimitiveQuads)
                message += " Please make sure you have unchecked \"Keep Quads\" on your model's Import Settings.";
            message += " " + DescribeMeshForMessage(mesh);
            ErrorStringObject(message.c_str(), mesh.GetInstanceID());
            return false;
        }
    }
    // Welding runs once over the joined list, so vertices repeated in different sub-meshes can
    // merge as well. No second vertex stream is passed.
    WeldVertices(positions, nullptr, indices, remap);
    return true;
}

bool CookMesh(Mesh& mesh, bool convex, const Matrix4x4f& scale, int scaleFlags, physx::PxOutputStream& stream)
{
    physx::PxCooking* cooking = GetPhysicsCooking();
    if (cooking == nullptr)
        return false;
    std::vector<Vector3f> positions;
    std::vector<uint16_t> indices;
    std::vector<uint16_t> remap;
    if (!ExtractCollisionData(mesh, positions, indices, remap))
        return false;
    // The scale is applied after welding, so which vertices merge does not depend on the
    // Transform. With flags of 0 the matrix is not read at all.
    if (scaleFlags != 0)
        for (Vector3f& p : positions)
            p = scale.MultiplyVector3(p);
    if (convex)
    {
        // The kit computes the hull from the points alone. The triangle list plays no part, so a
        // mirrored scale needs no winding change here.
        physx::PxConvexMeshDesc desc;
        desc.points.count = static_cast<physx::PxU32>(positions.size());
        desc.points.stride = sizeof(Vector3f);
        desc.points.data = positions.data();
        desc.flags = physx::PxConvexFlag::eCOMPUTE_CONVEX;
        desc.vertexLimit = kHullVertexLimit;
        return cooking->cookConvexMesh(desc, stream);
    }
    physx::PxTriangleMeshDesc desc;
    desc.points.count = static_cast<physx::PxU32>(positions.size());
    desc.points.stride = sizeof(Vector3f);
    desc.points.data = positions.data();
    // The counts are read after welding. A list of 36 indices gives 12 triangles of 6 bytes each,
    // and the stride and the 16-bit flag below must both change if the index type does.
    desc.triangles.count = static_cast<physx::PxU32>(indices.size() / 3);
    desc.triangles.stride = 3 * sizeof(uint16_t);
    desc.triangles.data = indices.data();
    desc.convexEdgeThreshold = 0.001f;
    // Mirroring the positions turns each triangle's winding around, so the normals are flipped to
    // face outward again. Flags of 6 contain the 4 and flip; flags of 2 do not.
    desc.flags = physx::PxMeshFlag::e16_BIT_INDICES | ((scaleFlags & kScaleFlagNegative) != 0 ? physx::PxMeshFlag::eFLIPNORMALS : 0u);
    return cooking->cookTriangleMesh(desc, stream);
}

void* CreateMeshFromMesh(Mesh* mesh, bool convex, const Matrix4x4f& scale, int scaleFlags)
{
    physx::PxPhysics* physics = GetPhysicsSdk();
    if (mesh == nullptr || physics == nullptr)
        return nullptr;
    // Starts with no memory, and the first bytes the cooking writes allocate it. The stream and
    // the cooked bytes end with this call, while the returned mesh is the caller's to release as
    // the type that convex selected.
    MemoryStream stream(nullptr, 0);
    if (!CookMesh(*mesh, convex, scale, scaleFlags, stream))
        return nullptr;
    if (convex)
        return physics->createConvexMesh(stream);
    return physics->createTriangleMesh(stream);
}

void CookMeshToBytes(Mesh* mesh, bool convex, int targetPlatform, std::vector<uint8_t>& bytes)
{
    physx::PxCooking* cooking = GetPhysicsCooking();
    bytes.clear();
    if (mesh == nullptr || cooking == nullptr)
    {
        bytes.shrink_to_fit();
        return;
    }
    // The cooking object is shared, so its settings are put back after success and failure alike.
    // No return may be added between here and the last line, and another cook during this time
    // would use the same target platform.
    const physx::PxCookingParams saved = cooking->getParams();
    physx::PxCookingParams params = saved;
    params.targetPlatform = static_cast<physx::PxPlatform::Enum>(targetPlatform);
    cooking->setParams(params);
    Matrix4x4f identity;
    identity.SetIdentity();
    MemoryStream stream(nullptr, 0);
    // Flags of 0 keep the bytes at the mesh's own scale, leaving the Transform's scale to whoever
    // builds a shape from them.
    if (CookMesh(*mesh, convex, identity, 0, stream))
        bytes.assign(stream.GetData(), stream.GetData() + stream.GetWrittenLength());
    else
        bytes.shrink_to_fit();
    cooking->setParams(saved);
}

void* CreateMeshFromCookedData(bool convex, const void* data, int32_t byteCount)
{
    physx::PxPhysics* physics = GetPhysicsSdk();
    // A null pointer would make the stream allocate a buffer of its own; the kit refuses empty bytes.
    if (physics == nullptr || data == nullptr || byteCount < 0)
        return nullptr;
    // The cast drops const just for the constructor, as a wrapped buffer refuses writes. The
    // negative count had to be turned away first: -1 would become a length of 4294967295.
    MemoryStream stream(static_cast<uint8_t*>(const_cast<void*>(data)), static_cast<uint32_t>(byteCount));
    if (convex)
        return physics->createConvexMesh(stream);
    return physics->createTriangleMesh(stream);
}
