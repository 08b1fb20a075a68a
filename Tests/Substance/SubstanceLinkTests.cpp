// Package linking and texture generation with the procedural-graph kit: pushes, UID clashes, kept
// links, baked system inputs, skipped and failing materials, inputs, outputs, runs and budgets.
#include "Tests/Substance/SubstanceKitTestSupport.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
std::vector<ProceduralMaterialData*> List(std::initializer_list<ProceduralMaterialData*> records)
{
    return std::vector<ProceduralMaterialData*>(records);
}

class SubstanceLinkTest : public SubstanceKitTest
{
};

TEST_F(SubstanceLinkTest, TwoMaterialsOnOnePrototypePushTwiceAndTheSecondGetsNewUIDs)
{
    SubstanceArchiveData* archive = StoneArchive();
    ProceduralMaterialData& first = Record(archive, 5001);
    ProceduralMaterialData& second = Record(archive, 5002);
    std::vector<ProceduralMaterialData*> list = List({&first, &second});
    system->PackSubstances(list);
    EXPECT_TRUE(LoggedErrors().empty()) << LoggedErrors()[0];
    // The shared archive is pushed once for each material, because each needs inputs and outputs
    // of its own in the linked package.
    EXPECT_EQ(calls.pushes, 2);
    ASSERT_NE(first.package, nullptr);
    EXPECT_EQ(first.package, second.package);
    EXPECT_EQ(first.package->linkedMaterials.load(), 2);
    EXPECT_NE(first.flags & kProceduralLinked, 0u);
    EXPECT_NE(second.flags & kProceduralLinked, 0u);
    // First push: 2, 3, 4; the first's formatted output takes 5; the clash renumbers the second's
    // from 6 on: output 6, inputs 7 and 8.
    EXPECT_EQ(first.outputs[0].selectionUID, 2u);
    EXPECT_EQ(second.outputs[0].selectionUID, 6u);
    EXPECT_EQ(first.inputs[0].currentIdentifier, 3u);
    EXPECT_EQ(first.inputs[1].currentIdentifier, 4u);
    EXPECT_EQ(second.inputs[0].currentIdentifier, 7u);
    EXPECT_EQ(second.inputs[1].currentIdentifier, 8u);
    // Indexes run through the whole package: the first material's inputs hold 0 and 1, so the
    // second's begin at 2.
    EXPECT_EQ(second.inputs[0].internalIndex, 2u);
    // Both records started with the same UID, and their textures could not be told apart if
    // linking left it so.
    EXPECT_NE(first.outputs[0].textureUID, second.outputs[0].textureUID);
    // The pushed mark and the prototype list serve a single link and are cleared after it, so that
    // the next one starts from nothing.
    EXPECT_FALSE(archive->pushed);
    EXPECT_TRUE(archive->prototypes.empty());

    // Each renders its own checker; the second with its own colours.
    second.inputs[0].value.scalar[1] = 0;
    SubstanceGeneratedOutputs a, b;
    ASSERT_TRUE(system->ComputeMaterial(first, a));
    ASSERT_TRUE(system->ComputeMaterial(second, b));
    EXPECT_EQ(Pixels(a, 5001, 16), kStoneCheckerBytes);
    // The second's A is now (1, 0, 0), so its first pixel is red. The first still shows the plain
    // checker, which proves that the inputs are not shared.
    EXPECT_EQ(Pixels(b, 5002, 4), (std::vector<uint8_t>{0xFF, 0x00, 0x00, 0xFF}));
    Free(a);
    Free(b);
}

TEST_F(SubstanceLinkTest, UnknownIdentifiersAreLearntFromALinkOfTheAssemblyAlone)
{
    ProceduralMaterialData& record = Record(StoneArchive());
    // An identifier of 0 means that it is not known yet.
    record.inputs[0].internalIdentifier = 0;
    record.inputs[1].internalIdentifier = 0;
    std::vector<ProceduralMaterialData*> list = List({&record});
    system->PackSubstances(list);
    EXPECT_TRUE(LoggedErrors().empty());
    // One push is for the link that reads the identifiers, the other for the link that is kept,
    // although there is just one material.
    EXPECT_EQ(calls.pushes, 2);
    // The indexes 0 and 1 were given, and through them the inputs find the identifiers 3 and 4 of
    // the graph.
    EXPECT_EQ(record.inputs[0].internalIdentifier, 3u);
    EXPECT_EQ(record.inputs[1].internalIdentifier, 4u);
    EXPECT_NE(record.flags & kProceduralLinked, 0u);
}

