#include "libkovra/vm/TypeName.h"

#include <cstring>

#include "libkovra/metadata/MetadataFormat.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/Assembly.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/String.h"

namespace kovra::vm
{
    namespace
    {
        // Nesting of generic arguments beyond this fails: the parser recurses once per level.
        constexpr int kMaxDepth = 64;
        constexpr int64_t kMaxArity = 1 << 20;

        bool IsBlank(char c) { return c == ' ' || c == '\t'; }
        bool IsDigit(char c) { return c >= '0' && c <= '9'; }

        bool EndsTypeName(char c)
        {
            return c == '"' || c == '&' || c == '*' || c == '+' || c == ',' || c == '.' || c == '=' || c == '[' || c == ']' || c == '`';
        }

        bool EndsAssemblyName(char c) { return c != '.' && EndsTypeName(c); }

        // A decimal number up to the first non-digit, kept in 16 bits.
        int16_t VersionPart(std::string_view text)
        {
            uint32_t value = 0;
            for (char c : text)
            {
                if (!IsDigit(c)) break;
                value = (value * 10 + uint32_t(c - '0')) & 0xFFFFu;
            }
            return int16_t(uint16_t(value));
        }
    }

    void TypeNameParseInfo::Construct(TypeNameParseInfo& info)
    {
        info.namespaze.clear();
        info.name.clear();
        info.assemblyName.clear();
        info.culture.clear();
        info.publicKey.clear();
        std::memset(info.publicKeyToken, 0, sizeof info.publicKeyToken);
        std::memset(info.version, 0, sizeof info.version);
        info.modifiers.clear();
        info.genericArguments.clear();
        info.nestedNames.clear();
    }

    void TypeNameParseInfo::Destroy(TypeNameParseInfo& info)
    {
        Construct(info);
        info.modifiers.shrink_to_fit();
        info.genericArguments.shrink_to_fit();
        info.nestedNames.shrink_to_fit();
    }

    void TypeNameParser::Construct(TypeNameParser& parser, TypeNameParseInfo* info, std::string_view text, bool partial)
    {
        parser.m_Info = info;
        parser.m_Partial = partial;
        parser.m_AssemblyAllowed = true;
        parser.m_Start = parser.m_Cursor = text.data();
        parser.m_End = text.data() + text.size();
    }

    void TypeNameParser::SkipBlanks()
    {
        while (!AtEnd() && IsBlank(*m_Cursor)) ++m_Cursor;
    }

    // Up to a stop character; a backslash takes the next character into the name, both kept.
    bool TypeNameParser::ReadTypeName(std::string* namespaze, std::string& name, bool allowDots, int64_t& arity)
    {
        const char* begin = m_Cursor;
        const char* lastDot = nullptr;
        while (!AtEnd())
        {
            char c = *m_Cursor;
            if (c == '\\')
            {
                m_Cursor += m_End - m_Cursor >= 2 ? 2 : 1;
                continue;
            }
            if (c == '.' && allowDots)
            {
                if (m_Cursor + 1 == m_End) return false;
                lastDot = m_Cursor++;
                continue;
            }
            if (c == '`')
            {
                ++m_Cursor;
                if (AtEnd() || !IsDigit(*m_Cursor)) return false;
                int64_t n = 0;
                while (!AtEnd() && IsDigit(*m_Cursor))
                {
                    n = n * 10 + (*m_Cursor++ - '0');
                    if (n > kMaxArity) return false;
                }
                arity += n;
                if (arity > kMaxArity) return false;
                continue;
            }
            if (EndsTypeName(c)) break;
            ++m_Cursor;
        }
        if (lastDot && namespaze)
        {
            namespaze->assign(begin, lastDot);
            name.assign(lastDot + 1, m_Cursor);
        }
        else
            name.assign(begin, m_Cursor);
        return true;
    }

    bool TypeNameParser::Parse(bool assemblyAllowed) { return ParseAt(assemblyAllowed, 0); }

