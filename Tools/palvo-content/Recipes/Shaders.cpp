#include <cstring>
#include <fstream>
#include <memory>
#include <iterator>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderParser.h"
#include "Tools/ContentLib/ShaderBaker.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
// The GLSL heads that adapt one program text to each API's dialect, and the program types the
// device takes for them.
struct Dialect
{
    const char* api;
    uint32_t type;
    const char* head;
};
const Dialect kDialects[] = {
    {"gles ", 5, "#version 100\n#define VIN attribute\n#define VOUT varying\n#define FIN varying\n#define FRAG_COLOR gl_FragColor\nprecision highp float;\n"},
    {"gles3 ", 4,
     "#version 300 es\n#define VIN in\n#define VOUT out\n#define FIN in\n#define FRAG_COLOR fragColor\nprecision highp float;\n"
     "#ifdef FRAGMENT\nout vec4 fragColor;\n#endif\n"},
};

// One stage variant of a shader: its records are two, "gles " then "gles3 ", at 2 x its place.
struct StageVariant
{
    bool vertex;
    std::vector<std::string> keywords;
    std::vector<std::pair<uint32_t, uint32_t>> bindings = {};  // (source channel, target slot)
    std::vector<std::string> defines = {};  // more "#define" lines that are not keywords (which pass, say)
};

struct BakedShaderSource
{
    const char* name;  // the shader's declared name, also what --shader-text replaces
    const char* textFile;
    const char* glslFile;
    std::vector<StageVariant> variants;
};

const BakedShaderSource kErrorShader = {"Hidden/InternalErrorShader", "Internal-ErrorShader.shader", "Internal-ErrorShader.glsl", {{true, {}}, {false, {}}}};
// The clear quad's colour comes with its vertices: COLOR (2) feeds the colour input (1).
const BakedShaderSource kClearShader = {"Hidden/Internal-Clear", "Internal-Clear.shader", "Internal-Clear.glsl", {{true, {}, {{0, 0}, {2, 1}}}, {false, {}}}};
const BakedShaderSource kSampleShader = {"Sample/Unlit Color", "Sample-UnlitColor.shader", "Sample-UnlitColor.glsl",
                                         {{true, {}}, {true, {"_EMISSION"}}, {false, {}}, {false, {"_EMISSION"}}}};
// Texture coordinates (channel 3) feed the first texture-coordinate input (3).
const BakedShaderSource kTextureShader = {"Sample/Unlit Texture", "Sample-UnlitTexture.shader", "Sample-UnlitTexture.glsl",
                                          {{true, {}, {{0, 0}, {3, 3}}}, {false, {}}}};
// Colour (2) feeds the colour input (1), texture coordinates (3) the first texture-coordinate input (3).
const BakedShaderSource kSpritesShader = {"Sprites/Default", "Sprites-Default.shader", "Sprites-Default.glsl",
                                          {{true, {}, {{0, 0}, {2, 1}, {3, 3}}}, {false, {}}}};
// The blit's copy: texture coordinates feed the first texture-coordinate input.
const BakedShaderSource kBlitCopyShader = {"Hidden/BlitCopy", "Internal-BlitCopy.shader", "Internal-BlitCopy.glsl", {{true, {}, {{0, 0}, {3, 3}}}, {false, {}}}};
// The lit shader's passes share one text: the base pass with and without vertex lights, the
// additive pass with and without a point light's attenuation. Normals (1) feed the normal input (2).
const std::vector<std::pair<uint32_t, uint32_t>> kLitBindings = {{0, 0}, {1, 2}};
const BakedShaderSource kLitShader = {"Sample/Lit Color", "Sample-LitColor.shader", "Sample-LitColor.glsl",
                                      {{true, {}, kLitBindings, {"FORWARD_BASE"}},
                                       {true, {"VERTEXLIGHT_ON"}, kLitBindings, {"FORWARD_BASE"}},
                                       {false, {}},
                                       {false, {"VERTEXLIGHT_ON"}},
                                       {true, {}, kLitBindings, {"FORWARD_ADD"}},
                                       {true, {"POINT"}, kLitBindings, {"FORWARD_ADD"}},
                                       {false, {}},
                                       {false, {"POINT"}}}};
