/*
 * Runs the generator and the metadata dump tool as command line programs and checks what they
 * print and write. Most tests follow one path: write C# declarations into a temporary folder,
 * generate, require exit code 0, then search the generated headers and Registration.cpp for exact
 * pieces of text. The metadata file is read back as raw records at the offsets its header gives,
 * so the record sizes and type indices here must change together with the file format and the mini
 * core library. Failing declarations are table driven and compare the file, the line and the
 * message. The tests share no state besides the helpers of TestSupport.h, and each builds the
 * files it reads itself.
 */
#include "Tests/KovraGen/TestSupport.h"
#include "libkovra/metadata/MetadataFormat.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kovragen_tests;

namespace
{
    // One faulty declaration file and the error it must stop with. The members are plain pointers
    // to string literals, so the table needs no construction code and the pointers stay valid for
    // the whole run.
    struct ErrorCase
    {
        // Becomes part of the test's name and of its folder, so it has to be unique in the table
        // and made of letters, digits and underscores only, as GoogleTest demands of parameter
        // names.
        const char* name;
        // The whole text of the file, with \n written out so that the lines can be counted in the
        // literal.
        const char* declarations;
        int line;
        // Searched for as a part of the output, so a row may leave off the end of a long message,
        // as UnknownOverloadSuffix does in the middle of its list of overloads.
        const char* message;
    };

    const ErrorCase kErrorCases[] = {
        {"UnknownType", "namespace D {\n class A {\n  Missing field;\n }\n}\n", 3, "unknown type 'Missing'"},
        {"UnknownGenericArity", "namespace D {\n class Box<T> { }\n class A { Box<int, int> b; }\n}\n", 3, "unknown type 'Box<...>'"},
        {"DuplicateField", "namespace D {\n class A {\n  int x;\n  byte x;\n }\n}\n", 4, "duplicate member 'x' in 'D.A'"},
        {"DuplicateMethod", "namespace D {\n class A {\n  void M(int a);\n  void M(int b);\n }\n}\n", 4, "duplicate member 'M' in 'D.A'"},
        {"DuplicateType", "namespace D {\n class A { }\n class A { }\n}\n", 3, "duplicate type 'D.A'"},
        {"OverrideWithoutBase", "namespace D {\n class A { public virtual void M(); }\n class B : A {\n  public override void M(int x);\n }\n}\n", 4,
         "'M' is marked override but no virtual method of the base types matches"},
        {"OverrideOfSealed", "namespace D {\n class A { public virtual void M(); }\n class B : A { public sealed override void M(); }\n class C : B {\n  public override void M();\n }\n}\n",
         5, "'M' overrides a sealed method"},
        {"MissingInterfaceMethod", "namespace D {\n interface I { void M(); }\n class A : I {\n }\n}\n", 3, "'D.A' does not implement 'D.I.M'"},
        {"ConstantOutOfRange", "namespace D {\n class A {\n  const byte B = 300;\n }\n}\n", 3, "constant does not fit System.Byte"},
        {"NegativeUnsigned", "namespace D {\n enum E : byte { A = -1 }\n}\n", 2, "constant does not fit System.Byte"},
        {"StructContainsItself", "namespace D {\n struct S {\n  S inner;\n }\n}\n", 3, "struct 'D.S' contains itself"},
        {"StructCycle", "namespace D {\n struct S { T t; }\n struct T {\n  S s;\n }\n}\n", 4, "struct 'D.S' contains itself"},
        {"MissingSemicolon", "namespace D {\n class A {\n  int x\n }\n}\n", 4, "expected ';'"},
        {"AbstractInConcreteClass", "namespace D {\n class A {\n  public abstract void M();\n }\n}\n", 3, "abstract member 'M' in a class that is not abstract"},
        {"FieldInitialiser", "namespace D {\n class A {\n  int x = 5;\n }\n}\n", 3, "only constants take a value"},
        {"UnknownAttribute", "namespace D {\n [Nope]\n class A { }\n}\n", 2, "unknown attribute 'Nope'"},
        {"SealedBase", "namespace D {\n sealed class A { }\n class B : A { }\n}\n", 3, "cannot derive from sealed type 'D.A'"},
        {"ContextEntryOfPlainType", "namespace D {\n [ContextType(\"Item\", typeof(int))]\n class A { }\n}\n", 2,
         "generic-context entries belong to generic types and methods"},
        {"DuplicateContextEntry", "namespace D {\n [ContextType(\"Item\", typeof(T))]\n [ContextClass(\"Item\", typeof(T[]))]\n class A<T> { }\n}\n", 3,
         "duplicate generic-context entry 'Item'"},
        {"PlatformCallOfInstance", "namespace D {\n class A {\n  [DllImport(\"x\")] public extern int M();\n }\n}\n", 3, "a platform call must be static"},
        {"PlatformCallReturningString", "namespace D {\n class A {\n  [DllImport(\"x\")] public static extern string M();\n }\n}\n", 3,
         "platform call 'M': only value types are returned"},
        {"PlatformCallTakingObject", "namespace D {\n class A {\n  [DllImport(\"x\")] public static extern int M(object o);\n }\n}\n", 3,
         "platform call 'M': only strings, string arrays and string builders cross as references"},
        {"InlineAccessorWithoutField", "namespace D {\n class A {\n  int n;\n  [InlineAccessor(\"Field\", \"m\")] public int get_N();\n }\n}\n", 4,
         "'D.A' has no instance field 'm'"},
        {"InlineAccessorElementOfNoArray", "namespace D {\n class A {\n  int n;\n  [InlineAccessor(\"Element\", \"n\", \"n\")] public int get_Item(int i);\n }\n}\n", 4,
         "field 'n' of InlineAccessor \"Element\" is not an array"},
        {"InlineAccessorUnknownShape", "namespace D {\n class A {\n  int n;\n  [InlineAccessor(\"Count\", \"n\")] public int get_N();\n }\n}\n", 4,
         "InlineAccessor takes \"Body\", \"Field\" and a count"},
        {"UnterminatedString", "namespace D {\n class A {\n  const string s = \"abc;\n }\n}\n", 3, "newline in string"},
        // A reference and a context entry name one instance: an overloaded name needs its suffix.
        {"ReferenceToAnOverloadedGenericMethod",
         "[assembly: GenericMethodReference(typeof(D.A), \"M\", typeof(int))]\nnamespace D {\n class A {\n  public T M<T>();\n  public T M<T>(int i);\n }\n}\n",
         1, "'M' is overloaded: name one overload with its parameter suffix, as 'M_0'"},
        {"ContextMethodOfAnOverloadedGenericMethod",
         "namespace D {\n class A {\n  public T M<T>();\n  public T M<T>(int i);\n  [ContextMethod(\"Inner\", typeof(A), \"M\", typeof(U))]\n  public U N<U>();\n }\n}\n",
         5, "'M' is overloaded: name one overload with its parameter suffix, as 'M_0'"},
        {"UnknownOverloadSuffix",
         "namespace D {\n class A {\n  public T M<T>();\n  public T M<T>(int i);\n  [ContextMethod(\"Inner\", typeof(A), \"M_String\", typeof(U))]\n  public U N<U>();\n }\n}\n",
         5, "'D.A' has no method 'M_String' with 1 type arguments (overloads: M_0, M_Int32"},
    };

    // GoogleTest finds this by argument lookup, so it must stay in the namespace of ErrorCase.
    // Without it a failing case would be printed as the raw bytes of its pointers.
    void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

    // Empty, because a case needs nothing prepared; it exists to tie the parameter type to the
    // test name that TEST_P and the instantiation share.
    class GeneratorErrors : public ::testing::TestWithParam<ErrorCase>
    {
    };

