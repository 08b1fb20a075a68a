#pragma once
// Syntax of declaration files: a declaration-only subset of C#.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kovragen
{
    struct Location
    {
        std::string file;
        int line = 0;
    };

    // A generator error: reported as "file:line: error: message" and stops the build.
    struct Error : std::runtime_error
    {
        Location where;
        Error(Location at, const std::string& message) : std::runtime_error(message), where(std::move(at)) {}
    };

    struct TypeRef
    {
        std::string name;                // possibly dotted; C# keywords kept as written
        std::vector<TypeRef> arguments;  // generic arguments
        std::vector<int> arrayRanks;     // one entry per [] suffix, outermost last
        std::string member;              // I<T>.M as a member name: the M after the arguments
        Location where;
        bool empty() const { return name.empty(); }
    };

    struct Literal
    {
        enum Kind { kNone, kNull, kBool, kInt, kFloat, kChar, kString, kTypeOf, kName } kind = kNone;
        bool negative = false;       // for kInt, the value is -magnitude
        uint64_t magnitude = 0;      // kInt, kBool, kChar
        std::string suffix;          // integer or float suffix, lower case
        double real = 0;             // kFloat
        std::string text;            // kString (UTF-8), kName (dotted member name)
        TypeRef type;                // kTypeOf
        Location where;
    };

    struct AttributeDecl
    {
        std::string target;  // "assembly", "return", ... or empty
        TypeRef type;
        std::vector<Literal> arguments;
        std::vector<std::pair<std::string, Literal>> named;
        Location where;
    };

    enum Modifier : uint32_t
    {
        kPublic = 1u << 0, kPrivate = 1u << 1, kProtected = 1u << 2, kInternal = 1u << 3,
        kStatic = 1u << 4, kReadonly = 1u << 5, kConst = 1u << 6, kVirtual = 1u << 7,
        kOverride = 1u << 8, kAbstract = 1u << 9, kSealed = 1u << 10, kNew = 1u << 11,
        kExtern = 1u << 12, kUnsafe = 1u << 13, kPartial = 1u << 14, kVolatile = 1u << 15,
    };

    struct ParamDecl
    {
        enum Pass { kValue, kRef, kOut, kParams } pass = kValue;
        std::string name;
        TypeRef type;
        Literal defaultValue;  // kind kNone when absent
        std::vector<AttributeDecl> attributes;
        Location where;
    };

    struct MemberDecl
    {
        enum Kind { kField, kMethod, kConstructor, kFinalizer, kProperty, kEvent, kEnumValue } kind = kField;
        std::string name;
        uint32_t modifiers = 0;
        TypeRef type;                  // field, return, property or event type
        TypeRef explicitInterface;     // I.M implementations
        std::vector<std::string> genericParameters;
        std::vector<ParamDecl> parameters;
        Literal value;                 // const and enum values, field initialiser
        std::vector<AttributeDecl> attributes;
        std::vector<AttributeDecl> returnAttributes;
        bool hasGet = false, hasSet = false, hasAdd = false;
        bool specialName = false;      // operators and conversions
        uint32_t getModifiers = 0, setModifiers = 0;
        Location where;
    };

    struct TypeDecl
    {
        enum Kind { kClass, kStruct, kEnum, kInterface, kDelegate } kind = kClass;
        std::string name;       // without arity
        std::string nameSpace;  // of the outermost type
        uint32_t modifiers = 0;
        std::vector<std::string> genericParameters;
        std::vector<TypeRef> bases;
        std::vector<MemberDecl> members;
        std::vector<std::unique_ptr<TypeDecl>> nested;
        std::vector<AttributeDecl> attributes;
        TypeRef underlying;          // enums
        MemberDecl signature;        // delegates: return type and parameters
        std::vector<std::string> usings;  // using directives in force
        TypeDecl* outer = nullptr;
        Location where;
    };

    struct FileDecl
    {
        std::string path;
        std::vector<std::unique_ptr<TypeDecl>> types;
        std::vector<AttributeDecl> assemblyAttributes;
        std::vector<std::string> usings;  // file-level using directives
    };

    FileDecl ParseFile(const std::string& path, const std::string& text);
}
