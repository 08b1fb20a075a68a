// kovra-tablegen UnicodeData.txt DerivedAge.txt OUTDIR: writes the runtime's generated tables as
// C++ sources: CharacterTables.cpp and LowerCaseTables.cpp from the Unicode Character Database, and
// NumberFormatTables.cpp (leading decimal digits of every power of two a double can hold).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    // The class library's UnicodeCategory numbering, by the database's two-letter names.
    const char* const kCategoryNames[] = {"Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd", "Nl", "No", "Zs", "Zl", "Zp", "Cc",
                                          "Cf", "Cs", "Co", "Pc", "Pd", "Ps", "Pe", "Pi", "Pf", "Po", "Sm", "Sc", "Sk", "So", "Cn"};
    constexpr uint8_t kUnassigned = 29;

    // The runtime's own lower-casing (names, sort keys, Char.ToLower) is a fixed early table, not
    // today's database: it changes only these blocks, and within them only what Unicode 1.1
    // already paired.
    struct CodeRange
    {
        uint32_t first, last;
    };
    const CodeRange kLowerCaseBlocks[] = {
        {0x0041, 0x005A}, {0x00C0, 0x00DE}, {0x0100, 0x0216}, {0x0386, 0x03AB}, {0x03E2, 0x03EE},
        {0x0401, 0x042F}, {0x0460, 0x0480}, {0x0490, 0x04F8}, {0x0531, 0x0556}, {0x10A0, 0x10C5},
        {0x1E00, 0x1EF8}, {0x1F08, 0x1FFB}, {0x2160, 0x216F}, {0x24B6, 0x24CF},
    };
    constexpr uint32_t kEarlyVersion = 0x0101;  // Unicode 1.1, major << 8 | minor

    bool InLowerCaseBlocks(uint32_t code)
    {
        for (const CodeRange& r : kLowerCaseBlocks)
            if (code >= r.first && code <= r.last) return true;
        return false;
    }

    uint8_t CategoryCode(const std::string& name)
    {
        for (uint8_t i = 0; i < 30; ++i)
            if (name == kCategoryNames[i]) return i;
        return kUnassigned;
    }

    std::vector<std::string> Split(const std::string& line)
    {
        std::vector<std::string> fields;
        std::string field;
        std::istringstream in(line);
        while (std::getline(in, field, ';')) fields.push_back(field);
        if (!line.empty() && line.back() == ';') fields.push_back("");
        return fields;
    }

    bool ParseValue(const std::string& text, double& value)
    {
        if (text.empty()) return false;
        const size_t slash = text.find('/');
        if (slash == std::string::npos) value = std::stod(text);
        else value = std::stod(text.substr(0, slash)) / std::stod(text.substr(slash + 1));
        return true;
    }

    template <typename T>
    void WriteArray(std::ostream& out, const char* declaration, const std::vector<T>& values, const char* format, int perLine)
    {
        out << declaration << " = {\n";
        char buffer[64];
        for (size_t i = 0; i < values.size(); ++i)
        {
            if (i % perLine == 0) out << "    ";
            std::snprintf(buffer, sizeof buffer, format, values[i]);
            out << buffer << ",";
            out << ((i % perLine == size_t(perLine - 1) || i + 1 == values.size()) ? "\n" : " ");
        }
        out << "};\n";
    }

    // Decimal digits, most significant first, of a big integer kept as base-10 digits (least first).
    struct BigDecimal
    {
        std::vector<uint8_t> digits{1};
        void Multiply(int factor)
        {
            int carry = 0;
            for (uint8_t& d : digits)
            {
                const int v = d * factor + carry;
                d = uint8_t(v % 10);
                carry = v / 10;
            }
            while (carry)
            {
                digits.push_back(uint8_t(carry % 10));
                carry /= 10;
            }
        }
    };

    // Leading digits of the big number as an integer below 2^64 (20 digits, or 19 when 20 would
    // not fit) and the count of digits dropped.
    void Leading(const BigDecimal& number, uint64_t& mantissa, int& dropped)
    {
        const int total = int(number.digits.size());
        auto take = [&](int count) {
            unsigned __int128 v = 0;
            for (int i = 0; i < count; ++i)
            {
                const int at = total - 1 - i;
                v = v * 10 + (at >= 0 ? number.digits[size_t(at)] : 0);
            }
            return v;
        };
        unsigned __int128 v = take(20);
        int used = 20;
        if (v >> 64)
        {
            v = take(19);
            used = 19;
        }
        mantissa = uint64_t(v);
        dropped = total - used;
    }
}

