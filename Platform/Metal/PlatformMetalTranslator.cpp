// The shading-language subset to GLSL ES 3.10: a hand-written lexer, a parser that checks types and
// names as it goes, and one GLSL text per vertex or fragment function (docs/metal-shading-subset.md).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "Platform/Metal/PlatformMetalInternal.h"

namespace plat::mtl
{
namespace
{
// Lex fills one vector of these and the parser does not change it afterwards, so references and
// pointers to tokens, such as Param::at and the `where` of ParseAttribute, stay valid for the
// whole parse.
struct Token
{
    enum Kind { End, Ident, Int, Float, Punct } kind = End;
    std::string text;
    // Both count from 1. Columns count bytes, so a tab moves the column by one.
    int line = 1, column = 1;
    int endColumn = 1;  // just past the token
};

// Thrown by Fail and caught in TranslateMetalShadingSource. The first error therefore ends the
// translation, and one call reports at most one message.
struct CompileError
{
    int line, column;
    std::string text;
};

// Marked noreturn so that a function with a result, such as Call, may end on it without a return
// statement.
[[noreturn]] void Fail(int line, int column, const std::string& text) { throw CompileError{line, column, text}; }
[[noreturn]] void Fail(const Token& t, const std::string& text) { Fail(t.line, t.column, text); }

// Splits the source into tokens and closes the list with one End token. The result is therefore
// never empty, which Peek and Next rely on when they clamp to the last token.
std::vector<Token> Lex(const std::string& src)
{
    std::vector<Token> out;
    int line = 1, col = 1;
    size_t i = 0;
    // Each move of `i` goes through here, so that line and column keep step with it, also over the
    // newlines inside a block comment. It stops at the end of the source, so a count that is too
    // large does no harm.
    auto advance = [&](size_t n) {
        for (size_t k = 0; k < n && i < src.size(); ++k, ++i)
        {
            if (src[i] == '\n')
                ++line, col = 1;
            else
                ++col;
        }
    };
    while (i < src.size())
    {
        const char c = src[i];
        if (std::isspace(static_cast<unsigned char>(c)))
        {
            advance(1);
            continue;
        }
        if (src.compare(i, 2, "//") == 0)
        {
            while (i < src.size() && src[i] != '\n')
                advance(1);
            continue;
        }
        if (src.compare(i, 2, "/*") == 0)
        {
            const size_t end = src.find("*/", i + 2);
            advance((end == std::string::npos ? src.size() : end + 2) - i);
            continue;
        }
        if (c == '#')
        {
            // Only the standard library's include: nothing else of the preprocessor.
            const size_t end = src.find('\n', i);
            const std::string directive = src.substr(i, end == std::string::npos ? std::string::npos : end - i);
            // This is a prefix match, byte for byte. Whatever follows it on the same line, a
            // comment for instance, is skipped with the directive, while "# include" with a space
            // is an error.
            if (directive.rfind("#include <metal_stdlib>", 0) != 0)
                Fail(line, col, "preprocessor directives other than '#include <metal_stdlib>' are not supported");
            advance(directive.size());
            continue;
        }
        Token t;
        t.line = line, t.column = col;
        size_t n = 1;
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_')
        {
            while (i + n < src.size() && (std::isalnum(static_cast<unsigned char>(src[i + n])) || src[i + n] == '_'))
                ++n;
            t.kind = Token::Ident;
        }
        else if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && i + 1 < src.size() && std::isdigit(static_cast<unsigned char>(src[i + 1]))))
        {
            bool isFloat = false;
            // Takes letters, digits and dots in one run, and a sign only right behind an e. So
            // 1.5e-3f is one token, while 1-2 gives three.
            while (i + n < src.size() && (std::isalnum(static_cast<unsigned char>(src[i + n])) || src[i + n] == '.' ||
                                          ((src[i + n] == '-' || src[i + n] == '+') && (src[i + n - 1] == 'e' || src[i + n - 1] == 'E'))))
                ++n;
            const std::string text = src.substr(i, n);
            // An e, f or h makes a float even without a dot, as in 1e3 or 2h. The 0x test comes on
            // top because e and f are plain digits in hexadecimal: 0xFE stays an Int.
            isFloat = text.find_first_of(".eEfh") != std::string::npos && text.rfind("0x", 0) != 0;
            t.kind = isFloat ? Token::Float : Token::Int;
        }
        else
        {
            static const char* kPuncts[] = {"[[", "]]", "::", "<=", ">=", "==", "!=", "&&", "||", "+=", "-=", "*=", "/=", "++", "--", "->"};
            t.kind = Token::Punct;
            // A two-character mark wins over its first character, so "==" is one token. The parser
            // compares whole token texts, which is why Accept("=") cannot take half of a "==".
            for (const char* p : kPuncts)
                if (src.compare(i, 2, p) == 0)
                    n = 2;
            if (n == 1 && std::string("{}()[];,.<>=+-*/%!?:&|^~").find(c) == std::string::npos)
                Fail(line, col, std::string("unexpected character '") + c + "'");
        }
        t.text = src.substr(i, n);
        advance(n);
        t.endColumn = t.line == line ? col : t.column + static_cast<int>(n);
        out.push_back(t);
    }
    Token end;
    // The End token holds the position behind the last character, so an error about missing text
    // at the end of the source still has a place to point to.
    end.line = line, end.column = col, end.endColumn = col;
    out.push_back(end);
    return out;
}

// ---- types

struct Type
{
    // The order matters. IsNumeric takes the range from Bool to Float, and GLSLType uses the value
    // as an index into its two name tables.
    enum Base { Void, Bool, Int, Uint, Half, Float, Struct, Texture, Sampler } base = Void;
    // A scalar is 1 by 1, float3 has rows 3 and cols 1, and float4x3 has cols 4 and rows 3. Code
    // that asks for a vector must test cols as well, since a matrix also has more than one row.
    int rows = 1, cols = 1;  // vectors: rows = size, cols = 1; matrices: cols columns of `rows`
    std::string name;        // struct name, or the texture kind
    int arraySize = 0;       // fixed arrays
    bool IsNumeric() const { return base >= Bool && base <= Float; }
    bool IsFloaty() const { return base == Half || base == Float; }
    Type Element() const
    {
        Type t = *this;
        t.arraySize = 0;
        return t;
    }
};

struct Member
{
    std::string name;
    Type type;
    std::string attribute;  // "position", "attribute", "color", "user"
    // Stays -1 when there is no attribute or when it carries no number.
    int attributeIndex = -1;
};
struct StructDef
{
    std::string name;
    std::vector<Member> members;
};

// Half becomes float, as GLSL ES has no half type. Array sizes are not part of the answer, so a
// caller that declares an array has to add the brackets after the name. Struct names get the
// prefix S_.
std::string GLSLType(const Type& t)
{
    static const char* kScalar[] = {"void", "bool", "int", "uint", "float", "float"};
    static const char* kVector[] = {"", "bvec", "ivec", "uvec", "vec", "vec"};
    switch (t.base)
    {
        case Type::Struct: return "S_" + t.name;
        case Type::Texture:
            // depth2d falls through to the shadow sampler. TextureUnit picks sampler2D instead
            // when the depth texture is read without a comparison.
            return t.name == "texture2d" ? "sampler2D" : t.name == "texturecube" ? "samplerCube" : t.name == "texture3d" ? "sampler3D" : "sampler2DShadow";
        case Type::Sampler: return "int";
        default: break;
    }
    // Both languages name the columns first, so float4x3 becomes mat4x3 and the numbers need no
    // swap. A square matrix has the short name, such as mat3.
    if (t.cols > 1)
        return t.rows == t.cols ? "mat" + std::to_string(t.cols) : "mat" + std::to_string(t.cols) + "x" + std::to_string(t.rows);
    if (t.rows > 1)
        return kVector[t.base] + std::to_string(t.rows);
    return kScalar[t.base];
}

// Metal's size and alignment of a type in a constant buffer.
void MetalLayoutOf(const Type& t, const std::map<std::string, StructDef>& structs, uint32_t& size, uint32_t& align)
{
    if (t.arraySize > 0)
    {
        // A size is a multiple of its alignment here, so elements follow each other without gaps:
        // float[3] takes 12 bytes. The alignment of the array is that of its element.
        MetalLayoutOf(t.Element(), structs, size, align);
        size *= static_cast<uint32_t>(t.arraySize);
        return;
    }
    if (t.base == Type::Struct)
    {
        uint32_t offset = 0, maxAlign = 1;
        for (const Member& m : structs.at(t.name).members)
        {
            uint32_t s, a;
            MetalLayoutOf(m.type, structs, s, a);
            offset = (offset + a - 1) / a * a + s;
            maxAlign = std::max(maxAlign, a);
        }
        align = maxAlign;
        size = (offset + maxAlign - 1) / maxAlign * maxAlign;
        return;
    }
    const uint32_t scalar = t.base == Type::Bool ? 1 : t.base == Type::Half ? 2 : 4;
    // A vector of three takes the room of four: float3 has size and alignment 16, half3 has 8.
    const uint32_t vector = t.rows == 1 ? scalar : (t.rows == 2 ? 2 : 4) * scalar;
    align = vector;
    // A matrix is its columns in a row, each laid out as a vector: float3x3 takes 3 * 16 = 48
    // bytes and is aligned to 16.
    size = vector * static_cast<uint32_t>(t.cols);
}

