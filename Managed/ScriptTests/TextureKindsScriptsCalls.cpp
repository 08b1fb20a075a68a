// The texture probes' native calls: they describe the engine objects behind the sample's textures
// and the webcam texture in "probe:" lines, and draw them into the probe squares at the end of
// each frame.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GpuProgram.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Shaders/ShaderCaseScene.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Shaders/VozoreVarProgram.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "Runtime/Textures/ImageDecoders.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/VideoTexture.h"

namespace
{
// Square 10 of the probe squares.
void DrawWebCamSquare(WebCamTexture& texture);

// Prints without storing the line anywhere; the flush makes it visible at once, even if the
// process ends abruptly later.
void Emit(const std::string& text)
{
    std::printf("probe: %s\n", text.c_str());
    std::fflush(stdout);
}

std::string Number(float v)
{
    char text[32];
    // %g drops trailing zeros, so 100.0f prints as 100 and 0.5f as 0.5.
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(v));
    return text;
}

// The line of one texture kind; empty for other objects.
std::string Describe(Object& object)
{
    // Lines longer than 255 characters, for instance through a long texture name, are cut by
    // snprintf and still end with a terminator.
    char line[256];
    if (auto* sprite = dynamic_cast<Sprite*>(&object))
    {
        Texture2D* texture = sprite->GetTexture();
        const Rectf& r = sprite->GetRect();
        const Vector4f& b = sprite->GetBorder();
        std::snprintf(line, sizeof(line), "sprite, texture %s, rect (%s,%s,%s,%s), border (%s,%s,%s,%s), pixels per unit %s",
                      texture != nullptr ? texture->GetName() : "none", Number(r.x).c_str(), Number(r.y).c_str(), Number(r.width).c_str(),
                      Number(r.height).c_str(), Number(b.x).c_str(), Number(b.y).c_str(), Number(b.z).c_str(), Number(b.w).c_str(),
                      Number(sprite->GetPixelsToUnits()).c_str());
        return line;
    }
    if (auto* cube = dynamic_cast<Cubemap*>(&object))
    {
        SharedTextureData* data = cube->GetSharedData();
        // Without shared data the mip count is printed as 0 instead of dereferencing null.
        std::snprintf(line, sizeof(line), "Cubemap %dx%d format %d mips %d", cube->GetDataWidth(), cube->GetDataHeight(), cube->GetTextureFormat(),
                      data != nullptr ? data->GetMipCount() : 0);
        return line;
    }
    if (auto* target = dynamic_cast<RenderTexture*>(&object))
    {
        std::snprintf(line, sizeof(line), "RenderTexture %dx%d colour %d depth %d %s", target->GetWidth(), target->GetHeight(),
                      target->GetColorFormat(), target->GetDepthFormat(), target->IsCreated() ? "created" : "not created");
        return line;
    }
    if (auto* volume = dynamic_cast<Texture3D*>(&object))
    {
        std::snprintf(line, sizeof(line), "Texture3D %dx%dx%d format %d mips %d", volume->GetDataWidth(), volume->GetDataHeight(), volume->GetDepth(),
                      volume->GetFormat(), volume->GetMipCount());
        return line;
    }
    // A plain Texture2D matches no branch above and ends here; the caller takes the empty string
    // as "no line".
    return std::string();
}

// Takes a snapshot of the live instance ids, describes each visible named object and prints
// afterwards from a map. The output is thus sorted by name and does not depend on the order of the
// ids. When two described objects share a name, the one visited later replaces the other's line.
void TextureKindsProbe_DescribeTextureKinds()
{
    std::vector<int32_t> ids;
    CollectAllLiveInstanceIDs(ids);
    std::map<std::string, std::string> lines;  // by name
    for (int32_t id : ids)
    {
        Object* object = Object::IDToPointer(id);
        // A dynamic_cast of null gives null, so the test below covers ids without an object as
        // well as objects without a name.
        auto* named = dynamic_cast<NamedObject*>(object);
        // The engine's own textures are hidden and never saved.
        if (named == nullptr || named->GetHideFlags() == kHideFlagsHideAndDontSave)
            continue;
        const std::string text = Describe(*object);
        if (!text.empty())
            lines[named->GetName()] = text;
    }
    for (const auto& [name, text] : lines)
        Emit("TextureKindsProbe " + name + ": " + text);
}

