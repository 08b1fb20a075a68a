// The mesh probe's internal calls: the sample meshes described, and drawn textured through a pass.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GpuProgram.h"
#include "Runtime/Graphics/DynamicVBO.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Graphics/MeshVertexFormat.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Shaders/ShaderCaseScene.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Shaders/VozoreVarProgram.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
// Describes three sample meshes as text and draws them with a small textured shader built at run
// time. The print call works alone, while the draw call creates a shared drawing object on first
// use, builds its shader, texture and property sheet, and reuses them until the release call. Each
// draw fills a grid of two by two squares of 320 pixels: the three meshes, then the same quad sent
// through the device's dynamic vertex buffer. The device matrices are saved before and restored
// after.
const char* const kMeshNames[] = {"Quad", "QuadCompressed", "QuadStrip"};


// Returns the first mesh with exactly this name, or null. It searches afresh on each call, so no
// mesh pointer is kept between frames.
Mesh* FindMesh(const char* name)
{
    std::vector<Object*> meshes;
    Object::CollectObjectsOfClass(Mesh::kClassID, meshes, true);
    for (Object* object : meshes)
        if (std::strcmp(object->GetName(), name) == 0)
            return static_cast<Mesh*>(object);
    return nullptr;
}

// Prints one line for each name in kMeshNames. A mesh that is not found is reported as missing and
// the loop goes on with the next.
void MeshProbe_PrintMeshes()
{
    for (const char* name : kMeshNames)
    {
        const Mesh* mesh = FindMesh(name);
        if (mesh == nullptr)
        {
            EmitProbeLine(std::string("MeshProbe ") + name + ": missing");
            continue;
        }
        uint32_t indices = 0;
        // Adds up the index counts of the sub-meshes: two sub-meshes of 6 and 12 indices print as
        // 18.
        for (int i = 0; i < mesh->GetSubMeshCount(); ++i)
            indices += mesh->GetSubMesh(i).indexCount;
        const AABB& bounds = mesh->GetLocalAABB();
        const Vector3f& c = bounds.m_Center;
        const Vector3f& e = bounds.m_Extent;
        char line[256];
        // The second triple is the extent, measured from the centre, so a quad from -1 to 1 shows
        // 1 and not 2. "uploaded" means that the rendering data has a vertex format.
        std::snprintf(line, sizeof(line), "MeshProbe %s: %u vertices, channels 0x%02X, sub-meshes %d, indices %u, bounds (%g,%g,%g) (%g,%g,%g), %s",
                      name, mesh->GetVertexCount(), mesh->GetChannelMask(), mesh->GetSubMeshCount(), indices, static_cast<double>(c.x),
                      static_cast<double>(c.y), static_cast<double>(c.z), static_cast<double>(e.x), static_cast<double>(e.y),
                      static_cast<double>(e.z), mesh->GetRenderingData().vertexFormat != nullptr ? "uploaded" : "not uploaded");
        EmitProbeLine(line);
    }
}

// One textured pass for every draw, a 2x2 texture (bottom row red, green; top row blue, white)
// sampled by points, made on the first draw on a device that takes GLSL programs.
class MeshProbeDrawing
{
public:
    // Also works after a failed Build, when the members still have their initial values.
    ~MeshProbeDrawing()
    {
        delete m_Shader;
        if (m_Sheet != nullptr)
            m_Sheet->Release();
        // The object sits in a function-local static, so without a release call it is destroyed at
        // program exit, when the device may be gone. The texture is touched only while a device
        // exists.
        if (m_Texture != 0 && IsGfxDevice())
        {
            GetGfxDevice().DeleteTexture(m_Texture);
            GetGfxDevice().FreeTextureID(m_Texture);
        }
    }
    bool Build();
    void Draw(int targetWidth, int targetHeight);

private:
    const VertexChannelBindings* Apply(float x0, float y0);

    // Owned and deleted by the destructor. Null means that Build has not succeeded, and Draw tests
    // for that.
    VozoreVar::RuntimeShader* m_Shader = nullptr;
    ShaderPropertySheet* m_Sheet = nullptr;
    TextureID m_Texture = 0;
};

