/*
 * Turns lights into what forward shaders read: built-in vectors and one matrix on the device, plus
 * keywords and a light texture in the LightShaderState. The base set-up packs its per-vertex
 * lights four to a vector and then sets the main light; the additive set-up sends one light
 * through the same helpers for matrix, keywords, colour and texture; the vertex-lit set-up writes
 * up to eight lights in view space without those helpers. They share one table of parameter and
 * keyword indices, made on first use. A value that a set-up does not write keeps what an earlier
 * one put there.
 */
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/ForwardLightParams.h"

#include <cmath>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Lighting/ForwardLightList.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Graphics/ShaderKeywords.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
Texture* (*s_SpotCookieSource)() = nullptr;

// Set once the indices below were first looked up.
bool s_IndicesMade = false;

// Built-in indices, looked up once the name index exists.
struct LightParamIndices
{
    // lightColor0, lightPosition0, spotDirection0 and lightAtten0 each start a run of eight: light
    // i is written at the index plus i, so the eight must stay consecutive among the built-in
    // parameters.
    int lightColor0, lightPosition0, spotDirection0, lightAtten0, vertexLightParams;
    int worldSpaceLightPos0, lightColorMain, posX, posY, posZ, atten4, lightMatrix0;
    int kwSpot, kwDirectional, kwDirectionalCookie, kwPoint, kwPointCookie, kwVertexLight;
    FastPropertyName lightTexture0;

    LightParamIndices()
    {
        InitBuiltinParamNames();
        FindBuiltinVectorParam("palvo_LightColor0", &lightColor0);
        FindBuiltinVectorParam("palvo_LightPosition0", &lightPosition0);
        FindBuiltinVectorParam("palvo_SpotDirection0", &spotDirection0);
        FindBuiltinVectorParam("palvo_LightAtten0", &lightAtten0);
        FindBuiltinVectorParam("palvo_VertexLightParams", &vertexLightParams);
        FindBuiltinVectorParam("_WorldSpaceLightPos0", &worldSpaceLightPos0);
        FindBuiltinVectorParam("_LightColor0", &lightColorMain);
        FindBuiltinVectorParam("palvo_4LightPosX0", &posX);
        FindBuiltinVectorParam("palvo_4LightPosY0", &posY);
        FindBuiltinVectorParam("palvo_4LightPosZ0", &posZ);
        FindBuiltinVectorParam("palvo_4LightAtten0", &atten4);
        FindBuiltinMatrixParam("_LightMatrix0", &lightMatrix0);
        kwSpot = GetShaderKeywordIndex("SPOT");
        kwDirectional = GetShaderKeywordIndex("DIRECTIONAL");
        kwDirectionalCookie = GetShaderKeywordIndex("DIRECTIONAL_COOKIE");
        kwPoint = GetShaderKeywordIndex("POINT");
        kwPointCookie = GetShaderKeywordIndex("POINT_COOKIE");
        kwVertexLight = GetShaderKeywordIndex("VERTEXLIGHT_ON");
        lightTexture0.Init("_LightTexture0");
        s_IndicesMade = true;
    }
};

LightParamIndices& MutableIndices()
{
    // Being a function-local static, the table is filled inside the first set-up that needs an
    // index and not during static initialization.
    static LightParamIndices indices;
    return indices;
}

const LightParamIndices& Indices()
{
    return MutableIndices();
}

// The light texture's name lives in the property-name table, which a shutdown empties: a later
// start looks it up in the new table (after the table's own start, order 0). Before their first use nothing is looked up.
void LookUpLightTextureName(void*)
{
    if (s_IndicesMade)
        MutableIndices().lightTexture0.Init("_LightTexture0");
}
void ForgetLightTextureName(void*)
{
    // Never made here: a clean-up must not look the names up.
    if (s_IndicesMade)
        MutableIndices().lightTexture0.index = -1;
}
InitCleanupRegistrar s_LightTextureNameRegistration(&LookUpLightTextureName, &ForgetLightTextureName, 1, nullptr);

// Leaves VERTEXLIGHT_ON alone, which lets SetupForwardBaseLights decide that keyword first and
// have SetLightKeywords clear the others afterwards.
void ClearLightKeywords(ShaderKeywordSet& keywords)
{
    const LightParamIndices& ix = Indices();
    keywords.Disable(ix.kwSpot);
    keywords.Disable(ix.kwDirectional);
    keywords.Disable(ix.kwDirectionalCookie);
    keywords.Disable(ix.kwPoint);
    keywords.Disable(ix.kwPointCookie);
}

Texture* ResolveTexture(int32_t instanceID)
{
    PPtr<Texture> texture;
    texture.SetInstanceID(instanceID);
    return texture;
}

