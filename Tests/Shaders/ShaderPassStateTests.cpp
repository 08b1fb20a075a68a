// Pass render state on the recording device: values to device descriptions, stencil faces, the
// sets per key, value lookups, pass application, grab passes and the built-in time values.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Shaders/BuiltinTimeParams.h"
#include "Runtime/Shaders/VozoreVarProgram.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/Shaders/ShaderTestSupport.h"

namespace
{
using VozoreVar::PassState;
using VozoreVar::StateValue;

// Ids come from the name on each call, so a test can repeat a name instead of keeping its id. Real
// ids are looked up this way, while the lookup test uses a bare -1 for a value bound to no name.
int32_t PassId(const char* name) { return FastPropertyName::FromString(name); }

// Serves only as an input. NaN compares unequal to everything, itself included, so an expected
// result is always the number it turns into.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// GoogleTest takes the suite name from the fixture's name, so the alias gives these tests their
// own suite while they keep the shared fixture with its recording device.
typedef ShaderRecordingTest ShaderPassStateTest;

// The fraction is cut toward zero, out-of-range values stop at the int limits, NaN becomes 0, and
// only then does the caller's range apply. A plain cast of NaN or 1e30 to int is undefined in C++,
// so saturation has to come first.
TEST(ShaderStateValues, FloatsBecomeIntegersSaturatingThenClamped)
{
    struct Case
    {
        float value;
        int32_t low, high, expected;
    };
    // For example 2.7 is cut to 2 and stays in 0..2, and 9 in 0..7 gives 7. The rows from INT_MIN
    // to INT_MAX leave nothing to the clamp and so show the saturation alone.
    const Case cases[] = {
        {2.7f, 0, 2, 2},       {-2.7f, -10, 10, -2},       {40.0f, 0, 35, 35},           {-1.0f, 0, 10, 0},
        {9.0f, 0, 7, 7},       {kNaN, 0, 8, 0},            {1e30f, 0, 10, 10},           {-1e30f, 0, 10, 0},
        {kNaN, INT_MIN, INT_MAX, 0}, {1e30f, INT_MIN, INT_MAX, INT_MAX}, {-1e30f, INT_MIN, INT_MAX, INT_MIN},
        {2147483648.0f, INT_MIN, INT_MAX, INT_MAX},  // just past the range
    };
    for (const Case& c : cases)
        EXPECT_EQ(VozoreVar::StateValueToInt(c.value, c.low, c.high), c.expected) << c.value;
}

// Each field has its own range, and the values are picked to fall outside it, to be NaN or to
// carry a fraction. What is checked is the description stored with the created device state, not
// the PassState itself.
TEST_F(ShaderPassStateTest, ValuesReachTheDeviceDescriptionsClampedAndDefined)
{
    PassState state;
    state.blend[VozoreVar::kBlendOp].SetConstant(40.0f);
    state.blend[VozoreVar::kBlendOpAlpha].SetConstant(kNaN);
    state.blend[VozoreVar::kBlendSrc].SetConstant(-1.0f);
    state.blend[VozoreVar::kBlendDst].SetConstant(1e30f);
    state.blend[VozoreVar::kBlendSrcAlpha].SetConstant(-1e30f);
    state.blend[VozoreVar::kBlendDstAlpha].SetConstant(5.9f);
    // 16.5 is cut to 16 and clamped to 15, the full four-bit colour mask. It does not wrap to 0,
    // which would switch all colour writes off.
    state.blend[VozoreVar::kBlendColorMask].SetConstant(16.5f);
    // Cut to an integer this would be 0, yet the state expects 1. The switch therefore has to
    // compare the float itself with 0.
    state.blend[VozoreVar::kBlendAlphaToMask].SetConstant(0.5f);
    state.depthFunc.SetConstant(1e30f);
    // NaN differs from 0, so this on/off value comes out as on, whereas the NaN given to the alpha
    // blend operation becomes the number 0.
    state.depthWrite.SetConstant(kNaN);
    state.cullMode.SetConstant(2.7f);
    // The integer bias has no narrower range than int, so -1e30 ends at INT_MIN. The slope bias
    // below stays a float and keeps its fraction.
    state.depthBias.SetConstant(-1e30f);
    state.slopeDepthBias.SetConstant(1.5f);
    // Masks are eight bits wide: 300 gives 255 and -5 gives 0, where a plain narrowing to a byte
    // would have given 44 and 251.
    state.stencilReadMask.SetConstant(300.0f);
    state.stencilWriteMask.SetConstant(-5.0f);
    state.stencil[VozoreVar::kStencilGeneral].pass.SetConstant(9.0f);
    state.stencil[VozoreVar::kStencilGeneral].fail.SetConstant(kNaN);
    state.stencil[VozoreVar::kStencilGeneral].comparison.SetConstant(-1e30f);
    // Every value is a constant or a default here, so no property sheet is needed to resolve them.
    const VozoreVar::DeviceStateSet& set = state.GetOrCreateDeviceStates(0, nullptr, nullptr);

    const GfxBlendStateDesc& b = set.blend->sourceState;
    EXPECT_EQ(b.blendOp, 35);
    EXPECT_EQ(b.blendOpAlpha, 0);
    EXPECT_EQ(b.srcBlend, 0);
    EXPECT_EQ(b.dstBlend, 10);
    EXPECT_EQ(b.srcBlendAlpha, 0);
    EXPECT_EQ(b.dstBlendAlpha, 5);
    EXPECT_EQ(b.renderTargetWriteMask, 15u);
    EXPECT_EQ(b.extra[0], 1) << "alpha-to-mask: any value but 0";
    EXPECT_EQ(set.depth->sourceState.depthFunc, 8);
    EXPECT_EQ(set.depth->sourceState.depthWrite, 1) << "NaN is not 0";
    EXPECT_EQ(set.raster->sourceState.cullMode, 2);
    EXPECT_EQ(set.raster->sourceState.depthBias, INT_MIN);
    EXPECT_EQ(set.raster->sourceState.slopeScaledDepthBias, 1.5f);
    const GfxStencilStateDesc& s = set.stencil->sourceState;
    EXPECT_EQ(s.readMask, 255);
    EXPECT_EQ(s.writeMask, 0);
    // Cull 2: the front face takes the general group.
    EXPECT_EQ(s.stencilEnable, 1);
    EXPECT_EQ(s.stencilPassOpFront, 7);
    EXPECT_EQ(s.stencilFailOpFront, 0);
    EXPECT_EQ(s.stencilFuncFront, 0);
}

// There are three stencil groups but only two faces. Once the general group is set it drives both
// faces with cull 0, the back face with cull 1 and the front face with cull 2; the remaining face
// reads its own group.
TEST_F(ShaderPassStateTest, StencilFacesFollowTheCullModeWhenTheGeneralGroupIsSet)
{
    // The comparison and pass operation the device should get for one face.
    struct Face
    {
        uint8_t func, pass;
    };
    struct Case
    {
        // Whether the general group is given values; if not, it keeps its defaults and both faces
        // read their own groups.
        bool general;
        int cull;
        Face front, back;
        bool enabled;
    };
    // General group: Equal (3) and Replace (2); front group: Greater (5); back group: NotEqual (6).
    const Case cases[] = {
        {false, 0, {5, 0}, {6, 0}, true},  // the general group at its defaults: each face its own group
        {true, 0, {3, 2}, {3, 2}, true},
        {true, 1, {8, 0}, {3, 2}, true},   // the front group is taken but holds defaults: description defaults
        {true, 2, {3, 2}, {6, 0}, true},
    };
    for (const Case& c : cases)
    {
        PassState state;
        state.cullMode.SetConstant(static_cast<float>(c.cull));
        if (c.general)
        {
            state.stencil[VozoreVar::kStencilGeneral].comparison.SetConstant(3.0f);
            state.stencil[VozoreVar::kStencilGeneral].pass.SetConstant(2.0f);
        }
        // The back group is set only in the rows whose back face reads it: the first, with the
        // general group at its defaults, and the last, with cull 2.
        if (!c.general || c.cull == 2)
            state.stencil[VozoreVar::kStencilBack].comparison.SetConstant(6.0f);
        // With cull 1 the front group stays untouched, so the front face must show the defaults, 8
        // and 0, and not the 3 and 2 of the general group.
        if (!c.general)
            state.stencil[VozoreVar::kStencilFront].comparison.SetConstant(5.0f);
        const GfxStencilStateDesc& s = state.GetOrCreateDeviceStates(0, nullptr, nullptr).stencil->sourceState;
        EXPECT_EQ(s.stencilFuncFront, c.front.func) << "general " << c.general << " cull " << c.cull;
        EXPECT_EQ(s.stencilPassOpFront, c.front.pass) << "general " << c.general << " cull " << c.cull;
        EXPECT_EQ(s.stencilFuncBack, c.back.func) << "general " << c.general << " cull " << c.cull;
        EXPECT_EQ(s.stencilPassOpBack, c.back.pass) << "general " << c.general << " cull " << c.cull;
        // The cull 1 row counts as enabled although its front face holds only defaults, so one
        // face with a real setting is enough.
        EXPECT_EQ(s.stencilEnable != 0, c.enabled);
    }
    // With no group set at all the stencil test is off, and both faces compare with 8, the same
    // default the cull 1 row shows.
    PassState plain;
    const GfxStencilStateDesc& s = plain.GetOrCreateDeviceStates(0, nullptr, nullptr).stencil->sourceState;
    EXPECT_EQ(s.stencilEnable, 0);
    EXPECT_EQ(s.stencilFuncFront, 8);
    EXPECT_EQ(s.stencilFuncBack, 8);
    EXPECT_EQ(s.readMask, 255);
}

// The caller holds the returned pass and gives it up with Release at the end of its test.
VozoreVar::Pass* MakeDrawablePass()
{
    return MakeShaderTestPass();
}

// Sets are made ahead under a key and only picked when the pass is applied. The key stands for the
// material's values, so a second request with the same key returns the existing set without
// reading the values again.
TEST_F(ShaderPassStateTest, DeviceStatesAreMadeOncePerKeyAndApplicationUsesTheMaterialsSet)
{
    VozoreVar::Pass* pass = MakeDrawablePass();
    PassState& state = pass->GetState();
    state.blend[VozoreVar::kBlendSrc].Bind(PassId("_Src"));
    ShaderPropertySheet declared(kMemShader);
    // The declared sheet must hold _Src before the dependencies are collected. That makes the
    // bound property a declared one, and sets are then picked by key, not by a hash of the current
    // values.
    declared.SetFloat(PassId("_Src"), 0.0f);
    dynamic_array<int32_t> shaderBound;
    state.CollectPropertyDependencies(&declared, shaderBound);
    EXPECT_FALSE(state.HasUndeclaredBoundProperties());

    ShaderPropertySheet one, five;
    one.SetFloat(PassId("_Src"), 1.0f);
    five.SetFloat(PassId("_Src"), 5.0f);
    state.GetOrCreateDeviceStates(0, &declared, &declared);
    state.GetOrCreateDeviceStates(11, &one, nullptr);
    // Key 11 already has a set with source blend 1, so the 5 in this sheet is ignored. Only keys
    // 0, 11 and 55 create states, which gives three.
    state.GetOrCreateDeviceStates(11, &five, nullptr);
    state.GetOrCreateDeviceStates(55, &five, nullptr);
    EXPECT_EQ(device.CallsOf(kGfxOpCreateBlendState).size(), 3u) << "one per key";
    ASSERT_EQ(state.GetDeviceStateSets().size(), 3u);
    EXPECT_EQ(state.GetDeviceStateSets()[1].blend->sourceState.srcBlend, 1) << "the first values of a key stay";

    GlobalShaderState& global = GetGlobalShaderState();
    struct Case
    {
        int32_t key;
        uint8_t srcBlend;
    };
    // Key 55 gives 5 and key 11 gives 1 although the same sheet, holding 1, is passed each time.
    // Key 99 falls back to the set made first, under key 0 with the declared value 0.
    for (const Case& c : {Case{55, 5}, Case{11, 1}, Case{99, 0}})  // a key never made: the first set
    {
        // Clearing the record makes the counts below belong to this one application.
        device.ClearCalls();
        EXPECT_NE(pass->ApplyPass(c.key, &one, global, nullptr, 0), nullptr);
        const std::vector<GfxCall> blends = device.CallsOf(kGfxOpSetBlendState);
        ASSERT_EQ(blends.size(), 1u);
        // The recorded call keeps the address of the state object, and its source description
        // tells which set was bound.
        EXPECT_EQ(static_cast<const DeviceBlendState*>(blends[0].Address(0))->sourceState.srcBlend, c.srcBlend) << c.key;
        EXPECT_EQ(device.CallsOf(kGfxOpSetShadersThreadable).size(), 1u) << "a threadable device takes prepared stages";
        // Applying a pass with declared properties creates nothing, even for an unknown key.
        EXPECT_TRUE(device.CallsOf(kGfxOpCreateBlendState).empty());
    }
    pass->Release();
}

// When a bound property is not declared by the shader, the key cannot stand for its value. Each
// application then resolves the bound values, from the sheet first and the global sheet second,
// and uses their hash to find or make the set.
TEST_F(ShaderPassStateTest, UndeclaredBoundValuesPickTheirSetByTheirValues)
{
    VozoreVar::Pass* pass = MakeDrawablePass();
    PassState& state = pass->GetState();
    state.blend[VozoreVar::kBlendSrc].Bind(PassId("_Src"));
    state.blend[VozoreVar::kBlendDst].Bind(PassId("_Dst"));
    state.stencilRef.Bind(PassId("_Ref"));  // the reference takes no part in the bound list
    state.cullMode.Bind(PassId("palvo_LightColor0"));  // nor do built-in values
    dynamic_array<int32_t> shaderBound;
    // _Dst is in the list beforehand, so collecting must add only _Src and leave two entries, not
    // three.
    shaderBound.push_back(PassId("_Dst"));
    // With no declared sheet every collected property counts as undeclared, which switches the
    // pass to picking by value.
    state.CollectPropertyDependencies(nullptr, shaderBound);
    EXPECT_TRUE(state.HasUndeclaredBoundProperties());
    ASSERT_EQ(state.GetBoundProperties().size(), 2u);
    EXPECT_EQ(shaderBound.size(), 2u) << "each property once";
    // An empty list hashes to 0 and reads neither sheet, so both may be null.
    EXPECT_EQ(PassState::HashBoundValues(dynamic_array<int32_t>(), nullptr, nullptr), 0u);

    GlobalShaderState& global = GetGlobalShaderState();
    ShaderPropertySheet a, b, c;
    a.SetFloat(PassId("_Src"), 5.0f);
    a.SetFloat(PassId("_Dst"), 10.0f);
    // b leaves out _Dst, so it takes the global 10 and resolves to 1 and 10, unlike the 5 and 10
    // of a and c.
    b.SetFloat(PassId("_Src"), 1.0f);
    global.properties.SetFloat(PassId("_Src"), 5.0f);  // c reads both values from the global sheet
    global.properties.SetFloat(PassId("_Dst"), 10.0f);
    // The key is 0 all four times, so only the values can tell the sets apart. The second use of a
    // has to find the set made by the first.
    for (ShaderPropertySheet* sheet : {&a, &b, &c, &a})
        pass->ApplyPass(0, sheet, global, nullptr, 0);
    EXPECT_EQ(state.GetDeviceStateSets().size(), 2u) << "a and c hold the same values";
    const std::vector<GfxCall> blends = device.CallsOf(kGfxOpSetBlendState);
    // The state is sent on every application, also when the set was already there: four
    // applications, four calls, two sets.
    ASSERT_EQ(blends.size(), 4u);
    EXPECT_EQ(static_cast<const DeviceBlendState*>(blends[1].Address(0))->sourceState.srcBlend, 1);
    EXPECT_EQ(static_cast<const DeviceBlendState*>(blends[1].Address(0))->sourceState.dstBlend, 10);
    // Equal addresses show that c was given the very set made for a, not a second one with equal
    // contents.
    EXPECT_EQ(blends[0].Address(0), blends[2].Address(0));
    pass->Release();
}

// The stencil reference is resolved at each application and is no part of the state object. With
// the flag on it travels with the stencil state; with it off only the reference is sent, and the
// state the device has is left alone.
TEST_F(ShaderPassStateTest, TheStencilStateIsSentOnlyWhenTheGlobalStateAsks)
{
    VozoreVar::Pass* pass = MakeDrawablePass();
    pass->GetState().stencilRef.Bind(PassId("_Ref"));
    ShaderPropertySheet sheet;
    sheet.SetFloat(PassId("_Ref"), 3.9f);
    GlobalShaderState& global = GetGlobalShaderState();
    // The first application relies on the flag being on from the start.
    pass->ApplyPass(0, &sheet, global, nullptr, 0);
    ASSERT_EQ(device.CallsOf(kGfxOpSetStencilState).size(), 1u);
    EXPECT_EQ(device.CallsOf(kGfxOpSetStencilState)[0].Int(1), 3) << "the reference truncated";
    global.applyStencilState = false;
    device.ClearCalls();
    pass->ApplyPass(0, &sheet, global, nullptr, 0);
    EXPECT_TRUE(device.CallsOf(kGfxOpSetStencilState).empty());
    ASSERT_EQ(device.CallsOf(kGfxOpSetStencilRefBits).size(), 1u);
    EXPECT_EQ(device.CallsOf(kGfxOpSetStencilRefBits)[0].Int(0), 3);
    pass->Release();
}

// Each lookup also reports through its last argument where the value was found: a kind, and a
// location within that place. The location is an offset into the sheet for sheet values and the
// parameter index for built-in ones.
TEST_F(ShaderPassStateTest, LookupsReadTheMaterialThenTheGlobalSheetThenTheDevice)
{
    ShaderPropertySheet local, global;
    local.SetFloat(PassId("_Both"), 1.0f);
    global.SetFloat(PassId("_Both"), 2.0f);
    global.SetFloat(PassId("_Global"), 3.0f);
    global.SetVector(PassId("_V"), Vector4f(1, 2, 3, 4));
    // Handle 0 means no buffer, so this local entry must not hide the global 12.
    local.SetBuffer(PassId("_Buf"), 0);
    global.SetBuffer(PassId("_Buf"), 12);
    int index = -1;
    // The index is asked for by name, so the test does not depend on the order of the built-in
    // table.
    FindBuiltinVectorParam("_Time", &index);
    device.GetBuiltinParamValues().GetVector(index) = Vector4f(7, 8, 9, 10);
    VozoreVar::ValueSource source;
    // One float lookup with the value, the kind of source and the location it should report.
    struct Case
    {
        int32_t name;
        float value;
        uint32_t kind;
        uint32_t location;
    };
    // Not found and unbound both give 0 and an all-ones location; only the kind tells a missing
    // name from the id -1. _Time is a vector, and a float lookup of it gives its x, 7, while _V in
    // the global sheet gets no such treatment.
    const Case cases[] = {
        {PassId("_Both"), 1.0f, VozoreVar::kValueSourceLocal, static_cast<uint32_t>(local.FindFloatOffset(PassId("_Both")))},
        {PassId("_Global"), 3.0f, VozoreVar::kValueSourceGlobal, static_cast<uint32_t>(global.FindFloatOffset(PassId("_Global")))},
        {PassId("_Time"), 7.0f, VozoreVar::kValueSourceBuiltin, static_cast<uint32_t>(index)},
        {PassId("_Nowhere"), 0.0f, VozoreVar::kValueSourceNotFound, 0xFFFFFFFFu},
        {-1, 0.0f, VozoreVar::kValueSourceUnbound, 0xFFFFFFFFu},
        {PassId("_V"), 0.0f, VozoreVar::kValueSourceNotFound, 0xFFFFFFFFu},  // a vector is not a float
    };
    for (const Case& c : cases)
    {
        // The lookup has to run before the two checks below, as it fills in the source they read.
        EXPECT_EQ(VozoreVar::LookupFloatValue(&local, &global, c.name, source), c.value) << c.name;
        EXPECT_EQ(VozoreVar::ValueSourceKindOf(source), c.kind) << c.name;
        EXPECT_EQ(VozoreVar::ValueSourceLocationOf(source), c.location) << c.name;
    }
    EXPECT_EQ(VozoreVar::LookupVectorValue(&local, &global, PassId("_V"), source).z, 3.0f);
    EXPECT_EQ(VozoreVar::LookupVectorValue(&local, &global, PassId("_Time"), source).w, 10.0f);
    EXPECT_EQ(VozoreVar::LookupBufferValue(&local, &global, PassId("_Buf"), source), 12) << "an empty handle is passed over";
    EXPECT_EQ(VozoreVar::ValueSourceKindOf(source), VozoreVar::kValueSourceGlobal);

    // A texture that does not fit the required dimension gives its declared default built-in one.
    int white = -1;
    FindBuiltinTexEnvParam("white", &white);
    // The default texture is given an id of its own, 21, so the result shows whether it or the
    // local texture, 5, was used.
    device.GetBuiltinParamValues().GetTexEnv(white) = BuiltinTexEnvParam{{21, kTexDim2D, kTexDim2D, -1}};
    const ShaderTextureDeclaration declaration = {kTexDimAny, PassId("white")};
    // The property exists but has no texture yet; its declaration names white as the default,
    // which the first lookup has to return.
    local.AddTextureProperty(PassId("_Tex"), &declaration);
    TexturePropertyValue value = VozoreVar::LookupTextureValue(&local, &global, PassId("_Tex"), kTexDim2D, source);
    EXPECT_EQ(value.textureID, 21);
    EXPECT_EQ(VozoreVar::ValueSourceKindOf(source), VozoreVar::kValueSourceBuiltin);
    local.SetTextureFromID(PassId("_Tex"), 5, kTexDim2D);
    value = VozoreVar::LookupTextureValue(&local, &global, PassId("_Tex"), kTexDim2D, source);
    EXPECT_EQ(value.textureID, 5);
    EXPECT_EQ(VozoreVar::ValueSourceKindOf(source), VozoreVar::kValueSourceLocal);
    // The local texture 5 and the default 21 are both 2D, so a cube request matches neither. The
    // returned value still carries the cube dimension, so the caller knows what kind was asked
    // for.
    value = VozoreVar::LookupTextureValue(&local, &global, PassId("_Tex"), kTexDimCube, source);
    EXPECT_EQ(VozoreVar::ValueSourceKindOf(source), VozoreVar::kValueSourceNotFound) << "neither the texture nor white is a cube map";
    EXPECT_EQ(value.dimension, kTexDimCube);
}

// Support depends on the blend values together with the device capabilities. Each row starts from
// a new PassState, so no result carries over from the row before.
TEST_F(ShaderPassStateTest, BlendStatesTheDeviceCannotDrawMakeThePassUnsupported)
{
    struct Case
    {
        float src, dst, op, opAlpha;
        bool separateAlpha, subtract, advanced;
        bool supported;
    };
    // The second row has advanced blending but no subtract, which shows that one capability does
    // not stand in for the other. The fifth has all three and still fails, so operation 5 is
    // refused whatever the device offers.
    const Case cases[] = {
        {1, 0, 0, 0, false, false, false, true},
        {1, 0, 1, 1, true, false, true, false},   // subtract without the capability
        {1, 0, 1, 1, true, true, false, true},
        {1, 0, 0, 1, false, true, false, false},  // alpha differs without separate alpha blending
        {1, 0, 5, 5, true, true, true, false},    // logical operations: no device has them
        {1, 0, 21, 22, true, true, true, false},  // advanced equations must agree
        {1, 0, 21, 21, true, true, true, true},
    };
    for (const Case& c : cases)
    {
        // The capabilities are shared by the whole process, so they are set again in every row,
        // before the states are made.
        GraphicsCapabilities& caps = GetGraphicsCaps();
        caps.hasSeparateAlphaBlend = c.separateAlpha;
        caps.hasBlendSubtract = c.subtract;
        caps.hasAdvancedBlend = c.advanced;
        PassState state;
        state.blend[VozoreVar::kBlendSrc].SetConstant(c.src);
        // Alpha gets the same factors as colour, so the operations are the only thing that can
        // call for separate alpha blending.
        state.blend[VozoreVar::kBlendSrcAlpha].SetConstant(c.src);
        state.blend[VozoreVar::kBlendDst].SetConstant(c.dst);
        state.blend[VozoreVar::kBlendDstAlpha].SetConstant(c.dst);
        state.blend[VozoreVar::kBlendOp].SetConstant(c.op);
        state.blend[VozoreVar::kBlendOpAlpha].SetConstant(c.opAlpha);
        state.GetOrCreateDeviceStates(0, nullptr, nullptr);
        EXPECT_EQ(state.IsSupported(), c.supported) << c.op << " " << c.opAlpha;
    }
}

// The values are computed into a plain object, so neither a device nor a fixture is needed.
TEST(ShaderBuiltinTimeValues, TimeDeltaAndColourSpaceVectors)
{
    BuiltinShaderParamValues values;
    // The lambda reads the object by reference but returns a copy of the vector, so a result kept
    // from before an update does not change with it.
    auto vector = [&values](const char* name) {
        int index = -1;
        FindBuiltinVectorParam(name, &index);
        return values.GetVector(index);
    };
    struct Case
    {
        float delta;
        float d, inverse;
    };
    // The delta is held between 0.005 and 0.2 and the inverse comes from the held value: 0.001
    // gives 0.005 and 200, 1.0 gives 0.2 and 5, and 0.05 passes unchanged with 20. The lower bound
    // also keeps a zero delta from being a division by zero.
    for (const Case& c : {Case{0.001f, 0.005f, 200.0f}, Case{1.0f, 0.2f, 5.0f}, Case{0.05f, 0.05f, 20.0f}})
    {
        // Both deltas are equal, so the x, y pair and the z, w pair must agree.
        SetBuiltinTimeAndColorSpaceValues(values, 0.0f, c.delta, c.delta, false);
        const Vector4f d = vector("palvo_DeltaTime");
        EXPECT_FLOAT_EQ(d.x, c.d);
        EXPECT_FLOAT_EQ(d.y, c.inverse);
        EXPECT_FLOAT_EQ(d.z, c.d);
        EXPECT_FLOAT_EQ(d.w, c.inverse);
    }
    struct Expect
    {
        const char* name;
        Vector4f v;
    };
    // The loop above leaves the time at 0, where the sines are 0 and the cosines 1.
    const Expect atZero[] = {{"_Time", {0, 0, 0, 0}}, {"_SinTime", {0, 0, 0, 0}}, {"_CosTime", {1, 1, 1, 1}}, {"_PiTime", {0, 0, 0, 0}}};
    for (const Expect& e : atZero)
    {
        const Vector4f v = vector(e.name);
        EXPECT_EQ(v.x, e.v.x) << e.name;
        EXPECT_EQ(v.y, e.v.y) << e.name;
        EXPECT_EQ(v.z, e.v.z) << e.name;
        EXPECT_EQ(v.w, e.v.w) << e.name;
    }
    // At time 4, _Time.x is 4 / 20 = 0.2 and w is 4 * 3 = 12, and _SinTime.y is the sine of 4 / 4.
    // _PiTime.x is 4 less one pi, about 0.858; as it is 0 at time 0, the time wraps and is not
    // just shifted.
    SetBuiltinTimeAndColorSpaceValues(values, 4.0f, 0.02f, 0.02f, false);
    EXPECT_FLOAT_EQ(vector("_Time").x, 0.2f);
    EXPECT_FLOAT_EQ(vector("_Time").w, 12.0f);
    EXPECT_FLOAT_EQ(vector("_SinTime").y, std::sin(1.0f));
    EXPECT_FLOAT_EQ(vector("_PiTime").x, 4.0f - 3.1415927f);
    const Expect gamma[] = {{"palvo_ColorSpaceGrey", {0.5f, 0.5f, 0.5f, 0.5f}},
                            {"palvo_ColorSpaceDouble", {2, 2, 2, 2}},
                            {"palvo_ColorSpaceDielectricSpec", {0.2209163f, 0.2209163f, 0.2209163f, 1 - 0.2209163f}},
                            {"palvo_ColorSpaceLuminance", {0.22f, 0.707f, 0.071f, 0}}};
    // Grey is 0.5 taken from sRGB to linear, the dielectric value about 0.04 is 0.2209163
    // converted the same way, and the double is 2 to the power 2.2. The w of grey and double is
    // not converted, and the luminance w is 1 here but 0 in gamma space.
    const Expect linear[] = {{"palvo_ColorSpaceGrey", {0.21404114f, 0.21404114f, 0.21404114f, 0.5f}},
                             {"palvo_ColorSpaceDouble", {4.594794f, 4.594794f, 4.594794f, 2}},
                             {"palvo_ColorSpaceDielectricSpec", {0.039999984f, 0.039999984f, 0.039999984f, 1 - 0.039999984f}},
                             {"palvo_ColorSpaceLuminance", {0.03968192f, 0.4580218f, 0.006096540f, 1}}};
    for (bool isLinear : {false, true})
    {
        SetBuiltinTimeAndColorSpaceValues(values, 0.0f, 0.0f, 0.0f, isLinear);
        // Both tables must have the same length: the conditional then yields an array the loop can
        // walk, and otherwise it would not compile.
        for (const Expect& e : isLinear ? linear : gamma)
        {
            const Vector4f v = vector(e.name);
            EXPECT_FLOAT_EQ(v.x, e.v.x) << e.name;
            EXPECT_FLOAT_EQ(v.y, e.v.y) << e.name;
            EXPECT_FLOAT_EQ(v.z, e.v.z) << e.name;
            EXPECT_FLOAT_EQ(v.w, e.v.w) << e.name;
        }
    }
}

// Grab passes need render textures (engine objects) and the temporary pool.
class ShaderGrabPassTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so engine objects such as the camera can
        // exist for everything done in between.
        ObjectModelTest::SetUp();
        InstallRecordingGraphics();
        // Both device pointers lead to the one recorder, so a call is recorded whichever of them
        // the code goes through.
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        GraphicsCapabilities& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = true;
        caps.npotRenderTextureSupport = 2;
        caps.supportsRenderTextureFormat[0] = true;
        CreateTempBufferPool();
        // The factory has to be in place before the screen manager is created on the next line.
        // The 200 x 100 screen is what the camera's viewport fractions are taken from.
        SetScreenManagerFactory([]() { return new ScreenManager(200, 100); });
        CreateScreenManager();
        camera = NewObjectWithInstanceID<Camera>(kMemBaseObject);
        camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.502f, 0.506f));  // 100.4 x 50.6 pixels
    }
    void TearDown() override
    {
        // The grab textures belong to the pool, so they go back before it is destroyed.
        VozoreVar::ResetGrabPassTextures();
        DestroyTempBufferPool();
        GetCameraRegistry().SetCurrentCamera(nullptr);
        DestroyScreenManager();
        SetScreenManagerFactory(nullptr);
        // The recorder is a member of the fixture, so the global pointers are cleared before it
        // goes away.
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        RemoveRecordingGraphics();
        ObjectModelTest::TearDown();
    }
    RecordingGfxDevice device{kRendererOpenGLES3};
    Camera* camera = nullptr;
};

