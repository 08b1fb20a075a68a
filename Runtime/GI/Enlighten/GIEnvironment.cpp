/*
 * Turns the ambient settings into a cube of light for GI, and into a hash that tells when that
 * cube would change. RenderGIEnvironment and ComputeAmbientHash choose the same way between
 * skybox, three colours and one flat colour, so a change to one choice needs the same change in
 * the other. Faces lie one after another in the buffer as linear RGBA floats. The skybox path
 * draws each face on the device, reads it back and passes it to StoreEnvironmentFace, which
 * applies the intensity; the colour paths scale their colours beforehand.
 */
#include "Runtime/GI/Enlighten/GIEnvironment.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"

// Rows of each face's view rotation. The camera looks along its negative z, so the negated third
// row is the viewing direction: face 0 looks along +x, then -x, +y, -y, +z and -z. The colour list
// in RenderGIEnvironment relies on this order.
const float kGIEnvironmentFaceBasis[kGIEnvironmentFaces][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}},
    {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
    {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};
// The pass of a six-pass skybox shader for each face in the order above: the +z face uses pass 0
// and the +x face pass 2.
const int kGIEnvironmentSkyboxPass[kGIEnvironmentFaces] = {2, 3, 4, 5, 0, 1};

namespace
{
constexpr uint32_t kAmbientHashConstant = 0x0C02C18Au;
// The render-texture format of four half floats.
constexpr int kGIHalfRenderTextureFormat = 2;


// Hashes one block from the default seed, for values hashed separately before being combined.
Hash128 HashOf(const void* data, size_t length)
{
    Hash128 h;
    SpookyHashInto(h, data, length);
    return h;
}

// Keeps thousandths, so tiny changes mostly leave the hash alone: 0.7071 and 0.7072 both give 707.
// NaN and values outside the int32 range are dealt with first, since converting them would be
// undefined.
int32_t Quantise(float v)
{
    const double q = static_cast<double>(v) * 1000.0 + 0.5;
    if (std::isnan(q))
        return 0;
    return static_cast<int32_t>(std::min(2147483647.0, std::max(-2147483648.0, q)));
}

// The sun's transform rotation applied to (0, 0, -1), or (0, 0, -1) without a sun.
void SunDirection(const RenderSettings& settings, float out[3])
{
    // Set first, so each missing link from sun to transform can simply return.
    out[0] = 0.0f;
    out[1] = 0.0f;
    out[2] = -1.0f;
    Light* sun = settings.GetSun();
    Palvo::GameObject* go = sun != nullptr ? sun->GetGameObjectPtr() : nullptr;
    Transform* t = go != nullptr ? static_cast<Transform*>(go->FindTransform()) : nullptr;
    if (t == nullptr)
        return;
    const Quaternionf q = t->GetWorldRotation();
    // The negated third column of the rotation matrix, written out for a unit quaternion. The
    // identity rotation gives (0, 0, -1), the same as having no sun.
    out[0] = -2.0f * (q.x * q.z + q.w * q.y);
    out[1] = -2.0f * (q.y * q.z - q.w * q.x);
    out[2] = -(1.0f - 2.0f * (q.x * q.x + q.y * q.y));
}

// The clamp comes before the cast, so a colour pushed above 1 by the intensity saturates at 255.
uint8_t ToByte(float v)
{
    return static_cast<uint8_t>(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255.0f));
}
}  // namespace

// The names are initialised before the lookup. A name that isn't a built-in vector is ignored
// without a report.
void SetGIBuiltinVector(GfxDevice& device, const char* name, const Vector4f& value)
{
    InitBuiltinParamNames();
    int index = -1;
    if (FindBuiltinVectorParam(name, &index))
        device.GetBuiltinParamValues().GetVector(index) = value;
}

// The intensity multiplies the gamma value before the conversion, so its effect on linear light
// isn't proportional. Alpha is scaled but not converted.
ColorRGBAf AmbientColorLinear(const RenderSettings& settings, const ColorRGBAf& c)
{
    const float k = settings.m_AmbientIntensity;
    return ColorRGBAf(GammaToLinearSpace(c.r * k), GammaToLinearSpace(c.g * k), GammaToLinearSpace(c.b * k), c.a * k);
}

// For colours that still pass through StoreEnvironmentFace, which does the conversion to linear;
// using the linear variant there would convert twice.
ColorRGBAf AmbientColorGamma(const RenderSettings& settings, const ColorRGBAf& c)
{
    const float k = settings.m_AmbientIntensity;
    return ColorRGBAf(c.r * k, c.g * k, c.b * k, c.a * k);
}

