// The canvas probe's internal calls: the fixture's elements filled, and the canvases described.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"

namespace
{
// Gives the fixture's canvas renderers tinted quads and later prints what the canvases made of
// them. FillElements walks a table of names and colours, finds each renderer by its object's name
// and sets mesh, material, texture and colour, with extra steps for two of the names. Print reads
// depths, batch totals and canvas placement, so it is of use only after the fill. The registrar at
// the end binds both to the script's calls.
struct CanvasProbeFill
{
    const char* name;
    ColorRGBAf color;
};

// Names must equal the objects' names exactly, including case and spaces. "Clipped" and "Culled"
// are also compared in the fill loop, so renaming them here alone would drop their extra steps.
const CanvasProbeFill kCanvasProbeFills[] = {
    {"Red", ColorRGBAf(1, 0, 0, 1)},     {"Blue", ColorRGBAf(0, 0, 1, 1)},      {"Dot", ColorRGBAf(0, 1, 0, 1)},
    {"Faded", ColorRGBAf(1, 1, 1, 1)},   {"Clipped", ColorRGBAf(0, 1, 1, 1)},   {"Culled", ColorRGBAf(1, 1, 1, 1)},
    {"Under", ColorRGBAf(1, 1, 0, 1)},   {"Cam Green", ColorRGBAf(0, 1, 0, 1)}, {"World Quad", ColorRGBAf(1, 0, 1, 1)},
};

void EmitCanvasProbe(const std::string& text)
{
    ProbeLines().push_back(text);
    std::printf("probe: %s\n", text.c_str());
    std::fflush(stdout);
}

template<class T>
T* FindComponentOn(const char* objectName)
{
    std::vector<Object*> objects;
    Object::CollectObjectsOfClass(T::kClassID, objects, true);
    for (Object* object : objects)
    {
        // The cast rests on the class ID used for the collection above. A component without an
        // object is skipped, and the first match is returned.
        Palvo::GameObject* go = static_cast<T*>(object)->GetGameObjectPtr();
        if (go != nullptr && std::strcmp(go->GetName(), objectName) == 0)
            return static_cast<T*>(object);
    }
    return nullptr;
}

// Two triangles over the element's rectangle, without colours.
Mesh* MakeElementQuad(const Rectf& r)
{
    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
    mesh->SetName("CanvasProbe Quad");
    // Low corners come before high ones, left before right: a rect at (-50, -20) of size 100 by 40
    // ends at (50, 20). The uv pairs below follow the same order.
    const Vector3f positions[4] = {{r.x, r.y, 0}, {r.x + r.width, r.y, 0}, {r.x, r.y + r.height, 0}, {r.x + r.width, r.y + r.height, 0}};
    const float uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    const uint16_t triangles[6] = {0, 2, 1, 1, 2, 3};
    mesh->SetVertices(positions, 4);
    // Two floats for each of four vertices, which accounts for the eight values.
    mesh->SetUVs(0, uv, 2, 4);
    mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles, true);
    // Bounds are derived from the positions, so this has to follow SetVertices.
    mesh->RecalculateBounds();
    return mesh;
}

void CanvasProbe_FillElements()
{
    // One material and one texture serve all the elements; their meshes and colours set them
    // apart.
    Material* material = UI::Canvas::GetDefaultCanvasMaterial();
    Texture2D* white = GetBuiltinWhiteTexture();
    for (const CanvasProbeFill& fill : kCanvasProbeFills)
    {
        UI::CanvasRenderer* renderer = FindComponentOn<UI::CanvasRenderer>(fill.name);
        if (renderer == nullptr)
        {
            EmitCanvasProbe(std::string("CanvasProbe ") + fill.name + ": missing");
            // A missing element is reported and skipped, so the rest are still filled.
            continue;
        }
        auto* rect = static_cast<UI::RectTransform*>(renderer->GetGameObject().FindTransform());
        renderer->SetMesh(MakeElementQuad(rect->GetCachedRect()));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(material, 0);
        renderer->SetTexture(white);
        renderer->SetColor(fill.color);
        if (std::strcmp(fill.name, "Clipped") == 0)
        {
            // Its left half, in its canvas's space (the placed canvas's local space).
            const Rectf local = rect->GetCachedRect();
            // The overlay found by name stands in when the renderer reports no canvas of its own.
            UI::Canvas* canvas = renderer->GetCanvas() != nullptr ? renderer->GetCanvas() : FindComponentOn<UI::Canvas>("UI Overlay");
            Matrix4x4f toCanvas;
            toCanvas.SetIdentity();
            // Without any canvas the matrix stays the identity, and the corner below ends up in
            // world space.
            if (canvas != nullptr)
                toCanvas = static_cast<Transform*>(canvas->GetGameObject().FindTransform())->ComputeWorldToLocalMatrix();
            // Multiplied on the right, so a point goes from the element to the world first and
            // then into the canvas.
            toCanvas *= rect->GetLocalToWorldMatrix();
            const Vector3f corner = toCanvas.MultiplyPoint3(Vector3f(local.x, local.y, 0.0f));
            // Only the corner is transformed; width and height are used as they are, which
            // presumes that element and canvas share scale and orientation. A rect of 80 by 40 is
            // clipped to 40 by 40 from its left edge.
            renderer->EnableRectClipping(Rectf(corner.x, corner.y, local.width / 2.0f, local.height));
        }
        if (std::strcmp(fill.name, "Culled") == 0)
            renderer->SetCull(true);
    }
}