// ---- the parser and checker

struct Variable
{
    Type type;
    // The text that stands for the variable wherever the source names it. It need not be a plain
    // name: a vertex_id parameter is "uint(gl_VertexID)".
    std::string glsl;
    int resource = -1;  // a texture's or sampler's index; a constant sampler's place in the list
    bool constantSampler = false;
};

struct Function
{
    std::string name;
    Type result;
    // Call checks the argument count against this list and uses the types to decide which literals
    // must be written as floats.
    std::vector<Type> parameters;
    std::string glslName;
};

// Works in one pass without a syntax tree: the parse methods consume tokens at `pos` and produce
// GLSL text at once. Names must therefore be declared before they are used. A Parser serves one
// source; its lists grow until the end of that source, apart from the state that ParseFunction
// resets.
struct Parser
{
    std::vector<Token> toks;
    size_t pos = 0;
    std::map<std::string, StructDef> structs;
    // The map sorts by name, so the order of declaration is kept here. A member can only have the
    // type of an earlier struct, so writing the structs in this order declares each one before its
    // use.
    std::vector<std::string> structOrder;
    // Innermost scope last. Unit opens the file's scope, ParseFunction adds one for the
    // parameters, and blocks and loops add their own.
    std::vector<std::map<std::string, Variable>> scopes;
    std::map<std::string, Function> functions;
    std::string helpers;  // GLSL of the helper functions, in order
    struct Entry
    {
        std::string name;
        FunctionType stage;
        std::string text;
    };
    std::vector<Entry> entries;
    // Set by ParseFunction before it parses a body; the return statement reads it to know whether
    // a literal must be written as a float.
    Type currentResult;
    // Grows over the whole source and is not cleared between functions, because Variable::resource
    // holds places in it, also for samplers declared at file scope.
    std::vector<SamplerDescriptor> constantSamplers;
    // Of the entry function being parsed: its texture units and what it takes.
    std::vector<FunctionTextureUnit> units;
    // Runs parallel to `units`: entry i of both describes the texture unit bound at i and named
    // u_i.
    std::vector<std::string> unitKeys;
    std::string unitGlobals;
    FunctionReflection reflection;
    std::vector<FunctionReflection> reflections;  // by entry

    // Clamped to the End token, so looking ahead past the end is allowed.
    const Token& Peek(size_t ahead = 0) const { return toks[std::min(pos + ahead, toks.size() - 1)]; }
    // Does not move past the End token, which keeps `pos` a valid index however often it is
    // called.
    const Token& Next() { return toks[pos < toks.size() - 1 ? pos++ : pos]; }
    // The End token matches nothing, so Accept, which relies on this, cannot move `pos` past the
    // end either.
    bool Is(const char* text, size_t ahead = 0) const { return Peek(ahead).kind != Token::End && Peek(ahead).text == text; }
    bool Accept(const char* text)
    {
        if (!Is(text))
            return false;
        ++pos;
        return true;
    }
    void Expect(const char* text)
    {
        if (Accept(text))
            return;
        // Reported just past the previous token, where the missing text belongs.
        const Token& prev = toks[pos > 0 ? pos - 1 : 0];
        if (std::string(text) == ";" && pos > 0)
            Fail(prev.line, prev.endColumn, "expected ';'");
        Fail(Peek(), std::string("expected '") + text + "'");
    }
    std::string Ident()
    {
        if (Peek().kind != Token::Ident)
            Fail(Peek(), "expected an identifier");
        return Next().text;
    }

    // Vector and matrix names such as float4x4 are not in the set; ParseBuiltinType recognizes
    // them by their shape.
    bool IsTypeName(const std::string& s) const
    {
        static const std::set<std::string> kBases = {"void", "bool", "int", "uint", "half", "float", "texture2d", "texturecube",
                                                     "texture3d", "depth2d", "sampler"};
        if (kBases.count(s) || structs.count(s))
            return true;
        Type t;
        return ParseBuiltinType(s, t);
    }

    // Splits a name into a scalar prefix and a size: nothing, one digit from 2 to 4, or columns x
    // rows for float and half. The prefix must match at the start, so uint3 is not mistaken for an
    // int. `t` may be written even when the answer is false; use it only on true.
    static bool ParseBuiltinType(const std::string& s, Type& t)
    {
        static const std::pair<const char*, Type::Base> kBases[] = {{"float", Type::Float}, {"half", Type::Half}, {"int", Type::Int},
                                                                    {"uint", Type::Uint},   {"bool", Type::Bool}, {"void", Type::Void}};
        for (const auto& [prefix, base] : kBases)
        {
            const size_t n = std::strlen(prefix);
            if (s.compare(0, n, prefix) != 0)
                continue;
            const std::string rest = s.substr(n);
            t = Type{};
            t.base = base;
            if (rest.empty())
                return true;
            if (rest.size() == 1 && rest[0] >= '2' && rest[0] <= '4' && base != Type::Void)
            {
                t.rows = rest[0] - '0';
                return true;
            }
            if (rest.size() == 3 && rest[1] == 'x' && rest[0] >= '2' && rest[0] <= '4' && rest[2] >= '2' && rest[2] <= '4' &&
                (base == Type::Float || base == Type::Half))
            {
                // The first digit is the number of columns: float4x3 gives cols 4 and rows 3.
                t.cols = rest[0] - '0';
                t.rows = rest[2] - '0';
                return true;
            }
        }
        return false;
    }

    // A type where one is required: an unknown name is an error at its token.
    Type ParseType()
    {
        if (Is("device"))
            Fail(Peek(), "the device address space is not supported");
        if (Is("threadgroup"))
            Fail(Peek(), "the threadgroup address space is not supported");
        // The address space is dropped, because EntryParameter copies a constant buffer into an
        // ordinary GLSL variable before the body runs.
        Accept("constant");
        const Token& t = Peek();
        if (t.kind != Token::Ident)
            Fail(t, "expected a type");
        const std::string name = Next().text;
        Type type;
        if (structs.count(name))
        {
            type.base = Type::Struct;
            type.name = name;
        }
        else if (name == "texture2d" || name == "texturecube" || name == "texture3d" || name == "depth2d")
        {
            type.base = Type::Texture;
            type.name = name;
            Expect("<");
            Type element = ParseType();
            // The element type is checked and then forgotten. Postfix types each sample as Float,
            // which prints the same in GLSL as Half.
            if (element.base != Type::Float && element.base != Type::Half)
                Fail(t, "textures of float or half only");
            // An access qualifier such as access::sample is parsed and dropped; it does not change
            // the resulting type.
            if (Accept(","))
            {
                Accept("access");
                Expect("::");
                Ident();
            }
            Expect(">");
        }
        else if (name == "sampler")
            type.base = Type::Sampler;
        else if (!ParseBuiltinType(name, type))
            Fail(t, "unknown type name '" + name + "'");
        if (Is("*"))
            Fail(Peek(), "pointers are not supported");
        return type;
    }

    // [[name]] or [[name(n)]]; answers the name, the index in `index`.
    std::string ParseAttribute(int& index, const Token*& where)
    {
        where = &Peek();
        Expect("[[");
        std::string name = Ident();
        // Means that no number was given. The range checks in EntryParameter turn this into an
        // error for buffers, textures and samplers.
        index = -1;
        if (Accept("("))
        {
            if (Peek().kind != Token::Int)
                Fail(Peek(), "expected an index");
            index = std::stoi(Next().text);
            Expect(")");
        }
        Expect("]]");
        return name;
    }

    const Variable* Lookup(const std::string& name) const
    {
        // Goes from the innermost scope outwards, so an inner name hides an outer one.
        for (auto it = scopes.rbegin(); it != scopes.rend(); ++it)
            if (auto f = it->find(name); f != it->end())
                return &f->second;
        return nullptr;
    }

    // Only the innermost scope is checked: hiding an outer name is allowed, declaring a name twice
    // in one scope is not.
    void Declare(const Token& at, const std::string& name, const Type& type, const std::string& glsl)
    {
        if (scopes.back().count(name))
            Fail(at, "redefinition of '" + name + "'");
        scopes.back()[name] = {type, glsl};
    }

