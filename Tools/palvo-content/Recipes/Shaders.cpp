#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <iterator>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderParser.h"
#include "Runtime/Utilities/Word.h"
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
     "#ifdef FRAGMENT\n#ifndef GBUFFER_OUTPUTS\nout vec4 fragColor;\n#endif\n#endif\n"},
};

// One stage variant of a shader: its records are "gles " then "gles3 " at 2 x its place, and
// "metal " after every GLES record, from the stage's text in the shading-language subset.
struct StageVariant
{
    bool vertex;
    std::vector<std::string> keywords;
    std::vector<std::pair<uint32_t, uint32_t>> bindings = {};  // (source channel, target slot)
    std::vector<std::string> defines = {};  // more "#define" lines that are not keywords (which pass, say)
    const char* metalFile = nullptr;  // the stage's text in the shading-language subset
};

struct BakedShaderSource
{
    const char* name;  // the shader's declared name, also what --shader-text replaces
    const char* textFile;
    const char* glslFile;
    std::vector<StageVariant> variants;
    // "#extension" lines the ES 2.0 dialect needs, which must come before the head's precision line.
    const char* es2Extensions = nullptr;
};

const BakedShaderSource kErrorShader = {"Hidden/InternalErrorShader", "Internal-ErrorShader.shader", "Internal-ErrorShader.glsl",
                                        {{true, {}, {}, {}, "Internal-ErrorShader.vertex.metal"}, {false, {}, {}, {}, "Internal-ErrorShader.fragment.metal"}}};
// The clear quad's colour comes with its vertices: COLOR (2) feeds the colour input (1).
const BakedShaderSource kClearShader = {"Hidden/Internal-Clear", "Internal-Clear.shader", "Internal-Clear.glsl",
                                        {{true, {}, {{0, 0}, {2, 1}}, {}, "Internal-Clear.vertex.metal"}, {false, {}, {}, {}, "Internal-Clear.fragment.metal"}}};
// Its shadow-caster pass after the colour pass: depth, or the distance to a point light.
const BakedShaderSource kSampleShader = {"Sample/Unlit Color", "Sample-UnlitColor.shader", "Sample-UnlitColor.glsl",
                                         {{true, {}, {}, {}, "Sample-UnlitColor.vertex.metal"},
                                          {true, {"_EMISSION"}, {}, {}, "Sample-UnlitColor.vertex.metal"},
                                          {false, {}, {}, {}, "Sample-UnlitColor.fragment.metal"},
                                          {false, {"_EMISSION"}, {}, {}, "Sample-UnlitColor-EMISSION.fragment.metal"},
                                          {true, {}, {}, {"SHADOW_CASTER"}, "Sample-UnlitColor.vertex.metal"},
                                          {true, {"SHADOWS_CUBE"}, {}, {"SHADOW_CASTER"}, "Sample-UnlitColor.vertex.metal"},
                                          {false, {}, {}, {}, "Sample-ShadowCaster.fragment.metal"},
                                          {false, {"SHADOWS_CUBE"}, {}, {}, "Sample-ShadowCaster.fragment.metal"}}};
// Texture coordinates (channel 3) feed the first texture-coordinate input (3).
const BakedShaderSource kTextureShader = {"Sample/Unlit Texture", "Sample-UnlitTexture.shader", "Sample-UnlitTexture.glsl",
                                          {{true, {}, {{0, 0}, {3, 3}}, {}, "Sample-UnlitTexture.vertex.metal"}, {false, {}, {}, {}, "Sample-UnlitTexture.fragment.metal"}}};
// Colour (2) feeds the colour input (1), texture coordinates (3) the first texture-coordinate input (3).
const BakedShaderSource kSpritesShader = {"Sprites/Default", "Sprites-Default.shader", "Sprites-Default.glsl",
                                          {{true, {}, {{0, 0}, {2, 1}, {3, 3}}, {}, "Sprites-Default.vertex.metal"}, {false, {}, {}, {}, "Sprites-Default.fragment.metal"}}};
// Text: colour (2) feeds the colour input (1), texture coordinates (3) the first texture-coordinate input (3).
const BakedShaderSource kFontShader = {"Text/Font", "Font.shader", "Font.glsl",
                                       {{true, {}, {{0, 0}, {2, 1}, {3, 3}}, {}, "Font.vertex.metal"}, {false, {}, {}, {}, "Font.fragment.metal"}}};
// The blit's copy: texture coordinates feed the first texture-coordinate input.
const BakedShaderSource kBlitCopyShader = {"Hidden/BlitCopy", "Internal-BlitCopy.shader", "Internal-BlitCopy.glsl",
                                           {{true, {}, {{0, 0}, {3, 3}}, {}, "Internal-BlitCopy.vertex.metal"},
                                            {false, {}, {}, {}, "Internal-BlitCopy.fragment.metal"}}};
