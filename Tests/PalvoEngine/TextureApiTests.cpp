// Texture, Texture2D and RenderTexture through the runtime over real engine objects, with the
// culling group's event delivery and the gradient's finaliser: creation and its refusal, the
// readable check, the mip-level checks and sizes of the pixel calls, blocks checked before they
// are allocated, and the depth mapping of temporaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "Runtime/Graphics/GfxDeviceOperations.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/ScriptValueClasses.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tests/PalvoEngine/GraphicsApiTestSupport.h"
#include "libkovra/vm/InternalCalls.h"

namespace texture_api_tests
{
using namespace kovra::vm::translated;
using ManagedTextures = GraphicsApiTest;

// Doubles in front of three engine calls, each recording what it was handed and forwarding:
// the temporary's arguments, the block GetPixels asks for, and a gradient cleanup that raises
// while asked to.
std::vector<std::vector<int32_t>> s_Temporaries;
std::vector<std::vector<int32_t>> s_Blocks;
std::atomic<bool> s_CleanupRaises{false};
kovra::icalls::PalvoEngine_RenderTexture_GetTemporary_Int32_Int32_Int32_RenderTextureFormat_RenderTextureReadWrite_Int32_ftn s_EngineGetTemporary = nullptr;
kovra::icalls::PalvoEngine_Texture2D_GetPixels_Int32_Int32_Int32_Int32_Int32_ftn s_EngineGetPixels = nullptr;
kovra::icalls::PalvoEngine_Gradient_Cleanup_ftn s_EngineCleanup = nullptr;

PalvoEngine_RenderTexture* RecordTemporary(int32_t width, int32_t height, int32_t depth, int32_t format, int32_t readWrite, int32_t antiAliasing)
{
    s_Temporaries.push_back({width, height, depth, format, readWrite, antiAliasing});
    return s_EngineGetTemporary(width, height, depth, format, readWrite, antiAliasing);
}

KovraArray* RecordBlock(PalvoEngine_Texture2D* self, int32_t x, int32_t y, int32_t width, int32_t height, int32_t mip)
{
    s_Blocks.push_back({x, y, width, height, mip});
    return s_EngineGetPixels(self, x, y, width, height, mip);
}

void CleanupDouble(PalvoEngine_Gradient* self)
{
    if (s_CleanupRaises.load())
        ScriptingRaiseArgumentException("cleanup refused");
    s_EngineCleanup(self);
}

template<class F>
F Engine(const char* name)
{
    return reinterpret_cast<F>(kovra::vm::InternalCalls::Resolve(name));
}

void RegisterDoubles()
{
    using namespace kovra::icalls;
    s_EngineGetTemporary = Engine<PalvoEngine_RenderTexture_GetTemporary_Int32_Int32_Int32_RenderTextureFormat_RenderTextureReadWrite_Int32_ftn>(
        "PalvoEngine.RenderTexture::GetTemporary");
    ScriptingAddInternalCall("PalvoEngine.RenderTexture::GetTemporary",
                             PalvoEngine_RenderTexture_GetTemporary_Int32_Int32_Int32_RenderTextureFormat_RenderTextureReadWrite_Int32, &RecordTemporary);
    s_EngineGetPixels = Engine<PalvoEngine_Texture2D_GetPixels_Int32_Int32_Int32_Int32_Int32_ftn>("PalvoEngine.Texture2D::GetPixels");
    ScriptingAddInternalCall("PalvoEngine.Texture2D::GetPixels", PalvoEngine_Texture2D_GetPixels_Int32_Int32_Int32_Int32_Int32, &RecordBlock);
    s_EngineCleanup = Engine<PalvoEngine_Gradient_Cleanup_ftn>("PalvoEngine.Gradient::Cleanup");
    ScriptingAddInternalCall("PalvoEngine.Gradient::Cleanup", PalvoEngine_Gradient_Cleanup, &CleanupDouble);
}
EngineCallRegistrar s_Doubles(&RegisterDoubles);

const char* const kNotReadable =
    "PalvoException: Texture 'Locked' is not readable, the texture memory can not be accessed from scripts. You can make the texture readable in the "
    "Texture Import Settings.";

PalvoEngine_Texture2D* NewTexture(int32_t width, int32_t height, int32_t format, bool mipmap)
{
    auto* texture = As<PalvoEngine_Texture2D>(NewObject(kovra::ids::kType_PalvoEngine_Texture2D));
    PalvoEngine_Texture2D__ctor_Int32_Int32_TextureFormat_Boolean(texture, width, height, format, mipmap, nullptr);
    return texture;
}

Texture2D& Native(PalvoEngine_Texture2D* texture)
{
    return *static_cast<Texture2D*>(ScriptingObjectGetCachedPtr(texture));
}

uint32_t Length(KovraArray* array)
{
    return array != nullptr ? array->length : 0xFFFFFFFFu;
}

// The two-argument constructor makes an ARGB32 texture with mip maps in gamma space; a texture
// with neither data nor a stored format answers ARGB32.
TEST_F(ManagedTextures, TheTwoArgumentTextureIsARGB32WithMipMaps)
{
    auto* texture = As<PalvoEngine_Texture2D>(NewObject(kovra::ids::kType_PalvoEngine_Texture2D));
    PalvoEngine_Texture2D__ctor_Int32_Int32(texture, 8, 4, nullptr);
    Texture2D& native = Native(texture);
    EXPECT_EQ(native.GetTextureFormat(), kTexFormatARGB32);
    EXPECT_EQ(native.GetMipCount(), 4);
    EXPECT_EQ(native.GetStoredColorSpace(), 1);
    EXPECT_EQ(PalvoEngine_Texture_get_width(texture, nullptr), 8);
    EXPECT_EQ(PalvoEngine_Texture_get_height(texture, nullptr), 4);
    EXPECT_EQ(GetOrCreateManagedWrapper(&native), reinterpret_cast<ScriptingObject*>(texture));

    Texture2D* bare = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    EXPECT_EQ(PalvoEngine_Texture2D_get_format(Wrapper<PalvoEngine_Texture2D>(bare), nullptr), 5);
    EXPECT_EQ(PalvoEngine_Texture2D_get_format(NewTexture(2, 2, kTexFormatRGBA32, false), nullptr), 4);
}

// Sizes the texture refuses raise the creation message and leave no engine object behind.
TEST_F(ManagedTextures, InvalidParametersRaiseAndLeaveNoTexture)
{
    const std::vector<int32_t> before = [] {
        std::vector<int32_t> ids;
        CollectAllLiveInstanceIDs(ids);
        return ids;
    }();
    const struct
    {
        int32_t width, height, format;
    } refused[] = {{-1, 4, kTexFormatRGBA32}, {16385, 4, kTexFormatRGBA32}, {4, -3, kTexFormatRGBA32}, {4, 4, 999}};
    for (const auto& r : refused)
    {
        auto* texture = As<PalvoEngine_Texture2D>(NewObject(kovra::ids::kType_PalvoEngine_Texture2D));
        EXPECT_EQ(RaisedText([&] { PalvoEngine_Texture2D__ctor_Int32_Int32_TextureFormat_Boolean(texture, r.width, r.height, r.format, false, nullptr); }),
                  "PalvoException: Failed to create texture because of invalid parameters.")
            << r.width << " " << r.format;
        EXPECT_EQ(ScriptingObjectGetCachedPtr(texture), nullptr);
    }
    std::vector<int32_t> after;
    CollectAllLiveInstanceIDs(after);
    // An edge of 0 is not among them: the texture is made, degenerate, and its pixel reads say so.
    PalvoEngine_Texture2D* flat = NewTexture(0, 4, kTexFormatRGBA32, false);
    EXPECT_EQ(Native(flat).GetDataWidth(), 0);
    LoggedLines().clear();
    EXPECT_EQ(Length(PalvoEngine_Texture2D_GetPixels_0(flat, nullptr)), 0u);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Texture '' is degenerate (dimensions 0x4)"});
    DestroyObjectLowLevel(&Native(flat));
    std::vector<int32_t> sortedBefore = before;
    std::sort(sortedBefore.begin(), sortedBefore.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, sortedBefore);
}

// The 32-bit calls take a level below the mip count and log it otherwise; an unreadable texture
// raises first, whatever the level.
TEST_F(ManagedTextures, ThirtyTwoBitCallsCheckTheMipLevel)
{
    PalvoEngine_Texture2D* texture = NewTexture(8, 8, kTexFormatRGBA32, true);
    KovraArray* four = NewArray(ClassOf(kovra::ids::kType_PalvoEngine_Color32), 4);
    for (int32_t level : {-1, 4})
    {
        LoggedLines().clear();
        EXPECT_EQ(RaisedText([&] { PalvoEngine_Texture2D_SetAllPixels32(texture, four, level, nullptr); }), "");
        EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"SetPixels32 failed: invalid miplevel, must be between 0 and 4"}) << level;
        LoggedLines().clear();
        EXPECT_EQ(PalvoEngine_Texture2D_GetPixels32_Int32(texture, level, nullptr), nullptr);
        EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"GetPixels32 failed: invalid miplevel, must be between 0 and 4"}) << level;
    }

    // Level 1 is 4 x 4: the colours land there and come back.
    KovraArray* sixteen = NewArray(ClassOf(kovra::ids::kType_PalvoEngine_Color32), 16);
    StoreValue<PalvoEngine_Color32>(sixteen, 5, PalvoEngine_Color32{10, 20, 30, 40});
    PalvoEngine_Texture2D_SetPixels32_Color32___Int32(texture, sixteen, 1, nullptr);
    KovraArray* back = PalvoEngine_Texture2D_GetPixels32_Int32(texture, 1, nullptr);
    ASSERT_EQ(Length(back), 16u);
    const PalvoEngine_Color32 pixel = LoadElement<PalvoEngine_Color32>(back, 5);
    EXPECT_EQ((std::vector<int>{pixel.r, pixel.g, pixel.b, pixel.a}), (std::vector<int>{10, 20, 30, 40}));

    Native(texture).SetName("Locked");
    Native(texture).SetIsReadable(false);
    EXPECT_EQ(RaisedText([&] { PalvoEngine_Texture2D_SetAllPixels32(texture, four, -1, nullptr); }), kNotReadable);
    EXPECT_EQ(RaisedText([&] { PalvoEngine_Texture2D_GetPixels32_Int32(texture, 0, nullptr); }), kNotReadable);
    EXPECT_EQ(RaisedText([&] { PalvoEngine_Texture2D_GetPixels_0(texture, nullptr); }), kNotReadable);
    EXPECT_EQ(RaisedText([&] { PalvoEngine_Texture2D_Apply_0(texture, nullptr); }), kNotReadable);
    EXPECT_EQ(RaisedText([&] { PalvoEngine_Texture2D_GetPixelBilinear(texture, 0.5f, 0.5f, nullptr); }), kNotReadable);
}

