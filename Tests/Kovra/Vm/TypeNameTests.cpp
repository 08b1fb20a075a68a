/*
 * Checks the way from type name text to a type and back. TypeNameParser splits the text into a
 * TypeNameParseInfo by syntax alone, Class::ResolveParsedTypeName looks up the type it describes,
 * and Type::GetName writes a type out in one of four formats. The parser tests use plain TEST,
 * while those that need classes and metadata build on the VmTest fixture.
 */
#include "Tests/Kovra/Vm/VmTestSupport.h"

#include "KovraSet/Ids.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/Type.h"
#include "libkovra/vm/TypeName.h"

using namespace kovra_vm_tests;
using namespace kovra::vm;

namespace
{
    // One row of the parser table. When ok is false the fields after it are not compared, so such
    // rows leave them empty.
    struct ParseCase
    {
        const char* text;
        // When true, the parser may stop before text it doesn't know and still succeed:
        // "Colour=red" fails in a full parse and passes in a partial one.
        bool partial;
        bool ok;
        const char* namespaze;
        const char* name;
        // Modifiers in the order they are written: 0 is by reference, -1 a pointer and a positive
        // number an array rank. -2 marks a bounded array and is followed by its rank, so "A*&"
        // gives {-1, 0} and "A[*]" gives {-2, 1}.
        std::vector<int32_t> modifiers;
        std::vector<std::string> nested;
        const char* assembly;
        size_t genericArguments;
    };

    TEST(TypeNameParser, Table)
    {
        // The refused rows each break one rule. "Pair`2" announces two arguments but gets one,
        // "A&&" is a reference to a reference, "A." has no name after the dot, and "A`x" has no
        // number after the backquote. A version needs all four parts, so "1.2" is refused.
        const ParseCase cases[] = {
            {"System.Int32", false, true, "System", "Int32", {}, {}, "", 0},
            {"List`1[[System.Int32, mscorlib]]", false, true, "", "List`1", {}, {}, "", 1},
            {"N.Outer+Inner`1[System.String]", false, true, "N", "Outer", {}, {"Inner`1"}, "", 1},
            {"N.Pair`2[System.Int32]", false, false, "", "", {}, {}, "", 0},
            {"A[]", false, true, "", "A", {1}, {}, "", 0},
            {"A[,]", false, true, "", "A", {2}, {}, "", 0},
            {"A[*]", false, true, "", "A", {-2, 1}, {}, "", 0},
            {"A*&", false, true, "", "A", {-1, 0}, {}, "", 0},
            {"A&&", false, false, "", "", {}, {}, "", 0},
            {"A.", false, false, "", "", {}, {}, "", 0},
            {"A`x", false, false, "", "", {}, {}, "", 0},
            {"A, Lib, Version=1.2.3.4", false, true, "", "A", {}, {}, "Lib", 0},
            {"A, Lib, Version=1.2", false, false, "", "", {}, {}, "", 0},
            {"A, Lib, PublicKeyToken=abc", false, false, "", "", {}, {}, "", 0},
            {"A, Lib, Colour=red", false, false, "", "", {}, {}, "", 0},
            {"A, Lib, Colour=red", true, true, "", "A", {}, {}, "Lib", 0},
            {"", false, false, "", "", {}, {}, "", 0},
        };
        for (const ParseCase& c : cases)
        {
            // A fresh result for each row, so nothing parsed earlier can make a later row pass.
            TypeNameParseInfo info;
            TypeNameParser parser(&info, c.text, c.partial);
            // A wrong result ends the test here, since the fields compared below mean nothing
            // after an unexpected failure.
            ASSERT_EQ(parser.Parse(true), c.ok) << c.text;
            if (!c.ok) continue;
            EXPECT_EQ(info.namespaze, c.namespaze) << c.text;
            EXPECT_EQ(info.name, c.name) << c.text;
            EXPECT_EQ(info.modifiers, c.modifiers) << c.text;
            EXPECT_EQ(info.nestedNames, c.nested) << c.text;
            EXPECT_EQ(info.assemblyName, c.assembly) << c.text;
            EXPECT_EQ(info.genericArguments.size(), c.genericArguments) << c.text;
        }
    }

