// Typing 1,000 characters one by one at the end of a focused single-line input field, in place (a
// platform without the on-screen keyboard): each character appended and the label updated, which
// lays the whole text out in the field's generator and keeps the caret inside the visible range.
// Against C++ populating the native text generator with the same growing strings (made outside
// the timed body) and running the same visible-range loop over its character records. The field
// is emptied outside the timed body. The medians' ratio is printed.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Benchmarks/PalvoEngine.UI/UIBenchStartup.h"
#include "Tests/PalvoEngine.UI/MonoFontSupport.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextGenerator.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"
#include "libkovra/vm/TranslatedCode.h"

namespace
{
using namespace kovra::vm::translated;
using Field = PalvoEngine_UI_InputField;
constexpr int kTyped = 1000;

// In place: a platform without the on-screen keyboard (the player reports the device's).
int32_t DesktopPlatform()
{
    return 13;
}
void RegisterDesktopPlatform()
{
    ScriptingAddInternalCall("PalvoEngine.Application::get_platform", PalvoEngine_Application_get_platform, &DesktopPlatform);
}
EngineCallRegistrar s_DesktopPlatform(&RegisterDesktopPlatform);

struct Scene
{
    Field* field = nullptr;
    std::u16string typed;
    // The same growing strings for the native generator: the first 1 .. 1,000 characters.
    std::vector<std::string> prefixes;
    TextRendering::TextGenerationSettings settings;
};

// An overlay canvas with the field 130 x 30 and its label 120 x 26 in "Mono" 20 (DejaVu Sans Mono),
// middle left, rich text off, as the sample's "Name" field.
Scene& TheScene()
{
    static Scene scene = [] {
        UIBench::StartUIScriptHost();
        StartGameClockAndDelayedCalls();
        auto* input = static_cast<InputManager*>(Object::Produce(InputManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        input->ResetToDefaults();
        SetManagerByIndex(kInputManager, input);
        static RecordingGfxDevice device(kRendererOpenGLES3);
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        GetGraphicsCaps().maxTextureSize = 16384;
        GetGraphicsCaps().npotSupport = 2;
        TextRendering::StartTextRenderingModule();
        TextRenderingPrivate::Font* font = NewMonoFont();
        if (font == nullptr)
            std::abort();
        auto* mono = reinterpret_cast<PalvoEngine_Font*>(GetOrCreateManagedWrapper(font));
        ScriptingGCHandleNewPinned(reinterpret_cast<KovraObject*>(mono));

        Scene s;
        UI::RectTransform* root = UIBench::NewRect("UI", nullptr);
        auto* canvas = NewObjectWithInstanceID<UI::Canvas>(kMemBaseObject);
        root->GetGameObject().AddComponentInternal(canvas);
        canvas->OnAfterLoad(4);
        root->SetSizeDelta(Vector2f(240, 320));
        UI::RectTransform* rect = UIBench::NewRect("Name", root);
        rect->SetSizeDelta(Vector2f(130, 30));
        UI::RectTransform* label = UIBench::NewRect("Name Text", rect);
        label->SetAnchorMin(Vector2f(0, 0));
        label->SetAnchorMax(Vector2f(0, 0));
        label->SetPivot(Vector2f(0, 0));
        label->SetSizeDelta(Vector2f(120, 26));
        auto* renderer = NewObjectWithInstanceID<UI::CanvasRenderer>(kMemBaseObject);
        label->GetGameObject().AddComponentInternal(renderer);
        renderer->OnAfterLoad(4);
        auto* text = reinterpret_cast<PalvoEngine_UI_Text*>(UIBench::AddUIScript(label->GetGameObject(), "Text"));
        PalvoEngine_UI_Text_set_font(text, mono, nullptr);
        PalvoEngine_UI_Text_set_fontSize(text, 20, nullptr);
        PalvoEngine_UI_Text_set_alignment(text, 3, nullptr);
        PalvoEngine_UI_Text_set_richText(text, false, nullptr);
        s.field = reinterpret_cast<Field*>(UIBench::AddUIScript(rect->GetGameObject(), "InputField"));
        s.field->m_TextComponent = text;
        PalvoEngine_UI_InputField_ActivateInputField(s.field, nullptr);
        PalvoEngine_UI_InputField_LateUpdate(s.field, nullptr);
        if (!s.field->m_AllowInput)
            std::abort();

        const std::u16string words = u"Palvo types one line ";
        std::string utf8;
        for (int i = 0; i < kTyped; ++i)
        {
            const char16_t c = words[size_t(i) % words.size()];
            s.typed.push_back(c);
            utf8.push_back(char(c));
            s.prefixes.push_back(utf8);
        }
        // The label's own settings, as the field lays its text out: the managed settings mapped as
        // the generator's internal call maps them.
        PalvoEngine_Rect r = PalvoEngine_RectTransform_get_rect(reinterpret_cast<PalvoEngine_RectTransform*>(GetOrCreateManagedWrapper(label)), nullptr);
        PalvoEngine_TextGenerationSettings m = PalvoEngine_UI_Text_GetGenerationSettings(text, PalvoEngine_Vector2{r.m_Width, r.m_Height}, nullptr);
        TextRendering::TextGenerationSettings& n = s.settings;
        n.font = font;
        n.color = ColorRGBAf(m.color.r, m.color.g, m.color.b, m.color.a);
        n.fontSize = m.fontSize;
        n.scaleFactor = m.scaleFactor;
        n.lineSpacing = m.lineSpacing;
        n.fontStyle = m.fontStyle;
        n.richText = m.richText;
        n.bestFit = m.bestFit;
        n.minSize = m.bestFitMinSize;
        n.maxSize = m.bestFitMaxSize;
        n.verticalOverflow = m.verticalMode;
        n.horizontalOverflow = m.horizontalMode;
        n.updateBounds = m.updateBounds;
        n.anchor = m.anchor;
        n.extents = Vector2f(m.extents.x, m.extents.y);
        n.pivot = Vector2f(m.pivot.x, m.pivot.y);
        n.generateOutOfBounds = true;
        n.alignByGeometry = m.alignToGeometry;
        return s;
    }();
    return scene;
}

void Empty(Field* f)
{
    PalvoEngine_UI_InputField_set_text(f, nullptr, nullptr);
    f->m_CaretPosition = f->m_CaretSelectPosition = 0;
    f->m_DrawStart = f->m_DrawEnd = 0;
    PalvoEngine_UI_InputField_UpdateLabel(f, nullptr);
}

void ScriptTypeAll(Scene& s)
{
    for (char16_t c : s.typed)
    {
        PalvoEngine_UI_InputField_Append_Char(s.field, c, nullptr);
        PalvoEngine_UI_InputField_UpdateLabel(s.field, nullptr);
    }
}

void ScriptTyping(benchmark::State& state)
{
    Scene& s = TheScene();
    int32_t drawStart = 0, length = 0;
    for (auto _ : state)
    {
        ScriptTypeAll(s);
        state.PauseTiming();
        drawStart = s.field->m_DrawStart;
        length = s.field->m_Text->length;
        Empty(s.field);
        state.ResumeTiming();
    }
    if (length != kTyped || drawStart < kTyped - 12)
        state.SkipWithError("the field did not take every character, or the range left the caret");
    state.SetItemsProcessed(state.iterations() * kTyped);
}

// The same layouts and the single-line visible-range loop in C++: the range keeps the caret (at the
// end) inside the extents' width, filled from the caret leftwards.
// The C++ side's layouts and range for every prefix of the typed text.
void NativeTypeAll(Scene& s, TextRendering::NativeTextGenerator& generator, int32_t& drawStart, int32_t& drawEnd)
{
    drawStart = drawEnd = 0;
    for (int i = 0; i < kTyped; ++i)
    {
        generator.Populate(s.prefixes[size_t(i)], s.settings);
        const int32_t caret = i + 1;
        const float room = generator.GetRectExtents().width;
        const int32_t charCount = int32_t(generator.characters.size());
        int32_t visible = (generator.GetVertexCount() - 4) / 4;
        if (visible < 0)
            visible = 0;
        if (visible > caret)
            visible = caret;
        float width = 0.0f;
        if (drawEnd > visible)
            drawEnd = visible;
        if (caret > drawEnd || (caret == drawEnd && drawStart > 0))
        {
            drawEnd = drawStart = caret;
            for (int32_t k = caret - 1; k >= 0 && k < charCount; --k)
            {
                if (width + generator.characters[size_t(k)].charWidth > room)
                    break;
                width += generator.characters[size_t(k)].charWidth;
                drawStart = k;
            }
        }
        else
        {
            if (drawStart > caret)
                drawStart = caret;
            drawEnd = drawStart;
        }
        while (drawEnd < visible && drawEnd < charCount)
        {
            width += generator.characters[size_t(drawEnd)].charWidth;
            if (width > room)
                break;
            ++drawEnd;
        }
        benchmark::DoNotOptimize(drawEnd);
    }
}

void NativeTyping(benchmark::State& state)
{
    Scene& s = TheScene();
    TextRendering::NativeTextGenerator generator;
    int32_t drawStart = 0, drawEnd = 0;
    for (auto _ : state)
        NativeTypeAll(s, generator, drawStart, drawEnd);
    if (drawStart < kTyped - 12)
        state.SkipWithError("the C++ range left the caret");
    state.SetItemsProcessed(state.iterations() * kTyped);
}

// The two sides taking turns inside one run (the field emptied, untimed, before each script turn),
// so that a burst of load on a shared machine falls on both alike; the counters are the median
// turn of each side.
void TypingBesideNative(benchmark::State& state)
{
    Scene& s = TheScene();
    TextRendering::NativeTextGenerator generator;
    int32_t drawStart = 0, drawEnd = 0, scriptStart = 0, length = 0;
    std::vector<double> turns[2];
    BenchRatios::TakeTurns(
        state, turns, nullptr,
        [&](int side) {
            if (side == 0)
                Empty(s.field);
        },
        [&](int side) {
            if (side == 0)
                ScriptTypeAll(s);
            else
                NativeTypeAll(s, generator, drawStart, drawEnd);
        });
    scriptStart = s.field->m_DrawStart;
    length = s.field->m_Text->length;
    Empty(s.field);
    if (length != kTyped || scriptStart < kTyped - 12 || drawStart < kTyped - 12)
        state.SkipWithError("a side did not take every character, or its range left the caret");
    static const char* const kSides[2] = {"script", "native"};
    BenchRatios::SetSideCounters(state, turns, nullptr, kSides, "ms", 1e3);
}
}  // namespace

int main(int argc, char** argv)
{
    for (auto* b : {benchmark::RegisterBenchmark("ScriptTyping", ScriptTyping), benchmark::RegisterBenchmark("NativeTyping", NativeTyping)})
        b->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    // 20 turns of each side a repetition, whatever the minimum time asked.
    benchmark::RegisterBenchmark("TypingBesideNative", TypingBesideNative)->Iterations(20)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    return BenchRatios::RunInterleavedAndPrintRatios(
        argc, argv,
        {{"Typing 1,000 characters into a single-line input field / C++ populating the text generator with the same strings and the same visible range",
          "TypingBesideNative", "TypingBesideNative", "<= 1.3", "script_ms", "native_ms"}});
}