// Picks the GLSL dialect for the current renderer, then makes the shader, the texture and the
// sheet. For any other renderer it returns false before creating anything.
bool MeshProbeDrawing::Build()
{
    const char* head = nullptr;
    int programType = 0;
    // The heads differ only in dialect: macros such as VIN and TEX2D hide the keywords, so one
    // shader body serves all three. Each head begins with #version, which GLSL requires before
    // other statements.
    switch (GetCurrentRendererKind())
    {
        case kRendererOpenGLES2:
            programType = kShaderGpuProgramGLES;
            head = "#version 100\n#define VIN attribute\n#define VOUT varying\n#define FIN varying\n#define FRAG_COLOR gl_FragColor\n"
                   "#define TEX2D texture2D\nprecision highp float;\n";
            break;
        case kRendererOpenGLES3:
            programType = kShaderGpuProgramGLES3;
            head = "#version 300 es\n#define VIN in\n#define VOUT out\n#define FIN in\n#define FRAG_COLOR fragColor\n#define TEX2D texture\n"
                   "precision highp float;\n#ifdef FRAGMENT\nout vec4 fragColor;\n#endif\n";
            break;
        case kRendererOpenGLCore:
            programType = kShaderGpuProgramGLCore32;
            head = "#version 330\n#define VIN in\n#define VOUT out\n#define FIN in\n#define FRAG_COLOR fragColor\n#define TEX2D texture\n"
                   "#ifdef FRAGMENT\nout vec4 fragColor;\n#endif\n";
            break;
        default: return false;
    }
    // Both stages share this text; the VERTEX and FRAGMENT macros select the part that is
    // compiled. The input and uniform names are how the program is connected to mesh channels,
    // matrix and texture.
    const std::string text = std::string(head) +
                             "uniform mat4 glstate_matrix_mvp;\nuniform sampler2D _MainTex;\n"
                             "#ifdef VERTEX\nVIN vec4 in_POSITION0;\nVIN vec2 in_TEXCOORD0;\nVOUT vec2 uv;\n"
                             "void main() { uv = in_TEXCOORD0; gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0); }\n#endif\n"
                             "#ifdef FRAGMENT\nFIN vec2 uv;\nvoid main() { FRAG_COLOR = TEX2D(_MainTex, uv); }\n#endif\n";

    m_Shader = MakeOpaqueTextShader("Mesh probe", programType, text);

    GfxDevice& device = GetGfxDevice();
    m_Texture = device.CreateTextureID();
    // Rows from the bottom: red, green; then blue, white.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    device.UploadTexture2D(m_Texture, kTexDim2D, texels, sizeof(texels), 2, 2, kTexFormatRGBA32, 1, 0, 0, 0);
    device.SetTextureParams(m_Texture, kTexDim2D, 0, 1, 1, 0.0f, false, 0, 0);  // point filter, clamped
    m_Sheet = PALVO_NEW(ShaderPropertySheet, kMemMaterial, kMemMaterial);
    // The property name must equal the sampler's name in the shader text, otherwise the texture
    // would not reach it.
    m_Sheet->SetTextureFromID(FastPropertyName::FromString("_MainTex"), m_Texture, kTexDim2D);
    return true;
}

// The world matrix taking the quad (-1, -1)-(1, 1) onto the 320-pixel square at (x0, y0) from the
// top left, then the pass.
const VertexChannelBindings* MeshProbeDrawing::Apply(float x0, float y0)
{
    Matrix4x4f world;
    world.SetTranslate(Vector3f(x0 + 160.0f, y0 + 160.0f, 0.0f));
    // Half of 320 is 160, and the negative y scale puts the quad's upper edge at y0 in a
    // projection whose y runs downwards.
    world.Scale(Vector3f(160.0f, -160.0f, 1.0f));
    GetGfxDevice().SetWorldMatrix(world);
    VozoreVar::Pass& pass = m_Shader->GetActiveSubShader().GetPass(0);
    return pass.ApplyPass(0, m_Sheet, GetGlobalShaderState(), nullptr, 0);
}