TEST_F(SubstanceLinkTest, KeptLinkInTheArchiveIsUsedWithoutLinkingAndNotFreedWithThePackage)
{
    SubstanceArchiveData* archive = StoneArchive();
    ProceduralMaterialData& first = Record(archive, 5001, 1, kProceduralKeepLink);
    std::vector<ProceduralMaterialData*> list = List({&first});
    system->PackSubstances(list);
    ASSERT_EQ(calls.links, 1);
    ASSERT_TRUE(archive->HasLinkedData("Stone"));
    // The address is kept to show below that packages use the archive's bytes in place and not a
    // copy.
    const uint8_t* kept = archive->GetLinkedData("Stone")->data();
    EXPECT_EQ(first.package->linkedData, kept);
    // This mark stops the package from freeing bytes that later packages still need.
    EXPECT_TRUE(first.package->dataOwnedByArchive);

    ProceduralMaterialData& again = Record(archive, 5002, 1, kProceduralKeepLink);
    list = List({&again});
    system->PackSubstances(list);
    // The count stays at 1: the second record gets a package of its own, built on the bytes
    // already linked.
    EXPECT_EQ(calls.links, 1);
    ASSERT_NE(again.package, nullptr);
    EXPECT_EQ(again.package->linkedData, kept);
    EXPECT_TRUE(again.package->dataOwnedByArchive);
    // Both packages go; the archive's bytes stay and still link a third time.
    records.clear();
    ASSERT_TRUE(archive->HasLinkedData("Stone"));
    ProceduralMaterialData& third = Record(archive, 5003, 1, kProceduralKeepLink);
    list = List({&third});
    system->PackSubstances(list);
    SubstanceGeneratedOutputs outputs;
    // Rendering is the real check here, since it needs the bytes to have outlived both packages.
    ASSERT_TRUE(system->ComputeMaterial(third, outputs));
    EXPECT_EQ(Pixels(outputs, 5003, 16), kStoneCheckerBytes);
    Free(outputs);
}

TEST_F(SubstanceLinkTest, BakedSystemInputsAreConstantsAndNotMissing)
{
    ProceduralGraphs::AssemblyGraph graph = ProceduralGraphs::StoneGraph();
    ProceduralGraphs::AssemblyInput size;
    size.uid = 8;
    size.type = 8;
    size.name = "$outputsize";
    ProceduralGraphs::AssemblyInput seed;
    // Size and seed are added to the graph after its two colours, so their indexes are 2 and 3.
    seed.uid = 9;
    seed.type = 4;
    seed.name = "$randomseed";
    graph.inputs.push_back(size);
    graph.inputs.push_back(seed);
    ProceduralMaterialData& record = Record(Archive(ProceduralGraphs::WriteAssembly({graph})), 5001, 1, kProceduralBakeSystemInputs);
    SubstanceInput outputSize;
    outputSize.name = "$outputsize";
    outputSize.internalType = 8;
    outputSize.internalIndex = 2;
    outputSize.internalIdentifier = 8;
    outputSize.value.scalar[0] = 2.9f;  // truncated: 2, a side of 4
    // The size is given as powers of two: the 1 here stands for a side of 2, which with the 4
    // above gives the 4 x 2 texture checked below.
    outputSize.value.scalar[1] = 1;
    // A copy, so the seed also starts from 2.9 and 1; only name, type, index and identifier
    // differ.
    SubstanceInput randomSeed = outputSize;
    randomSeed.name = "$randomseed";
    randomSeed.internalType = 4;
    randomSeed.internalIndex = 3;
    randomSeed.internalIdentifier = 9;
    record.inputs.push_back(outputSize);
    record.inputs.push_back(randomSeed);
    std::vector<ProceduralMaterialData*> list = List({&record});
    system->PackSubstances(list);
    EXPECT_TRUE(LoggedErrors().empty());
    EXPECT_EQ(record.flags & kProceduralBroken, 0u);
    // Baking passes the two system inputs to the linker in record order and leaves the colours
    // alone.
    EXPECT_EQ(calls.constants, (std::vector<uint32_t>{8, 9}));
    // A baked input no longer exists in the linked package. This index marks it as absent on
    // purpose, so that it is not reported as missing.
    EXPECT_EQ(record.inputs[2].internalIndex, 0xFFFFFFFFu);
    EXPECT_EQ(record.inputs[3].internalIndex, 0xFFFFFFFFu);
    SubstanceGeneratedOutputs outputs;
    ASSERT_TRUE(system->ComputeMaterial(record, outputs));
    EXPECT_EQ(outputs[5001].width, 4);
    EXPECT_EQ(outputs[5001].height, 2);
    Free(outputs);

    // Without the bake bit the same inputs are looked for and missing.
    ProceduralMaterialData& plain = Record(Archive(ProceduralGraphs::WriteAssembly({graph})), 5002);
    plain.inputs.push_back(outputSize);
    // No input of the graph has the identifier 77, so the search must fail.
    plain.inputs.back().internalIdentifier = 77;
    list = List({&plain});
    system->PackSubstances(list);
    // One input that cannot be found breaks the whole record.
    EXPECT_NE(plain.flags & kProceduralBroken, 0u);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Failed to pack substances (SubstanceInputDesc)"});
}