void WebCamProbe_DescribeDevices()
{
    std::string text = "WebCamProbe devices:";
    const std::vector<WebCamDeviceInfo> devices = EnumerateWebCamDevices();
    if (devices.empty())
        text += " none";
    // Two devices A and B, the second facing the front, print as "A (front 0), B (front 1)".
    for (size_t i = 0; i < devices.size(); ++i)
        text += std::string(i == 0 ? " " : ", ") + devices[i].name + " (front " + (devices[i].frontFacing ? "1" : "0") + ")";
    Emit(text);
}

// Prints one line per call, whether or not the camera delivered a picture, so the frame numbers in
// the output have no gaps.
void DescribeFrame(WebCamTexture* texture, int32_t frame)
{
    std::string text = "WebCamProbe frame " + std::to_string(frame) + ": ";
    if (texture == nullptr || !texture->GetDidUpdateThisFrame())
    {
        Emit(text + "not updated");
        return;
    }
    const int width = texture->GetDataWidth();
    const int height = texture->GetDataHeight();
    // The buffer may be missing although the frame was updated; then just the size is printed.
    const uint8_t* pixels = reinterpret_cast<const uint8_t*>(texture->GetImageBuffer());
    char line[96];
    if (pixels == nullptr)
        std::snprintf(line, sizeof(line), "updated %dx%d", width, height);
    else
    {
        // The CPU copy is BGRA.
        const uint8_t* centre = pixels + (static_cast<size_t>(height / 2) * static_cast<size_t>(width) + static_cast<size_t>(width / 2)) * 4;
        // For 320x240 the centre is row 120, column 160, at byte (120 * 320 + 160) * 4 = 154240.
        // Printing indices 2, 1, 0 turns the BGRA bytes into red, green, blue.
        std::snprintf(line, sizeof(line), "updated %dx%d centre %d,%d,%d", width, height, centre[2], centre[1], centre[0]);
    }
    Emit(text + line);
}

// Frame numbers per webcam texture the probe reports on.
std::map<int32_t, int32_t>& FrameCounters()
{
    // Keyed by instance id, so several webcam textures count independently of each other.
    static std::map<int32_t, int32_t> counters;
    return counters;
}

// One link of a chain of delayed calls: it reports, draws and schedules itself again for the same
// id. The chain ends when the object passed in is null or no webcam texture, because the early
// return skips the scheduling.
void ReportFrame(Object* object, void*)
{
    auto* texture = dynamic_cast<WebCamTexture*>(object);
    if (texture == nullptr)
        return;
    // Incremented before use: the counter starts at 0, so the first report is frame 1.
    DescribeFrame(texture, ++FrameCounters()[texture->GetInstanceID()]);
    DrawWebCamSquare(*texture);
    // The call is made from within the end-of-frame calls; kWaitForNextFrame puts the next one off
    // to the following frame instead of letting it run again in this one.
    GetDelayedCallManager().ScheduleCall(&ReportFrame, texture->GetInstanceID(), nullptr, nullptr, kEndOfFrame | kWaitForNextFrame, 0.0f, 0.0f);
}

