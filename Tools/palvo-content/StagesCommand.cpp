// palvo-content stages --out DIR: every GLSL stage text of the baked shaders, split as the GLES
// device splits a program, one file a stage ("N-NAME-es2.vert", "...-es3.frag"), for checking
// them with a reference compiler.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Runtime/GfxDeviceGLES/ProgramsGLES.h"
#include "Tools/palvo-content/Commands.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
// Each character other than an ASCII letter or digit becomes an underscore, so "Text/Font" gives
// "Text_Font" and a slash in a shader name cannot point into a subfolder.
std::string FileName(const std::string& shader)
{
    std::string name;
    for (char c : shader)
        name += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_';
    return name;
}

bool WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text << '\n';
    // Closing flushes the buffer, so a late write error such as a full disk is already in the
    // stream state when it is tested below. A failed open shows up there too.
    out.close();
    if (out.fail())
        std::fprintf(stderr, "palvo-content stages: cannot write '%s'\n", path.c_str());
    return !out.fail();
}
}

int RunStagesCommand(const std::vector<std::string>& arguments)
{
    if (arguments.size() != 2 || arguments[0] != "--out")
    {
        std::fprintf(stderr, "usage: palvo-content stages --out DIR\n");
        return 2;
    }
    const std::filesystem::path folder = arguments[1];
    std::error_code error;
    // With the error_code overload a failure is reported below instead of thrown. A folder that
    // already exists is no error.
    std::filesystem::create_directories(folder, error);
    if (error)
    {
        std::fprintf(stderr, "palvo-content stages: cannot create '%s': %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    size_t count = 0;
    size_t index = 0;
    for (const BakedVariantTexts& variant : BakedShaderVariantTexts())
    {
        // The index counts variants, not files: both dialects of the first variant start with
        // "0-". It also keeps apart variants of one shader, and names that become equal once their
        // punctuation is replaced.
        const std::string stem = std::to_string(index++) + "-" + FileName(variant.shader);
        for (const auto& [dialect, text] : {std::pair<const char*, const std::string*>{"es2", &variant.gles2}, {"es3", &variant.gles3}})
        {
            const ProgramSourcesGLES split = SplitProgramSourceGLES(text->data(), text->size());
            // The first failed write ends the command with 1; files written before it stay in the
            // folder.
            if (!WriteText(folder / (stem + "-" + dialect + ".vert"), split.vertex) ||
                !WriteText(folder / (stem + "-" + dialect + ".frag"), split.fragment))
                return 1;
            count += 2;
        }
    }
    std::printf("Wrote %zu stage texts into %s\n", count, folder.c_str());
    return 0;
}