    bool TypeNameParser::ParseAt(bool assemblyAllowed, int depth)
    {
        m_AssemblyAllowed = assemblyAllowed;
        TypeNameParseInfo& info = *m_Info;
        int64_t arity = 0;
        SkipBlanks();
        if (AtEnd()) return false;
        if (!ReadTypeName(&info.namespaze, info.name, true, arity)) return false;

        while (!AtEnd() && *m_Cursor == '+')
        {
            ++m_Cursor;
            if (AtEnd()) return false;
            std::string nested;
            if (!ReadTypeName(nullptr, nested, false, arity)) return false;
            info.nestedNames.push_back(std::move(nested));
        }

        // Generic arguments: a bracket that opens no array.
        SkipBlanks();
        auto opensArray = [&](const char* bracket) {
            const char* next = bracket + 1;
            if (next < m_End && IsBlank(*next)) ++next;
            return next < m_End && (*next == ']' || *next == ',' || *next == '*');
        };
        if (!AtEnd() && *m_Cursor == '[' && m_Cursor + 1 < m_End && !opensArray(m_Cursor))
        {
            if (depth >= kMaxDepth) return false;
            ++m_Cursor;
            SkipBlanks();
            if (AtEnd()) return false;
            for (;;)
            {
                bool bracketed = *m_Cursor == '[';
                if (bracketed)
                {
                    ++m_Cursor;
                    SkipBlanks();
                    if (AtEnd()) return false;
                }
                info.genericArguments.emplace_back();
                TypeNameParser argument(&info.genericArguments.back(), std::string_view(m_Cursor, size_t(m_End - m_Cursor)), true);
                if (!argument.ParseAt(bracketed, depth + 1)) return false;
                m_Cursor = argument.m_Cursor;
                SkipBlanks();
                if (AtEnd()) return false;
                if (bracketed)
                {
                    if (*m_Cursor != ']') return false;
                    ++m_Cursor;
                    SkipBlanks();
                    if (AtEnd()) return false;
                }
                if (*m_Cursor == ']')
                {
                    if (int64_t(info.genericArguments.size()) != arity) return false;
                    ++m_Cursor;
                    SkipBlanks();
                    break;
                }
                if (*m_Cursor != ',') return false;
                ++m_Cursor;
                SkipBlanks();
                if (AtEnd()) return false;
            }
        }

        while (!AtEnd() && *m_Cursor == '*')
        {
            info.modifiers.push_back(-1);
            ++m_Cursor;
            SkipBlanks();
        }

        SkipBlanks();
        while (!AtEnd() && *m_Cursor == '[' && opensArray(m_Cursor))
        {
            ++m_Cursor;
            SkipBlanks();
            if (AtEnd()) return false;
            int32_t rank = 1;
            for (;;)
            {
                char c = *m_Cursor;
                if (c == ',') ++rank;
                else if (c == '*') info.modifiers.push_back(-2);
                else if (c == ']')
                {
                    info.modifiers.push_back(rank);
                    ++m_Cursor;
                    SkipBlanks();
                    break;
                }
                else return false;
                ++m_Cursor;
                SkipBlanks();
                if (AtEnd()) return false;
            }
        }

        if (!AtEnd() && *m_Cursor == '&')
        {
            for (int32_t m : info.modifiers)
                if (m == 0) return false;
            info.modifiers.push_back(0);
            ++m_Cursor;
            SkipBlanks();
        }

        if (assemblyAllowed && !AtEnd() && *m_Cursor == ',')
        {
            ++m_Cursor;
            if (AtEnd()) return false;
            SkipBlanks();
            ReadAssemblyName();
        }
        return AtEnd() || m_Partial;
    }

    bool TypeNameParser::ParseAssembly()
    {
        SkipBlanks();
        if (AtEnd()) return false;
        ReadAssemblyName();
        return true;
    }

