#pragma once

#include <vector>

#include "Runtime/Math/Vector3.h"

class Camera;
class GfxBuffer;
class GfxDevice;
class Material;

// Draws a skybox material around a camera: six faces for a six-pass unlit shader, otherwise a
// generated sphere once per pass of an allowed light mode. Nothing is drawn without a material.
void DrawSkybox(Material* material, const Camera& camera);
// The render settings' skybox material (no per-camera skybox component exists in this engine).
Material* GetSkyboxComponentMaterial();
// The sun's direction and colour into the device's built-in light values; no ambient.
void SetupSkyboxSunLight(GfxDevice& device);
void DrawSkyboxFace(Material& material, int face);
void DrawSkyboxSphere(Material& material);

GfxBuffer* GetSkyboxCubeVertexBuffer();
GfxBuffer* GetSkyboxSphereVertexBuffer();
int GetSkyboxSphereVertexCount();
void ReleaseSkyboxBuffers();

// The sphere's unit directions, three per triangle; the same on every call.
std::vector<Vector3f> BuildSkyboxSphereDirections();
