#include <gtest/gtest.h>

#include <zlib.h>

#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Tests/WebRequest/WebRequestTestSupport.h"
#include "Tools/palvo-content/Commands.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
typedef LoopbackHttpServer::Request Request;
typedef LoopbackHttpServer::Reply Reply;

// The content builder's props bundle, served over loopback.
class BundleDownloadTest : public WebRequestTest
{
protected:
    void SetUp() override
    {
        WebRequestTest::SetUp();
        ASSERT_TRUE(BuildBundle(root, false, {}));
        ReadStringFromFile(&props, JoinPath(data, kPropsBundlePath));
        ASSERT_FALSE(props.empty());
        BuildSettings* build = NewObjectWithInstanceID<BuildSettings>(kMemBaseObject);
        FillBundleClassHashes(*build);
        SetManagerByIndex(kBuildSettings, build);
    }
    void TearDown() override
    {
        SetManagerByIndex(kBuildSettings, nullptr);
        WebRequestTest::TearDown();
    }

    // The uncompressed data space of the props archive, as the CRC covers it.
    uint32_t PropsCRC()
    {
        ArchiveStorageReader* reader = PALVO_NEW(ArchiveStorageReader, kMemFile);
        EXPECT_EQ(reader->Open(JoinPath(data, kPropsBundlePath).c_str()), 0);
        std::vector<uint8_t> bytes(reader->GetUncompressedTotal());
        uint64_t read = 0;
        EXPECT_TRUE(reader->Read(0, bytes.size(), bytes.data(), &read));
        reader->Release();
        return static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
    }

    static Hash128 Version(uint64_t n)
    {
        Hash128 hash;
        hash.SetHalves(n, 0);
        return hash;
    }

    // The cache entries (40-digit names) under "Shared".
    std::vector<std::string> Entries()
    {
        std::vector<std::string> entries;
        for (const std::string& item : folder.Contents(folder.shared))
            if (item.size() == 40)
                entries.push_back(item);
        return entries;
    }

    std::string props;
};

TEST_F(BundleDownloadTest, AStreamedLoadCachesTheBundleAndTheSameVersionLoadsFromTheCache)
{
    LoopbackHttpServer server([&](const Request&, Reply& reply) { reply.Respond(200, "OK", {}, props); });
    const std::string url = server.Url("/bundles/props?session=1");
    struct Step
    {
        uint64_t version;
        int requests;   // the server's count afterwards
        size_t entries;
    };
    const Step steps[] = {{1, 1, 1}, {1, 1, 1}, {2, 2, 2}, {2, 2, 2}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.version);
        WWW* www = WWW::Create(url.c_str(), nullptr, 0, {}, true, Version(step.version), PropsCRC());
        Finish(*www);
        EXPECT_EQ(www->GetError(), nullptr) << www->GetError();
        EXPECT_EQ(server.RequestCount(), step.requests);
        EXPECT_TRUE(www->IsCached());
        AssetBundle* bundle = BundleOf(*www);
        ASSERT_NE(bundle, nullptr) << ResultOf(*www);
        EXPECT_EQ(GetAssetBundleManager().FindBundleByName("props"), bundle);
        Object* crate = bundle->LoadAsset("crate", AssetTypeFilter{Palvo::GameObject::kClassID});
        ASSERT_NE(crate, nullptr);
        EXPECT_STREQ(crate->GetName(), "Crate");
        const std::string entry = BundleCache::GetEntryName(url, Version(step.version));
        EXPECT_EQ(ReadText(JoinPath(JoinPath(folder.shared, entry), "__data")), props);
        EXPECT_EQ(Entries().size(), step.entries);
        UnloadResourceFile(*bundle, true);
        www->Release();
    }
    EXPECT_TRUE(folder.Contents(folder.temp).empty());
}

