// The texture probe's internal calls: the loaded textures as "probe:" lines, and a textured quad
// per sample texture drawn through pass application at the end of each frame.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Transform/RuntimeScene.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Graphics/AsyncUpload.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GpuProgram.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/ShaderCaseScene.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Shaders/VozoreVarProgram.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
using VozoreVar::Pass;
using VozoreVar::PassState;
using VozoreVar::Program;
using VozoreVar::RuntimeShader;
using VozoreVar::SubProgram;
using VozoreVar::SubShader;


// The textures the active scene's shared assets preload, by name. Nothing in the scene refers to
// them: they are found through the preload list, and read again should an unload have dropped them.
std::vector<Texture2D*> LoadedTextures()
{
    // Filled only with non-null textures, so callers can use each pointer without checking it.
    std::vector<Texture2D*> textures;
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    RuntimeScene* scene = scenes != nullptr ? scenes->GetActiveScene() : nullptr;
    // Without an active scene, a path for it or a persistent manager there is nothing to look the
    // preload list up by. The result is then empty and callers loop zero times.
    if (scene == nullptr || scene->GetAssetPath().empty() || GetPersistentManagerPtr() == nullptr)
        return textures;
    PPtr<PreloadData> preload;
    // The preload list is the object with identifier 1 under the scene's own asset path. The PPtr
    // turns that ID into a pointer when it is converted on the next line.
    preload.SetInstanceID(GetPersistentManager().LookupInstanceIDByPath(scene->GetAssetPath(), 1));
    PreloadData* list = preload;
    if (list == nullptr)
        return textures;
    for (const PPtr<Object>& asset : list->m_Assets)
    {
        PPtr<Texture2D> texture;
        // The entry's ID goes into a typed PPtr, and only entries that this resolves to a non-null
        // Texture2D are kept.
        texture.SetInstanceID(asset.GetInstanceID());
        if (Texture2D* loaded = texture)
            textures.push_back(loaded);
    }
    // Comparing std::string copies orders by text rather than by pointer, so the printed order
    // doesn't depend on the preload list: "Checker" comes before "CheckerASTC", and that before
    // "CheckerDXT5". Textures with equal names come in no fixed order.
    std::sort(textures.begin(), textures.end(), [](Texture2D* a, Texture2D* b) { return std::string(a->GetName()) < std::string(b->GetName()); });
    return textures;
}

void TextureProbe_PrintTextures()
{
    for (Texture2D* texture : LoadedTextures())
    {
        // Streamed pixels are uploaded in the background: the frames drawn next show them.
        uint32_t value = 0;
        // The call fills value along with the command, and the sync needs both. With no command or
        // no device the wait is skipped and the line is still printed.
        if (AsyncUploadCommand* command = GetTextureAsyncUploadCommand(texture, value); command != nullptr && IsGfxDevice())
            GetGfxDevice().SyncAsyncResourceUpload(0, command, static_cast<int>(value), 4);
        char line[256];
        // snprintf cuts a long name to fit the 256 bytes and still terminates the text. A
        // non-empty stream path is what marks a texture as streamed.
        std::snprintf(line, sizeof(line), "TextureProbe %s: Texture2D %dx%d format %d mips %d%s", texture->GetName(), texture->GetDataWidth(),
                      texture->GetDataHeight(), texture->GetTextureFormat(), texture->GetMipCount(),
                      texture->GetStreamData().path.empty() ? "" : " streamed");
        EmitProbeLine(line);
    }
}

// Texture k is drawn over the 256 x 256 square at (32 + 320 (k mod 2), 32 + 288 (k div 2)) from
// the top left, its bottom row at the square's bottom.
const char* const kDrawOrder[] = {"Checker", "CheckerDXT5", "CheckerETC", "CheckerETC2A1", "CheckerASTC", "Stripes"};
// Side of a square in pixels. Against steps of 320 across and 288 down it leaves gaps of 64 and 32
// between neighbours.
constexpr float kSquare = 256.0f;

// Pairs a program type with the preamble that lets one shader body compile for it. head points at
// string literals, so copies need no ownership.
struct Dialect
{
    int programType;
    const char* head;
};

