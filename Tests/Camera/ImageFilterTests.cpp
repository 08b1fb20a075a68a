// Image filter chains and blits on the recording device, with native filters that note what they
// were handed.
#include <gtest/gtest.h>
#include "Tests/Common/FreshProcess.h"

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Camera/RecordingCameraFixture.h"

namespace
{
// One entry for each filter call, in the order the chain made them. The pool's free count is taken
// inside the callback, which shows what had been given back by that moment and not only at the end
// of the chain.
struct FilterCall
{
    int filter;
    RenderTexture* source;
    RenderTexture* destination;
    size_t freeInPool;
};
// The callbacks are plain functions and cannot reach the fixture, so they share their record
// through this global. SetUp clears it, or calls of an earlier test would shift the indices.
std::vector<FilterCall> s_Calls;
// The list EmptyingFilter takes its filters from. It has to be set before a chain with that
// callback runs.
ImageFilters* s_Emptied = nullptr;

void NoteFilter(void* component, Object* source, Object* destination)
{
    // The component pointer is only a small number in disguise, made by Filter, and must never be
    // dereferenced. A null source or destination stays null through the casts.
    s_Calls.push_back(FilterCall{static_cast<int>(reinterpret_cast<intptr_t>(component)), static_cast<RenderTexture*>(source),
                                 static_cast<RenderTexture*>(destination), GetTempBufferPool()->GetFreeCount()});
}

// Removes every filter of the list it runs in.
void EmptyingFilter(void* component, Object* source, Object* destination)
{
    // The call is noted before the list is changed, so it counts even though the filter then
    // removes itself along with the others.
    NoteFilter(component, source, destination);
    for (int i = 1; i <= 3; ++i)
        s_Emptied->RemoveComponent(reinterpret_cast<void*>(static_cast<intptr_t>(i)));
}

// The id serves both as component pointer and as component index, so two calls with the same id
// and callback describe the same filter. Mind the order: the parameters take opaque before toLDR,
// while the record holds toLDR first.
ImageFilter Filter(int id, bool opaque = false, bool toLDR = false, ImageFilterCallback callback = &NoteFilter)
{
    return ImageFilter{reinterpret_cast<void*>(static_cast<intptr_t>(id)), callback, id, toLDR, opaque};
}

class ImageFilterTest : public RecordingCameraFixture
{
protected:
    void SetUp() override
    {
        RecordingCameraFixture::SetUp();
        s_Calls.clear();
        // The screen size set here is the size Prepare gives its targets, 64 x 32.
        UseCamera(64.0f, 32.0f);
    }
    // Filters 1..count in the final list.
    void AddFinal(int count)
    {
        for (int i = 1; i <= count; ++i)
            filters.AddImageFilter(Filter(i));
    }
    // Collects the u and v of each immediate texture coordinate in the order recorded. One quad
    // gives four pairs, so the order of its corners can be checked too.
    std::vector<std::vector<double>> TexCoords() const
    {
        std::vector<std::vector<double>> out;
        for (const GfxCall& call : device.calls)
            if (call.slot == kGfxOpImmediateTexCoordAll)
                out.push_back({call.Float(0), call.Float(1)});
        return out;
    }
    // Each pass drawn opens one immediate block, so the number of begins is the number of quads.
    size_t Quads() const { return device.CallsOf(kGfxOpImmediateBegin).size(); }

    ImageFilters filters;
};
}

TEST_F(ImageFilterTest, FiltersRunInComponentOrder)
{
    filters.AddImageFilter(Filter(5));
    filters.AddImageFilter(Filter(2));
    filters.AddImageFilter(Filter(7, true));
    ImageFilter sameIndex = Filter(5);
    // Only the component changes while the index stays 5, which makes a tie with the filter added
    // first. The opaque filter 7 goes to its own list and does not count among the three.
    sameIndex.component = reinterpret_cast<void*>(intptr_t{50});
    filters.AddImageFilter(sameIndex);
    ASSERT_EQ(filters.GetFinalFilters().size(), 3u);
    EXPECT_EQ(filters.GetFinalFilters()[0].componentIndex, 2);
    EXPECT_EQ(filters.GetFinalFilters()[1].component, reinterpret_cast<void*>(intptr_t{5}));
    EXPECT_EQ(filters.GetFinalFilters()[2].component, reinterpret_cast<void*>(intptr_t{50})) << "a later equal index goes after";
    EXPECT_EQ(filters.GetOpaqueFilters().size(), 1u);

    ImageFilter other = Filter(5, false, false, &EmptyingFilter);
    // Removal matches callback and component together. The next removal takes only component 5 and
    // leaves component 50, although both have index 5.
    filters.RemoveImageFilter(other);
    EXPECT_EQ(filters.GetFinalFilters().size(), 3u) << "another callback of the same component stays";
    filters.RemoveImageFilter(Filter(5));
    EXPECT_EQ(filters.GetFinalFilters().size(), 2u);
}