    TEST(TypeNameParser, GenericArgumentWithAssemblyAndOptions)
    {
        TypeNameParseInfo info;
        // The inner brackets let an argument carry its own assembly name and options. Their commas
        // then belong to that argument and don't separate it from a next one.
        TypeNameParser parser(&info, "N.List`1[[System.Int32, mscorlib, Version=2.0.0.0, PublicKeyToken=null]]", false);
        ASSERT_TRUE(parser.Parse(true));
        EXPECT_EQ(info.namespaze, "N");
        EXPECT_EQ(info.name, "List`1");
        ASSERT_EQ(info.genericArguments.size(), 1u);
        const TypeNameParseInfo& argument = info.genericArguments[0];
        EXPECT_EQ(argument.namespaze, "System");
        EXPECT_EQ(argument.name, "Int32");
        EXPECT_EQ(argument.assemblyName, "mscorlib");
        EXPECT_EQ(argument.version[0], 2);
        EXPECT_EQ(argument.version[3], 0);
        // The word "null" stands for no token and is stored as empty text, not as the letters
        // themselves.
        EXPECT_EQ(std::string(argument.publicKeyToken), "");

        TypeNameParseInfo withVersion;
        TypeNameParser versioned(&withVersion, "A, Lib, Version=1.2.3.4", false);
        ASSERT_TRUE(versioned.Parse(true));
        EXPECT_EQ(withVersion.version[0], 1);
        EXPECT_EQ(withVersion.version[1], 2);
        EXPECT_EQ(withVersion.version[2], 3);
        EXPECT_EQ(withVersion.version[3], 4);

        // A partial parse stops before the unknown option.
        TypeNameParseInfo partial;
        TypeNameParser stopping(&partial, "A, Lib, Colour=red", true);
        ASSERT_TRUE(stopping.Parse(true));
        // Position is 6 here, just after "A, Lib". The comma is not consumed, so a caller can go
        // on from the separator.
        EXPECT_EQ(std::string("A, Lib, Colour=red").substr(stopping.Position()), ", Colour=red");
    }

    class TypeNames : public VmTest
    {
    };

    TEST_F(TypeNames, FormsOfClassesArraysAndByReference)
    {
        KovraClass* corner = MetadataCache::GetClassFromTypeIndex(kovra::ids::kType_KovraTests_Square_Corner);
        const KovraType* cornerType = corner->byvalType;
        // The second argument picks the format. 0 joins nested types with a dot and writes
        // generics as "Box<T>"; 1 uses "+" and square brackets; 2 leaves out the generic
        // parameters; 3 adds the full assembly name.
        EXPECT_EQ(Type::GetName(cornerType, 0), "KovraTests.Square.Corner");
        EXPECT_EQ(Type::GetName(cornerType, 1), "KovraTests.Square+Corner");
        EXPECT_EQ(Type::GetName(cornerType, 2), "KovraTests.Square+Corner");
        EXPECT_EQ(Type::GetName(cornerType, 3), "KovraTests.Square+Corner, KovraTests, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null");

        KovraClass* ints = Class::GetArrayClass(g_CoreClasses.int32Class, 1);
        EXPECT_EQ(Type::GetName(ints->byvalType, 0), "System.Int32[]");
        KovraClass* matrix = Class::GetArrayClass(g_CoreClasses.int32Class, 2);
        EXPECT_EQ(Type::GetName(matrix->byvalType, 1), "System.Int32[,]");
        // A bounded array of rank 1 must stay distinct from the ordinary one above, so its name is
        // "[*]" and not "[]".
        KovraClass* bounded = Class::GetBoundedArrayClass(g_CoreClasses.int32Class, 1, true);
        EXPECT_EQ(Type::GetName(bounded->byvalType, 1), "System.Int32[*]");

        // NativeCheck(bool flag, ref Point point): the second parameter is by reference.
        KovraClass* square = MetadataCache::GetClassFromTypeIndex(kovra::ids::kType_KovraTests_Square);
        // The 2 is the number of parameters, which is part of the lookup along with the name.
        const KovraMethodInfo* check = Class::GetMethodFromName(square, "NativeCheck", 2);
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(Type::GetName(check->parameters[1].parameterType, 1), "KovraTests.Point&");

        // The class is fetched by its definition, so it is the open generic type and its argument
        // prints as the parameter name T.
        KovraClass* box = MetadataCache::ClassForDefinition(kovra::ids::kTypeDef_KovraTests_Box_1);
        EXPECT_EQ(Type::GetName(box->byvalType, 0), "KovraTests.Box<T>");
        EXPECT_EQ(Type::GetName(box->byvalType, 1), "KovraTests.Box`1[T]");
        EXPECT_EQ(Type::GetName(box->byvalType, 2), "KovraTests.Box`1");
    }

