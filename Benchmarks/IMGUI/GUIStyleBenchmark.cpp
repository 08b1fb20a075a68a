// A repaint drawing 50 skin buttons with text through the style drawing (on the recording device,
// the text module's generators cached after the first repaint), against the same 50 nine-part
// GUI textures and 50 text meshes issued directly with everything looked up beforehand. The ratio
// of the medians is printed.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Core/MainThread.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/Lighting/StoredShaderSupport.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
using TextRenderingPrivate::Font;
constexpr int kButtons = 50;

// Takes each log message and its va_list and prints neither, so engine start-up and drawing add no
// log text to the benchmark's output.
int Quiet(int, const char*, va_list)
{
    return 0;
}

// Answers each system font lookup with the same value-initialised record, so the result does not
// depend on the fonts installed on the machine. The glyph data comes from the bytes read into
// m_FontData instead.
FontRasterizer::SystemFontRecord NoSystemFonts(const char*, bool, bool)
{
    return FontRasterizer::SystemFontRecord{};
}

// Both stay 0 until the Engine constructor stores the two shaders' instance IDs. The hook
// functions below read them on each call, so the order of assignment there matters.
int32_t s_ClipShader, s_TextShader;
// Ignores the string and goes by file ID alone: 9000 gives the clip shader, 9001 the text shader,
// and any other ID gives 0.
int32_t ShaderByFileID(const std::string&, int64_t fileID)
{
    return fileID == 9000 ? s_ClipShader : fileID == 9001 ? s_TextShader : 0;
}
// The test against 0 is needed because both statics start at 0. Without it, an ID of 0 asked about
// before the shaders are loaded would match and return 48 instead of -1.
int32_t ShaderClass(int32_t id)
{
    return id != 0 && (id == s_ClipShader || id == s_TextShader) ? 48 : -1;
}
// Handed over by address in the Engine constructor; at namespace scope it lives as long as the
// process.
const ResourcePersistenceHooks kHooks{&ShaderByFileID, &ShaderClass};

// Aborts when the shader is not among the baked ones. There is no fallback, since the Engine
// constructor dereferences the result at once to take its instance ID.
Shader* ShippedShader(const char* name)
{
    std::string text;
    Bytes blob;
    if (!GetBakedShader(name, text, blob))
        std::abort();
    return LoadStoredShader(text, blob);
}

// Everything both benchmarks share: one recording device, one style and 50 prepared buttons. The
// device and the event are handed to the engine by address, so an Engine must not be moved or
// destroyed while drawing goes on.
struct Engine
{
    RecordingGfxDevice device{kRendererOpenGLES3};
    GUIStyle button;
    Texture2D* background = nullptr;
    // The 16-bit text behind contents. BorrowFrom gets a pointer and a length into these vectors,
    // so a label must not be changed or freed while its content is still drawn.
    std::vector<std::vector<uint16_t>> labels;
    std::vector<GUIContentRecord> contents;
    std::vector<Rectf> rects;
    GUIEventData event{0};
    GUIDisplayState* state = nullptr;