// A level's 32-bit pixels are its edges, but never below the format's smallest block: level 3 of
// a 64 x 64 DXT1 texture is 8 x 8, of a 16 x 16 one 4 x 4 (not 2 x 2).
TEST_F(ManagedTextures, ThirtyTwoBitLevelsKeepTheFormatsMinimumSize)
{
    ASSERT_EQ(GetTextureFormatMinimumMipSize(kTexFormatDXT1), 4);
    EXPECT_EQ(Length(PalvoEngine_Texture2D_GetPixels32_Int32(NewTexture(64, 64, kTexFormatDXT1, true), 3, nullptr)), 64u);
    EXPECT_EQ(Length(PalvoEngine_Texture2D_GetPixels32_Int32(NewTexture(16, 16, kTexFormatDXT1, true), 3, nullptr)), 16u);
    EXPECT_EQ(Length(PalvoEngine_Texture2D_GetPixels32_Int32(NewTexture(64, 64, kTexFormatRGBA32, true), 3, nullptr)), 64u);
}

// The level overloads ask for the whole level: level 3 of 8 x 4 is 1 x 1 (8 >> 3, 4 >> 3 raised to
// 1), written and read at that size.
TEST_F(ManagedTextures, LevelOverloadsAskForTheLevelsSize)
{
    PalvoEngine_Texture2D* texture = NewTexture(8, 4, kTexFormatRGBA32, true);
    s_Blocks.clear();
    KovraArray* level = PalvoEngine_Texture2D_GetPixels_Int32(texture, 3, nullptr);
    EXPECT_EQ(s_Blocks, (std::vector<std::vector<int32_t>>{{0, 0, 1, 1, 3}}));
    EXPECT_EQ(Length(level), 1u);
    KovraArray* whole = PalvoEngine_Texture2D_GetPixels_0(texture, nullptr);
    EXPECT_EQ(Length(whole), 32u);
    EXPECT_EQ(s_Blocks.back(), (std::vector<int32_t>{0, 0, 8, 4, 0}));

    KovraArray* one = NewArray(ClassOf(kovra::ids::kType_PalvoEngine_Color), 1);
    StoreValue<PalvoEngine_Color>(one, 0, PalvoEngine_Color{1.0f, 0.0f, 0.0f, 1.0f});
    PalvoEngine_Texture2D_SetPixels_Color___Int32(texture, one, 3, nullptr);
    EXPECT_EQ(LoadElement<PalvoEngine_Color>(PalvoEngine_Texture2D_GetPixels_Int32(texture, 3, nullptr), 0).r, 1.0f);
    EXPECT_TRUE(LoggedErrors().empty());
}