TEST_F(BundleDownloadTest, BrokenDownloadsLoadNothingAndCacheNothing)
{
    const uint32_t good = PropsCRC();
    LoopbackHttpServer server([&](const Request& request, Reply& reply) {
        if (request.target == "/truncated")
        {
            reply.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(props.size()) + "\r\n\r\n");
            reply.Send(props.substr(0, props.size() - 100));
        }
        else
            reply.Respond(200, "OK", {}, props);
    });
    struct Case
    {
        const char* path;
        uint32_t crc;
        int32_t result;
        std::string error;   // WWW::GetError begins with it
    };
    char mismatch[256];
    std::snprintf(mismatch, sizeof(mismatch), "CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '", good ^ 4, good);
    const Case cases[] = {
        {"/truncated", good, kAssetBundleLoadReadFailed, "transfer closed with 100 bytes remaining to read"},
        {"/props", good ^ 4, kAssetBundleLoadInvalidCRC, mismatch},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        ThreadSafeLog::Get().Clear();
        // Credentials in the URL are never shown.
        const std::string url = "http://user:secret@127.0.0.1:" + std::to_string(server.Port()) + c.path;
        WWW* www = WWW::Create(url.c_str(), nullptr, 0, {}, true, Version(1), c.crc);
        Finish(*www);
        EXPECT_EQ(ResultOf(*www), c.result);
        EXPECT_EQ(BundleOf(*www), nullptr);
        ASSERT_NE(www->GetError(), nullptr);
        const std::string error = www->GetError();
        EXPECT_EQ(error.compare(0, c.error.size(), c.error), 0) << error;
        EXPECT_TRUE(Entries().empty());
        EXPECT_TRUE(folder.Contents(folder.temp).empty());
        for (const std::string& line : ThreadSafeLog::Get().all)
            EXPECT_EQ(line.find("secret"), std::string::npos) << line;
        EXPECT_EQ(error.find("secret"), std::string::npos);
        www->Release();
    }
    // A later load of the same version downloads again, and succeeds.
    WWW* www = WWW::Create(server.Url("/props").c_str(), nullptr, 0, {}, true, Version(1), good);
    Finish(*www);
    ASSERT_NE(BundleOf(*www), nullptr);
    UnloadResourceFile(*BundleOf(*www), true);
    www->Release();
}

TEST_F(BundleDownloadTest, RedirectsAreNotFollowedAndURLsNeverNameAPathOutsideTheCache)
{
    LoopbackHttpServer server([&](const Request& request, Reply& reply) {
        if (request.target == "/loop")
            reply.Respond(302, "Found", {{"Location", "/loop"}}, "");
        else
            reply.Respond(200, "OK", {}, props);
    });
    WWW* redirected = WWW::Create(server.Url("/loop").c_str(), nullptr, 0, {}, true, Version(1), 0);
    Finish(*redirected);
    EXPECT_EQ(redirected->GetStatus(), 302);
    EXPECT_NE(redirected->GetResponseHeaders().find("Location: " + server.Url("/loop") + "\r\n"), std::string::npos);
    EXPECT_EQ(redirected->GetAssetBundleDownload(), nullptr);
    EXPECT_EQ(server.RequestCount(), 1);
    redirected->Release();

    const std::string climbing = server.Url("/../../../../escape/%2e%2e/%2E%2E/props/..%2f..%2fx?../../y");
    WWW* www = WWW::Create(climbing.c_str(), nullptr, 0, {}, true, Version(1), 0);
    Finish(*www);
    ASSERT_NE(BundleOf(*www), nullptr) << www->GetError();
    UnloadResourceFile(*BundleOf(*www), true);
    www->Release();
    const std::string entry = BundleCache::GetEntryName(climbing, Version(1));
    EXPECT_EQ(folder.Contents(folder.library),
              (std::vector<std::string>{"PalvoCache", "PalvoCache/Shared", "PalvoCache/Shared/" + entry, "PalvoCache/Shared/" + entry + "/__data",
                                        "PalvoCache/Shared/" + entry + "/__info", "PalvoCache/Temp"}));
}