// The lit shader's passes share one text: the base pass without and with vertex lights, each
// without shadows and with each way of receiving a directional light's shadows; the additive pass
// for a directional, point or spot light, with and without its shadows; the shadow-caster pass
// writing depth, or the distance to a point light. Normals (1) feed the normal input (2).
const std::vector<std::pair<uint32_t, uint32_t>> kLitBindings = {{0, 0}, {1, 2}};
std::vector<StageVariant> LitVariants()
{
    typedef std::vector<std::string> Keywords;
    std::vector<Keywords> base = {{}, {"VERTEXLIGHT_ON"}, {"SHADOWS_DEPTH"}, {"SHADOWS_DEPTH", "SHADOWS_NATIVE"}, {"SHADOWS_SCREEN"},
                                  {"SHADOWS_SCREEN", "SHADOWS_NATIVE"}};
    for (size_t i = 2; i < 6; ++i)
    {
        Keywords k = {"VERTEXLIGHT_ON"};
        k.insert(k.end(), base[i].begin(), base[i].end());
        base.push_back(k);
    }
    const std::vector<Keywords> add = {{}, {"POINT"}, {"SHADOWS_DEPTH"}, {"SHADOWS_DEPTH", "SHADOWS_NATIVE"}, {"POINT", "SHADOWS_CUBE"},
                                       {"SHADOWS_SCREEN"}, {"SHADOWS_SCREEN", "SHADOWS_NATIVE"}};
    const std::vector<Keywords> caster = {{}, {"SHADOWS_CUBE"}};
    // Each pass's Metal fragment text serves all its variants through its "#ifdef" lines.
    struct Pass
    {
        const std::vector<Keywords>* keywords;
        const char* define;
        const char* metalFragment;
    };
    const Pass passes[] = {{&base, "FORWARD_BASE", "Sample-LitColor-Base.fragment.metal"},
                           {&add, "FORWARD_ADD", "Sample-LitColor-Add.fragment.metal"},
                           {&caster, "SHADOW_CASTER", "Sample-ShadowCaster.fragment.metal"}};
    std::vector<StageVariant> variants;
    for (const Pass& pass : passes)
    {
        for (const Keywords& k : *pass.keywords)
            variants.push_back(StageVariant{true, k, kLitBindings, {pass.define}, "Sample-LitColor.vertex.metal"});
        for (const Keywords& k : *pass.keywords)
            variants.push_back(StageVariant{false, k, {}, {}, pass.metalFragment});
    }
    // The deferred paths' passes: pre-pass base and final, the G-buffer (several colour outputs).
    struct DeferredPass
    {
        const char* define;
        const char* metalFragment;
    };
    const DeferredPass deferred[] = {{"PREPASS_BASE", "Sample-LitColor-PrePassBase.fragment.metal"},
                                     {"PREPASS_FINAL", "Sample-LitColor-PrePassFinal.fragment.metal"},
                                     {"GBUFFER_OUTPUTS", "Sample-LitColor-GBuffer.fragment.metal"}};
    for (const auto& pass : deferred)
    {
        variants.push_back(StageVariant{true, {}, kLitBindings, {pass.define}, "Sample-LitColor.vertex.metal"});
        variants.push_back(StageVariant{false, {}, {}, {}, pass.metalFragment});
    }
    // An HDR camera's light buffer and G-buffer target 3 hold linear light.
    const DeferredPass deferredHDR[] = {{"PREPASS_FINAL", "Sample-LitColor-PrePassFinal-HDR.fragment.metal"},
                                        {"GBUFFER_OUTPUTS", "Sample-LitColor-GBuffer-HDR.fragment.metal"}};
    for (const auto& pass : deferredHDR)
    {
        variants.push_back(StageVariant{true, {"PALVO_HDR_ON"}, kLitBindings, {pass.define}, "Sample-LitColor.vertex.metal"});
        variants.push_back(StageVariant{false, {"PALVO_HDR_ON"}, {}, {}, pass.metalFragment});
    }
    // The meta pass: positions and the realtime-lightmap coordinates (5 into 5).
    variants.push_back(StageVariant{true, {}, {{0, 0}, {5, 5}}, {"META"}, "Sample-LitColor-Meta.vertex.metal"});
    variants.push_back(StageVariant{false, {}, {}, {}, "Sample-LitColor-Meta.fragment.metal"});
    return variants;
}
const BakedShaderSource kLitShader = {"Sample/Lit Color", "Sample-LitColor.shader", "Sample-LitColor.glsl", LitVariants()};
// One pass per cube face, each its own colour (in the GLES text's vertex record, in the Metal
// fragment text of the face).
StageVariant SkyFace(const char* color) { return StageVariant{true, {}, {}, {std::string("FACE_COLOR ") + color}, "Sample-Skybox.vertex.metal"}; }
StageVariant SkyFaceFragment(const char* metalFile) { return StageVariant{false, {}, {}, {}, metalFile}; }
const BakedShaderSource kSkyboxShader = {"Sample/Skybox", "Sample-Skybox.shader", "Sample-Skybox.glsl",
                                         {SkyFace("vec4(1.0, 0.0, 0.0, 1.0)"), SkyFace("vec4(0.0, 1.0, 0.0, 1.0)"),
                                          SkyFace("vec4(0.0, 0.0, 1.0, 1.0)"), SkyFace("vec4(1.0, 1.0, 0.0, 1.0)"),
                                          SkyFace("vec4(1.0, 1.0, 1.0, 1.0)"), SkyFace("vec4(1.0, 0.0, 1.0, 1.0)"),
                                          SkyFaceFragment("Sample-Skybox-PositiveZ.fragment.metal"), SkyFaceFragment("Sample-Skybox-NegativeZ.fragment.metal"),
                                          SkyFaceFragment("Sample-Skybox-PositiveX.fragment.metal"), SkyFaceFragment("Sample-Skybox-NegativeX.fragment.metal"),
                                          SkyFaceFragment("Sample-Skybox-PositiveY.fragment.metal"), SkyFaceFragment("Sample-Skybox-NegativeY.fragment.metal")}};