// Starts the chain of ReportFrame calls. A null wrapper, or one whose native object is gone,
// starts nothing.
void WebCamProbe_ReportAtEndOfFrames(PalvoEngine_WebCamTexture* managed)
{
    auto* texture = managed != nullptr ? static_cast<WebCamTexture*>(ScriptingObjectGetCachedPtr(managed)) : nullptr;
    if (texture == nullptr)
        return;
    // Sets the count back, so a second start on the same texture numbers its frames from 1 again.
    // The first call has no kWaitForNextFrame and can still run at the end of the current frame.
    FrameCounters()[texture->GetInstanceID()] = 0;
    GetDelayedCallManager().ScheduleCall(&ReportFrame, texture->GetInstanceID(), nullptr, nullptr, kEndOfFrame, 0.0f, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Drawing. Square 0 "Target" after the sample's checker was drawn into it; 1-6 "Sky" along +X,
// -X, +Y, -Y, +Z, -Z; 7 "Volume" at slice 8 (without 3D textures, that slice as a 2D texture);
// 8 and 9 the StreamingAssets logo.png and logo.jpg loaded through LoadImageIntoTexture; 10 the
// webcam texture.

using VozoreVar::Pass;
using VozoreVar::PassState;
using VozoreVar::Program;
using VozoreVar::RuntimeShader;
using VozoreVar::SubProgram;
using VozoreVar::SubShader;

// What differs between the GLSL versions: the program type for the device and a preamble of
// macros. The shader texts below are written once against those macros.
struct Dialect
{
    int programType;
    // Must open the shader source, because GLSL wants #version before anything else but comments
    // and white space.
    const char* head;
};

// Fills dialect and returns true for the three GL renderers. On false the dialect is left unset
// and must not be read.
bool DialectOfDevice(Dialect& dialect)
{
    switch (GetCurrentRendererKind())
    {
        case kRendererOpenGLES2:
            // GLSL ES 1.00 has attribute and varying, one sampling function per texture type and a
            // built-in fragment output. It has no 3D samplers, so TEX3D is not defined here and
            // the volume shader cannot be built with this preamble.
            dialect = {kShaderGpuProgramGLES, "#version 100\n#define VIN attribute\n#define VOUT varying\n#define FIN varying\n#define TEX2D texture2D\n"
                                              "#define TEXCUBE textureCube\n#define FRAG_COLOR gl_FragColor\nprecision highp float;\n"};
            return true;
        case kRendererOpenGLES3:
            // From GLSL ES 3.00 on, in and out replace attribute and varying, and texture() serves
            // all sampler types. The fragment output must be declared, and it sits inside FRAGMENT
            // to keep it out of the vertex stage.
            dialect = {kShaderGpuProgramGLES3, "#version 300 es\n#define VIN in\n#define VOUT out\n#define FIN in\n#define TEX2D texture\n"
                                               "#define TEXCUBE texture\n#define TEX3D texture\n#define FRAG_COLOR fragColor\nprecision highp float;\n"
                                               "#ifdef FRAGMENT\nout vec4 fragColor;\n#endif\n"};
            return true;
        case kRendererOpenGLCore:
            // Desktop GLSL has a default precision for float in fragment shaders, so the precision
            // line of the ES preambles is not needed.
            dialect = {kShaderGpuProgramGLCore32, "#version 330\n#define VIN in\n#define VOUT out\n#define FIN in\n#define TEX2D texture\n"
                                                  "#define TEXCUBE texture\n#define TEX3D texture\n#define FRAG_COLOR fragColor\n"
                                                  "#ifdef FRAGMENT\nout vec4 fragColor;\n#endif\n"};
            return true;
        default: return false;
    }
}

// Both stages get the same text, with the VERTEX and FRAGMENT blocks picking their part. The
// uniforms stand outside the blocks because the cube and volume fragments read _Dir too.
const char* const kVertexPart =
    "uniform mat4 glstate_matrix_mvp;\nuniform vec4 _Dir;\n"
    "#ifdef VERTEX\nVIN vec4 in_POSITION0;\nVIN vec4 in_TEXCOORD0;\nVOUT vec2 uv;\n"
    "void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0); uv = in_TEXCOORD0.xy; }\n#endif\n";
const char* const kFlatFragment = "uniform sampler2D _MainTex;\n#ifdef FRAGMENT\nFIN vec2 uv;\nvoid main() { FRAG_COLOR = TEX2D(_MainTex, uv); }\n#endif\n";
// _Dir.xyz is the direction sampled over the whole square.
const char* const kCubeFragment = "uniform samplerCube _Cube;\n#ifdef FRAGMENT\nFIN vec2 uv;\nvoid main() { FRAG_COLOR = TEXCUBE(_Cube, _Dir.xyz); }\n#endif\n";
// _Dir.w is the depth coordinate of the slice.
const char* const kVolumeFragment =
    "uniform highp sampler3D _Volume;\n#ifdef FRAGMENT\nFIN vec2 uv;\nvoid main() { FRAG_COLOR = TEX3D(_Volume, vec3(uv, _Dir.w)); }\n#endif\n";

// One opaque pass of the text, drawn whatever the depth, finished as conversion finishes a shader.
RuntimeShader* MakeShader(const Dialect& dialect, const char* fragment, const char* name)
{
    // The order matters: the preamble brings #version and the macros, the vertex part declares
    // _Dir, and the fragment then uses both.
    return MakeOpaqueTextShader(name, dialect.programType, std::string(dialect.head) + kVertexPart + fragment);
}

// Returns the first live object of the class whose name matches exactly and which accept, if
// given, agrees to; null when there is none. The filter is for names that several objects share.
template<class T>
T* FindNamed(const char* name, bool (*accept)(T&) = nullptr)
{
    std::vector<Object*> objects;
    Object::CollectObjectsOfClass(T::kClassID, objects, true);
    for (Object* object : objects)
    {
        T* typed = dynamic_cast<T*>(object);
        if (typed != nullptr && std::strcmp(object->GetName(), name) == 0 && (accept == nullptr || accept(*typed)))
            return typed;
    }
    return nullptr;
}

// The sample's red and blue checker; the sprite's black and white one shares its name.
bool IsSampleChecker(Texture2D& texture)
{
    // The size is what tells the two checkers apart, so a sample checker of another size would no
    // longer be found.
    return texture.GetDataWidth() == 64 && texture.GetDataHeight() == 64;
}

// Returns the same empty vector for a file that cannot be opened and for an empty one, so callers
// cannot tell the two apart.
std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    uint8_t chunk[4096];
    // Ends at the first read of zero bytes. A file of 10000 bytes arrives as 4096, 4096 and 1808;
    // after a read error the bytes so far are returned.
    for (size_t n; (n = std::fread(chunk, 1, sizeof(chunk), file)) != 0;)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
    return bytes;
}

// Holds what the squares need: shaders, a property sheet, the two logos and perhaps a copied
// volume slice. Build is called once after construction, and the draw methods require IsBuilt().
// One instance, kept by Drawing(), serves both probes. The sample's own textures are looked up by
// name for each frame and are not owned.
class KindsDrawing
{
public:
    ~KindsDrawing();
    bool Build();
    // Build makes m_Flat right after its one failing check, so a non-null m_Flat stands for a
    // successful Build.
    bool IsBuilt() const { return m_Flat != nullptr; }
    void DrawKinds(int width, int height);
    void DrawWebCam(WebCamTexture& texture, int width, int height);

private:
    // Applies the shader's first pass with the current contents of m_Sheet, so the textures and
    // vectors have to be set before the call. The result is handed straight to the quad drawing.
    const VertexChannelBindings* Apply(RuntimeShader* shader);
    void DrawIntoTarget(RenderTexture& target, Texture2D& checker);

    RuntimeShader* m_Flat = nullptr;
    RuntimeShader* m_Cube = nullptr;
    RuntimeShader* m_Volume = nullptr;  // null without 3D textures
    // Shared by all draws. A value stays until it is overwritten, which is why each square sets
    // its own texture first.
    ShaderPropertySheet* m_Sheet = nullptr;
    Texture2D* m_Logos[2] = {nullptr, nullptr};
    TextureID m_VolumeSlice = 0;  // the slice as a 2D texture where 3D textures are missing
    // Borrowed from the sample, which may destroy it at any time. The pointer is therefore
    // followed in the destructor only if m_TargetID still leads to it.
    RenderTexture* m_Target = nullptr;
    int32_t m_TargetID = 0;
};

KindsDrawing::~KindsDrawing()
{
    // After a failed Build these are all null, and deleting null does nothing.
    delete m_Flat;
    delete m_Cube;
    delete m_Volume;
    // The sheet is given up through Release and not deleted directly.
    if (m_Sheet != nullptr)
        m_Sheet->Release();
    for (Texture2D* logo : m_Logos)
        if (logo != nullptr)
            DestroyObjectImmediate(logo);
    // The slice is a bare device texture and no engine object, so it has to be freed by hand, and
    // only while a device exists. The texture is deleted before its id is given back for reuse.
    if (m_VolumeSlice != 0 && IsGfxDevice())
    {
        GetGfxDevice().DeleteTexture(m_VolumeSlice);
        GetGfxDevice().FreeTextureID(m_VolumeSlice);
    }
    // Compares the pointer without dereferencing it first: if the target is gone, or its id now
    // leads elsewhere, Release is not called on a dead object.
    if (m_Target != nullptr && Object::IDToPointer(m_TargetID) == m_Target)
        m_Target->Release();
}

// Makes everything that lasts longer than a frame. The dialect check comes first, so a false
// result leaves all members null.
bool KindsDrawing::Build()
{
    Dialect dialect;
    if (!DialectOfDevice(dialect))
        return false;
    m_Flat = MakeShader(dialect, kFlatFragment, "Texture kinds flat");
    m_Cube = MakeShader(dialect, kCubeFragment, "Texture kinds cube");
    // When this stays null, the code further down copies one slice into a 2D texture instead, and
    // DrawKinds shows that.
    if (GetGraphicsCaps().has3DTextures)
        m_Volume = MakeShader(dialect, kVolumeFragment, "Texture kinds volume");
    m_Sheet = PALVO_NEW(ShaderPropertySheet, kMemMaterial, kMemMaterial);

    const char* const names[2] = {"logo.png", "logo.jpg"};
    for (int i = 0; i < 2; ++i)
    {
        const std::vector<uint8_t> bytes = ReadWholeFile(GetDataFolderPath() + "/StreamingAssets/" + names[i]);
        Texture2D* logo = NewObjectWithInstanceID<Texture2D>(kMemTexture);
        logo->SetName(names[i]);
        // These flags also keep the logos out of the texture descriptions, which skip objects
        // marked this way.
        logo->SetHideFlags(kHideFlagsHideAndDontSave);
        // The 2x2 size is a placeholder; loading an image gives the texture the picture's own
        // size.
        logo->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, -1, nullptr);
        LoadImageIntoTexture(*logo, bytes.data(), bytes.size(), false, false);
        logo->UpdateImageDataAndMipMaps();
        // Stored whatever came of the file, so DrawKinds can use both entries without a null test.
        m_Logos[i] = logo;
    }

    Texture3D* volume = FindNamed<Texture3D>("Volume");
    // The copy below relies on all of these: four bytes per texel in ARGB order, pixels in memory,
    // a 16x16 slice that fits the fixed buffer, and at least nine slices so that number 8 exists.
    if (m_Volume == nullptr && volume != nullptr && volume->GetFormat() == kTexFormatARGB32 && volume->GetData() != nullptr &&
        volume->GetDataWidth() == 16 && volume->GetDataHeight() == 16 && volume->GetDepth() > 8)
    {
        // Slice 8 from ARGB to RGBA.
        const uint8_t* slice = volume->GetData() + 8 * 16 * 16 * 4;
        // One slice is 16 * 16 * 4 = 1024 bytes, so slice 8 starts at byte 8192 of the volume.
        uint8_t rgba[16 * 16 * 4];
        for (int i = 0; i < 16 * 16; ++i)
        {
            // Alpha moves from the front to the back: the bytes 10, 20, 30, 40 become 20, 30, 40,
            // 10.
            rgba[i * 4 + 0] = slice[i * 4 + 1];
            rgba[i * 4 + 1] = slice[i * 4 + 2];
            rgba[i * 4 + 2] = slice[i * 4 + 3];
            rgba[i * 4 + 3] = slice[i * 4 + 0];
        }
        GfxDevice& device = GetGfxDevice();
        m_VolumeSlice = device.CreateTextureID();
        device.UploadTexture2D(m_VolumeSlice, kTexDim2D, rgba, sizeof(rgba), 16, 16, kTexFormatRGBA32, 1, 0, 0, 0);
        device.SetTextureParams(m_VolumeSlice, kTexDim2D, 0, 1, 1, 0.0f, false, 0, 0);  // point filter, clamped
    }
    return true;
}

