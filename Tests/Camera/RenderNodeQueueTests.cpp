// Emptying a render-node queue: cleanups in node order, the material entries each node counts.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// The cleanup callback is a plain function and carries no state, so the visited nodes go into a
// static list. It outlives a test, so it has to be cleared before use.
std::vector<uint32_t>& CleanedNodes()
{
    static std::vector<uint32_t> nodes;
    return nodes;
}
void RecordCleanup(RenderNodeQueue&, uint32_t nodeIndex)
{
    CleanedNodes().push_back(nodeIndex);
}
}

// Clearing gives up the capacity too, not just the contents, and offsets and indices start again
// at 0.
TEST(RenderNodeQueueTest, ClearingNodesWithoutCleanupOrSharedDataOnlyEmptiesTheQueue)
{
    RenderNodeQueue queue;
    queue.AddNode();
    queue.AddNode();
    queue.AllocateNodeData(24);
    ASSERT_EQ(queue.GetNodeCount(), 2u);
    EXPECT_EQ(queue.GetNodeDataSize(), 24u);
    queue.Clear();
    EXPECT_EQ(queue.GetNodeCount(), 0u);
    EXPECT_EQ(queue.GetNodeCapacity(), 0u);
    EXPECT_EQ(queue.GetNodeDataSize(), 0u);
    EXPECT_EQ(queue.GetNodeDataCapacity(), 0u);
    // Usable again afterwards.
    EXPECT_EQ(queue.AddNode(), 0u);
    EXPECT_EQ(queue.AllocateNodeData(4), 0u);
}

// Each data object starts with one reference and gets a second for the test. The entries take over
// the first, so a released entry leaves 1 and an untouched one 2.
TEST(RenderNodeQueueTest, ANodeReleasesExactlyItsMaterialCountOfEntriesFromItsOffset)
{
    SharedMaterialData* data[4];
    for (SharedMaterialData*& d : data)
    {
        d = PALVO_NEW(SharedMaterialData, kMemMaterial, kMemMaterial);
        d->AddRef();  // the test's own
    }
    CleanedNodes().clear();
    RenderNodeQueue queue;
    const uint32_t first = queue.AddNode();
    const uint32_t second = queue.AddNode();
    queue.AllocateNodeData(8);  // the entries do not start at 0
    const uint32_t offset = queue.AllocateNodeData(4 * sizeof(RenderNodeMaterial));
    RenderNodeMaterial* entries = static_cast<RenderNodeMaterial*>(queue.GetData(offset));
    for (int i = 0; i < 4; ++i)
        entries[i] = RenderNodeMaterial{data[i], -1};
    RenderNode& node = queue.GetNode(second);
    node.materialCount = 3;
    node.materialsOffset = offset;
    node.cleanup = &RecordCleanup;
    queue.GetNode(first).cleanup = &RecordCleanup;

    queue.Clear();
    EXPECT_EQ(CleanedNodes(), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(data[0]->GetRefCount(), 1);
    EXPECT_EQ(data[1]->GetRefCount(), 1);
    EXPECT_EQ(data[2]->GetRefCount(), 1);
    EXPECT_EQ(data[3]->GetRefCount(), 2) << "past the node's count: not its entry";
    // Gives back the reference that the queue left alone; the loop below then drops the test's
    // own.
    data[3]->Release();
    for (SharedMaterialData* d : data)
        d->Release();
}

// Sizes are rounded up to 8: 20 takes 24 bytes, and 4 takes 8, where the needed 32 is below the
// doubled 48. For 100, rounded to 104, 32 + 104 = 136 exceeds the doubled 96, so the capacity
// becomes exactly 136.
TEST(RenderNodeQueueTest, TheByteBufferDoublesOrGrowsToWhatIsNeededAndBlocksStayAligned)
{
    RenderNodeQueue queue;
    EXPECT_EQ(queue.AllocateNodeData(20), 0u);
    EXPECT_EQ(queue.GetNodeDataCapacity(), 24u);
    EXPECT_EQ(queue.AllocateNodeData(4), 24u);
    EXPECT_EQ(queue.GetNodeDataCapacity(), 48u);
    EXPECT_EQ(queue.AllocateNodeData(100), 32u);
    EXPECT_EQ(queue.GetNodeDataCapacity(), 136u);
    for (int i = 0; i < 3; ++i)
        queue.AddNode();
    EXPECT_EQ(queue.GetNodeCapacity(), 4u);
}
