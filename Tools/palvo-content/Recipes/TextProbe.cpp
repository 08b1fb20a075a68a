// With ScriptTests.TextProbe: level0 gains an overlay canvas "UI Text" holding "Plain" and "Rich",
// 200 x 100 each, anchored at the lower left with their pivots at their top left corners, at
// (20, 120) and (120, 120); the probe fills their canvas renderers.
#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

// Builds an overlay canvas with two child elements and registers it in the recipe file, provided
// the text probe is requested and the three UI classes are allowed; otherwise the file stays
// untouched. Objects take consecutive path IDs, three for the root and three for each element. The
// counter is a copy, so the caller has to keep nine IDs free from the given one on. The elements
// are switched on as they are finished and the root last.
void AddTextProbeFixture(RecipeFile& file, const RecipeOptions& options, int64_t pathID)
{
    if (std::find(options.with.begin(), options.with.end(), "ScriptTests.TextProbe") == options.with.end() ||
        !options.Allows(UI::RectTransform::kClassName) || !options.Allows(UI::Canvas::kClassName) || !options.Allows(UI::CanvasRenderer::kClassName))
        return;
    Palvo::GameObject* root = CreateGameObjectWithHideFlags("UI Text", false, 0, UI::RectTransform::kClassName, nullptr);
    auto* rootRect = static_cast<UI::RectTransform*>(root->FindTransform());
    file.Add(root, pathID++);
    file.Add(rootRect, pathID++);
    UI::Canvas* canvas = NewObjectWithInstanceID<UI::Canvas>(kMemBaseObject);
    canvas->SetStoredRenderMode(UI::kCanvasOverlay);
    root->AddComponentInternal(canvas);
    file.Add(canvas, pathID++);
    const char* const names[2] = {"Plain", "Rich"};
    const float x[2] = {20.0f, 120.0f};
    for (int i = 0; i < 2; ++i)
    {
        Palvo::GameObject* element = CreateGameObjectWithHideFlags(names[i], false, 0, UI::RectTransform::kClassName, nullptr);
        auto* rect = static_cast<UI::RectTransform*>(element->FindTransform());
        rect->SetParent(rootRect, kKeepLocalValues);
        rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
        rect->SetAnchorMax(Vector2f(0.0f, 0.0f));
        // With a top left pivot the position names the top left corner: "Plain" at (20, 120)
        // covers x 20 to 220 and y 20 to 120.
        rect->SetPivot(Vector2f(0.0f, 1.0f));
        rect->SetSizeDelta(Vector2f(200.0f, 100.0f));
        rect->SetAnchoredPosition(Vector2f(x[i], 120.0f));
        file.Add(element, pathID++);
        file.Add(rect, pathID++);
        auto* renderer = NewObjectWithInstanceID<UI::CanvasRenderer>(kMemBaseObject);
        element->AddComponentInternal(renderer);
        file.Add(renderer, pathID++);
        element->SetActive(true);
    }
    root->SetActive(true);
}