    TEST_F(TypeNames, ParsedNamesResolve)
    {
        TypeNameParseInfo info;
        TypeNameParser parser(&info, "KovraTests.Square+Corner[], KovraTests", false);
        ASSERT_TRUE(parser.Parse(true));
        // Resolving applies the nested name and then the array modifier, so the result is the
        // array type and not Corner itself.
        const KovraType* type = Class::ResolveParsedTypeName(info, false, false);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(Type::GetName(type, 1), "KovraTests.Square+Corner[]");

        TypeNameParseInfo missing;
        TypeNameParser other(&missing, "KovraTests.Nowhere, KovraTests", false);
        // Parsing succeeds although no such type exists, because the parser checks only the form
        // of the name. The failure shows up when the name is resolved.
        ASSERT_TRUE(other.Parse(true));
        EXPECT_EQ(Class::ResolveParsedTypeName(missing, false, false), nullptr);
        // The first flag decides how a missing type is reported: false returned null above, true
        // raises the exception.
        EXPECT_EQ(RaisedBy([&] { Class::ResolveParsedTypeName(missing, true, false); }).type, "System.TypeLoadException");
    }

    TEST_F(TypeNames, TypeQueries)
    {
        KovraClass* square = MetadataCache::GetClassFromTypeIndex(kovra::ids::kType_KovraTests_Square);
        KovraClass* shade = MetadataCache::GetClassFromTypeIndex(kovra::ids::kType_KovraTests_Shade);
        const KovraType* byRefPoint = Class::GetMethodFromName(square, "NativeCheck", 2)->parameters[1].parameterType;
        // A null type is a permitted argument here and counts as not being a reference.
        EXPECT_FALSE(Type::IsReference(nullptr));
        EXPECT_TRUE(Type::IsReference(square->byvalType));
        // An enum is a value type but is not reported as a struct, so code that wants both has to
        // ask both questions.
        EXPECT_FALSE(Type::IsStruct(shade->byvalType));
        EXPECT_TRUE(Type::IsEnum(shade->byvalType));
        EXPECT_TRUE(Type::IsStruct(MetadataCache::GetClassFromTypeIndex(kovra::ids::kType_KovraTests_Point)->byvalType));
        // The comparison is between pointers: the enum must give the very type object that the
        // byte class holds, not an equal copy.
        EXPECT_EQ(Type::GetUnderlyingType(shade->byvalType), g_CoreClasses.byteClass->byvalType);
        // A by-reference type has nothing to unwrap and comes back as the same pointer.
        EXPECT_EQ(Type::GetUnderlyingType(byRefPoint), byRefPoint);
        EXPECT_FALSE(Type::IsSystemDateTime(square->byvalType));
    }
}
