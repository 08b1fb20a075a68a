// The generated-texture cache: folder and file names, the file layout, reads that spare the kit,
// damaged files deleted and regenerated, files kept for textures that hold pixels.
#include "Tests/Substance/SubstanceKitTestSupport.h"

namespace
{
// A file that cannot be read gives an empty vector, the same as an empty file, so tests check the
// size or compare with known bytes before indexing the result.
std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::string text;
    if (!ReadStringFromFile(&text, path))
        return {};
    return std::vector<uint8_t>(text.begin(), text.end());
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes)
{
    WriteBytesToFile(bytes.data(), bytes.size(), path);
}

// The tests play a first load with Cached and Generate, then later loads with Reload and Generate.
// Reload copies materialInstanceID, so GetKitRuns adds up the runs of all loads of one material; a
// count that has not moved means the pixels came from the cache.
class SubstanceCacheTest : public SubstanceKitTest
{
protected:
    // A behaviour-4 record of "Stone" linked, hash 1, 171, 0, 255 and twelve zeros.
    ProceduralMaterialData& Cached(SubstanceArchiveData* archive, int32_t texture = 5001)
    {
        ProceduralMaterialData& record = Record(archive, texture, 4);
        const uint8_t hash[16] = {1, 171, 0, 255};
        std::memcpy(record.hash.bytes, hash, 16);
        std::vector<ProceduralMaterialData*> list = {&record};
        // Linking has to come before the first Generate, since ComputeMaterial renders from the
        // linked package.
        system->PackSubstances(list);
        return record;
    }
    // What a later load hands the system: the same material, cache not yet written this load.
    ProceduralMaterialData& Reload(const ProceduralMaterialData& from)
    {
        // The copy brings along the package and the UIDs of the linked record, which is why a
        // reloaded record can be generated without another PackSubstances.
        records.emplace_back(new ProceduralMaterialData(from));
        ProceduralMaterialData& record = *records.back();
        // Left set, the copied bit would say that this load has already written its files, and the
        // tests that expect a damaged or missing file to be written again rely on it being clear.
        record.flags &= ~kProceduralCacheWritten;
        for (SubstanceInput& input : record.inputs)
            input.flags |= kSubstanceInputMustApply;
        return record;
    }
    // The folder name is the sixteen hash bytes printed in decimal, without padding or separators:
    // 1, 171, 0, 255 and twelve zeros give 1 171 0 255 000000000000 run together.
    std::string Folder() { return JoinPath(JoinPath(GetBundleCacheRoot(), "Shared"), "11710255000000000000"); }
    std::string FileOf(uint32_t uid) { return Folder() + "/" + std::to_string(uid) + ".cache"; }
    // The bytes are copied out before Free, which releases the texture they live in. Sixteen bytes
    // are a 2 x 2 image of 4 bytes a pixel with one level; if the texture was not generated,
    // pixels ends up empty.
    bool Generate(ProceduralMaterialData& record, std::vector<uint8_t>* pixels = nullptr, int32_t texture = 5001)
    {
        SubstanceGeneratedOutputs outputs;
        const bool ok = system->ComputeMaterial(record, outputs);
        if (pixels != nullptr)
            *pixels = Pixels(outputs, texture, 16);
        Free(outputs);
        return ok;
    }
};

TEST_F(SubstanceCacheTest, FolderFileNamesAndTheWrittenLayout)
{
    ProceduralMaterialData& record = Cached(StoneArchive());
    EXPECT_EQ(SubstanceSystem::GetCacheFolderName(record), "11710255000000000000");
    EXPECT_EQ(SubstanceSystem::GetCacheFileName(record.outputs[0]), "2.cache");
    ASSERT_TRUE(Generate(record));
    EXPECT_NE(record.flags & kProceduralCacheWritten, 0u);
    const std::vector<uint8_t> file = ReadAll(FileOf(2));
    // The fixed header takes 20 bytes, and the checks below index as far as its end.
    ASSERT_GE(file.size(), 20u);
    // Signature, 2 x 2, kit format 0 with 4 bytes a pixel, 1 level, reserved; C; U = 16.
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 12), (std::vector<uint8_t>{0x01, 0x0D, 0x00, 0xF0, 2, 0, 2, 0, 0, 4, 1, 0}));
    // C is stored low byte first. The top byte is widened to uint32_t before the shift, because as
    // a promoted int a value of 128 or more would be shifted into the sign bit.
    const uint32_t c = file[12] | (file[13] << 8) | (file[14] << 16) | (uint32_t(file[15]) << 24);
    // C counts just the bytes after the header, so nothing may follow them in the file.
    EXPECT_EQ(file.size(), c + 20u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 16, file.begin() + 20), (std::vector<uint8_t>{16, 0, 0, 0}));
    int32_t time = 0;
    std::vector<std::string> names;
    ASSERT_TRUE(ReadBundleCacheInfoFile(Folder(), &time, &names));
    // The info file of the folder lists full paths, not bare file names.
    EXPECT_EQ(names, std::vector<std::string>{FileOf(2)});
}