const VertexChannelBindings* KindsDrawing::Apply(RuntimeShader* shader)
{
    return shader->GetActiveSubShader().GetPass(0).ApplyPass(0, m_Sheet, GetGlobalShaderState(), nullptr, 0);
}

// The checker over the whole target, its first row at the target's bottom.
void KindsDrawing::DrawIntoTarget(RenderTexture& target, Texture2D& checker)
{
    // The target is created on demand. If that fails, nothing has been recorded or changed yet.
    if (!target.IsCreated() && !target.Create())
        return;
    // Recorded before activation, so the destructor releases the target even if SetActive fails.
    m_Target = &target;
    m_TargetID = target.GetInstanceID();
    if (!RenderTexture::SetActive(&target, 0, -1, 0))
        return;
    GfxDevice& device = GetGfxDevice();
    GraphicsHelper::Clear(3, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    // The matrices are device state that other drawing relies on. They are saved here and put back
    // after the quad.
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    Matrix4x4f identity;
    identity.SetIdentity();
    Matrix4x4f unit;
    // The projection maps 0 to 1 on both axes to the whole target, so the quad of size 1 by 1
    // drawn below covers it exactly.
    unit.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    device.SetWorldMatrix(identity);
    device.SetViewMatrix(identity);
    device.SetProjectionMatrix(unit);
    m_Sheet->SetTexture(FastPropertyName::FromString("_MainTex"), &checker);
    DrawQuadImmediate(device, Apply(m_Flat), false, 1.0f, 1.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    // Leaves the render texture; otherwise the squares would be drawn into it and not onto the
    // screen.
    ActivateWholeScreen();
}

// Draws squares 0 to 9. The sample's objects are looked up anew on each call, so one that appears
// late is picked up and one that is missing leaves just its own squares out.
void KindsDrawing::DrawKinds(int width, int height)
{
    // The target is filled before the screen is cleared and drawn to, because filling it switches
    // the active render target.
    RenderTexture* target = FindNamed<RenderTexture>("Target");
    Texture2D* checker = FindNamed<Texture2D>("Checker", &IsSampleChecker);
    if (target != nullptr && checker != nullptr)
        DrawIntoTarget(*target, *checker);

    ClearWholeScreenOncePerFrame();
    ProbeSquares squares(width, height);
    const int mainTex = FastPropertyName::FromString("_MainTex");
    const int dir = FastPropertyName::FromString("_Dir");
    // Creation can fail inside DrawIntoTarget, and without a checker it is not even tried, so the
    // state is tested again before the target is sampled.
    if (target != nullptr && target->IsCreated())
    {
        squares.SetSquare(0);
        target->BindToProperty(*m_Sheet, mainTex);
        squares.DrawQuad(Apply(m_Flat));
    }
    if (Cubemap* sky = FindNamed<Cubemap>("Sky"))
    {
        m_Sheet->SetTexture(FastPropertyName::FromString("_Cube"), sky);
        // The order decides the squares: entry 2, +Y, goes to square 1 + 2 = 3. One direction
        // serves the whole square, so a square shows a single colour of the cube map.
        const Vector4f axes[6] = {{1, 0, 0, 0}, {-1, 0, 0, 0}, {0, 1, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, -1, 0}};
        for (int face = 0; face < 6; ++face)
        {
            squares.SetSquare(1 + face);
            m_Sheet->SetVector(dir, axes[face]);
            squares.DrawQuad(Apply(m_Cube));
        }
    }
    Texture3D* volume = FindNamed<Texture3D>("Volume");
    if (m_Volume != nullptr && volume != nullptr && volume->GetDepth() > 8)
    {
        // The upload happens on the first frame that needs it and is skipped once the volume is on
        // the device.
        if (!volume->IsUploaded())
            volume->UploadToGfxDevice();
        // For a depth of 16 the coordinate below is 8.5 / 16 = 0.53125, midway between the slice's
        // borders at 0.5 and 0.5625, so linear filtering would give the neighbouring slices no
        // weight.
        squares.SetSquare(7);
        m_Sheet->SetTexture(FastPropertyName::FromString("_Volume"), volume);
        // The centre of slice 8.
        m_Sheet->SetVector(dir, Vector4f(0.0f, 0.0f, 0.0f, (8.0f + 0.5f) / static_cast<float>(volume->GetDepth())));
        squares.DrawQuad(Apply(m_Volume));
    }
    else if (m_VolumeSlice != 0)
    {
        // m_VolumeSlice is made only when m_Volume is null, so this replaces the branch above and
        // never adds to it. The slice was copied in Build; later changes to the volume do not
        // show.
        squares.SetSquare(7);
        m_Sheet->SetTextureFromID(mainTex, m_VolumeSlice, kTexDim2D);
        squares.DrawQuad(Apply(m_Flat));
    }
    for (int i = 0; i < 2; ++i)
    {
        squares.SetSquare(8 + i);
        m_Sheet->SetTexture(mainTex, m_Logos[i]);
        squares.DrawQuad(Apply(m_Flat));
    }
}

// Both probes may draw in the same frame. The clear is limited to once per frame, so the second
// one to draw does not wipe the squares of the first.
void KindsDrawing::DrawWebCam(WebCamTexture& texture, int width, int height)
{
    ClearWholeScreenOncePerFrame();
    ProbeSquares squares(width, height);
    squares.SetSquare(10);
    m_Sheet->SetTexture(FastPropertyName::FromString("_MainTex"), &texture);
    squares.DrawQuad(Apply(m_Flat));
}

// The single owner of the drawing. It starts empty, is filled by ReadyDrawing and emptied by
// TextureKindsProbe_ReleaseDrawing.
std::unique_ptr<KindsDrawing>& Drawing()
{
    static std::unique_ptr<KindsDrawing> drawing;
    return drawing;
}

// The drawing, made on first use on a device that takes GLSL programs; null elsewhere.
KindsDrawing* ReadyDrawing(int& width, int& height)
{
    ScreenManager* screen = GetScreenManagerPtr();
    // Without a device or a screen nothing is built, and a later call tries again. The width and
    // height are left untouched.
    if (!IsGfxDevice() || screen == nullptr)
        return nullptr;
    std::unique_ptr<KindsDrawing>& drawing = Drawing();
    if (drawing == nullptr)
    {
        // The object is kept even when Build fails. It then marks the attempt as made, so the
        // message appears once and not on every frame, until the drawing is released.
        drawing = std::make_unique<KindsDrawing>();
        if (!drawing->Build())
            Emit("TextureKindsProbe has no device to draw with");
    }
    // The screen reports its size in floating point; lround takes the nearest whole pixel, where a
    // cast alone would turn 1279.6 into 1279.
    width = static_cast<int>(std::lround(screen->GetWidth()));
    height = static_cast<int>(std::lround(screen->GetHeight()));
    return drawing->IsBuilt() ? drawing.get() : nullptr;
}

void DrawWebCamSquare(WebCamTexture& texture)
{
    int width = 0, height = 0;
    if (KindsDrawing* drawing = ReadyDrawing(width, height))
        drawing->DrawWebCam(texture, width, height);
}

// Repeats itself once per frame for as long as the probe exists. A null probe ends the chain,
// since the return skips the scheduling below.
void DrawKindsFrame(Object* probe, void*)
{
    if (probe == nullptr)
        return;
    int width = 0, height = 0;
    if (KindsDrawing* drawing = ReadyDrawing(width, height))
        drawing->DrawKinds(width, height);
    // Scheduled even when nothing could be drawn, so the squares appear as soon as a device and a
    // screen are there.
    GetDelayedCallManager().ScheduleCall(&DrawKindsFrame, probe->GetInstanceID(), nullptr, nullptr, kEndOfFrame | kWaitForNextFrame, 0.0f, 0.0f);
}

// Starts the chain of DrawKindsFrame calls with the probe's instance id. Without a native object
// behind the wrapper there would be nothing to end the chain by, so none is started.
void TextureKindsProbe_DrawAtEndOfFrames(ScriptTests_TextureKindsProbe* managed)
{
    Object* probe = managed != nullptr ? ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(managed)) : nullptr;
    if (probe != nullptr)
        GetDelayedCallManager().ScheduleCall(&DrawKindsFrame, probe->GetInstanceID(), nullptr, nullptr, kEndOfFrame, 0.0f, 0.0f);
}

void TextureKindsProbe_ReleaseDrawing()
{
    // Does nothing when no drawing was made. A frame call still pending for the other probe builds
    // a fresh drawing on its next use.
    Drawing().reset();
}

void RegisterTextureProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.TextureKindsProbe::DescribeTextureKinds", ScriptTests_TextureKindsProbe_DescribeTextureKinds,
                             &TextureKindsProbe_DescribeTextureKinds);
    ScriptingAddInternalCall("ScriptTests.TextureKindsProbe::DrawAtEndOfFrames", ScriptTests_TextureKindsProbe_DrawAtEndOfFrames,
                             &TextureKindsProbe_DrawAtEndOfFrames);
    ScriptingAddInternalCall("ScriptTests.TextureKindsProbe::ReleaseDrawing", ScriptTests_TextureKindsProbe_ReleaseDrawing,
                             &TextureKindsProbe_ReleaseDrawing);
    ScriptingAddInternalCall("ScriptTests.WebCamProbe::DescribeDevices", ScriptTests_WebCamProbe_DescribeDevices, &WebCamProbe_DescribeDevices);
    ScriptingAddInternalCall("ScriptTests.WebCamProbe::ReportAtEndOfFrames", ScriptTests_WebCamProbe_ReportAtEndOfFrames,
                             &WebCamProbe_ReportAtEndOfFrames);
}

// Static object whose constructor hands over the registering function during static
// initialisation, so no other code here has to call it.
EngineCallRegistrar s_TextureProbeCalls(&RegisterTextureProbeCalls);
}