TEST_F(ImageFilterTest, OneFilterWritesStraightIntoTheDestination)
{
    AddFinal(1);
    // Prepare takes the first and second targets from the pool, and the final DoRender gives them
    // back. The first target must therefore be fetched between the two calls; afterwards
    // GetFirstTarget returns null.
    filters.Prepare(false, false, 1);
    RenderTexture* first = filters.GetFirstTarget();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetWidth(), 64);
    EXPECT_EQ(first->GetHeight(), 32);
    EXPECT_EQ(first->GetDepthFormat(), 2);
    EXPECT_STREQ(first->GetName(), "ImageEffects Temp");
    filters.DoRender(nullptr, false, false, false, false);
    ASSERT_EQ(s_Calls.size(), 1u);
    EXPECT_EQ(s_Calls[0].source, first);
    // The null destination is passed on to the filter unchanged. A single filter is also the last
    // one, so it needs no temporary.
    EXPECT_EQ(s_Calls[0].destination, nullptr);
    EXPECT_EQ(Pool().GetEntryCount(), 2u) << "only the first and second targets were ever taken";
    EXPECT_EQ(Pool().GetTakenCount(), 0u);
    EXPECT_EQ(filters.GetFirstTarget(), nullptr);
}

TEST_F(ImageFilterTest, ThreeFiltersPingPongThroughOneTemporary)
{
    AddFinal(3);
    filters.Prepare(false, false, 1);
    RenderTexture* first = filters.GetFirstTarget();
    // The destination comes from the same pool, so it counts as one of the four entries and stays
    // taken afterwards: the chain gives back its own textures, not the caller's.
    RenderTexture* destination = Pool().GetTempBuffer(64, 32, 0, 0, 0, 1, 1);
    filters.DoRender(destination, false, false, false, false);
    ASSERT_EQ(s_Calls.size(), 3u);
    // The path is first to temporary, temporary to first, then first to destination. A filter
    // never reads the texture it writes, and two textures are enough for the steps before the
    // last.
    RenderTexture* temporary = s_Calls[0].destination;
    ASSERT_NE(temporary, nullptr);
    EXPECT_NE(temporary, first);
    EXPECT_EQ(s_Calls[0].source, first);
    EXPECT_EQ(s_Calls[1].source, temporary);
    EXPECT_EQ(s_Calls[1].destination, first) << "back into the texture the chain started from";
    EXPECT_EQ(s_Calls[2].source, first);
    EXPECT_EQ(s_Calls[2].destination, destination);
    EXPECT_EQ(Pool().GetEntryCount(), 4u) << "first, second, the destination and one temporary";
    EXPECT_EQ(Pool().GetTakenCount(), 1u) << "only the caller's destination is still out";
    EXPECT_EQ(filters.GetLastTarget(), destination);
}

TEST_F(ImageFilterTest, AnHDRChainTurnsLDRAtItsSecondFilter)
{
    filters.AddImageFilter(Filter(1));
    // The third argument marks this filter as the one that turns the chain to LDR. Filter 1 still
    // writes HDR, while filters 2 and 3 write LDR temporaries and filter 4 writes the null
    // destination.
    filters.AddImageFilter(Filter(2, false, true));
    filters.AddImageFilter(Filter(3));
    filters.AddImageFilter(Filter(4));
    filters.Prepare(false, true, 1);
    RenderTexture* first = filters.GetFirstTarget();
    ASSERT_EQ(first->GetColorFormat(), 2) << "the device's default HDR format";
    filters.DoRender(nullptr, false, false, false, true);
    ASSERT_EQ(s_Calls.size(), 4u);
    RenderTexture* hdrTemporary = s_Calls[0].destination;
    EXPECT_EQ(hdrTemporary->GetColorFormat(), 2);
    EXPECT_EQ(s_Calls[1].source, hdrTemporary);
    EXPECT_EQ(s_Calls[1].destination->GetColorFormat(), 0) << "the LDR filter writes LDR";
    EXPECT_EQ(s_Calls[2].destination->GetColorFormat(), 0) << "and so does every later temporary";
    // Before filter 2: nothing free. Before filter 3: the first target (given back for the LDR
    // temporary) and the HDR texture filter 2 read.
    EXPECT_EQ(s_Calls[1].freeInPool, 1u);
    // One texture is free while filter 2 runs and two while filter 3 runs, so the chain gives
    // textures back as soon as it is done with them instead of holding all of them to the end.
    EXPECT_EQ(s_Calls[2].freeInPool, 2u);
    EXPECT_EQ(Pool().GetTakenCount(), 0u);
}

