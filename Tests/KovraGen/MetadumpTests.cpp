#include "Tests/KovraGen/TestSupport.h"
#include "libkovra/metadata/MetadataFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace kovragen_tests;

namespace
{
    // Appended piece by piece: GCC 12 warns falsely on "+" chains for some folder lengths.
    std::string Joined(std::initializer_list<std::string_view> parts)
    {
        std::string s;
        for (std::string_view p : parts) s.append(p);
        return s;
    }

    TEST(Metadump, TestSetPassesTheCheck)
    {
        RunResult r = RunCommand(Joined({METADUMP_PATH, " ", TEST_SET_METADATA, " --check"}));
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find("check: ok"), std::string::npos);
        EXPECT_NE(r.output.find("[0] mscorlib 2.0.0.0 image 0"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("[1] KovraTests 1.0.0.0 image 1"), std::string::npos) << r.output;
    }

    TEST(Metadump, PrintsEveryTableWithoutCheck)
    {
        RunResult r = RunCommand(Joined({METADUMP_PATH, " ", TEST_SET_METADATA}));
        EXPECT_EQ(r.exitCode, 0);
        for (const char* section : {"methods:", "parameters:", "fields:", "properties:", "events:", "string literals:", "vtable methods:"})
            EXPECT_NE(r.output.find(section), std::string::npos) << section;
        EXPECT_NE(r.output.find("\"Hello, Kovra\""), std::string::npos);
        EXPECT_EQ(r.output.find("check:"), std::string::npos);
    }

    struct Corruption
    {
        const char* name;
        std::function<void(std::vector<uint8_t>&, const KovraMetadataFileHeader&)> apply;
        const char* error;
    };

    void PutInt(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

    const Corruption kCorruptions[] = {
        {"Truncated", [](auto& b, auto&) { b.resize(100); }, "shorter than the 192-byte header"},
        {"TableBeyondEnd", [](auto& b, auto& h) { PutInt(b, 160 + 4, int32_t(b.size()) - h.typeDefinitions.offset + 4); }, "typeDefinitions lies outside the file"},
        {"Misaligned", [](auto& b, auto& h) { PutInt(b, 48, h.methods.offset + 2); PutInt(b, 52, h.methods.size - 56); }, "methods is not 4-byte aligned"},
        {"PartialRecord", [](auto& b, auto& h) { PutInt(b, 164, h.typeDefinitions.size - 4); }, "not a multiple of the record size 108"},
        {"FieldRangeOutside", [](auto& b, auto& h) { PutInt(b, size_t(h.typeDefinitions.offset) + 108 * 4 + 56, 1000000); }, "type 4: fields 1000000+1"},
        {"ImageTypeRange", [](auto& b, auto& h) { PutInt(b, size_t(h.images.offset) + 12, 100000); }, "image 0: types 0+100000"},
        {"BadIdentifier", [](auto& b, auto& h) { PutInt(b, size_t(h.methods.offset), -7); }, "method 0: name -7 outside the identifier table"},
        {"LiteralBeyondData", [](auto& b, auto& h) { PutInt(b, size_t(h.stringLiterals.offset), 1 << 20); }, "string literal 0"},
        {"AssemblyImage", [](auto& b, auto& h) { PutInt(b, size_t(h.assemblies.offset), 9); }, "assembly 0: image 9 outside"},
        {"MethodOwner", [](auto& b, auto& h) { PutInt(b, size_t(h.methods.offset) + 4, 5); }, "declaring type is not type 0"},
        // The string literal data's place (header offset 16) moved onto the type table.
        {"TablesOverlap", [](auto& b, auto& h) { PutInt(b, 16, h.typeDefinitions.offset); PutInt(b, 20, 4); }, "overlap"},
    };

    void PrintTo(const Corruption& c, std::ostream* os) { *os << c.name; }

    class MetadumpCorruption : public ::testing::TestWithParam<Corruption>
    {
    };

    TEST_P(MetadumpCorruption, IsReported)
    {
        std::vector<uint8_t> bytes = ReadBytes(TEST_SET_METADATA);
        ASSERT_GE(bytes.size(), 192u);
        KovraMetadataFileHeader header;
        std::memcpy(&header, bytes.data(), sizeof header);
        GetParam().apply(bytes, header);
        std::string dir = TempDir(std::string("corrupt-") + GetParam().name);
        std::string path = dir + "/global-metadata.dat";
        WriteText(path, std::string(bytes.begin(), bytes.end()));
        RunResult r = RunCommand(Joined({METADUMP_PATH, " ", path, " --check"}));
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.output.find(GetParam().error), std::string::npos) << r.output;
    }

    INSTANTIATE_TEST_SUITE_P(Cases, MetadumpCorruption, ::testing::ValuesIn(kCorruptions),
                             [](const ::testing::TestParamInfo<Corruption>& info) { return std::string(info.param.name); });
}
