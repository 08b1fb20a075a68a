// An OnGUI of 50 GUI.Button calls over one layout and one repaint event (the pass with its
// layout step, on the recording device), against 50 native DoButton calls per event with the same
// content and style made directly. Both sides use the built-in skin's button as a script gets it in
// the player (its textures, border, padding and the built-in font), so the draws are real. The ratio
// of the medians is printed.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Benchmarks/Common/ScriptHostStartup.h"
#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "KovraSet/Methods.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/Lighting/StoredShaderSupport.h"
#include "Tools/palvo-content/Recipes/Recipes.h"
#include "libkovra/vm/TranslatedCode.h"

namespace
{
using namespace kovra::vm::translated;
namespace ids = kovra::ids;
constexpr int kButtons = 50;

int Quiet(int, const char*, va_list)
{
    return 0;
}

FontRasterizer::SystemFontRecord NoSystemFonts(const char*, bool, bool)
{
    return FontRasterizer::SystemFontRecord{};
}

// The resource file's objects that the pass loads, made in memory and found by their file IDs as
// the player finds them in "Library/palvo default resources".
struct BuiltinObject
{
    int64_t fileID;
    int32_t instanceID;
};
std::vector<BuiltinObject> s_Builtins;
int32_t BuiltinByFileID(const std::string&, int64_t fileID)
{
    for (const BuiltinObject& b : s_Builtins)
        if (b.fileID == fileID)
            return b.instanceID;
    return 0;
}
int32_t BuiltinClass(int32_t id)
{
    for (const BuiltinObject& b : s_Builtins)
        if (id != 0 && b.instanceID == id)
            return Object::IDToPointer(id)->GetClassID();
    return -1;
}
const ResourcePersistenceHooks kHooks{&BuiltinByFileID, &BuiltinClass};

Shader* ShippedShader(const char* name)
{
    std::string text;
    Bytes blob;
    if (!GetBakedShader(name, text, blob))
        std::abort();
    return LoadStoredShader(text, blob);
}

// The built-in font as the content tool writes it: DejaVu Sans's bytes named "Arial" at 16 px.
TextRenderingPrivate::Font* BuiltinFont()
{
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    auto* font = NewObjectWithInstanceID<TextRenderingPrivate::Font>(kMemFont);
    font->ResetToDefaults();
    font->SetName("Arial");
    font->m_ConvertCase = -2;
    font->m_FontSize = 16;
    font->m_FontNames = {"Arial"};
    font->m_FontData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (font->m_FontData.empty())
        std::abort();
    auto* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    texture->InitTexture(256, 256, kTexFormatAlpha8, 0, 1, 1, nullptr);
    font->m_Texture = PPtr<Texture>(texture);
    font->OnAfterLoad(1);
    return font;
}

// The layout's top level is placed against the screen.
class BenchScreen : public ScreenManager
{
public:
    BenchScreen() : ScreenManager(640, 960) {}
};

struct Setup
{
    RecordingGfxDevice device{kRendererOpenGLES3};
    IMGUIModule module;
    GUIStyle* button = nullptr;
    std::vector<uint16_t> label;
    GUIContentRecord content;
    std::vector<Rectf> rects;
};

Setup& Data()
{
    static Setup* setup = [] {
        BenchStartup::StartScriptHost();
        auto* s = new Setup();
        SetScreenManagerFactory([]() -> ScreenManager* { return new BenchScreen(); });
        CreateScreenManager();
        SetConsoleLogCallback(&Quiet);
        InstallRecordingGraphics();
        GetGraphicsCaps().gles.level = 2;
        GetGraphicsCaps().gles.shaderAPINames[0] = "gles3 ";
        GetGraphicsCaps().gles.shaderAPINameCount = 1;
        GetGraphicsCaps().maxTextureSize = 4096;
        GetGraphicsCaps().npotSupport = 2;
        SetGfxDevice(&s->device);
        SetRealGfxDevice(&s->device);
        FontRasterizer::SetFindSystemFontFunction(&NoSystemFonts);
        s_Builtins = {{17, ShippedShader("Hidden/InternalErrorShader")->GetInstanceID()},
                      {9000, ShippedShader("Hidden/Internal-GUITextureClip")->GetInstanceID()},
                      {9001, ShippedShader("Hidden/Internal-GUITextureClipText")->GetInstanceID()},
                      {9002, ShippedShader("Hidden/Internal-GUITexture")->GetInstanceID()}};
        TextRendering::StartTextRenderingModule();
        StartupIMGUI();
        SetIIMGUI(&s->module);
        // The skin a script draws with in the player: the built-in "GameSkin" with its script and
        // font, made by the content tool's own recipe and found as the player finds it.
        RecipeFile builtin;
        TextRenderingPrivate::Font* font = BuiltinFont();
        s_Builtins.push_back({10102, font->GetInstanceID()});
        AddBuiltinSkin(builtin, RecipeOptions{}, font);
        for (const RecipeFile::Entry& entry : builtin.objects)
            s_Builtins.push_back({entry.pathID, entry.object->GetInstanceID()});
        SetResourcePersistenceHooks(&kHooks);
        GetBuiltinResources().Build();
        auto* skinBehaviour = dynamic_cast<MonoBehaviour*>(GetDefaultSkin());
        auto* skin = skinBehaviour != nullptr ? reinterpret_cast<PalvoEngine_GUISkin*>(skinBehaviour->GetInstance()) : nullptr;
        if (skin == nullptr || skin->m_button == nullptr)
            std::abort();
        StaticFields<ScriptTests_GUIButtons_StaticFields>(ClassOf(ids::kType_ScriptTests_GUIButtons))->skin = skin;
        s->button = reinterpret_cast<GUIStyle*>(skin->m_button->m_Ptr);
        ScriptingClass* buttons = FindScriptingClass("ScriptTests.dll", "ScriptTests", "GUIButtons");
        Palvo::GameObject* go = CreateGameObject("Buttons", "Transform", nullptr);
        std::string error;
        if (AddComponentWithScriptClass(*go, MonoBehaviour::kClassID, buttons, &error) == nullptr)
            std::abort();
        const std::string text = "Button";
        s->label.assign(text.begin(), text.end());
        s->content.text.BorrowFrom(s->label.data(), static_cast<int32_t>(s->label.size()));
        for (int i = 0; i < kButtons; ++i)
            s->rects.push_back(Rectf(static_cast<float>(10 + (i % 5) * 130), static_cast<float>(10 + (i / 5) * 40), 120.0f, 32.0f));
        return s;
    }();
    return *setup;
}

void BM_OnGUIButtons(benchmark::State& state)
{
    GUIEventData repaint(0);
    repaint.type = kGUIRepaint;
    repaint.mousePositionX = repaint.mousePositionY = -100.0f;
    Setup& s = Data();
    for (auto _ : state)
    {
        // The call log is emptied on both sides so that it does not grow over the run.
        s.device.ClearCalls();
        GUIEventData event = repaint;
        DoGUIEvent(event, false);
    }
    // The device calls of the last iteration: the same number on both sides.
    state.counters["calls"] = static_cast<double>(s.device.calls.size());
    state.SetItemsProcessed(state.iterations() * kButtons * 2);
}
BENCHMARK(BM_OnGUIButtons)->Unit(benchmark::kMicrosecond);

void BM_DirectButtons(benchmark::State& state)
{
    Setup& s = Data();
    GUIEventData warm(0);
    warm.type = kGUIRepaint;
    DoGUIEvent(warm, false);
    GUIDisplayState& display = *GetGUIDisplayState(0);
    GUIEventData event(0);
    event.mousePositionX = event.mousePositionY = -100.0f;
    GUIEventData* saved = display.currentEvent;
    const bool owned = display.ownsCurrentEvent;
    display.ownsCurrentEvent = false;
    display.currentEvent = &event;
    BehaviourGUIState ids;
    for (auto _ : state)
    {
        s.device.ClearCalls();
        for (int32_t type : {kGUILayout, kGUIRepaint})
        {
            event.type = type;
            display.clipStack.BeginClipPass(event);
            BeginBehaviourGUI(display, &ids);
            for (const Rectf& rect : s.rects)
                benchmark::DoNotOptimize(DoButton(display, rect, &s.content, s.button));
            EndBehaviourGUI(display);
            display.clipStack.EndClipPass(event);
        }
    }
    display.currentEvent = saved;
    display.ownsCurrentEvent = owned;
    state.counters["calls"] = static_cast<double>(s.device.calls.size());
    state.SetItemsProcessed(state.iterations() * kButtons * 2);
}
BENCHMARK(BM_DirectButtons)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv)
{
    return BenchRatios::RunAndPrintRatios(argc, argv,
                                          {{"OnGUI of 50 GUI.Button over layout and repaint / 50 native DoButton per event", "BM_OnGUIButtons",
                                            "BM_DirectButtons", "<= 2.0"}});
}