// A block the level does not hold is refused before anything is made for it: (0, 0, 100000,
// 100000) would ask for 160 GB of colours. The texture's own message, an empty array.
TEST_F(ManagedTextures, BlocksOutsideTheirLevelAreRefusedBeforeAllocation)
{
    PalvoEngine_Texture2D* texture = NewTexture(4, 4, kTexFormatRGBA32, false);
    const struct
    {
        int32_t x, y, width, height, mip;
        const char* message;
    } cases[] = {
        {0, 0, 100000, 100000, 0, "Texture rectangle is out of bounds (0 + 100000 > 4)"},
        {-5, 0, 4, 4, 0, "Texture rectangle is out of bounds (-5 < 0)"},
        {2, 2, 3, 2, 0, "Texture rectangle is out of bounds (2 + 3 > 4)"},
        {0, 0, -2, -2, 0, "Width and height must be positive"},
        {0, 0, 2147483647, 2147483647, 0, "Texture rectangle is out of bounds (0 + 2147483647 > 4)"},
        {0, 0, 1, 1, 1, "Invalid mip level"},
    };
    for (const auto& c : cases)
    {
        LoggedLines().clear();
        KovraArray* pixels = PalvoEngine_Texture2D_GetPixels_Int32_Int32_Int32_Int32_Int32(texture, c.x, c.y, c.width, c.height, c.mip, nullptr);
        EXPECT_EQ(Length(pixels), 0u) << c.message;
        EXPECT_EQ(LoggedErrors(), std::vector<std::string>{c.message});
    }
    KovraArray* corner = PalvoEngine_Texture2D_GetPixels_Int32_Int32_Int32_Int32_Int32(texture, 2, 2, 2, 2, 0, nullptr);
    EXPECT_EQ(Length(corner), 4u);
}

