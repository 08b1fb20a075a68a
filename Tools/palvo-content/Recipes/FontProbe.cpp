// With ScriptTests.FontProbe: level0 gains an overlay canvas "UI Font" holding "Atlas", 128 x 128
// centred at (80, 80) from the lower left, whose canvas renderer the probe gives the font texture.
#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

// The path ID is a copy, so the caller's number does not move. The six objects take consecutive
// IDs from it: a start of 40 fills 40 to 45, and BuildLevel0 works out a fresh start for the next
// fixture.
void AddFontProbeFixture(RecipeFile& file, const RecipeOptions& options, int64_t pathID)
{
    // The option and all three classes are tested before anything is created, so the file gets the
    // whole fixture or none of it.
    if (std::find(options.with.begin(), options.with.end(), "ScriptTests.FontProbe") == options.with.end() ||
        !options.Allows(UI::RectTransform::kClassName) || !options.Allows(UI::Canvas::kClassName) || !options.Allows(UI::CanvasRenderer::kClassName))
        return;
    Palvo::GameObject* root = CreateGameObjectWithHideFlags("UI Font", false, 0, UI::RectTransform::kClassName, nullptr);
    auto* rootRect = static_cast<UI::RectTransform*>(root->FindTransform());
    file.Add(root, pathID++);
    file.Add(rootRect, pathID++);
    UI::Canvas* canvas = NewObjectWithInstanceID<UI::Canvas>(kMemBaseObject);
    canvas->SetStoredRenderMode(UI::kCanvasOverlay);
    root->AddComponentInternal(canvas);
    file.Add(canvas, pathID++);
    Palvo::GameObject* atlas = CreateGameObjectWithHideFlags("Atlas", false, 0, UI::RectTransform::kClassName, nullptr);
    auto* rect = static_cast<UI::RectTransform*>(atlas->FindTransform());
    rect->SetParent(rootRect, kKeepLocalValues);
    // With both anchors on the parent's lower left corner, the size delta is the full size. A
    // centre pivot at 80 with 128 across spans 16 to 144 on both axes.
    rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
    rect->SetAnchorMax(Vector2f(0.0f, 0.0f));
    rect->SetPivot(Vector2f(0.5f, 0.5f));
    rect->SetSizeDelta(Vector2f(128.0f, 128.0f));
    rect->SetAnchoredPosition(Vector2f(80.0f, 80.0f));
    file.Add(atlas, pathID++);
    file.Add(rect, pathID++);
    auto* renderer = NewObjectWithInstanceID<UI::CanvasRenderer>(kMemBaseObject);
    atlas->AddComponentInternal(renderer);
    file.Add(renderer, pathID++);
    root->SetActive(true);
    atlas->SetActive(true);
}
