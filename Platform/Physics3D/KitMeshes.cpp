// Collision meshes: cooking descriptions into the kit's own record, reading records back into
// shared meshes, and the Bullet shapes made over them.
//
// The record (little-endian): the tag "PKCM", version, kind (0 triangle mesh, 1 convex hull),
// vertex count, triangle count, hull vertex count, then the positions (three floats each), the
// triangles (three 32-bit indices each), the triangle remap table (the index each triangle had
// in the cooked description) and the hull vertices. Bullet's search structure is never stored:
// it is built again from the triangles when a record is read.
#include <LinearMath/btConvexHullComputer.h>

#include <cmath>
#include <cstring>

#include "Platform/Physics3D/KitInternal.h"

namespace physx
{
namespace kit
{
namespace
{
// The first four bytes of a record. ReadRecord compares them before it looks at any other field,
// so a foreign stream is refused early.
constexpr PxU8 kCookedTag[4] = {'P', 'K', 'C', 'M'};
// The reader accepts exactly this number, so a change to the record's layout needs a new value, or
// old records would be read with the wrong meaning.
constexpr PxU32 kCookedVersion = 1;
constexpr PxU32 kKindTriangles = 0;
constexpr PxU32 kKindConvex = 1;
// The tag's 4 bytes plus five 32-bit fields: 4 + 5 * 4 = 24. WriteRecord and ReadRecord both size
// their buffers by it.
constexpr PxU32 kHeaderBytes = 24;
// Bounds the hull at both ends: cookConvexMesh clamps the requested limit to it and ReadRecord
// refuses a convex record that holds more.
constexpr PxU32 kMaxHullVertices = 256;

// The record's variable fields after the tag and version. It is filled by position in braces, so
// the order of the members must stay the order of the values given in the cooking methods and in
// ReadRecord.
struct CookedHeader
{
    PxU32 kind;
    PxU32 vertexCount;
    PxU32 triangleCount;
    PxU32 hullCount;
};

// Writes the lowest byte first whatever the machine's order: 0x01020304 becomes 04 03 02 01.
void PutU32(PxU8* out, PxU32 v)
{
    out[0] = static_cast<PxU8>(v);
    out[1] = static_cast<PxU8>(v >> 8);
    out[2] = static_cast<PxU8>(v >> 16);
    out[3] = static_cast<PxU8>(v >> 24);
}

PxU32 GetU32(const PxU8* in)
{
    // Each byte is widened to unsigned before its shift; left as a byte it would be promoted to a
    // signed int, and a top byte of 0x80 or more would be shifted into the sign bit.
    return PxU32(in[0]) | (PxU32(in[1]) << 8) | (PxU32(in[2]) << 16) | (PxU32(in[3]) << 24);
}

bool IsFinite(const PxVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Succeeds only when the stream takes every byte; a short write counts as failure. Zero bytes
// succeed without touching the stream.
bool WriteAll(PxOutputStream& stream, const void* data, size_t bytes)
{
    return bytes == 0 || stream.write(data, static_cast<PxU32>(bytes)) == bytes;
}

// The arrays go out in the order in which ReadRecord reads them, and the counts in the header must
// match their sizes. The first failed write ends the work, so a false result can leave part of a
// record in the stream.
bool WriteRecord(PxOutputStream& stream, const CookedHeader& header, const btAlignedObjectArray<PxVec3>& vertices,
                 const btAlignedObjectArray<PxU32>& indices, const btAlignedObjectArray<PxU32>& remap,
                 const btAlignedObjectArray<PxVec3>& hull)
{
    PxU8 head[kHeaderBytes];
    std::memcpy(head, kCookedTag, 4);
    PutU32(head + 4, kCookedVersion);
    PutU32(head + 8, header.kind);
    PutU32(head + 12, header.vertexCount);
    PutU32(head + 16, header.triangleCount);
    PutU32(head + 20, header.hullCount);
    if (!WriteAll(stream, head, sizeof(head)))
        return false;
    // The kit runs on little-endian machines only, so the arrays go out as they are in memory.
    return (vertices.size() == 0 || WriteAll(stream, &vertices[0], vertices.size() * sizeof(PxVec3))) &&
           (indices.size() == 0 || WriteAll(stream, &indices[0], indices.size() * sizeof(PxU32))) &&
           (remap.size() == 0 || WriteAll(stream, &remap[0], remap.size() * sizeof(PxU32))) &&
           (hull.size() == 0 || WriteAll(stream, &hull[0], hull.size() * sizeof(PxVec3)));
}

// Copies count strided points; false for missing data or a non-finite point.
bool CopyPoints(const PxBoundedData& points, btAlignedObjectArray<PxVec3>& out)
{
    // A stride below the size of a point would make neighbouring points overlap; a larger one is
    // fine, as when points sit inside bigger vertex structures.
    if (points.count == 0 || points.data == nullptr || points.stride < sizeof(PxVec3))
        return false;
    out.resize(static_cast<int>(points.count));
    const PxU8* p = static_cast<const PxU8*>(points.data);
    for (PxU32 i = 0; i < points.count; ++i, p += points.stride)
    {
        // Copied bytewise because a caller's stride need not leave each point aligned for floats.
        std::memcpy(&out[static_cast<int>(i)], p, sizeof(PxVec3));
        if (!IsFinite(out[static_cast<int>(i)]))
            return false;
    }
    return true;
}

// The hull of the points; a hull over the limit is computed again from an even spread of its
// own vertices, which the limit bounds.
bool ComputeHull(const btAlignedObjectArray<PxVec3>& points, PxU32 limit, btAlignedObjectArray<PxVec3>& hull)
{
    btConvexHullComputer computer;
    // The points must not be empty, since the address of the first one is taken. The two zeros ask
    // for no shrinking, so the hull keeps its full size.
    computer.compute(&points[0].x, sizeof(PxVec3), points.size(), 0.0f, 0.0f);
    const int n = computer.vertices.size();
    if (n == 0)
        return false;
    if (static_cast<PxU32>(n) > limit)
    {
        btAlignedObjectArray<PxVec3> spread;
        spread.resize(static_cast<int>(limit));
        // Picks indices i * n / limit, which are distinct because n is above the limit. With n =
        // 10 and limit = 4 they are 0, 2, 5 and 7. The product is taken in 64 bits so that it
        // cannot wrap.
        for (PxU32 i = 0; i < limit; ++i)
            spread[static_cast<int>(i)] = FromBt(computer.vertices[static_cast<int>((uint64_t(i) * PxU32(n)) / limit)]);
        // This goes at most one level deep in principle: a hull has no more vertices than the
        // points it is made from, and there are now exactly limit points.
        return ComputeHull(spread, limit, hull);
    }
    hull.resize(n);
    for (int i = 0; i < n; ++i)
        hull[i] = FromBt(computer.vertices[i]);
    return true;
}

bool ReadAll(PxInputData& stream, void* out, size_t bytes)
{
    return bytes == 0 || stream.read(out, static_cast<PxU32>(bytes)) == bytes;
}

template<class T>
bool ReadArray(PxInputData& stream, btAlignedObjectArray<T>& out, PxU32 count)
{
    // Sizes the array before reading, so the count must already have been checked against the
    // bytes left, as ReadRecord does.
    out.resize(static_cast<int>(count));
    return count == 0 || ReadAll(stream, &out[0], size_t(count) * sizeof(T));
}

// Reads and checks a record of the wanted kind: its counts against the bytes left before any
// array is allocated, its indices below the vertex count, its points finite.
bool ReadRecord(PxInputData& stream, PxU32 wantedKind, btAlignedObjectArray<PxVec3>& vertices, btAlignedObjectArray<PxU32>& indices,
                btAlignedObjectArray<PxU32>& remap, btAlignedObjectArray<PxVec3>& hull, const char*& problem)
{
    PxU8 head[kHeaderBytes];
    const PxU32 length = stream.getLength();
    const PxU32 start = stream.tell();
    // The position is compared with the length first, because the unsigned subtraction after it
    // would wrap to a huge number if the position were past the end. A record may begin partway
    // through the stream.
    if (start > length || length - start < kHeaderBytes || !ReadAll(stream, head, sizeof(head)))
    {
        problem = "it is shorter than its header";
        return false;
    }
    if (std::memcmp(head, kCookedTag, 4) != 0 || GetU32(head + 4) != kCookedVersion)
    {
        problem = "it is not a cooked mesh of this version";
        return false;
    }
    CookedHeader header{GetU32(head + 8), GetU32(head + 12), GetU32(head + 16), GetU32(head + 20)};
    if (header.kind != wantedKind)
    {
        problem = "it holds the other kind of mesh";
        return false;
    }
    // Each kind must carry its own arrays and none of the other's. The nonzero counts matter
    // later: the mesh constructors take the address of element 0.
    const bool countsFit = wantedKind == kKindTriangles
                               ? header.vertexCount != 0 && header.triangleCount != 0 && header.hullCount == 0
                               : header.vertexCount == 0 && header.triangleCount == 0 && header.hullCount != 0 &&
                                     header.hullCount <= kMaxHullVertices;
    // Each triangle takes four 32-bit values: three indices and one remap entry. For 8 vertices
    // and 12 triangles this is 8 * 12 + 12 * 16 = 288 bytes. The sum is 64-bit so that large
    // counts cannot wrap round to a small size.
    const uint64_t needed = uint64_t(header.vertexCount) * sizeof(PxVec3) + uint64_t(header.triangleCount) * 4 * sizeof(PxU32) +
                            uint64_t(header.hullCount) * sizeof(PxVec3);
    // The position now lies after the header, so only the bytes behind it count. Extra bytes after
    // the record are allowed and stay unread.
    if (!countsFit || needed > length - stream.tell())
    {
        problem = "its counts do not fit its bytes";
        return false;
    }
    // Tripling the triangle count cannot wrap: 16 bytes per triangle fitted a 32-bit length, so
    // the count is below 2^28.
    if (!ReadArray(stream, vertices, header.vertexCount) || !ReadArray(stream, indices, header.triangleCount * 3) ||
        !ReadArray(stream, remap, header.triangleCount) || !ReadArray(stream, hull, header.hullCount))
    {
        problem = "it ends early";
        return false;
    }
    for (int i = 0; i < vertices.size(); ++i)
        if (!IsFinite(vertices[i]))
        {
            problem = "a vertex is not finite";
            return false;
        }
    for (int i = 0; i < hull.size(); ++i)
        if (!IsFinite(hull[i]))
        {
            problem = "a vertex is not finite";
            return false;
        }
    // Bullet follows these indices straight into the vertex array when it builds its tree, so a
    // bad one has to be stopped here.
    for (int i = 0; i < indices.size(); ++i)
        if (indices[i] >= header.vertexCount)
        {
            problem = "an index is not below the vertex count";
            return false;
        }
    return true;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
bool CookingImpl::cookConvexMesh(const PxConvexMeshDesc& desc, PxOutputStream& stream)
{
    // Ready-made polygons or indices are refused rather than ignored, so the caller learns that
    // they would not be used.
    if ((desc.flags & PxConvexFlag::eCOMPUTE_CONVEX) == 0 || desc.polygons.count != 0 || desc.indices.count != 0)
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxCooking::cookConvexMesh: only hulls computed from points are cooked");
        return false;
    }
    btAlignedObjectArray<PxVec3> points;
    if (!CopyPoints(desc.points, points))
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxCooking::cookConvexMesh: the points are missing or not finite");
        return false;
    }
    // Clamped to 4..256, four being the fewest corners a solid can have: 0 becomes 4, 64 stays and
    // 1000 becomes 256.
    const PxU32 limit = desc.vertexLimit < 4 ? 4 : (desc.vertexLimit > kMaxHullVertices ? kMaxHullVertices : desc.vertexLimit);
    btAlignedObjectArray<PxVec3> hull;
    if (!ComputeHull(points, limit, hull))
    {
        Report(PxErrorCode::eINTERNAL_ERROR, __FILE__, __LINE__, "PxCooking::cookConvexMesh: the points have no hull");
        return false;
    }
    const btAlignedObjectArray<PxVec3> noVertices;
    const btAlignedObjectArray<PxU32> noIndices;
    // A convex record has zero vertices and triangles; its points travel in the hull array alone,
    // as the reader demands.
    return WriteRecord(stream, CookedHeader{kKindConvex, 0, 0, static_cast<PxU32>(hull.size())}, noVertices, noIndices, noIndices, hull);
}

bool CookingImpl::cookTriangleMesh(const PxTriangleMeshDesc& desc, PxOutputStream& stream)
{
    btAlignedObjectArray<PxVec3> vertices;
    if (!CopyPoints(desc.points, vertices))
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxCooking::cookTriangleMesh: the points are missing or not finite");
        return false;
    }
    const bool small = (desc.flags & PxMeshFlag::e16_BIT_INDICES) != 0;
    const PxU32 indexBytes = small ? 2 : 4;
    // Three indices need 6 bytes at 16 bits and 12 at 32 bits, and the stride must hold at least
    // that.
    if (desc.triangles.count == 0 || desc.triangles.data == nullptr || desc.triangles.stride < 3 * indexBytes)
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxCooking::cookTriangleMesh: the triangles are missing");
        return false;
    }
    const bool flip = (desc.flags & PxMeshFlag::eFLIPNORMALS) != 0;
    btAlignedObjectArray<PxU32> indices;
    btAlignedObjectArray<PxU32> remap;
    const PxU8* t = static_cast<const PxU8*>(desc.triangles.data);
    for (PxU32 i = 0; i < desc.triangles.count; ++i, t += desc.triangles.stride)
    {
        PxU32 v[3];
        for (int k = 0; k < 3; ++k)
        {
            if (small)
            {
                // The 16-bit index is read into its own variable and then widened, so the rest of
                // the loop deals with one index type.
                PxU16 index;
                std::memcpy(&index, t + 2 * k, 2);
                v[k] = index;
            }
            else
            {
                std::memcpy(&v[k], t + 4 * k, 4);
            }
            // Range is checked before the degenerate test, so even a triangle that would be
            // dropped must name real vertices. Nothing has been written to the stream yet when
            // this fails.
            if (v[k] >= desc.points.count)
            {
                Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxCooking::cookTriangleMesh: triangle %u names a vertex out of range", i);
                return false;
            }
        }
        // Degenerate triangles have no surface to collide with.
        if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2])
            continue;
        // Swapping the last two corners turns the winding round, and with it the side the triangle
        // faces: (5, 6, 7) becomes (5, 7, 6).
        indices.push_back(v[0]);
        indices.push_back(flip ? v[2] : v[1]);
        indices.push_back(flip ? v[1] : v[2]);
        // Keeps the caller's numbering across dropped triangles: if triangle 1 of 0, 1, 2 is
        // degenerate, the table holds 0, 2. It grows in step with the indices, one entry per
        // three.
        remap.push_back(i);
    }
    if (remap.size() == 0)
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxCooking::cookTriangleMesh: every triangle is degenerate");
        return false;
    }
    const btAlignedObjectArray<PxVec3> noHull;
    // The triangle count is the number kept, not the number described. All vertices are written,
    // even those no kept triangle uses, so the indices need no renumbering.
    return WriteRecord(stream, CookedHeader{kKindTriangles, static_cast<PxU32>(vertices.size()), static_cast<PxU32>(remap.size()), 0},
                       vertices, indices, remap, noHull);
}