// Hashes each saved property on its own, sorts the hashes and combines them, so the order in which
// properties are stored has no effect. Textures count by instance ID: assigning another one
// changes the hash, repainting the same one doesn't.
Hash128 ComputeMaterialContentHash(const Material& material)
{
    const PalvoPropertySheet& saved = material.GetSavedProperties();
    std::vector<Hash128> records;
    // Hashes the name's text rather than its numeric ID, so the result doesn't depend on how IDs
    // were handed out. A missing name counts as empty.
    auto named = [](int32_t id) {
        const char* name = FastPropertyName::GetName(id);
        return HashOf(name != nullptr ? name : "", name != nullptr ? std::strlen(name) : 0);
    };
    for (const auto& f : saved.m_Floats)
    {
        Hash128 h = named(f.first);
        SpookyHashInto(h, &f.second, 4);
        records.push_back(h);
    }
    for (const auto& t : saved.m_TexEnvs)
    {
        Hash128 h = named(t.first);
        const int32_t texture = t.second.m_Texture.GetInstanceID();
        SpookyHashInto(h, &texture, 4);
        records.push_back(h);
    }
    for (const auto& c : saved.m_Colors)
    {
        Hash128 h = named(c.first);
        SpookyHashInto(h, &c.second, 16);
        records.push_back(h);
    }
    // Without the sort, equal materials with differently ordered properties would hash
    // differently.
    std::sort(records.begin(), records.end(), GIHashLess());
    Hash128 h;
    if (!records.empty())
        SpookyHashInto(h, records.data(), records.size() * sizeof(Hash128));
    const uint32_t flags = material.GetLightmapFlags();
    SpookyHashInto(h, &flags, 4);
    const std::string& keywords = material.GetShaderKeywords();
    SpookyHashInto(h, keywords.data(), keywords.size());
    return h;
}

Hash128 ComputeAmbientHash(const RenderSettings& settings, bool linearColorSpace)
{
    const float intensity = settings.m_AmbientIntensity;
    // Written as a negation so that NaN is caught along with zero and negative values. All of them
    // give the default hash.
    if (!(intensity > 0.0f))
        return Hash128();
    const int32_t linear = linearColorSpace ? 1 : 0;
    Hash128 h;
    // Mode 0 without a skybox material falls through to the flat colour, just as rendering does.
    Material* skybox = settings.m_AmbientMode == 0 ? settings.GetSkyboxMaterial() : nullptr;
    if (skybox != nullptr)
    {
        h = ComputeMaterialContentHash(*skybox);
        float sun[3];
        SunDirection(settings, sun);
        // The direction is quantised because skybox shaders may depend on the sun, while rounding
        // noise in its rotation shouldn't count as a change.
        const int32_t q[3] = {Quantise(sun[0]), Quantise(sun[1]), Quantise(sun[2])};
        const Hash128 s = HashOf(q, sizeof(q));
        SpookyHashInto(h, s.bytes, 16);
        SpookyHashInto(h, &linear, 4);
    }
    else if (settings.m_AmbientMode == 1)
    {
        const ColorRGBAf colours[3] = {AmbientColorLinear(settings, settings.m_AmbientSkyColor),
            AmbientColorLinear(settings, settings.m_AmbientEquatorColor), AmbientColorLinear(settings, settings.m_AmbientGroundColor)};
        for (const ColorRGBAf& c : colours)
            SpookyHashInto(h, &c, 16);
        SpookyHashInto(h, &linear, 4);
    }
    else
    {
        const ColorRGBAf sky = AmbientColorLinear(settings, settings.m_AmbientSkyColor);
        // A black sky adds neither its colour nor the colour space, so both spaces share one hash
        // for it.
        if (sky.r != 0.0f || sky.g != 0.0f || sky.b != 0.0f)
        {
            SpookyHashInto(h, &sky, 16);
            SpookyHashInto(h, &linear, 4);
        }
    }
    // Mixed in for every mode. The skybox branch needs it most, as nothing else there reflects the
    // intensity.
    SpookyHashInto(h, &intensity, 4);
    SpookyHashInto(h, &kAmbientHashConstant, 4);
    return h;
}

