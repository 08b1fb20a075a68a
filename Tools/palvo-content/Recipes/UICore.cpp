// With --ui: level0's root "UI", an overlay canvas at scale 1 (480 x 640 units on the 480 x 640
// screen), and its graphics, stored through the script serializer.
#include <cstring>

#include "KovraSet/Layouts.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
// A child of "UI" anchored and pivoted at its lower-left corner: (x, y, w, h) in canvas units.
struct UINode
{
    const char* name;
    const char* script;  // ScriptTests class
    int64_t scriptPathID;
    float x, y, w, h;
    PalvoEngine_Color color;
};

const UINode kUINodes[] = {
    {"Swatch", "QuadGraphic", kUIQuadGraphicScriptPathID, 20, 20, 80, 80, {1, 0, 0, 1}},
    {"Glass", "ModernQuadGraphic", kUIModernQuadGraphicScriptPathID, 120, 20, 80, 80, {0, 1, 0, 0.5f}},
    {"Shrunk", "ModernQuadGraphic", kUIModernQuadGraphicScriptPathID, 220, 20, -10, 80, {1, 1, 1, 1}},
    {"Sizer", "LayoutPassProbe", kUILayoutPassProbeScriptPathID, 300, 20, 10, 10, {}},
};

UI::RectTransform* AddRect(RecipeFile& file, const char* name, UI::RectTransform* parent, int64_t& pathID)
{
    Palvo::GameObject* go = CreateGameObjectWithHideFlags(name, false, 0, UI::RectTransform::kClassName, nullptr);
    auto* rect = static_cast<UI::RectTransform*>(go->FindTransform());
    if (parent != nullptr)
        rect->SetParent(parent, kKeepLocalValues);
    file.Add(go, pathID++);
    file.Add(rect, pathID++);
    return rect;
}
}

bool BuildsUICore(const RecipeOptions& options)
{
    return options.ui && options.Allows(UI::RectTransform::kClassName) && options.Allows(UI::Canvas::kClassName) &&
           options.Allows(UI::CanvasRenderer::kClassName) && options.Allows(MonoBehaviour::kClassName) && options.Allows(MonoScript::kClassName);
}

void AddUICoreScripts(RecipeFile& file, void (*addScript)(RecipeFile&, const char*, int64_t))
{
    addScript(file, "ScriptTests.QuadGraphic", kUIQuadGraphicScriptPathID);
    addScript(file, "ScriptTests.ModernQuadGraphic", kUIModernQuadGraphicScriptPathID);
    addScript(file, "ScriptTests.LayoutPassProbe", kUILayoutPassProbeScriptPathID);
}

void AddUICoreRoot(RecipeFile& file, const RecipeOptions& options, int64_t pathID)
{
    if (!BuildsUICore(options) || !StartContentScripting())
        return;
    UI::RectTransform* root = AddRect(file, "UI", nullptr, pathID);
    UI::Canvas* canvas = NewObjectWithInstanceID<UI::Canvas>(kMemBaseObject);
    canvas->SetStoredRenderMode(UI::kCanvasOverlay);
    root->GetGameObject().AddComponentInternal(canvas);
    file.Add(canvas, pathID++);
    for (const UINode& node : kUINodes)
    {
        UI::RectTransform* rect = AddRect(file, node.name, root, pathID);
        rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
        rect->SetAnchorMax(Vector2f(0.0f, 0.0f));
        rect->SetPivot(Vector2f(0.0f, 0.0f));
        rect->SetSizeDelta(Vector2f(node.w, node.h));
        rect->SetAnchoredPosition(Vector2f(node.x, node.y));
        Palvo::GameObject& go = rect->GetGameObject();
        const bool graphic = std::strcmp(node.script, "LayoutPassProbe") != 0;
        if (graphic)
        {
            auto* renderer = NewObjectWithInstanceID<UI::CanvasRenderer>(kMemBaseObject);
            go.AddComponentInternal(renderer);
            file.Add(renderer, pathID++);
        }
        ScriptingClass* klass = FindScriptingClass("ScriptTests.dll", "ScriptTests", node.script);
        if (klass == nullptr)
            continue;
        ScriptingObject* instance = ScriptingObjectNew(klass);
        if (graphic)
        {
            auto* g = reinterpret_cast<PalvoEngine_UI_Graphic*>(instance);
            g->m_Color = node.color;
            g->m_RaycastTarget = true;
        }
        MonoBehaviour* behaviour = AddScriptComponent(file, go, std::string("ScriptTests.") + node.script, node.scriptPathID, pathID++);
        behaviour->SetClassAndInstance(klass, instance);
    }
    root->GetGameObject().SetActive(true);
    for (const UINode& node : kUINodes)
        if (Palvo::GameObject* go = FindGameObject(file, node.name))
            go->SetActive(true);
}
