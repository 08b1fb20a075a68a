/*
 * Tests assets whose bulk bytes lie in a resource image beside the serialized file.
 * ResourceImageWriter hands out a StreamingInfo (path, offset, size) for each piece, the asset
 * stores it, and loading through the persistent manager makes the streamed reader fetch the bytes.
 * The image must be on disk before the asset is loaded. The cases cover a good range, one past the
 * end, a path to another file and a missing image.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <vector>

#include "Runtime/BaseClasses/StreamingInfo.h"
#include "Tests/Serialize/PersistentManagerTestSupport.h"
#include "Tools/ContentLib/ResourceImageWriter.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// An asset whose bytes lie in its file's resource image: the object stores where, and the
// streamed reader of the file fetches them.
class ImageAsset : public NamedObject
{
    PALVO_DECLARE_CLASS(ImageAsset, NamedObject, 321)
    PALVO_DECLARE_TRANSFERS()
public:
    ImageAsset(int32_t label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    StreamingInfo m_Data;
    Bytes bytes;
    bool fromImage = false;

    // Each kind of transfer handles the name and the streaming info; only the streamed reader goes
    // on to fetch the bytes, so writing an asset does not touch the image.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.TransferStreamingInfo(m_Data, "m_Data");
        if constexpr (std::is_same_v<TransferFunction, StreamedReadTransfer>)
        {
            // Needs the size that was transferred just above. Zero-filling first means a failed
            // fetch leaves m_Data.size zeros, such as the 40 expected for the entry past the end.
            bytes.assign(m_Data.size, 0);
            fromImage = transfer.ReadResourceImageData(m_Data, bytes.data());
        }
    }
};

class ResourceImageTest : public PersistentManagerTest
{
protected:
    void RegisterTestClasses() override
    {
        PersistentManagerTest::RegisterTestClasses();
        RegisterClassIDFor<ImageAsset>();
    }
    ImageAsset* NewImageAsset(const char* name, const StreamingInfo& info)
    {
        ImageAsset* asset = NewObjectWithInstanceID<ImageAsset>(kMemBaseObject);
        asset->SetName(name);
        asset->m_Data = info;
        return asset;
    }
    // Turns file and local ID into an instance ID; converting the reference to a pointer on return
    // is what brings the object in.
    ImageAsset* Load(const std::string& file, int64_t local)
    {
        PPtr<ImageAsset> reference;
        reference.SetInstanceID(pm().LookupInstanceIDByPath(file, local));
        return reference;
    }
};

PALVO_IMPLEMENT_TRANSFERS(ImageAsset)
}

TEST_F(ResourceImageTest, ObjectsReadTheirBytesFromTheFilesResourceImage)
{
    ResourceImageWriter image("img.assets.resG");
    const Bytes first = {1, 2, 3, 4, 5};
    const Bytes second = {9, 8, 7};
    const StreamingInfo a = image.Add(first.data(), first.size());
    const StreamingInfo b = image.Add(second.data(), second.size());
    EXPECT_EQ(a.offset, 0u);
    // The first piece ends at 5, which rounds up to 16.
    EXPECT_EQ(b.offset, 16u) << "each piece starts at a multiple of 16";
    EXPECT_EQ(b.path, "img.assets.resG");
    // Runs from 16 to 56, while the real piece ends at 19.
    StreamingInfo pastTheEnd = b;
    pastTheEnd.size = 40;
    StreamingInfo otherFile = a;
    otherFile.path = "img.assets.streamed";
    ASSERT_TRUE(image.WriteToFile(data + "/img.assets.resG"));
    WriteFile("img.assets", {{NewImageAsset("first", a), 1},
                             {NewImageAsset("second", b), 2},
                             {NewImageAsset("past the end", pastTheEnd), 3},
                             {NewImageAsset("other file", otherFile), 4}});

    struct Case
    {
        int64_t local;
        bool fromImage;
        Bytes bytes;
        size_t errors;
    };
    const Case cases[] = {
        {1, true, first, 0},
        {2, true, second, 0},
        {3, false, Bytes(40, 0), 1},
        {4, false, Bytes(5, 0), 0},   // another file beside it is read by path later, never as an image
    };
    for (const Case& c : cases)
    {
        // Errors are counted per case, so lines from earlier loads must go.
        LoggedLines().clear();
        ImageAsset* asset = Load("img.assets", c.local);
        ASSERT_NE(asset, nullptr) << c.local;
        EXPECT_EQ(asset->fromImage, c.fromImage) << asset->GetName();
        EXPECT_EQ(asset->bytes, c.bytes) << asset->GetName();
        EXPECT_EQ(LoggedErrors().size(), c.errors) << asset->GetName();
        if (c.errors != 0)
        {
            EXPECT_EQ(LoggedErrors()[0],
                      "The file '" + data + "/img.assets.resG' is corrupted! Remove it and launch palvo again!\n[Position out of bounds!]");
        }
    }
}

TEST_F(ResourceImageTest, WithoutItsImageAnObjectReadsNoBytes)
{
    ResourceImageWriter image("lone.assets.resG");
    const Bytes bytes = {1, 2, 3};
    // The image hands out a valid location but is not written to disk. The asset then loads with
    // its streaming info intact and logs nothing, unlike a range outside an existing image.
    WriteFile("lone.assets", {{NewImageAsset("lone", image.Add(bytes.data(), bytes.size())), 1}});
    ImageAsset* asset = Load("lone.assets", 1);
    ASSERT_NE(asset, nullptr);
    EXPECT_FALSE(asset->fromImage);
    EXPECT_EQ(asset->m_Data.path, "lone.assets.resG");
    EXPECT_TRUE(LoggedErrors().empty());
}