    bool TypeNameParser::ReadAssemblyName()
    {
        TypeNameParseInfo& info = *m_Info;
        const char* begin = m_Cursor;
        while (!AtEnd())
        {
            if (*m_Cursor == '\\')
            {
                m_Cursor += m_End - m_Cursor >= 2 ? 2 : 1;
                continue;
            }
            if (EndsAssemblyName(*m_Cursor)) break;
            ++m_Cursor;
        }
        info.assemblyName.assign(begin, m_Cursor);
        SkipBlanks();
        while (!AtEnd() && *m_Cursor == ',')
        {
            const char* option = m_Cursor;
            auto fail = [&] {
                m_Cursor = option;
                return false;
            };
            ++m_Cursor;
            SkipBlanks();
            if (AtEnd()) return fail();
            const char* equals = static_cast<const char*>(std::memchr(m_Cursor, '=', size_t(m_End - m_Cursor)));
            if (!equals) return fail();
            std::string_view key(m_Cursor, size_t(equals - m_Cursor));
            const char* valueEnd = equals + 1;
            while (valueEnd < m_End && *valueEnd != ',' && *valueEnd != ']') ++valueEnd;
            std::string_view value(equals + 1, size_t(valueEnd - equals - 1));
            if (key == "Version")
            {
                size_t dots[3];
                size_t found = 0;
                for (size_t i = 0; i < value.size() && found < 3; ++i)
                    if (value[i] == '.') dots[found++] = i;
                if (found < 3) return fail();
                info.version[0] = VersionPart(value.substr(0, dots[0]));
                info.version[1] = VersionPart(value.substr(dots[0] + 1));
                info.version[2] = VersionPart(value.substr(dots[1] + 1));
                info.version[3] = VersionPart(value.substr(dots[2] + 1));
            }
            else if (key == "PublicKey")
            {
                if (value != "null") info.publicKey.assign(value);
            }
            else if (key == "PublicKeyToken")
            {
                if (value != "null")
                {
                    if (value.size() != 16) return fail();
                    std::memcpy(info.publicKeyToken, value.data(), 16);
                    info.publicKeyToken[16] = 0;
                }
            }
            else if (key == "Culture")
                info.culture.assign(value);
            else
                return fail();
            m_Cursor = valueEnd;
        }
        return true;
    }
}

namespace kovra::vm::Type
{
    namespace
    {
        using namespace kovra::metadata;

        // The class a named type is written with: a generic instance by its definition.
        KovraClass* NamedClass(const KovraType* type)
        {
            if (type->ElementType() == kElementGenericInst) return MetadataCache::ClassForDefinition(type->data.genericClass->typeDefinitionIndex);
            KovraClass* klass = Class::FromType(type);
            Class::Init(klass);
            return klass;
        }

        bool IsGenericParameter(const KovraType* type)
        {
            return type->ElementType() == kElementVar || type->ElementType() == kElementMVar;
        }

        void AppendName(std::string& out, const KovraType* type, int form, bool noArguments);

        void AppendArguments(std::string& out, const KovraType* const* arguments, uint32_t count, int form)
        {
            out += form == 0 ? "<" : "[";
            for (uint32_t i = 0; i < count; ++i)
            {
                if (i) out += ",";
                const KovraType* argument = arguments[i];
                if (form >= 2)
                {
                    bool bracket = !IsGenericParameter(argument);
                    if (bracket) out += "[";
                    AppendName(out, argument, 3, false);
                    if (bracket) out += "]";
                }
                else
                    AppendName(out, argument, form, false);
            }
            out += form == 0 ? ">" : "]";
        }

        void AppendParameterNames(std::string& out, const KovraClass* klass, int form)
        {
            const KovraGenericContainerRecord* container = MetadataCache::GenericContainerAt(klass->genericContainerIndex);
            if (!container) return;
            out += form == 0 ? "<" : "[";
            for (int32_t i = 0; i < container->typeArgc; ++i)
            {
                if (i) out += ",";
                out += MetadataCache::IdentifierAt(MetadataCache::GenericParameterAt(container->genericParameterStart + i)->nameIndex);
            }
            out += form == 0 ? ">" : "]";
        }