// Byte images hold gamma values, so m is applied before the conversion to linear. The buffer must
// have room for six faces of resolution * resolution * 4 floats: at resolution 64, face 2 starts
// at float 2 * 4096 * 4 = 32768. Alpha is always written as 1.
void StoreEnvironmentFace(const uint8_t* rgba8, int resolution, int face, float m, float* buffer)
{
    const size_t n = static_cast<size_t>(resolution) * static_cast<size_t>(resolution);
    float* out = buffer + static_cast<size_t>(face) * n * 4;
    for (size_t t = 0; t < n; ++t)
    {
        for (int k = 0; k < 3; ++k)
            out[t * 4 + static_cast<size_t>(k)] = GammaToLinearSpace(m * static_cast<float>(rgba8[t * 4 + static_cast<size_t>(k)]) / 255.0f);
        out[t * 4 + 3] = 1.0f;
    }
}

// In linear colour space the image holds linear values. They go to gamma first, so that m acts in
// the same space as in the byte version, and then back. Values above 1 aren't clamped here.
void StoreEnvironmentFace(const float* rgbaFloat, int resolution, int face, float m, bool linearColorSpace, float* buffer)
{
    const size_t n = static_cast<size_t>(resolution) * static_cast<size_t>(resolution);
    float* out = buffer + static_cast<size_t>(face) * n * 4;
    for (size_t t = 0; t < n; ++t)
    {
        for (int k = 0; k < 3; ++k)
        {
            const float v = rgbaFloat[t * 4 + static_cast<size_t>(k)];
            out[t * 4 + static_cast<size_t>(k)] = GammaToLinearSpace(m * (linearColorSpace ? LinearToGammaSpace(v) : v));
        }
        out[t * 4 + 3] = 1.0f;
    }
}

bool RenderGIEnvironmentSkybox(const RenderSettings& settings, Material& skybox, bool linearColorSpace, int resolution, float* buffer);

// The buffer holds six faces of four floats per texel. The colour modes need no device and always
// succeed; the skybox can fail.
bool RenderGIEnvironment(const RenderSettings& settings, bool linearColorSpace, int resolution, float* buffer)
{
    if (settings.m_AmbientMode == 0)
        if (Material* skybox = settings.GetSkyboxMaterial())
            return RenderGIEnvironmentSkybox(settings, *skybox, linearColorSpace, resolution, buffer);
    if (settings.m_AmbientMode == 1)
    {
        // Each face an 8-bit image of its colour, as the skybox faces are.
        const ColorRGBAf equator = AmbientColorGamma(settings, settings.m_AmbientEquatorColor);
        const ColorRGBAf sky = AmbientColorGamma(settings, settings.m_AmbientSkyColor);
        const ColorRGBAf ground = AmbientColorGamma(settings, settings.m_AmbientGroundColor);
        // In face order: sky for +y, ground for -y, the equator colour for the four sides.
        const ColorRGBAf* faces[kGIEnvironmentFaces] = {&equator, &equator, &sky, &ground, &equator, &equator};
        std::vector<uint8_t> image(static_cast<size_t>(resolution) * static_cast<size_t>(resolution) * 4);
        for (int f = 0; f < kGIEnvironmentFaces; ++f)
        {
            const uint8_t texel[4] = {ToByte(faces[f]->r), ToByte(faces[f]->g), ToByte(faces[f]->b), ToByte(faces[f]->a)};
            for (size_t t = 0; t < image.size(); t += 4)
                std::memcpy(&image[t], texel, 4);
            // The multiplier is 1 because the colours already contain the intensity.
            StoreEnvironmentFace(image.data(), resolution, f, 1.0f, buffer);
        }
        return true;
    }
    // Every texel is the same, so the linear colour is written straight to all six faces. It skips
    // the 8-bit step, so bright colours aren't cut at 1, and alpha keeps the scaled sky alpha.
    const ColorRGBAf sky = AmbientColorLinear(settings, settings.m_AmbientSkyColor);
    const size_t n = static_cast<size_t>(resolution) * static_cast<size_t>(resolution) * kGIEnvironmentFaces;
    for (size_t t = 0; t < n; ++t)
    {
        buffer[t * 4 + 0] = sky.r;
        buffer[t * 4 + 1] = sky.g;
        buffer[t * 4 + 2] = sky.b;
        buffer[t * 4 + 3] = sky.a;
    }
    return true;
}

