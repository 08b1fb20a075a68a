// Inputs, animation, clones and reloading of procedural materials.
#include <cmath>

#include "Tests/Substance/SubstanceTestSupport.h"

namespace
{
// Drives procedural materials through a substance system and a kit double, and checks what each
// step leaves behind in input values, flags, request queue, textures and device calls. A test
// builds a material, adds inputs to its list, changes them or triggers a load, clone or reload,
// and then compares the state. Requests are carried out by the system, so results such as a linked
// package or a generated texture are read after WaitForAll, while queued requests are inspected
// before it. The kit's counters run on through a test, so tests that expect new work compare
// against a count taken earlier.
class ProceduralMaterialTest : public SubstanceTest
{
protected:
    // The returned reference points into the material's own input list, so adding another input to
    // the same material may move it. Tests finish with one input before they add the next.
    SubstanceInput& AddInput(ProceduralMaterial* material, const char* name, int type, int internalType, uint32_t flags = 0, float minimum = 0,
                             float maximum = 0)
    {
        SubstanceInput input;
        input.name = name;
        input.type = type;
        input.internalType = internalType;
        input.flags = flags;
        input.minimum = minimum;
        input.maximum = maximum;
        material->GetInputs().push_back(input);
        return material->GetInputs().back();
    }
    static SubstanceValue Value(float a, float b = 0, float c = 0, float d = 0)
    {
        SubstanceValue value;
        value.scalar[0] = a;
        value.scalar[1] = b;
        value.scalar[2] = c;
        value.scalar[3] = d;
        return value;
    }
};

TEST_F(ProceduralMaterialTest, SetInputValueRoundsClampsAndMarks)
{
    struct Case
    {
        const char* what;
        int type, internalType;
        uint32_t flags;
        float minimum, maximum, given, stored;
    };
    // Rounding comes before clamping: 7.6 becomes 8 and is then cut to 5 under the clamp flag, but
    // stays 8 without it. The range is filled in for the unclamped rows too, which shows that
    // minimum and maximum count only when the flag is set. Floats skip the rounding, so 1.5 is
    // stored as it is.
    const Case cases[] = {
        {"integer clamped", 0, 4, kSubstanceInputClamp, 0, 5, 7.6f, 5},
        {"integer unclamped", 0, 4, 0, 0, 5, 7.6f, 8},
        {"integer below the range", 0, 4, kSubstanceInputClamp, 2, 5, -3.2f, 2},
        {"float clamped", 0, 0, kSubstanceInputClamp, 0, 1, 1.5f, 1},
        {"float unclamped", 0, 0, 0, 0, 1, 1.5f, 1.5f},
        {"float below the range", 0, 0, kSubstanceInputClamp, 0.25f, 1, 0.1f, 0.25f},
    };
    for (const Case& c : cases)
    {
        // A new material for each row keeps the changed bit of one row from satisfying the next.
        ProceduralMaterial* material = MakeMaterial(1, 0);
        SubstanceInput& input = AddInput(material, "x", c.type, c.internalType, c.flags, c.minimum, c.maximum);
        material->SetInputValue(input, Value(c.given));
        EXPECT_FLOAT_EQ(input.value.scalar[0], c.stored) << c.what;
        EXPECT_EQ(input.flags & kSubstanceInputChanged, kSubstanceInputChanged) << c.what;
    }

    // A two-component integer input rounds both and leaves the rest alone.
    ProceduralMaterial* material = MakeMaterial(1, 0);
    SubstanceInput& pair = AddInput(material, "p", 0, 8);
    // 1.4 goes down to 1 and the half in 2.5 goes up to 3, not to the even 2. The two 9s lie past
    // the input's components, so the stored zeros must survive.
    material->SetInputValue(pair, Value(1.4f, 2.5f, 9, 9));
    EXPECT_EQ(std::vector<float>(pair.value.scalar, pair.value.scalar + 4), (std::vector<float>{1, 3, 0, 0}));
}

TEST_F(ProceduralMaterialTest, ChangedAndModifiedBits)
{
    // Behavior 1 is the one that must not get the modified bit; 4 and 5 must get it for the same
    // change.
    for (int behavior : {1, 4, 5})
    {
        ProceduralMaterial* material = MakeMaterial(1, 0);
        material->SetLoadingBehavior(behavior);
        SubstanceInput& number = AddInput(material, "f", 0, 0);
        // Written straight into the input, past SetInputValue, so that the next call passes a
        // value equal to the stored one and must count as no change.
        number.value.scalar[0] = 0.5f;
        material->SetInputValue(number, Value(0.5f));
        EXPECT_EQ(number.flags & kSubstanceInputChanged, 0u);
        EXPECT_EQ(material->GetFlags() & kProceduralModified, 0u);

        material->SetInputValue(number, Value(0.75f));
        EXPECT_EQ(number.flags & kSubstanceInputChanged, kSubstanceInputChanged);
        // The changed bit belongs to the input and is set for each of the three behaviors, whereas
        // the modified bit belongs to the material and depends on the behavior.
        EXPECT_EQ((material->GetFlags() & kProceduralModified) != 0, behavior != 1) << behavior;
    }
    // A texture input is changed whatever it is given; an image kit type takes no floats.
    ProceduralMaterial* material = MakeMaterial(1, 0);
    SubstanceInput& texture = AddInput(material, "t", 8, 5);
    // The default value equals what the input already holds, so a plain comparison would find no
    // change here.
    material->SetInputValue(texture, SubstanceValue());
    EXPECT_EQ(texture.flags & kSubstanceInputChanged, kSubstanceInputChanged);
    SubstanceInput& image = AddInput(material, "i", 0, 5);
    // The refused 3 must leave both the value and the changed bit alone, so no work can follow
    // from it.
    material->SetInputValue(image, Value(3));
    EXPECT_EQ(image.value.scalar[0], 0.0f);
    EXPECT_EQ(image.flags & kSubstanceInputChanged, 0u);
}

TEST_F(ProceduralMaterialTest, EnumerationValueOutsideItsItemsBecomesTheFirst)
{
    ProceduralMaterial* material = MakeMaterial(1, 0);
    SubstanceInput& input = AddInput(material, "e", 7, 4);
    input.enumValues = {{3, "three"}, {6, "six"}};
    material->SetInputValue(input, Value(6));
    EXPECT_EQ(input.value.scalar[0], 6.0f);
    // 4 lies between the two item values 3 and 6 but matches neither, so the first item's value,
    // 3, is stored instead of 4.
    material->SetInputValue(input, Value(4));
    EXPECT_EQ(input.value.scalar[0], 3.0f);
}

TEST_F(ProceduralMaterialTest, RandomSeedOnABakingMaterialRelinks)
{
    ProceduralMaterial* material = MakeMaterial(1, 1, kProceduralBakeSystemInputs);
    // The first link has to finish before the input changes; otherwise there would be no package
    // whose removal could be seen.
    system->WaitForAll();
    ASSERT_NE(material->GetData().package, nullptr);
    AddInput(material, "$randomseed", 0, 4);
    // Taken after the first link, so the later comparison counts the relink alone.
    const int links = kit.links.load();
    material->SetInputValueByName("$randomseed", Value(7));
    // Setting a baked system input undoes the baking: the flag goes, the package linked with it is
    // dropped at once, and the archive data is there for the new link to start from.
    EXPECT_EQ(material->GetFlags() & kProceduralBakeSystemInputs, 0u);
    EXPECT_EQ(material->GetData().package, nullptr);
    EXPECT_NE(material->GetData().archiveData, nullptr);
    // Looked at before WaitForAll, which works the queue off. The single entry shows that one
    // input change asks for one relink.
    ASSERT_EQ(system->GetThreadQueue().Size(), 1u);
    EXPECT_EQ(system->GetThreadQueue()[0].kind, 8);
    system->WaitForAll();
    EXPECT_EQ(kit.links.load(), links + 1);
    EXPECT_NE(material->GetData().package, nullptr);
}

TEST_F(ProceduralMaterialTest, RelinkingABakedMaterialEnds)
{
    // Stored pixels are never linked: the request comes back once and stops there.
    ProceduralMaterial* material = MakeMaterial(1, 3, kProceduralBakeSystemInputs);
    AddInput(material, "$outputsize", 0, 8);
    material->SetInputValueByName("$outputsize", Value(8, 8));
    // The one request is the relink caused by the new output size.
    EXPECT_EQ(system->GetThreadQueue().Size(), 1u);
    system->WaitForAll();
    // An idle system shows that the request did not put itself back in the queue. The material
    // also stays unbroken, and its texture keeps the placeholder because nothing was computed.
    EXPECT_FALSE(system->IsBusy());
    EXPECT_EQ(kit.computes.load(), 0);
    EXPECT_FALSE(material->IsBroken());
    EXPECT_EQ(TextureOf(material)->GetState(), kProceduralTexturePlaceholder);
}

TEST_F(ProceduralMaterialTest, AnimationAtRate42And60FramesAsksEveryThirdFrame)
{
    // Has to come before the material is made, so that neither its creation nor the animation
    // reaches a system that would work on the requests.
    SetSubstanceSystem(nullptr);  // only the requests are counted
    ProceduralMaterial* material = MakeMaterial(1, 1, kProceduralAnimated);
    AddInput(material, "$time", 0, 0);
    std::vector<int> asked;
    for (int frame = 1; frame <= 12; ++frame)
    {
        // The count before and after the call tells whether this very frame asked for a
        // generation.
        const int before = material->GetPendingGenerations();
        material->UpdateAnimation(static_cast<float>(frame) / 60.0f);
        if (material->GetPendingGenerations() != before)
            asked.push_back(frame);
    }
    // Frames are 1/60 second apart, so requests come every 0.05 seconds: at 0.05, 0.10, 0.15 and
    // 0.20.
    EXPECT_EQ(asked, (std::vector<int>{3, 6, 9, 12}));
    EXPECT_FLOAT_EQ(material->FindInput("$time")->value.scalar[0], 12.0f / 60.0f);
    // Time going back asks at once.
    const int before = material->GetPendingGenerations();
    // The last time given was 12/60 = 0.2, so 0.1 is a step back. It asks on the first call
    // instead of waiting three frames.
    material->UpdateAnimation(0.1f);
    EXPECT_EQ(material->GetPendingGenerations(), before + 1);
    // Puts back the system that was taken away at the start, so the fixture ends with the one it
    // set up.
    SetSubstanceSystem(system);
}

TEST_F(ProceduralMaterialTest, AnimatedListHoldsEachMaterialOnceWhileItLives)
{
    ProceduralMaterial* material = MakeMaterial(1, 1, kProceduralAnimated);
    ProceduralMaterial* still = MakeMaterial(1);
    // Making the animated material has already registered it; the test has not yet called
    // RegisterAnimatedMaterial. The list holds instance IDs, not pointers.
    EXPECT_EQ(system->GetAnimatedMaterials(), std::vector<int32_t>{material->GetInstanceID()});
    // Neither call may add an entry: the first material is already listed, and the second was made
    // without the animated flag.
    system->RegisterAnimatedMaterial(*material);
    system->RegisterAnimatedMaterial(*still);
    EXPECT_EQ(system->GetAnimatedMaterials().size(), 1u);
    // Finishes outstanding work on the material before it is destroyed.
    system->WaitForAll();
    DestroyObjectLowLevel(material);
    // The entry of a destroyed material is gone after the next Update, which is where the test
    // looks for it.
    system->Update(false);
    EXPECT_TRUE(system->GetAnimatedMaterials().empty());
}

TEST_F(ProceduralMaterialTest, CloneSharesTexturesUntilItsFirstRebuild)
{
    ProceduralMaterial* source = MakeMaterial(2, 1, kProceduralBakeSystemInputs);
    system->WaitForAll();
    ProceduralMaterial* clone = source->Clone();
    EXPECT_EQ(clone->GetTextures(), source->GetTextures());
    // The mask compares three bits at once: the clone must have lost the baking flag and gained
    // the other two, which mark that its textures are still the source's.
    EXPECT_EQ(clone->GetFlags() & (kProceduralBakeSystemInputs | kProceduralKeepLink | kProceduralRecreateTextures),
              kProceduralKeepLink | kProceduralRecreateTextures);
    EXPECT_EQ(clone->GetData().archiveData, source->GetData().archiveData);

    // Here the shared references are replaced by textures of the clone's own.
    clone->RebuildTextures();
    system->WaitForAll();
    ASSERT_EQ(clone->GetTextures().size(), 2u);
    for (int k = 0; k < 2; ++k)
    {
        ProceduralTexture* own = TextureOf(clone, k);
        ASSERT_NE(own, nullptr);
        EXPECT_NE(own, TextureOf(source, k));
        EXPECT_EQ(own->GetMaterial(), clone);
        // The new texture remembers the ID of the one it was made from, while the source's texture
        // still belongs to the source, as checked below.
        EXPECT_EQ(own->GetSourceTextureID(), TextureOf(source, k)->GetTextureID());
        EXPECT_EQ(own->GetState(), kProceduralTextureGenerated);
        EXPECT_EQ(TextureOf(source, k)->GetMaterial(), source);
    }
    // Cleared by the rebuild, so a later one does not create the textures again.
    EXPECT_EQ(clone->GetFlags() & kProceduralRecreateTextures, 0u);
    EXPECT_EQ(clone->GetPendingGenerations(), 0);
}

TEST_F(ProceduralMaterialTest, RendererInstanceIsAClone)
{
    // The hook lets Material clone a procedural material through its base class. The static cast
    // holds because the test passes nothing but procedural materials to GetInstantiatedMaterial.
    Material::SetProceduralCloneHook([](Material& source) -> Material* { return static_cast<ProceduralMaterial&>(source).Clone(); });
    ProceduralMaterial* source = MakeMaterial(1);
    system->WaitForAll();
    Material* instance = Material::GetInstantiatedMaterial(source, 77, true);
    // The hook is static, so it is reset before the ASSERT lines, which could leave the test early
    // and let it leak into others.
    Material::SetProceduralCloneHook(nullptr);
    ASSERT_NE(instance, source);
    ASSERT_EQ(instance->GetClassID(), ProceduralMaterial::kClassID);
    EXPECT_STREQ(instance->GetName(), "M (Instance)");
    EXPECT_EQ(instance->GetOwnerRenderer(), 77);
    EXPECT_EQ(static_cast<ProceduralMaterial*>(instance)->GetTextures(), source->GetTextures());
    // A material already owned by renderer 77 comes back as it is, so asking twice does not clone
    // twice.
    EXPECT_EQ(Material::GetInstantiatedMaterial(instance, 77, true), instance);
}

TEST_F(ProceduralMaterialTest, ReloadAllUnloadsAndRegenerates)
{
    ProceduralMaterial* generated = MakeMaterial(1);
    ProceduralMaterial* waiting = MakeMaterial(1, 0);  // placeholder only: not reloaded
    system->WaitForAll();
    const int computes = kit.computes.load();
    // Drops the calls made while loading, so the deletion counted below comes from the reload.
    device.ClearCalls();
    ProceduralMaterial::ReloadAll(true, true);
    // One deletion and one more compute for two materials: the waiting one is passed over. No
    // WaitForAll is needed, since ReloadAll returns with the system idle.
    EXPECT_EQ(device.CallsOf(kGfxOpDeleteTexture).size(), 1u);
    EXPECT_EQ(kit.computes.load(), computes + 1);
    EXPECT_EQ(TextureOf(generated)->GetState(), kProceduralTextureGenerated);
    EXPECT_EQ(TextureOf(waiting)->GetState(), kProceduralTexturePlaceholder);
    EXPECT_FALSE(system->IsBusy());

    // Unload alone leaves the device textures gone.
    ProceduralMaterial::ReloadAll(true, false);
    EXPECT_EQ(TextureOf(generated)->GetState(), kProceduralTextureNone);
}

TEST_F(ProceduralMaterialTest, MissingArchiveOrTextureBreaks)
{
    ProceduralMaterial* noTextures = MakeMaterial(0);
    EXPECT_TRUE(noTextures->IsBroken());

    ProceduralMaterial* material = MakeMaterial(2, 1, 0, false);
    // The texture disappears before the test calls OnAfterLoad, so the load meets a reference to
    // an object that no longer exists.
    DestroyObjectLowLevel(TextureOf(material, 1));
    material->OnAfterLoad(0);
    EXPECT_TRUE(material->IsBroken());
    // The dead reference is reset to 0 instead of being kept, and no generation is asked for
    // although the first texture is still there.
    EXPECT_EQ(material->GetTextures()[1].GetInstanceID(), 0);
    EXPECT_EQ(material->GetPendingGenerations(), 0);

    for (int behavior : {1, 3})
    {
        ProceduralMaterial* orphan = MakeMaterial(1, behavior, 0, false);
        DestroyObjectLowLevel(static_cast<SubstanceArchive*>(orphan->GetArchive()));
        orphan->OnAfterLoad(0);
        // Behavior 3 works from stored pixels and so can do without an archive; behavior 1 cannot.
        // The dead archive reference is reset in both cases.
        EXPECT_EQ(orphan->IsBroken(), behavior != 3) << behavior;
        EXPECT_EQ(orphan->GetArchive().GetInstanceID(), 0);
    }
    system->WaitForAll();
}
}  // namespace
