#pragma once

class Camera;
struct ModuleCallbacks;

namespace UI
{
// The canvas module's part of the frame: its player-loop hooks, the per-camera callback of
// explicit renders and the device callback that drops every canvas's geometry. Installed by the
// canvas class's initialisation, removed by its clean-up.
void InstallCanvasFrameWork();
void RemoveCanvasFrameWork();

// The module's entry in each of the first three module lists.
void CanvasModuleCallback(ModuleCallbacks& callbacks);

// Canvas::ReleaseGeometry for every canvas in existence (the device dropped its buffers).
void ReleaseAllCanvasGeometry();

// The player-loop slots the module fills.
constexpr int kCanvasWorldEmissionHook = 11;
constexpr int kCanvasCameraEmissionHook = 12;
constexpr int kCanvasOverlayHook = 13;
constexpr int kCanvasPlacementHook = 14;
constexpr int kCanvasCameraPlacementHook = 15;
constexpr int kCanvasWillRenderHook = 16;
}  // namespace UI
