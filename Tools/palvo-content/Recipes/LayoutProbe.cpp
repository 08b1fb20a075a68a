/*
 * Builds a small tree of layout rectangles from constant tables, the root first and then its
 * direct children. One path ID counter runs by reference through all the calls, so the caller can
 * go on numbering after the tree.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Transform/RectTransform.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
struct LayoutNode
{
    const char* name;
    Vector2f anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot;
};

// Under a root of 400 x 300: a centred panel of 100 x 50, an element stretched over the middle
// half in x, and one anchored to the left third for the flip.
const LayoutNode kRoot = {"UIRoot", Vector2f(0.5f, 0.5f), Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(400.0f, 300.0f), Vector2f(0.5f, 0.5f)};
// The size delta is added to the span between the anchors. "Edge" covers half of 400 plus 100, so
// 300 wide and 100 high; "Flip" covers 120 plus 100, so 220 wide, and 300 plus 100, so 400 high.
const LayoutNode kChildren[] = {
    {"Panel", Vector2f(0.5f, 0.5f), Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(100.0f, 50.0f), Vector2f(0.5f, 0.5f)},
    {"Edge", Vector2f(0.25f, 0.5f), Vector2f(0.75f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(100.0f, 100.0f), Vector2f(0.5f, 0.5f)},
    {"Flip", Vector2f(0.0f, 0.0f), Vector2f(0.3f, 1.0f), Vector2f(15.0f, 5.0f), Vector2f(100.0f, 100.0f), Vector2f(0.2f, 0.5f)},
};

UI::RectTransform* AddLayoutNode(RecipeFile& file, const LayoutNode& node, UI::RectTransform* parent, int64_t& pathID)
{
    Palvo::GameObject* go = CreateGameObjectWithHideFlags(node.name, false, 0, UI::RectTransform::kClassName, nullptr);
    auto* rect = static_cast<UI::RectTransform*>(go->FindTransform());
    if (parent != nullptr)
        rect->SetParent(parent, kKeepLocalValues);
    rect->SetAnchorMin(node.anchorMin);
    rect->SetAnchorMax(node.anchorMax);
    rect->SetSizeDelta(node.sizeDelta);
    rect->SetPivot(node.pivot);
    rect->SetAnchoredPosition(node.anchoredPosition);
    go->SetActive(true);
    file.Add(go, pathID++);
    file.Add(rect, pathID++);
    return rect;
}
}

// Four nodes use eight IDs: a counter of 20 comes back as 28. Null means nothing was added, and
// AddLevel0Scripts then keeps "World" as the probe's host.
Palvo::GameObject* AddLayoutRoot(RecipeFile& file, const RecipeOptions& options, int64_t& pathID)
{
    if (!options.Allows(UI::RectTransform::kClassName))
        return nullptr;
    UI::RectTransform* root = AddLayoutNode(file, kRoot, nullptr, pathID);
    for (const LayoutNode& child : kChildren)
        AddLayoutNode(file, child, root, pathID);
    return root->GetGameObjectPtr();
}