// The z axis is the way the light shines, so its negation points towards the light. The w of 0
// marks a direction, where a position has 1.
Vector4f NegatedForward(const SharedLightData& light)
{
    const Vector3f f = light.m_LocalToWorld.GetAxisZ();
    return Vector4f(-f.x, -f.y, -f.z, 0.0f);
}

Matrix4x4f ScaleMatrix(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

// The left matrix is taken by value because *= overwrites it. In the product b acts on a point
// first and a second, so the chains in ComputeLightMatrix read from right to left.
Matrix4x4f Mul(Matrix4x4f a, const Matrix4x4f& b)
{
    a *= b;
    return a;
}

// Ignores v.w and any translation in m, as a direction needs.
Vector3f RotateOnly(const Matrix4x4f& m, const Vector4f& v)
{
    return m.MultiplyVector3(Vector3f(v.x, v.y, v.z));
}
}  // namespace

void SetDefaultSpotCookieSource(Texture* (*source)())
{
    s_SpotCookieSource = source;
}

// An installed source has the last word: if it returns null, the render settings are not asked.
Texture* GetDefaultSpotCookie()
{
    if (s_SpotCookieSource != nullptr)
        return s_SpotCookieSource();
    RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->GetSpotCookie() : nullptr;
}

// Clearing first leaves at most one of the five light-type keywords on. A spot light has a single
// keyword with or without a cookie, because SetLightColorAndTexture falls back to the default spot
// cookie.
void SetLightKeywords(const SharedLightData& light, ShaderKeywordSet& keywords)
{
    const LightParamIndices& ix = Indices();
    ClearLightKeywords(keywords);
    const bool cookie = light.m_HasCookie != 0;
    switch (light.m_Type)
    {
        case kLightSpot: keywords.Enable(ix.kwSpot); break;
        case kLightDirectional: keywords.Enable(cookie ? ix.kwDirectionalCookie : ix.kwDirectional); break;
        case kLightPoint: keywords.Enable(cookie ? ix.kwPointCookie : ix.kwPoint); break;
        default: break;
    }
}

// Writes straight into the device's stored matrix. Point and spot lights divide by m_Range, a spot
// also by m_SpotCotangent, and a directional light with a cookie by m_CookieSize, so these must
// not be zero where they are used.
void ComputeLightMatrix(const SharedLightData& light, GfxDevice& device)
{
    Matrix4x4f& out = device.GetBuiltinParamValues().GetMatrix(Indices().lightMatrix0);
    const Matrix4x4f& w = light.m_WorldToLocal;
    const float inverseRange = 1.0f / light.m_Range;
    switch (light.m_Type)
    {
        // Distance becomes a fraction of the range: with range 10 and no scale in m_WorldToLocal,
        // a point 5 units from the light lands 0.5 from the origin.
        case kLightPoint: out = Mul(ScaleMatrix(inverseRange, inverseRange, inverseRange), w); break;
        case kLightDirectional:
        {
            // Without a cookie the matrix keeps its earlier value.
            if (!light.m_HasCookie)
                break;
            Matrix4x4f t;
            t.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
            const float inverseSize = 1.0f / light.m_CookieSize;
            // Local x and y are divided by the cookie size and then shifted so that the light's
            // axis falls on 0.5, while z is flattened to 0. With size 10, local x from -5 to 5
            // becomes 0 to 1.
            out = Mul(Mul(t, ScaleMatrix(inverseSize, inverseSize, 0.0f)), w);
            break;
        }
        case kLightSpot:
        {
            Matrix4x4f q;
            q.SetIdentity();
            q.Get(3, 0) = 0.0f;
            q.Get(3, 1) = 0.0f;
            // Puts a multiple of depth into w, so that dividing by w narrows the cone to a fixed
            // width; w starts from 0, not from the identity's 1. With range 10 and cotangent 2,
            // local (2.5, 0, 5) scales to (0.25, 0, 0.5), w is 2 / 2 * 0.5 = 0.5, and x / w is
            // 0.5. The range cancels out of x / w.
            q.Get(3, 2) = 2.0f / light.m_SpotCotangent;
            q.Get(3, 3) = 0.0f;
            out = Mul(Mul(q, ScaleMatrix(inverseRange, inverseRange, inverseRange)), w);
            break;
        }
        default: break;
    }
}