void CanvasProbe_Print()
{
    std::string depths = "CanvasProbe depths";
    const char* const kOrder[] = {"Red", "Blue", "Dot", "Faded", "Clipped", "Culled"};
    for (const char* name : kOrder)
    {
        const UI::CanvasRenderer* renderer = FindComponentOn<UI::CanvasRenderer>(name);
        char part[64];
        // The first name gets no comma, giving text such as "depths Red 0, Blue 1"; a renderer
        // that is not found prints -1.
        std::snprintf(part, sizeof(part), "%s %s %d", name == kOrder[0] ? "" : ",", name, renderer != nullptr ? renderer->GetAbsoluteDepth() : -1);
        depths += part;
    }
    EmitCanvasProbe(depths);

    char line[256];
    // A canvas that is not found leaves its lines out without a message, unlike a missing element
    // in the fill.
    if (UI::Canvas* overlay = FindComponentOn<UI::Canvas>("UI Overlay"))
    {
        UI::CanvasDrawData& data = overlay->GetDrawData();
        // The draw data is produced by jobs, so they have to finish before the counts are read.
        data.WaitForJobs();
        uint32_t vertices = 0, indices = 0;
        // Totals run over the sub-batches in use: two of them with 4 and 8 vertices add up to 12.
        for (int i = 0; i < data.GetSubBatchesInUse(); ++i)
        {
            vertices += data.GetSubBatch(i).range.vertexCount;
            indices += data.GetSubBatch(i).range.indexCount;
        }
        std::snprintf(line, sizeof(line), "CanvasProbe UI Overlay: draw groups %zu, sub-batches %d, vertices %u, indices %u", data.GetDrawGroups().size(),
                      data.GetSubBatchesInUse(), vertices, indices);
        EmitCanvasProbe(line);
        const auto* rect = static_cast<const UI::RectTransform*>(overlay->GetGameObject().FindTransform());
        std::snprintf(line, sizeof(line), "CanvasProbe UI Overlay placed: size (%g, %g), position (%g, %g), scale %.5g", static_cast<double>(rect->GetSizeDelta().x),
                      static_cast<double>(rect->GetSizeDelta().y), static_cast<double>(rect->GetAnchoredPosition().x),
                      static_cast<double>(rect->GetAnchoredPosition().y), static_cast<double>(rect->GetLocalScale().x));
        EmitCanvasProbe(line);
    }
    if (UI::Canvas* camera = FindComponentOn<UI::Canvas>("UI Camera"))
    {
        const auto* rect = static_cast<const UI::RectTransform*>(camera->GetGameObject().FindTransform());
        std::snprintf(line, sizeof(line), "CanvasProbe UI Camera placed: size (%g, %g), scale %.5g", static_cast<double>(rect->GetSizeDelta().x),
                      static_cast<double>(rect->GetSizeDelta().y), static_cast<double>(rect->GetLocalScale().x));
        EmitCanvasProbe(line);
    }
}

void RegisterCanvasProbeCalls()
{
    // The text names the script method and must match its class and method name; the last argument
    // is the native function that answers the call.
    ScriptingAddInternalCall("ScriptTests.CanvasProbe::FillElements", ScriptTests_CanvasProbe_FillElements, &CanvasProbe_FillElements);
    ScriptingAddInternalCall("ScriptTests.CanvasProbe::Print", ScriptTests_CanvasProbe_Print, &CanvasProbe_Print);
}

EngineCallRegistrar s_CanvasProbeCalls(&RegisterCanvasProbeCalls);
}  // namespace
