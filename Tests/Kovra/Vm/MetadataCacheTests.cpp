#include "Tests/Kovra/Vm/VmTestSupport.h"

#include "KovraSet/Ids.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Image.h"
#include "libkovra/vm/MetadataCache.h"

using namespace kovra_vm_tests;
using namespace kovra::vm;

namespace
{
    using MetadataCacheTest = VmTest;

    TEST_F(MetadataCacheTest, NoneIndicesGiveNull)
    {
        EXPECT_EQ(MetadataCache::GetMethodFromIndex(0), nullptr);
        EXPECT_EQ(MetadataCache::GetMethodFromIndex(0x80000000u), nullptr);
        EXPECT_EQ(MetadataCache::GetClassFromTypeIndex(-1), nullptr);
        EXPECT_EQ(MetadataCache::GetTypeFromIndex(-1), nullptr);
        EXPECT_EQ(MetadataCache::GetStringLiteralFromIndex(-1), nullptr);
        EXPECT_EQ(MetadataCache::ClassForDefinition(-1), nullptr);
    }

    TEST_F(MetadataCacheTest, LookupsResolveAndCache)
    {
        KovraString* first = MetadataCache::GetStringLiteralFromIndex(kovra::ids::kLiteral_Greeting);
        EXPECT_EQ(Utf8(first), "Hello, Kovra");
        EXPECT_EQ(MetadataCache::GetStringLiteralFromIndex(kovra::ids::kLiteral_Greeting), first);
        EXPECT_EQ(Utf8(MetadataCache::GetStringLiteralFromIndex(kovra::ids::kLiteral_NonAscii)), "Grüße \u2603");

        KovraClass* square = MetadataCache::GetClassFromTypeIndex(kovra::ids::kType_KovraTests_Square);
        ASSERT_NE(square, nullptr);
        EXPECT_STREQ(square->name, "Square");
        EXPECT_STREQ(square->namespaze, "KovraTests");
        EXPECT_TRUE(Class::IsInitialized(square));
        EXPECT_EQ(MetadataCache::ClassForDefinition(kovra::ids::kTypeDef_KovraTests_Square), square);

        const KovraMethodInfo* area = MetadataCache::GetMethodFromIndex(kovra::ids::kMethod_KovraTests_Square_Area);
        ASSERT_NE(area, nullptr);
        EXPECT_STREQ(area->name, "Area");
        EXPECT_EQ(area->declaringClass, square);
        EXPECT_NE(area->methodPointer, nullptr);
        EXPECT_EQ(MetadataCache::GetMethodFromIndex(kovra::ids::kMethod_KovraTests_Square_Area), area);
        // Abstract: a record without code.
        EXPECT_EQ(MetadataCache::GetMethodFromIndex(kovra::ids::kMethod_KovraTests_Shape_Area)->methodPointer, nullptr);
    }

    // Class records built from a copy of the file with one field changed.
    struct PatchCase
    {
        const char* name;
        int32_t typeDefinition;
        Patch patch;
        uint8_t packing;
        bool hasImage;
    };

    void SetPackingCode(std::vector<uint8_t>& b, const KovraMetadataFileHeader& h, int32_t type, uint32_t code)
    {
        size_t at = size_t(h.typeDefinitions.offset) + 108 * size_t(type) + 104;
        uint32_t bits = uint32_t(GetInt(b, at));
        PutInt(b, at, int32_t((bits & ~(0xFu << 5)) | (code << 5)));
    }

    const int32_t kPacked = kovra::ids::kTypeDef_KovraTests_Packed;
    const int32_t kLastType = kovra::ids::kTypeDef_KovraTests_GenericDemo;

    const PatchCase kPatchCases[] = {
        {"PackingCode4", kPacked, [](auto& b, auto& h) { SetPackingCode(b, h, kPacked, 4); }, 8, true},
        {"PackingCode0", kPacked, [](auto& b, auto& h) { SetPackingCode(b, h, kPacked, 0); }, 0, true},
        {"PackingCode12", kPacked, [](auto& b, auto& h) { SetPackingCode(b, h, kPacked, 12); }, 0, true},
        // The last type of the test assembly (its main declarations come last) falls outside its image's shortened range.
        {"OutsideEveryImage", kLastType,
         [](auto& b, auto& h) {
             size_t count = size_t(h.images.offset) + 20 * 1 + 12;
             PutInt(b, count, GetInt(b, count) - 1);
         },
         0, false},
    };

    void PrintTo(const PatchCase& c, std::ostream* os) { *os << c.name; }

    class PatchedFile : public testing::TestWithParam<PatchCase>
    {
    };

    TEST_P(PatchedFile, ClassRecord)
    {
        const PatchCase& c = GetParam();
        StartRuntime(PatchedDataDir(c.name, c.patch));
        KovraClass* klass = MetadataCache::ClassForDefinition(c.typeDefinition);
        ASSERT_NE(klass, nullptr);
        EXPECT_EQ(klass->packingSize, c.packing);
        EXPECT_EQ(klass->image != nullptr, c.hasImage);
    }

    INSTANTIATE_TEST_SUITE_P(Cases, PatchedFile, testing::ValuesIn(kPatchCases),
                             [](const testing::TestParamInfo<PatchCase>& info) { return std::string(info.param.name); });
}