    // Runs once per row of the table. The exit code, the position and the message are separate
    // expectations, so one failing run shows which of them is off.
    TEST_P(GeneratorErrors, StopWithFileAndLine)
    {
        const ErrorCase& c = GetParam();
        // The case name in the folder keeps cases apart when they run at the same time, since each
        // writes a file called Case.cs.
        std::string dir = TempDir(std::string("errors-") + c.name);
        std::string file = dir + "/Case.cs";
        WriteText(file, c.declarations);
        RunResult r = Generate(dir, {file});
        EXPECT_EQ(r.exitCode, 1);
        std::string expected = file + ":" + std::to_string(c.line) + ": error: ";
        // Position and message are looked up one by one, so text between or around them does not
        // matter; the whole output is printed when either is missing.
        EXPECT_NE(r.output.find(expected), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        // A run that stops with an error must leave no metadata file behind, or a later step could
        // pick up a half-made set. The path is the one Generate writes to when it succeeds.
        EXPECT_FALSE(std::filesystem::exists(dir + "/global-metadata.dat"));
    }

    // The lambda replaces GoogleTest's running numbers with the row's name, so a single case can
    // be picked with a filter and keeps its name when rows are added before it.
    INSTANTIATE_TEST_SUITE_P(Cases, GeneratorErrors, ::testing::ValuesIn(kErrorCases),
                             [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

    // Output that depended on hash order, addresses or the time would differ between two runs on
    // the same input. The set used here is the large one, with two assemblies and the class
    // library's own declarations, which gives such differences more room to show than a few lines
    // would.
    TEST(Generator, TwoRunsGiveIdenticalBytes)
    {
        // Two folders, so the second run cannot overwrite or reuse the first one's output. Their
        // names differ too, so a generated file that quoted its output path would fail the
        // comparison.
        std::string a = TempDir("determinism-a"), b = TempDir("determinism-b");
        std::string mscorlib = std::string(PALVO_SOURCE_DIR) + "/Managed/mscorlib/";
        // Starts with a space because it is appended straight after the metadata path below. The
        // sources are the same paths in both runs; only the output folders change.
        std::string args = " --assembly mscorlib.dll " + mscorlib + "System.cs " + mscorlib + "System.Reflection.cs " + mscorlib +
                           "System.Other.cs " + mscorlib + "System.Collections.cs --assembly KovraTests.dll " + PALVO_SOURCE_DIR + "/Managed/KovraTests/KovraTests.cs";
        // Both runs are finished before the first comparison, and a failing one ends the test at
        // once, as there would be nothing useful to compare.
        for (const std::string& dir : {a, b})
        {
            RunResult r = RunCommand(std::string(KOVRAGEN_PATH) + " --set T --out " + dir + "/gen --metadata " + dir + "/global-metadata.dat" + args);
            ASSERT_EQ(r.exitCode, 0) << r.output;
        }
        // The names are relative to the run's folder: the metadata lies at its top, the generated
        // sources in gen.
        for (const char* name : {"global-metadata.dat", "gen/Layouts.h", "gen/Methods.h", "gen/Ids.h", "gen/InternalCalls.h", "gen/Registration.cpp",
                                 "gen/InternalCallStubs.cpp"})
        {
            std::string x = ReadText(a + "/" + name), y = ReadText(b + "/" + name);
            // Two empty texts would compare equal, so emptiness is ruled out first.
            EXPECT_FALSE(x.empty()) << name;
            // Compared with == inside EXPECT_TRUE rather than with EXPECT_EQ, which would print
            // both files in full on a difference.
            EXPECT_TRUE(x == y) << name << " differs between runs";
        }
    }

    // The summary of a small set, checked by hand against the record sizes of the file format.
    // Entries of a generic type's and a generic method's sharing data, in declaration order, and a
    // method instance named without code.
    TEST(Generator, GenericContextEntries)
    {
        std::string dir = TempDir("context-entries");
        std::string file = dir + "/Bag.cs";
        // Bag carries three entries, one of each kind, and Maker's generic method carries one, so
        // the table must hold both owners' entries one after the other. The assembly line refers
        // to Make with int, which gives the reference without code that the ids are checked for
        // below.
        WriteText(file,
                  "[assembly: GenericMethodReference(typeof(D.Maker), \"Make\", typeof(int))]\n"
                  "namespace D {\n"
                  " [ContextType(\"Item\", typeof(T))]\n"
                  " [ContextClass(\"Items\", typeof(T[]))]\n"
                  " [ContextMethod(\"Make\", typeof(Maker), \"Make\", typeof(T))]\n"
                  " public class Bag<T> { T[] items; }\n"
                  " public static class Maker {\n"
                  "  [ContextClass(\"Box\", typeof(Bag<U>))]\n"
                  "  public static U Make<U>();\n"
                  " }\n"
                  "}\n");
        RunResult g = Generate(dir, {file});
        // Fatal, since the code below copies records out of the file without checking its length.
        ASSERT_EQ(g.exitCode, 0) << g.output;
        std::vector<uint8_t> bytes = ReadBytes(dir + "/global-metadata.dat");
        KovraMetadataFileHeader h;
        std::memcpy(&h, bytes.data(), sizeof h);
        // Three entries of Bag and one of Make at 8 bytes each, 32 in all. The check also guards
        // the lambda below, which reads entries 0 to 3 without a bound of its own.
        ASSERT_EQ(h.genericContextEntries.size, 4 * 8);
        // Takes the index in the whole table, not the one within an owner. The record is copied
        // out with memcpy, so its place in the byte vector needs no particular alignment.
        auto entry = [&](int i) {
            KovraGenericContextEntry e;
            std::memcpy(&e, bytes.data() + h.genericContextEntries.offset + 8 * i, 8);
            return e;
        };
        // Bag's three entries first, then Make's one: kinds 1 (type), 2 (class), 3 (method), 2.
        EXPECT_EQ(entry(0).kind, 1);
        EXPECT_EQ(entry(1).kind, 2);
        EXPECT_EQ(entry(2).kind, 3);
        EXPECT_EQ(entry(3).kind, 2);
        // Item stands for T and Items for T[], two different types, so their entries may not share
        // a type index.
        EXPECT_NE(entry(0).data, entry(1).data);
        // No code is listed: the reference's specialisation is 0, the entry's 1.
        EXPECT_EQ(entry(2).data, 1);
        // Mini core library: 13 types (0..12); Bag 13, Maker 14.
        KovraTypeDefinition bag, maker;
        // A type definition takes 108 bytes, so Bag's starts 13 * 108 = 1404 bytes into the table
        // and Maker's 1512. A type added to the mini core library or a field added to the record
        // shifts both.
        std::memcpy(&bag, bytes.data() + h.typeDefinitions.offset + 108 * 13, sizeof bag);
        std::memcpy(&maker, bytes.data() + h.typeDefinitions.offset + 108 * 14, sizeof maker);
        // Start and count name a slice of the shared table: Bag owns entries 0, 1 and 2.
        EXPECT_EQ(bag.contextEntryStart, 0);
        EXPECT_EQ(bag.contextEntryCount, 3);
        // A start of -1 marks an owner without entries. Maker has none itself, for the
        // ContextClass line stands on its method.
        EXPECT_EQ(maker.contextEntryStart, -1);
        KovraMethodDefinition make;
        // Make is Maker's only method, so it sits at methodStart. Method records are 56 bytes; the
        // index is widened before the multiplication so that the offset is computed in size_t.
        std::memcpy(&make, bytes.data() + h.methods.offset + 56 * size_t(maker.methodStart), sizeof make);
        // Make's slice begins right behind Bag's three entries and holds its single one.
        EXPECT_EQ(make.contextEntryStart, 3);
        EXPECT_EQ(make.contextEntryCount, 1);

        std::string ids = ReadText(dir + "/gen/Ids.h");
        // The context constants count from the owner's first entry, not from the start of the
        // table: Make's Box is entry 3 in the file and 0 here. The 1 in Bag_1 is the number of
        // type parameters. For the method reference only the high bit is fixed; the search stops
        // before the index in the lower bits, so that may change.
        for (const char* line : {"constexpr int32_t kContext_D_Bag_1_Item = 0;", "constexpr int32_t kContext_D_Bag_1_Items = 1;",
                                 "constexpr int32_t kContext_D_Bag_1_Make = 2;", "constexpr int32_t kContext_D_Maker_Make_Box = 0;",
                                 "kMethod_D_Maker_Make_Int32 = 0x80000000u | "})
            EXPECT_NE(ids.find(line), std::string::npos) << line;
        std::string registration = ReadText(dir + "/gen/Registration.cpp");
        // The opening of a row in the specialisation table: the method's index, then -1. The index
        // is taken from the metadata read above, so the two generated files are checked against
        // each other and not against a fixed number.
        std::string specialisation = "    {" + std::to_string(maker.methodStart) + ", -1, ";
        EXPECT_NE(registration.find(specialisation), std::string::npos) << registration;
        // The dump tool reads the finished file back, so the generator's output has to satisfy a
        // second program as well as the few records looked at here.
        RunResult d = RunCommand(std::string(METADUMP_PATH) + " " + dir + "/global-metadata.dat --check");
        EXPECT_EQ(d.exitCode, 0) << d.output;
    }

    // An accessor's common case goes inline into Methods.h; its body keeps the method's place in
    // the tables under another name. A list of references keeps Add out of line for its store check.
    TEST(Generator, InlineAccessorsAndTheirOutOfLineBodies)
    {
        std::string dir = TempDir("inline-accessors");
        std::string file = dir + "/Ints.cs";
        // The three classes differ in what decides the shape of Add. In Ints count and version lie
        // side by side and can be updated together as one 64-bit value. In Apart the field other
        // lies between them, so each needs its own load and store. In Names the elements are
        // references, so Add stays an ordinary method.
        WriteText(file,
                  "namespace D {\n"
                  " public class Ints {\n"
                  "  int[] items; int count; int version;\n"
                  "  [InlineAccessor(\"Field\", \"count\")] public int Count { get; }\n"
                  "  [InlineAccessor(\"Element\", \"items\", \"count\")] public int get_Item(int index);\n"
                  "  [InlineAccessor(\"Append\", \"items\", \"count\", \"version\")] public void Add(int item);\n"
                  "  public void Clear();\n"
                  " }\n"
                  " public class Apart {\n"
                  "  int[] items; int count; int other; int version;\n"
                  "  [InlineAccessor(\"Append\", \"items\", \"count\", \"version\")] public void Add(int item);\n"
                  " }\n"
                  " public class Names {\n"
                  "  string[] items; int count; int version;\n"
                  "  [InlineAccessor(\"Append\", \"items\", \"count\", \"version\")] public void Add(string item);\n"
                  " }\n"
                  "}\n");
        RunResult g = Generate(dir, {file});
        ASSERT_EQ(g.exitCode, 0) << g.output;
        std::string methods = ReadText(dir + "/gen/Methods.h");
        // Field needs only a receiver that is not null. Element compares the index with count, not
        // with the array's length: with count 5 in an array of 8, index 5 goes to the out-of-line
        // body. Append stores while there is room: count 3 of 4 writes element 3, count 4 of 4
        // goes out of line. Adding 0x100000001 raises both halves at once, so count 3 and version
        // 7 become 4 and 8. The trap behind Field and Element means that their out-of-line bodies
        // must not return from there.
        for (const char* text : {
                 "KOVRA_METHOD int32_t D_Ints_get_Count_OutOfLine(D_Ints* __this, const KovraMethodInfo* method);\n"
                 "inline int32_t D_Ints_get_Count(D_Ints* __this, const KovraMethodInfo* method)\n{\n"
                 "    if (__builtin_expect(__this != nullptr, 1)) return __this->count;\n"
                 "    D_Ints_get_Count_OutOfLine(__this, method);\n    __builtin_trap();\n}\n",
                 "        KovraArray* const items = __this->items;\n"
                 "        const int32_t size = __this->count;\n"
                 "        if (__builtin_expect(index >= 0 && index < size, 1))\n"
                 "            return reinterpret_cast<int32_t*>(items->elements)[index];\n    }\n"
                 "    D_Ints_get_Item_OutOfLine(__this, index, method);\n    __builtin_trap();\n",
                 "        __builtin_memcpy(&counters, &__this->count, sizeof counters);\n"
                 "        const uint32_t size = uint32_t(counters);\n"
                 "        KovraArray* const items = __this->items;\n"
                 "        if (__builtin_expect(size < items->length, 1))\n",
                 "            reinterpret_cast<int32_t*>(items->elements)[size] = item;\n"
                 "            counters += 0x100000001u;\n"
                 "            __builtin_memcpy(&__this->count, &counters, sizeof counters);\n",
                 "    D_Ints_Add_OutOfLine(__this, item, method);\n",
                 // Counters apart: each its own load and store.
                 "            reinterpret_cast<int32_t*>(items->elements)[size] = item;\n"
                 "            __this->count = size + 1;\n"
                 "            __this->version = int32_t(uint32_t(__this->version) + 1u);\n",
                 "    D_Apart_Add_OutOfLine(__this, item, method);\n",
                 "KOVRA_METHOD void D_Ints_Clear(D_Ints* __this, const KovraMethodInfo* method);\n",
                 "KOVRA_METHOD void D_Names_Add(D_Names* __this, System_String* item, const KovraMethodInfo* method);\n"})
            EXPECT_NE(methods.find(text), std::string::npos) << text << "\n---\n" << methods;
        // Without an inline form there is nothing to keep apart, so Names keeps the plain method
        // name and no second one may appear.
        EXPECT_EQ(methods.find("D_Names_Add_OutOfLine"), std::string::npos);
        std::string registration = ReadText(dir + "/gen/Registration.cpp");
        // The method table takes an address, and the calls made through it need the full body, so
        // inline accessors are listed by their out-of-line names. Clear and the Add of Names have
        // one form only and are listed under it.
        for (const char* name : {"(&D_Ints_get_Count_OutOfLine)", "(&D_Ints_get_Item_OutOfLine)", "(&D_Ints_Add_OutOfLine)", "(&D_Ints_Clear)", "(&D_Names_Add)"})
            EXPECT_NE(registration.find(name), std::string::npos) << name;
        // The closing bracket is part of the search text, so the expected D_Ints_Add_OutOfLine
        // does not match it.
        EXPECT_EQ(registration.find("(&D_Ints_Add)"), std::string::npos);
    }

    // A hand-written inline body: Methods.h declares the method inline and includes the declaration
    // file's companion header, named from the include root, after every prototype; the tables keep
    // the out-of-line body.
    TEST(Generator, InlineBodiesComeFromTheDeclarationFilesCompanionHeader)
    {
        std::string dir = TempDir("inline-bodies");
        std::string file = dir + "/Sums.cs";
        // The two Body methods have to become inline, an operator and an ordinary method; Scale
        // has no marker and shows that its neighbours do not change it.
        WriteText(file,
                  "namespace D {\n"
                  " public struct V {\n"
                  "  public int x;\n"
                  "  [InlineAccessor(\"Body\")] public static V operator +(V a, V b);\n"
                  "  [InlineAccessor(\"Body\")] public static int Dot(V a, V b);\n"
                  "  public static V Scale(V a, V b);\n"
                  " }\n"
                  "}\n");
        const std::string cmd = std::string(KOVRAGEN_PATH) + " --set Mini --out " + dir + "/gen --metadata " + dir + "/global-metadata.dat" +
                                " --include-root " + dir + " --assembly mscorlib.dll " + Fixture("MiniCorlib.cs") + " --assembly Demo.dll " + file;
        RunResult g = RunCommand(cmd);
        ASSERT_EQ(g.exitCode, 0) << g.output;
        std::string methods = ReadText(dir + "/gen/Methods.h");
        // The bodies are hand-written, so the generator can only declare: unlike the accessor
        // shapes it knows, these inline lines end in a semicolon. The operator's line also shows
        // the out-of-line prototype directly before the inline one.
        for (const char* text : {
                 "KOVRA_METHOD D_V D_V_op_Addition_OutOfLine(D_V a, D_V b, const KovraMethodInfo* method);\n"
                 "inline D_V D_V_op_Addition(D_V a, D_V b, const KovraMethodInfo* method);\n",
                 "inline int32_t D_V_Dot(D_V a, D_V b, const KovraMethodInfo* method);\n",
                 "KOVRA_METHOD D_V D_V_Scale(D_V a, D_V b, const KovraMethodInfo* method);\n"})
            EXPECT_NE(methods.find(text), std::string::npos) << text << "\n---\n" << methods;
        // Once, after the last prototype.
        const std::string include = "#include \"Sums.Inline.h\"\n";
        // The position is kept because the two checks below are about where the include stands,
        // not only that it exists.
        const size_t at = methods.find(include);
        ASSERT_NE(at, std::string::npos) << methods;
        // Two methods of one declaration file ask for the same header. Starting one character
        // further on finds a second include if there is one.
        EXPECT_EQ(methods.find(include, at + 1), std::string::npos);
        // The include is the very end of the file. A body in the companion header may therefore
        // call each method that Methods.h declares, whatever their order.
        EXPECT_EQ(at + include.size(), methods.size());
        std::string registration = ReadText(dir + "/gen/Registration.cpp");
        // Both Body methods are entered in the table by their out-of-line names, Scale by its own.
        for (const char* name : {"(&D_V_op_Addition_OutOfLine)", "(&D_V_Dot_OutOfLine)", "(&D_V_Scale)"})
            EXPECT_NE(registration.find(name), std::string::npos) << name;
        // An inline function's address in the table would bypass the out-of-line body; the bracket
        // keeps the expected Dot_OutOfLine from matching.
        EXPECT_EQ(registration.find("(&D_V_Dot)"), std::string::npos);

        // Without the root the header keeps the declaration file's own path.
        const std::string plainDir = TempDir("inline-bodies-plain");
        // The same source file with a different output folder: the path expected below is that of
        // the declaration file's folder, which shows that the name does not come from where the
        // output goes.
        RunResult plain = Generate(plainDir, {file});
        ASSERT_EQ(plain.exitCode, 0) << plain.output;
        EXPECT_NE(ReadText(plainDir + "/gen/Methods.h").find("#include \"" + dir + "/Sums.Inline.h\"\n"), std::string::npos);
    }

    // Overloads of a generic method with one name and arity: an instance directive gives code to
    // each, named after the overload's suffix; a reference and a context entry pick one by its
    // suffix. A one-dimensional array of a named type the signatures use gets a type id.
    TEST(Generator, OverloadedGenericMethodsAndArrayTypeIds)
    {
        std::string dir = TempDir("generic-overloads");
        std::string file = dir + "/Finder.cs";
        // The instance line for Find gives no suffix and so means both overloads, while the
        // reference and the context entry have to choose Find_Int32. Only is not overloaded and
        // needs no suffix. All returns Item[] and is there for the array's type id.
        WriteText(file,
                  "[assembly: GenericMethodInstance(typeof(D.Finder), \"Find\", typeof(object))]\n"
                  "[assembly: GenericMethodInstance(typeof(D.Finder), \"Only\", typeof(object))]\n"
                  "[assembly: GenericMethodReference(typeof(D.Finder), \"Find_Int32\", typeof(D.Item))]\n"
                  "namespace D {\n"
                  " public class Item { }\n"
                  " public class Finder {\n"
                  "  public T Find<T>();\n"
                  "  public T Find<T>(int index);\n"
                  "  [ContextMethod(\"Inner\", typeof(Finder), \"Find_Int32\", typeof(T))]\n"
                  "  public T Only<T>();\n"
                  "  public Item[] All();\n"
                  " }\n"
                  "}\n");
        RunResult g = Generate(dir, {file});
        ASSERT_EQ(g.exitCode, 0) << g.output;
        std::string methods = ReadText(dir + "/gen/Methods.h");
        // The suffix lists the parameter types, with 0 for an empty list, and the type argument
        // follows it: Find<object>() becomes Find_0_Object and Find<object>(int) becomes
        // Find_Int32_Object. Only_Object has no suffix because its name is unique.
        for (const char* text : {"System_Object* D_Finder_Find_0_Object(D_Finder* __this, const KovraMethodInfo* method);",
                                 "System_Object* D_Finder_Find_Int32_Object(D_Finder* __this, int32_t index, const KovraMethodInfo* method);",
                                 "System_Object* D_Finder_Only_Object(D_Finder* __this, const KovraMethodInfo* method);"})
            EXPECT_NE(methods.find(text), std::string::npos) << text << "\n---\n" << methods;
        std::string ids = ReadText(dir + "/gen/Ids.h");
        // The reference yields an id under the chosen overload's name although no code for it is
        // asked for. The values of the method and array ids are left open, as they depend on how
        // many records come before them; the context entry is Only's first and so 0.
        for (const char* text : {"constexpr uint32_t kMethod_D_Finder_Find_Int32_Item = 0x80000000u | ", "constexpr int32_t kContext_D_Finder_Only_Inner = 0;",
                                 "constexpr int32_t kType_D_Item_Array = "})
            EXPECT_NE(ids.find(text), std::string::npos) << text << "\n---\n" << ids;
        RunResult d = RunCommand(std::string(METADUMP_PATH) + " " + dir + "/global-metadata.dat --check");
        EXPECT_EQ(d.exitCode, 0) << d.output;
        // Reached unless a fatal check ended the test earlier, in which case the folder stays and
        // the files can be looked at.
        std::filesystem::remove_all(dir);
    }

    // Operators and conversions take the class library's method names, an indexer is the property
    // "Item" with the index before the value, and overloads of either stay apart.
    TEST(Generator, OperatorsConversionsAndIndexers)
    {
        std::string dir = TempDir("operators");
        std::string file = dir + "/Ops.cs";
        // Minus is declared with one and with two operands, and the indexer with one and with two
        // indices, to show that the names keep them apart. Only the first indexer has a setter.
        WriteText(file,
                  "namespace D {\n"
                  " public struct V {\n"
                  "  public int x;\n"
                  "  public static V operator +(V a, V b);\n"
                  "  public static V operator -(V a);\n"
                  "  public static V operator -(V a, V b);\n"
                  "  public static bool operator ==(V a, V b);\n"
                  "  public static bool operator !=(V a, V b);\n"
                  "  public static implicit operator int(V v);\n"
                  "  public static explicit operator V(int f);\n"
                  "  public int this[int i] { get; set; }\n"
                  "  public int this[int row, int column] { get; }\n"
                  "  public static int Max(params int[] values);\n"
                  " }\n"
                  "}\n");
        RunResult g = Generate(dir, {file});
        ASSERT_EQ(g.exitCode, 0) << g.output;
        std::string methods = ReadText(dir + "/gen/Methods.h");
        // The number of operands picks op_UnaryNegation or op_Subtraction. Both getters share the
        // name get_Item and so carry their index types, get_Item_Int32 and get_Item_Int32_Int32;
        // the single setter stays set_Item and takes the value after the index. Operators are
        // static and have no receiver, while the accessors take V by pointer. A params array
        // arrives as an ordinary array.
        for (const char* line : {"D_V D_V_op_Addition(D_V a, D_V b, const KovraMethodInfo* method);",
                                 "D_V D_V_op_UnaryNegation(D_V a, const KovraMethodInfo* method);",
                                 "D_V D_V_op_Subtraction(D_V a, D_V b, const KovraMethodInfo* method);",
                                 "bool D_V_op_Equality(D_V a, D_V b, const KovraMethodInfo* method);",
                                 "bool D_V_op_Inequality(D_V a, D_V b, const KovraMethodInfo* method);",
                                 "int32_t D_V_op_Implicit(D_V v, const KovraMethodInfo* method);",
                                 "D_V D_V_op_Explicit(int32_t f, const KovraMethodInfo* method);",
                                 "int32_t D_V_get_Item_Int32(D_V* __this, int32_t i, const KovraMethodInfo* method);",
                                 "void D_V_set_Item(D_V* __this, int32_t i, int32_t value, const KovraMethodInfo* method);",
                                 "int32_t D_V_get_Item_Int32_Int32(D_V* __this, int32_t row, int32_t column, const KovraMethodInfo* method);",
                                 "int32_t D_V_Max(KovraArray* values, const KovraMethodInfo* method);"})
            EXPECT_NE(methods.find(line), std::string::npos) << line << "\n" << methods;
        RunResult d = RunCommand(std::string(METADUMP_PATH) + " " + dir + "/global-metadata.dat --check");
        EXPECT_EQ(d.exitCode, 0) << d.output;

        std::string bad = dir + "/Bad.cs";
        WriteText(bad, "namespace D {\n struct W {\n  public static W operator ~(W a, W b);\n }\n}\n");
        // Generates into a folder of its own, so the good set's output plays no part in this run,
        // while the source stays where it was written and is reported by that path.
        RunResult r = Generate(TempDir("operators-bad"), {bad});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.output.find(bad + ":3: error: unsupported operator '~'"), std::string::npos) << r.output;
    }

    TEST(Generator, GoldenSummaryOfSmallSet)
    {
        // Compares the dump tool's full report with a stored text. A change of the file format, of
        // Golden.cs or of the mini core library changes the report, and the stored summary has to
        // be renewed with it.
        std::string dir = TempDir("golden");
        RunResult g = Generate(dir, {Fixture("Golden.cs")});
        ASSERT_EQ(g.exitCode, 0) << g.output;
        // With --check the tool also judges the file by its exit code, which is tested apart from
        // the text it prints.
        RunResult d = RunCommand(std::string(METADUMP_PATH) + " " + dir + "/global-metadata.dat --check");
        EXPECT_EQ(d.exitCode, 0);
        // The whole output has to match, down to the last line break, so the report may hold
        // nothing that changes from run to run, such as the folder's path.
        EXPECT_EQ(d.output, ReadText(Fixture("golden-summary.txt")));
    }

    // Records read straight from the bytes of the file, with values worked out by hand.
    class GoldenFile : public ::testing::Test
    {
    protected:
        // Generates the small set anew for each test. A fatal failure in here makes GoogleTest
        // skip the test body, so the tests can rely on bytes and header being filled.
        void SetUp() override
        {
            // tests run in parallel: one folder each
            std::string dir = TempDir(std::string("golden-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
            RunResult g = Generate(dir, {Fixture("Golden.cs")});
            ASSERT_EQ(g.exitCode, 0) << g.output;
            bytes = ReadBytes(dir + "/global-metadata.dat");
            // The length is looked at before the copy below, because memcpy would read on past the
            // end of a file that is too short.
            ASSERT_GE(bytes.size(), 192u);
            std::memcpy(&header, bytes.data(), sizeof header);
        }

        // Copies record number index out of a table. T has to be the record type of that very
        // table, as its size is the step from one record to the next; nothing here can tell a
        // wrong type from a right one except the bound.
        template <typename T>
        T Record(const KovraMetadataTableLocation& table, int index) const
        {
            T r;
            // The end of the wanted record must not lie past the end of the table: record 1 of a
            // table of 12-byte records needs 24 bytes. It is an EXPECT because GoogleTest's fatal
            // checks can only be used in functions that return nothing.
            EXPECT_LE(size_t(table.offset) + (size_t(index) + 1) * sizeof(T), size_t(table.offset + table.size));
            std::memcpy(&r, bytes.data() + table.offset + size_t(index) * sizeof(T), sizeof(T));
            return r;
        }

        // The index is a byte offset into the identifier block, and the name runs up to its
        // terminating zero. An index of -1, which some records use for "none", must not be passed
        // in.
        std::string Identifier(int32_t index) const { return reinterpret_cast<const char*>(bytes.data() + header.identifiers.offset + index); }

        // Returns n bytes from the default value block. The caller has to know the length from the
        // type of the value, 1 for a byte and 4 for an int, since it is passed in and not read
        // from the file.
        std::vector<uint8_t> Data(int32_t offset, size_t n) const
        {
            const uint8_t* p = bytes.data() + header.defaultValueData.offset + offset;
            return std::vector<uint8_t>(p, p + n);
        }

        // The whole metadata file; the offsets in the header count from its first byte.
        std::vector<uint8_t> bytes;
        // A copy of the file's opening bytes, made once in SetUp and then used to find each table.
        KovraMetadataFileHeader header{};
    };

    // Follows the class from its type record into the tables it points to: names, vtable,
    // interface offsets and methods. Each start field is an index into another table, so a shift
    // in one of them shows up as a wrong name or slot here.
    TEST_F(GoldenFile, TypeDefinitionOfTheClass)
    {
        // Mini core library: 13 types (0..12); Demo: Mode 13, Cell 14, IRun 15, Runner 16.
        auto t = Record<KovraTypeDefinition>(header.typeDefinitions, 16);
        EXPECT_EQ(Identifier(t.nameIndex), "Runner");
        EXPECT_EQ(Identifier(t.namespaceIndex), "Demo");
        // The class is not nested in another type, which is written as -1, because 0 is the index
        // of a real type.
        EXPECT_EQ(t.declaringTypeIndex, -1);
        EXPECT_EQ(t.flags, 0x00000001u);  // public, auto layout, class
        // None of the bits that the enum and the struct carry are set for a class.
        EXPECT_EQ(t.bitfield, 0u);
        EXPECT_EQ(t.fieldCount, 2);
        EXPECT_EQ(t.methodCount, 2);
        // vtable: Run at slot 0, then IRun's one slot at offset 1 pointing at the same method
        EXPECT_EQ(t.vtableCount, 2);
        EXPECT_EQ(t.interfacesCount, 1);
        EXPECT_EQ(t.interfaceOffsetsCount, 1);
        // vtableStart counts entries of the shared vtable table, so slot n of this type is entry
        // vtableStart + n.
        uint32_t slot0 = Record<uint32_t>(header.vtableMethods, t.vtableStart);
        uint32_t slot1 = Record<uint32_t>(header.vtableMethods, t.vtableStart + 1);
        EXPECT_EQ(slot0, slot1);
        auto io = Record<KovraInterfaceOffsetEntry>(header.interfaceOffsets, t.interfaceOffsetsStart);
        // The interface's slots begin at 1 in this vtable, so a call of its method 0 goes through
        // slot 1 + 0.
        EXPECT_EQ(io.offset, 1);
        auto run = Record<KovraMethodDefinition>(header.methods, t.methodStart);
        EXPECT_EQ(Identifier(run.nameIndex), "Run");
        // The four flags add up to 0x01C6. The newslot bit belongs to a method that opens a slot
        // and does not override one.
        EXPECT_EQ(run.flags, 0x0006 | 0x0040 | 0x0080 | 0x0100);  // public virtual hidebysig newslot
        // The method's slot is its place in the type's own vtable, not in the shared table, and
        // agrees with slot0 above.
        EXPECT_EQ(run.slot, 0);
        // A method with index 40 would be stored as 41, so the value may not be used as a table
        // index without taking the 1 off.
        EXPECT_EQ(slot0, uint32_t(t.methodStart + 1));  // method-usage value: definition index + 1
    }

    // The two value types of the set differ in one bit of the bitfield, the enum bit, and in their
    // layout flag.
    TEST_F(GoldenFile, EnumAndStruct)
    {
        auto mode = Record<KovraTypeDefinition>(header.typeDefinitions, 13);
        EXPECT_EQ(Identifier(mode.nameIndex), "Mode");
        // Together 0x13. The struct below has the same bits without the one for enums, 0x11.
        EXPECT_EQ(mode.bitfield, 0x1u | 0x2u | 0x10u);  // value type, enum, blittable
        EXPECT_EQ(mode.flags, 0x00000101u);             // public sealed
        EXPECT_EQ(mode.fieldCount, 3);                  // value__, Off, On
        // The storage field comes first in an enum, before its constants, so fieldStart points to
        // it and not to Off.
        auto value = Record<KovraFieldDefinition>(header.fields, mode.fieldStart);
        EXPECT_EQ(Identifier(value.nameIndex), "value__");
        auto cell = Record<KovraTypeDefinition>(header.typeDefinitions, 14);
        EXPECT_EQ(cell.bitfield, 0x1u | 0x10u);
        // Made up of 0x1 for public, 0x8 for sequential layout and 0x100 for sealed. The enum
        // above lacks the 0x8, as its layout is left automatic.
        EXPECT_EQ(cell.flags, 0x00000109u);  // public sequential sealed
    }

    // Reads each value's bytes at the dataIndex of its record. The width follows the type of the
    // constant and not the size of its value.
    TEST_F(GoldenFile, DefaultValuesEncodedByElementType)
    {
        // Off = 0 and On = 3 as single bytes; Twice's n = 7 as four little-endian bytes.
        ASSERT_EQ(header.fieldDefaultValues.size, 2 * 12);
        auto off = Record<KovraFieldDefaultValue>(header.fieldDefaultValues, 0);
        auto on = Record<KovraFieldDefaultValue>(header.fieldDefaultValues, 1);
        // Only one byte is read for each constant. If they were stored as ints, On's 3 would still
        // be found here, and it is the stored summary's comparison that sees the block as a whole.
        EXPECT_EQ(Data(off.dataIndex, 1), std::vector<uint8_t>{0x00});
        EXPECT_EQ(Data(on.dataIndex, 1), std::vector<uint8_t>{0x03});
        ASSERT_EQ(header.parameterDefaultValues.size, 12);
        auto n = Record<KovraParameterDefaultValue>(header.parameterDefaultValues, 0);
        // The value 7 has its lowest byte first, 07 00 00 00. The inner brackets around the vector
        // keep the macro from splitting the list at its commas.
        EXPECT_EQ(Data(n.dataIndex, 4), (std::vector<uint8_t>{0x07, 0x00, 0x00, 0x00}));
        // The record names its parameter by its index in the whole parameter table, so the way
        // back to the name needs no method.
        auto param = Record<KovraParameterDefinition>(header.parameters, n.parameterIndex);
        EXPECT_EQ(Identifier(param.nameIndex), "n");
    }

    TEST_F(GoldenFile, StringLiteralAndAssemblies)
    {
        auto lit = Record<KovraStringLiteralRecord>(header.stringLiterals, 0);
        EXPECT_EQ(lit.length, 2);
        // The literal's length is stored in its record, so exactly two bytes are compared and no
        // terminating zero is expected after them.
        EXPECT_EQ(std::memcmp(bytes.data() + header.stringLiteralData.offset + lit.dataOffset, "hi", 2), 0);
        // Assemblies are stored in the order in which they were given, the core library first, and
        // the images follow the same order: index 1 is Demo in both tables.
        auto core = Record<KovraAssemblyDefinition>(header.assemblies, 0);
        auto demo = Record<KovraAssemblyDefinition>(header.assemblies, 1);
        EXPECT_EQ(Identifier(core.aname.nameIndex), "mscorlib");
        EXPECT_EQ(Identifier(demo.aname.nameIndex), "Demo");
        // No culture is written as -1, because 0 would be a possible offset into the identifiers.
        EXPECT_EQ(demo.aname.cultureIndex, -1);
        auto image = Record<KovraImageDefinition>(header.images, 1);
        EXPECT_EQ(Identifier(image.nameIndex), "Demo.dll");
        // The types of an image are one unbroken range: 13 and a count of 4 cover 13 to 16, the
        // indices the tests above use for Mode, Cell, IRun and Runner.
        EXPECT_EQ(image.typeStart, 13);
        EXPECT_EQ(image.typeCount, 4u);
    }
}

namespace
{
    // The class library's externs call the runtime's functions by name at link time; an engine
    // assembly's externs keep the resolve-once cell.
    TEST(Generator, ClassLibraryInternalCallsAreDirectCalls)
    {
        std::string dir = TempDir("direct-calls");
        // Covers a static class, a bool result, and an instance method of a nested class, since
        // each of these changes the C++ declaration that is generated.
        WriteText(dir + "/Threading.cs",
                  "namespace System.Threading {\n public static class Monitor {\n  public extern static void Enter(object obj);\n"
                  "  public extern static bool Wait(object obj, int ms);\n }\n public class Timer {\n  public class Handle {\n"
                  "   public extern int Count();\n  }\n }\n}\n");
        WriteText(dir + "/Engine.cs", "namespace Engine {\n public static class Native {\n  public extern static void Ping(int value);\n }\n}\n");
        // Threading.cs is listed behind MiniCorlib.cs under mscorlib.dll and so belongs to the
        // class library, while Engine.cs goes to Demo.dll. The assembly decides here which kind of
        // call is made; both files declare plain externs.
        std::string cmd = std::string(KOVRAGEN_PATH) + " --set Mini --out " + dir + "/gen --metadata " + dir + "/global-metadata.dat" +
                          " --assembly mscorlib.dll " + Fixture("MiniCorlib.cs") + " " + dir + "/Threading.cs --assembly Demo.dll " + dir + "/Engine.cs";
        RunResult r = RunCommand(cmd);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        std::string calls = ReadText(dir + "/gen/InternalCalls.h");
        // The C# namespaces and the class turn into one C++ namespace, and a nested class is
        // joined to its outer one as Timer_Handle. A bool result is declared as int32_t. The
        // instance method Count takes its receiver as the first parameter, the static ones take
        // only their own.
        for (const char* line : {"namespace kovra::icalls::mscorlib::System::Threading::Monitor\n{\n    // System.Threading.Monitor::Enter(System.Object)\n"
                                 "    void Enter(System_Object*);\n}\n",
                                 "    int32_t Wait(System_Object*, int32_t);\n",
                                 "namespace kovra::icalls::mscorlib::System::Threading::Timer_Handle\n{\n",
                                 "    int32_t Count(System_Threading_Timer_Handle*);\n"})
            EXPECT_NE(calls.find(line), std::string::npos) << line << "\n" << calls;
        EXPECT_EQ(calls.find("namespace kovra::icalls::mscorlib::Engine"), std::string::npos);
        std::string code = ReadText(dir + "/gen/Registration.cpp");
        // The address is a constant expression, so a runtime function that does not exist fails
        // the build and not the first call.
        EXPECT_NE(code.find("constexpr Function s_Function = &kovra::icalls::mscorlib::System::Threading::Monitor::Enter;"), std::string::npos);
        // The engine's extern is looked up at run time by its full signature, so the name alone
        // would not do where there are overloads.
        EXPECT_NE(code.find("ResolveInternalCall(\"Engine.Native::Ping(System.Int32)\")"), std::string::npos);
        // The other direction: none of the class library's threading calls may still go through
        // the lookup by name.
        EXPECT_EQ(code.find("ResolveInternalCall(\"System.Threading"), std::string::npos);
    }
}

namespace
{
    // A [DllImport] extern resolves its library's function once, passes strings as UTF-8 copies and
    // frees them; it is no internal call (not named, declared or stubbed as one).
    TEST(Generator, PlatformCallWrapperMarshalsAndStaysOutOfInternalCalls)
    {
        std::string dir = TempDir("platform-calls");
        // Total covers an array of strings, a string, a bool and a result, and is bound to a name
        // of its own; Clear takes nothing and names no entry point. Ping is an ordinary internal
        // call and shows that the two kinds live side by side in one class.
        WriteText(dir + "/Engine.cs",
                  "namespace Engine {\n public static class Native {\n  public extern static void Ping(int value);\n"
                  "  [DllImport(\"libtext\", EntryPoint = \"text_total\")] public static extern int Total(string[] texts, string name, bool flag);\n"
                  "  [DllImport(\"libtext\")] public static extern void Clear();\n }\n}\n");
        std::string cmd = std::string(KOVRAGEN_PATH) + " --set Mini --out " + dir + "/gen --metadata " + dir + "/global-metadata.dat" +
                          " --assembly mscorlib.dll " + Fixture("MiniCorlib.cs") + " --assembly Demo.dll " + dir + "/Engine.cs";
        RunResult r = RunCommand(cmd);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        std::string code = ReadText(dir + "/gen/Registration.cpp");
        // The cell is read with acquire and written with release, so a thread that sees the
        // pointer also sees what was done before it was stored; two first calls at once may both
        // resolve. The pointer array has one slot more than there are texts, 4 for 3. A null array
        // stays null and is freed with length 0. The bool is widened to int32_t for the native
        // side. The result waits in a local, because the copies have to live through the call and
        // be freed before the return.
        const char* expected =
            "// Engine.Native::Total(System.String[],System.String,System.Boolean): \"text_total\" in \"libtext\"\n"
            "int32_t Engine_Native_Total(KovraArray* texts, System_String* name, bool flag, const KovraMethodInfo* method)\n{\n"
            "    (void)method;\n"
            "    using Function = int32_t (*)(char**, char*, int32_t);\n"
            "    static Function s_Cell;\n"
            "    Function s_Function = __atomic_load_n(&s_Cell, __ATOMIC_ACQUIRE);\n"
            "    if (!s_Function)\n    {\n"
            "        const kovra::vm::PlatformInvoke::EntryPointRequest request{\"libtext\", \"text_total\", 0, 0, false};\n"
            "        s_Function = reinterpret_cast<Function>(kovra::vm::PlatformInvoke::Resolve(request, reinterpret_cast<void**>(&s_Cell)));\n"
            "        __atomic_store_n(&s_Cell, s_Function, __ATOMIC_RELEASE);\n    }\n"
            "    auto* texts_array = reinterpret_cast<KovraArray*>(texts);\n"
            "    char** texts_native = nullptr;\n"
            "    if (texts_array)\n    {\n"
            "        texts_native = static_cast<char**>(kovra::vm::MarshalMemory::Allocate((size_t(texts_array->length) + 1) * sizeof(char*)));\n"
            "        kovra::vm::PlatformInvoke::MarshalStringArray(texts_array, texts_native);\n    }\n"
            "    char* name_native = kovra::vm::PlatformInvoke::MarshalStringToUtf8(reinterpret_cast<KovraString*>(name));\n"
            "    int32_t result = s_Function(texts_native, name_native, int32_t(flag));\n"
            "    kovra::vm::PlatformInvoke::MarshalFreeArray(reinterpret_cast<void**>(texts_native), texts_array ? int32_t(texts_array->length) : 0);\n"
            "    kovra::vm::PlatformInvoke::MarshalFree(name_native);\n"
            "    return result;\n}\n";
        // Matched as one unbroken text, since the order of the steps matters as much as the steps
        // themselves.
        EXPECT_NE(code.find(expected), std::string::npos) << code;
        // Without an EntryPoint the method's own name is looked up in the library.
        EXPECT_NE(code.find("request{\"libtext\", \"Clear\", 0, 0, false};"), std::string::npos);
        EXPECT_NE(code.find("ResolveInternalCall(\"Engine.Native::Ping(System.Int32)\")"), std::string::npos);
        for (const char* file : {"/gen/InternalCalls.h", "/gen/InternalCallStubs.cpp", "/gen/Registration.cpp"})
        {
            std::string text = ReadText(dir + file);
            // The search text starts with a quotation mark, so it finds Total used as a name
            // string and not the comment above its wrapper in Registration.cpp, which holds the
            // same words without the mark.
            EXPECT_EQ(text.find("\"Engine.Native::Total"), std::string::npos) << file;
            // Clear is looked for by the function type that an internal call would get, the other
            // trace such a call leaves.
            EXPECT_EQ(text.find("Engine_Native_Clear_ftn"), std::string::npos) << file;
        }
        // Ping has to be named in the header. This shows that the empty searches above look in a
        // file that does list internal calls.
        EXPECT_NE(ReadText(dir + "/gen/InternalCalls.h").find("\"Engine.Native::Ping(System.Int32)\""), std::string::npos);
    }

    // A struct with a string gets a native form and three marshalling functions in the set's table;
    // a platform call passes it by reference through them. A struct without references gets none.
    TEST(Generator, PlatformCallMarshalsAStructWithAString)
    {
        std::string dir = TempDir("platform-structs");
        // Tag holds a string and needs a native twin; Plain holds an int only and already looks
        // the same on both sides. One call takes both, so the two ways of passing stand next to
        // each other.
        WriteText(dir + "/Engine.cs",
                  "namespace Engine {\n public struct Tag {\n  public int count;\n  public string name;\n }\n"
                  " public struct Plain {\n  public int x;\n }\n"
                  " public static class Native {\n  [DllImport(\"libtext\")] public static extern int Fill(ref Tag tag, Plain plain);\n }\n}\n");
        std::string cmd = std::string(KOVRAGEN_PATH) + " --set Mini --out " + dir + "/gen --metadata " + dir + "/global-metadata.dat" +
                          " --assembly mscorlib.dll " + Fixture("MiniCorlib.cs") + " --assembly Demo.dll " + dir + "/Engine.cs";
        RunResult r = RunCommand(cmd);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        std::string code = ReadText(dir + "/gen/Registration.cpp");
        // The plain field is copied as it is, and only the string is converted. ToNative gives the
        // native struct a string that Cleanup has to free again, and Cleanup sets the pointer to
        // null afterwards so that the buffer does not keep an address that is no longer valid.
        const char* functions =
            "// Engine.Tag as native code sees it\n"
            "struct Engine_Tag_native\n{\n    int32_t count;\n    char* name;\n};\n"
            "static void Engine_Tag_ToNative(void* managed, void* native)\n{\n"
            "    const auto* from = static_cast<const Engine_Tag*>(managed);\n"
            "    auto* to = static_cast<Engine_Tag_native*>(native);\n"
            "    to->count = from->count;\n"
            "    to->name = kovra::vm::PlatformInvoke::MarshalStringToUtf8(reinterpret_cast<KovraString*>(from->name));\n}\n"
            "static void Engine_Tag_FromNative(void* native, void* managed)\n{\n"
            "    const auto* from = static_cast<const Engine_Tag_native*>(native);\n"
            "    auto* to = static_cast<Engine_Tag*>(managed);\n"
            "    to->count = from->count;\n"
            "    to->name = reinterpret_cast<System_String*>(kovra::vm::PlatformInvoke::MarshalUtf8ToString(from->name));\n}\n"
            "static void Engine_Tag_Cleanup(void* native)\n{\n"
            "    auto* buffer = static_cast<Engine_Tag_native*>(native);\n"
            "    kovra::vm::PlatformInvoke::MarshalFree(buffer->name);\n    buffer->name = nullptr;\n}\n";
        EXPECT_NE(code.find(functions), std::string::npos) << code;
        // The ref struct is passed as a pointer to its native form, the struct without references
        // by value in its managed form.
        const char* call =
            "    using Function = int32_t (*)(Engine_Tag_native*, Engine_Plain);\n";
        EXPECT_NE(code.find(call), std::string::npos);
        // The order is fixed: fill the native copy, call, read the changes back, then clean up.
        // FromNative has to come before Cleanup, as it builds the managed string from the native
        // one that Cleanup frees. The native copy starts zeroed, and the result waits in a local
        // until all this is done.
        const char* conversion =
            "    Engine_Tag_native tag_native{};\n"
            "    Engine_Tag_ToNative(tag, &tag_native);\n"
            "    int32_t result = s_Function(&tag_native, plain);\n"
            "    Engine_Tag_FromNative(&tag_native, tag);\n"
            "    Engine_Tag_Cleanup(&tag_native);\n"
            "    return result;\n";
        EXPECT_NE(code.find(conversion), std::string::npos);
        // The functions are stored with a common pointer type and have to be cast back before they
        // are called. The row of null pointers closes the table.
        EXPECT_NE(code.find("const KovraMarshalFunctions s_MarshalFunctions[] = {\n"
                            "    {reinterpret_cast<void (*)()>(&Engine_Tag_ToNative), reinterpret_cast<void (*)()>(&Engine_Tag_FromNative), "
                            "reinterpret_cast<void (*)()>(&Engine_Tag_Cleanup)},\n    {nullptr, nullptr, nullptr}};\n"),
                  std::string::npos);
        // The count is 1 and leaves out the closing row of null pointers, so it must not be
        // derived from the array's size.
        EXPECT_NE(code.find("    1, s_MarshalFunctions,\n"), std::string::npos);
        // Plain gets no conversion functions, and so it has no row in the table either.
        EXPECT_EQ(code.find("Engine_Plain_ToNative"), std::string::npos);
    }
}

namespace
{
    // [StructForm] writes the public twin of an INTERNAL_ extern, inline in Methods.h: the receiver
    // first for a static extern, value arguments by the address of the twin's own copy, the result
    // through a zero-initialised local given back field by field, through the one cell it shares
    // with the extern's wrapper, which holds the resolver until the first call; the marker itself
    // is no attribute object.
    TEST(Generator, StructFormTwinsCallTheirExterns)
    {
        std::string dir = TempDir("struct-forms");
        std::string file = dir + "/Forms.cs";
        // Accessors are paired with an instance extern called INTERNAL_ plus the accessor's name,
        // methods with a static one called INTERNAL_CALL_ plus theirs. Move has a receiver, a
        // plain int and a struct result; Put returns nothing; Make returns a reference, and its
        // out parameter is its own and not the result's.
        WriteText(file,
                  "namespace D {\n"
                  " public struct V { public int x; }\n"
                  " public class T {\n"
                  "  [StructForm] public V position { get; set; }\n"
                  "  extern void INTERNAL_get_position(out V value);\n"
                  "  extern void INTERNAL_set_position(ref V value);\n"
                  "  [StructForm] public V Move(V by, int scale);\n"
                  "  static extern void INTERNAL_CALL_Move(T self, ref V by, int scale, out V value);\n"
                  "  [StructForm] public static void Put(V at);\n"
                  "  static extern void INTERNAL_CALL_Put(ref V at);\n"
                  "  [StructForm] public static T Make(V at, out V back);\n"
                  "  static extern T INTERNAL_CALL_Make(ref V at, out V back);\n"
                  " }\n"
                  "}\n");
        RunResult g = Generate(dir, {file});
        ASSERT_EQ(g.exitCode, 0) << g.output;
        // The twins are inline in Methods.h, beside the cells they share; the wrappers and the
        // cells' definitions stay in the registration.
        std::string methods = ReadText(dir + "/gen/Methods.h");
        // The cell is called without a test for null, because it starts out holding the resolver;
        // Methods.h has to declare it before the bodies that use it. A struct result arrives
        // through the local's address as the last argument, after by and scale in Move. Make
        // returns a reference, so it needs no local and hands back on as the pointer it already
        // is. Value parameters such as by are passed by address; the callee can change only the
        // twin's copy.
        for (const char* text : {"#include \"KovraSet/Layouts.h\"\n#include \"KovraSet/InternalCalls.h\"\n",
                                 "// D.T::get_position\ninline D_V D_T_get_position(D_T* __this, const KovraMethodInfo* method);\n",
                                 "extern kovra::icalls::D_T_INTERNAL_get_position_ftn D_T_INTERNAL_get_position_Cell;\n"
                                 "extern kovra::icalls::D_T_INTERNAL_set_position_ftn D_T_INTERNAL_set_position_Cell;\n"
                                 "extern kovra::icalls::D_T_INTERNAL_CALL_Move_ftn D_T_INTERNAL_CALL_Move_Cell;\n"
                                 "extern kovra::icalls::D_T_INTERNAL_CALL_Put_ftn D_T_INTERNAL_CALL_Put_Cell;\n"
                                 "extern kovra::icalls::D_T_INTERNAL_CALL_Make_ftn D_T_INTERNAL_CALL_Make_Cell;\n",
                                 "// D.T::get_position around D.T::INTERNAL_get_position(D.V&)\n"
                                 "inline D_V D_T_get_position(D_T* __this, const KovraMethodInfo* method)\n{\n    (void)method;\n"
                                 "    D_V __result = {};\n    __atomic_load_n(&D_T_INTERNAL_get_position_Cell, __ATOMIC_RELAXED)(__this, &__result);\n    return {__result.x};\n}\n",
                                 "inline void D_T_set_position(D_T* __this, D_V value, const KovraMethodInfo* method)\n{\n    (void)method;\n"
                                 "    __atomic_load_n(&D_T_INTERNAL_set_position_Cell, __ATOMIC_RELAXED)(__this, &value);\n}\n",
                                 "inline D_V D_T_Move(D_T* __this, D_V by, int32_t scale, const KovraMethodInfo* method)\n{\n    (void)method;\n"
                                 "    D_V __result = {};\n    __atomic_load_n(&D_T_INTERNAL_CALL_Move_Cell, __ATOMIC_RELAXED)(__this, &by, scale, &__result);\n    return {__result.x};\n}\n",
                                 "inline void D_T_Put(D_V at, const KovraMethodInfo* method)\n{\n    (void)method;\n    __atomic_load_n(&D_T_INTERNAL_CALL_Put_Cell, __ATOMIC_RELAXED)(&at);\n}\n",
                                 "inline D_T* D_T_Make(D_V at, D_V* back, const KovraMethodInfo* method)\n{\n    (void)method;\n"
                                 "    return __atomic_load_n(&D_T_INTERNAL_CALL_Make_Cell, __ATOMIC_RELAXED)(&at, back);\n}\n",
                                 "KOVRA_METHOD void D_T_INTERNAL_get_position(D_T* __this, D_V* value, const KovraMethodInfo* method);\n"})
            EXPECT_NE(methods.find(text), std::string::npos) << text << "\n" << methods;
        std::string code = ReadText(dir + "/gen/Registration.cpp");
        // The extern's wrapper loads the same cell as the twin, so whichever is called first
        // resolves it for both. The cell is a variable with its resolver as the starting value,
        // made from the cell's own address and the name to look up. The last text shows that the
        // method table still lists the inline twin by address.
        for (const char* body : {"void D_T_INTERNAL_get_position(D_T* __this, D_V* value, const KovraMethodInfo* method)\n{\n    (void)method;\n"
                                 "    __atomic_load_n(&D_T_INTERNAL_get_position_Cell, __ATOMIC_RELAXED)(__this, value);\n}\n",
                                 "// D.T::INTERNAL_CALL_Make(D.V&,D.V&): the cell of its wrapper and its public twin\n"
                                 "namespace\n{\nconstexpr char D_T_INTERNAL_CALL_Make_Name[] = \"D.T::INTERNAL_CALL_Make(D.V&,D.V&)\";\n}\n"
                                 "kovra::icalls::D_T_INTERNAL_CALL_Make_ftn D_T_INTERNAL_CALL_Make_Cell = "
                                 "&kovra::vm::translated::InternalCallCell<kovra::icalls::D_T_INTERNAL_CALL_Make_ftn>::ResolveFirst<"
                                 "&D_T_INTERNAL_CALL_Make_Cell, D_T_INTERNAL_CALL_Make_Name>;\n",
                                 "    reinterpret_cast<KovraMethodPointer>(&D_T_get_position),\n"})
            EXPECT_NE(code.find(body), std::string::npos) << body << "\n" << code;
        // The texts begin with the return type and end in the opening bracket, so they match a
        // definition and not the address in the table, nor the extern's wrapper, whose name has
        // INTERNAL_ in the middle.
        for (const char* twin : {"D_V D_T_get_position(", "void D_T_set_position(", "D_V D_T_Move(", "void D_T_Put(", "D_T* D_T_Make("})
            EXPECT_EQ(code.find(twin), std::string::npos) << twin;
        // The set is also checked as a file, since the twins and their externs are separate
        // methods in the metadata.
        RunResult d = RunCommand(std::string(METADUMP_PATH) + " " + dir + "/global-metadata.dat --check");
        EXPECT_EQ(d.exitCode, 0) << d.output;

        // Each row breaks one rule of the pairing: the extern exists, its last parameter takes the
        // struct result, its first one takes the receiver, it is static, and it does not return a
        // value type itself. Other and its extern differ in the type of a as well, but the missing
        // receiver is what gets reported.
        const struct
        {
            // One or two lines of the class body. The marked method has to come first, since the
            // expected line number below belongs to it.
            const char* member;
            // Only the text after "error: "; the loop puts the file and line in front of it.
            const char* message;
        } kBad[] = {
            {"  [StructForm] public V Missing();\n", "StructForm: no extern 'INTERNAL_CALL_Missing' in 'D.B'"},
            {"  [StructForm] public V Wrong(V a);\n  static extern void INTERNAL_CALL_Wrong(B self, ref V a);\n",
             "StructForm: 'INTERNAL_CALL_Wrong' does not end in the result's reference"},
            {"  [StructForm] public void Other(int a);\n  static extern void INTERNAL_CALL_Other(ref V a);\n",
             "StructForm: 'INTERNAL_CALL_Other' takes the receiver first, typed as 'D.B'"},
            {"  [StructForm] public static void Inst(V a);\n  extern void INTERNAL_CALL_Inst(ref V a);\n",
             "StructForm: 'INTERNAL_CALL_Inst' must be static"},
            {"  [StructForm] public V Val();\n  static extern V INTERNAL_CALL_Val(B self);\n", "StructForm: 'INTERNAL_CALL_Val' returns a value type directly"},
        };
        for (const auto& bad : kBad)
        {
            // The same folder name serves all rows, and Bad.cs is written anew in each round, so a
            // row does not see the text of the one before it.
            std::string badDir = TempDir("struct-forms-bad");
            std::string badFile = badDir + "/Bad.cs";
            WriteText(badFile, std::string("namespace D {\n public struct V { public int x; }\n public class B {\n") + bad.member + " }\n}\n");
            RunResult r = Generate(badDir, {badFile});
            // Not fatal, so the remaining rows still run after one of them fails; the member's
            // text tells which row it was.
            EXPECT_EQ(r.exitCode, 1) << bad.member;
            EXPECT_NE(r.output.find(badFile + ":4: error: " + bad.message), std::string::npos) << r.output;
        }
    }
}