TEST_F(BundleDownloadTest, AnAbortedBundleDownloadIsCancelled)
{
    std::mutex lock;
    std::condition_variable go;
    bool aborted = false;
    LoopbackHttpServer server([&](const Request&, Reply& reply) {
        reply.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(props.size()) + "\r\n\r\n");
        reply.Send(props.substr(0, props.size() / 2));
        std::unique_lock<std::mutex> guard(lock);
        go.wait_for(guard, palvo_test::kHangGuard, [&] { return aborted; });
        guard.unlock();
        reply.Send(props.substr(props.size() / 2));
    });
    WWW* www = WWW::Create(server.Url("/props").c_str(), nullptr, 0, {}, true, Version(3), 0);
    ASSERT_TRUE(RunFrames([&] { return www->GetAssetBundleDownload() != nullptr; }));
    www->Cancel();
    {
        std::lock_guard<std::mutex> guard(lock);
        aborted = true;
    }
    go.notify_all();
    Finish(*www);
    EXPECT_EQ(ResultOf(*www), kAssetBundleLoadCancelled);
    EXPECT_EQ(BundleOf(*www), nullptr);
    EXPECT_TRUE(Entries().empty());
    EXPECT_TRUE(folder.Contents(folder.temp).empty());
    www->Release();
}

// Records fed by hand, as a download feeds them.
class StreamedBundleRecordTest : public BundleDownloadTest
{
protected:
    StreamedBundleDownload* NewRecord(bool useCache = false)
    {
        StreamedBundleDownload* record = StreamedBundleDownload::Create("http://127.0.0.1/props", 5, 0, 0, useCache);
        record->Retain();
        return record;
    }
    void FeedAll(StreamedBundleDownload* record)
    {
        const int32_t half = static_cast<int32_t>(props.size() / 2);
        record->Feed(props.data(), half, false);
        record->Feed(props.data() + half, static_cast<int32_t>(props.size()) - half, true);
    }
    // Runs frames until the record's operation is done; unloads what it loaded.
    int32_t Settle(StreamedBundleDownload* record)
    {
        EXPECT_TRUE(RunFrames([&] { return record->GetOperation()->IsDone(); }));
        if (AssetBundle* bundle = record->GetOperation()->GetAssetBundle())
            UnloadResourceFile(*bundle, true);
        return record->GetOperation()->GetResult();
    }
};

TEST_F(StreamedBundleRecordTest, ASuccessfulFinalFeedIsDoneAfterTheNextUpdate)
{
    const size_t listed = StreamedBundleDownload::GetLiveCount();
    StreamedBundleDownload* record = NewRecord();
    EXPECT_TRUE(record->GetOperation()->GetCacheName().empty()) << "no caching asked";
    EXPECT_EQ(StreamedBundleDownload::GetLiveCount(), listed + 1);
    FeedAll(record);
    EXPECT_EQ(record->GetBytesFed(), props.size());
    EXPECT_FALSE(record->HasFailed()) << record->GetError();
    EXPECT_FALSE(record->IsDone());
    EXPECT_TRUE(record->IsListed());
    UpdateStreamedBundleDownloads();
    EXPECT_TRUE(record->IsDone());
    EXPECT_FALSE(record->IsListed());
    EXPECT_FALSE(record->IsCached());
    EXPECT_EQ(Settle(record), kAssetBundleLoadSuccess);
    record->Release();
    EXPECT_EQ(StreamedBundleDownload::GetLiveCount(), listed);
}

TEST_F(StreamedBundleRecordTest, ARefusedBlockIsDoneAtOnceAndStaysListed)
{
    StreamedBundleDownload* record = NewRecord();
    const std::string garbage(4096, 'x');
    record->Feed(garbage.data(), static_cast<int32_t>(garbage.size()), false);
    // The converter reads on its own thread: a later block is the one refused.
    ASSERT_TRUE(palvo_test::WaitFor("a refused block", [&] {
        record->Feed(garbage.data(), 1, false);
        return record->HasFailed();
    }));
    EXPECT_FALSE(record->GetError().empty());
    EXPECT_TRUE(record->IsDone());
    UpdateStreamedBundleDownloads();
    EXPECT_TRUE(record->IsListed());
    EXPECT_FALSE(record->IsCompleted());
    // The final feed after an error completes the data without finishing.
    record->Feed(garbage.data(), 10, true);
    EXPECT_TRUE(record->IsDataComplete());
    EXPECT_FALSE(record->IsCached());
    UpdateStreamedBundleDownloads();
    EXPECT_TRUE(record->IsListed());
    record->Release();

    // A download that ends without its final feed after a refused block: the first failure
    // stays, and a wait for the data ends.
    StreamedBundleDownload* cut = NewRecord();
    ASSERT_TRUE(palvo_test::WaitFor("a refused block", [&] {
        cut->Feed(garbage.data(), static_cast<int32_t>(garbage.size()), false);
        return cut->HasFailed();
    }));
    const std::string error = cut->GetError();
    cut->Fail(kAssetBundleLoadCancelled, "the download ended");
    EXPECT_TRUE(cut->IsDataComplete());
    EXPECT_EQ(cut->GetError(), error);
    cut->WaitForData();
    cut->Release();
}

