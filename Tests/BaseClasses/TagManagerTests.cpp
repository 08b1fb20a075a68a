/*
 * Checks how TagManager numbers tags, names layers and places sorting layers, after a reset and
 * after reading stored data. The fixture makes a manager, resets it and empties the log, so log
 * lines found later come from the test's own calls. Stored data goes in through StoredData, which
 * TransferRead asks for each field by name, and comes back out through Written, which keeps the
 * lists that Transfer passes to it.
 */
#include <map>
#include <optional>

#include "Runtime/BaseClasses/TagManager.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"

namespace
{
// A reader of stored data: hands out the fields it holds by name, leaves absent ones alone.
struct StoredData
{
    int storedVersion = 2;
    // An empty optional means the field is absent, which leaves the manager's value as it was; a
    // stored list with no entries would overwrite it.
    std::optional<std::vector<std::string>> tags;
    std::optional<std::vector<std::string>> layers;
    std::optional<std::vector<SortingLayerEntry>> sortingLayers;
    std::map<std::string, std::string> strings;

    // Names other than "tags" are served from layers, so a field name that changes in the manager
    // would read the layer list instead of failing.
    void Transfer(std::vector<std::string>& value, const char* name, int = 0)
    {
        const std::optional<std::vector<std::string>>& stored = std::string(name) == "tags" ? tags : layers;
        if (stored)
            value = *stored;
    }
    void Transfer(std::vector<SortingLayerEntry>& value, const char*, int = 0)
    {
        if (sortingLayers)
            value = *sortingLayers;
    }
    void Transfer(std::string& value, const char* name, int = 0)
    {
        auto it = strings.find(name);
        if (it != strings.end())
            value = it->second;
    }
    void SetVersion(int) {}
    void Align() {}
    unsigned GetFlags() const { return 0; }
    // With the default 2 a check against version 1 is false; the older layer form is reached by
    // setting storedVersion to 1.
    bool IsVersionSmallerOrEqual(int v) const { return storedVersion <= v; }
};

// A writer: keeps what the manager writes.
struct Written
{
    std::vector<std::string> tags, layers;
    std::vector<SortingLayerEntry> sortingLayers;
    void Transfer(std::vector<std::string>& value, const char* name, int = 0) { (std::string(name) == "tags" ? tags : layers) = value; }
    void Transfer(std::vector<SortingLayerEntry>& value, const char*, int = 0) { sortingLayers = value; }
    void SetVersion(int) {}
    void Align() {}
    unsigned GetFlags() const { return 0; }
    bool IsVersionSmallerOrEqual(int) const { return false; }
};

class TagManagerTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        tags = NewObjectWithInstanceID<TagManager>(kMemBaseObject);
        tags->ResetToDefaults();
        LoggedLines().clear();
    }
    std::vector<std::string> Logged() const
    {
        std::vector<std::string> out;
        for (const LoggedLine& l : LoggedLines())
            out.push_back(l.message);
        return out;
    }
    TagManager* tags = nullptr;
};
}

TEST_F(TagManagerTest, AResetHoldsExactlyTheBuiltInEntries)
{
    // Number 4 has no tag: the table steps from 3 to 5, and the check below the loop covers the
    // gap.
    const std::pair<uint32_t, const char*> builtInTags[] = {{0, "Untagged"},   {1, "Respawn"}, {2, "Finish"},        {3, "EditorOnly"},
                                                            {5, "MainCamera"}, {6, "Player"},  {7, "GameController"}};
    for (const auto& [tag, name] : builtInTags)
    {
        EXPECT_EQ(tags->TagToString(tag), name);
        EXPECT_EQ(tags->StringToTag(name), static_cast<int>(tag));
    }
    EXPECT_EQ(tags->TagToString(4), "");
    EXPECT_EQ(tags->StringToTag("Enemy"), -1);
    EXPECT_EQ(tags->TagToString(20000), "");

    const char* layers[TagManager::kLayerCount] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
    for (uint32_t layer = 0; layer < 32; ++layer)
        EXPECT_EQ(tags->LayerToString(layer), layers[layer] != nullptr ? layers[layer] : "") << layer;
    EXPECT_EQ(tags->StringToLayer("Water"), 4);

    ASSERT_EQ(tags->GetSortingLayers().size(), 1u);
    EXPECT_EQ(tags->GetSortingLayers()[0].name, "Default");
    EXPECT_EQ(tags->GetSortingLayers()[0].uniqueID, 0u);
    EXPECT_EQ(tags->GetDefaultSortingLayer(), 0);
    EXPECT_TRUE(LoggedLines().empty());
}