// Depth bits 24, 16 and -1 ask the pool for depth formats 2, 1 and 0; the three-argument form
// passes the default format 7, read-write 0 and no anti-aliasing (1). Released temporaries come
// back for the same request.
TEST_F(ManagedTextures, TemporariesMapTheirDepthBitsAndDefaults)
{
    const std::pair<int32_t, int> depths[] = {{24, 2}, {16, 1}, {-1, 0}};
    for (const auto& [bits, format] : depths)
    {
        PalvoEngine_RenderTexture* temporary = PalvoEngine_RenderTexture_GetTemporary_Int32_Int32_Int32(32, 16, bits, nullptr);
        ASSERT_NE(temporary, nullptr);
        auto* native = static_cast<RenderTexture*>(ScriptingObjectGetCachedPtr(temporary));
        EXPECT_EQ(native->GetDepthFormat(), format) << bits;
        EXPECT_EQ(native->GetAntiAliasing(), 1);
        EXPECT_EQ(PalvoEngine_RenderTexture_get_width(temporary, nullptr), 32);
        EXPECT_EQ(PalvoEngine_Texture_get_height(temporary, nullptr), 16);
        PalvoEngine_RenderTexture_ReleaseTemporary(temporary, nullptr);
    }
    s_Temporaries.clear();
    PalvoEngine_RenderTexture* first = PalvoEngine_RenderTexture_GetTemporary_Int32_Int32(64, 32, nullptr);
    EXPECT_EQ(s_Temporaries, (std::vector<std::vector<int32_t>>{{64, 32, 0, 7, 0, 1}}));
    PalvoEngine_RenderTexture_ReleaseTemporary(first, nullptr);
    EXPECT_EQ(PalvoEngine_RenderTexture_GetTemporary_Int32_Int32(64, 32, nullptr), first);
    EXPECT_EQ(PalvoEngine_RenderTexture_GetTemporary_Int32_Int32_Int32_RenderTextureFormat_RenderTextureReadWrite_Int32(64, 32, 0, 7, 0, 3, nullptr), nullptr)
        << "anti-aliasing 3 is refused";
    PalvoEngine_RenderTexture_ReleaseTemporary(nullptr, nullptr);
}

