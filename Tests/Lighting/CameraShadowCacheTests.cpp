// A camera's shadow maps kept per light within a frame, given back to the temporary pool.
#include <gtest/gtest.h>

#include "Runtime/Camera/RenderLoop.h"
#include "Tests/Camera/RecordingCameraFixture.h"

namespace
{
// Checks that a shadow map cache keeps the first record stored under a key, and that clearing it
// returns its buffers to the temporary pool. The maps come from the fixture's pool, so its taken
// and free counts show whether a buffer went back once, twice or not at all.
class CameraShadowCacheTest : public RecordingCameraFixture
{
protected:
    RenderTexture* Map() { return Pool().GetTempBuffer(32, 32, 0, 0, 0, 1, 1); }
};

TEST_F(CameraShadowCacheTest, TheFirstRecordOfAKeyStays)
{
    CameraShadowCache* cache = CameraShadowCache::Create();
    EXPECT_EQ(CameraShadowCache::Find(*cache, 5), nullptr);
    CachedShadowMap first;
    first.value = 1;
    first.matrix.SetScale(Vector3f(2, 2, 2));
    CachedShadowMap second;
    second.value = 2;
    CameraShadowCache::Insert(*cache, 5, first);
    // A second insert under key 5 must neither overwrite nor add, so value stays 1, the matrix
    // scale stays 2 and the count stays 1.
    CameraShadowCache::Insert(*cache, 5, second);
    const CachedShadowMap* found = CameraShadowCache::Find(*cache, 5);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->value, 1);
    EXPECT_EQ(found->matrix.Get(1, 1), 2.0f);
    EXPECT_EQ(cache->GetEntryCount(), 1u);
    CameraShadowCache::Destroy(cache);
}

TEST_F(CameraShadowCacheTest, ClearingGivesEachMapBackOnceAndEmptiesTheCache)
{
    CameraShadowCache cache;
    CachedShadowMap a, b, none;
    a.shadowMap = Map();
    b.shadowMap = Map();
    CameraShadowCache::Insert(cache, 3, a);
    CameraShadowCache::Insert(cache, 1, b);
    // This record has no map, so three entries hold two buffers.
    CameraShadowCache::Insert(cache, 2, none);
    ASSERT_EQ(Pool().GetTakenCount(), 2u);
    CameraShadowCache::Clear(cache);
    EXPECT_EQ(Pool().GetTakenCount(), 0u);
    EXPECT_EQ(Pool().GetFreeCount(), 2u);
    EXPECT_EQ(cache.GetEntryCount(), 0u);
    EXPECT_EQ(CameraShadowCache::Find(cache, 3), nullptr);
    // A second clear has nothing left to give back.
    CameraShadowCache::Clear(cache);
    EXPECT_EQ(Pool().GetFreeCount(), 2u);
}
}  // namespace