    Engine()
    {
        // The order counts: the main thread and its memory are set up first, and classes are
        // registered before they are initialised and post-initialised. Objects are created only
        // after all of this.
        SetCurrentThreadAsMainThread();
        InitializeMainThreadMemory();
        SetConsoleLogCallback(&Quiet);
        RunInitCallbacks();
        RegisterAllClasses();
        InitializeManagerContext();
        CreateEngineMessageTables();
        InitializeAllClasses();
        PostInitializeAllClasses();
        BuildEngineMessageTable();
        InstallRecordingGraphics();
        // A recording device has no driver to ask, so the capabilities are filled in by hand. This
        // happens before the shaders are loaded and the textures are created below.
        GetGraphicsCaps().gles.level = 2;
        GetGraphicsCaps().gles.shaderAPINames[0] = "gles3 ";
        GetGraphicsCaps().gles.shaderAPINameCount = 1;
        GetGraphicsCaps().maxTextureSize = 4096;
        GetGraphicsCaps().npotSupport = 2;
        // Both device pointers name the same recorder, so calls made through either one end up in
        // the same recording.
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        FontRasterizer::SetFindSystemFontFunction(&NoSystemFonts);
        // The IDs are stored before the hooks are installed and the built-in resources are built.
        // With the hooks active earlier, ShaderByFileID would answer 0 for both shaders.
        s_ClipShader = ShippedShader("Hidden/Internal-GUITextureClip")->GetInstanceID();
        s_TextShader = ShippedShader("Hidden/Internal-GUITextureClipText")->GetInstanceID();
        SetResourcePersistenceHooks(&kHooks);
        GetBuiltinResources().Build();

        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        // A font assembled field by field instead of being loaded from an asset. OnAfterLoad comes
        // last because the name, size, font bytes and texture must already be set when it runs.
        Font* font = NewObjectWithInstanceID<Font>(kMemFont);
        font->ResetToDefaults();
        font->SetName("Arial");
        font->m_ConvertCase = -2;
        font->m_FontSize = 16;
        font->m_FontNames = {"Arial"};
        font->m_FontData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        font->m_Texture = PPtr<Texture>(NewObjectWithInstanceID<Texture2D>(kMemTexture));
        font->OnAfterLoad(1);
        TextRendering::StartTextRenderingModule();
        StartupIMGUI();

        background = NewObjectWithInstanceID<Texture2D>(kMemTexture);
        background->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 1, nullptr);
        // The skin's button: its background, border 2 and padding 4, middle centre, white text.
        button.m_Normal.background.SetInstanceID(background->GetInstanceID());
        // BM_DirectDraw repeats this border as the literals 2, 2, 2, 2 in its DrawGUITexture call.
        // Change both together, or the two benchmarks stop drawing the same thing.
        button.m_Border = RectOffset{2, 2, 2, 2};
        button.m_Padding = RectOffset{4, 4, 4, 4};
        button.m_Alignment = 4;
        button.m_Normal.textColor = GUIStyleColor(1, 1, 1, 1);
        button.m_Font.SetInstanceID(font->GetInstanceID());
        labels.resize(kButtons);
        contents.resize(kButtons);
        for (int i = 0; i < kButtons; ++i)
        {
            // The number makes each label different, so the buttons cannot all share one text
            // layout. Copying char by char into 16-bit units is enough because the text is plain
            // ASCII.
            const std::string text = "Button " + std::to_string(i);
            labels[i].assign(text.begin(), text.end());
            contents[i].text.BorrowFrom(labels[i].data(), static_cast<int32_t>(labels[i].size()));
            // Lays the buttons out in five columns and ten rows. Button 7 is in column 2, row 1,
            // so it sits at x = 10 + 2 * 130 = 270 and y = 10 + 1 * 40 = 50. The size of 120 by 32
            // leaves gaps of 10 and 8, so no two buttons overlap.
            rects.push_back(Rectf(static_cast<float>(10 + (i % 5) * 130), static_cast<float>(10 + (i / 5) * 40), 120.0f, 32.0f));
        }
        state = GetGUIDisplayState(0);
        state->SetCurrentEvent(&event, false);
        // The clip pass is opened while the event is a layout event. The type is then switched to
        // repaint and stays so for the rest of the run.
        event.type = kGUILayout;
        state->clipStack.BeginClipPass(event);
        event.type = kGUIRepaint;
    }
};

Engine& GetEngine()
{
    // Built by whichever benchmark asks first, before its timed loop, and shared by the other. It
    // is never deleted, so no engine teardown runs at exit.
    static Engine* engine = new Engine();
    return *engine;
}