// Does nothing if Build failed. A missing mesh leaves its square empty without moving the others,
// since each place is fixed by its index.
void MeshProbeDrawing::Draw(int targetWidth, int targetHeight)
{
    if (m_Shader == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    Matrix4x4f pixels;
    // Maps one unit to one pixel of the target, with y = 0 at the top.
    pixels.SetOrtho(0.0f, static_cast<float>(targetWidth), static_cast<float>(targetHeight), 0.0f, -1.0f, 1.0f);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetProjectionMatrix(pixels);
    device.SetViewMatrix(identity);

    const float corners[3][2] = {{0, 0}, {320, 0}, {0, 320}};
    const char* const order[3] = {"Quad", "QuadStrip", "QuadCompressed"};
    for (int i = 0; i < 3; ++i)
    {
        Mesh* mesh = FindMesh(order[i]);
        if (mesh == nullptr)
            continue;
        const VertexChannelBindings* bindings = Apply(corners[i][0], corners[i][1]);
        MeshBuffers buffers;
        buffers.Clear();
        // Only the channels the pass reads are requested; if the pass gives no bindings or the
        // mesh no buffers, this square is skipped.
        if (bindings != nullptr && mesh->GetMeshBuffers(buffers, bindings->sourceMask))
            DrawMeshBuffersRaw(buffers, *mesh, *bindings, 0);
    }

    // The quad again, as a quads chunk of the device's dynamic buffer: position and uv0.
    const VertexChannelBindings* bindings = Apply(320.0f, 320.0f);
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    // Asks for 4 vertices of 20 bytes, which is five floats each, and no indices. The memory is
    // written only if the request succeeded and returned a pointer.
    if (bindings != nullptr && vbo.GetChunk(20, 4, 0, kPrimitiveQuads, chunk) && chunk.vbPtr != nullptr)
    {
        // Each vertex is x, y, z, u, v, and the four run around the edge as a quads primitive
        // needs. The first, (-1, -1) with uv (0, 0), lands at pixel (320, 640), so the red texel
        // is at the bottom left.
        const float vertices[20] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, 1, 1, 0, 1, 1, -1, 1, 0, 0, 1};
        std::memcpy(chunk.vbPtr, vertices, sizeof(vertices));
        // The chunk is released with the number of vertices really written before it is drawn; the
        // handle stays in use for DrawChunk.
        vbo.ReleaseChunk(chunk, 4, 0);
        // The mask 0x09 must describe the layout written above, position followed by uv0, and be
        // the same in both calls.
        MeshVertexFormat& format = GetMeshVertexFormatManager().GetMeshVertexFormatForChannels(0x09);
        vbo.DrawChunk(chunk, *bindings, 0x09, format.GetVertexDeclaration(bindings->sourceMask), nullptr);
    }
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

// Holds the single drawing object shared by the draw and release calls. It is empty until the
// first draw and again after a release.
std::unique_ptr<MeshProbeDrawing>& Drawing()
{
    static std::unique_ptr<MeshProbeDrawing> drawing;
    return drawing;
}

void MeshProbe_DrawMeshes()
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (!IsGfxDevice() || screen == nullptr)
        return;
    std::unique_ptr<MeshProbeDrawing>& drawing = Drawing();
    if (drawing == nullptr)
    {
        drawing = std::make_unique<MeshProbeDrawing>();
        // The object is kept even if Build fails, so the message appears once and later calls
        // neither rebuild nor draw.
        if (!drawing->Build())
            EmitProbeLine("MeshProbe has no device to draw with");
    }
    ClearWholeScreenOncePerFrame();
    // Rounds the screen size to whole pixels, so the projection matches the pixel positions used
    // in Draw.
    drawing->Draw(static_cast<int>(std::lround(screen->GetWidth())), static_cast<int>(std::lround(screen->GetHeight())));
}

// Destroys the drawing object and with it the GPU texture. Calling it with nothing built is
// harmless, and a later draw builds everything again.
void MeshProbe_ReleaseDrawing()
{
    Drawing().reset();
}

// The managed names must match the script's methods exactly, and each is paired with its declared
// function and native body.
void RegisterMeshProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.MeshProbe::PrintMeshes", ScriptTests_MeshProbe_PrintMeshes, &MeshProbe_PrintMeshes);
    ScriptingAddInternalCall("ScriptTests.MeshProbe::DrawMeshes", ScriptTests_MeshProbe_DrawMeshes, &MeshProbe_DrawMeshes);
    ScriptingAddInternalCall("ScriptTests.MeshProbe::ReleaseDrawing", ScriptTests_MeshProbe_ReleaseDrawing, &MeshProbe_ReleaseDrawing);
}

// Passes the registration function on while static objects are being constructed.
EngineCallRegistrar s_MeshProbeCalls(&RegisterMeshProbeCalls);
}
