#pragma once

#include <zlib.h>

#include <string>
#include <vector>

#include "Runtime/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Misc/BundleCache.h"
#include "Tests/AssetBundles/AssetBundleTestSupport.h"
#include "Tests/Misc/BundleCacheTestSupport.h"

// Bundles fed as streams: the persistent manager and bundle registry of the bundle tests, a cache
// folder of the test's own, and a log that any thread may write to.
class AssetBundleStreamTest : public AssetBundleTest
{
protected:
    void SetUp() override
    {
        AssetBundleTest::SetUp();
        SetLogPreprocessCallback(&ThreadSafeLog::Record);
        SetConsoleLogCallback(&ThreadSafeLog::Quiet);
        ThreadSafeLog::Get().Clear();
        folder.Set("stream-cache");
    }
    void TearDown() override
    {
        // The cache's index thread goes before the file system it reads.
        folder.Reset();
        AssetBundleTest::TearDown();
    }

    // The bytes of one serialized file: the bundle "items" at local ID 1 naming the asset
    // "assets/data/item.asset" (local ID 2, value 42).
    std::vector<uint8_t> ItemsFile()
    {
        StoredAsset* asset = NewAsset("item", 42);
        AssetBundle* bundle = NewBundle("items");
        bundle->SetName("items");
        bundle->m_PreloadTable = {PPtr<Object>(asset)};
        bundle->m_Container = {{"assets/data/item.asset", AssetInfo{0, 1, PPtr<Object>(asset)}}};
        return SerializedBytes({{bundle, 1}, {asset, 2}}, true);
    }

    // An archive of the nodes in blocks of the compression kind, as bytes.
    std::vector<uint8_t> ArchiveBytes(const std::vector<Node>& nodes, uint32_t compression = kCompressionNone, uint32_t blockSize = 4096)
    {
        const std::string path = JoinPath(root, "archive.tmp");
        ArchiveStorageWriter writer;
        EXPECT_TRUE(writer.Open(path.c_str(), true, false));
        EXPECT_TRUE(writer.BeginBlock(false, compression, 1, blockSize));
        uint64_t offset = 0;
        for (const Node& node : nodes)
        {
            EXPECT_TRUE(writer.AddData(node.bytes.data(), node.bytes.size()));
            EXPECT_TRUE(writer.AddNode(node.name.c_str(), node.flags, offset, node.bytes.size()));
            offset += node.bytes.size();
        }
        EXPECT_TRUE(writer.Finish(nullptr));
        std::string text;
        ReadStringFromFile(&text, path);
        DeleteFileOrDirectory(path);
        return std::vector<uint8_t>(text.begin(), text.end());
    }

    // The CRC-32 of the nodes' data, by zlib.
    static uint32_t DataCRC(const std::vector<Node>& nodes)
    {
        uLong crc = crc32(0L, Z_NULL, 0);
        for (const Node& node : nodes)
            crc = crc32(crc, node.bytes.data(), static_cast<uInt>(node.bytes.size()));
        return static_cast<uint32_t>(crc);
    }

    // Feeds the bytes in chunks; true when every feed and the finish answered true.
    static bool Stream(AssetBundleLoadFromStreamAsyncOperation& operation, const std::vector<uint8_t>& bytes, size_t chunk = 1000,
                       bool finish = true)
    {
        bool ok = true;
        for (size_t at = 0; at < bytes.size(); at += chunk)
            ok = operation.FeedStream(bytes.data() + at, std::min(chunk, bytes.size() - at)) && ok;
        if (finish)
            ok = operation.FinishStream() && ok;
        return ok;
    }

    // Queues a finished stream with the preload manager and runs frames until its bundle exists.
    AssetBundle* Integrate(AssetBundleLoadFromStreamAsyncOperation& operation)
    {
        GetPreloadManager().AddToQueue(&operation);
        for (int frame = 0; frame < 100000 && !operation.IsDone(); ++frame)
        {
            GetPreloadManager().UpdatePreloading();
            Thread::Sleep(0.001);
        }
        EXPECT_TRUE(operation.IsDone());
        return operation.GetAssetBundle();
    }

    BundleCacheFolder folder;
};