TEST_F(ImageFilterTest, OpaqueAndFinalPassesPickTheirTargets)
{
    filters.AddImageFilter(Filter(1, true));
    filters.AddImageFilter(Filter(2));
    filters.Prepare(false, false, 1);
    RenderTexture* first = filters.GetFirstTarget();
    RenderTexture* second = filters.GetSecondTarget();
    // After an opaque pass the scene is in the second target, so the final pass reads from there,
    // unless the scene was grabbed.
    EXPECT_EQ(filters.GetSourceAfterOpaque(false, false), second);
    EXPECT_EQ(filters.GetSourceAfterOpaque(false, true), first) << "a grabbed scene starts the final pass from the first target";
    // The third argument selects the opaque pass. It writes to the second target and not to the
    // destination handed in, and it must come before the final pass, which reads that target and
    // then gives both back.
    filters.DoRender(nullptr, false, true, false, false);
    filters.DoRender(nullptr, false, false, false, false);
    ASSERT_EQ(s_Calls.size(), 2u);
    EXPECT_EQ(s_Calls[0].source, first);
    EXPECT_EQ(s_Calls[0].destination, second);
    EXPECT_EQ(s_Calls[1].source, second);
    EXPECT_EQ(s_Calls[1].destination, nullptr);

    // Only final filters: the final pass starts from the first target.
    ImageFilters finalOnly;
    // A separate set of lists with its own targets. The record of calls keeps growing, so this
    // chain's only call is at index 2.
    finalOnly.AddImageFilter(Filter(3));
    finalOnly.Prepare(false, false, 1);
    RenderTexture* finalFirst = finalOnly.GetFirstTarget();
    finalOnly.DoRender(nullptr, false, false, false, false);
    ASSERT_EQ(s_Calls.size(), 3u);
    EXPECT_EQ(s_Calls[2].source, finalFirst);
}

TEST_F(ImageFilterTest, AListEmptiedByItsOwnCallbackKeepsTheRunningChain)
{
    s_Emptied = &filters;
    // The first filter removes all three, itself included, while the chain is running. Three calls
    // are still expected, so the running chain must not depend on the list it was started from;
    // the list itself is empty afterwards.
    filters.AddImageFilter(Filter(1, false, false, &EmptyingFilter));
    filters.AddImageFilter(Filter(2));
    filters.AddImageFilter(Filter(3));
    filters.Prepare(false, false, 1);
    filters.DoRender(nullptr, false, false, false, false);
    EXPECT_EQ(s_Calls.size(), 3u);
    EXPECT_TRUE(filters.IsEmpty());
    // The list belongs to the fixture and is gone after this test, so the global must not keep
    // pointing at it.
    s_Emptied = nullptr;
}

TEST_F(ImageFilterTest, BlitWithoutSourceGrabsTheCurrentCamerasRectangle)
{
    RenderTexture* destination = Pool().GetTempBuffer(100, 100, 0, 0, 0, 1, 1);
    // Inside the camera's 64 x 32 screen.
    cameraObject->SetScreenViewportRect(Rectf(5.4f, 6.0f, 50.0f, 20.0f));
    device.ClearCalls();
    Graphics::Blit(nullptr, destination);
    std::vector<GfxCall> grabs = device.CallsOf(kGfxOpGrabIntoRenderTexture);
    ASSERT_EQ(grabs.size(), 1u);
    EXPECT_EQ(grabs[0].Int(2), 5);
    EXPECT_EQ(grabs[0].Int(3), 6);
    EXPECT_EQ(grabs[0].Int(4), 50);
    EXPECT_EQ(grabs[0].Int(5), 20);

    // With no current camera there is no viewport to take the rectangle from, so the second blit
    // has to fall back on the destination.
    GetCameraRegistry().SetCurrentCamera(nullptr);
    device.ClearCalls();
    Graphics::Blit(nullptr, destination);
    grabs = device.CallsOf(kGfxOpGrabIntoRenderTexture);
    ASSERT_EQ(grabs.size(), 1u);
    EXPECT_EQ(grabs[0].Int(4), 100) << "without a camera: the destination's size";
    EXPECT_EQ(grabs[0].Int(5), 100);
}

