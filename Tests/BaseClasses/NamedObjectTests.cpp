/*
 * Checks how names are stored, first in SharedString alone and then through a NamedObject. Text
 * found in the installed table is pointed to in place, while other text lives in a counted block
 * that several strings can share. Most checks therefore compare addresses or counts and not just
 * characters. The fixture installs a tiny table around the life of the object model.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/SharedString.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"

namespace
{
class TestAsset : public NamedObject
{
    PALVO_DECLARE_CLASS(TestAsset, NamedObject, 313)
public:
    TestAsset(int32_t label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};

// A small stand-in for the type-tree names: "Base" and "m_Name", then the empty name.
const char kBuiltin[] = "Base\0m_Name\0";
const char* FindBuiltin(const char* text)
{
    // Steps from name to name by length plus one: offset 0 is Base, offset 5 is m_Name, and offset
    // 12 ends the loop. The empty name at 12 is therefore not found here.
    for (const char* p = kBuiltin; p < kBuiltin + sizeof(kBuiltin) - 1; p += std::strlen(p) + 1)
    {
        if (std::strcmp(p, text) == 0)
            return p;
    }
    return nullptr;
}
// The end pointer lies past the last terminator, so the empty name at offset 12 is inside the
// range.
const SharedString::BuiltinStrings kStrings{kBuiltin, kBuiltin + sizeof(kBuiltin), &FindBuiltin};

class NamedObjectTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterClassIDFor<TestAsset>(); }
    void SetUp() override
    {
        SharedString::SetBuiltinStrings(&kStrings);
        ObjectModelTest::SetUp();
    }
    void TearDown() override
    {
        // Objects go first, because their names may still point into the table that is removed
        // next.
        ObjectModelTest::TearDown();
        SharedString::SetBuiltinStrings(nullptr);
    }
};

TEST_F(NamedObjectTest, BuiltinNamesCostNothingAndOthersAreCounted)
{
    SharedString builtin;
    builtin.Assign("Base", kMemString);
    EXPECT_EQ(builtin.c_str(), kBuiltin);
    EXPECT_TRUE(builtin.IsBuiltin());

    SharedString empty;
    EXPECT_STREQ(empty.c_str(), "");
    EXPECT_EQ(empty.c_str(), kBuiltin + sizeof(kBuiltin) - 1);
    empty.Assign(nullptr, kMemString);
    EXPECT_STREQ(empty.c_str(), "");

    SharedString a, b;
    a.Assign("Player", kMemString);
    EXPECT_EQ(a.GetRefCount(), 1);
    b.AssignShared(a);
    EXPECT_EQ(b.c_str(), a.c_str());
    EXPECT_EQ(a.GetRefCount(), 2);
    a.Clear();
    EXPECT_EQ(b.GetRefCount(), 1);
    EXPECT_STREQ(b.c_str(), "Player");  // still held by b: ASan would report a freed block
    // Self-assignment must not drop the only reference before taking it again, or the block would
    // be freed.
    b.AssignShared(b);
    EXPECT_EQ(b.GetRefCount(), 1);
}

TEST_F(NamedObjectTest, RenamingToTheSameTextKeepsTheBlock)
{
    TestAsset* asset = NewObjectWithInstanceID<TestAsset>(kMemBaseObject);
    asset->SetName("Rock");
    const char* text = asset->GetName();
    asset->SetName("Rock");
    // Equal addresses show that no new block was made for equal text.
    EXPECT_EQ(asset->GetName(), text);
    asset->SetName("Stone");
    EXPECT_STREQ(asset->GetName(), "Stone");
    asset->SetName("m_Name");
    EXPECT_TRUE(asset->GetSharedName().IsBuiltin());

    FieldRecorder fields;
    asset->Transfer(fields);
    EXPECT_EQ(fields.fields, std::vector<std::string>{"m_Name"});
    EXPECT_EQ(Object::GetSuperClassID(313), 130);
}
}  // namespace
