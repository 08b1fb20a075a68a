/*
 * Maps shader parameter names to fixed indices and back, sets the starting values of the built-in
 * parameters, and turns vertex channel names into channel numbers. The name tables define the
 * numbering: a name's place in its table is its index, and alias tables add extra spellings for
 * indices that already exist. The first lookup builds one shared index from these tables, and
 * later lookups reuse it until cleanup deletes it. The reverse getters read the tables directly
 * and need no index.
 */
#include "Runtime/Graphics/BuiltinShaderParams.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Order is the contract here: moving a name changes the index that lookups return and the slot
// that BuiltinMatrixBinding::Set fills. A name too many does not compile, but one too few leaves a
// null pointer at the end, which strcmp would read while Build sorts.
const char* const kPerDrawMatrixNames[kBuiltinPerDrawMatrixCount] = {
    "glstate_matrix_mvp", "glstate_matrix_modelview0", "_Object2World", "_World2Object",
    "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0"};

// Lights take runs of eight: colours 0-7, positions 8-15, spot directions 16-23, attenuations
// 24-31. The numbers in kVectorAliases rely on these runs.
const char* const kVectorNames[kBuiltinVectorCount] = {
    "palvo_LightColor0", "palvo_LightColor1", "palvo_LightColor2", "palvo_LightColor3",
    "palvo_LightColor4", "palvo_LightColor5", "palvo_LightColor6", "palvo_LightColor7",
    "palvo_LightPosition0", "palvo_LightPosition1", "palvo_LightPosition2", "palvo_LightPosition3",
    "palvo_LightPosition4", "palvo_LightPosition5", "palvo_LightPosition6", "palvo_LightPosition7",
    "palvo_SpotDirection0", "palvo_SpotDirection1", "palvo_SpotDirection2", "palvo_SpotDirection3",
    "palvo_SpotDirection4", "palvo_SpotDirection5", "palvo_SpotDirection6", "palvo_SpotDirection7",
    "palvo_LightAtten0", "palvo_LightAtten1", "palvo_LightAtten2", "palvo_LightAtten3",
    "palvo_LightAtten4", "palvo_LightAtten5", "palvo_LightAtten6", "palvo_LightAtten7",
    "palvo_VertexLightParams", "glstate_lightmodel_ambient", "_WorldSpaceLightPos0", "_LightColor0",
    "_WorldSpaceCameraPos", "palvo_WorldTransformParams", "_ProjectionParams", "_ScreenParams",
    "_ZBufferParams", "palvo_OrthoParams", "_LightPositionRange", "palvo_Ambient",
    "palvo_LightmapFade", "_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2",
    "_ShadowOffsets3", "_LightShadowData", "palvo_LightShadowBias", "_LightSplitsNear",
    "_LightSplitsFar", "palvo_ShadowSplitSpheres0", "palvo_ShadowSplitSpheres1", "palvo_ShadowSplitSpheres2",
    "palvo_ShadowSplitSpheres3", "palvo_ShadowSplitSqRadii", "palvo_ShadowCascadeScales", "palvo_ShadowFadeCenterAndType",
    "palvo_LODFade", "palvo_LightmapST", "palvo_DynamicLightmapST", "palvo_SHAr",
    "palvo_SHAg", "palvo_SHAb", "palvo_SHBr", "palvo_SHBg",
    "palvo_SHBb", "palvo_SHC", "_Time", "_SinTime",
    "_CosTime", "_PiTime", "palvo_DeltaTime", "palvo_4LightPosX0",
    "palvo_4LightPosY0", "palvo_4LightPosZ0", "palvo_4LightAtten0", "palvo_FogStart",
    "palvo_FogEnd", "palvo_FogDensity", "palvo_FogColor", "palvo_FogParams",
    "palvo_ColorSpaceGrey", "palvo_ColorSpaceDouble", "palvo_ColorSpaceLuminance", "palvo_NPOTScale",
    "palvo_CameraWorldClipPlanes0", "palvo_CameraWorldClipPlanes1", "palvo_CameraWorldClipPlanes2", "palvo_CameraWorldClipPlanes3",
    "palvo_CameraWorldClipPlanes4", "palvo_CameraWorldClipPlanes5", "palvo_AmbientSky", "palvo_AmbientEquator",
    "palvo_AmbientGround", "palvo_ColorSpaceDielectricSpec", "_PlanarReflection0", "_PlanarReflection1",
    "_PlanarReflection2", "_PlanarReflectionTangent0", "_PlanarReflectionTangent1", "_PlanarReflectionTangent2",
    "_PlanarReflectionBiTangent0", "_PlanarReflectionBiTangent1", "_PlanarReflectionBiTangent2", "palvo_SpecCube0_HDR",
    "palvo_SpecCube0_BoxMax", "palvo_SpecCube0_BoxMin", "palvo_SpecCube0_ProbePosition", "palvo_SpecCube1_HDR",
    "palvo_SpecCube1_BoxMax", "palvo_SpecCube1_BoxMin", "palvo_SpecCube1_ProbePosition", "palvo_BillboardNormal",
    "palvo_BillboardTangent", "palvo_BillboardCameraParams"};

