#include <string>
#include <vector>

#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Transform/RectTransform.h"
#include "Tests/GameCode/GameCodeTestSupport.h"

namespace
{
class CloneTest : public GameCodeTest
{
protected:
    // root ─ a (referrer) ─ a1
    //      └ b (behaviour, disabled)
    void SetUp() override
    {
        GameCodeTest::SetUp();
        asset = NewObjectWithInstanceID<TestAsset>(kMemBaseObject);
        asset->SetName("Material");
        root = MakeGameObject("Root");
        a = MakeGameObject("A", root);
        a1 = MakeGameObject("A1", a);
        b = MakeGameObject("B", root);
        GetTransformOf(*b)->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
        referrer = Add<TestReferrer>(*a);
        referrer->sibling = PPtr<Palvo::GameObject>(b);
        referrer->asset = PPtr<Object>(asset);
        referrer->value = 2.5f;
        referrer->label = "kept";
        behaviour = AddBehaviour(*b);
        behaviour->SetEnabled(false);
        referrer->list = {PPtr<Palvo::Component>(behaviour), PPtr<Palvo::Component>(referrer)};
        b->SetLayer(7);
    }

    static Palvo::GameObject* Child(Palvo::GameObject& go, int index)
    {
        return GetTransformOf(go)->GetChild(index).GetGameObjectPtr();
    }

    TestAsset* asset = nullptr;
    Palvo::GameObject* root = nullptr;
    Palvo::GameObject* a = nullptr;
    Palvo::GameObject* a1 = nullptr;
    Palvo::GameObject* b = nullptr;
    TestReferrer* referrer = nullptr;
    TestBehaviour* behaviour = nullptr;
};
}

TEST_F(CloneTest, CloningAHierarchyRemapsInternalReferencesAndKeepsExternalOnes)
{
    Object* clone = CloneObjectAndRename(*root);
    ASSERT_NE(clone, nullptr);
    Palvo::GameObject& rootClone = *static_cast<Palvo::GameObject*>(clone);
    EXPECT_STREQ(rootClone.GetName(), "Root(Clone)");
    ASSERT_EQ(GetTransformOf(rootClone)->GetChildCount(), 2);
    Palvo::GameObject* aClone = Child(rootClone, 0);
    Palvo::GameObject* bClone = Child(rootClone, 1);
    EXPECT_STREQ(aClone->GetName(), "A") << "children keep their names and order";
    EXPECT_STREQ(bClone->GetName(), "B");
    EXPECT_STREQ(Child(*aClone, 0)->GetName(), "A1");
    EXPECT_EQ(bClone->GetLayer(), 7u);
    EXPECT_EQ(GetTransformOf(*bClone)->GetLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f));

    TestReferrer* referrerClone = static_cast<TestReferrer*>(aClone->FindComponentOfExactClass(TestReferrer::kClassID));
    TestBehaviour* behaviourClone = static_cast<TestBehaviour*>(bClone->FindComponentOfExactClass(TestBehaviour::kClassID));
    ASSERT_NE(referrerClone, nullptr);
    ASSERT_NE(behaviourClone, nullptr);
    EXPECT_NE(referrerClone, referrer);
    EXPECT_EQ(referrerClone->sibling.GetInstanceID(), bClone->GetInstanceID());
    EXPECT_EQ(referrerClone->asset.GetInstanceID(), asset->GetInstanceID());
    ASSERT_EQ(referrerClone->list.size(), 2u);
    EXPECT_EQ(referrerClone->list[0].GetInstanceID(), behaviourClone->GetInstanceID());
    EXPECT_EQ(referrerClone->list[1].GetInstanceID(), referrerClone->GetInstanceID());
    EXPECT_EQ(referrerClone->value, 2.5f);
    EXPECT_EQ(referrerClone->label, "kept");

    // The source is untouched; the clone is woken: active, and its disabled behaviour stays out.
    EXPECT_EQ(referrer->sibling.GetInstanceID(), b->GetInstanceID());
    EXPECT_TRUE(rootClone.IsActiveInHierarchy());
    EXPECT_FALSE(behaviourClone->GetEnabled());
    EXPECT_FALSE(behaviourClone->IsAddedToManager());
}

TEST_F(CloneTest, CloningAComponentClonesItsWholeGameObjectAndReturnsTheComponentsClone)
{
    behaviour->SetEnabled(true);
    Object* clone = CloneObjectAndRename(*behaviour);
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->GetClassIDFromHeader(), TestBehaviour::kClassID);
    TestBehaviour* behaviourClone = static_cast<TestBehaviour*>(clone);
    EXPECT_STREQ(behaviourClone->GetName(), "B(Clone)");
    EXPECT_EQ(behaviourClone->GetGameObject().GetComponentCount(), 2);
    EXPECT_TRUE(behaviourClone->IsAddedToManager());
    EXPECT_EQ(behaviourClone->registrations, 1);
    EXPECT_EQ(GetBehaviourManagerInstance()->CountMembers(0), 2);
}