    // Members without a known attribute name after "[[" are errors, but what an attribute means is
    // decided later, when an entry function takes or returns the struct. The same struct can thus
    // serve as a vertex output and as a fragment input.
    void ParseStruct()
    {
        Expect("struct");
        const Token& nameTok = Peek();
        StructDef def;
        def.name = Ident();
        if (structs.count(def.name))
            Fail(nameTok, "redefinition of '" + def.name + "'");
        Expect("{");
        std::set<int> attributes;
        while (!Accept("}"))
        {
            Member m;
            m.type = ParseType();
            m.name = Ident();
            if (Accept("["))
            {
                if (Peek().kind != Token::Int)
                    Fail(Peek(), "array sizes are integer constants");
                m.type.arraySize = std::stoi(Next().text);
                Expect("]");
            }
            if (Is("[["))
            {
                const Token* where = nullptr;
                m.attribute = ParseAttribute(m.attributeIndex, where);
                // insert answers false in `second` when the index is already in the set.
                if (m.attribute == "attribute" && !attributes.insert(m.attributeIndex).second)
                    Fail(*where, "attribute " + std::to_string(m.attributeIndex) + " given twice");
                if (m.attribute != "attribute" && m.attribute != "position" && m.attribute != "color" && m.attribute != "user" &&
                    m.attribute != "flat")
                    Fail(*where, "unknown attribute '" + m.attribute + "'");
            }
            Expect(";");
            def.members.push_back(m);
        }
        Expect(";");
        // Entered only after the closing semicolon, so the struct's own name is still unknown
        // inside its body and it cannot contain itself.
        structs[def.name] = def;
        structOrder.push_back(def.name);
    }

    // ---- expressions: each answers GLSL text and its type

    struct Expr
    {
        std::string text;
        Type type;
        bool intLiteral = false;
        // Copied from the Variable by Primary, so that TextureUnit can tell which texture and
        // which sampler a sample call names; the GLSL text alone does not say it.
        int resource = -1;
        bool constantSampler = false;
    };

    // GLSL ES does not convert int to float by itself, so a literal that meets a float must be
    // spelled as one: the 2 in x * 2 becomes 2.0. The intLiteral mark, set in Primary and kept by
    // Unary, tells which texts may take the suffix.
    static std::string AsFloat(const Expr& e)
    {
        if (e.intLiteral)
            return e.text + ".0";
        return e.text;
    }

    // The GL unit of a texture sampled with a sampler (one per pair, in first-use order).
    std::string TextureUnit(const Expr& texture, const Expr& sampler, bool compare)
    {
        // Texture 3 with sampler argument 1 gives "3/s1", and with the first constant sampler
        // "3/c0". The letter keeps the two numberings apart. A comparison gets a key of its own,
        // since GLSL needs a different sampler type for it, so one depth texture read both ways
        // takes two units.
        const std::string key = std::to_string(texture.resource) + (sampler.constantSampler ? "/c" : "/s") + std::to_string(sampler.resource) +
                                (compare ? "/compare" : "");
        const auto found = std::find(unitKeys.begin(), unitKeys.end(), key);
        const size_t index = static_cast<size_t>(found - unitKeys.begin());
        const std::string name = "u_" + std::to_string(index);
        if (found != unitKeys.end())
            return name;
        // Checked only when a new pair is about to be added; a pair that already has a unit can be
        // sampled any number of times.
        if (units.size() >= 16)
            Fail(Peek(), "more than 16 texture and sampler pairs");
        FunctionTextureUnit unit;
        unit.texture = static_cast<uint32_t>(texture.resource);
        // -1 says that the sampler does not come from an argument; the descriptor in
        // constantSampler is used then.
        unit.sampler = sampler.constantSampler ? -1 : sampler.resource;
        if (sampler.constantSampler)
            unit.constantSampler = constantSamplers.at(static_cast<size_t>(sampler.resource));
        unit.compare = compare;
        units.push_back(unit);
        unitKeys.push_back(key);
        // A shadow sampler can only be read with a reference value, so a depth texture sampled
        // plainly is declared as sampler2D and Postfix takes its red channel.
        const std::string type = compare ? "sampler2DShadow" : texture.type.name == "depth2d" ? "sampler2D" : GLSLType(texture.type);
        unitGlobals += "layout(binding = " + std::to_string(index) + ") uniform highp " + type + " " + name + ";\n";
        return name;
    }

    Expr Primary()
    {
        const Token& t = Peek();
        if (t.kind == Token::Int)
        {
            std::string text = Next().text;
            Expr e;
            e.type.base = Type::Int;
            // A literal with u is already typed, so it does not get the intLiteral mark and is not
            // turned into a float later.
            if (!text.empty() && (text.back() == 'u' || text.back() == 'U'))
                e.type.base = Type::Uint;
            else
                e.intLiteral = true;
            e.text = text;
            return e;
        }
        if (t.kind == Token::Float)
        {
            std::string text = Next().text;
            // GLSL has no h suffix, and f is not needed there, so both are cut off.
            if (text.back() == 'f' || text.back() == 'h' || text.back() == 'F' || text.back() == 'H')
                text.pop_back();
            // Without its suffix, 2h would read as the integer 2, so it is written 2.0. A text
            // with a dot or an exponent is already a float in GLSL.
            if (text.find_first_of(".eE") == std::string::npos)
                text += ".0";
            Expr e;
            e.type.base = Type::Float;
            e.text = text;
            return e;
        }
        if (Accept("("))
        {
            Expr e = Expression();
            Expect(")");
            // The source's own brackets are kept in the text. Binary adds none and relies on that.
            e.text = "(" + e.text + ")";
            return e;
        }
        if (t.kind != Token::Ident)
            Fail(t, "expected an expression");
        if (t.text == "true" || t.text == "false")
        {
            Next();
            Expr e;
            e.type.base = Type::Bool;
            e.text = t.text;
            return e;
        }
        Type constructed;
        // A type name counts as a constructor only when "(" follows. GLSL constructors convert
        // their arguments, so float4(1) may become vec4(1) and AsFloat is not needed here.
        if (ParseBuiltinType(t.text, constructed) && Is("(", 1))
        {
            Next();
            const std::vector<Expr> args = Arguments();
            std::string text = GLSLType(constructed) + "(";
            for (size_t i = 0; i < args.size(); ++i)
                text += (i ? ", " : "") + args[i].text;
            return {text + ")", constructed};
        }
        // Must come before the lookup of variables, as functions are held in a map of their own
        // and not in the scopes.
        if (Is("(", 1))
            return Call();
        const std::string name = Next().text;
        const Variable* v = Lookup(name);
        if (v == nullptr)
            Fail(t, "use of undeclared identifier '" + name + "'");
        return {v->glsl, v->type, false, v->resource, v->constantSampler};
    }

    std::vector<Expr> Arguments()
    {
        Expect("(");
        std::vector<Expr> args;
        if (!Accept(")"))
        {
            do
                args.push_back(Assignment());
            while (Accept(","));
            Expect(")");
        }
        return args;
    }

    Expr Call()
    {
        const Token& t = Peek();
        std::string name = Next().text;
        // The metal:: prefix is optional and dropped, so metal::max and max find the same
        // function.
        if (name == "metal" && Accept("::"))
            name = Ident();
        if (name == "discard_fragment")
            Fail(t, "discard_fragment() is a statement");
        std::vector<Expr> args = Arguments();
        // User functions first.
        if (auto f = functions.find(name); f != functions.end())
        {
            // There is one signature per name, so the count is checked against that one and
            // overloads are not looked for.
            if (f->second.parameters.size() != args.size())
                Fail(t, "wrong number of arguments to '" + name + "'");
            std::string text = f->second.glslName + "(";
            for (size_t i = 0; i < args.size(); ++i)
                text += (i ? ", " : "") + (f->second.parameters[i].IsFloaty() ? AsFloat(args[i]) : args[i].text);
            return {text + ")", f->second.result};
        }
        struct Builtin
        {
            const char* name;
            const char* glsl;
            int args;
            int result;  // -1 the widest argument, 0 scalar of the first, 1 bool
        };
        // Most names are the same in both languages; the table is needed for those that differ,
        // such as rsqrt and atan2, and for the result type. _fmod and _saturate are helpers that
        // ParseFunction writes at the head of each entry's text.
        static const Builtin kBuiltins[] = {
            {"fmod", "_fmod", 2, -1},       {"rsqrt", "inversesqrt", 1, -1}, {"saturate", "_saturate", 1, -1}, {"atan2", "atan", 2, -1},
            {"abs", "abs", 1, -1},          {"min", "min", 2, -1},           {"max", "max", 2, -1},           {"clamp", "clamp", 3, -1},
            {"mix", "mix", 3, -1},          {"floor", "floor", 1, -1},       {"ceil", "ceil", 1, -1},         {"fract", "fract", 1, -1},
            {"trunc", "trunc", 1, -1},      {"round", "round", 1, -1},       {"sqrt", "sqrt", 1, -1},         {"pow", "pow", 2, -1},
            {"exp", "exp", 1, -1},          {"exp2", "exp2", 1, -1},         {"log", "log", 1, -1},           {"log2", "log2", 1, -1},
            {"sin", "sin", 1, -1},          {"cos", "cos", 1, -1},           {"tan", "tan", 1, -1},           {"asin", "asin", 1, -1},
            {"acos", "acos", 1, -1},        {"atan", "atan", 1, -1},         {"sign", "sign", 1, -1},         {"step", "step", 2, -1},
            {"smoothstep", "smoothstep", 3, -1}, {"normalize", "normalize", 1, -1}, {"reflect", "reflect", 2, -1}, {"cross", "cross", 2, -1},
            {"dot", "dot", 2, 0},           {"length", "length", 1, 0},      {"distance", "distance", 2, 0},
        };
        for (const Builtin& b : kBuiltins)
        {
            if (name != b.name)
                continue;
            if (static_cast<int>(args.size()) != b.args)
                Fail(t, "wrong number of arguments to '" + name + "'");
            Type widest = args[0].type;
            bool anyFloat = false;
            // The result takes the most rows found among the arguments: max(v, 0.5) with a float3
            // v is a float3. One float or half argument makes the result Float; abs of an int
            // stays an Int.
            for (const Expr& a : args)
            {
                if (a.type.rows > widest.rows || a.type.IsFloaty())
                    widest.rows = std::max(widest.rows, a.type.rows);
                anyFloat |= a.type.IsFloaty();
            }
            if (anyFloat)
                widest.base = Type::Float;
            std::string text = std::string(b.glsl) + "(";
            // When one argument is a float, the integer literals beside it are written as floats
            // too: min(x, 0) becomes min(x, 0.0), since GLSL has no min of a float and an int.
            for (size_t i = 0; i < args.size(); ++i)
                text += (i ? ", " : "") + (anyFloat ? AsFloat(args[i]) : args[i].text);
            Type result = widest;
            // dot, length and distance answer a single number whatever the size of the vectors.
            if (b.result == 0)
                result.rows = 1;
            return {text + ")", result};
        }
        Fail(t, "use of undeclared function '" + name + "'");
    }