TEST_F(TagManagerTest, LayerNumbersOutOfRangeAreReported)
{
    // 32 is the first number past the end, and -1 becomes 4294967295, which a signed comparison
    // with the upper bound would let pass.
    for (uint32_t layer : {32u, static_cast<uint32_t>(-1)})
    {
        LoggedLines().clear();
        EXPECT_EQ(tags->LayerToString(layer), "");
        ASSERT_EQ(LoggedLines().size(), 1u);
        EXPECT_EQ(LoggedLines()[0].message, "Layer index out of bounds");
        EXPECT_EQ(LoggedLines()[0].mode & kLogError, kLogError);
    }
}

TEST_F(TagManagerTest, StoredUserTagsGetConsecutiveNumbersAndWriteBackWithoutGaps)
{
    StoredData stored;
    // Numbers start at 20000 and follow the tags that are kept: Enemy 20000, Pickup 20001 because
    // the second entry takes no number, Player 20002.
    stored.tags = std::vector<std::string>{"Enemy", "", "Pickup", "Player"};
    tags->TransferRead(stored);
    EXPECT_EQ(tags->StringToTag("Enemy"), 20000);
    EXPECT_EQ(tags->StringToTag("Pickup"), 20001);
    EXPECT_EQ(tags->StringToTag("Player"), 6) << "the built-in tag keeps its name";
    // A repeated built-in name is still registered under its user number, so 20002 maps to Player
    // while the lookup by name stays at 6.
    EXPECT_EQ(tags->TagToString(20002), "Player");
    EXPECT_EQ(Logged(), std::vector<std::string>{"Default GameObject Tag: Player already registered"});
    EXPECT_EQ(LoggedLines()[0].mode, kLogLog);
    EXPECT_EQ(LoggedLines()[0].instanceID, tags->GetInstanceID());

    Written written;
    tags->Transfer(written);
    EXPECT_EQ(written.tags, (std::vector<std::string>{"Enemy", "Pickup", "Player"}));

    // Reading twice gives the state of reading once.
    LoggedLines().clear();
    // Had the second read added to the first, more user tags would follow 20002; 20003 having none
    // shows that they were replaced.
    tags->TransferRead(stored);
    EXPECT_EQ(tags->StringToTag("Pickup"), 20001);
    EXPECT_EQ(tags->TagToString(20003), "");
}

TEST_F(TagManagerTest, TagsAboveTheWrittenRangeStayOut)
{
    std::vector<std::string> many;
    // The tags take 20000 to 30002, but collecting stops at 30000: 30000 - 20000 + 1 = 10001
    // entries, the last being t10000.
    for (int i = 0; i < 10003; ++i)
        many.push_back(std::string(1, 't').append(std::to_string(i)));
    tags->RegisterUserTags(many);
    EXPECT_EQ(tags->TagToString(30002), "t10002");
    std::vector<std::string> written;
    tags->CollectUserTags(written);
    ASSERT_EQ(written.size(), 10001u);
    EXPECT_EQ(written.back(), "t10000");
}