TEST_F(SubstanceLinkTest, BehaviourThreeIsSkippedAndAFailingSelectionDropsOnlyItsMaterial)
{
    SubstanceArchiveData* archive = StoneArchive();
    ProceduralMaterialData& stored = Record(archive, 5001, 3);
    ProceduralMaterialData& kept = Record(archive, 5002);
    ProceduralMaterialData& dropped = Record(archive, 5003);
    // The stored material is not pushed and uses up no UIDs, so the numbers are those of a link
    // with just the other two.
    calls.refusedSelection = 6;  // the renumbered output of the second push (5 is the first's format)
    std::vector<ProceduralMaterialData*> list = List({&stored, &kept, &dropped});
    system->PackSubstances(list);
    // Behaviour 3 is passed over without counting as a failure: neither bit is set.
    EXPECT_EQ(stored.flags & (kProceduralBroken | kProceduralLinked), 0u);
    EXPECT_EQ(stored.package, nullptr);
    EXPECT_NE(kept.flags & kProceduralLinked, 0u);
    EXPECT_NE(dropped.flags & kProceduralBroken, 0u);
    EXPECT_EQ(dropped.package, nullptr);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Failed to pack substance (Substance_Linker_Select_Select, 4)"});
    // The dropped material must not remain in the count, which says how many materials still use
    // the package.
    EXPECT_EQ(kept.package->linkedMaterials.load(), 1);
}

// Upload format 34 is kit format 11 (ETC1): one 8-byte block for the 2 x 2 output. 32 is kit
// format 7, which the kit refuses (error 8).
TEST_F(SubstanceLinkTest, EtcUploadFormatGeneratesOneBlockAndPvrtcIsRefused)
{
    SubstanceArchiveData* archive = StoneArchive();
    ProceduralMaterialData& etc = Record(archive, 5001);
    etc.outputs[0].uploadFormat = kTexFormatETC_RGB4;
    ProceduralMaterialData& pvrtc = Record(archive, 5002);
    pvrtc.outputs[0].uploadFormat = kTexFormatPVRTC_RGB4;
    std::vector<ProceduralMaterialData*> list = List({&etc, &pvrtc});
    system->PackSubstances(list);
    EXPECT_NE(pvrtc.flags & kProceduralBroken, 0u);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Failed to pack substance (ShuffleOutputs, 8)"});
    // The refused format takes down only its own record; the other in the same list still links
    // and renders.
    ASSERT_NE(etc.flags & kProceduralLinked, 0u);
    SubstanceGeneratedOutputs outputs;
    ASSERT_TRUE(system->ComputeMaterial(etc, outputs));
    ASSERT_EQ(outputs.count(5001), 1u);
    const SubstanceGeneratedTexture& texture = outputs[5001];
    EXPECT_NE(texture.pixels, nullptr);
    EXPECT_EQ(texture.width, 2);
    EXPECT_EQ(texture.height, 2);
    // The kit format is followed by the size of its unit: 8 bytes a block here, against 4 bytes a
    // pixel for format 0.
    EXPECT_EQ(texture.format[0], 11);
    EXPECT_EQ(texture.format[1], 8);
    // ETC works in blocks of 4 x 4 pixels, so a 2 x 2 image is rounded up to one whole block.
    EXPECT_EQ(CalculateImageMipMapSize(2, 2, kTexFormatETC_RGB4, 1), 8);
    Free(outputs);
}