    // Takes one primary expression and then any chain of members, subscripts and ++ or --, such as
    // lights[i].color.xyz. Each round replaces `e` with the longer text and the type it now has,
    // and the next round checks against that type.
    Expr Postfix()
    {
        Expr e = Primary();
        for (;;)
        {
            if (Accept("."))
            {
                const Token& memberTok = Peek();
                const std::string member = Ident();
                if (e.type.base == Type::Texture)
                {
                    const bool compare = member == "sample_compare";
                    if (member != "sample" && !compare)
                        Fail(memberTok, "textures here offer 'sample' and 'sample_compare' only");
                    if (compare && e.type.name != "depth2d")
                        Fail(memberTok, "sample_compare takes a depth2d texture");
                    // sample(sampler, coordinates[, level(x) | bias(x)]), sample_compare(sampler, coordinates, reference)
                    Expect("(");
                    const Expr sampler = Assignment();
                    if (sampler.type.base != Type::Sampler)
                        Fail(memberTok, "sample takes a sampler first");
                    Expect(",");
                    const Expr coordinates = Assignment();
                    std::string reference;
                    if (compare)
                    {
                        Expect(",");
                        reference = AsFloat(Assignment());
                    }
                    // The unit is claimed after the coordinates are parsed, so a sample nested in
                    // the coordinates gets the lower number.
                    const std::string unit = TextureUnit(e, sampler, compare);
                    // A GLSL shadow sampler takes the reference as the last component of the
                    // coordinates, so the two are joined into one vec3.
                    std::string call = compare ? "texture(" + unit + ", vec3(" + coordinates.text + ", " + reference + "))"
                                               : "texture(" + unit + ", " + coordinates.text + ")";
                    if (Accept(","))
                    {
                        const Token& optionTok = Peek();
                        const std::string option = Ident();
                        if (compare)
                            Fail(optionTok, "sample_compare takes no options here");
                        if (option != "level" && option != "bias")
                            Fail(optionTok, "sample options are level and bias");
                        Expect("(");
                        const Expr value = Assignment();
                        Expect(")");
                        // The call is built anew with the option: level(x) becomes textureLod,
                        // bias(x) the third argument of texture.
                        call = (option == "level" ? "textureLod(" : "texture(") + unit + ", " + coordinates.text + ", " + AsFloat(value) + ")";
                    }
                    Expect(")");
                    Type result;
                    result.base = Type::Float;
                    // A depth texture samples one value, as the comparison does.
                    result.rows = compare || e.type.name == "depth2d" ? 1 : 4;
                    // sampler2D answers four values where Metal's depth2d answers one float, so
                    // the first is picked to fit the type set above.
                    if (!compare && e.type.name == "depth2d")
                        call += ".r";
                    e = {call, result};
                    continue;
                }
                if (e.type.base == Type::Struct && e.type.arraySize == 0)
                {
                    const StructDef& def = structs.at(e.type.name);
                    const Member* found = nullptr;
                    for (const Member& m : def.members)
                        if (m.name == member)
                            found = &m;
                    if (found == nullptr)
                        Fail(memberTok, "no member named '" + member + "' in '" + def.name + "'");
                    // Members carry the prefix m_ here and in StructGLSL, so a Metal name that is
                    // reserved in GLSL, such as input, can still be used.
                    e = {e.text + ".m_" + member, found->type};
                    continue;
                }
                if (e.type.IsNumeric() && e.type.cols == 1 && e.type.arraySize == 0 && member.size() <= 4)
                {
                    // One letter from xyzw selects that set, and then all letters must come from
                    // it: .xg is an error. A letter must also lie within the vector, so .z on a
                    // float2 fails because its place 2 is not below rows 2.
                    const std::string set = member.find_first_of("xyzw") != std::string::npos ? "xyzw" : "rgba";
                    for (char c : member)
                        if (set.find(c) == std::string::npos || static_cast<int>(set.find(c)) >= e.type.rows)
                            Fail(memberTok, "invalid swizzle '" + member + "'");
                    Type t = e.type;
                    // The length of the swizzle is the size of the result: .xy of a float4 is a
                    // float2, .x is a scalar.
                    t.rows = static_cast<int>(member.size());
                    e = {e.text + "." + member, t};
                    continue;
                }
                Fail(memberTok, "member reference on a value without members");
            }
            else if (Accept("["))
            {
                Expr index = Expression();
                Expect("]");
                Type t = e.type;
                // Peels off one level, from the outside in. With float4x3 m[2], m[0] is the
                // matrix, m[0][1] a column of three and m[0][1][2] a scalar.
                if (t.arraySize > 0)
                    t.arraySize = 0;
                else if (t.cols > 1)
                    t.cols = 1;
                else if (t.rows > 1)
                    t.rows = 1;
                else
                    Fail(Peek(), "subscript of a scalar");
                e = {e.text + "[" + index.text + "]", t};
            }
            else if (Is("++") || Is("--"))
                e.text += Next().text;
            else
                return e;
        }
    }

    Expr Unary()
    {
        if (Is("-") || Is("!") || Is("+") || Is("~"))
        {
            const std::string op = Next().text;
            Expr e = Unary();
            // Keeps the literal mark, so that -1 can still become -1.0 beside a float.
            return {op + e.text, e.type, e.intLiteral};
        }
        return Postfix();
    }

    // A higher number binds tighter, as in C. 0 means that the next token is not a binary
    // operator, which ends the loop in Binary.
    int Precedence(const std::string& op) const
    {
        static const std::map<std::string, int> kTable = {{"||", 1}, {"&&", 2}, {"|", 3}, {"^", 4}, {"&", 5}, {"==", 6}, {"!=", 6},
                                                          {"<", 7},  {">", 7},  {"<=", 7}, {">=", 7}, {"+", 9}, {"-", 9}, {"*", 10},
                                                          {"/", 10}, {"%", 10}};
        auto f = kTable.find(op);
        return Peek().kind == Token::Punct && f != kTable.end() ? f->second : 0;
    }

    // Precedence climbing: the right side takes only operators that bind tighter than this one. So
    // a - b - c is read as (a - b) - c, and in a + b * c the product goes to the right. The text
    // is joined without brackets, which works because GLSL ranks these operators the same way.
    Expr Binary(int minPrec)
    {
        Expr left = Unary();
        for (;;)
        {
            const std::string op = Peek().text;
            const int prec = Precedence(op);
            if (prec == 0 || prec < minPrec)
                return left;
            Next();
            Expr right = Binary(prec + 1);
            // The larger operand gives the shape: float * float3 is a float3. On equal shapes the
            // left type is taken.
            Type t = left.type.rows >= right.type.rows && left.type.cols >= right.type.cols ? left.type : right.type;
            // A matrix times a vector is a vector of the matrix's rows; a vector times a matrix one of its columns.
            if (op == "*" && left.type.cols > 1 && right.type.cols == 1 && right.type.rows > 1)
                t = right.type, t.rows = left.type.rows;
            else if (op == "*" && right.type.cols > 1 && left.type.cols == 1 && left.type.rows > 1)
                t = left.type, t.rows = right.type.cols;
            const bool floaty = left.type.IsFloaty() || right.type.IsFloaty();
            if (floaty && t.base != Type::Half)
                t.base = Type::Float;
            // Logical, equality and relational operators answer a single Bool, whatever the
            // operands were. The test goes by precedence: 1 and 2, 6, and 7.
            if (prec <= 2 || prec == 6 || prec == 7)
                t = Type{}, t.base = Type::Bool;
            std::string l = floaty ? AsFloat(left) : left.text, r = floaty ? AsFloat(right) : right.text;
            left = {l + " " + op + " " + r, t};
        }
    }