TEST_F(CloneTest, CloningAnAssetOrAClone)
{
    asset->reference = PPtr<Object>(asset);
    Object* assetClone = CloneObjectAndRename(*asset);
    ASSERT_NE(assetClone, nullptr);
    EXPECT_STREQ(assetClone->GetName(), "Material(Clone)");
    EXPECT_EQ(static_cast<TestAsset*>(assetClone)->reference.GetInstanceID(), assetClone->GetInstanceID())
        << "a self-reference names the clone";

    Object* twice = CloneObjectAndRename(*assetClone);
    EXPECT_STREQ(twice->GetName(), "Material(Clone)(Clone)");
}

TEST_F(CloneTest, InstantiatePlacesTheCloneInTheWorld)
{
    Object* clone = InstantiateObject(*b, Vector3f(5.0f, 0.0f, 0.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_NE(clone, nullptr);
    Transform* t = GetTransformOf(*static_cast<Palvo::GameObject*>(clone));
    EXPECT_EQ(t->GetParent(), nullptr);
    EXPECT_EQ(t->GetWorldPosition(), Vector3f(5.0f, 0.0f, 0.0f));
}

TEST_F(CloneTest, FieldsLongerThanOneStreamBlockAreCopiedWhole)
{
    referrer->label.assign(700, 'x');
    referrer->label.append("end");
    Object* clone = CloneObjectAndRename(*a);
    ASSERT_NE(clone, nullptr);
    Palvo::GameObject& aClone = *static_cast<Palvo::GameObject*>(clone);
    TestReferrer* referrerClone = static_cast<TestReferrer*>(aClone.FindComponentOfExactClass(TestReferrer::kClassID));
    ASSERT_NE(referrerClone, nullptr);
    EXPECT_EQ(referrerClone->label, referrer->label);
    EXPECT_EQ(referrerClone->value, 2.5f);
    EXPECT_EQ(referrerClone->sibling.GetInstanceID(), b->GetInstanceID()) << "b is outside the cloned set";
}

TEST(CloneStream, KeepsExactlyTheBlocksOfTheLastObjectWritten)
{
    BlockMemoryCacheWriter stream(kMemTempAlloc);
    const std::string big(600, 'b');
    const std::string small(10, 's');
    const struct
    {
        const std::string* bytes;
        size_t blocks;
    } kWrites[] = {{&big, 600 / 256 + 1}, {&small, 1}, {&big, 3}};
    for (const auto& write : kWrites)
    {
        CacheStreamWriter writer;
        writer.InitWrite(stream);
        writer.Write(write.bytes->data(), write.bytes->size());
        ASSERT_TRUE(writer.CompleteWriting());
        EXPECT_EQ(stream.GetFileLength(), write.bytes->size());
        EXPECT_EQ(stream.GetBlockCount(), write.blocks);

        MemoryCacherReadBlocks blocks(stream.GetBlocks(), static_cast<int32_t>(stream.GetFileLength()), BlockMemoryCacheWriter::kBlockSize);
        CacheStreamReader reader;
        reader.InitRead(blocks, 0, stream.GetFileLength());
        std::string back(write.bytes->size(), '\0');
        reader.ReadDirect(back.data(), back.size());
        EXPECT_EQ(back, *write.bytes);
    }
}

TEST_F(CloneTest, RectTransformsKeepTheirLayoutInTheClone)
{
    Palvo::GameObject* panel = CreateGameObject("Panel", "RectTransform", nullptr);
    Palvo::GameObject* item = CreateGameObject("Item", "RectTransform", nullptr);
    auto* panelRect = static_cast<UI::RectTransform*>(GetTransformOf(*panel));
    auto* itemRect = static_cast<UI::RectTransform*>(GetTransformOf(*item));
    itemRect->SetParent(panelRect, kKeepLocalValues | kNoParentMessages);
    panelRect->SetSizeDelta(Vector2f(80, 30));
    itemRect->SetAnchorMin(Vector2f(0, 0.5f));
    itemRect->SetAnchorMax(Vector2f(1, 0.5f));
    itemRect->SetPivot(Vector2f(0.5f, 1));
    itemRect->SetSizeDelta(Vector2f(-18, 20));
    itemRect->SetAnchoredPosition(Vector2f(3, -4));

    auto* clone = static_cast<Palvo::GameObject*>(CloneObjectAndRename(*panel));
    ASSERT_NE(clone, nullptr);
    auto* cloneRect = static_cast<UI::RectTransform*>(GetTransformOf(*clone));
    ASSERT_EQ(cloneRect->GetClassIDFromHeader(), UI::RectTransform::kClassID);
    EXPECT_EQ(cloneRect->GetSizeDelta(), Vector2f(80, 30));
    ASSERT_EQ(cloneRect->GetChildCount(), 1);
    auto& child = static_cast<UI::RectTransform&>(cloneRect->GetChild(0));
    EXPECT_EQ(child.GetAnchorMin(), Vector2f(0, 0.5f));
    EXPECT_EQ(child.GetAnchorMax(), Vector2f(1, 0.5f));
    EXPECT_EQ(child.GetPivot(), Vector2f(0.5f, 1));
    EXPECT_EQ(child.GetSizeDelta(), Vector2f(-18, 20));
    EXPECT_EQ(child.GetAnchoredPosition(), Vector2f(3, -4));
}
