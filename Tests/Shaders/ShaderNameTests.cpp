// Property names: interning, built-in tags, the names queued before start-up and name hashes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Runtime/Graphics/FastPropertyName.h"

namespace
{
// Every test runs in a process of its own: the table starts empty.
class ShaderNameTest : public ::testing::Test
{
protected:
    // Only the release is shared here. Tests call InitPropertyNameTable themselves, because two of
    // them first check what happens while no table exists.
    void TearDown() override { CleanupPropertyNameTable(); }
};

TEST_F(ShaderNameTest, OrdinaryNamesAreNumberedInOrderOfFirstUseAndBuiltinsCarryTheirTag)
{
    InitPropertyNameTable();
    EXPECT_EQ(FastPropertyName::FromString("_MainTex"), 0);
    EXPECT_EQ(FastPropertyName::FromString("_Color"), 1);
    EXPECT_EQ(FastPropertyName::FromString("_MainTex"), 0) << "the same string, the same id";
    EXPECT_EQ(FastPropertyName::FromString("_maintex"), 2) << "letter case makes another name";

    struct Builtin
    {
        const char* name;
        uint32_t id;
        const char* nameOfId;
    };
    // Ids are written unsigned because a built-in's tag sits in the top bits: 0xC0000000 read as
    // an int32_t is -1073741824. A negative id can therefore be valid, so code must not treat
    // every value below zero as unresolved.
    const Builtin builtins[] = {
        {"palvo_LightColor0", 0x40000000u, "palvo_LightColor0"},
        {"glstate_light0_diffuse", 0x40000000u, "palvo_LightColor0"},  // an alias gives the entry it stands for
        {"white", 0xC0000000u, "white"},
    };
    for (const Builtin& b : builtins)
    {
        EXPECT_EQ(static_cast<uint32_t>(FastPropertyName::FromString(b.name)), b.id) << b.name;
        EXPECT_STREQ(FastPropertyName::GetName(static_cast<int32_t>(b.id)), b.nameOfId) << b.name;
    }
    // _MainTex, _Color and _maintex took 0, 1 and 2, and the three lookups in the loop above left
    // that counter alone.
    EXPECT_EQ(FastPropertyName::FromString("_Next"), 3) << "built-in names take no ordinary id";
    EXPECT_STREQ(FastPropertyName::GetName(-1), "<noninit>");
    EXPECT_STREQ(FastPropertyName::GetName(4), "<noninit>") << "never handed out";
    EXPECT_STREQ(FastPropertyName::GetName(1), "_Color");
}

TEST_F(ShaderNameTest, NamesAskedForBeforeStartUpAreFilledThenEvenPastFiveHundred)
{
    // File initialisers ask before the table exists; more than the fixed list are all kept.
    std::vector<FastPropertyName> early(501);
    std::vector<std::string> names;
    for (size_t i = 0; i < early.size(); ++i)
        names.push_back("_Early" + std::to_string(i));
    // Queuing starts after the last push_back: a growing vector may move its strings, and a
    // c_str() pointer taken earlier could dangle.
    for (size_t i = 0; i < early.size(); ++i)
        FastPropertyName::Init(&early[i], names[i].c_str());
    EXPECT_EQ(early[0].index, -1) << "unresolved until start-up";
    EXPECT_EQ(early[500].index, -1);
    // Start-up fills the ids through the addresses given to Init, so early must not be resized or
    // moved between the two steps.
    InitPropertyNameTable();
    std::set<int32_t> ids;
    for (size_t i = 0; i < early.size(); ++i)
    {
        EXPECT_EQ(early[i].index, static_cast<int32_t>(i)) << "in the order asked";
        EXPECT_EQ(FastPropertyName::FromString(names[i].c_str()), early[i].index);
        ids.insert(early[i].index);
    }
    EXPECT_EQ(ids.size(), 501u);
}

TEST_F(ShaderNameTest, NameHashesAreTheLow28BitsOfTheStandardCrc)
{
    struct Case
    {
        const char* text;
        uint32_t hash;
    };
    // CRC-32 of "123456789" is 0xCBF43926, of "" 0, of "a" 0xE8B7BE43.
    const Case cases[] = {{"123456789", 0x0BF43926u}, {"", 0u}, {"a", 0x08B7BE43u}};
    // Masking with 0x0FFFFFFF drops the top four bits: 0xCBF43926 becomes 0x0BF43926.
    for (const Case& c : cases)
        EXPECT_EQ(ComputePropertyNameHash(c.text), c.hash) << c.text;

    EXPECT_EQ(FastPropertyName::FindByHash(0x0BF43926u), -1) << "no table yet";
    InitPropertyNameTable();
    const int32_t id = FastPropertyName::FromString("123456789");
    FastPropertyName::FromString("_Other");
    EXPECT_EQ(FastPropertyName::FindByHash(0x0BF43926u), id);
    EXPECT_EQ(FastPropertyName::FindByCRC(0x0BF43926u), id);
    // This is the hash of "a", which was computed above but not interned: hashing a text does not
    // add it as a name.
    EXPECT_EQ(FastPropertyName::FindByHash(0x08B7BE43u), -1) << "no name hashes to it";
}
}