// ---------------------------------------------------------------------------------------------
ConvexMeshImpl::ConvexMeshImpl(PhysicsImpl& physics, btAlignedObjectArray<PxVec3>& vertices) : m_Physics(physics)
{
    // The mesh takes its own copy, so the reader's local array can go out of scope.
    m_Vertices.copyFromArray(vertices);
}

// Dropping the last reference destroys the mesh at once, so the caller must not touch it
// afterwards.
void ConvexMeshImpl::RemoveReference()
{
    if (--m_References == 0)
        Destroy();
}

void ConvexMeshImpl::Destroy()
{
    // The physics object is told first, while the pointer still names a living mesh.
    m_Physics.Forget(this);
    Delete(this);
}

TriangleMeshImpl::TriangleMeshImpl(PhysicsImpl& physics, btAlignedObjectArray<PxVec3>& vertices, btAlignedObjectArray<PxU32>& indices,
                                   btAlignedObjectArray<PxU32>& remap)
    : m_Physics(physics)
{
    m_Vertices.copyFromArray(vertices);
    m_Indices.copyFromArray(indices);
    m_Remap.copyFromArray(remap);
    // Bullet's array holds pointers into m_Indices and m_Vertices rather than copies. Both must be
    // filled before this line and must not be resized while the mesh lives. The strides say that
    // one triangle is three indices and one vertex one PxVec3.
    m_Array = new btTriangleIndexVertexArray(m_Indices.size() / 3, reinterpret_cast<int*>(&m_Indices[0]), 3 * sizeof(PxU32),
                                             m_Vertices.size(), &m_Vertices[0].x, sizeof(PxVec3));
    // The two flags ask for compressed bounds in the tree and for the tree to be built now.
    m_Bvh = new btBvhTriangleMeshShape(m_Array, true, true);
}

