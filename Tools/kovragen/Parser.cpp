// Lexer and parser of declaration files.
#include "Tools/kovragen/Ast.h"

#include <cctype>
#include <cstdlib>
#include <set>

namespace kovragen
{
    namespace
    {
        struct Token
        {
            enum Kind { kEnd, kIdent, kNumber, kString, kChar, kPunct } kind = kEnd;
            std::string text;
            int line = 0;
        };

        void AppendUtf8(std::string& out, uint32_t cp)
        {
            if (cp < 0x80) out += char(cp);
            else if (cp < 0x800) { out += char(0xC0 | (cp >> 6)); out += char(0x80 | (cp & 0x3F)); }
            else if (cp < 0x10000) { out += char(0xE0 | (cp >> 12)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
            else { out += char(0xF0 | (cp >> 18)); out += char(0x80 | ((cp >> 12) & 0x3F)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
        }

        class Lexer
        {
        public:
            Lexer(const std::string& path, const std::string& text) : m_Path(path), m_Text(text) {}

            std::vector<Token> Run()
            {
                std::vector<Token> out;
                for (;;)
                {
                    SkipSpace();
                    Token t;
                    t.line = m_Line;
                    if (m_Pos >= m_Text.size()) { out.push_back(t); return out; }
                    char c = m_Text[m_Pos];
                    if (std::isalpha(uint8_t(c)) || c == '_' || (c == '@' && m_Pos + 1 < m_Text.size() && m_Text[m_Pos + 1] != '"'))
                    {
                        if (c == '@') ++m_Pos;
                        t.kind = Token::kIdent;
                        while (m_Pos < m_Text.size() && (std::isalnum(uint8_t(m_Text[m_Pos])) || m_Text[m_Pos] == '_'))
                            t.text += m_Text[m_Pos++];
                    }
                    else if (std::isdigit(uint8_t(c)) || (c == '.' && m_Pos + 1 < m_Text.size() && std::isdigit(uint8_t(m_Text[m_Pos + 1]))))
                    {
                        t.kind = Token::kNumber;
                        bool hex = c == '0' && m_Pos + 1 < m_Text.size() && (m_Text[m_Pos + 1] == 'x' || m_Text[m_Pos + 1] == 'X');
                        if (hex) { t.text = "0x"; m_Pos += 2; }
                        while (m_Pos < m_Text.size())
                        {
                            char d = m_Text[m_Pos];
                            bool exponentSign = !hex && (d == '+' || d == '-') && !t.text.empty() && (t.text.back() == 'e' || t.text.back() == 'E');
                            if (std::isalnum(uint8_t(d)) || d == '.' || exponentSign) t.text += d, ++m_Pos;
                            else break;
                        }
                    }
                    else if (c == '"' || (c == '@' && m_Pos + 1 < m_Text.size()))
                    {
                        t.kind = Token::kString;
                        bool verbatim = c == '@';
                        m_Pos += verbatim ? 2 : 1;
                        for (;;)
                        {
                            if (m_Pos >= m_Text.size()) Fail("unterminated string");
                            char d = m_Text[m_Pos++];
                            if (d == '"')
                            {
                                if (verbatim && m_Pos < m_Text.size() && m_Text[m_Pos] == '"') { t.text += '"'; ++m_Pos; continue; }
                                break;
                            }
                            if (d == '\n') { if (!verbatim) Fail("newline in string"); ++m_Line; }
                            if (d == '\\' && !verbatim) Escape(t.text);
                            else t.text += d;
                        }
                    }
                    else if (c == '\'')
                    {
                        t.kind = Token::kChar;
                        ++m_Pos;
                        if (m_Pos < m_Text.size() && m_Text[m_Pos] == '\\') { ++m_Pos; Escape(t.text); }
                        else if (m_Pos < m_Text.size()) t.text += m_Text[m_Pos++];
                        if (m_Pos >= m_Text.size() || m_Text[m_Pos] != '\'') Fail("bad character literal");
                        ++m_Pos;
                    }
                    else
                    {
                        t.kind = Token::kPunct;
                        t.text = std::string(1, c);
                        ++m_Pos;
                    }
                    out.push_back(std::move(t));
                }
            }

        private:
            [[noreturn]] void Fail(const std::string& message) { throw Error({m_Path, m_Line}, message); }

            void SkipSpace()
            {
                while (m_Pos < m_Text.size())
                {
                    char c = m_Text[m_Pos];
                    if (c == '\n') { ++m_Line; ++m_Pos; }
                    else if (std::isspace(uint8_t(c))) ++m_Pos;
                    else if (c == '/' && m_Pos + 1 < m_Text.size() && m_Text[m_Pos + 1] == '/')
                        while (m_Pos < m_Text.size() && m_Text[m_Pos] != '\n') ++m_Pos;
                    else if (c == '/' && m_Pos + 1 < m_Text.size() && m_Text[m_Pos + 1] == '*')
                    {
                        m_Pos += 2;
                        while (m_Pos + 1 < m_Text.size() && !(m_Text[m_Pos] == '*' && m_Text[m_Pos + 1] == '/'))
                            if (m_Text[m_Pos++] == '\n') ++m_Line;
                        if (m_Pos + 1 >= m_Text.size()) Fail("unterminated comment");
                        m_Pos += 2;
                    }
                    else if (c == '#')  // #region and the like carry no declarations
                        while (m_Pos < m_Text.size() && m_Text[m_Pos] != '\n') ++m_Pos;
                    else break;
                }
            }

            void Escape(std::string& out)
            {
                if (m_Pos >= m_Text.size()) Fail("bad escape");
                char e = m_Text[m_Pos++];
                switch (e)
                {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case '0': out += '\0'; break;
                case '\\': out += '\\'; break;
                case '\'': out += '\''; break;
                case '"': out += '"'; break;
                case 'u':
                {
                    if (m_Pos + 4 > m_Text.size()) Fail("bad \\u escape");
                    uint32_t cp = uint32_t(std::strtoul(m_Text.substr(m_Pos, 4).c_str(), nullptr, 16));
                    m_Pos += 4;
                    AppendUtf8(out, cp);
                    break;
                }
                default: Fail(std::string("unknown escape \\") + e);
                }
            }

            std::string m_Path;
            const std::string& m_Text;
            size_t m_Pos = 0;
            int m_Line = 1;
        };

        const std::set<std::string>& ModifierWords()
        {
            static const std::set<std::string> words = {"public", "private", "protected", "internal", "static", "readonly",
                "const", "virtual", "override", "abstract", "sealed", "new", "extern", "unsafe", "partial", "volatile"};
            return words;
        }

        uint32_t ModifierBit(const std::string& w)
        {
            static const char* names[] = {"public", "private", "protected", "internal", "static", "readonly", "const", "virtual",
                "override", "abstract", "sealed", "new", "extern", "unsafe", "partial", "volatile"};
            for (uint32_t i = 0; i < sizeof(names) / sizeof(names[0]); ++i)
                if (w == names[i]) return 1u << i;
            return 0;
        }

        class Parser
        {
        public:
            Parser(const std::string& path, std::vector<Token> tokens) : m_Path(path), m_Tokens(std::move(tokens)) {}

            FileDecl Run()
            {
                FileDecl file;
                file.path = m_Path;
                ParseScope(file, "", nullptr, true);
                file.usings = m_Usings;
                return file;
            }

        private:
            const Token& Peek(size_t ahead = 0) const
            {
                size_t i = std::min(m_Pos + ahead, m_Tokens.size() - 1);
                return m_Tokens[i];
            }
            Location Here() const { return {m_Path, Peek().line}; }
            [[noreturn]] void Fail(const std::string& message) const { throw Error(Here(), message); }
            bool Is(const char* text, size_t ahead = 0) const
            {
                const Token& t = Peek(ahead);
                return (t.kind == Token::kPunct || t.kind == Token::kIdent) && t.text == text;
            }
            bool Accept(const char* text)
            {
                if (!Is(text)) return false;
                ++m_Pos;
                return true;
            }
            void Expect(const char* text)
            {
                if (!Accept(text)) Fail(std::string("expected '") + text + "' but found '" + Peek().text + "'");
            }
            std::string Identifier()
            {
                if (Peek().kind != Token::kIdent) Fail("expected a name but found '" + Peek().text + "'");
                return m_Tokens[m_Pos++].text;
            }
            std::string DottedName()
            {
                std::string name = Identifier();
                while (Is(".") && Peek(1).kind == Token::kIdent) { ++m_Pos; name += "." + Identifier(); }
                return name;
            }

            // Scope: the file, a namespace body, or a type body (owner set).
            void ParseScope(FileDecl& file, const std::string& ns, TypeDecl* owner, bool topLevel)
            {
                bool fileScopedNamespace = false;
                std::string currentNs = ns;
                for (;;)
                {
                    if (Peek().kind == Token::kEnd)
                    {
                        if (!topLevel && !fileScopedNamespace) Fail("unexpected end of file");
                        return;
                    }
                    if (Is("}"))
                    {
                        if (topLevel) Fail("unexpected '}'");
                        return;
                    }
                    if (!owner && Accept("using"))
                    {
                        std::string name = DottedName();
                        if (Accept("=")) Fail("using aliases are not supported");
                        Expect(";");
                        m_Usings.push_back(name);
                        continue;
                    }
                    if (!owner && Accept("namespace"))
                    {
                        std::string name = DottedName();
                        std::string full = currentNs.empty() ? name : currentNs + "." + name;
                        if (Accept(";")) { currentNs = full; fileScopedNamespace = true; continue; }
                        Expect("{");
                        size_t usingMark = m_Usings.size();
                        m_Usings.push_back(full);  // names of the enclosing namespaces are in scope
                        ParseScope(file, full, nullptr, false);
                        m_Usings.resize(usingMark);
                        Expect("}");
                        continue;
                    }
                    std::vector<AttributeDecl> attributes = Attributes();
                    std::vector<AttributeDecl> kept;
                    for (AttributeDecl& a : attributes)
                    {
                        if (a.target == "assembly" || a.target == "module")
                        {
                            if (owner) throw Error(a.where, "assembly attributes belong at file level");
                            file.assemblyAttributes.push_back(std::move(a));
                        }
                        else kept.push_back(std::move(a));
                    }
                    if (!attributes.empty() && kept.empty()) continue;
                    Location where = Here();
                    uint32_t modifiers = Modifiers();
                    if (Is("class") || Is("struct") || Is("interface") || Is("enum") || Is("delegate"))
                    {
                        auto type = ParseType(modifiers, std::move(kept), where);
                        type->nameSpace = owner ? owner->nameSpace : currentNs;
                        type->outer = owner;
                        type->usings = m_Usings;
                        if (!currentNs.empty() && !owner) type->usings.push_back(currentNs);
                        if (owner) owner->nested.push_back(std::move(type));
                        else file.types.push_back(std::move(type));
                        continue;
                    }
                    if (!owner) Fail("expected a type declaration but found '" + Peek().text + "'");
                    ParseMember(*owner, modifiers, std::move(kept), where);
                }
            }

            uint32_t Modifiers()
            {
                uint32_t m = 0;
                while (Peek().kind == Token::kIdent && ModifierWords().count(Peek().text))
                {
                    // "new" may start nothing else in a declaration, but keep "static Foo()" etc. intact
                    m |= ModifierBit(Peek().text);
                    ++m_Pos;
                }
                return m;
            }

            std::vector<AttributeDecl> Attributes()
            {
                std::vector<AttributeDecl> out;
                while (Is("["))
                {
                    ++m_Pos;
                    std::string target;
                    if (Peek().kind == Token::kIdent && Is(":", 1)) { target = Identifier(); Expect(":"); }
                    do
                    {
                        AttributeDecl a;
                        a.target = target;
                        a.where = Here();
                        a.type = ParseTypeRef();
                        if (Accept("("))
                        {
                            if (!Is(")"))
                            {
                                do
                                {
                                    if (Peek().kind == Token::kIdent && Is("=", 1))
                                    {
                                        std::string name = Identifier();
                                        Expect("=");
                                        a.named.emplace_back(name, ParseLiteral());
                                    }
                                    else
                                    {
                                        if (!a.named.empty()) Fail("positional argument after a named one");
                                        a.arguments.push_back(ParseLiteral());
                                    }
                                } while (Accept(","));
                            }
                            Expect(")");
                        }
                        out.push_back(std::move(a));
                    } while (Accept(",") && !Is("]"));
                    Expect("]");
                }
                return out;
            }

            TypeRef ParseTypeRef(bool memberName = false)
            {
                TypeRef t;
                t.where = Here();
                t.name = Identifier();
                for (;;)
                {
                    if (Is("<"))
                    {
                        ++m_Pos;
                        if (!Is(">"))
                            do t.arguments.push_back(ParseTypeRef());
                            while (Accept(","));
                        Expect(">");
                    }
                    if (Is(".") && Peek(1).kind == Token::kIdent)
                    {
                        if (!t.arguments.empty() && memberName && !(Is("<", 2) || Is(".", 2)))
                        {
                            ++m_Pos;
                            t.member = Identifier();
                            break;
                        }
                        if (!t.arguments.empty())
                        {
                            // A<X>.B<Y>: nested types declare their own type parameters, so only the
                            // outer type's arity is kept to find it.
                            if (memberName) Fail("members of generic instances cannot be named here");
                            t.name += "`" + std::to_string(t.arguments.size());
                            t.arguments.clear();
                        }
                        ++m_Pos;
                        t.name += "." + Identifier();
                        continue;
                    }
                    break;
                }
                if (Accept("?"))
                {
                    TypeRef nullable;
                    nullable.where = t.where;
                    nullable.name = "System.Nullable";
                    nullable.arguments.push_back(std::move(t));
                    t = std::move(nullable);
                }
                while (Is("[") && (Is("]", 1) || Is(",", 1)))
                {
                    ++m_Pos;
                    int rank = 1;
                    while (Accept(",")) ++rank;
                    Expect("]");
                    t.arrayRanks.push_back(rank);
                }
                if (Is("*")) Fail("pointer types are not supported in declarations");
                return t;
            }

            Literal ParseLiteral()
            {
                Literal l;
                l.where = Here();
                bool negative = Accept("-");
                const Token& t = Peek();
                if (t.kind == Token::kNumber)
                {
                    std::string s = t.text;
                    ++m_Pos;
                    bool hex = s.rfind("0x", 0) == 0;
                    std::string digits = s, suffix;
                    while (!digits.empty() && std::isalpha(uint8_t(digits.back())) &&
                           !(hex && std::isxdigit(uint8_t(digits.back()))))
                    {
                        suffix.insert(suffix.begin(), char(std::tolower(uint8_t(digits.back()))));
                        digits.pop_back();
                    }
                    bool real = !hex && (digits.find('.') != std::string::npos || digits.find('e') != std::string::npos ||
                                         digits.find('E') != std::string::npos || suffix == "f" || suffix == "d" || suffix == "m");
                    l.suffix = suffix;
                    if (real)
                    {
                        l.kind = Literal::kFloat;
                        char* end = nullptr;
                        l.real = std::strtod(digits.c_str(), &end);
                        if (*end) Fail("bad number '" + s + "'");
                        if (negative) l.real = -l.real;
                    }
                    else
                    {
                        l.kind = Literal::kInt;
                        errno = 0;
                        char* end = nullptr;
                        l.magnitude = std::strtoull(hex ? digits.c_str() + 2 : digits.c_str(), &end, hex ? 16 : 10);
                        if (*end || errno || digits.empty() || (suffix != "" && suffix != "u" && suffix != "l" && suffix != "ul" && suffix != "lu"))
                            Fail("bad number '" + s + "'");
                        l.negative = negative && l.magnitude != 0;
                    }
                    return l;
                }
                if (negative) Fail("'-' must precede a number");
                if (t.kind == Token::kString) { l.kind = Literal::kString; l.text = t.text; ++m_Pos; return l; }
                if (t.kind == Token::kChar)
                {
                    l.kind = Literal::kChar;
                    // decode one UTF-8 sequence
                    const std::string& c = t.text;
                    uint32_t cp = uint8_t(c.empty() ? 0 : c[0]);
                    if (cp >= 0xE0 && c.size() >= 3) cp = ((cp & 0x0F) << 12) | ((uint8_t(c[1]) & 0x3F) << 6) | (uint8_t(c[2]) & 0x3F);
                    else if (cp >= 0xC0 && c.size() >= 2) cp = ((cp & 0x1F) << 6) | (uint8_t(c[1]) & 0x3F);
                    l.magnitude = cp;
                    ++m_Pos;
                    return l;
                }
                if (Accept("true")) { l.kind = Literal::kBool; l.magnitude = 1; return l; }
                if (Accept("false")) { l.kind = Literal::kBool; return l; }
                if (Accept("null")) { l.kind = Literal::kNull; return l; }
                if (Accept("typeof"))
                {
                    Expect("(");
                    l.kind = Literal::kTypeOf;
                    l.type = ParseTypeRef();
                    Expect(")");
                    return l;
                }
                if (t.kind == Token::kIdent) { l.kind = Literal::kName; l.text = DottedName(); return l; }
                Fail("expected a constant but found '" + t.text + "'");
            }

            std::vector<std::string> GenericParameterNames()
            {
                std::vector<std::string> names;
                if (Accept("<"))
                {
                    do
                    {
                        Accept("in");
                        Accept("out");
                        names.push_back(Identifier());
                    } while (Accept(","));
                    Expect(">");
                }
                return names;
            }

            void SkipConstraints()
            {
                while (Accept("where"))
                {
                    Identifier();
                    Expect(":");
                    do
                    {
                        if (Accept("new")) { Expect("("); Expect(")"); }
                        else if (!Accept("class") && !Accept("struct")) ParseTypeRef();
                    } while (Accept(","));
                }
            }

            std::vector<ParamDecl> Parameters(const char* close)
            {
                std::vector<ParamDecl> out;
                if (Accept(close)) return out;
                do
                {
                    ParamDecl p;
                    p.attributes = Attributes();
                    p.where = Here();
                    if (Accept("ref")) p.pass = ParamDecl::kRef;
                    else if (Accept("out")) p.pass = ParamDecl::kOut;
                    else if (Accept("params"))
                    {
                        // A params array carries the attribute that lets callers pass loose arguments.
                        p.pass = ParamDecl::kParams;
                        AttributeDecl marker;
                        marker.type.name = "System.ParamArrayAttribute";
                        marker.type.where = p.where;
                        marker.where = p.where;
                        p.attributes.push_back(std::move(marker));
                    }
                    else Accept("in");
                    if (Accept("this")) {}
                    p.type = ParseTypeRef();
                    p.name = Identifier();
                    if (Accept("=")) p.defaultValue = ParseLiteral();
                    out.push_back(std::move(p));
                } while (Accept(","));
                Expect(close);
                return out;
            }

            std::unique_ptr<TypeDecl> ParseType(uint32_t modifiers, std::vector<AttributeDecl> attributes, Location where)
            {
                auto type = std::make_unique<TypeDecl>();
                type->modifiers = modifiers;
                type->attributes = std::move(attributes);
                type->where = where;
                std::string kw = Identifier();
                if (kw == "delegate")
                {
                    type->kind = TypeDecl::kDelegate;
                    type->signature.where = Here();
                    type->signature.type = ParseTypeRef();
                    type->name = Identifier();
                    type->genericParameters = GenericParameterNames();
                    Expect("(");
                    type->signature.parameters = Parameters(")");
                    SkipConstraints();
                    Expect(";");
                    return type;
                }
                type->kind = kw == "class" ? TypeDecl::kClass : kw == "struct" ? TypeDecl::kStruct
                           : kw == "interface" ? TypeDecl::kInterface : TypeDecl::kEnum;
                type->name = Identifier();
                type->genericParameters = GenericParameterNames();
                if (Accept(":"))
                {
                    if (type->kind == TypeDecl::kEnum) type->underlying = ParseTypeRef();
                    else
                        do type->bases.push_back(ParseTypeRef());
                        while (Accept(","));
                }
                SkipConstraints();
                Expect("{");
                if (type->kind == TypeDecl::kEnum)
                {
                    while (!Is("}"))
                    {
                        MemberDecl m;
                        m.attributes = Attributes();
                        m.kind = MemberDecl::kEnumValue;
                        m.where = Here();
                        m.name = Identifier();
                        if (Accept("=")) m.value = ParseLiteral();
                        type->members.push_back(std::move(m));
                        if (!Accept(",")) break;
                    }
                }
                else
                {
                    size_t usingMark = m_Usings.size();
                    ParseScopeForType(*type);
                    m_Usings.resize(usingMark);
                }
                Expect("}");
                Accept(";");
                return type;
            }

            void ParseScopeForType(TypeDecl& type)
            {
                FileDecl dummy;
                ParseScope(dummy, type.nameSpace, &type, false);
            }

            void AccessorList(MemberDecl& m, bool isEvent)
            {
                Expect("{");
                while (!Accept("}"))
                {
                    Attributes();
                    uint32_t mods = Modifiers();
                    std::string word = Identifier();
                    if (!isEvent && word == "get") { m.hasGet = true; m.getModifiers = mods; }
                    else if (!isEvent && word == "set") { m.hasSet = true; m.setModifiers = mods; }
                    else if (isEvent && (word == "add" || word == "remove")) m.hasAdd = true;
                    else Fail("unexpected accessor '" + word + "'");
                    Expect(";");
                }
            }

            // The operator symbol after "operator", one or two punctuation tokens.
            std::string OperatorSymbol()
            {
                if (Peek().kind != Token::kPunct) Fail("an operator symbol must follow 'operator'");
                std::string symbol = Peek().text;
                ++m_Pos;
                if ((symbol == "=" || symbol == "!" || symbol == "<" || symbol == ">") && Is("="))
                    symbol += Peek().text, ++m_Pos;
                else if ((symbol == "+" || symbol == "-") && Is(symbol.c_str()))
                    symbol += Peek().text, ++m_Pos;
                return symbol;
            }

            // The method name the class library gives an operator; "+" and "-" with one operand
            // are the unary forms.
            std::string OperatorName(const std::string& symbol, size_t operands) const
            {
                struct Named { const char* symbol; size_t operands; const char* name; };
                static const Named names[] = {
                    {"+", 2, "op_Addition"}, {"-", 2, "op_Subtraction"}, {"*", 2, "op_Multiply"}, {"/", 2, "op_Division"},
                    {"%", 2, "op_Modulus"}, {"==", 2, "op_Equality"}, {"!=", 2, "op_Inequality"}, {"<", 2, "op_LessThan"},
                    {">", 2, "op_GreaterThan"}, {"<=", 2, "op_LessThanOrEqual"}, {">=", 2, "op_GreaterThanOrEqual"},
                    {"&", 2, "op_BitwiseAnd"}, {"|", 2, "op_BitwiseOr"}, {"^", 2, "op_ExclusiveOr"},
                    {"-", 1, "op_UnaryNegation"}, {"+", 1, "op_UnaryPlus"}, {"!", 1, "op_LogicalNot"}, {"~", 1, "op_OnesComplement"},
                    {"++", 1, "op_Increment"}, {"--", 1, "op_Decrement"}};
                for (const Named& n : names)
                    if (symbol == n.symbol && operands == n.operands) return n.name;
                Fail("unsupported operator '" + symbol + "'");
            }

            void ParseMember(TypeDecl& owner, uint32_t modifiers, std::vector<AttributeDecl> attributes, Location where)
            {
                MemberDecl m;
                m.modifiers = modifiers;
                m.where = where;
                for (AttributeDecl& a : attributes)
                {
                    if (a.target == "return") m.returnAttributes.push_back(std::move(a));
                    else m.attributes.push_back(std::move(a));
                }
                if (Accept("~"))
                {
                    m.kind = MemberDecl::kFinalizer;
                    m.name = "Finalize";
                    if (Identifier() != owner.name) Fail("finalizer name must match the type");
                    Expect("(");
                    Expect(")");
                    Expect(";");
                    owner.members.push_back(std::move(m));
                    return;
                }
                if (Accept("event"))
                {
                    m.kind = MemberDecl::kEvent;
                    m.type = ParseTypeRef();
                    m.name = Identifier();
                    if (Is("{")) AccessorList(m, true);
                    else Expect(";");
                    owner.members.push_back(std::move(m));
                    return;
                }
                if (Peek().kind == Token::kIdent && Peek().text == owner.name && Is("(", 1))
                {
                    ++m_Pos;
                    m.kind = MemberDecl::kConstructor;
                    m.name = (modifiers & kStatic) ? ".cctor" : ".ctor";
                    Expect("(");
                    m.parameters = Parameters(")");
                    Expect(";");
                    owner.members.push_back(std::move(m));
                    return;
                }
                if (Is("implicit") || Is("explicit"))
                {
                    // A conversion operator: its name says which kind, its type is the result.
                    m.name = Accept("implicit") ? "op_Implicit" : "op_Explicit";
                    Accept("explicit");
                    Expect("operator");
                    m.type = ParseTypeRef();
                    m.kind = MemberDecl::kMethod;
                    m.specialName = true;
                    Expect("(");
                    m.parameters = Parameters(")");
                    Expect(";");
                    owner.members.push_back(std::move(m));
                    return;
                }
                m.type = ParseTypeRef();
                if (Accept("operator"))
                {
                    m.kind = MemberDecl::kMethod;
                    m.specialName = true;
                    const std::string symbol = OperatorSymbol();
                    Expect("(");
                    m.parameters = Parameters(")");
                    m.name = OperatorName(symbol, m.parameters.size());
                    Expect(";");
                    owner.members.push_back(std::move(m));
                    return;
                }
                if (Accept("this"))
                {
                    // An indexer: the property "Item" whose accessors take the index parameters first.
                    Expect("[");
                    m.parameters = Parameters("]");
                    if (m.parameters.empty()) Fail("an indexer needs a parameter");
                    m.name = "Item";
                    m.kind = MemberDecl::kProperty;
                    AccessorList(m, false);
                    if (!m.hasGet && !m.hasSet) Fail("a property needs an accessor");
                    owner.members.push_back(std::move(m));
                    return;
                }
                TypeRef name = ParseTypeRef(true);  // may be I.M or I<T>.M for explicit implementations
                if (name.arrayRanks.size()) Fail("bad member name");
                std::string full = name.name;
                size_t dot = full.rfind('.');
                if (!name.member.empty())
                {
                    m.name = name.member;
                    name.member.clear();
                    m.explicitInterface = name;
                }
                else if (dot != std::string::npos)
                {
                    m.explicitInterface = name;
                    m.explicitInterface.name = full.substr(0, dot);
                    m.name = full.substr(dot + 1);
                    if (!name.arguments.empty()) Fail("generic explicit interface names must name the interface arguments before the member");
                }
                else
                {
                    m.name = full;
                    // "M<T>" parsed as a type reference: its arguments are the method's generic parameters
                    for (const TypeRef& a : name.arguments)
                    {
                        if (!a.arguments.empty() || !a.arrayRanks.empty() || a.name.find('.') != std::string::npos)
                            Fail("bad generic parameter list");
                        m.genericParameters.push_back(a.name);
                    }
                }
                if (Accept("("))
                {
                    m.kind = MemberDecl::kMethod;
                    m.parameters = Parameters(")");
                    SkipConstraints();
                    Expect(";");
                }
                else if (Is("{"))
                {
                    m.kind = MemberDecl::kProperty;
                    AccessorList(m, false);
                    if (!m.hasGet && !m.hasSet) Fail("a property needs an accessor");
                }
                else
                {
                    if (!m.explicitInterface.empty() || !m.genericParameters.empty()) Fail("bad field declaration");
                    m.kind = MemberDecl::kField;
                    for (;;)
                    {
                        if (Accept("=")) m.value = ParseLiteral();
                        MemberDecl next = m;
                        owner.members.push_back(std::move(m));
                        if (!Accept(",")) break;
                        m = std::move(next);
                        m.where = Here();
                        m.value = Literal{};
                        m.name = Identifier();
                    }
                    Expect(";");
                    return;
                }
                owner.members.push_back(std::move(m));
            }

            std::string m_Path;
            std::vector<Token> m_Tokens;
            size_t m_Pos = 0;
            std::vector<std::string> m_Usings;
        };
    }

    FileDecl ParseFile(const std::string& path, const std::string& text)
    {
        Lexer lexer(path, text);
        Parser parser(path, lexer.Run());
        return parser.Run();
    }
}