        // The class whose assembly qualifies an array or a pointer: its innermost element's.
        const KovraType* InnermostElement(const KovraType* type)
        {
            for (;;)
            {
                uint8_t code = type->ElementType();
                if (code == kElementPtr || code == kElementSzArray) type = type->data.type;
                else if (code == kElementArray) type = type->data.array->elementType;
                else return type;
            }
        }

        void AppendName(std::string& out, const KovraType* type, int form, bool noArguments)
        {
            uint8_t code = type->ElementType();
            int elementForm = form == 3 ? 2 : form;
            switch (code)
            {
            case kElementPtr:
                AppendName(out, type->data.type, elementForm, false);
                out += "*";
                break;
            case kElementVar:
            case kElementMVar:
            {
                const KovraGenericParameterRecord* parameter = MetadataCache::GenericParameterAt(type->data.genericParameterIndex);
                out += parameter ? MetadataCache::IdentifierAt(parameter->nameIndex) : "";
                break;
            }
            case kElementArray:
            {
                AppendName(out, type->data.array->elementType, elementForm, false);
                uint8_t rank = type->data.array->rank;
                out += "[";
                if (rank == 1) out += "*";
                for (uint8_t i = 1; i < rank; ++i) out += ",";
                out += "]";
                break;
            }
            case kElementSzArray:
                AppendName(out, type->data.type, elementForm, false);
                out += "[]";
                break;
            default:
            {
                KovraClass* klass = NamedClass(type);
                if (klass->declaringType)
                {
                    // The assembly follows the whole name once, not the enclosing class too.
                    AppendName(out, klass->declaringType->byvalType, form == 3 ? 2 : form, true);
                    out += form == 0 ? "." : "+";
                }
                else if (*klass->namespaze)
                {
                    out += klass->namespaze;
                    out += ".";
                }
                const char* name = klass->name;
                if (form == 0)
                {
                    const char* tick = std::strchr(name, '`');
                    out.append(name, tick ? size_t(tick - name) : std::strlen(name));
                }
                else
                    out += name;
                if (noArguments) break;
                if (code == kElementGenericInst)
                {
                    const KovraTypeArgumentList* arguments = type->data.genericClass->context.classArguments;
                    if (arguments) AppendArguments(out, arguments->arguments, arguments->count, form);
                }
                else if (Class::IsGeneric(klass) && form <= 1)
                    AppendParameterNames(out, klass, form);
                break;
            }
            }
            if (type->IsByRef()) out += "&";
            if (form == 3 && !IsGenericParameter(type))
            {
                const KovraType* named = InnermostElement(type);
                if (!IsGenericParameter(named))
                {
                    const KovraImageRecord* image = NamedClass(named)->image;
                    if (const KovraAssemblyDefinition* assembly = image ? MetadataCache::AssemblyDefinitionAt(image->assemblyIndex) : nullptr)
                    {
                        out += ", ";
                        out += AssemblyName::AssemblyNameToString(&assembly->aname);
                    }
                }
            }
        }
    }

    std::string GetName(const KovraType* type, int form)
    {
        std::string out;
        AppendName(out, type, form, false);
        return out;
    }

    KovraString* AddDefaultAssemblyName(KovraString* typeName, const char* assemblyName)
    {
        if (!typeName) return nullptr;
        std::string text = utils::ConvertUtf16ToUtf8(typeName->chars);
        TypeNameParseInfo info;
        TypeNameParser parser(&info, text, false);
        if (!parser.Parse(true) || !info.assemblyName.empty()) return typeName;
        text += ", ";
        text += assemblyName;
        return String::NewFromUtf8(text.data(), uint32_t(text.size()));
    }
}