    Expr Ternary()
    {
        Expr c = Binary(1);
        if (!Accept("?"))
            return c;
        Expr a = Assignment();
        Expect(":");
        Expr b = Assignment();
        return {c.text + " ? " + a.text + " : " + b.text, a.type};
    }

    // Calls itself for the right side, so a = b = c assigns from right to left. A side without an
    // assignment operator comes back unchanged, which makes this the entry point for call
    // arguments and initializers too.
    Expr Assignment()
    {
        Expr left = Ternary();
        static const char* kOps[] = {"=", "+=", "-=", "*=", "/="};
        for (const char* op : kOps)
            if (Accept(op))
            {
                Expr right = Assignment();
                return {left.text + " " + op + " " + (left.type.IsFloaty() ? AsFloat(right) : right.text), left.type};
            }
        return left;
    }

    Expr Expression() { return Assignment(); }

    // ---- statements

    bool StartsDeclaration() const
    {
        // Address spaces that ParseType rejects are let through, so that the error names the
        // address space and not an undeclared identifier.
        if (Is("const") || Is("constant") || Is("device") || Is("thread"))
            return true;
        if (Peek().kind != Token::Ident)
            return false;
        // A type name with "(" behind it is a constructor at the start of an expression, not a
        // declaration.
        if (IsTypeName(Peek().text))
            return !Is("(", 1);
        // Two names in a row: a declaration of an unknown type.
        return Peek(1).kind == Token::Ident;
    }

    // Parses one statement and appends its GLSL to `out`. Parsing and writing go in step, so a
    // scope opened here must be closed on the same path before returning.
    void Statement(std::string& out, const std::string& indent)
    {
        if (Accept("{"))
        {
            scopes.emplace_back();
            out += indent + "{\n";
            while (!Accept("}"))
            {
                if (Peek().kind == Token::End)
                    Fail(Peek(), "expected '}'");
                Statement(out, indent + "    ");
            }
            out += indent + "}\n";
            scopes.pop_back();
            return;
        }
        if (Accept("return"))
        {
            if (Accept(";"))
            {
                out += indent + "return;\n";
                return;
            }
            Expr e = Expression();
            Expect(";");
            // GLSL ES does not convert a returned int, so return 1 in a float function is written
            // as return 1.0.
            out += indent + "return " + (currentResult.IsFloaty() ? AsFloat(e) : e.text) + ";\n";
            return;
        }
        if (Is("discard_fragment"))
        {
            Next();
            Expect("(");
            Expect(")");
            Expect(";");
            out += indent + "discard;\n";
            return;
        }
        if (Accept("if"))
        {
            Expect("(");
            Expr c = Expression();
            Expect(")");
            out += indent + "if (" + c.text + ")\n";
            Scoped(out, indent);
            if (Accept("else"))
            {
                out += indent + "else\n";
                Scoped(out, indent);
            }
            return;
        }
        if (Accept("while"))
        {
            Expect("(");
            Expr c = Expression();
            Expect(")");
            out += indent + "while (" + c.text + ")\n";
            Scoped(out, indent);
            return;
        }
        if (Accept("for"))
        {
            // A scope around the whole loop, so that a variable declared in the header is visible
            // in the condition, the step and the body and ends with the loop.
            scopes.emplace_back();
            Expect("(");
            std::string init;
            if (!Accept(";"))
            {
                // Declaration leaves the semicolon to its caller, which lets this header and the
                // declaration statement below share it.
                if (StartsDeclaration())
                    init = Declaration();
                else
                    init = Expression().text;
                Expect(";");
            }
            std::string cond = Is(";") ? "" : Expression().text;
            Expect(";");
            std::string step = Is(")") ? "" : Expression().text;
            Expect(")");
            out += indent + "for (" + init + "; " + cond + "; " + step + ")\n";
            Scoped(out, indent);
            scopes.pop_back();
            return;
        }
        if (Accept("break") || Accept("continue"))
        {
            // Accept has just moved past the word, so it is the previous token. It must be read
            // before Expect moves on.
            const std::string word = toks[pos - 1].text;
            Expect(";");
            out += indent + word + ";\n";
            return;
        }
        if (Is("constexpr"))
        {
            // Writes no GLSL: the sampler exists only in the scope and in constantSamplers.
            ConstexprSampler();
            return;
        }
        if (StartsDeclaration())
        {
            out += indent + Declaration();
            Expect(";");
            out += ";\n";
            return;
        }
        Expr e = Expression();
        Expect(";");
        out += indent + e.text + ";\n";
    }

    // The body of if, else and loops. A single statement is put in braces, so a body that writes
    // no text, such as a sampler declaration, still leaves valid GLSL, and a nested if keeps its
    // own else. The scope ends names declared in a body without braces.
    void Scoped(std::string& out, const std::string& indent)
    {
        scopes.emplace_back();
        if (Is("{"))
            Statement(out, indent);
        else
        {
            out += indent + "{\n";
            Statement(out, indent + "    ");
            out += indent + "}\n";
        }
        scopes.pop_back();
    }

    // Answers the declaration without its semicolon, with all declarators in one text: float a =
    // 1, b[4] becomes float l_a = 1.0, l_b[4]. The array size belongs to one declarator, hence the
    // copy of the type in each round.
    std::string Declaration()
    {
        const bool isConst = Accept("const");
        Type type = ParseType();
        std::string text;
        bool first = true;
        do
        {
            const Token& nameTok = Peek();
            const std::string name = Ident();
            Type t = type;
            if (Accept("["))
            {
                if (Peek().kind != Token::Int)
                    Fail(Peek(), "array sizes are integer constants");
                t.arraySize = std::stoi(Next().text);
                Expect("]");
            }
            std::string decl = (first ? std::string(isConst ? "const " : "") + GLSLType(t) + " " : ", ") + "l_" + name;
            if (t.arraySize > 0)
                decl += "[" + std::to_string(t.arraySize) + "]";
            if (Accept("="))
            {
                Expr init = Assignment();
                decl += " = " + (t.IsFloaty() ? AsFloat(init) : init.text);
            }
            // Declared after its initializer is parsed, so in float x = x + 1 the right side means
            // an outer x. GLSL follows the same rule.
            Declare(nameTok, name, t, "l_" + name);
            text += decl;
            first = false;
        } while (Accept(","));
        return text;
    }

    // ---- functions

    struct Param
    {
        std::string name;
        Type type;
        std::string attribute;
        int index = -1;
        bool reference = false;
        const Token* at = nullptr;
    };

