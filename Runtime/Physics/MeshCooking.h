#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Physics3D/PhysicsKit.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class Mesh;
class Object;

// Collision meshes made from engine meshes through the kit's cooking. Scale flags are the
// Transform's scale kinds: non-zero bakes the scale matrix into the positions, bit 2 (a
// negative scale) flips the triangles' winding.

// The welded positions and triangle list of every sub-mesh; false (with the error logged for
// unreadable data and unsupported topologies, silently for a mesh without vertices).
bool ExtractCollisionData(Mesh& mesh, std::vector<Vector3f>& positions, std::vector<uint16_t>& indices, std::vector<uint16_t>& remap);
// `Scene hierarchy path "…", Mesh asset path "" Mesh name "…"` for the messages about a mesh.
std::string DescribeMeshForMessage(Mesh& mesh);
// The same description with the hierarchy path of another object (a collider using the mesh).
std::string DescribeMeshForMessage(Mesh& mesh, Object* pathOwner);
bool CookMesh(Mesh& mesh, bool convex, const Matrix4x4f& scale, int scaleFlags, physx::PxOutputStream& stream);
// A new kit convex mesh (convex) or triangle mesh, null on any failure.
void* CreateMeshFromMesh(Mesh* mesh, bool convex, const Matrix4x4f& scale, int scaleFlags);
// The cooked bytes, empty on failure; the cooking's target platform is set for the call only.
void CookMeshToBytes(Mesh* mesh, bool convex, int targetPlatform, std::vector<uint8_t>& bytes);
void* CreateMeshFromCookedData(bool convex, const void* data, int32_t byteCount);