TriangleMeshImpl::~TriangleMeshImpl()
{
    // The shape refers to the array, so it goes first.
    delete m_Bvh;
    delete m_Array;
}

void TriangleMeshImpl::RemoveReference()
{
    if (--m_References == 0)
        Destroy();
}

void TriangleMeshImpl::Destroy()
{
    m_Physics.Forget(this);
    Delete(this);
}

KitConvexShape::KitConvexShape(ConvexMeshImpl& mesh, const PxVec3& scale)
    : btConvexHullShape(&mesh.Vertices()[0].x, mesh.Vertices().size(), sizeof(PxVec3)), m_Mesh(mesh)
{
    // No margin: hits lie on the hull's own surface.
    setMargin(0.0f);
    // The scale belongs to this shape, not to the mesh, so shapes of different scales can share
    // one mesh.
    setLocalScaling(ToBt(scale));
    // Holds the mesh for as long as this shape refers to it.
    m_Mesh.AddReference();
}

// Wraps the mesh's one search tree and applies the scale on top, so another scale costs no new
// tree. The reference taken below keeps that tree alive.
KitTriangleShape::KitTriangleShape(TriangleMeshImpl& mesh, const PxVec3& scale)
    : btScaledBvhTriangleMeshShape(&mesh.Bvh(), ToBt(scale)), m_Mesh(mesh)
{
    m_Mesh.AddReference();
}