    // Handles helpers and entry functions. The parameters are read first, then the body is
    // translated, and only then is the text put together, because the texture units become known
    // while the body is parsed. A helper is appended to `helpers`; an entry becomes a complete
    // shader text.
    void ParseFunction()
    {
        const Token& start = Peek();
        if (Is("kernel"))
            Fail(start, "kernel functions are not supported");
        // 0 stands for a helper in the tests below, so neither FunctionTypeVertex nor
        // FunctionTypeFragment may have that value.
        FunctionType stage = static_cast<FunctionType>(0);
        if (Accept("vertex"))
            stage = FunctionTypeVertex;
        else if (Accept("fragment"))
            stage = FunctionTypeFragment;
        Type result = ParseType();
        const Token& nameTok = Peek();
        const std::string name = Ident();
        if (functions.count(name))
            Fail(nameTok, "redefinition of '" + name + "'");
        Expect("(");
        std::vector<Param> params;
        if (!Accept(")"))
        {
            do
            {
                Param p;
                p.at = &Peek();
                p.type = ParseType();
                p.reference = Accept("&");
                p.name = Ident();
                if (Is("[["))
                {
                    const Token* where = nullptr;
                    p.attribute = ParseAttribute(p.index, where);
                }
                params.push_back(p);
            } while (Accept(","));
            Expect(")");
        }
        currentResult = result;
        scopes.emplace_back();
        // These describe one entry function only. Without the reset, the next entry would inherit
        // the texture units and reflection of this one, and its bindings would not start at 0.
        units.clear();
        unitKeys.clear();
        unitGlobals.clear();
        reflection = FunctionReflection{};
        reflection.name = name;
        reflection.type = stage;
        std::string prologue, globals;
        if (stage == FunctionTypeVertex)
        {
            // Every window's word offset in one uniform, 16 bits each (one call per draw sets them
            // all): vertex blocks 0-15 in the first two, fragment blocks 0-7 in the third.
            globals += "uniform uvec4 mtl_Words[3];\nflat out uvec4 mtl_FragmentWordsIn;\n";
            // The fragment stage gets its window offsets through this flat output rather than a
            // uniform of its own, so one uniform call serves both stages.
            prologue += "    mtl_FragmentWordsIn = mtl_Words[2];\n";
        }
        std::vector<std::string> glslParams;
        for (const Param& p : params)
        {
            if (stage == 0 || p.attribute.empty())
            {
                if (p.type.base == Type::Texture || p.type.base == Type::Sampler)
                    Fail(*p.at, "textures and samplers are passed to entry functions only");
                Declare(*p.at, p.name, p.type, "p_" + p.name);
                glslParams.push_back(GLSLType(p.type) + " p_" + p.name);
                continue;
            }
            EntryParameter(stage, p, globals, prologue);
        }
        std::string body;
        if (!Is("{"))
            Fail(Peek(), "expected '{'");
        // Parses the whole body, so that the calls to TextureUnit have filled units and
        // unitGlobals by the time the text is assembled below.
        Statement(body, "");
        scopes.pop_back();
        if (stage == 0)
        {
            Function f{name, result, {}, "f_" + name};
            for (const Param& p : params)
                f.parameters.push_back(p.type);
            std::string text = GLSLType(result) + " f_" + name + "(";
            for (size_t i = 0; i < glslParams.size(); ++i)
                text += (i ? ", " : "") + glslParams[i];
            helpers += text + ")\n" + body;
            // Entered after the body is parsed, so a helper that calls itself is reported as
            // undeclared. GLSL does not allow recursion.
            functions[name] = f;
            return;
        }
        // Entry functions share the name table with helpers, so a later function with the same
        // name is reported as a redefinition.
        functions[name] = Function{name, result, {}, "f_" + name};
        std::string outputs, epilogue;
        EntryResult(stage, result, outputs, epilogue);
        std::string text = "#version 310 es\nprecision highp float;\nprecision highp int;\n";
        // Metal's fmod cuts towards zero, while GLSL's mod rounds down: fmod(-5.5, 2.0) is -5.5 -
        // 2.0 * trunc(-2.75) = -1.5, where mod would give 0.5. GLSL functions cannot be generic,
        // hence one version for each size.
        text += "float _fmod(float x, float y) { return x - y * trunc(x / y); }\n"
                "vec2 _fmod(vec2 x, vec2 y) { return x - y * trunc(x / y); }\n"
                "vec3 _fmod(vec3 x, vec3 y) { return x - y * trunc(x / y); }\n"
                "vec4 _fmod(vec4 x, vec4 y) { return x - y * trunc(x / y); }\n"
                "float _saturate(float x) { return clamp(x, 0.0, 1.0); }\n"
                "vec2 _saturate(vec2 x) { return clamp(x, 0.0, 1.0); }\n"
                "vec3 _saturate(vec3 x) { return clamp(x, 0.0, 1.0); }\n"
                "vec4 _saturate(vec4 x) { return clamp(x, 0.0, 1.0); }\n";
        // The order of the parts matters, as GLSL needs declarations before use: structs come
        // first, then the globals typed with them, then the helpers and the body. Each entry's
        // text holds all structs and helpers parsed so far, so it compiles on its own.
        for (const std::string& s : structOrder)
            text += StructGLSL(structs.at(s));
        text += globals + unitGlobals + outputs + helpers;
        // The entry's body runs as a function so that its returns hand over the result.
        text += GLSLType(result) + " f_" + name + "()\n" + body;
        // The prologue must run before the call: it fills the globals s_ and c_ that the body
        // reads in place of its parameters. The epilogue then copies the result `r` to the stage's
        // outputs.
        text += "void main()\n{\n" + prologue + "    " + GLSLType(result) + " r = f_" + name + "();\n" + epilogue + "}\n";
        // Pushed together with `reflections` below. TranslateMetalShadingSource pairs the two
        // lists by index, so they must grow in step.
        entries.push_back({name, stage, text});
        reflection.units = units;
        reflections.push_back(reflection);
    }

    std::string StructGLSL(const StructDef& def) const
    {
        std::string text = "struct S_" + def.name + "\n{\n";
        for (const Member& m : def.members)
        {
            // Left out because GLSL allows no sampler in a struct that is used as an ordinary
            // variable.
            if (m.type.base == Type::Texture || m.type.base == Type::Sampler)
                continue;
            text += "    " + GLSLType(m.type) + " m_" + m.name + (m.type.arraySize > 0 ? "[" + std::to_string(m.type.arraySize) + "]" : "") + ";\n";
        }
        return text + "};\n";
    }

    // The fragment side of the output that each vertex function declares; name, type and flat must
    // match it. It is added only when a windowed fragment buffer is present, and GLSL accepts a
    // vertex output that the fragment stage does not read.
    static constexpr const char* kFragmentWordsIn = "flat in uvec4 mtl_FragmentWordsIn;\n";

    // GLSL ES requires flat on integers passed from vertex to fragment. EntryResult and
    // EntryParameter both use this function, so the two sides agree.
    static std::string Qualifier(const Type& t) { return t.base == Type::Int || t.base == Type::Uint || t.base == Type::Bool ? "flat " : ""; }

    // Turns one parameter with an attribute into global declarations and into the prologue lines
    // that fill them in main. It also enters the name in the function's scope with its GLSL text.
    // The entry's body function has no GLSL parameters, so everything it reads must be a global.
    void EntryParameter(FunctionType stage, const Param& p, std::string& globals, std::string& prologue)
    {
        if (p.attribute == "stage_in")
        {
            if (p.type.base != Type::Struct)
                Fail(*p.at, "[[stage_in]] takes a struct");
            const StructDef& def = structs.at(p.type.name);
            std::string init = "    S_" + def.name + " s_" + p.name + ";\n";
            for (const Member& m : def.members)
            {
                if (stage == FunctionTypeVertex)
                {
                    if (m.attribute != "attribute")
                        Fail(*p.at, "member '" + m.name + "' of a vertex input has no [[attribute(n)]]");
                    // The attribute number is used directly as the GL location, and the same
                    // number goes into the reflection.
                    globals += "layout(location = " + std::to_string(m.attributeIndex) + ") in " + GLSLType(m.type) + " a_" + m.name + ";\n";
                    reflection.attributes.push_back({m.name, static_cast<uint32_t>(m.attributeIndex), GLSLType(m.type)});
                    init += "    s_" + p.name + ".m_" + m.name + " = a_" + m.name + ";\n";
                }
                else if (m.attribute == "position")
                {
                    // The layer sets the height in multisampled passes, which lie bottom-up.
                    static const char* kFlip = "uniform highp float mtl_FlipHeight;\n";
                    // Added only once, as a second declaration of the uniform would not compile.
                    if (globals.find(kFlip) == std::string::npos)
                        globals += kFlip;
                    // With mtl_FlipHeight 480, a gl_FragCoord.y of 0.5 becomes 479.5; at 0 the
                    // coordinate is passed on as it is.
                    init += "    s_" + p.name + ".m_" + m.name +
                            " = vec4(gl_FragCoord.x, mtl_FlipHeight > 0.0 ? mtl_FlipHeight - gl_FragCoord.y : gl_FragCoord.y, gl_FragCoord.zw);\n";
                }
                else
                {
                    // No location is given, so the stages are linked by name: a fragment input
                    // must have the member name and type that the vertex output struct uses in
                    // EntryResult.
                    globals += Qualifier(m.type) + "in " + GLSLType(m.type) + " v_" + m.name + ";\n";
                    init += "    s_" + p.name + ".m_" + m.name + " = v_" + m.name + ";\n";
                }
            }
            globals += "S_" + def.name + " s_" + p.name + ";\n";
            // Drops the first line of `init`, which would declare the struct inside main. A local
            // of that name would hide the global that the body function reads.
            prologue += init.substr(init.find('\n') + 1);
            scopes.back()[p.name] = {p.type, "s_" + p.name};
            return;
        }
        if (p.attribute == "buffer")
        {
            if (p.index < 0 || p.index > 15)
                Fail(*p.at, "buffer index out of range");
            uint32_t size, align;
            MetalLayoutOf(p.type, structs, size, align);
            for (const ShaderBufferReflection& b : reflection.buffers)
                if (b.index == static_cast<uint32_t>(p.index))
                    Fail(*p.at, "buffer " + std::to_string(p.index) + " given twice");
            reflection.buffers.push_back(ReflectBuffer(p, size));
            // Vertex buffers take the bindings 0 to 15 and fragment buffers 16 to 31, since both
            // stages share one set of binding points in a GL program.
            const int binding = (stage == FunctionTypeVertex ? 0 : 16) + p.index;
            const std::string words = "cb" + std::to_string(binding);
            // A small block is read through a window of the buffer (a block named W), so draws whose
            // constants sit side by side need no new buffer binding.
            const bool windowed = size <= kMetalConstantWindowBlock && (stage == FunctionTypeVertex || p.index < int(kMetalWindowedFragmentBuffers));
            // Declared as raw uvec4 because std140 spaces members differently from Metal, while an
            // array of uvec4 has no padding. A windowed block covers the whole window, as its data
            // may start anywhere in it. Otherwise the size is rounded up: 20 bytes need (20 + 15)
            // / 16 = 2 elements.
            globals += "layout(std140, binding = " + std::to_string(binding) + ") uniform " + (windowed ? "W" : "B") + std::to_string(binding) + " { uvec4 " +
                       words + "[" + std::to_string(windowed ? MetalConstantWindow() / 16 : (size + 15) / 16) + "]; };\n";
            std::string index = words + "[";
            if (windowed && stage == FunctionTypeVertex)
            {
                // Two 16-bit offsets share a component, eight share a uvec4. Buffer 5 is in
                // mtl_Words[0].z, upper half (5 / 8 = 0, 5 / 2 = 2, odd); buffer 10 is in
                // mtl_Words[1].y, lower half. The offset is added to an index into uvec4, so it
                // counts steps of 16 bytes.
                index += "((mtl_Words[" + std::to_string(p.index / 8) + "]." + "xyzw"[p.index % 8 / 2] + (p.index % 2 != 0 ? " >> 16u" : " >> 0u") +
                         ") & 0xFFFFu) + ";
            }
            else if (windowed)
            {
                if (globals.find(kFragmentWordsIn) == std::string::npos)
                    globals += kFragmentWordsIn;
                index += "((mtl_FragmentWordsIn.";
                // The same packing in a single uvec4: buffer 3 is the upper half of y. Four
                // components hold eight offsets, so kMetalWindowedFragmentBuffers must not exceed
                // 8.
                index += "xyzw"[p.index / 2];
                index += p.index % 2 != 0 ? " >> 16u" : " >> 0u";
                index += ") & 0xFFFFu) + ";
            }
            globals += GLSLType(p.type) + " c_" + p.name + ";\n";
            // Copies the block into an ordinary variable once, at the start of main, so the body
            // can use members, arrays and matrices without knowing about the raw words.
            prologue += Load("c_" + p.name, p.type, 0, index);
            scopes.back()[p.name] = {p.type, "c_" + p.name};
            return;
        }
        if (p.attribute == "texture" || p.attribute == "sampler")
        {
            const bool texture = p.attribute == "texture";
            if (texture ? p.type.base != Type::Texture : p.type.base != Type::Sampler)
                Fail(*p.at, texture ? "[[texture(n)]] takes a texture" : "[[sampler(n)]] takes a sampler");
            if (stage != FunctionTypeFragment)
                Fail(*p.at, "only fragment functions read textures here");
            if (p.index < 0 || p.index > 15)
                Fail(*p.at, p.attribute + " index out of range");
            // Lists what the function declares, whether it is sampled or not. `units` holds only
            // the pairs that the body really samples.
            std::vector<ShaderResourceReflection>& list = texture ? reflection.textures : reflection.samplers;
            for (const ShaderResourceReflection& r : list)
                if (r.index == static_cast<uint32_t>(p.index))
                    Fail(*p.at, p.attribute + " " + std::to_string(p.index) + " given twice");
            list.push_back({p.name, static_cast<uint32_t>(p.index), texture ? p.type.name : "sampler"});
            // Only the index matters for a later sample call. GLSL joins texture and sampler in
            // one uniform, so TextureUnit makes that uniform from the two indices, and the
            // sampler's own text is a mere filler.
            scopes.back()[p.name] = {p.type, texture ? "t_" + p.name : "0", p.index, false};
            return;
        }
        if (p.attribute == "vertex_id" && stage == FunctionTypeVertex)
        {
            // gl_VertexID is an int in GLSL, so it is converted for use as a uint.
            scopes.back()[p.name] = {p.type, "uint(gl_VertexID)"};
            return;
        }
        Fail(*p.at, "unsupported attribute '" + p.attribute + "'");
    }