const char* const kMatrixNames[kBuiltinMatrixCount] = {
    "palvo_MatrixV", "glstate_matrix_projection", "palvo_MatrixVP", "_WorldToCamera", "_CameraToWorld",
    "_World2Shadow", "_World2Shadow1", "_World2Shadow2", "_World2Shadow3", "palvo_LightmapMatrix",
    "_Projector", "_ProjectorDistance", "_ProjectorClip", "_GUIClipTextureMatrix", "_LightMatrix0",
    "palvo_CameraProjection", "palvo_CameraInvProjection"};

// Both spellings have entries of their own, not aliases: "gray" is 3 and "grey" is 4, so code that
// handles one index must handle the other too.
const char* const kTexEnvNames[kBuiltinTexEnvCount] = {
    "white", "black", "red", "gray", "grey", "grayscaleRamp", "greyscaleRamp", "bump", "blackCube", "lightmap",
    "palvo_Lightmap", "palvo_LightmapInd", "palvo_DynamicLightmap", "palvo_DynamicDirectionality",
    "palvo_DynamicNormal", "_DitherMaskLOD", "_DitherMaskLOD2D", "palvo_RandomRotation16", "palvo_NHxRoughness",
    "palvo_SpecCube0", "palvo_SpecCube1", "_PlanarReflectionTex0", "_PlanarReflectionTex1", "_PlanarReflectionTex2"};

struct Alias
{
    const char* name;
    int index;
};

// The indices are literal positions in kVectorNames and must be changed by hand if that table is
// reordered. For example, "glstate_light2_position" gives 10, the same as "palvo_LightPosition2"
// (8 + 2).
const Alias kVectorAliases[] = {
    {"glstate_light0_diffuse", 0}, {"glstate_light1_diffuse", 1}, {"glstate_light2_diffuse", 2}, {"glstate_light3_diffuse", 3},
    {"glstate_light0_position", 8}, {"glstate_light1_position", 9}, {"glstate_light2_position", 10}, {"glstate_light3_position", 11},
    {"glstate_light0_attenuation", 24}, {"glstate_light1_attenuation", 25}, {"glstate_light2_attenuation", 26}, {"glstate_light3_attenuation", 27},
    {"glstate_light0_spotDirection", 16}, {"glstate_light1_spotDirection", 17}, {"glstate_light2_spotDirection", 18}, {"glstate_light3_spotDirection", 19}};

// The plain name and the one ending in 0 both lead to 5, the entry "_World2Shadow"; the following
// three lead to 6, 7 and 8.
const Alias kMatrixAliases[] = {
    {"palvo_World2Shadow", 5}, {"palvo_World2Shadow0", 5}, {"palvo_World2Shadow1", 6}, {"palvo_World2Shadow2", 7}, {"palvo_World2Shadow3", 8}};

// The position in this table is the channel number returned by GetShaderChannelFromName, so the
// order matters.
const char* const kChannelSemantics[8] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TANGENT"};

typedef std::vector<Alias> NameIndex;

struct BuiltinParamNameIndex
{
    NameIndex perDraw, vectors, matrices, texEnvs;
};

BuiltinParamNameIndex* s_Index;

// Merges table names and aliases into one list, so a lookup need not know which kind it was given.
// Entries keep the pointers to the string literals and copy no text.
void Build(NameIndex& out, const char* const* names, int count, const Alias* aliases, int aliasCount)
{
    for (int i = 0; i < count; ++i)
        out.push_back(Alias{names[i], i});
    for (int i = 0; i < aliasCount; ++i)
        out.push_back(aliases[i]);
    // std::sort does not keep the order of equal names, so a name listed twice with different
    // indices could resolve to either one.
    std::sort(out.begin(), out.end(), [](const Alias& a, const Alias& b) { return std::strcmp(a.name, b.name) < 0; });
}