// Positions and normals (channel 1 into the normal input, 2).
const BakedShaderSource kDepthNormalsShader = {"Hidden/Camera-DepthNormalTexture", "Camera-DepthNormalTexture.shader", "Camera-DepthNormalTexture.glsl",
                                               {{true, {}, {{0, 0}, {1, 2}}, {}, "Camera-DepthNormalTexture.vertex.metal"},
                                                {false, {}, {}, {}, "Camera-DepthNormalTexture.fragment.metal"}}};
// The shadow collector: positions, view rays in the normals (1 into 2) and texture coordinates
// (3); the 5 x 5 filtered subshader after the plain one (its Metal fragment text picks the filter
// by the subshader's define).
std::vector<StageVariant> CollectShadowsVariants()
{
    const std::vector<std::pair<uint32_t, uint32_t>> bindings = {{0, 0}, {1, 2}, {3, 3}};
    const std::vector<std::vector<std::string>> keywords = {
        {}, {"SHADOWS_NATIVE"}, {"SHADOWS_SPLIT_SPHERES"}, {"SHADOWS_NATIVE", "SHADOWS_SPLIT_SPHERES"}};
    std::vector<StageVariant> variants;
    for (const char* filter : {"PLAIN_FILTER", "PCF_5X5"})
    {
        for (const std::vector<std::string>& k : keywords)
            variants.push_back(StageVariant{true, k, bindings, {filter}, "Internal-PrePassCollectShadows.vertex.metal"});
        for (const std::vector<std::string>& k : keywords)
            variants.push_back(StageVariant{false, k, {}, {filter}, "Internal-PrePassCollectShadows.fragment.metal"});
    }
    return variants;
}
const BakedShaderSource kCollectShadowsShader = {"Hidden/Internal-PrePassCollectShadows", "Internal-PrePassCollectShadows.shader",
                                                 "Internal-PrePassCollectShadows.glsl", CollectShadowsVariants()};
// The deferred paths' lights: a quad or volume (positions only), read from their buffers, one
// variant per way of lighting (directional or area, point, spot; a directional light's collected
// mask or map, a spot light's map, a point light's cube) in each pass. The Metal device lights
// every kind as an unshadowed directional light for now.
std::vector<std::vector<std::string>> LightKinds()
{
    return {{},
            {"POINT"},
            {"SPOT"},
            {"SHADOWS_SCREEN"},
            {"SHADOWS_DEPTH"},
            {"SHADOWS_DEPTH", "SHADOWS_NATIVE"},
            {"SPOT", "SHADOWS_DEPTH"},
            {"SPOT", "SHADOWS_DEPTH", "SHADOWS_NATIVE"},
            {"POINT", "SHADOWS_CUBE"}};
}
std::vector<StageVariant> LightPassVariants(const char* const (&passDefines)[2], const char* const (&metalFiles)[4], int passes)
{
    const std::vector<std::vector<std::string>> kinds = LightKinds();
    std::vector<StageVariant> variants;
    for (int pass = 0; pass < passes; ++pass)
    {
        std::vector<std::string> defines;
        if (passDefines[pass] != nullptr)
            defines.push_back(passDefines[pass]);
        for (const std::vector<std::string>& k : kinds)
            variants.push_back(StageVariant{true, k, {{0, 0}}, defines, metalFiles[pass * 2]});
        for (const std::vector<std::string>& k : kinds)
            variants.push_back(StageVariant{false, k, {}, {}, metalFiles[pass * 2 + 1]});
    }
    return variants;
}
std::vector<StageVariant> PrePassLightingVariants()
{
    const char* const defines[2] = {nullptr, "LIGHT_ADDS"};
    const char* const metal[4] = {"Internal-PrePassLighting.vertex.metal", "Internal-PrePassLighting-Multiply.fragment.metal",
                                  "Internal-PrePassLighting.vertex.metal", "Internal-PrePassLighting-Add.fragment.metal"};
    return LightPassVariants(defines, metal, 2);
}
// Its final pass after the lights' variants, then the lights again for HDR cameras, which add
// linear light straight into the target.
std::vector<StageVariant> DeferredShadingVariants()
{
    const char* const defines[2] = {nullptr, nullptr};
    const char* const metal[4] = {"Internal-DeferredShading.vertex.metal", "Internal-DeferredShading-Light.fragment.metal", nullptr, nullptr};
    std::vector<StageVariant> variants = LightPassVariants(defines, metal, 1);
    variants.push_back(StageVariant{true, {}, {{0, 0}}, {"FINAL_PASS"}, "Internal-DeferredShading.vertex.metal"});
    variants.push_back(StageVariant{false, {}, {}, {}, "Internal-DeferredShading-Final.fragment.metal"});
    const char* const metalHDR[4] = {"Internal-DeferredShading.vertex.metal", "Internal-DeferredShading-Light-HDR.fragment.metal", nullptr, nullptr};
    for (StageVariant v : LightPassVariants(defines, metalHDR, 1))
    {
        v.keywords.push_back("PALVO_HDR_ON");
        variants.push_back(v);
    }
    return variants;
}
const BakedShaderSource kPrePassLightingShader = {"Hidden/Internal-PrePassLighting", "Internal-PrePassLighting.shader", "Internal-PrePassLighting.glsl",
                                                  PrePassLightingVariants()};
const BakedShaderSource kDeferredShadingShader = {"Hidden/Internal-DeferredShading", "Internal-DeferredShading.shader", "Internal-DeferredShading.glsl",
                                                  DeferredShadingVariants()};