// A handler that takes itself off the group stops the delivery with a null reference at the next
// event; a group with a handler gets every event in order; none or a count of 0 delivers nothing.
TEST_F(ManagedTextures, CullingGroupEventsReachTheHandlerUntilItIsGone)
{
    auto* group = As<PalvoEngine_CullingGroup>(NewObject(kovra::ids::kType_PalvoEngine_CullingGroup));
    auto* statics = StaticFields<ScriptTests_CullingGroupHandlers_StaticFields>(ClassOf(kovra::ids::kType_ScriptTests_CullingGroupHandlers));
    statics->group = group;
    statics->calls = 0;
    const PalvoEngine_CullingGroupEvent events[3] = {{4, 0, 0x80}, {9, 0x80, 0}, {11, 0, 1}};
    const intptr_t block = reinterpret_cast<intptr_t>(events);
    EXPECT_EQ(RaisedText([&] { PalvoEngine_CullingGroup_SendEvents(group, block, 3, nullptr); }), "") << "no handler";

    auto* record = As<PalvoEngine_CullingGroup_StateChanged>(
        NewDelegate(kovra::ids::kType_PalvoEngine_CullingGroup_StateChanged, nullptr, kovra::ids::kMethod_ScriptTests_CullingGroupHandlers_Record));
    PalvoEngine_CullingGroup_set_onStateChanged(group, record, nullptr);
    PalvoEngine_CullingGroup_SendEvents(group, block, 0, nullptr);
    PalvoEngine_CullingGroup_SendEvents(group, block, -2, nullptr);
    EXPECT_EQ(statics->calls, 0);
    PalvoEngine_CullingGroup_SendEvents(group, block, 3, nullptr);
    EXPECT_EQ(statics->calls, 3);
    EXPECT_EQ(statics->lastIndex, 11);

    statics->calls = 0;
    auto* leaving = As<PalvoEngine_CullingGroup_StateChanged>(
        NewDelegate(kovra::ids::kType_PalvoEngine_CullingGroup_StateChanged, nullptr, kovra::ids::kMethod_ScriptTests_CullingGroupHandlers_RemoveSelf));
    PalvoEngine_CullingGroup_set_onStateChanged(group, leaving, nullptr);
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_CullingGroup_SendEvents(group, block, 3, nullptr); }).className, "NullReferenceException");
    EXPECT_EQ(statics->calls, 1);
    EXPECT_EQ(PalvoEngine_CullingGroup_get_onStateChanged(group, nullptr), nullptr);
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_CullingGroup_SendEvents(nullptr, block, 3, nullptr); }).className, "NullReferenceException");
    statics->group = nullptr;
}

// A gradient is made natively at construction. A cleanup that raises does not end the finaliser
// there: the exception comes out after the base finaliser; one that succeeds frees the record.
TEST_F(ManagedTextures, TheGradientFinaliserRaisesAgainAfterTheBaseFinaliser)
{
    auto* gradient = As<PalvoEngine_Gradient>(NewObject(kovra::ids::kType_PalvoEngine_Gradient));
    PalvoEngine_Gradient__ctor(gradient, nullptr);
    ASSERT_NE(ScriptValueObjectGet<Gradient>(reinterpret_cast<ScriptingObject*>(gradient)), nullptr);
    s_CleanupRaises = true;
    const Raised raised = RaisedBy([&] { PalvoEngine_Gradient_Finalize(gradient, nullptr); });
    s_CleanupRaises = false;
    EXPECT_EQ(raised.Text(), "ArgumentException: cleanup refused");
    ASSERT_NE(ScriptValueObjectGet<Gradient>(reinterpret_cast<ScriptingObject*>(gradient)), nullptr) << "the record was not freed";
    EXPECT_EQ(RaisedText([&] { PalvoEngine_Gradient_Finalize(gradient, nullptr); }), "");
    gradient->m_Ptr = 0;
}

// Sampling settings reach the texture; the native texture is the device's for the texture's id.
TEST_F(ManagedTextures, SamplingSettingsAndTheNativeTexture)
{
    PalvoEngine_Texture2D* texture = NewTexture(4, 4, kTexFormatRGBA32, false);
    PalvoEngine_Texture_set_filterMode(texture, 0, nullptr);
    PalvoEngine_Texture_set_wrapMode(texture, 1, nullptr);
    EXPECT_EQ(Native(texture).GetSettings().m_FilterMode, 0);
    EXPECT_EQ(Native(texture).GetSettings().m_WrapMode, 1);
    device.ClearCalls();
    PalvoEngine_Texture_GetNativeTextureID(texture, nullptr);
    ASSERT_EQ(Calls(kGfxOpGetNativeTexturePointer).size(), 1u);
    EXPECT_EQ(Calls(kGfxOpGetNativeTexturePointer)[0].Int(0), static_cast<int64_t>(Native(texture).GetTextureID()));
}
}