// Renders the six views one at a time into a single temporary target. On false the buffer may be
// untouched or hold just the first faces, so its contents must not be used.
bool RenderGIEnvironmentSkybox(const RenderSettings& settings, Material& skybox, bool linearColorSpace, int resolution, float* buffer)
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    if (!IsGfxDevice() || !caps.hasRenderToTexture)
        return false;
    GfxDevice& device = GetGfxDevice();
    bool beganFrame = false;
    // Opens a frame only if none is running, and remembers it: each later exit must end the frame
    // it began, but never the caller's.
    if (!device.IsInsideFrame())
    {
        device.BeginFrame();
        beganFrame = true;
        if (!device.IsValidState())
        {
            device.EndFrame();
            return false;
        }
    }
    // Half floats when they can be rendered and read back as floats (ES 2.0 reads bytes only);
    // else 8 bits.
    const bool half = caps.supportsRenderTextureFormat[kGIHalfRenderTextureFormat] && !caps.gles.useES2ReadFormat;
    TempBufferPool* pool = GetTempBufferPool();
    RenderTexture* target = pool != nullptr ? pool->GetTempBuffer(resolution, resolution, 2, half ? kGIHalfRenderTextureFormat : 0, 0, 1, 1) : nullptr;
    if (target == nullptr)
    {
        if (beganFrame)
            device.EndFrame();
        return false;
    }
    GlobalShaderState& state = GetGlobalShaderState();
    SavedRenderState saved;
    // Saved before the target and matrices change, so that a call in the middle of other rendering
    // leaves that work as it was.
    saved.Save(state);
    RenderTexture::SetActive(target);
    device.SetUserBackfaceMode(true);
    Matrix4x4f projection;
    // A 90 degree square view covers exactly one cube face, so the six meet without gap or
    // overlap.
    projection.SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
    device.SetProjectionMatrix(projection);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrix(identity);

    float sun[3];
    SunDirection(settings, sun);
    // The same direction that goes into the ambient hash; w = 0 marks it as a direction, not a
    // position. The light colour is black, so a shader that scales by it adds no sunlight.
    SetGIBuiltinVector(device, "_WorldSpaceLightPos0", Vector4f(sun[0], sun[1], sun[2], 0.0f));
    SetGIBuiltinVector(device, "_LightColor0", Vector4f(0, 0, 0, 0));

    // A shader with six passes has one per side and draws just the side in view. Any other is
    // drawn as a whole sphere for each face.
    const bool sixPasses = skybox.GetShader() != nullptr && skybox.GetShader()->GetRuntimeShader() != nullptr &&
        skybox.GetShader()->GetRuntimeShader()->GetActiveSubShader().GetPassCount() == 6;
    const size_t texels = static_cast<size_t>(resolution) * static_cast<size_t>(resolution);
    // Just one of the two buffers gets memory, matching the format chosen for the target.
    std::vector<float> floats(half ? texels * 4 : 0);
    std::vector<uint8_t> bytes(half ? 0 : texels * 4);
    bool ok = true;
    // Stops at the first failed readback, then still runs the clean-up below.
    for (int face = 0; face < kGIEnvironmentFaces && ok; ++face)
    {
        Matrix4x4f view;
        view.SetIdentity();
        // Fills the rotation part only; the translation stays zero, which keeps the camera at the
        // origin.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                view.Get(r, c) = kGIEnvironmentFaceBasis[face][r][c];
        device.SetViewMatrix(view);
        device.Clear(7, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);  // colour, depth, stencil
        if (sixPasses)
            DrawSkyboxFace(skybox, kGIEnvironmentSkyboxPass[face]);
        else
            DrawSkyboxSphere(skybox);
        if (half)
        {
            // The target stores half floats but is read back as full ones, hence 16 bytes per
            // texel in the row pitch, against 4 in the byte branch.
            ImageReference image(resolution, resolution, resolution * 16, kTexFormatRGBAFloat, floats.data());
            ok = device.ReadbackImage(image, 0, 0, resolution, resolution, 0, 0);
            if (ok)
                StoreEnvironmentFace(floats.data(), resolution, face, settings.m_AmbientIntensity, linearColorSpace, buffer);
        }
        else
        {
            ImageReference image(resolution, resolution, resolution * 4, kTexFormatRGBA32, bytes.data());
            ok = device.ReadbackImage(image, 0, 0, resolution, resolution, 0, 0);
            if (ok)
                StoreEnvironmentFace(bytes.data(), resolution, face, settings.m_AmbientIntensity, buffer);
        }
    }
    // Reached after success and failure alike: backface mode, saved state and temporary target are
    // all given back before the frame ends.
    device.SetUserBackfaceMode(false);
    saved.Restore(state);
    pool->ReleaseTempBuffer(target);
    RenderTexture::SetActive(nullptr);
    if (beganFrame)
        device.EndFrame();
    return ok;
}