// The deferred paths' depth-normals combine: a full-screen quad's positions and texture coordinates.
const BakedShaderSource kCombineDepthNormalsShader = {"Hidden/Internal-CombineDepthNormals", "Internal-CombineDepthNormals.shader",
                                                      "Internal-CombineDepthNormals.glsl",
                                                      {{true, {}, {{0, 0}, {3, 3}}, {}, "Internal-CombineDepthNormals.vertex.metal"},
                                                       {false, {}, {}, {}, "Internal-CombineDepthNormals.fragment.metal"}}};
// The deferred reflections: a probe's quad or volume (positions only), then the combine.
const BakedShaderSource kDeferredReflectionsShader = {"Hidden/Internal-DeferredReflections", "Internal-DeferredReflections.shader",
                                                      "Internal-DeferredReflections.glsl",
                                                      {{true, {}, {{0, 0}}, {}, "Internal-DeferredReflections.vertex.metal"},
                                                       {false, {}, {}, {}, "Internal-DeferredReflections-Probe.fragment.metal"},
                                                       {true, {}, {{0, 0}}, {"COMBINE_PASS"}, "Internal-DeferredReflections.vertex.metal"},
                                                       {false, {}, {}, {}, "Internal-DeferredReflections-Combine.fragment.metal"},
                                                       {true, {"PALVO_HDR_ON"}, {{0, 0}}, {"COMBINE_PASS"}, "Internal-DeferredReflections.vertex.metal"},
                                                       {false, {"PALVO_HDR_ON"}, {}, {}, "Internal-DeferredReflections-Combine-HDR.fragment.metal"}}};
// The baked-lighting sample's shaders: the lightmap over the first texture coordinates (3 into
// 3); the probe-lit and reflective ones along the normal (1 into 2); the projector's positions only.
const BakedShaderSource kLightmappedShader = {"Sample/Lightmapped", "Sample-Lightmapped.shader", "Sample-Lightmapped.glsl",
                                              {{true, {}, {{0, 0}, {3, 3}}, {}, "Sample-Lightmapped.vertex.metal"},
                                               {false, {}, {}, {}, "Sample-Lightmapped.fragment.metal"}}};
const BakedShaderSource kProbeLitShader = {"Sample/Probe Lit", "Sample-ProbeLit.shader", "Sample-ProbeLit.glsl",
                                           {{true, {}, kLitBindings, {}, "Sample-ProbeLit.vertex.metal"},
                                            {false, {}, {}, {}, "Sample-ProbeLit.fragment.metal"}}};
const BakedShaderSource kReflectiveShader = {"Sample/Reflective", "Sample-Reflective.shader", "Sample-Reflective.glsl",
                                             {{true, {}, kLitBindings, {}, "Sample-Reflective.vertex.metal"},
                                              {false, {}, {}, {}, "Sample-Reflective.fragment.metal"}}};
const BakedShaderSource kProjectorMultiplyShader = {"Sample/Projector Multiply", "Sample-ProjectorMultiply.shader", "Sample-ProjectorMultiply.glsl",
                                                    {{true, {}, {{0, 0}}, {}, "Sample-ProjectorMultiply.vertex.metal"},
                                                     {false, {}, {}, {}, "Sample-ProjectorMultiply.fragment.metal"}}};
// The realtime GI sample's shader: positions and the realtime-lightmap coordinates (5 into 5); its
// meta pass ("META" defined) takes the same.
const BakedShaderSource kRealtimeGIShader = {"Sample/Realtime GI", "Sample-RealtimeGI.shader", "Sample-RealtimeGI.glsl",
                                             {{true, {}, {{0, 0}, {5, 5}}, {}, "Sample-RealtimeGI.vertex.metal"},
                                              {false, {}, {}, {}, "Sample-RealtimeGI.fragment.metal"},
                                              {true, {}, {{0, 0}, {5, 5}}, {"META"}, "Sample-RealtimeGI-Meta.vertex.metal"},
                                              {false, {}, {}, {}, "Sample-RealtimeGI-Meta.fragment.metal"}}};
const BakedShaderSource* const kBakedShaders[] = {&kErrorShader,          &kClearShader,          &kSampleShader,       &kTextureShader,
                                                  &kSpritesShader,        &kBlitCopyShader,       &kLitShader,          &kSkyboxShader,
                                                  &kDepthNormalsShader,   &kCollectShadowsShader, &kPrePassLightingShader,
                                                  &kDeferredShadingShader, &kCombineDepthNormalsShader, &kDeferredReflectionsShader,
                                                  &kLightmappedShader,     &kProbeLitShader,         &kReflectiveShader,
                                                  &kProjectorMultiplyShader, &kFontShader, &kRealtimeGIShader};

// The engine's effect shaders: halos, flares and GUI textures take position, colour (2 into the
// colour input, 1) and texture coordinates; the cube passes position and a direction as texture
// coordinates.
const std::vector<std::pair<uint32_t, uint32_t>> kColoredQuadBindings = {{0, 0}, {2, 1}, {3, 3}};
const BakedShaderSource kHaloShader = {"Hidden/Internal-Halo", "Internal-Halo.shader", "Internal-Halo.glsl", {{true, {}, kColoredQuadBindings, {}, "Internal-Halo.vertex.metal"}, {false, {}, {}, {}, "Internal-Halo.fragment.metal"}}};
const BakedShaderSource kFlareShader = {"Hidden/Internal-Flare", "Internal-Flare.shader", "Internal-Flare.glsl", {{true, {}, kColoredQuadBindings, {}, "Internal-Flare.vertex.metal"}, {false, {}, {}, {}, "Internal-Flare.fragment.metal"}}};
const BakedShaderSource kGUITextureShader = {"Hidden/Internal-GUITexture", "Internal-GUITexture.shader", "Internal-GUITexture.glsl",
                                             {{true, {}, kColoredQuadBindings, {}, "Internal-GUITexture.vertex.metal"}, {false, {}, {}, {}, "Internal-GUITexture.fragment.metal"}}};