// Per code unit the version that assigned it (major << 8 | minor); 0xFFFF for unassigned units.
static bool ReadAges(const char* path, std::vector<uint32_t>& age)
{
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line))
    {
        line = line.substr(0, line.find('#'));
        const size_t semicolon = line.find(';');
        if (semicolon == std::string::npos) continue;
        const std::string range = line.substr(0, semicolon);
        const size_t dots = range.find("..");
        const uint32_t first = uint32_t(std::stoul(range, nullptr, 16));
        const uint32_t last = dots == std::string::npos ? first : uint32_t(std::stoul(range.substr(dots + 2), nullptr, 16));
        unsigned major = 0, minor = 0;
        if (std::sscanf(line.c_str() + semicolon + 1, " %u.%u", &major, &minor) != 2) continue;
        for (uint32_t u = first; u <= last && u < age.size(); ++u) age[u] = major << 8 | minor;
    }
    return true;
}

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: kovra-tablegen UnicodeData.txt DerivedAge.txt OUTDIR\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in)
    {
        std::fprintf(stderr, "kovra-tablegen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<uint32_t> age(0x10000, 0xFFFF);
    if (!ReadAges(argv[2], age))
    {
        std::fprintf(stderr, "kovra-tablegen: cannot read %s\n", argv[2]);
        return 1;
    }
    std::vector<uint8_t> category(0x10000, kUnassigned);
    std::vector<double> numeric(0x10000, -1);
    std::vector<bool> hasNumeric(0x10000, false);
    std::vector<uint16_t> lower(0x10000), upper(0x10000), earlyLower(0x10000);
    for (uint32_t u = 0; u < 0x10000; ++u) lower[u] = upper[u] = earlyLower[u] = uint16_t(u);
    std::vector<std::string> names(0x10000);
    std::string line;
    uint32_t rangeStart = 0;
    while (std::getline(in, line))
    {
        std::vector<std::string> f = Split(line);
        if (f.size() < 15) continue;
        const uint32_t code = uint32_t(std::stoul(f[0], nullptr, 16));
        if (code > 0xFFFF) continue;
        const uint8_t cat = CategoryCode(f[2]);
        if (f[1].find(", First>") != std::string::npos)
        {
            rangeStart = code;
            continue;
        }
        if (f[1].find(", Last>") != std::string::npos)
        {
            for (uint32_t u = rangeStart; u <= code; ++u) category[u] = cat;
            continue;
        }
        category[code] = cat;
        names[code] = f[1];
        double value;
        if (ParseValue(f[8], value))
        {
            numeric[code] = value;
            hasNumeric[code] = true;
        }
        if (!f[12].empty())
        {
            const unsigned long m = std::stoul(f[12], nullptr, 16);
            if (m <= 0xFFFF) upper[code] = uint16_t(m);
        }
        if (!f[13].empty())
        {
            const unsigned long m = std::stoul(f[13], nullptr, 16);
            if (m <= 0xFFFF) lower[code] = uint16_t(m);
        }
    }

    // The early lower-case table. Upper-case letters named as capitals (titlecase digraphs and
    // letters such as YR were paired later), Roman numerals and circled letters, when both the
    // character and its lower case were in Unicode 1.1. Georgian capitals pair with the Mkhedruli
    // letters U+10D0.. as they did then (today's U+2D00.. came later). Dotted capital I keeps its
    // case: its lower case "i" would make a Turkish name equal an ASCII one.
    for (uint32_t u = 0; u < 0x10000; ++u)
    {
        if (!InLowerCaseBlocks(u) || u == 0x0130 || age[u] > kEarlyVersion) continue;
        const bool capitalLetter = category[u] == 0 && names[u].find("CAPITAL") != std::string::npos;
        const bool numberOrSymbol = category[u] == CategoryCode("Nl") || category[u] == CategoryCode("So");
        if (!capitalLetter && !numberOrSymbol) continue;
        uint32_t mapped = lower[u];
        if (u >= 0x10A0 && u <= 0x10C5) mapped = u + 0x30;
        if (mapped != u && age[mapped] <= kEarlyVersion) earlyLower[u] = uint16_t(mapped);
    }
    for (uint32_t u = 0xFF21; u <= 0xFF3A; ++u) earlyLower[u] = lower[u];

    // Numeric values: the fixed first 33 entries, then the other values of the indexed range in
    // ascending order while room lasts; index 57 means none.
    std::vector<double> values;
    for (int i = 0; i <= 20; ++i) values.push_back(i);
    for (double v : {30.0, 40.0, 50.0, 60.0, 70.0, 80.0, 90.0, 100.0, 500.0, 1000.0, 5000.0, 10000.0}) values.push_back(v);
    std::vector<double> others;
    for (uint32_t u = 0; u < 12944; ++u)
        if (hasNumeric[u] && std::find(values.begin(), values.end(), numeric[u]) == values.end() &&
            std::find(others.begin(), others.end(), numeric[u]) == others.end())
            others.push_back(numeric[u]);
    std::sort(others.begin(), others.end());
    for (double v : others)
        if (values.size() < 57) values.push_back(v);
    while (values.size() < 57) values.push_back(0);
    values.push_back(-1);
    std::vector<unsigned> numericIndex(12944, 57);
    for (uint32_t u = 0; u < 12944; ++u)
    {
        if (!hasNumeric[u]) continue;
        for (size_t i = 0; i < 57; ++i)
            if (values[i] == numeric[u] && (i > 0 || numeric[u] == 0))
            {
                numericIndex[u] = unsigned(i);
                break;
            }
    }

    const std::string dir = argv[3];
    {
        std::ofstream out(dir + "/CharacterTables.cpp");
        out << "// Generated by kovra-tablegen from UnicodeData.txt. Do not edit.\n#include \"libkovra/utils/CharacterTables.h\"\n\nnamespace kovra::utils\n{\n";
        std::vector<unsigned> cats(category.begin(), category.end());
        WriteArray(out, "const uint8_t kCategoryTable[0x10000]", cats, "%u", 32);
        WriteArray(out, "const uint8_t kNumericIndexTable[kNumericIndexSize]", numericIndex, "%u", 32);
        WriteArray(out, "const double kNumericValueTable[kNumericValueCount]", values, "%.17g", 8);
        std::vector<unsigned> ua(upper.begin(), upper.begin() + 0x24EA), ub(upper.begin() + 0xFF21, upper.end());
        WriteArray(out, "const uint16_t kUpperTableA[kUpperTableASize]", ua, "0x%04X", 12);
        WriteArray(out, "const uint16_t kUpperTableB[kUpperTableBSize]", ub, "0x%04X", 12);
        out << "}\n";
    }
    {
        std::ofstream out(dir + "/LowerCaseTables.cpp");
        out << "// Generated by kovra-tablegen from UnicodeData.txt and DerivedAge.txt. Do not edit.\n#include \"libkovra/utils/LowerCaseTables.h\"\n\nnamespace kovra::utils\n{\n";
        std::vector<unsigned> la(earlyLower.begin(), earlyLower.begin() + 0x24D0), lb(earlyLower.begin() + 0xFF21, earlyLower.end());
        WriteArray(out, "const uint16_t kLowerTableA[kLowerTableASize]", la, "0x%04X", 12);
        WriteArray(out, "const uint16_t kLowerTableB[kLowerTableBSize]", lb, "0x%04X", 12);
        out << "}\n";
    }
    {
        // Entry i: 2^(i - 1011) = mantissa x 10^exponent, digits truncated.
        std::vector<uint64_t> mantissas(2048);
        std::vector<int> exponents(2048);
        BigDecimal power;  // 2^n for n >= 0
        for (int i = 1011; i < 2048; ++i)
        {
            int dropped;
            Leading(power, mantissas[size_t(i)], dropped);
            exponents[size_t(i)] = dropped;
            power.Multiply(2);
        }
        BigDecimal five;  // 2^-n = 5^n / 10^n
        for (int n = 1; n <= 1011; ++n)
        {
            five.Multiply(5);
            int dropped;
            Leading(five, mantissas[size_t(1011 - n)], dropped);
            exponents[size_t(1011 - n)] = dropped - n;
        }
        std::ofstream out(dir + "/NumberFormatTables.cpp");
        out << "// Generated by kovra-tablegen. Do not edit.\n#include \"libkovra/utils/NumberFormatTables.h\"\n\nnamespace kovra::utils\n{\n";
        std::vector<unsigned long long> m(mantissas.begin(), mantissas.end());
        WriteArray(out, "const uint64_t kDoubleMantissaDigits[2048]", m, "%lluull", 4);
        WriteArray(out, "const int32_t kDoubleMantissaExponents[2048]", exponents, "%d", 16);
        out << "}\n";
    }
    return 0;
}