TEST_F(SubstanceCacheTest, EveryOutputCachedSparesTheKitAndClearsMustApply)
{
    ProceduralMaterialData& record = Cached(StoneArchive());
    ASSERT_TRUE(Generate(record));
    ASSERT_EQ(system->GetKitRuns(record.materialInstanceID), 1);
    ProceduralMaterialData& later = Reload(record);
    // GetKitRuns counts for one material, while calls.runs counts every HandleRun, also those made
    // while a memory budget is set. Clearing both records here lets the test show that a full
    // cache hit does not even activate the package.
    calls.runs = 0;
    calls.hardware.clear();
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(Generate(later, &pixels));
    EXPECT_EQ(pixels, kStoneCheckerBytes);
    EXPECT_EQ(system->GetKitRuns(record.materialInstanceID), 1);
    EXPECT_EQ(calls.runs, 0);
    EXPECT_TRUE(calls.hardware.empty());
    // Reload marked the inputs as still to be applied. A cache hit has to clear that mark as a
    // render would, or the next generation would take the inputs as pending.
    for (const SubstanceInput& input : later.inputs)
        EXPECT_EQ(input.flags & kSubstanceInputMustApply, 0u);
    // A modified material neither reads nor writes.
    ProceduralMaterialData& modified = Reload(record);
    // The good file from the first generation is still on disk, so the second kit run below comes
    // from this flag and not from a missing file.
    modified.flags |= kProceduralModified;
    ASSERT_TRUE(Generate(modified));
    EXPECT_EQ(system->GetKitRuns(record.materialInstanceID), 2);
    EXPECT_EQ(modified.flags & kProceduralCacheWritten, 0u);
}

TEST_F(SubstanceCacheTest, DamagedFilesAreDeletedAndRegenerated)
{
    ProceduralMaterialData& record = Cached(StoneArchive());
    ASSERT_TRUE(Generate(record));
    const std::vector<uint8_t> good = ReadAll(FileOf(2));
    // One byte beyond the header makes sure that there is data to cut off and that the indexes
    // changed below exist.
    ASSERT_GE(good.size(), 21u);
    std::vector<std::vector<uint8_t>> damaged;
    damaged.emplace_back(good.begin(), good.end() - 1);  // truncated
    damaged.emplace_back(good.begin(), good.begin() + 10);  // no whole header
    std::vector<uint8_t> signature = good;
    signature[3] = 0xF1;
    damaged.push_back(signature);
    std::vector<uint8_t> past = good;
    past[12] = static_cast<uint8_t>(past[12] + 1);  // C past the end
    damaged.push_back(past);
    std::vector<uint8_t> size = good;
    size[16] = 64;  // U of a 4 x 4 image for a 2 x 2 description
    damaged.push_back(size);
    std::vector<uint8_t> wide = good;
    wide[4] = 0xFF;  // a 255 x 2 description for U = 16
    damaged.push_back(wide);
    std::vector<uint8_t> zero = good;
    std::memset(zero.data() + 16, 0, 4);
    damaged.push_back(zero);
    std::vector<uint8_t> longer = good;
    longer.push_back(0);  // one byte past C + 20
    damaged.push_back(longer);
    // A good read first: the reader's kept buffer then holds C bytes, so the damaged files no
    // longer than it are taken in one read before they are checked.
    ProceduralMaterialData& first = Reload(record);
    ASSERT_TRUE(Generate(first));
    ASSERT_EQ(system->GetKitRuns(record.materialInstanceID), 1);
    // Each damaged file must cost exactly one kit run, so the eight of them take the count from 1
    // to 9.
    int runs = 1;
    for (size_t i = 0; i < damaged.size(); ++i)
    {
        WriteAll(FileOf(2), damaged[i]);
        // A fresh copy for each round, with its written bit clear, lets the regenerated file be
        // stored again.
        ProceduralMaterialData& later = Reload(record);
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(Generate(later, &pixels)) << i;
        EXPECT_EQ(pixels, kStoneCheckerBytes) << i;
        // The macro evaluates its arguments once, so the increment happens once a round.
        EXPECT_EQ(system->GetKitRuns(record.materialInstanceID), ++runs) << i;
        // The rewritten file must match the first one byte for byte, which also leaves a good file
        // for the next round to overwrite.
        EXPECT_EQ(ReadAll(FileOf(2)), good) << i;
    }
}