const BakedShaderSource kGUITextureClipShader = {"Hidden/Internal-GUITextureClip", "Internal-GUITextureClip.shader", "Internal-GUITextureClip.glsl",
                                                 {{true, {}, kColoredQuadBindings, {}, "Internal-GUITextureClip.vertex.metal"},
                                                  {false, {}, {}, {}, "Internal-GUITextureClip.fragment.metal"}}};
const BakedShaderSource kGUITextureClipTextShader = {"Hidden/Internal-GUITextureClipText", "Internal-GUITextureClipText.shader",
                                                     "Internal-GUITextureClipText.glsl",
                                                     {{true, {}, kColoredQuadBindings, {}, "Internal-GUITextureClipText.vertex.metal"},
                                                      {false, {}, {}, {}, "Internal-GUITextureClipText.fragment.metal"}}};
// On ES 2.0 the cube passes choose their level through derivatives.
const char* const kDerivatives = "#extension GL_OES_standard_derivatives : enable\n";
const BakedShaderSource kCubeBlendShader = {"Hidden/CubeBlend", "Internal-CubeBlend.shader", "Internal-CubeBlend.glsl",
                                            {{true, {}, {{0, 0}, {3, 3}}, {}, "Internal-CubeBlend.vertex.metal"}, {false, {}, {}, {}, "Internal-CubeBlend.fragment.metal"}},
                                            kDerivatives};
const BakedShaderSource kCubeCopyShader = {"Hidden/CubeCopy", "Internal-CubeCopy.shader", "Internal-CubeCopy.glsl",
                                           {{true, {}, {{0, 0}, {3, 3}}, {}, "Internal-CubeCopy.vertex.metal"}, {false, {}, {}, {}, "Internal-CubeCopy.fragment.metal"}},
                                           kDerivatives};
const BakedShaderSource kCubeBlurShader = {"Hidden/CubeBlur", "Internal-CubeBlur.shader", "Internal-CubeBlur.glsl",
                                           {{true, {}, {{0, 0}, {3, 3}}, {}, "Internal-CubeBlur.vertex.metal"}, {false, {}, {}, {}, "Internal-CubeBlur.fragment.metal"}},
                                           kDerivatives};
// The canvas's default shader: position, colour (2 into 1) and texture coordinates, as the sprites';
// with "PALVO_UI_ALPHACLIP" (the stencil-writing masks) the fragment drops transparent texels. A GLES
// program is one text, so the keyword needs its own vertex record too.
const BakedShaderSource kUIDefaultShader = {"UI/Default", "UI-Default.shader", "UI-Default.glsl",
                                            {{true, {}, kColoredQuadBindings, {}, "UI-Default.vertex.metal"},
                                             {false, {}, {}, {}, "UI-Default.fragment.metal"},
                                             {true, {"PALVO_UI_ALPHACLIP"}, kColoredQuadBindings, {}, "UI-Default.vertex.metal"},
                                             {false, {"PALVO_UI_ALPHACLIP"}, {}, {}, "UI-Default.fragment.metal"}}};
// The GI debug view's: one colour; a texture on the quad (texture coordinates 3 into 3); a
// renderer's realtime-lightmap coordinates (5 into 5) as positions.
const BakedShaderSource kUnlitColorShader = {"Unlit/Color", "Unlit-Color.shader", "Unlit-Color.glsl",
                                             {{true, {}, {}, {}, "Unlit-Color.vertex.metal"}, {false, {}, {}, {}, "Unlit-Color.fragment.metal"}}};
const BakedShaderSource kGIDebugTextureUVShader = {"Hidden/GIDebug/TextureUV", "GIDebug-TextureUV.shader", "GIDebug-TextureUV.glsl",
                                                   {{true, {}, {{0, 0}, {3, 3}}, {}, "GIDebug-TextureUV.vertex.metal"},
                                                    {false, {}, {}, {}, "GIDebug-TextureUV.fragment.metal"}}};
const BakedShaderSource kGIDebugUV1sAsPositionsShader = {"Hidden/GIDebug/UV1sAsPositions", "GIDebug-UV1sAsPositions.shader",
                                                         "GIDebug-UV1sAsPositions.glsl",
                                                         {{true, {}, {{0, 0}, {5, 5}}, {}, "GIDebug-UV1sAsPositions.vertex.metal"},
                                                          {false, {}, {}, {}, "GIDebug-UV1sAsPositions.fragment.metal"}}};
struct EffectShader
{
    const BakedShaderSource* source;
    int64_t fileID;
};
const EffectShader kEffectShaders[] = {
    {&kHaloShader, kHaloShaderFileID},           {&kFlareShader, kFlareShaderFileID},         {&kGUITextureShader, kGUITextureShaderFileID},
    {&kCubeBlendShader, kCubeBlendShaderFileID}, {&kCubeCopyShader, kCubeCopyShaderFileID}, {&kCubeBlurShader, kCubeBlurShaderFileID},
    {&kUIDefaultShader, kUIDefaultShaderFileID},
    {&kGUITextureClipShader, kGUITextureClipShaderFileID},
    {&kGUITextureClipTextShader, kGUITextureClipTextShaderFileID},
    {&kUnlitColorShader, kUnlitColorShaderFileID},
    {&kGIDebugTextureUVShader, kGIDebugTextureUVShaderFileID},
    {&kGIDebugUV1sAsPositionsShader, kGIDebugUV1sAsPositionsShaderFileID},
};