TEST_F(ImageFilterTest, BlitMaterialDrawsEveryPassOrTheOneAsked)
{
    Material* material = Material::CreateMaterial(MakeShader("Test/Three", 3), 0);
    // The name is part of the logged message, so the text built below depends on it.
    material->SetName("Three");
    RenderTexture* source = Pool().GetTempBuffer(8, 8, 0, 0, 0, 1, 1);
    RenderTexture* destination = Pool().GetTempBuffer(8, 8, 0, 0, 0, 1, 1);
    const int32_t mainTex = FastPropertyName::FromString("_MainTex");
    struct Case
    {
        int pass;
        size_t quads;
    };
    // Pass -1 draws all three passes and 1 draws just that one. 3 is the first number past the end
    // and -2 is negative without being the "every pass" value; both draw nothing and log one line.
    for (const Case& c : {Case{-1, 3}, Case{1, 1}, Case{3, 0}, Case{-2, 0}})
    {
        device.ClearCalls();
        // Lines and calls are cleared for each case, so the counts below belong to this pass
        // number alone.
        LoggedLines().clear();
        Graphics::BlitMaterial(source, destination, material, c.pass, true, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
        EXPECT_EQ(Quads(), c.quads) << c.pass;
        EXPECT_EQ(RenderTexture::GetActive(0), destination) << "the destination is made active either way";
        // This holds for the invalid passes too, so the material never keeps a reference to the
        // source texture after a blit.
        EXPECT_EQ(material->GetTexture(mainTex), nullptr) << "\"_MainTex\" is reset";
        const std::string invalid =
            "Invalid pass number (" + std::to_string(c.pass) + ") for Graphics.Blit. Material=Three, npasses=3";
        EXPECT_EQ(CountLogged(invalid), c.quads == 0 ? 1 : 0) << c.pass;
    }
}

TEST_F(ImageFilterTest, ANegativeTexelHeightFlipsTheQuadVertically)
{
    // Blit draws with the shader of this name; without it nothing would be drawn and there would
    // be no coordinates to compare.
    MakeShader("Hidden/BlitCopy", 1);
    RenderTexture* source = Pool().GetTempBuffer(8, 8, 0, 0, 0, 1, 1);
    RenderTexture* destination = Pool().GetTempBuffer(8, 8, 0, 0, 0, 1, 1);
    ASSERT_GT(source->GetTexelSizeY(), 0.0f);
    device.ClearCalls();
    Graphics::Blit(source, destination);
    EXPECT_EQ(TexCoords(), (std::vector<std::vector<double>>{{0, 0}, {0, 1}, {1, 1}, {1, 0}}));

    // Whichever sign flag makes the height negative on a device whose targets need the flip.
    source->SetTexelSizeYSign(1);
    if (source->GetTexelSizeY() > 0.0f)
        source->SetTexelSizeYSign(0);
    ASSERT_LT(source->GetTexelSizeY(), 0.0f);
    device.ClearCalls();
    Graphics::Blit(source, destination);
    // Only v is turned round, 0 to 1 and 1 to 0, while u and the order of the corners stay: the
    // first corner goes from (0, 0) to (0, 1).
    EXPECT_EQ(TexCoords(), (std::vector<std::vector<double>>{{0, 1}, {0, 0}, {1, 0}, {1, 1}}));
}

TEST_F(ImageFilterTest, BlitWithoutTheCopyShaderSaysSoEachTime)
{
    RenderTexture* source = Pool().GetTempBuffer(8, 8, 0, 0, 0, 1, 1);
    // No copy shader is made in this test. The message is expected for both calls, unlike the one
    // about missing render textures, which is logged once.
    for (int i = 0; i < 2; ++i)
        Graphics::Blit(source, nullptr);
    EXPECT_EQ(CountLogged("Unable to use Blit. Shader is not yet initialized!"), 2);
    EXPECT_EQ(Quads(), 0u);
}

TEST_F(ImageFilterTest, TheImageEffectsHookFillsTheCamerasListsInComponentOrder)
{
    InstallImageEffectsHook();
    ASSERT_NE(GetIImageEffects(), nullptr);
    Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
    Camera* camera = NewObjectWithInstanceID<Camera>(kMemBaseObject);
    Palvo::Component* early = NewObjectWithInstanceID<Palvo::Component>(kMemBaseObject);
    Palvo::Component* late = NewObjectWithInstanceID<Palvo::Component>(kMemBaseObject);
    // The place in the game object becomes the component index: the camera is 0, early 1 and late
    // 2.
    go->AddComponentInternal(camera);
    go->AddComponentInternal(early);
    go->AddComponentInternal(late);
    // Registered in the other order: the lists follow the components' places.
    GetIImageEffects()->AddImageEffect(camera, ImageEffectRecord{late, &NoteFilter, false, false});
    GetIImageEffects()->AddImageEffect(camera, ImageEffectRecord{early, &NoteFilter, false, false});
    // The last flag makes this effect opaque, so early stands in both lists of the camera.
    GetIImageEffects()->AddImageEffect(camera, ImageEffectRecord{early, &NoteFilter, false, true});
    // The lists are the camera's render loop's, found by the camera's instance ID too.
    const ImageFilters& lists = *GetRenderLoopImageFilters(*camera->GetRenderLoop());
    EXPECT_EQ(FindCameraImageFilters(camera->GetInstanceID()), &lists);
    EXPECT_EQ(FindCameraImageFilters(early->GetInstanceID()), nullptr);
    ASSERT_EQ(lists.GetFinalFilters().size(), 2u);
    EXPECT_EQ(lists.GetFinalFilters()[0].component, early);
    EXPECT_EQ(lists.GetFinalFilters()[0].componentIndex, 1);
    EXPECT_EQ(lists.GetFinalFilters()[1].component, late);
    EXPECT_EQ(lists.GetFinalFilters()[1].componentIndex, 2);
    EXPECT_EQ(lists.GetOpaqueFilters().size(), 1u);
    // Another camera's lists stay apart; an object that is no camera is ignored.
    Camera* other = NewObjectWithInstanceID<Camera>(kMemBaseObject);
    // The target here is a plain component and not a camera, so neither the other camera's lists
    // nor the first one's may change.
    GetIImageEffects()->AddImageEffect(early, ImageEffectRecord{late, &NoteFilter, false, false});
    EXPECT_TRUE(GetRenderLoopImageFilters(*other->GetRenderLoop())->IsEmpty());
    EXPECT_EQ(lists.GetFinalFilters().size(), 2u);
    // Removal goes by camera and component, so one call takes early out of the final and the
    // opaque list and leaves late alone.
    GetIImageEffects()->RemoveImageEffect(camera, early);
    EXPECT_EQ(lists.GetFinalFilters().size(), 1u);
    EXPECT_TRUE(lists.GetOpaqueFilters().empty());
    // The hook is a global pointer, so it is taken out again and later tests start without it.
    UninstallImageEffectsHook();
    EXPECT_EQ(GetIImageEffects(), nullptr);
}

// Prepare runs twice to show that the second call stays silent. It leaves no first target, and
// DoRender then calls no filter and takes nothing from the pool. The capability is switched off
// inside the fresh process, so other tests keep theirs.
TEST_F(ImageFilterTest, WithoutRenderTexturesFiltersSayItOnceAndDoNothing)
{
    // Said once in a process: checked in a fresh one.
    PALVO_EXPECT_IN_FRESH_PROCESS({
        GetGraphicsCaps().hasRenderToTexture = false;
        AddFinal(1);
        filters.Prepare(false, false, 1);
        filters.Prepare(false, false, 1);
        EXPECT_EQ(CountLogged("can't use image filters (npot-RT are not supported or RT are disabled completely)"), 1);
        EXPECT_EQ(filters.GetFirstTarget(), nullptr);
        filters.DoRender(nullptr, false, false, false, false);
        EXPECT_TRUE(s_Calls.empty());
        EXPECT_EQ(Pool().GetEntryCount(), 0u);
    });
}