void BM_StyleDraw(benchmark::State& state)
{
    Engine& e = GetEngine();
    // One untimed repaint fills the caches, so the timed loop does not pay for the first layout of
    // each text.
    for (int i = 0; i < kButtons; ++i)
        DrawStyle(e.button, *e.state, e.rects[i], e.contents[i], false, false, false, false);
    for (auto _ : state)
    {
        // The recorder keeps what it is given, so without clearing it the recording would grow
        // with each iteration. The clearing is timed, but BM_DirectDraw does the same, so it
        // weighs on both sides of the ratio.
        e.device.ClearCalls();
        e.device.chunkWrites.clear();
        for (int i = 0; i < kButtons; ++i)
            DrawStyle(e.button, *e.state, e.rects[i], e.contents[i], false, false, false, false);
    }
    state.SetItemsProcessed(state.iterations() * kButtons);
}
BENCHMARK(BM_StyleDraw)->Unit(benchmark::kMicrosecond);

// The same draws with the style's work done beforehand: the nine-part rect, the generators and
// their text offsets, the material with its colour and font texture.
void BM_DirectDraw(benchmark::State& state)
{
    Engine& e = GetEngine();
    Material* clip = GetGUIClipMaterial();
    Material* text = GetGUITextMaterial();
    Font* font = GetStyleFont(e.button);
    // White text and the font's texture are the same for all 50 buttons, so they are set once here
    // and not in the timed loop.
    text->SetColor(FastPropertyName::FromString("_Color"), ColorRGBAf(1, 1, 1, 1));
    text->SetTexture(FastPropertyName::FromString("_MainTex"), font->GetTextureForDisplay());
    std::vector<Mesh*> meshes;
    std::vector<Matrix4x4f> views;
    for (int i = 0; i < kButtons; ++i)
    {
        TextRendering::TextMeshGenerator* g = GetTextLayout(e.button, *e.state, e.rects[i], e.contents[i], ColorRGBAf(1, 1, 1, 1));
        const Rectf padded = e.button.GetPaddedRect(e.rects[i]);
        // The 4 repeats the value of button.m_Alignment and must follow it if that changes;
        // otherwise the text lands elsewhere than in the styled draw.
        const GUIContentRects r = CalcContentRects(padded, Vector2f(0, 0), Vector2f(g->rect.width, g->rect.height), 0, 4, Vector2f(0, 0));
        const Vector2f origin = GetTextAnchorOrigin(*g, r.text);
        Matrix4x4f view;
        // The text's position goes into a translation used as the view matrix, so the generator's
        // mesh can be drawn as it is, without moving its vertices.
        view.SetTranslate(Vector3f(origin.x, origin.y, 0.0f));
        views.push_back(view);
        // Only the pointer is kept. The mesh still belongs to its generator, which has to stay
        // alive until the timed loop is done.
        meshes.push_back(g->GetMesh());
    }
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& shaderState = GetGlobalShaderState();
    const ColorRGBA32 white(255, 255, 255, 255);
    for (auto _ : state)
    {
        e.device.ClearCalls();
        e.device.chunkWrites.clear();
        for (int i = 0; i < kButtons; ++i)
        {
            DrawGUITexture(e.rects[i], e.background, 2, 2, 2, 2, white, clip);
            device.SetViewMatrix(views[i]);
            // The pass is set again for each button because the texture draw just before used the
            // clip material. A null result means there are no bindings to draw with, and the text
            // is skipped.
            if (const VertexChannelBindings* bindings = text->SetPass(0, shaderState))
                DrawMeshRaw(*bindings, *meshes[i], 0, nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * kButtons);
}
BENCHMARK(BM_DirectDraw)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv)
{
    // The two names are those BENCHMARK takes from the functions, so renaming a function means
    // changing its name here too.
    return BenchRatios::RunAndPrintRatios(argc, argv,
                                          {{"50 skin buttons with text drawn through their style / the same textures and text meshes drawn directly",
                                            "BM_StyleDraw", "BM_DirectDraw", "<= 1.5"}});
}