std::vector<const BakedShaderSource*> AllBakedShaders()
{
    std::vector<const BakedShaderSource*> all(std::begin(kBakedShaders), std::end(kBakedShaders));
    for (const EffectShader& effect : kEffectShaders)
        all.push_back(effect.source);
    return all;
}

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

// A program's GLSL, with each line `#include "NAME.glsl"` replaced by that file of the same
// folder (itself expanded): the light passes share their shadow and attenuation code that way.
// The text baked is what the lines would be written out in place.
bool ReadProgram(const char* file, std::string& glsl, int depth = 0)
{
    std::string text;
    if (depth > 4 || !ReadText(SourcePath(file), text))
        return false;
    static const std::string kInclude = "#include \"";
    glsl.clear();
    size_t at = 0;
    while (at < text.size())
    {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(at, end - at);
        const size_t close = line.find('"', kInclude.size());
        if (line.compare(0, kInclude.size(), kInclude) == 0 && close != std::string::npos)
        {
            const std::string name = line.substr(kInclude.size(), close - kInclude.size());
            std::string included;
            if (name.find('/') != std::string::npos || !ReadProgram(name.c_str(), included, depth + 1))
                return false;
            glsl += included;
        }
        else
        {
            glsl += line;
        }
        at = end;
    }
    return true;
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
                // Several colour outputs replace the dialect's one: said before the head declares it.
                const bool gbuffer = std::find(v.defines.begin(), v.defines.end(), "GBUFFER_OUTPUTS") != v.defines.end();
                r.program = d.head;
                if (source.es2Extensions != nullptr && d.type == 5)
                    r.program.insert(r.program.find('\n') + 1, source.es2Extensions);
                if (gbuffer)
                    r.program.insert(r.program.find('\n') + 1, "#define GBUFFER_OUTPUTS\n");
                for (const std::string& keyword : v.keywords)
                    r.program += "#define " + keyword + " 1\n";
                for (const std::string& define : v.defines)
                    if (define != "GBUFFER_OUTPUTS")
                        r.program += "#define " + define + "\n";
                r.program += glsl;
            }
            records.push_back(std::move(r));
        }
    return records;
}

// A Metal text for one stage variant: the lines between "#ifdef NAME" (or "#ifndef NAME"),
// "#else" and "#endif" kept or dropped (left empty) by whether the variant's keywords or pass
// defines name NAME, so that one file serves the variants and the stored text is plain subset
// text. False with a message for an unbalanced text.
bool ResolveMetalVariant(const std::string& text, const StageVariant& v, const std::string& file, std::string& out, std::string& message)
{
    std::vector<std::string> defined = v.keywords;
    for (const std::string& define : v.defines)
        defined.push_back(define.substr(0, define.find(' ')));
    const auto isDefined = [&defined](const std::string& name) { return std::find(defined.begin(), defined.end(), name) != defined.end(); };
    // Per open block: whether its lines are kept.
    std::vector<bool> kept;
    out.clear();
    int lineNumber = 0;
    size_t at = 0;
    while (at < text.size())
    {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(at, end - at);
        at = end;
        ++lineNumber;
        const size_t first = line.find_first_not_of(" \t");
        const std::string trimmed = first == std::string::npos ? std::string() : line.substr(first);
        const auto word = [&trimmed](const char* directive) {
            const size_t n = std::strlen(directive);
            return trimmed.compare(0, n, directive) == 0 && (trimmed.size() == n || trimmed[n] == ' ' || trimmed[n] == '\n' || trimmed[n] == '\r');
        };
        const auto argument = [&trimmed]() {
            const size_t start = trimmed.find_first_not_of(" \t", trimmed.find(' '));
            const size_t stop = trimmed.find_first_of(" \t\r\n", start);
            return start == std::string::npos ? std::string() : trimmed.substr(start, stop - start);
        };
        const bool outer = std::find(kept.begin(), kept.end(), false) == kept.end();
        if (word("#ifdef") || word("#ifndef"))
        {
            const bool has = isDefined(argument());
            kept.push_back(word("#ifdef") ? has : !has);
        }
        else if (word("#else") || word("#endif"))
        {
            if (kept.empty())
            {
                message += FormatString("%s:%d: error: %s without #ifdef\n", file.c_str(), lineNumber, word("#else") ? "#else" : "#endif");
                return false;
            }
            if (word("#else"))
                kept.back() = !kept.back();
            else
                kept.pop_back();
        }
        else if (outer)
        {
            out += line;
            continue;
        }
        // Dropped and directive lines stay as empty lines: messages keep the file's line numbers.
        out += '\n';
    }
    if (!kept.empty())
    {
        message += FormatString("%s: error: #ifdef without #endif\n", file.c_str());
        return false;
    }
    return true;
}

// The Metal file of a stage variant: the shader's own, or the one --metal-source names.
std::string MetalSourcePath(const BakedShaderSource& source, const StageVariant& v, const RecipeOptions& options)
{
    auto replaced = options.metalSources.find({source.name, v.vertex});
    return replaced != options.metalSources.end() ? replaced->second : SourcePath(v.metalFile);
}

