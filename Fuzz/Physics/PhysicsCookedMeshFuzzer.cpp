// The kit's reader of cooked collision meshes over any bytes. Byte 0 picks the kind (bit 0 set: a
// convex hull, clear: a triangle mesh); the rest is read through a stream over the caller's bytes.
// A mesh that is read must be usable: its indices below its vertex count, a static shape made
// over it, its bounds and its release. With PALVO_FUZZ_WRITE_SEEDS set to a folder, the program
// writes its seeds there (the sample's quads cooked both ways, the strip as its triangle list)
// and ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/Physics3D/PhysicsKit.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Fuzz/Common/FuzzSeeds.h"

namespace
{
class FuzzAllocator final : public physx::PxAllocatorCallback
{
public:
    void* allocate(size_t size, const char*, const char*, int) override { return std::aligned_alloc(16, (size + 15) & ~size_t(15)); }
    void deallocate(void* ptr) override { std::free(ptr); }
};

class QuietErrors final : public physx::PxErrorCallback
{
public:
    void reportError(physx::PxErrorCode::Enum, const char*, const char*, int) override {}
};

// An output stream into a vector, for the seeds.
class VectorStream final : public physx::PxOutputStream
{
public:
    physx::PxU32 write(const void* src, physx::PxU32 count) override
    {
        const uint8_t* p = static_cast<const uint8_t*>(src);
        bytes.insert(bytes.end(), p, p + count);
        return count;
    }
    std::vector<uint8_t> bytes;
};

FuzzAllocator s_Allocator;
QuietErrors s_Errors;
physx::PxFoundation* s_Foundation;
physx::PxPhysics* s_Physics;
physx::PxMaterial* s_Material;

// The sample's quad positions; "Quad" as its triangle list, "QuadStrip" (0, 1, 3, 2) as the list
// its strip becomes.
void WriteSeeds(const std::string& folder)
{
    physx::PxCooking* cooking =
        physx::PxCreateCooking(physx::PX_PHYSICS_VERSION, *s_Foundation, physx::PxCookingParams(physx::PxTolerancesScale()));
    const float positions[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
    const uint16_t strip[6] = {0, 1, 3, 3, 1, 2};
    const struct
    {
        const char* name;
        const uint16_t* indices;
    } meshes[] = {{"quad", quad}, {"quadstrip", strip}};
    for (const auto& mesh : meshes)
    {
        physx::PxTriangleMeshDesc triangles;
        triangles.points.count = 4;
        triangles.points.stride = 12;
        triangles.points.data = positions;
        triangles.triangles.count = 2;
        triangles.triangles.stride = 6;
        triangles.triangles.data = mesh.indices;
        triangles.flags = physx::PxMeshFlag::e16_BIT_INDICES;
        VectorStream cookedTriangles;
        if (!cooking->cookTriangleMesh(triangles, cookedTriangles))
            std::exit(1);
        WriteFuzzSeed(folder + "/seed-" + mesh.name + "-triangles", 0, cookedTriangles.bytes);
        physx::PxConvexMeshDesc hull;
        hull.points = triangles.points;
        hull.flags = physx::PxConvexFlag::eCOMPUTE_CONVEX;
        VectorStream cookedHull;
        if (!cooking->cookConvexMesh(hull, cookedHull))
            std::exit(1);
        WriteFuzzSeed(folder + "/seed-" + mesh.name + "-convex", 1, cookedHull.bytes);
    }
    cooking->release();
}

void UseShape(const physx::PxGeometry& geometry)
{
    physx::PxRigidStatic* actor = s_Physics->createRigidStatic(physx::PxTransform());
    if (actor == nullptr)
        return;
    if (physx::PxShape* shape = actor->createShape(geometry, *s_Material))
        (void)shape->getWorldBounds();
    actor->release();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    s_Foundation = physx::PxCreateFoundation(physx::PX_PHYSICS_VERSION, s_Allocator, s_Errors);
    s_Physics = physx::PxCreatePhysics(physx::PX_PHYSICS_VERSION, *s_Foundation, physx::PxTolerancesScale());
    s_Material = s_Physics->createMaterial(0.5f, 0.5f, 0.0f);
    if (const char* seeds = std::getenv("PALVO_FUZZ_WRITE_SEEDS"))
    {
        WriteSeeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool convex = (data[0] & 1) != 0;
    MemoryStream stream(const_cast<uint8_t*>(data + 1), static_cast<uint32_t>(size - 1));
    if (convex)
    {
        physx::PxConvexMesh* mesh = s_Physics->createConvexMesh(stream);
        if (mesh == nullptr)
            return 0;
        if (mesh->getNbVertices() == 0 || mesh->getNbVertices() > 256)
            __builtin_trap();
        UseShape(physx::PxConvexMeshGeometry(mesh));
        mesh->release();
        return 0;
    }
    physx::PxTriangleMesh* mesh = s_Physics->createTriangleMesh(stream);
    if (mesh == nullptr)
        return 0;
    for (physx::PxU32 i = 0; i < 3 * mesh->getNbTriangles(); ++i)
        if (mesh->getTriangles()[i] >= mesh->getNbVertices())
            __builtin_trap();
    UseShape(physx::PxTriangleMeshGeometry(mesh));
    mesh->release();
    return 0;
}

// The kit's objects go before the leak checker runs.
extern "C" void PalvoFuzzReplayFinished()
{
    s_Physics->release();
    s_Foundation->release();
}