TEST_F(SubstanceLinkTest, RefusedContextAndDamagedAssembliesBreakTheirRecords)
{
    const std::vector<uint8_t> good = ProceduralGraphs::WriteAssembly({ProceduralGraphs::StoneGraph()});
    // Two cuts: one leaves just the first 30 bytes, the other lacks only the last byte, so a
    // nearly whole assembly is tested too.
    std::vector<std::vector<uint8_t>> damaged = {std::vector<uint8_t>(good.begin(), good.begin() + 30), std::vector<uint8_t>(good.begin(), good.end() - 1)};
    std::vector<uint8_t> count = good;
    count[5] = 0x40;  // graph count past the end
    damaged.push_back(count);
    std::vector<uint8_t> flipped = good;
    flipped[8] ^= 0x80;  // the graph's offset
    damaged.push_back(flipped);
    for (const std::vector<uint8_t>& bytes : damaged)
    {
        // The whole list of errors is compared with a single message, so lines from the round
        // before have to go.
        LoggedLines().clear();
        ProceduralMaterialData& record = Record(Archive(bytes));
        // Without inputs on the record, the one message expected can only concern the assembly and
        // not an input that was not found.
        record.inputs.clear();
        std::vector<ProceduralMaterialData*> list = List({&record});
        system->PackSubstances(list);
        EXPECT_NE(record.flags & kProceduralBroken, 0u);
        EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)"});
        // A failed push must not leave the archive marked as pushed, or a later link could take it
        // as done.
        EXPECT_FALSE(record.archiveData->pushed);
    }
    LoggedLines().clear();
    // The assembly is good this time, so the failure comes from the context alone. The switch
    // stays on for the rest of the test.
    calls.refuseContext = true;
    ProceduralMaterialData& record = Record(StoneArchive());
    std::vector<ProceduralMaterialData*> list = List({&record});
    system->PackSubstances(list);
    EXPECT_NE(record.flags & kProceduralBroken, 0u);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Failed to initialize substance linker"});
}

TEST_F(SubstanceLinkTest, ReadableRunsEveryTimeAndUnchangedDoesNotRun)
{
    ProceduralMaterialData& readable = Record(StoneArchive(), 5001, 1, kProceduralReadable);
    ProceduralMaterialData& plain = Record(StoneArchive(), 5002);
    std::vector<ProceduralMaterialData*> list = List({&readable, &plain});
    system->PackSubstances(list);
    SubstanceGeneratedOutputs outputs;
    // In the second round the output already holds pixels and no input is pending, yet the
    // readable material runs again.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(system->ComputeMaterial(readable, outputs));
        EXPECT_EQ(Pixels(outputs, 5001, 16), kStoneCheckerBytes);
        Free(outputs);
        // The output holds pixels now, nothing changed: not run.
        readable.outputs[0].hasData = true;
    }
    EXPECT_EQ(system->GetKitRuns(readable.materialInstanceID), 2);
    // A run clears the pending mark, so it cannot be what caused the second run.
    EXPECT_EQ(readable.inputs[0].flags & kSubstanceInputMustApply, 0u);

    EXPECT_TRUE(system->ComputeMaterial(plain, outputs));
    Free(outputs);
    plain.outputs[0].hasData = true;
    // False here means that there was nothing to generate; no error is involved and the map stays
    // empty.
    EXPECT_FALSE(system->ComputeMaterial(plain, outputs));
    EXPECT_TRUE(outputs.empty());
    EXPECT_EQ(system->GetKitRuns(plain.materialInstanceID), 1);
}

TEST_F(SubstanceLinkTest, UnsupportedInputTypeIsPostedAndItsOutputsStillRender)
{
    ProceduralMaterialData& record = Record(StoneArchive());
    std::vector<ProceduralMaterialData*> list = List({&record});
    system->PackSubstances(list);
    // The output holds pixels and the other colour is not pending, so the input changed below is
    // the only reason left to render.
    record.outputs[0].hasData = true;
    record.inputs[1].flags = 0;
    // The type is changed after linking, so the link succeeds and the generation is the first to
    // meet it.
    record.inputs[0].internalType = 6;
    record.inputs[0].flags = kSubstanceInputChanged;
    calls.selected.clear();
    SubstanceGeneratedOutputs outputs;
    ASSERT_TRUE(system->ComputeMaterial(record, outputs));
    const std::vector<std::pair<std::string, int32_t>> errors = PostedErrors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].first, "Unsupported substance input type");
    EXPECT_EQ(errors[0].second, 0);
    // The output is selected because the changed input alters it, although the value itself could
    // not be applied.
    EXPECT_EQ(calls.selected, std::vector<uint32_t>{SubstanceLowUID(record.outputs[0].textureUID)});
    EXPECT_EQ(outputs.count(5001), 1u);
    Free(outputs);
    // Update takes the posted errors off the queue, so the next check sees only new ones.
    system->Update(false);

    // An image input past the record's images: posted at every generation, though nothing changed
    // and nothing runs.
    record.inputs[0].internalType = 5;
    // With no flag set and pixels present there is nothing to run, so the error must come from
    // checking the image itself.
    record.inputs[0].flags = 0;
    EXPECT_FALSE(system->ComputeMaterial(record, outputs));
    Free(outputs);
    ASSERT_FALSE(PostedErrors().empty());
    EXPECT_EQ(PostedErrors()[0].first, "Failed to apply substance input image");
    system->Update(false);
}

