/*
 * Adds a fixed set of UI objects to a recipe file for a script test, and only when the options ask
 * for that test. A table lists the objects with parents ahead of children; one pass turns each row
 * into a game object with a rect transform and its optional canvas, group and renderer, handing
 * out file IDs as it goes. The world canvas is then placed by hand, and the objects are activated
 * last, once the whole hierarchy stands.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
// One object of the fixture in hierarchy order: a root, an element anchored at its canvas's
// lower-left corner and centred on a point in screen pixels, or one filling its parent.
struct CanvasProbeNode
{
    enum Kind
    {
        kRoot,
        kElement,
        kFill,
    };
    const char* name;
    // Looked up by name among the rows already built, so a parent's row must come before its
    // children's. Null for a root.
    const char* parent;
    Kind kind;
    // Read for kElement rows only. The size in the "UI World" row has no effect in the loop; that
    // canvas is sized after it.
    Vector2f centre, size;
    int canvasMode;  // -1: no canvas
    // Used only when the row has a canvas, and stored as 16 bits.
    int sortingOrder;
    bool renderer;
    float groupAlpha;  // -1: no group
};

// Names must be unique, as parents are found by the first match. Several elements overlap on
// purpose of their numbers: Red spans x 20 to 100 and Blue 60 to 140, so they share 60 to 100,
// while Under spans 120 to 160 on a canvas of sorting order -1 and meets Blue from 120 to 140.
const CanvasProbeNode kCanvasProbeNodes[] = {
    {"UI Overlay", nullptr, CanvasProbeNode::kRoot, {}, {}, UI::kCanvasOverlay, 0, false, -1},
    {"Red", "UI Overlay", CanvasProbeNode::kElement, {60, 50}, {80, 60}, -1, 0, true, -1},
    {"Blue", "UI Overlay", CanvasProbeNode::kElement, {100, 50}, {80, 60}, -1, 0, true, -1},
    {"Nested", "UI Overlay", CanvasProbeNode::kFill, {}, {}, UI::kCanvasInWorld, 0, false, -1},
    {"Dot", "Nested", CanvasProbeNode::kElement, {100, 50}, {20, 20}, -1, 0, true, -1},
    {"Group", "UI Overlay", CanvasProbeNode::kFill, {}, {}, -1, 0, false, 0.5f},
    {"Faded", "Group", CanvasProbeNode::kElement, {210, 50}, {60, 60}, -1, 0, true, -1},
    {"Clipped", "UI Overlay", CanvasProbeNode::kElement, {400, 50}, {80, 60}, -1, 0, true, -1},
    {"Culled", "UI Overlay", CanvasProbeNode::kElement, {410, 130}, {60, 60}, -1, 0, true, -1},
    {"UI Under", nullptr, CanvasProbeNode::kRoot, {}, {}, UI::kCanvasOverlay, -1, false, -1},
    {"Under", "UI Under", CanvasProbeNode::kElement, {140, 50}, {40, 60}, -1, 0, true, -1},
    {"UI Camera", nullptr, CanvasProbeNode::kRoot, {}, {}, UI::kCanvasInFrontOfCamera, 0, false, -1},
    {"Cam Green", "UI Camera", CanvasProbeNode::kElement, {320, 130}, {80, 60}, -1, 0, true, -1},
    {"UI World", nullptr, CanvasProbeNode::kRoot, {}, {100, 100}, UI::kCanvasInWorld, 0, false, -1},
    {"World Quad", "UI World", CanvasProbeNode::kFill, {}, {}, -1, 0, true, -1},
    // Filled by the probe's script through the engine API alone.
    {"UI Scripted", nullptr, CanvasProbeNode::kRoot, {}, {}, UI::kCanvasOverlay, 1, false, -1},
    {"Scripted", "UI Scripted", CanvasProbeNode::kElement, {220, 130}, {60, 40}, -1, 0, true, -1},
};
}  // namespace

// Takes consecutive file IDs from pathID on: 17 objects with their transforms, 6 canvases, 1 group
// and 10 renderers make 51, so the caller must keep pathID to pathID + 50 free.
void AddCanvasProbeFixture(RecipeFile& file, const RecipeOptions& options, int64_t pathID)
{
    if (std::find(options.with.begin(), options.with.end(), "ScriptTests.CanvasProbe") == options.with.end() ||
        !options.Allows(UI::RectTransform::kClassName) || !options.Allows(UI::Canvas::kClassName) || !options.Allows(UI::CanvasRenderer::kClassName) ||
        !options.Allows(UI::CanvasGroup::kClassName))
        return;
    std::vector<UI::RectTransform*> nodes;
    // Sees the objects built so far, since it holds the list by reference. A null name gives null,
    // which is how roots stay without a parent.
    auto find = [&nodes](const char* name) -> UI::RectTransform* {
        for (UI::RectTransform* rect : nodes)
            if (name != nullptr && std::strcmp(rect->GetGameObject().GetName(), name) == 0)
                return rect;
        return nullptr;
    };
    // The main camera has to be in the file before this call; otherwise the camera canvas is left
    // without a camera reference.
    Palvo::GameObject* mainCamera = FindGameObject(file, "Main Camera");
    for (const CanvasProbeNode& node : kCanvasProbeNodes)
    {
        Palvo::GameObject* go = CreateGameObjectWithHideFlags(node.name, false, 0, UI::RectTransform::kClassName, nullptr);
        auto* rect = static_cast<UI::RectTransform*>(go->FindTransform());
        if (UI::RectTransform* parent = find(node.parent))
            rect->SetParent(parent, kKeepLocalValues);
        // The order of the Add calls fixes the IDs: "UI Overlay" takes pathID to pathID + 2 with
        // its canvas, and "Red" starts at pathID + 3. A new row or component shifts every ID after
        // it.
        file.Add(go, pathID++);
        file.Add(rect, pathID++);
        nodes.push_back(rect);
        if (node.kind == CanvasProbeNode::kElement)
        {
            // With both anchors on one point the size delta is the size itself, and the position
            // is the pivot's offset from the parent's lower-left corner. Red, centred on (60, 50)
            // and sized 80 x 60, covers x 20 to 100 and y 20 to 80.
            rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
            rect->SetAnchorMax(Vector2f(0.0f, 0.0f));
            rect->SetPivot(Vector2f(0.5f, 0.5f));
            rect->SetSizeDelta(node.size);
            rect->SetAnchoredPosition(node.centre);
        }
        else if (node.kind == CanvasProbeNode::kFill)
        {
            // Anchors on opposite corners with no size delta make the rectangle equal to its
            // parent's, so children count their pixels from the same corner.
            rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
            rect->SetAnchorMax(Vector2f(1.0f, 1.0f));
            rect->SetSizeDelta(Vector2f(0.0f, 0.0f));
        }
        if (node.canvasMode >= 0)
        {
            UI::Canvas* canvas = NewObjectWithInstanceID<UI::Canvas>(kMemBaseObject);
            canvas->SetStoredRenderMode(node.canvasMode);
            canvas->SetStoredSortingOrder(static_cast<int16_t>(node.sortingOrder));
            if (node.canvasMode == UI::kCanvasInFrontOfCamera && mainCamera != nullptr)
            {
                // One unit in front of the main camera.
                canvas->SetPlaneDistance(1.0f);
                canvas->SetCameraReference(PPtr<Camera>(static_cast<Camera*>(mainCamera->FindComponentOfClass(Camera::kClassID))));
            }
            go->AddComponentInternal(canvas);
            file.Add(canvas, pathID++);
        }
        if (node.groupAlpha >= 0.0f)
        {
            auto* group = NewObjectWithInstanceID<UI::CanvasGroup>(kMemBaseObject);
            group->SetAlpha(node.groupAlpha);
            go->AddComponentInternal(group);
            file.Add(group, pathID++);
        }
        if (node.renderer)
        {
            auto* renderer = NewObjectWithInstanceID<UI::CanvasRenderer>(kMemBaseObject);
            go->AddComponentInternal(renderer);
            file.Add(renderer, pathID++);
        }
    }
    // The world canvas: 100 x 100 canvas units at a hundredth of a unit each, centred on (-1, 0.5, -2).
    if (UI::RectTransform* world = find("UI World"))
    {
        world->SetSizeDelta(Vector2f(100.0f, 100.0f));
        world->SetAnchoredPosition(Vector2f(-1.0f, 0.5f));
        // The anchored position carries only x and y; the depth of -2 comes from here. At this
        // scale the canvas is 100 * 0.01 = 1 unit wide and high.
        world->SetLocalPosition(Vector3f(-1.0f, 0.5f, -2.0f));
        world->SetLocalScale(Vector3f(0.01f, 0.01f, 0.01f));
    }
    for (UI::RectTransform* rect : nodes)
        rect->GetGameObject().SetActive(true);
}