TEST_F(TagManagerTest, StoredLayersNameOnlyTheUserLayers)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> stored;
        std::vector<std::pair<uint32_t, std::string>> expected;
        std::vector<std::string> logged;
    };
    // 40 entries are more than the 32 layers, so index 35 has no layer to name. Index 9 repeats
    // the name of layer 4 and still gets it, at the price of one log line.
    std::vector<std::string> full(40, "");
    full[0] = "Ground";
    full[8] = "Enemies";
    full[9] = "Water";
    full[31] = "Last";
    full[35] = "Beyond";
    const Case cases[] = {
        {"names for built-in layers are ignored", full,
         {{0, "Default"}, {4, "Water"}, {8, "Enemies"}, {9, "Water"}, {31, "Last"}},
         {"Default GameObject BitMask: Water already registered"}},
        {"a short list leaves the rest unnamed", {"", "", "", "", "", "", "", "", "Enemies"}, {{8, "Enemies"}, {9, ""}, {31, ""}}, {}},
    };
    // Both cases read into the same manager, so the second also shows that the names of 9 and 31
    // from the first are gone.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoggedLines().clear();
        StoredData stored;
        stored.layers = c.stored;
        tags->TransferRead(stored);
        for (const auto& [layer, name] : c.expected)
            EXPECT_EQ(tags->LayerToString(layer), name) << layer;
        EXPECT_EQ(Logged(), c.logged);
    }
    EXPECT_EQ(tags->StringToLayer("Water"), 4);

    // The older form stores each layer in its own field.
    StoredData older;
    older.storedVersion = 1;
    older.strings = {{"Builtin Layer 1", "Renamed"}, {"User Layer 8", "Eight"}, {"User Layer 30", "Thirty"}};
    tags->TransferRead(older);
    EXPECT_EQ(tags->LayerToString(1), "TransparentFX");
    EXPECT_EQ(tags->LayerToString(8), "Eight");
    EXPECT_EQ(tags->LayerToString(30), "Thirty");
}

TEST_F(TagManagerTest, SortingLayerValuesAreRelativeToTheDefaultLayer)
{
    StoredData stored;
    stored.sortingLayers = std::vector<SortingLayerEntry>{{"A", 7}, {"Default", 0}, {"B", 9}};
    tags->TransferRead(stored);
    EXPECT_EQ(tags->GetDefaultSortingLayer(), 1);
    // A value is the layer's index minus the default's: with Default at index 1, A gives 0 - 1 =
    // -1 and B gives 2 - 1 = 1. The unknown 42 gives 0 like Default itself, so
    // IsSortingLayerIDValid is what tells them apart.
    const std::pair<uint32_t, int> values[] = {{7, -1}, {0, 0}, {9, 1}, {42, 0}};
    for (const auto& [id, value] : values)
        EXPECT_EQ(tags->SortingLayerValueFromID(id), value) << id;
    EXPECT_TRUE(tags->IsSortingLayerIDValid(9));
    EXPECT_TRUE(tags->IsSortingLayerIDValid(0));
    EXPECT_FALSE(tags->IsSortingLayerIDValid(42));

    // A list without the default gets it put in front, which shifts A to 1 and B to 2.
    stored.sortingLayers = std::vector<SortingLayerEntry>{{"A", 7}, {"B", 9}};
    tags->TransferRead(stored);
    ASSERT_EQ(tags->GetSortingLayers().size(), 3u);
    EXPECT_EQ(tags->GetSortingLayers()[0].name, "Default");
    EXPECT_EQ(tags->SortingLayerValueFromID(7), 1);
    EXPECT_EQ(tags->SortingLayerValueFromID(9), 2);

    Written written;
    tags->Transfer(written);
    ASSERT_EQ(written.sortingLayers.size(), 3u);
    // All 32 layers are written, built-in ones included, though this data held no layer list.
    EXPECT_EQ(written.layers.size(), 32u);
    EXPECT_EQ(written.layers[5], "UI");
}

TEST_F(TagManagerTest, AbsentFieldsLeaveTheResetState)
{
    // Registered first so there is something for the read to discard: reading resets the manager
    // even when no field is present.
    tags->RegisterUserTags({"Enemy"});
    StoredData nothing;
    tags->TransferRead(nothing);
    EXPECT_EQ(tags->StringToTag("Enemy"), -1);
    EXPECT_EQ(tags->LayerToString(8), "");
    EXPECT_EQ(tags->GetSortingLayers().size(), 1u);
}