// ---------------------------------------------------------------------------------------------
ConvexMeshImpl* ReadConvexMesh(PhysicsImpl& physics, PxInputData& stream)
{
    btAlignedObjectArray<PxVec3> vertices, hull;
    btAlignedObjectArray<PxU32> indices, remap;
    const char* problem = "";
    if (!ReadRecord(stream, kKindConvex, vertices, indices, remap, hull, problem))
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxPhysics::createConvexMesh: the cooked mesh is refused: %s", problem);
        return nullptr;
    }
    // Only the hull is passed on; the other arrays are empty in a convex record.
    return New<ConvexMeshImpl>("PxConvexMesh", physics, hull);
}

TriangleMeshImpl* ReadTriangleMesh(PhysicsImpl& physics, PxInputData& stream)
{
    btAlignedObjectArray<PxVec3> vertices, hull;
    btAlignedObjectArray<PxU32> indices, remap;
    const char* problem = "";
    if (!ReadRecord(stream, kKindTriangles, vertices, indices, remap, hull, problem))
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxPhysics::createTriangleMesh: the cooked mesh is refused: %s", problem);
        return nullptr;
    }
    return New<TriangleMeshImpl>("PxTriangleMesh", physics, vertices, indices, remap);
}

PxConvexMesh* PhysicsImpl::createConvexMesh(PxInputData& stream)
{
    ConvexMeshImpl* mesh = ReadConvexMesh(*this, stream);
    // Only a mesh that was read is listed; a refused record leaves the list as it was and the
    // caller gets null.
    if (mesh != nullptr)
        m_ConvexMeshes.push_back(mesh);
    return mesh;
}

PxTriangleMesh* PhysicsImpl::createTriangleMesh(PxInputData& stream)
{
    TriangleMeshImpl* mesh = ReadTriangleMesh(*this, stream);
    if (mesh != nullptr)
        m_TriangleMeshes.push_back(mesh);
    return mesh;
}
}  // namespace kit

PxCooking* PxCreateCooking(PxU32 version, PxFoundation& foundation, const PxCookingParams& params)
{
    // The foundation must be the very object that PxGetFoundation returns, and the version must
    // match exactly; otherwise the result is null with no report.
    if (version != PX_PHYSICS_VERSION || &foundation != PxGetFoundation())
        return nullptr;
    return kit::New<kit::CookingImpl>("PxCooking", params);
}
}  // namespace physx