// Writes dialect only when it returns true. The struct has no initial values, so a caller must not
// read it after false.
bool DialectOfDevice(Dialect& dialect)
{
    switch (GetCurrentRendererKind())
    {
        case kRendererOpenGLES2:
            // GLSL wants #version ahead of everything else, so each preamble starts with it. This
            // version has attribute, varying and a built-in gl_FragColor, so the macros map
            // straight to them.
            dialect = {kShaderGpuProgramGLES, "#version 100\n#define VIN attribute\n#define VOUT varying\n#define FIN varying\n#define TEX2D texture2D\n"
                                              "#define FRAG_COLOR gl_FragColor\nprecision highp float;\n"};
            return true;
        case kRendererOpenGLES3:
            // Here the fragment output must be declared. It sits under FRAGMENT because the same
            // text also serves the vertex stage.
            dialect = {kShaderGpuProgramGLES3, "#version 300 es\n#define VIN in\n#define VOUT out\n#define FIN in\n#define TEX2D texture\n"
                                               "#define FRAG_COLOR fragColor\nprecision highp float;\n#ifdef FRAGMENT\nout vec4 fragColor;\n#endif\n"};
            return true;
        case kRendererOpenGLCore:
            // Desktop GLSL needs no default float precision, so that line is absent.
            dialect = {kShaderGpuProgramGLCore32, "#version 330\n#define VIN in\n#define VOUT out\n#define FIN in\n#define TEX2D texture\n"
                                                  "#define FRAG_COLOR fragColor\n#ifdef FRAGMENT\nout vec4 fragColor;\n#endif\n"};
            return true;
        default: return false;
    }
}

// One text for both stages: VERTEX or FRAGMENT selects the main that is compiled. VIN, VOUT, FIN,
// TEX2D and FRAG_COLOR come from the dialect's head, so the body can't compile without one.
const char* const kTexturedBody =
    "uniform mat4 glstate_matrix_mvp;\nuniform sampler2D _MainTex;\n"
    "#ifdef VERTEX\nVIN vec4 in_POSITION0;\nVIN vec4 in_TEXCOORD0;\nVOUT vec2 uv;\n"
    "void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0); uv = in_TEXCOORD0.xy; }\n#endif\n"
    "#ifdef FRAGMENT\nFIN vec2 uv;\nvoid main() { FRAG_COLOR = TEX2D(_MainTex, uv); }\n#endif\n";

// One opaque pass sampling _MainTex, finished as conversion finishes a shader.
RuntimeShader* MakeTexturedShader(const Dialect& dialect)
{
    return MakeOpaqueTextShader("Textured", dialect.programType, std::string(dialect.head) + kTexturedBody);
}

// Owns the shader and one reference to the sheet, which live from the first draw until
// TextureProbe_ReleaseTextures.
struct TextureScene
{
    RuntimeShader* shader = nullptr;
    ShaderPropertySheet* sheet = nullptr;
    ~TextureScene()
    {
        // The shader is deleted outright, while the sheet is given up through Release. Only the
        // sheet needs a null check, as deleting null does nothing.
        delete shader;
        if (sheet != nullptr)
            sheet->Release();
    }
};

// Returns the slot itself by reference, so that drawing can fill it and releasing can empty it. It
// keeps its content between frames.
std::unique_ptr<TextureScene>& ProbeScene()
{
    static std::unique_ptr<TextureScene> scene;
    return scene;
}

// Matches the whole name, case included, and gives null when there is none.
Texture2D* FindTexture(const std::vector<Texture2D*>& textures, const char* name)
{
    for (Texture2D* texture : textures)
        if (std::string(texture->GetName()) == name)
            return texture;
    return nullptr;
}