    static ShaderValueReflection ReflectValue(const std::string& name, const Type& t, uint32_t offset)
    {
        ShaderValueReflection v;
        v.name = name;
        v.offset = offset;
        switch (t.base)
        {
            case Type::Float: v.kind = ShaderValueFloat; break;
            case Type::Half: v.kind = ShaderValueHalf; break;
            case Type::Int: v.kind = ShaderValueInt; break;
            case Type::Uint: v.kind = ShaderValueUint; break;
            case Type::Bool: v.kind = ShaderValueBool; break;
            default: v.kind = ShaderValueOther; break;
        }
        v.rows = static_cast<uint32_t>(t.rows);
        v.columns = static_cast<uint32_t>(t.cols);
        v.arraySize = static_cast<uint32_t>(t.arraySize);
        return v;
    }

    // A constant buffer's top-level members at Metal's offsets.
    ShaderBufferReflection ReflectBuffer(const Param& p, uint32_t size) const
    {
        ShaderBufferReflection b;
        b.name = p.name;
        b.index = static_cast<uint32_t>(p.index);
        b.size = size;
        b.typeName = p.type.base == Type::Struct ? p.type.name : GLSLType(p.type);
        // A buffer that is a single value, such as a constant float4&, is shown as one member at
        // offset 0 with the parameter's name.
        if (p.type.base != Type::Struct || p.type.arraySize > 0)
        {
            b.members.push_back(ReflectValue(p.name, p.type, 0));
            return b;
        }
        uint32_t at = 0;
        for (const Member& m : structs.at(p.type.name).members)
        {
            uint32_t memberSize, align;
            MetalLayoutOf(m.type, structs, memberSize, align);
            // Rounds up to the member's alignment in the same way as MetalLayoutOf and Load. If
            // the three differed, a caller who fills the buffer by these offsets would write where
            // the shader does not read.
            at = (at + align - 1) / align * align;
            b.members.push_back(ReflectValue(m.name, m.type, at));
            at += memberSize;
        }
        return b;
    }

    // GLSL that fills `target` from the raw words at Metal's offsets; `words` is the indexing
    // expression up to the word number ("cb0[" or "cb0[mtl_cb0 + ").
    std::string Load(const std::string& target, const Type& t, uint32_t offset, const std::string& words) const
    {
        std::string out;
        if (t.arraySize > 0)
        {
            uint32_t size, align;
            MetalLayoutOf(t.Element(), structs, size, align);
            // The stride is the element's Metal size: element 2 of a float array is 8 bytes on,
            // where std140 would put it at 32.
            for (int i = 0; i < t.arraySize; ++i)
                out += Load(target + "[" + std::to_string(i) + "]", t.Element(), offset + size * static_cast<uint32_t>(i), words);
            return out;
        }
        if (t.base == Type::Struct)
        {
            uint32_t at = 0;
            for (const Member& m : structs.at(t.name).members)
            {
                uint32_t size, align;
                MetalLayoutOf(m.type, structs, size, align);
                at = (at + align - 1) / align * align;
                out += Load(target + ".m_" + m.name, m.type, offset + at, words);
                at += size;
            }
            return out;
        }
        if (t.cols > 1)
        {
            Type column = t;
            // A column is loaded as a vector. For float3x3 the columns lie 16 bytes apart, and the
            // fourth word of each is skipped.
            column.cols = 1;
            uint32_t size, align;
            MetalLayoutOf(column, structs, size, align);
            for (int c = 0; c < t.cols; ++c)
                out += Load(target + "[" + std::to_string(c) + "]", column, offset + size * static_cast<uint32_t>(c), words);
            return out;
        }
        const uint32_t scalar = t.base == Type::Bool ? 1 : t.base == Type::Half ? 2 : 4;
        for (int r = 0; r < t.rows; ++r)
        {
            const uint32_t o = offset + scalar * static_cast<uint32_t>(r);
            // Byte o lies in element o / 16, component (o % 16) / 4. Byte 24 gives element 1 and
            // z, so the text ends in "1u].z".
            const std::string word = words + std::to_string(o / 16) + "u]." + "xyzw"[(o % 16) / 4];
            std::string value;
            switch (t.base)
            {
                case Type::Float: value = "uintBitsToFloat(" + word + ")"; break;
                // Two halves share a 32-bit word, and unpackHalf2x16 returns the lower one in x.
                // The second component of a half3 at byte 8 is at byte 10: component z, and (10 %
                // 4) / 2 = 1 picks y.
                case Type::Half: value = "unpackHalf2x16(" + word + ")." + ((o % 4) / 2 ? "y" : "x"); break;
                case Type::Int: value = "int(" + word + ")"; break;
                case Type::Uint: value = word; break;
                // A bool is one byte, so it is shifted down and masked: at byte 5 the shift is 8 *
                // (5 % 4) = 8 bits. A value other than zero counts as true.
                default: value = "(((" + word + " >> " + std::to_string(8 * (o % 4)) + "u) & 0xFFu) != 0u)"; break;
            }
            out += "    " + target + (t.rows > 1 ? std::string(".") + "xyzw"[r] : "") + " = " + value + ";\n";
        }
        return out;
    }