// One pass per cube face, each its own colour.
StageVariant SkyFace(const char* color) { return StageVariant{true, {}, {}, {std::string("FACE_COLOR ") + color}}; }
const BakedShaderSource kSkyboxShader = {"Sample/Skybox", "Sample-Skybox.shader", "Sample-Skybox.glsl",
                                         {SkyFace("vec4(1.0, 0.0, 0.0, 1.0)"), SkyFace("vec4(0.0, 1.0, 0.0, 1.0)"),
                                          SkyFace("vec4(0.0, 0.0, 1.0, 1.0)"), SkyFace("vec4(1.0, 1.0, 0.0, 1.0)"),
                                          SkyFace("vec4(1.0, 1.0, 1.0, 1.0)"), SkyFace("vec4(1.0, 0.0, 1.0, 1.0)"),
                                          {false, {}}, {false, {}}, {false, {}}, {false, {}}, {false, {}}, {false, {}}}};
// Positions and normals (channel 1 into the normal input, 2).
const BakedShaderSource kDepthNormalsShader = {"Hidden/Camera-DepthNormalTexture", "Camera-DepthNormalTexture.shader", "Camera-DepthNormalTexture.glsl",
                                               {{true, {}, {{0, 0}, {1, 2}}}, {false, {}}}};
const BakedShaderSource* const kBakedShaders[] = {&kErrorShader,    &kClearShader, &kSampleShader,  &kTextureShader,     &kSpritesShader,
                                                  &kBlitCopyShader, &kLitShader,   &kSkyboxShader, &kDepthNormalsShader};

// Every float, colour or vector and texture the text declares, at its default: what a material on
// the shader lists when written.
bool AddDeclaredDefaults(const std::string& text, PalvoPropertySheet& saved)
{
    VozoreVar::ShaderErrors errors;
    std::unique_ptr<ParserShader> parsed(ParseShaderText(text.data(), text.size(), kShaderApiGLES3, errors));
    if (parsed == nullptr)
        return false;
    for (const ParserProperty& property : parsed->properties)
    {
        const int32_t name = FastPropertyName::FromString(property.name.c_str());
        const float* d = property.defaults;
        if (property.kind == ParserProperty::kFloat || property.kind == ParserProperty::kRange)
            saved.m_Floats.emplace(name, d[0]);
        else if (property.kind == ParserProperty::kTexture)
            saved.m_TexEnvs.emplace(name, PalvoTexEnv{});
        else
            saved.m_Colors.emplace(name, ColorRGBAf(d[0], d[1], d[2], d[3]));
    }
    return true;
}

bool ReadText(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::string SourcePath(const char* file)
{
    return std::string(PALVO_CONTENT_SHADERS_DIR) + "/" + file;
}

// The shader's text file: its own, or the one --shader-text names for it.
std::string TextPath(const BakedShaderSource& source, const RecipeOptions& options)
{
    auto replaced = options.shaderTexts.find(source.name);
    return replaced != options.shaderTexts.end() ? replaced->second : SourcePath(source.textFile);
}

std::vector<BakedProgramRecord> MakeRecords(const BakedShaderSource& source, const std::string& glsl)
{
    std::vector<BakedProgramRecord> records;
    for (const StageVariant& v : source.variants)
        for (const Dialect& d : kDialects)
        {
            BakedProgramRecord r{d.type, v.keywords, std::string(), v.bindings};
            if (v.vertex)
            {
                r.program = d.head;
                for (const std::string& keyword : v.keywords)
                    r.program += "#define " + keyword + " 1\n";
                for (const std::string& define : v.defines)
                    r.program += "#define " + define + "\n";
                r.program += glsl;
            }
            records.push_back(std::move(r));
        }
    return records;
}

// The shader object with its text, and the writer of its stored fields with the blob.
void AddBakedShader(RecipeFile& file, const BakedShaderSource& source, const RecipeOptions& options, int64_t pathID)
{
    std::string text, glsl, name, message;
    ReadText(TextPath(source, options), text);
    ReadText(SourcePath(source.glslFile), glsl);
    const std::vector<BakedProgramRecord> records = MakeRecords(source, glsl);
    CheckShaderText(TextPath(source, options), text, records.size(), name, message);
    Shader* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
    shader->SetName(name.c_str());
    shader->SetScriptTextDirect(text);
    file.Add(shader, pathID);
    const std::vector<uint8_t> blob = MakeShaderBlob(records);
    file.writers.emplace_back(pathID, [shader, blob](StreamedWriteTransfer& transfer) { WriteBakedShader(transfer, *shader, blob); });
}
}

