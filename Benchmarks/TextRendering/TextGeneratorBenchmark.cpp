// The scripts' text generator over DejaVu Sans at 16 px: 2,000 characters wrapped at 300 with their
// glyphs already in the font texture, against a plain loop in this file that looks the same glyphs
// up and writes four vertices per character at the pen; and a text mesh generator found among 100
// in the text module's cache.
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
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextGenerator.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Core/MainThread.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
using TextRenderingPrivate::Font;
using TextRendering::TextVertex;

// Keeps console messages out of the report; the arguments are left unread.
int Quiet(int, const char*, va_list)
{
    return 0;
}

// The same empty record for every request, so layout does not vary with the machine's installed
// fonts.
FontRasterizer::SystemFontRecord NoSystemFonts(const char*, bool, bool)
{
    return FontRasterizer::SystemFontRecord{};
}

// Start-up plus one loaded font that all the benchmarks here share. Glyphs requested by one
// benchmark therefore remain available to the next, which is why each one requests what it needs
// before its timed loop rather than relying on the order of running.
struct Engine
{
    RecordingGfxDevice device{kRendererOpenGLES3};
    Font* font = nullptr;
    Engine()
    {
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
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        GetGraphicsCaps().maxTextureSize = 4096;
        FontRasterizer::SetFindSystemFontFunction(&NoSystemFonts);
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        font = NewObjectWithInstanceID<Font>(kMemFont);
        font->ResetToDefaults();
        font->SetName("Bench");
        font->m_ConvertCase = -2;
        font->m_FontSize = 16;
        font->m_FontNames = {"Bench"};
        font->m_FontData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        font->m_Texture = PPtr<Texture>(NewObjectWithInstanceID<Texture2D>(kMemTexture));
        // Runs once names, data and texture are all set, since it works from those fields.
        font->OnAfterLoad(1);
        // Needed before BM_CacheHitAmong100 can ask GetITextRendering for the module.
        TextRendering::StartTextRenderingModule();
    }
};

Engine& GetEngine()
{
    static Engine engine;
    return engine;
}

std::string Text2000()
{
    const std::string sentence = "The quick brown fox jumps over the lazy dog, 0123456789. ";
    std::string text;
    // The sentence has 57 characters, so 36 copies make 2,052 and the resize cuts the last copy
    // down to "The q". The text is plain ASCII: one byte is one character, which the plain loop
    // relies on when it widens bytes to 16-bit units.
    while (text.size() < 2000)
        text += sentence;
    text.resize(2000);
    return text;
}

// Fields not assigned here keep the values the settings are constructed with. The size of 16 has
// to agree with the size the plain loop passes, or the two sides would look up different glyphs.
TextRendering::TextGenerationSettings Wrapped(Font* font)
{
    TextRendering::TextGenerationSettings settings;
    settings.font = font;
    settings.fontSize = 16;
    settings.verticalOverflow = 1;
    settings.extents = Vector2f(300.0f, 100.0f);
    settings.pivot = Vector2f(0.0f, 1.0f);
    return settings;
}

void BM_PopulateWrapped(benchmark::State& state)
{
    Engine& engine = GetEngine();
    const std::string text = Text2000();
    const TextRendering::TextGenerationSettings settings = Wrapped(engine.font);
    TextRendering::NativeTextGenerator generator;
    // The glyphs go into the texture once, untimed.
    generator.Populate(text, settings);
    for (auto _ : state)
        benchmark::DoNotOptimize(generator.Populate(text, settings));
    // Shows that the text really was broken into lines; a count of 1 would mean that no wrapping
    // was measured.
    state.counters["lines"] = generator.GetLineCount();
}