TEST_F(SubstanceCacheTest, OneMissingFileIsTheOnlyOutputGeneratedAndWritten)
{
    ProceduralGraphs::AssemblyGraph graph = ProceduralGraphs::StoneGraph();
    ProceduralGraphs::AssemblyOutput second;
    second.uid = 20;
    second.width = 2;
    second.height = 2;
    graph.outputs.push_back(second);
    ProceduralMaterialData& record = Record(Archive(ProceduralGraphs::WriteAssembly({graph})), 5001, 4);
    // The same hash as in Cached, so Folder and FileOf still apply. Cached itself cannot be used,
    // since it links at once and the second output has to be added first.
    record.hash.bytes[0] = 1, record.hash.bytes[1] = 171, record.hash.bytes[3] = 255;
    SubstanceOutput output = record.outputs[0];
    output.textureInstanceID = 5002;
    output.textureUID = (uint64_t(20) << 32) | 20;
    record.outputs.push_back(output);
    // The first colour alters both outputs, so once Reload marks it as pending it concerns 2 as
    // well as 20; the cached file must still keep 2 from being selected.
    record.inputs[0].alteredTexturesUID = {2, 20};
    std::vector<ProceduralMaterialData*> list = {&record};
    system->PackSubstances(list);
    ASSERT_TRUE(Generate(record));
    const std::vector<uint8_t> first = ReadAll(FileOf(2));
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(FileExists(FileOf(20)));
    ASSERT_TRUE(DeleteFileOrDirectory(FileOf(20)));

    ProceduralMaterialData& later = Reload(record);
    calls.selected.clear();
    SubstanceGeneratedOutputs outputs;
    ASSERT_TRUE(system->ComputeMaterial(later, outputs));
    // Just the output without a file reaches the kit.
    EXPECT_EQ(calls.selected, std::vector<uint32_t>{SubstanceLowUID(later.outputs[1].textureUID)});
    // One result map mixes both sources: 5001 was read from its file, 5002 was rendered.
    EXPECT_EQ(Pixels(outputs, 5001, 16), kStoneCheckerBytes);
    EXPECT_EQ(Pixels(outputs, 5002, 16), kStoneCheckerBytes);
    Free(outputs);
    EXPECT_EQ(system->GetKitRuns(record.materialInstanceID), 2);
    EXPECT_TRUE(FileExists(FileOf(20)));
    EXPECT_EQ(ReadAll(FileOf(2)), first);
    std::vector<std::string> names;
    ASSERT_TRUE(ReadBundleCacheInfoFile(Folder(), nullptr, &names));
    // Writing one file must not drop the other from the list.
    EXPECT_EQ(names, (std::vector<std::string>{FileOf(2), FileOf(20)}));
}

TEST_F(SubstanceCacheTest, ExistingFileOfATextureWithPixelsIsLeftUntouched)
{
    ProceduralMaterialData& record = Cached(StoneArchive());
    // Nothing has been generated yet, so the folder is made by hand.
    CreateDirectoryRecursive(Folder());
    // Three bytes cannot even hold a header. That they survive shows that the texture state
    // decides, not what the file contains.
    const std::vector<uint8_t> other = {1, 2, 3};
    WriteAll(FileOf(2), other);
    SubstanceGeneratedTexture texture;
    texture.width = texture.height = 2;
    texture.mipCount = 1;
    std::vector<uint8_t> pixels(16, 0x55);
    // The vector owns these pixels, so this texture must not be passed to ReleasePixels.
    texture.pixels = pixels.data();
    std::string path;
    for (int32_t state : {kProceduralTextureGenerated, kProceduralTextureBaked})
    {
        record.outputs[0].textureState = state;
        // Leaving the file alone counts as success.
        EXPECT_TRUE(system->WriteCacheFile(record, path, Folder(), record.outputs[0], texture));
        EXPECT_EQ(ReadAll(FileOf(2)), other);
    }
    // A placeholder has no pixels of its own to fall back on, so the bad file is replaced by a
    // header with data after it.
    record.outputs[0].textureState = kProceduralTexturePlaceholder;
    EXPECT_TRUE(system->WriteCacheFile(record, path, Folder(), record.outputs[0], texture));
    EXPECT_EQ(ReadAll(FileOf(2)).size() > 20, true);
}
}  // namespace