bool CheckBakedShaderTexts(const RecipeOptions& options)
{
    bool fine = true;
    for (const BakedShaderSource* source : kBakedShaders)
    {
        const std::string path = TextPath(*source, options);
        std::string text, glsl, name, message;
        if (!ReadText(path, text) || !ReadText(SourcePath(source->glslFile), glsl))
        {
            std::fprintf(stderr, "%s: error: cannot read the shader's text or program\n", path.c_str());
            fine = false;
            continue;
        }
        if (!CheckShaderText(path, text, MakeRecords(*source, glsl).size(), name, message))
        {
            std::fputs(message.c_str(), stderr);
            fine = false;
        }
    }
    for (const auto& replaced : options.shaderTexts)
    {
        bool known = false;
        for (const BakedShaderSource* source : kBakedShaders)
            known = known || replaced.first == source->name;
        if (!known)
        {
            std::fprintf(stderr, "palvo-content build: no shader is named '%s'\n", replaced.first.c_str());
            fine = false;
        }
    }
    return fine;
}

void AddBuiltinShaders(RecipeFile& file, const RecipeOptions& options)
{
    if (!options.Allows(Shader::kClassName))
        return;
    AddBakedShader(file, kErrorShader, options, kErrorShaderFileID);
    AddBakedShader(file, kClearShader, options, kClearShaderFileID);
    AddBakedShader(file, kBlitCopyShader, options, kBlitCopyShaderFileID);
    AddBakedShader(file, kDepthNormalsShader, options, kDepthNormalsShaderFileID);
}

Shader* AddSampleShader(RecipeFile& file, const RecipeOptions& options, int64_t pathID)
{
    if (!options.Allows(Shader::kClassName))
        return nullptr;
    AddBakedShader(file, kSampleShader, options, pathID);
    return static_cast<Shader*>(file.objects.back().object);
}

Shader* AddSpritesDefaultShader(RecipeFile& file, const RecipeOptions& options)
{
    if (!options.Allows(Shader::kClassName))
        return nullptr;
    AddBakedShader(file, kSpritesShader, options, kSpritesDefaultShaderFileID);
    return static_cast<Shader*>(file.objects.back().object);
}

Shader* AddSampleTextureShader(RecipeFile& file, const RecipeOptions& options, int64_t pathID)
{
    if (!options.Allows(Shader::kClassName))
        return nullptr;
    AddBakedShader(file, kTextureShader, options, pathID);
    return static_cast<Shader*>(file.objects.back().object);
}

Shader* AddBakedSampleShader(RecipeFile& file, const RecipeOptions& options, const char* shaderName, int64_t pathID)
{
    if (!options.Allows(Shader::kClassName))
        return nullptr;
    for (const BakedShaderSource* source : kBakedShaders)
        if (std::strcmp(source->name, shaderName) == 0)
        {
            AddBakedShader(file, *source, options, pathID);
            return static_cast<Shader*>(file.objects.back().object);
        }
    return nullptr;
}

bool GetBakedShader(const char* shaderName, std::string& text, std::vector<uint8_t>& blob)
{
    for (const BakedShaderSource* source : kBakedShaders)
    {
        std::string glsl;
        if (std::strcmp(source->name, shaderName) != 0 || !ReadText(SourcePath(source->textFile), text) || !ReadText(SourcePath(source->glslFile), glsl))
            continue;
        blob = MakeShaderBlob(MakeRecords(*source, glsl));
        return true;
    }
    return false;
}

bool DeclaredShaderDefaults(const char* shaderName, PalvoPropertySheet& saved)
{
    for (const BakedShaderSource* source : kBakedShaders)
    {
        if (std::strcmp(source->name, shaderName) != 0)
            continue;
        std::string text;
        if (!ReadText(SourcePath(source->textFile), text))
            return false;
        return AddDeclaredDefaults(text, saved);
    }
    return false;
}