// The fade scales all four colour channels, alpha included. A directional light without a cookie
// has no texture, so whatever was bound before stays bound.
void SetLightColorAndTexture(const SharedLightData& light, LightShaderState& state, float fade, GfxDevice& device)
{
    const LightParamIndices& ix = Indices();
    const ColorRGBAf& c = light.m_RenderRecord.color;
    device.GetBuiltinParamValues().GetVector(ix.lightColorMain) = Vector4f(c.r * fade, c.g * fade, c.b * fade, c.a * fade);
    Texture* texture = nullptr;
    Texture* cookie = light.m_HasCookie ? ResolveTexture(light.m_Cookie) : nullptr;
    switch (light.m_Type)
    {
        case kLightPoint: texture = cookie != nullptr ? cookie : static_cast<Texture*>(GetBuiltinAttenuationTexture()); break;
        case kLightDirectional: texture = cookie; break;
        case kLightSpot: texture = cookie != nullptr ? cookie : GetDefaultSpotCookie(); break;
        default: break;
    }
    // The index is -1 between a shutdown and the next start, when the name has no entry in the
    // table.
    if (texture != nullptr && ix.lightTexture0.index >= 0)
        state.properties.SetTexture(ix.lightTexture0.index, texture);
}

// VERTEXLIGHT_ON follows the per-vertex count alone, while the main light decides the light-type
// keywords. With no per-vertex lights the packed vectors are not rewritten, as the keyword is off.
void SetupForwardBaseLights(const ForwardLightList& list, LightShaderState& state, GfxDevice& device)
{
    const LightParamIndices& ix = Indices();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const int v = list.perVertexCount;
    if (v > 0)
    {
        // One array per coordinate, since each shader vector holds the same component of four
        // lights. Slots without a light keep a black colour and so add nothing, and their
        // attenuation of 1 is just a filler.
        float x[4] = {0, 0, 0, 0}, y[4] = {0, 0, 0, 0}, z[4] = {0, 0, 0, 0}, atten[4] = {1, 1, 1, 1};
        Vector4f colors[4] = {};
        const ActiveLight* const* lights = list.GetVertexLights();
        const float f = list.lastPixelLightFade;
        for (int i = 0; i < v && i < 4; ++i)
        {
            const SharedLightData& light = *lights[i]->light;
            float w = 1.0f;
            // The first light gets what lastPixelLightFade leaves over: a fade of 0.25 gives it a
            // weight of 0.75. This test comes first, so a single light with such a fade does not
            // also take lastVertexLightFade.
            if (i == 0 && f != 1.0f)
                w = 1.0f - f;
            else if (i == v - 1)
                w = list.lastVertexLightFade;
            const Vector3f p = light.m_LocalToWorld.GetPosition();
            x[i] = p.x;
            y[i] = p.y;
            z[i] = p.z;
            // Makes squared distance times this value equal 25 at the edge of the range, whatever
            // the range is. A range of 10 gives 0.25, and 100 * 0.25 = 25.
            atten[i] = 25.0f / (light.m_Range * light.m_Range);
            const ColorRGBAf& c = light.m_RenderRecord.color;
            colors[i] = Vector4f(c.r * w, c.g * w, c.b * w, c.a * w);
        }
        values.GetVector(ix.posX) = Vector4f(x[0], x[1], x[2], x[3]);
        values.GetVector(ix.posY) = Vector4f(y[0], y[1], y[2], y[3]);
        values.GetVector(ix.posZ) = Vector4f(z[0], z[1], z[2], z[3]);
        values.GetVector(ix.atten4) = Vector4f(atten[0], atten[1], atten[2], atten[3]);
        for (int i = 0; i < 4; ++i)
            values.GetVector(ix.lightColor0 + i) = colors[i];
        state.keywords.Enable(ix.kwVertexLight);
    }
    else
        state.keywords.Disable(ix.kwVertexLight);

    // With no main light the black colour alone switches it off; direction, matrix and light-type
    // keywords are left as they were.
    if (list.mainLight != nullptr)
    {
        const SharedLightData& light = *list.mainLight->light;
        values.GetVector(ix.worldSpaceLightPos0) = NegatedForward(light);
        ComputeLightMatrix(light, device);
        SetLightKeywords(light, state.keywords);
        SetLightColorAndTexture(light, state, 1.0f, device);
    }
    else
        values.GetVector(ix.lightColorMain) = Vector4f(0, 0, 0, 0);
}

// The w of worldSpaceLightPos0 tells the two cases apart: 0 with a direction towards the light, 1
// with a world position. The fade reaches the colour only.
void SetupForwardAddLight(const SharedLightData& light, LightShaderState& state, float fade, GfxDevice& device)
{
    const LightParamIndices& ix = Indices();
    Vector4f pos;
    if (light.m_Type == kLightDirectional)
        pos = NegatedForward(light);
    else
    {
        const Vector3f p = light.m_LocalToWorld.GetPosition();
        pos = Vector4f(p.x, p.y, p.z, 1.0f);
    }
    device.GetBuiltinParamValues().GetVector(ix.worldSpaceLightPos0) = pos;
    ComputeLightMatrix(light, device);
    SetLightKeywords(light, state.keywords);
    SetLightColorAndTexture(light, state, fade, device);
}

