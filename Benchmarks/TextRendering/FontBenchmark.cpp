// 300 new glyphs of DejaVu Sans at 32 px: requested from a dynamic font (rendered, packed and
// uploaded to the recording device; the texture reset between runs, untimed) against FreeType's
// FT_Load_Glyph and FT_Render_Glyph of the same glyphs alone.
#include <ft2build.h>
#include FT_FREETYPE_H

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
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Core/MainThread.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
using TextRenderingPrivate::Font;

// Reading through istreambuf_iterator keeps every byte, where formatted extraction would skip
// whitespace. A file that cannot be opened gives an empty vector, not an exception;
// FT_New_Memory_Face then fails in BM_FreeTypeAlone and that benchmark is skipped.
std::vector<char> FontBytes()
{
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Drops the message without reading the format or its arguments, so console output does not mix
// with the benchmark's report.
int Quiet(int, const char*, va_list)
{
    return 0;
}

// Gives the same value-initialised record whatever name and style are asked for, so the answer
// does not depend on the fonts installed on the machine.
FontRasterizer::SystemFontRecord NoSystemFonts(const char*, bool, bool)
{
    return FontRasterizer::SystemFontRecord{};
}

// The first 300 codes from '!' on that the face has.
std::vector<uint16_t> GlyphCodes(FT_Face face)
{
    std::vector<uint16_t> codes;
    // FT_Get_Char_Index gives 0 for a code the face lacks. The bound of 0x2000 ends the search on
    // a sparse face, so fewer than 300 codes can come back; it also keeps each code within 16 bits
    // for the cast.
    for (uint32_t c = 0x21; codes.size() < 300 && c < 0x2000; ++c)
        if (FT_Get_Char_Index(face, c) != 0)
            codes.push_back(static_cast<uint16_t>(c));
    return codes;
}

// Process-wide start-up for the font benchmark. The constructor hands out the address of its own
// device member, so the object has to outlive everything that draws or uploads; GetEngine keeps it
// in a static for that reason.
struct Engine
{
    RecordingGfxDevice device{kRendererOpenGLES3};
    Engine()
    {
        SetCurrentThreadAsMainThread();
        // As the player starts: the labelled allocators set up before anything else allocates.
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
        // Set by hand before any font exists, since the font texture grows on the first request.
        GetGraphicsCaps().maxTextureSize = 4096;
        FontRasterizer::SetFindSystemFontFunction(&NoSystemFonts);
    }
};

// The benchmark library may enter a benchmark function several times while it settles the
// iteration count; the local static makes the start-up run on the first entry only.
Engine& GetEngine()
{
    static Engine engine;
    return engine;
}

void BM_RequestCharacters(benchmark::State& state)
{
    Engine& engine = GetEngine();
    Font* font = NewObjectWithInstanceID<Font>(kMemFont);
    font->ResetToDefaults();
    font->SetName("Bench");
    font->m_ConvertCase = -2;
    // The font's own size is not the size measured: each request below passes 32 explicitly.
    font->m_FontSize = 16;
    font->m_FontNames = {"Bench"};
    font->m_FontData = FontBytes();
    Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    font->m_Texture = PPtr<Texture>(texture);
    // Comes after the names, the data and the texture are assigned, so that the load step finds
    // them in place.
    font->OnAfterLoad(1);
    // The key uses the name put into m_FontNames above. The face serves to choose the codes, so
    // what is requested are glyphs this very face has.
    FT_Face face = font->FindFace(FaceKey{font->m_FontNames.front(), 0});
    if (face == nullptr)
    {
        state.SkipWithError("no face");
        return;
    }
    const std::vector<uint16_t> codes = GlyphCodes(face);
    const std::vector<FormatChange> none;
    // The first request grows the texture to what 300 glyphs need; later runs start from there.
    font->RequestCharacters(codes.data(), static_cast<int32_t>(codes.size()), 32, 0, none, 1.0f);
    for (auto _ : state)
    {
        state.PauseTiming();
        // Makes the glyphs new again; without it the second iteration would find them cached and
        // time lookups instead of rendering. It stays in the paused part with the clearing of the
        // recorded calls, which would otherwise pile up from run to run.
        font->ResetCachedTexture();
        engine.device.calls.clear();
        state.ResumeTiming();
        benchmark::DoNotOptimize(font->RequestCharacters(codes.data(), static_cast<int32_t>(codes.size()), 32, 0, none, 1.0f));
    }
    // Taken after the last iteration, so it shows how many character entries the request left in
    // the font. A figure below the number of codes means the two sides did not do the same work.
    state.counters["glyphs"] = static_cast<double>(font->m_CharacterRects.size());
    DestroyObjectLowLevel(font);
    DestroyObjectLowLevel(texture);
}

void BM_FreeTypeAlone(benchmark::State& state)
{
    // FT_New_Memory_Face does not copy the data, so this vector has to live until FT_Done_Face.
    const std::vector<char> bytes = FontBytes();
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 ||
        FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), static_cast<FT_Long>(bytes.size()), 0, &face) != 0)
    {
        state.SkipWithError("FreeType failed");
        return;
    }
    const std::vector<uint16_t> codes = GlyphCodes(face);
    // Sizes are in 1/64 point: 32 * 64 = 2048 is 32 points, and at 72 dpi a point is one pixel,
    // hence 32 px. The width of 0 means the same as the height.
    FT_Set_Char_Size(face, 0, 32 * 64, 72, 72);
    for (auto _ : state)
    {
        for (uint16_t c : codes)
        {
            // The code-to-glyph lookup is timed too. Every load reuses the face's single glyph
            // slot, so bitmaps do not accumulate over the iterations.
            if (FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_HINTING) == 0)
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    // The face goes first, because FT_Done_FreeType would destroy it along with the library and
    // leave the pointer dangling.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
}  // namespace

BENCHMARK(BM_RequestCharacters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeTypeAlone)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The names must match the registered functions above, as the ratio is formed from the results
    // found under them.
    const std::vector<BenchRatios::Comparison> comparisons = {
        {"RequestCharacters of 300 new glyphs at 32 px, ours / FT_Load_Glyph + FT_Render_Glyph", "BM_RequestCharacters", "BM_FreeTypeAlone", "<= 1.5"},
    };
    return BenchRatios::RunAndPrintRatios(argc, argv, comparisons);
}