TEST_F(StreamedBundleRecordTest, WaitingForCompleteDataReturnsAndCompletes)
{
    StreamedBundleDownload* record = NewRecord();
    FeedAll(record);
    record->WaitForData();
    EXPECT_TRUE(record->IsDone());
    EXPECT_FALSE(record->IsListed());
    EXPECT_EQ(Settle(record), kAssetBundleLoadSuccess);
    record->Release();
}

TEST_F(StreamedBundleRecordTest, ReleasingAListedRecordKeepsTheListWhole)
{
    const size_t listed = StreamedBundleDownload::GetLiveCount();
    StreamedBundleDownload* first = NewRecord();
    StreamedBundleDownload* middle = NewRecord();
    StreamedBundleDownload* last = NewRecord();
    EXPECT_EQ(StreamedBundleDownload::GetLiveCount(), listed + 3);
    EXPECT_EQ(middle->GetRetainCount(), 1);
    middle->Release();
    EXPECT_EQ(StreamedBundleDownload::GetLiveCount(), listed + 2);
    EXPECT_TRUE(first->IsListed());
    EXPECT_TRUE(last->IsListed());
    UpdateStreamedBundleDownloads();
    first->Release();
    last->Release();
    EXPECT_EQ(StreamedBundleDownload::GetLiveCount(), listed);
}

TEST_F(StreamedBundleRecordTest, OneUpdateCompletesRecordsInListOrder)
{
    StreamedBundleDownload* first = NewRecord();
    StreamedBundleDownload* second = NewRecord();
    FeedAll(second);
    FeedAll(first);
    UpdateStreamedBundleDownloads();
    EXPECT_TRUE(first->IsDone());
    EXPECT_TRUE(second->IsDone());
    EXPECT_FALSE(first->IsListed());
    EXPECT_FALSE(second->IsListed());
    // Queued in list order: the first loads the bundle, the second finds it loaded.
    EXPECT_TRUE(RunFrames([&] { return first->GetOperation()->IsDone() && second->GetOperation()->IsDone(); }));
    EXPECT_EQ(second->GetOperation()->GetResult(), kAssetBundleLoadAlreadyLoaded);
    EXPECT_EQ(Settle(first), kAssetBundleLoadSuccess);
    first->Release();
    second->Release();
}

TEST_F(StreamedBundleRecordTest, ShutdownDropsTheDownloadsReferenceOnce)
{
    LoopbackHttpServer server([&](const Request&, Reply& reply) {
        reply.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(props.size()) + "\r\n\r\n");
        reply.Send(props.substr(0, props.size() / 2));
        reply.WaitForStop(60);
    });
    WWW* www = WWW::Create(server.Url("/props").c_str(), nullptr, 0, {}, false, Hash128(), 0);
    ASSERT_TRUE(RunFrames([&] { return www->GetStreamedBundle() != nullptr; }));
    EXPECT_EQ(www->GetStreamedBundle()->GetRetainCount(), 1);
    DestroyStreamedBundleList();
    EXPECT_EQ(www->GetStreamedBundle(), nullptr) << "the download no longer holds the record";
    www->Release();
    CreateStreamedBundleList();
    EXPECT_EQ(StreamedBundleDownload::GetLiveCount(), 0u);
    server.Stop();
}
}