// Reads each light's render record and the device's current view matrix, so the view must be set
// before the call. The entries are not touched when n is 0 or less.
void SetupVertexLitLights(int n, const VertexLightEntry* entries, LightShaderState& state, GfxDevice& device)
{
    const LightParamIndices& ix = Indices();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    n = n < 0 ? 0 : (n > 8 ? 8 : n);
    const Matrix4x4f view = device.GetViewMatrix();
    bool anySpot = false;
    bool anyNonDirectional = false;
    for (int i = 0; i < n; ++i)
    {
        const LightRenderRecord& r = entries[i].light->m_RenderRecord;
        const float fade = entries[i].fade;
        values.GetVector(ix.lightColor0 + i) = Vector4f(r.color.r * fade, r.color.g * fade, r.color.b * fade, 1.0f);
        if (r.type == kLightDirectional)
        {
            // For a directional light the record's position field holds its direction, so it is
            // rotated without translation and negated to point towards the light.
            const Vector3f d = RotateOnly(view, r.position);
            values.GetVector(ix.lightPosition0 + i) = Vector4f(-d.x, -d.y, -d.z, 0.0f);
        }
        else
        {
            const Vector3f p = view.MultiplyPoint3(Vector3f(r.position.x, r.position.y, r.position.z));
            values.GetVector(ix.lightPosition0 + i) = Vector4f(p.x, p.y, p.z, 1.0f);
            anyNonDirectional = true;
        }
        // These stand for no cone: -1 is the lowest cosine there is, so no direction falls outside
        // it.
        float x = -1.0f, y = 1.0f;
        if (r.spotAngle > 0.0f)
        {
            anySpot = true;
            const Vector3f d = RotateOnly(view, r.direction);
            values.GetVector(ix.spotDirection0 + i) = Vector4f(-d.x, -d.y, -d.z, 0.0f);
            const float a = r.spotAngle * 3.14159265f / 180.0f;
            const float c2 = std::cos(a / 2.0f);
            const float c4 = std::cos(a / 4.0f);
            x = c2;
            // With x as the cosine of half the angle, (cosine - x) * y is 0 at the cone's edge and
            // 1 at a quarter of the angle from the axis. For 60 degrees x is cos 30 = 0.866, and y
            // is 1 / (0.966 - 0.866), about 10. A very narrow cone can round both cosines to the
            // same float, hence the guard against dividing by zero.
            y = c4 != c2 ? 1.0f / (c4 - c2) : 1.0f;
        }
        else
            values.GetVector(ix.spotDirection0 + i) = Vector4f(0, 0, 1, 0);
        values.GetVector(ix.lightAtten0 + i) = Vector4f(x, y, r.attenuation, r.range * r.range);
    }
    // Blackens the unused slots so that lights of an earlier draw do not shine on in them.
    for (int i = n; i < 8; ++i)
    {
        values.GetVector(ix.lightColor0 + i) = Vector4f(0, 0, 0, 0);
        values.GetVector(ix.lightPosition0 + i) = Vector4f(0, 0, 1, 0);
    }
    values.GetVector(ix.vertexLightParams) = Vector4f(static_cast<float>(n), 0, 1, 0);
    // One keyword serves the whole set: a single spot among point lights selects SPOT, and
    // directional lights alone select neither.
    ClearLightKeywords(state.keywords);
    if (anySpot)
        state.keywords.Enable(ix.kwSpot);
    else if (anyNonDirectional)
        state.keywords.Enable(ix.kwPoint);
}

void SetupVertexLitLightsFromList(int n, const ActiveLight* const* lights, LightShaderState& state, GfxDevice& device)
{
    // Clamped here as well, because the copy below fills a local array of eight.
    n = n < 0 ? 0 : (n > 8 ? 8 : n);
    VertexLightEntry entries[8];
    for (int i = 0; i < n; ++i)
        entries[i] = VertexLightEntry{lights[i]->light, lights[i]->fade};
    SetupVertexLitLights(n, entries, state, device);
}

// With a viewport at x = 100 and 800 wide, a light rectangle at x = 0.25 and 0.5 wide becomes x =
// 200 and width 400. The origin then moves x to 300, unless bit 0 is set.
void SetLightScissorRect(const Rectf& lightRect, const Rectf& viewport, uint32_t flags, GfxDevice& device)
{
    Rectf r(lightRect.x * viewport.width, lightRect.y * viewport.height, lightRect.width * viewport.width,
            lightRect.height * viewport.height);
    if ((flags & 1u) == 0)
    {
        r.x += viewport.x;
        r.y += viewport.y;
    }
    device.SetScissorRect(RectfToRectInt(r));
}

// The saved rectangle is read only when restore is set, so without an earlier scissor its contents
// do not matter.
void RestoreScissor(bool restore, const RectInt& saved, GfxDevice& device)
{
    if (restore)
        device.SetScissorRect(saved);
    else
        device.DisableScissor();
}