// The Metal records of every stage variant, from the shader's own texts; a replacement named by
// --metal-source takes the program's place unchecked (its tables stay the own text's).
bool MakeMetalRecords(const BakedShaderSource& source, const RecipeOptions& options, std::vector<BakedProgramRecord>& records, std::string& message)
{
    bool fine = true;
    for (const StageVariant& v : source.variants)
    {
        const std::string file = SourcePath(v.metalFile);
        std::string text;
        BakedProgramRecord record{};
        if (!ReadText(file, text))
        {
            message += file + ": error: cannot read the shader's Metal text\n";
            fine = false;
            continue;
        }
        std::string variantText;
        if (!ResolveMetalVariant(text, v, file, variantText, message))
        {
            fine = false;
            continue;
        }
        text = variantText;
        if (!MakeMetalProgramRecord(v.vertex, v.keywords, file, text, record, message))
        {
            fine = false;
            continue;
        }
        const std::string replacement = MetalSourcePath(source, v, options);
        if (replacement != file && !ReadText(replacement, record.program))
        {
            message += replacement + ": error: cannot read the replacement Metal text\n";
            fine = false;
        }
        records.push_back(std::move(record));
    }
    return fine;
}

// The shader object with its text, and the writer of its stored fields with the blob.
void AddBakedShader(RecipeFile& file, const BakedShaderSource& source, const RecipeOptions& options, int64_t pathID)
{
    std::string text, glsl, name, message;
    ReadText(TextPath(source, options), text);
    ReadProgram(source.glslFile, glsl);
    std::vector<BakedProgramRecord> records = MakeRecords(source, glsl);
    MakeMetalRecords(source, options, records, message);
    CheckShaderText(TextPath(source, options), text, records.size(), name, message);
    Shader* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
    shader->SetName(name.c_str());
    shader->SetScriptTextDirect(text);
    file.Add(shader, pathID);
    const std::vector<uint8_t> blob = MakeShaderBlob(records);
    file.writers.emplace_back(pathID, [shader, blob](StreamedWriteTransfer& transfer) { WriteBakedShader(transfer, *shader, blob); });
}
}

namespace
{
// The shaders of "palvo default resources" with their fixed IDs: other files refer to them there.
struct BuiltinShaderPlace
{
    const BakedShaderSource* source;
    int64_t fileID;
};
std::vector<BuiltinShaderPlace> BuiltinShaderPlaces()
{
    std::vector<BuiltinShaderPlace> places = {
        {&kErrorShader, kErrorShaderFileID},
        {&kClearShader, kClearShaderFileID},
        {&kBlitCopyShader, kBlitCopyShaderFileID},
        {&kDepthNormalsShader, kDepthNormalsShaderFileID},
        {&kCollectShadowsShader, kCollectShadowsShaderFileID},
        {&kPrePassLightingShader, kPrePassLightingShaderFileID},
        {&kDeferredShadingShader, kDeferredShadingShaderFileID},
        {&kCombineDepthNormalsShader, kCombineDepthNormalsShaderFileID},
        {&kDeferredReflectionsShader, kDeferredReflectionsShaderFileID},
        {&kSpritesShader, kSpritesDefaultShaderFileID},
        {&kFontShader, kFontShaderFileID},
    };
    for (const EffectShader& effect : kEffectShaders)
        places.push_back({effect.source, effect.fileID});
    return places;
}

// The name a text declares, and the shader names it resolves: its fallback, its dependencies and
// the shaders of its UsePass lines.
std::vector<std::string> NamedShaders(const std::string& text, std::string& declared)
{
    std::vector<std::string> names;
    VozoreVar::ShaderErrors errors;
    std::unique_ptr<ParserShader> parsed(ParseShaderText(text.data(), text.size(), kShaderApiGLES3, errors));
    if (parsed == nullptr)
        return names;
    declared = parsed->name;
    const auto add = [&names](const std::string& name) {
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    };
    if (!parsed->fallbackOff)
        add(parsed->fallbackName);
    for (const auto& dependency : parsed->dependencies)
        add(dependency.second);
    for (const ParserSubShader* subShader : parsed->subShaders)
        for (const VozoreVar::ParserBasePass* pass : subShader->passes)
            if (pass->GetKind() == 1)
            {
                const std::string& reference = static_cast<const VozoreVar::ParserUsePass*>(pass)->reference;
                const size_t slash = reference.rfind('/');
                if (slash != std::string::npos && slash > 0)
                    add(reference.substr(0, slash));
            }
    return names;
}
}

void ListShaderDependencies(RecipeFile& file)
{
    struct Named
    {
        Shader* shader;
        std::string name;
        std::vector<std::string> resolves;
    };
    std::vector<Named> shaders;
    for (const RecipeFile::Entry& entry : file.objects)
        if (entry.object->GetClassIDFromHeader() == Shader::kClassID)
        {
            Named named{static_cast<Shader*>(entry.object), std::string(), {}};
            named.resolves = NamedShaders(named.shader->GetScriptText(), named.name);
            shaders.push_back(std::move(named));
        }
    const std::vector<BuiltinShaderPlace> builtin = BuiltinShaderPlaces();
    for (const Named& named : shaders)
    {
        Shader& shader = *named.shader;
        std::vector<PPtr<Shader>>& dependencies = shader.GetDependencies();
        dependencies.clear();
        for (const std::string& name : named.resolves)
        {
            int32_t id = 0;
            for (const Named& other : shaders)
                if (other.name == name && other.shader != &shader)
                    id = other.shader->GetInstanceID();
            for (const BuiltinShaderPlace& place : builtin)
                if (id == 0 && name == place.source->name && "Library/" + file.name != kBuiltinResourcesPath)
                {
                    id = Object::NextRuntimeInstanceIDNoLock();
                    file.externals.push_back(RecipeFile::External{id, kBuiltinResourcesPath, place.fileID});
                }
            if (id != 0)
            {
                PPtr<Shader> reference;
                reference.SetInstanceID(id);
                dependencies.push_back(reference);
            }
        }
    }
}