    // Declares the outputs of the stage and writes the epilogue that copies the result `r` into
    // them. It runs after the body is parsed, so its errors point at the token behind the
    // function.
    void EntryResult(FunctionType stage, const Type& result, std::string& outputs, std::string& epilogue)
    {
        if (stage == FunctionTypeVertex)
        {
            if (result.base != Type::Struct)
            {
                if (result.base == Type::Float && result.rows == 4)
                {
                    epilogue = "    gl_Position = r;\n";
                    return;
                }
                Fail(Peek(), "a vertex function returns a struct or a float4 position");
            }
            bool position = false;
            for (const Member& m : structs.at(result.name).members)
            {
                if (m.attribute == "position")
                {
                    position = true;
                    epilogue += "    gl_Position = r.m_" + m.name + ";\n";
                    continue;
                }
                // The names v_ must match the inputs that EntryParameter declares for the fragment
                // stage, because the linker pairs them by name.
                outputs += Qualifier(m.type) + "out " + GLSLType(m.type) + " v_" + m.name + ";\n";
                epilogue += "    v_" + m.name + " = r.m_" + m.name + ";\n";
            }
            if (!position)
                Fail(Peek(), "the vertex output has no [[position]]");
            return;
        }
        if (result.base == Type::Void)
            return;
        if (result.base != Type::Struct)
        {
            // A plain result goes to the first color attachment.
            outputs += "layout(location = 0) out " + GLSLType(result) + " o_0;\n";
            epilogue = "    o_0 = r;\n";
            return;
        }
        for (const Member& m : structs.at(result.name).members)
        {
            if (m.attribute != "color")
                Fail(Peek(), "fragment output member '" + m.name + "' has no [[color(n)]]");
            // A [[color]] without a number has index -1 and is written to location 0.
            const std::string n = std::to_string(std::max(0, m.attributeIndex));
            outputs += "layout(location = " + n + ") out " + GLSLType(m.type) + " o_" + n + ";\n";
            epilogue += "    o_" + n + " = r.m_" + m.name + ";\n";
        }
    }

    // constexpr sampler name(options): a sampler of the function's own, made with the pipeline.
    void ConstexprSampler()
    {
        Expect("constexpr");
        if (!Is("sampler"))
            Fail(Peek(), "only constexpr samplers are supported");
        Next();
        const Token& nameTok = Peek();
        const std::string name = Ident();
        SamplerDescriptor d;
        d.label = name;
        // The option list may be missing or empty; the descriptor's defaults hold then. The second
        // Accept takes the ")" of an empty list, so that the loop below is not entered.
        if (Accept("(") && !Accept(")"))
        {
            do
                SamplerOption(d);
            while (Accept(","));
            Expect(")");
        }
        Expect(";");
        Type t;
        t.base = Type::Sampler;
        if (scopes.back().count(name))
            Fail(nameTok, "redefinition of '" + name + "'");
        // The sampler's place is the list's size before the push, so this line must come before
        // push_back. The flag says that the number is a place in constantSamplers and not an
        // argument index.
        scopes.back()[name] = {t, "0", static_cast<int>(constantSamplers.size()), true};
        constantSamplers.push_back(d);
    }

    // Reads one option and changes only the fields it names, so a later option overrides an
    // earlier one: filter::linear followed by mip_filter::none leaves min and mag linear.
    void SamplerOption(SamplerDescriptor& d)
    {
        const Token& at = Peek();
        const std::string option = Ident();
        // The only option written as a call, max_anisotropy(4); the others have the form
        // option::value and are handled below.
        if (option == "max_anisotropy")
        {
            Expect("(");
            if (Peek().kind != Token::Int)
                Fail(Peek(), "expected an anisotropy from 1 to 16");
            const Token& valueTok = Next();
            const int value = std::atoi(valueTok.text.c_str());
            if (value < 1 || value > 16)
                Fail(valueTok, "expected an anisotropy from 1 to 16");
            d.maxAnisotropy = static_cast<uint32_t>(value);
            Expect(")");
            return;
        }
        Expect("::");
        const Token& valueTok = Peek();
        const std::string value = Ident();
        auto unsupported = [&]() { Fail(valueTok, "sampler option '" + option + "::" + value + "' is not supported"); };
        if (option == "address" || option == "s_address" || option == "t_address" || option == "r_address")
        {
            SamplerAddressMode mode = SamplerAddressModeClampToEdge;
            if (value == "repeat")
                mode = SamplerAddressModeRepeat;
            else if (value == "mirrored_repeat")
                mode = SamplerAddressModeMirrorRepeat;
            else if (value != "clamp_to_edge")
                unsupported();
            // Plain address sets all three directions, while s_address, t_address and r_address
            // set one each.
            if (option == "address" || option == "s_address")
                d.sAddressMode = mode;
            if (option == "address" || option == "t_address")
                d.tAddressMode = mode;
            if (option == "address" || option == "r_address")
                d.rAddressMode = mode;
        }
        else if (option == "filter" || option == "mag_filter" || option == "min_filter")
        {
            if (value != "nearest" && value != "linear")
                unsupported();
            const SamplerMinMagFilter filter = value == "linear" ? SamplerMinMagFilterLinear : SamplerMinMagFilterNearest;
            // Plain filter passes both tests and sets both fields; mag_filter and min_filter each
            // fail one of them.
            if (option != "min_filter")
                d.magFilter = filter;
            if (option != "mag_filter")
                d.minFilter = filter;
        }
        else if (option == "mip_filter")
        {
            if (value == "none")
                d.mipFilter = SamplerMipFilterNotMipmapped;
            else if (value == "nearest")
                d.mipFilter = SamplerMipFilterNearest;
            else if (value == "linear")
                d.mipFilter = SamplerMipFilterLinear;
            else
                unsupported();
        }
        else if (option == "compare_func")
        {
            static const std::pair<const char*, CompareFunction> kFunctions[] = {
                {"none", CompareFunctionNever},       {"never", CompareFunctionNever},   {"less", CompareFunctionLess},
                {"equal", CompareFunctionEqual},      {"less_equal", CompareFunctionLessEqual}, {"greater", CompareFunctionGreater},
                {"not_equal", CompareFunctionNotEqual}, {"greater_equal", CompareFunctionGreaterEqual}, {"always", CompareFunctionAlways}};
            bool known = false;
            for (const auto& [text, function] : kFunctions)
                if (value == text)
                    d.compareFunction = function, known = true;
            if (!known)
                unsupported();
        }
        else if (option == "coord")
        {
            // GLSL's texture() takes normalized coordinates for the sampler types used here, so
            // coord::pixel has no counterpart.
            if (value != "normalized")
                unsupported();
        }
        else
            Fail(at, "unknown sampler option '" + option + "'");
    }

    // The top level of the source. The scope opened here is the file's own and holds the samplers
    // declared outside functions, which Lookup finds last. Whatever is not a using line, a struct
    // or a constexpr is read as a function.
    void Unit()
    {
        scopes.emplace_back();
        while (Peek().kind != Token::End)
        {
            if (Accept("using"))
            {
                Expect("namespace");
                if (Ident() != "metal")
                    Fail(toks[pos - 1], "only namespace metal");
                Expect(";");
                continue;
            }
            if (Is("struct"))
            {
                ParseStruct();
                continue;
            }
            if (Is("constexpr"))
            {
                ConstexprSampler();
                continue;
            }
            ParseFunction();
        }
    }
};
}

// Answers false with `errors` set to the first error, in the form "3:12: error: expected ';'". In
// that case neither `functions` nor `reflections` is touched, as both are written only after the
// whole source has been parsed.
bool TranslateMetalShadingSource(const std::string& source, std::vector<GLSLFunctionSource>& functions, std::string& errors,
                                 std::vector<FunctionReflection>* reflections)
{
    Parser parser;
    try
    {
        parser.toks = Lex(source);
        parser.Unit();
    }
    catch (const CompileError& e)
    {
        char head[64];
        std::snprintf(head, sizeof(head), "%d:%d: error: ", e.line, e.column);
        errors = head + e.text;
        return false;
    }
    // Appends to what the caller's list already holds, whereas `reflections` below is replaced.
    // Entry i and reflection i belong to the same function.
    for (size_t i = 0; i < parser.entries.size(); ++i)
        functions.push_back({parser.entries[i].name, parser.entries[i].stage, parser.entries[i].text, parser.reflections[i].units});
    if (reflections != nullptr)
        *reflections = parser.reflections;
    return true;
}

// Runs the full translation and drops the GLSL, so it accepts and rejects exactly the same sources
// as a real compile.
bool ReflectMetalShadingSource(const std::string& source, std::vector<FunctionReflection>& functions, std::string& errors)
{
    std::vector<GLSLFunctionSource> unused;
    return TranslateMetalShadingSource(source, unused, errors, &functions);
}

Ref<Library> Device::newLibraryWithSource(const std::string& source, Error* error)
{
    std::vector<GLSLFunctionSource> functions;
    std::string errors;
    // A source that parses but holds only structs or helpers counts as a failure as well. `errors`
    // is empty then, which is how the message below tells the two cases apart.
    if (!TranslateMetalShadingSource(source, functions, errors) || functions.empty())
    {
        // The caller may pass null when only the result matters; an empty Ref is the sign of
        // failure either way.
        if (error != nullptr)
            *error = {"Compilation failed", errors.empty() ? "no vertex or fragment function" : errors};
        return Ref<Library>();
    }
    return newLibraryWithGLSLFunctions(functions);
}
}  // namespace plat::mtl