// Draws through immediate quads in a pixel projection, putting the device's matrices back
// afterwards. The early return comes before any matrix is changed, so it has nothing to restore.
void TextureProbe_DrawTextures()
{
    ScreenManager* screen = GetScreenManagerPtr();
    Dialect dialect;
    if (!IsGfxDevice() || screen == nullptr || !DialectOfDevice(dialect))
        return;
    std::unique_ptr<TextureScene>& scene = ProbeScene();
    // Built on the first draw and reused after that. A draw that follows a release builds it
    // again.
    if (scene == nullptr)
    {
        scene = std::make_unique<TextureScene>();
        scene->shader = MakeTexturedShader(dialect);
        scene->sheet = PALVO_NEW(ShaderPropertySheet, kMemMaterial, kMemMaterial);
    }
    const int width = static_cast<int>(std::lround(screen->GetWidth()));
    const int height = static_cast<int>(std::lround(screen->GetHeight()));
    ClearWholeScreenOncePerFrame();
    GfxDevice& device = GetGfxDevice();
    // Kept by value, since the Set calls below would change what a reference shows.
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    Matrix4x4f pixels;
    // Bottom is given as height and top as 0, so one unit is one pixel, (0, 0) is the top left
    // corner and y grows downwards.
    pixels.SetOrtho(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -1.0f, 1.0f);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetProjectionMatrix(pixels);
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);

    // Looked up anew on each draw, so no texture pointer is held from one frame to the next.
    const std::vector<Texture2D*> textures = LoadedTextures();
    const int mainTex = FastPropertyName::FromString("_MainTex");
    for (int k = 0; k < static_cast<int>(sizeof(kDrawOrder) / sizeof(kDrawOrder[0])); ++k)
    {
        Texture2D* texture = FindTexture(textures, kDrawOrder[k]);
        // k counts the draw order and not the textures found, so a missing texture leaves its
        // square empty and the others stay in place.
        if (texture == nullptr)
            continue;
        scene->sheet->SetTexture(mainTex, texture);
        const float x0 = 32.0f + 320.0f * static_cast<float>(k % 2);
        // k / 2 is an integer division done before the cast. For k = 3 the square runs from (352,
        // 320) to (608, 576); for k = 5 it ends at y = 864.
        const float y0 = 32.0f + 288.0f * static_cast<float>(k / 2);
        const float x1 = x0 + kSquare;
        const float y1 = y0 + kSquare;
        Pass& pass = scene->shader->GetActiveSubShader().GetPass(0);
        // Applied once per texture, after the sheet has been given that texture. The bindings it
        // returns are the ones the quad is begun with.
        const VertexChannelBindings* bindings = pass.ApplyPass(0, scene->sheet, GetGlobalShaderState(), nullptr, 0);
        device.ImmediateBegin(kPrimitiveQuads, bindings);
        // y grows downwards here: the texture's first row goes at the square's bottom.
        device.ImmediateTexCoordAll(0.0f, 1.0f, 0.0f);
        // A vertex takes the coordinate set just before it, so each pair must stay in this order.
        // The corners go top left, bottom left, bottom right, top right.
        device.ImmediateVertex(x0, y0, 0.0f);
        device.ImmediateTexCoordAll(0.0f, 0.0f, 0.0f);
        device.ImmediateVertex(x0, y1, 0.0f);
        device.ImmediateTexCoordAll(1.0f, 0.0f, 0.0f);
        device.ImmediateVertex(x1, y1, 0.0f);
        device.ImmediateTexCoordAll(1.0f, 1.0f, 0.0f);
        device.ImmediateVertex(x1, y0, 0.0f);
        device.ImmediateEnd();
    }
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

// Frees the shader and the sheet through TextureScene's destructor; the textures themselves are
// left alone. Does nothing when no scene was built.
void TextureProbe_ReleaseTextures()
{
    ProbeScene().reset();
}

void RegisterTextureProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.TextureProbe::PrintTextures", ScriptTests_TextureProbe_PrintTextures, &TextureProbe_PrintTextures);
    ScriptingAddInternalCall("ScriptTests.TextureProbe::DrawTextures", ScriptTests_TextureProbe_DrawTextures, &TextureProbe_DrawTextures);
    ScriptingAddInternalCall("ScriptTests.TextureProbe::ReleaseTextures", ScriptTests_TextureProbe_ReleaseTextures, &TextureProbe_ReleaseTextures);
}

// Constructed during static initialisation, which hands the registration function over without a
// call from elsewhere.
EngineCallRegistrar s_TextureProbeCalls(&RegisterTextureProbeCalls);
}