// The list is passed as a member pointer because s_Index may still be null when the caller runs;
// it is dereferenced only after the initialisation below.
bool Find(const NameIndex BuiltinParamNameIndex::*list, const char* name, int* index)
{
    InitBuiltinParamNames();
    for (const Alias& entry : s_Index->*list)
    {
        // The match is exact and case-sensitive, unlike the channel lookup at the end.
        if (std::strcmp(entry.name, name) == 0)
        {
            // A null index lets a caller ask only whether the name exists. On a miss the caller's
            // variable is left untouched.
            if (index != nullptr)
                *index = entry.index;
            return true;
        }
    }
    return false;
}
}

BuiltinShaderParamValues::BuiltinShaderParamValues()
{
    for (Vector4f& v : vectors)
        v = Vector4f();
    for (Matrix4x4f& m : matrices)
        m.SetZero();
    // Must come after the loop that resets all vectors, which would otherwise wipe these values.
    // Only x of the eight light positions changes; the other components keep their default.
    for (int i = 0; i < 8; ++i)
        vectors[kBuiltinVectorLightPosition0 + i].x = 1.0f;
    for (BuiltinTexEnvParam& t : texEnvs)
        t = BuiltinTexEnvParam{{0, 0, 5, -1}};
}

void InitBuiltinParamNames()
{
    // Makes repeated calls cheap and harmless, which Find depends on, since it calls this before
    // every search.
    if (s_Index != nullptr)
        return;
    s_Index = new BuiltinParamNameIndex();
    Build(s_Index->perDraw, kPerDrawMatrixNames, kBuiltinPerDrawMatrixCount, nullptr, 0);
    Build(s_Index->vectors, kVectorNames, kBuiltinVectorCount, kVectorAliases, int(std::size(kVectorAliases)));
    Build(s_Index->matrices, kMatrixNames, kBuiltinMatrixCount, kMatrixAliases, int(std::size(kMatrixAliases)));
    Build(s_Index->texEnvs, kTexEnvNames, kBuiltinTexEnvCount, nullptr, 0);
}

void CleanupBuiltinParamNames()
{
    delete s_Index;
    // Clearing the pointer makes a second cleanup harmless and lets the next lookup build the
    // index again.
    s_Index = nullptr;
}

bool FindBuiltinPerDrawMatrix(const char* name, int* index) { return Find(&BuiltinParamNameIndex::perDraw, name, index); }
bool FindBuiltinVectorParam(const char* name, int* index) { return Find(&BuiltinParamNameIndex::vectors, name, index); }
bool FindBuiltinMatrixParam(const char* name, int* index) { return Find(&BuiltinParamNameIndex::matrices, name, index); }
bool FindBuiltinTexEnvParam(const char* name, int* index) { return Find(&BuiltinParamNameIndex::texEnvs, name, index); }

// The index is not checked in these four getters, so it must lie within the table. They return the
// table's own name, not an alias: looking up "glstate_light0_diffuse" gives 0, and 0 gives back
// "palvo_LightColor0".
const char* GetBuiltinPerDrawMatrixName(int index) { return kPerDrawMatrixNames[index]; }
const char* GetBuiltinVectorParamName(int index) { return kVectorNames[index]; }
const char* GetBuiltinMatrixParamName(int index) { return kMatrixNames[index]; }
const char* GetBuiltinTexEnvParamName(int index) { return kTexEnvNames[index]; }

// Accepts only per-draw matrix names; any other name, including one from kMatrixNames, returns
// false and leaves the bindings unchanged.
bool BuiltinMatrixBinding::Set(const char* name, int32_t index, uint16_t rows, uint16_t cols, int32_t extra)
{
    int which = -1;
    if (!FindBuiltinPerDrawMatrix(name, &which))
        return false;
    // Two indices meet here: which is the position in the name table and picks the slot, while
    // index is the caller's value and is stored in it. "_Object2World" fills slot 2 whatever index
    // is. Setting the same name again replaces the earlier binding.
    params[which] = BuiltinMatrixParamBinding{index, rows, cols, extra};
    return true;
}

// Ignores case by comparing an upper-case copy, so "texcoord1" gives 4. The whole name must match,
// and -1 means it is not in the table. The name must not be null, as it is copied into a string.
int GetShaderChannelFromName(const char* name)
{
    std::string upper(name);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 can become.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (int i = 0; i < 8; ++i)
        if (upper == kChannelSemantics[i])
            return i;
    return -1;
}