// The least a layout does: each glyph looked up, four vertices at the pen, the pen advanced.
void BM_PlainGlyphLoop(benchmark::State& state)
{
    Engine& engine = GetEngine();
    Font& font = *engine.font;
    const std::string text = Text2000();
    const std::vector<uint16_t> units(text.begin(), text.end());
    // Size 16 and style 0 are the same arguments as in the lookups below, so the timed loop finds
    // these glyphs present and renders nothing.
    font.RequestCharacters(units.data(), static_cast<int32_t>(units.size()), 16, 0, std::vector<FormatChange>(), 1.0f);
    std::vector<TextVertex> vertices;
    for (auto _ : state)
    {
        // One quad more than there are characters: 4 * 2,001 = 8,004 vertices, of which the loop
        // overwrites 8,000. The refill is timed on purpose as part of a layout's cost. The data
        // pointer is taken afterwards because the fill may reallocate.
        TextRendering::FillDefaultVertices(vertices, 4 * (units.size() + 1));
        float pen = 0.0f;
        TextVertex* v = vertices.data();
        for (uint16_t c : units)
        {
            Rectf vert, uv;
            bool flipped = false;
            font.GetCharacterInfo(c, 16, 0, vert, uv, flipped);
            const float advance = font.GetAdvance(c, 16, 0);
            // The rectangle's y is negated, and the corners go around the quad from (x, -y). With
            // the pen at 10 and a rectangle of x 1, y -12, width 8 and height 12, v[0] lands at
            // (11, 12) and v[2] at (19, 0). The v[0] and v[1] edge takes the larger v coordinate,
            // uv.y + uv.height.
            v[0].position = Vector3f(pen + vert.x, -vert.y, 0.0f);
            v[1].position = Vector3f(pen + vert.x + vert.width, -vert.y, 0.0f);
            v[2].position = Vector3f(pen + vert.x + vert.width, -(vert.y + vert.height), 0.0f);
            v[3].position = Vector3f(pen + vert.x, -(vert.y + vert.height), 0.0f);
            v[0].uv0 = Vector2f(uv.x, uv.y + uv.height);
            v[1].uv0 = Vector2f(uv.x + uv.width, uv.y + uv.height);
            v[2].uv0 = Vector2f(uv.x + uv.width, uv.y);
            v[3].uv0 = Vector2f(uv.x, uv.y);
            // The pen is never returned to the start, so all 2,000 characters form a single line;
            // finding line breaks is part of what the ratio charges to the generator.
            pen += advance;
            v += 4;
        }
        benchmark::DoNotOptimize(vertices.data());
        // Together with the line above, forces the vertex writes to be carried out; nothing reads
        // them, so they could otherwise be optimised away.
        benchmark::ClobberMemory();
    }
}

// The request that matches the last of 100 cached generators: one search through the cache.
void BM_CacheHitAmong100(benchmark::State& state)
{
    // Called for its effect: the module must be started before GetITextRendering is used on the
    // next line.
    GetEngine();
    ITextRendering& module = *GetITextRendering();
    // Starts from an empty cache, as generators left by an earlier entry would add to the 100.
    module.FlushTextMeshGenerators();
    std::vector<std::vector<uint16_t>> texts;
    for (int k = 0; k < 100; ++k)
    {
        const std::string text = "Label number " + std::to_string(k);
        texts.emplace_back(text.begin(), text.end());
    }
    const ColorRGBA32 white(255, 255, 255, 255);
    // Everything but the text is constant, so the text alone tells the cached entries apart, from
    // "Label number 0" to "Label number 99".
    auto request = [&](const std::vector<uint16_t>& text) {
        return module.GetTextMeshGenerator(text.data(), static_cast<int32_t>(text.size()), GetEngine().font, 0, 0, false, true, white, 0.0f, 4.0f, 1.0f,
                                           1.0f, 16, 0);
    };
    // The untimed pass that creates the 100 generators; the timed loop then repeats the last of
    // these requests.
    for (const std::vector<uint16_t>& text : texts)
        request(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(request(texts.back()));
    // Has to be read before the flush. It stays at 100 if the timed requests were all hits; a
    // larger number means that they created generators.
    state.counters["cached"] = static_cast<double>(TextRendering::TextRenderingModule::GetCachedGeneratorCount());
    module.FlushTextMeshGenerators();
}
}  // namespace

BENCHMARK(BM_PopulateWrapped)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainGlyphLoop)->Unit(benchmark::kMicrosecond);
// Has no counterpart in the comparisons below, so its time is reported without a ratio.
BENCHMARK(BM_CacheHitAmong100)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    const std::vector<BenchRatios::Comparison> comparisons = {
        {"Populate of 2000 characters wrapped at 300 (glyphs cached), ours / plain glyph loop", "BM_PopulateWrapped", "BM_PlainGlyphLoop", "<= 2.0"},
    };
    return BenchRatios::RunAndPrintRatios(argc, argv, comparisons);
}
