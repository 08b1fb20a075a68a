#pragma once
// Type names as text: the parser of the class library's type names (namespaces, nested types,
// generic arguments, pointers, arrays, by-reference marks, assembly names and their options) and
// the formatter of type records in four forms: 0 display, 1 reflection name, 2 full name,
// 3 assembly-qualified name.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "libkovra/metadata/Records.h"

namespace kovra::vm
{
    struct TypeNameParseInfo
    {
        std::string namespaze;
        std::string name;  // the outermost name, its arity suffix kept
        std::string assemblyName;
        std::string culture;
        std::string publicKey;
        char publicKeyToken[17];  // all zero unless given
        int16_t version[4];       // major, minor, build, revision
        // In the order written: -1 pointer, 0 by reference, -2 a star inside array brackets, N >= 1 an array of rank N.
        std::vector<int32_t> modifiers;
        std::vector<TypeNameParseInfo> genericArguments;
        std::vector<std::string> nestedNames;

        TypeNameParseInfo() { Construct(*this); }
        static void Construct(TypeNameParseInfo& info);
        static void Destroy(TypeNameParseInfo& info);
    };

    class TypeNameParser
    {
    public:
        // A partial parse may stop before the end of the text.
        static void Construct(TypeNameParser& parser, TypeNameParseInfo* info, std::string_view text, bool partial);
        TypeNameParser() = default;
        TypeNameParser(TypeNameParseInfo* info, std::string_view text, bool partial) { Construct(*this, info, text, partial); }

        // True when a type name was read; a failed parse leaves the record partly filled.
        bool Parse(bool assemblyAllowed);
        // True once the assembly's name is read; a fault in its options leaves the cursor there.
        bool ParseAssembly();
        // What has not been read.
        size_t Position() const { return size_t(m_Cursor - m_Start); }

    private:
        bool ParseAt(bool assemblyAllowed, int depth);
        bool AtEnd() const { return m_Cursor >= m_End; }
        void SkipBlanks();
        bool ReadTypeName(std::string* namespaze, std::string& name, bool allowDots, int64_t& arity);
        bool ReadAssemblyName();

        TypeNameParseInfo* m_Info = nullptr;
        bool m_Partial = false;
        bool m_AssemblyAllowed = true;
        const char* m_Start = nullptr;
        const char* m_Cursor = nullptr;
        const char* m_End = nullptr;
    };
}

namespace kovra::vm::Type
{
    std::string GetName(const KovraType* type, int form);
    // A new string of the type name, ", " and the assembly name when the name parses and names no
    // assembly; otherwise the given string (null for null).
    KovraString* AddDefaultAssemblyName(KovraString* typeName, const char* assemblyName);
    inline KovraString* QualifyWithAssembly(KovraString* typeName, const char* assemblyName)
    {
        return AddDefaultAssemblyName(typeName, assemblyName);
    }
}