std::vector<BakedVariantTexts> BakedShaderVariantTexts()
{
    std::vector<BakedVariantTexts> out;
    for (const BakedShaderSource* source : AllBakedShaders())
    {
        std::string glsl;
        ReadProgram(source->glslFile, glsl);
        const std::vector<BakedProgramRecord> gles = MakeRecords(*source, glsl);
        const std::vector<StageVariant>& variants = source->variants;
        // A pass lists its vertex variants, then its fragment variants in the same order.
        size_t at = 0;
        while (at < variants.size())
        {
            const size_t firstVertex = at;
            while (at < variants.size() && variants[at].vertex)
                ++at;
            const size_t firstFragment = at;
            while (at < variants.size() && !variants[at].vertex)
                ++at;
            for (size_t k = 0; firstVertex + k < firstFragment; ++k)
            {
                const StageVariant& v = variants[firstVertex + k];
                BakedVariantTexts texts;
                texts.shader = source->name;
                texts.keywords = v.keywords;
                const size_t record = (firstVertex + k) * std::size(kDialects);
                texts.gles2 = gles[record].program;
                texts.gles3 = gles[record + 1].program;
                std::string text, message;
                texts.metalVertexFile = v.metalFile;
                if (ReadText(SourcePath(v.metalFile), text))
                    ResolveMetalVariant(text, v, v.metalFile, texts.metalVertex, message);
                if (firstFragment + k < at)
                {
                    const StageVariant& f = variants[firstFragment + k];
                    texts.metalFragmentFile = f.metalFile;
                    if (ReadText(SourcePath(f.metalFile), text))
                        ResolveMetalVariant(text, f, f.metalFile, texts.metalFragment, message);
                }
                out.push_back(std::move(texts));
            }
        }
    }
    return out;
}

bool CheckBakedShaderTexts(const RecipeOptions& options)
{
    bool fine = true;
    for (const BakedShaderSource* source : AllBakedShaders())
    {
        const std::string path = TextPath(*source, options);
        std::string text, glsl, name, message;
        if (!ReadText(path, text) || !ReadProgram(source->glslFile, glsl))
        {
            std::fprintf(stderr, "%s: error: cannot read the shader's text or program\n", path.c_str());
            fine = false;
            continue;
        }
        std::vector<BakedProgramRecord> records = MakeRecords(*source, glsl);
        if (!MakeMetalRecords(*source, options, records, message) || !CheckShaderText(path, text, records.size(), name, message))
        {
            std::fputs(message.c_str(), stderr);
            fine = false;
        }
    }
    for (const auto& replaced : options.metalSources)
    {
        bool known = false;
        for (const BakedShaderSource* source : kBakedShaders)
            known = known || replaced.first.first == source->name;
        if (!known)
        {
            std::fprintf(stderr, "palvo-content build: no shader is named '%s'\n", replaced.first.first.c_str());
            fine = false;
        }
    }
    for (const auto& replaced : options.shaderTexts)
    {
        bool known = false;
        for (const BakedShaderSource* source : AllBakedShaders())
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
    AddBakedShader(file, kCollectShadowsShader, options, kCollectShadowsShaderFileID);
    AddBakedShader(file, kPrePassLightingShader, options, kPrePassLightingShaderFileID);
    AddBakedShader(file, kDeferredShadingShader, options, kDeferredShadingShaderFileID);
    AddBakedShader(file, kCombineDepthNormalsShader, options, kCombineDepthNormalsShaderFileID);
    AddBakedShader(file, kDeferredReflectionsShader, options, kDeferredReflectionsShaderFileID);
}

void AddEffectShaders(RecipeFile& file, const RecipeOptions& options)
{
    if (!options.Allows(Shader::kClassName))
        return;
    for (const EffectShader& effect : kEffectShaders)
        AddBakedShader(file, *effect.source, options, effect.fileID);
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

Shader* AddFontShader(RecipeFile& file, const RecipeOptions& options)
{
    if (!options.Allows(Shader::kClassName))
        return nullptr;
    AddBakedShader(file, kFontShader, options, kFontShaderFileID);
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
    for (const BakedShaderSource* source : AllBakedShaders())
        if (std::strcmp(source->name, shaderName) == 0)
        {
            AddBakedShader(file, *source, options, pathID);
            return static_cast<Shader*>(file.objects.back().object);
        }
    return nullptr;
}

bool GetBakedShader(const char* shaderName, std::string& text, std::vector<uint8_t>& blob)
{
    for (const BakedShaderSource* source : AllBakedShaders())
    {
        std::string glsl;
        if (std::strcmp(source->name, shaderName) != 0 || !ReadText(SourcePath(source->textFile), text) || !ReadProgram(source->glslFile, glsl))
            continue;
        blob = MakeShaderBlob(MakeRecords(*source, glsl));
        return true;
    }
    return false;
}

bool DeclaredShaderDefaults(const char* shaderName, PalvoPropertySheet& saved)
{
    for (const BakedShaderSource* source : AllBakedShaders())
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