TEST_F(SubstanceLinkTest, ProcessorCodesAndBudgets)
{
    struct Case
    {
        int32_t usage;
        int processors;
        int selected;
    };
    // Usage 2 takes half of the processors, rounded down but at least one: 6 and 7 give 3, 1 gives
    // 1. Usage 1 takes one whatever the count, and usage 0 takes all 32 entries.
    for (const Case& c : {Case{2, 6, 3}, Case{2, 1, 1}, Case{1, 6, 1}, Case{0, 6, 32}, Case{2, 7, 3}})
    {
        uint8_t record[112];
        SubstanceSystem::FillHardwareResources(record, c.usage, c.processors, 5);
        // There is one byte for each processor from byte 4 to byte 35: 9 where it may be used, 1
        // where it may not.
        for (int p = 0; p < 32; ++p)
            EXPECT_EQ(record[4 + p], p < c.selected ? 9 : 1) << c.usage << " " << c.processors << " " << p;
        // Samples from the bytes around the processor codes and the budget, which must be zero.
        // ORing them checks them in one go, since a single set bit would show.
        EXPECT_EQ(record[0] | record[1] | record[2] | record[3] | record[36] | record[71] | record[80] | record[111], 0);
        // The budget is 8 bytes long from byte 72, low byte first, so the 5 passed above lands
        // here and byte 80 is the first one after it.
        EXPECT_EQ(record[72], 5);
    }
    // Indexes 0 to 2 are 64, 128 and 256 MiB; 3 and 4 give the special values 0 and 1.
    EXPECT_EQ(SubstanceSystem::GetMemoryBudget(0), 67108864u);
    EXPECT_EQ(SubstanceSystem::GetMemoryBudget(1), 134217728u);
    EXPECT_EQ(SubstanceSystem::GetMemoryBudget(2), 268435456u);
    EXPECT_EQ(SubstanceSystem::GetMemoryBudget(3), 0u);
    EXPECT_EQ(SubstanceSystem::GetMemoryBudget(4), 1u);

    ProceduralMaterialData& record = Record(StoneArchive());
    std::vector<ProceduralMaterialData*> list = List({&record});
    system->PackSubstances(list);
    // A reference into the record's package, so the indexes set below are the ones that the system
    // reads.
    SubstanceLinkedPackage& package = *record.package;
    auto budgetOf = [](const std::array<uint8_t, 112>& r) {
        uint64_t v;
        // The bytes are copied out because a byte array need not be aligned for a 64-bit read.
        std::memcpy(&v, r.data() + 72, 8);
        return v;
    };
    package.budgetIndex = 4;  // 1 byte, used as 64 MiB
    system->SetMemoryBudget(package, true, false);
    system->SetMemoryBudget(package, false, false);  // release index 4: 1 byte
    package.budgetIndex = 1;
    system->SetMemoryBudget(package, true, true);  // raised to 2 first, not run
    ASSERT_EQ(calls.hardware.size(), 3u);
    EXPECT_EQ(budgetOf(calls.hardware[0]), 67108864u);
    EXPECT_EQ(budgetOf(calls.hardware[1]), 1u);
    EXPECT_EQ(budgetOf(calls.hardware[2]), 268435456u);
    // Linking ran nothing and the third call asked for no run, so two of the three budget calls
    // remain.
    EXPECT_EQ(calls.runs, 2);

    // Activating the active package sets its working budget again and runs it once.
    package.budgetIndex = 0;
    calls.hardware.clear();
    calls.runs = 0;
    system->ActivatePackage(package);
    system->ActivatePackage(package);
    EXPECT_EQ(system->GetActivePackage(), &package);
    // Activating twice gives two budget records and two runs: the second call is not skipped
    // although the package is already active.
    ASSERT_EQ(calls.hardware.size(), 2u);
    EXPECT_EQ(budgetOf(calls.hardware[1]), 67108864u);
    EXPECT_EQ(calls.runs, 2);
    EXPECT_TRUE(LoggedErrors().empty());
}
}  // namespace