TEST_F(ShaderGrabPassTest, WithoutACameraAGrabPassDoesNothing)
{
    VozoreVar::Pass* grab = new VozoreVar::Pass(VozoreVar::kPassGrab);
    // Calls recorded during setup would otherwise make the empty check fail.
    device.ClearCalls();
    // A grab pass returns null when it does grab as well, so only the empty call record and the
    // empty pool show that nothing happened.
    EXPECT_EQ(grab->ApplyPass(0, nullptr, GetGlobalShaderState(), nullptr, 0), nullptr);
    EXPECT_TRUE(device.calls.empty());
    EXPECT_EQ(GetTempBufferPool()->GetEntryCount(), 0u);
    grab->Release();
}

// An unnamed grab is repeated on each application, while a named one is kept and shared until the
// grab textures are released. The pool's entry count shows when textures are reused instead of
// added.
TEST_F(ShaderGrabPassTest, UnnamedGrabsEveryTimeNamedOncePerName)
{
    GetCameraRegistry().SetCurrentCamera(camera);
    VozoreVar::Pass* unnamed = new VozoreVar::Pass(VozoreVar::kPassGrab);
    VozoreVar::Pass* named = new VozoreVar::Pass(VozoreVar::kPassGrab);
    named->SetGrabTextureName(PassId("_Behind"));
    GlobalShaderState& state = GetGlobalShaderState();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(unnamed->ApplyPass(0, nullptr, state, nullptr, 0), nullptr);
    // The calls are copied, so they outlive the clearing of the record further down.
    const std::vector<GfxCall> grabs = device.CallsOf(kGfxOpGrabIntoRenderTexture);
    ASSERT_EQ(grabs.size(), 2u);
    // The camera's viewport, rounded: 100 x 51 pixels.
    EXPECT_EQ(grabs[0].Int(4), 100);
    // 50.6 goes up to 51 while 100.4 goes down to 100, so neither cutting nor rounding up would
    // give both sizes.
    EXPECT_EQ(grabs[0].Int(5), 51);
    EXPECT_EQ(GetTempBufferPool()->GetEntryCount(), 1u) << "the first texture went back to the pool and was taken again";
    const int grabTexture = state.properties.FindTextureOffset(PassId("_GrabTexture"));
    // The offset is used as an index right below, so the test has to stop here if the property is
    // missing.
    ASSERT_GE(grabTexture, 0);
    EXPECT_NE(state.properties.GetTextureAt(grabTexture).textureID, 0);
    EXPECT_TRUE(state.properties.HasProperty(PassId("_GrabTexture_TexelSize")));

    device.ClearCalls();
    for (int i = 0; i < 2; ++i)
        named->ApplyPass(0, nullptr, state, nullptr, 0);
    EXPECT_EQ(device.CallsOf(kGfxOpGrabIntoRenderTexture).size(), 1u);
    EXPECT_GE(state.properties.FindTextureOffset(PassId("_Behind")), 0);
    // The unnamed grab still holds the first texture, so the named one needs a second entry.
    EXPECT_EQ(GetTempBufferPool()->GetEntryCount(), 2u);

    // Released with the camera: the textures are the pool's again and the next grab grabs.
    VozoreVar::ReleaseGrabPassTextures();
    device.ClearCalls();
    // Without the release this application would grab nothing, like the second one in the loop
    // above. The entry count stays at 2 because the grab takes a returned texture.
    named->ApplyPass(0, nullptr, state, nullptr, 0);
    EXPECT_EQ(device.CallsOf(kGfxOpGrabIntoRenderTexture).size(), 1u);
    EXPECT_EQ(GetTempBufferPool()->GetEntryCount(), 2u);
    unnamed->Release();
    named->Release();
}
}
