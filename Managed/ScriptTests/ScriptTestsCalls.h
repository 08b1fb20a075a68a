#pragma once
// The script tests' own internal calls: "probe: <text>" lines on stdout, also kept for the tests
// that run the probes in-process.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Graphics/GfxDeviceTypes.h"

std::vector<std::string>& ProbeLines();
// Prints "probe: TEXT" and keeps the text.
void EmitProbeLine(const std::string& text);

namespace Palvo { class GameObject; }
struct KovraObject;
// A loaded game object of that name, or none.
Palvo::GameObject* FindProbeObject(const char* name);
// The managed instance of the named object's script component of that class (or one derived from it).
KovraObject* ProbeScriptOn(const char* objectName, int32_t type);

// The lines printed so far, the record left empty.
inline std::vector<std::string> TakeProbeLines()
{
    std::vector<std::string> lines;
    lines.swap(ProbeLines());
    return lines;
}

class Mesh;
struct VertexChannelBindings;

// The probes' squares on a target: square k is 128 x 128 at (160 (k mod 4) + 16, 160 (k div 4) + 16)
// from the top left. Made, the device draws in target pixels from the top left; gone, its
// matrices are back.
class ProbeSquares
{
public:
    ProbeSquares(int targetWidth, int targetHeight);
    ~ProbeSquares();
    ProbeSquares(const ProbeSquares&) = delete;
    ProbeSquares& operator=(const ProbeSquares&) = delete;

    // The world matrix taking the sample's "Quad" mesh onto square k; set before a pass is applied.
    void SetSquare(int k);
    // The quad through the applied pass's bindings; false without the mesh or bindings.
    bool DrawQuad(const VertexChannelBindings* bindings);
    bool HasQuad() const { return m_Quad != nullptr; }

private:
    Mesh* m_Quad = nullptr;
    Matrix4x4f m_World, m_View, m_Projection;
};

// Square k as a device viewport (from the bottom left) on a target of that height.
RectInt ProbeSquareViewport(int k, int targetHeight);

// Makes the screen the render target with a viewport over all of it: the end of the frame comes
// after the cameras, and the screen's viewport is otherwise the last camera's.
void ActivateWholeScreen();
// The cameras have drawn the frame by its end: the probes that draw over it clear the whole
// screen first (black, depth), once a frame, so their pictures stand alone.
void ClearWholeScreenOncePerFrame();
