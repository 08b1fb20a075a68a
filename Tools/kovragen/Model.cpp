// Name resolution, members, layouts, vtables and index assignment.
#include "Tools/kovragen/Model.h"
#include "libkovra/vm/FieldPlacement.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>

namespace kovragen
{
    namespace FieldPlacement = kovra::vm::FieldPlacement;

    namespace
    {
        // One row ties a type's full name to its element code and, where the generator writes it
        // as a plain C++ scalar, to that spelling. A null cxx means there is no scalar spelling,
        // and CxxValueType then goes on to name the type by its own cxxName.
        struct Primitive
        {
            const char* fullName;
            uint8_t element;
            const char* cxx;
        };
        // The table is read both ways: AddType searches it by full name, PrimitiveByElement by
        // code, so a code must stay unique here. Other code also tests the numbers as ranges, for
        // example 0x02 to 0x0D in IsReference and 0x02 to 0x0B in ResolveHeader, so a new row has
        // to fit those tests too.
        const Primitive kPrimitives[] = {
            {"System.Void", 0x01, "void"}, {"System.Boolean", 0x02, "bool"}, {"System.Char", 0x03, "char16_t"},
            {"System.SByte", 0x04, "int8_t"}, {"System.Byte", 0x05, "uint8_t"}, {"System.Int16", 0x06, "int16_t"},
            {"System.UInt16", 0x07, "uint16_t"}, {"System.Int32", 0x08, "int32_t"}, {"System.UInt32", 0x09, "uint32_t"},
            {"System.Int64", 0x0A, "int64_t"}, {"System.UInt64", 0x0B, "uint64_t"}, {"System.Single", 0x0C, "float"},
            {"System.Double", 0x0D, "double"}, {"System.String", 0x0E, nullptr}, {"System.TypedReference", 0x16, nullptr},
            {"System.IntPtr", 0x18, "intptr_t"}, {"System.UIntPtr", 0x19, "uintptr_t"}, {"System.Object", 0x1C, nullptr},
        };
        // Gives null for a code without a row, such as the 0x11 and 0x12 that AddType hands to
        // ordinary value types and classes. Callers must test the result before use.
        const Primitive* PrimitiveByElement(uint8_t e)
        {
            for (const Primitive& p : kPrimitives)
                if (p.element == e) return &p;
            return nullptr;
        }

        // Resolve swaps a keyword for its full name before it searches, so "int" and
        // "System.Int32" end in the same signature. decimal has no row in kPrimitives:
        // System.Decimal is found like any other declared type and takes its layout from its own
        // fields.
        const std::map<std::string, std::string>& Keywords()
        {
            static const std::map<std::string, std::string> k = {
                {"void", "System.Void"}, {"bool", "System.Boolean"}, {"char", "System.Char"}, {"sbyte", "System.SByte"},
                {"byte", "System.Byte"}, {"short", "System.Int16"}, {"ushort", "System.UInt16"}, {"int", "System.Int32"},
                {"uint", "System.UInt32"}, {"long", "System.Int64"}, {"ulong", "System.UInt64"}, {"float", "System.Single"},
                {"double", "System.Double"}, {"string", "System.String"}, {"object", "System.Object"}, {"decimal", "System.Decimal"}};
            return k;
        }

        // The order of the tests decides the result. Protected together with internal must come
        // first, because either bit alone would match a later line: kProtected | kInternal gives
        // 5, not 4. The fallback is used when no access modifier was written; SetMethodFlags
        // passes 6 for interface members and 1 for others.
        uint16_t Access(uint32_t m, uint16_t fallback)
        {
            if ((m & kProtected) && (m & kInternal)) return 5;
            if (m & kPublic) return 6;
            if (m & kProtected) return 4;
            if (m & kInternal) return 3;
            if (m & kPrivate) return 1;
            return fallback;
        }


        // Fills the Model in phases and stays alive afterwards, because interning and name
        // resolution are also needed by the free functions further down, which reach it through
        // g_Builder. Types, methods and fields are linked by raw pointers, so a phase that adds
        // elements has to finish before a phase that keeps their addresses.
        class Builder
        {
        public:
            explicit Builder(Model& model) : m(model) {}

            // The phases depend on each other. Headers give every type its parent before member
            // types are looked up through base classes; members must exist before vtables and
            // struct forms search them. CheckBases comes before the vtables and layouts because
            // those follow parent links with no limit of their own. Indices come last, once no
            // method or field can be added.
            void Run()
            {
                CollectTypes();
                for (TypeInfo* t : m.types) ResolveHeader(t);
                for (TypeInfo* t : m.types) BuildMembers(t);
                ReadDirectives();
                for (TypeInfo* t : m.types) CheckBases(t);
                for (TypeInfo* t : m.types) BuildVTable(t);
                // A generic definition has no layout of its own, since its field sizes depend on
                // the arguments. Its instances are laid out in BuildModel.
                for (TypeInfo* t : m.types)
                    if (t->genericParameters.empty()) t->layout = LayoutOf(m, t, {});
                for (TypeInfo* t : m.types) LinkStructForms(t);
                AssignIndices();
            }

            // ---- types ---------------------------------------------------------------
            void CollectTypes()
            {
                // mscorlib first, then the order given
                std::stable_sort(m.assemblies.begin(), m.assemblies.end(), [](const AssemblyInfo& a, const AssemblyInfo& b) {
                    // True just when a is mscorlib and b is not, so the library moves to the front
                    // and the stable sort leaves the others alone: A, mscorlib, B becomes
                    // mscorlib, A, B.
                    return (a.name == "mscorlib.dll") > (b.name == "mscorlib.dll");
                });
                // The position after sorting is stored as the type's assembly number, so the
                // assemblies must not be reordered once this loop has run. Type indices follow the
                // same order, which puts mscorlib's types first.
                for (size_t a = 0; a < m.assemblies.size(); ++a)
                    for (FileDecl& f : m.assemblies[a].files)
                        for (auto& t : f.types) AddType(*t, nullptr, int(a));
            }

            // Registers one type and then its nested types, so an outer type has a lower index
            // than the types inside it. The outer type must already be registered, because the
            // nested name is built from its fullName.
            void AddType(TypeDecl& d, TypeInfo* outer, int assembly)
            {
                auto info = std::make_unique<TypeInfo>();
                TypeInfo* t = info.get();
                t->decl = &d;
                t->assembly = assembly;
                t->outer = outer;
                // Arity is part of the name: List with one parameter becomes "List`1", so it can
                // live beside a plain List. Lookup adds the same suffix when it searches.
                t->name = d.genericParameters.empty() ? d.name : d.name + "`" + std::to_string(d.genericParameters.size());
                t->nameSpace = outer ? "" : d.nameSpace;
                // A slash separates nested types and a dot separates namespaces, as in
                // "N.Outer/Inner". Lookup depends on this to step from a type into its nested
                // types.
                t->fullName = outer ? outer->fullName + "/" + t->name : (t->nameSpace.empty() ? t->name : t->nameSpace + "." + t->name);
                // The name includes the arity, so List and List`1 do not clash, but two
                // declarations with the same full name stop the run even when they come from
                // different assemblies.
                if (m.typesByName.count(t->fullName)) throw Error(d.where, "duplicate type '" + t->fullName + "'");
                m.typesByName[t->fullName] = t;
                // The index is the position in m.types and also the base of the type's signature
                // key, so the order of m.types must stay fixed from here on.
                t->index = int(m.types.size());
                m.types.push_back(t);
                m.assemblies[assembly].types.push_back(t);
                if (outer) outer->nested.push_back(t);
                t->isValueType = d.kind == TypeDecl::kStruct || d.kind == TypeDecl::kEnum;
                t->isEnum = d.kind == TypeDecl::kEnum;
                t->isInterface = d.kind == TypeDecl::kInterface;
                t->isDelegate = d.kind == TypeDecl::kDelegate;
                // 0x11 marks a value type and 0x12 everything else, until a match in kPrimitives
                // replaces it. System.Int32 is a struct but ends with 0x08, which is what lets its
                // own field of type int be sized as a scalar instead of as a struct inside itself.
                t->elementType = t->isValueType ? 0x11 : 0x12;
                for (const Primitive& p : kPrimitives)
                    if (t->fullName == p.fullName) t->elementType = p.element;
                std::string cxx = t->fullName;
                for (char& c : cxx)
                    if (c == '.' || c == '/' || c == '`') c = '_';
                // Separators become underscores, so "System.Collections.Generic.List`1" gives
                // System_Collections_Generic_List_1. Sanitize then deals with other characters,
                // leading digits and reserved words.
                t->cxxName = Sanitize(cxx);
                if (!d.genericParameters.empty())
                {
                    t->genericContainer = int(m.genericContainers.size());
                    GenericContainerInfo c;
                    c.owner = t->index;
                    c.count = int(d.genericParameters.size());
                    // first is taken before the parameters are added, so the container covers the
                    // run from first to first + count - 1. The loop below must append them
                    // together, with nothing else in between.
                    c.first = int(m.genericParameters.size());
                    m.genericContainers.push_back(c);
                    for (size_t i = 0; i < d.genericParameters.size(); ++i)
                    {
                        t->genericParameters.push_back(int(m.genericParameters.size()));
                        m.genericParameters.push_back({t->genericContainer, d.genericParameters[i], int(i)});
                    }
                }
                // The store takes ownership here. The raw pointer handed out above stays good
                // because moving the unique_ptr does not move the TypeInfo.
                m.typeStore.push_back(std::move(info));
                for (auto& n : d.nested) AddType(*n, t, assembly);
            }

            // ---- signatures ------------------------------------------------------------
            const Sig* Intern(Sig s)
            {
                // Signatures with equal keys share one object, so the rest of the generator
                // compares types by comparing Sig pointers. Build signatures through this function
                // only: a Sig made elsewhere would differ from its equal twin in CheckStructForm,
                // BuildVTable and AddGenericCode.
                auto it = m.sigIndex.find(s.key);
                if (it != m.sigIndex.end()) return it->second;
                auto owned = std::make_unique<Sig>(std::move(s));
                const Sig* p = owned.get();
                m.sigIndex[p->key] = p;
                m.sigStore.push_back(std::move(owned));
                return p;
            }

        public:
            // The key uses the type's index, not its name, so type 7 is "T7". The display text is
            // for messages and generated names and plays no part in identity.
            const Sig* DefSig(TypeInfo* t)
            {
                Sig s;
                s.kind = Sig::kDef;
                s.def = t;
                s.key = "T" + std::to_string(t->index);
                s.display = t->fullName;
                return Intern(std::move(s));
            }
            // gp is the index of the record in m.genericParameters, not the position in the
            // parameter list. The key uses the record, so the T of two classes are different
            // signatures; Substitute uses the position. If a class's records start at 5, its
            // second parameter has key "!6" and position 1.
            const Sig* VarSig(bool method, int gp)
            {
                Sig s;
                s.kind = method ? Sig::kMVar : Sig::kVar;
                s.genericParameter = gp;
                s.position = m.genericParameters[gp].position;
                s.key = (method ? "!!" : "!") + std::to_string(gp);
                s.display = m.genericParameters[gp].name;
                return Intern(std::move(s));
            }
            // rank must be at least 1, since rank - 1 is the number of commas shown. Rank 1 gets a
            // kind of its own. For int with key "T7", rank 2 gives the key "T7[2]" and the display
            // "System.Int32[,]".
            const Sig* ArraySig(const Sig* element, int rank)
            {
                Sig s;
                s.kind = rank == 1 ? Sig::kSzArray : Sig::kArray;
                s.element = element;
                s.rank = rank;
                s.key = element->key + "[" + std::to_string(rank) + "]";
                s.display = element->display + "[" + std::string(size_t(rank - 1), ',') + "]";
                return Intern(std::move(s));
            }
            // The key nests the argument keys, so type 12 over types 3 and 4 is "T12<T3,T4>", and
            // an instance inside an instance works the same way. The number of arguments is not
            // compared with the definition here; the caller answers for that.
            const Sig* InstSig(TypeInfo* def, std::vector<const Sig*> args)
            {
                Sig s;
                s.kind = Sig::kInst;
                s.def = def;
                s.key = "T" + std::to_string(def->index) + "<";
                s.display = def->fullName + "<";
                for (size_t i = 0; i < args.size(); ++i)
                {
                    s.key += (i ? "," : "") + args[i]->key;
                    s.display += (i ? "," : "") + args[i]->display;
                }
                s.key += ">";
                s.display += ">";
                // The arguments are moved only after the loop above has read their keys and
                // display texts.
                s.arguments = std::move(args);
                return Intern(std::move(s));
            }

        private:
            // Turns a written name into a type, or null when nothing fits. The nearest meaning
            // wins: first types nested in the scope, its bases and its outer types, then the
            // scope's namespace and the namespaces around it, then the usings, then the bare name.
            // The first hit is returned, with no report of a second one.
            TypeInfo* Lookup(const std::string& dotted, TypeInfo* scope, const std::vector<std::string>& usings, size_t arity)
            {
                // The arity belongs to the last part of the name: "A.B" with one type argument is
                // searched as "A" followed by "B`1".
                std::string suffix = arity ? "`" + std::to_string(arity) : "";
                std::vector<std::string> parts;
                size_t start = 0;
                for (;;)
                {
                    size_t dot = dotted.find('.', start);
                    parts.push_back(dotted.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
                    if (dot == std::string::npos) break;
                    start = dot + 1;
                }
                // Follows parts[from] onward as nested types of t and gives null as soon as one
                // step fails. When no parts are left it returns t itself, so a complete match
                // needs no separate case.
                auto nestedChain = [&](TypeInfo* t, size_t from) -> TypeInfo* {
                    for (size_t i = from; t && i < parts.size(); ++i)
                        t = m.Find(t->fullName + "/" + parts[i] + (i + 1 == parts.size() ? suffix : ""));
                    return t;
                };
                // The first part is also the last when the name has no dot, and just then it must
                // carry the arity suffix.
                auto firstName = [&](size_t count) { return parts[0] + (count == 1 ? suffix : ""); };
                // nested in the scope or its outers
                for (TypeInfo* s = scope; s; s = s->outer)
                {
                    int depth = 0;
                    // Nested types are inherited, so the base classes are searched as well. The
                    // limit of 64 ends the walk on a circular chain, because names are resolved
                    // before CheckBases has looked for circles.
                    for (TypeInfo* b = s; b && depth < 64; b = b->parent ? b->parent->def : nullptr, ++depth)
                    {
                        if (TypeInfo* t = m.Find(b->fullName + "/" + firstName(parts.size())))
                            if (TypeInfo* r = nestedChain(t, 1)) return r;
                    }
                }
                // namespace prefixes: the scope's namespace and its parents, the usings, the root
                std::vector<std::string> roots;
                // The scope is null for assembly attributes, which belong to no type. Just the
                // usings and the root are tried then.
                if (scope)
                {
                    TypeInfo* top = scope;
                    while (top->outer) top = top->outer;
                    // Nested types store an empty namespace, so it is read from the outermost
                    // type. The loop then drops the last piece each time: "A.B.C" gives A.B.C, A.B
                    // and A, innermost first.
                    std::string ns = top->nameSpace;
                    while (!ns.empty())
                    {
                        roots.push_back(ns);
                        size_t dot = ns.rfind('.');
                        ns = dot == std::string::npos ? "" : ns.substr(0, dot);
                    }
                }
                // This order is the precedence. A type in the scope's own or an enclosing
                // namespace hides one from a using, and the root comes last so that fully written
                // names still work.
                roots.insert(roots.end(), usings.begin(), usings.end());
                roots.push_back("");
                for (const std::string& root : roots)
                {
                    // parts[0..k] names the namespace and the type, the rest nested types
                    std::string ns = root;
                    // A dot may separate namespaces or nested types, so each split is tried. For
                    // root N and name X.Y this looks for N.X with Y nested in it, then for the
                    // type N.X.Y. The shorter namespace is tried first.
                    for (size_t k = 0; k < parts.size(); ++k)
                    {
                        std::string name = parts[k] + (k + 1 == parts.size() ? suffix : "");
                        if (TypeInfo* t = m.Find(ns.empty() ? name : ns + "." + name))
                            if (TypeInfo* r = nestedChain(t, k + 1)) return r;
                        ns = ns.empty() ? parts[k] : ns + "." + parts[k];
                    }
                }
                return nullptr;
            }

        public:
            // Turns a written type into its interned signature or throws. methodParameters and
            // methodGps run in parallel: the names, and the indices of their records. Both are
            // empty when no method is in play. A null scope means an assembly attribute, for which
            // the usings come from m_FileUsings.
            const Sig* Resolve(const TypeRef& ref, TypeInfo* scope, const std::vector<std::string>& methodParameters,
                               const std::vector<int>& methodGps)
            {
                const Sig* s = nullptr;
                std::string name = ref.name;
                auto kw = Keywords().find(name);
                if (kw != Keywords().end()) name = kw->second;
                // Only a plain name without arguments can be a type parameter. Keywords have
                // already become dotted names by now, so they skip this step.
                if (ref.arguments.empty() && name.find('.') == std::string::npos)
                {
                    for (size_t i = 0; i < methodParameters.size(); ++i)
                        if (methodParameters[i] == name) s = VarSig(true, methodGps[i]);
                    // A method's parameter hides a type's parameter of the same name, because this
                    // loop runs only while s is null. Going outward, an inner type's parameter
                    // hides the one of an outer type.
                    for (TypeInfo* o = scope; !s && o; o = o->outer)
                        for (int gp : o->genericParameters)
                            if (m.genericParameters[gp].name == name) s = VarSig(false, gp);
                }
                if (!s)
                {
                    const std::vector<std::string> noUsings;
                    // The usings come from the outermost declaration, even for a nested scope. The
                    // argument count is part of the search, so a name used with the wrong number
                    // of arguments ends as an unknown type.
                    TypeInfo* t = Lookup(name, scope, scope ? TopDecl(scope)->usings : m_FileUsings, ref.arguments.size());
                    if (!t) throw Error(ref.where, "unknown type '" + ref.name + (ref.arguments.empty() ? "" : "<...>") + "'");
                    if (ref.arguments.empty()) s = DefSig(t);
                    else
                    {
                        std::vector<const Sig*> args;
                        for (const TypeRef& a : ref.arguments) args.push_back(Resolve(a, scope, methodParameters, methodGps));
                        s = InstSig(t, std::move(args));
                    }
                }
                // The suffixes wrap the type in list order, the last one outermost: ranks 1 and 2
                // on int give first "System.Int32[]" and then "System.Int32[][,]".
                for (int rank : ref.arrayRanks) s = ArraySig(s, rank);
                return s;
            }

            // Holds the usings of the file whose assembly attributes ReadDirectives is working on,
            // and is empty at other times. A later Resolve with a null scope therefore finds types
            // just by their full names.
            std::vector<std::string> m_FileUsings;

            // A request for one generic method, kept until BuildModel has named the class
            // instances. BuildModel unpacks it with a structured binding, which goes by position,
            // so the fields must keep their order there and here.
            struct GenericMethodDirective
            {
                const Sig* owner;
                std::string name;
                std::vector<const Sig*> arguments;
                Location where;
                bool referenceOnly = false;  // named by code, but without code of its own
            };
            const std::vector<GenericMethodDirective>& GenericMethodDirectives() const { return m_GenericMethods; }
            std::vector<GenericMethodDirective> m_GenericMethods;

        private:
            static TypeDecl* TopDecl(TypeInfo* t)
            {
                while (t->outer) t = t->outer;
                return t->decl;
            }

            // For types the generator itself relies on, not ones the user wrote. The message names
            // the reason, as in "unknown type 'System.Enum' (base of enums)", and points at the
            // declaration that caused the need.
            TypeInfo* Require(const char* fullName, const Location& where, const char* why)
            {
                TypeInfo* t = m.Find(fullName);
                if (!t) throw Error(where, std::string("unknown type '") + fullName + "' (" + why + ")");
                return t;
            }

            // Fills in signatures, attributes, parent and interfaces. Other types' headers may not
            // be done yet, so a base may be judged just by what AddType set, such as isInterface
            // and isValueType, or by its declaration.
            void ResolveHeader(TypeInfo* t)
            {
                TypeDecl& d = *t->decl;
                // For a plain type both are the same signature. For a generic one, definition is
                // the bare type, such as "T5", and self is the type over its own parameters, such
                // as "T5<!3>".
                t->definition = DefSig(t);
                t->self = t->genericParameters.empty() ? t->definition : SelfInst(t);
                uint32_t mods = d.modifiers;
                // Nested and top-level types use different numbers. For a nested type the order of
                // the tests matters: protected with internal is 7, which has to be decided before
                // either gives 4 or 5, and no modifier at all counts as private, 3. A top-level
                // type is either public, 1, or not, 0.
                uint32_t visibility = t->outer ? (mods & kPublic ? 2 : mods & kProtected ? (mods & kInternal ? 7 : 4) : mods & kInternal ? 5 : 3)
                                               : (mods & kPublic ? 1 : 0);
                t->attrs = visibility;
                if (t->isInterface) t->attrs |= 0x20 | 0x80;
                if (mods & kAbstract) t->attrs |= 0x80;
                // Structs, enums and delegates get the sealed bit without the modifier being
                // written. A static class gets both this bit and the abstract one on the next
                // line, so it can be neither derived from nor created.
                if ((mods & kSealed) || t->isValueType || t->isDelegate) t->attrs |= 0x100;
                if (mods & kStatic) t->attrs |= 0x80 | 0x100;
                // NeedsMarshalling tests this bit, so it decides whether a struct can be
                // considered for marshalling at all. Enums do not get it.
                if (d.kind == TypeDecl::kStruct) t->attrs |= 0x8;  // sequential layout
                if (t->isDelegate)
                    t->parent = DefSig(Require("System.MulticastDelegate", d.where, "base of delegates"));
                else if (t->isEnum)
                {
                    t->parent = DefSig(Require("System.Enum", d.where, "base of enums"));
                    t->underlying = d.underlying.empty() ? DefSig(Require("System.Int32", d.where, "enum underlying type"))
                                                         : Resolve(d.underlying, t, {}, {});
                    // Codes above 0x0B fail, such as float's 0x0C, and so does void. Char lies
                    // inside the range at 0x03 and is therefore refused by its own test.
                    uint8_t e = ElementTypeOf(t->underlying);
                    if (e < 0x02 || e > 0x0B || e == 0x03) throw Error(d.underlying.where, "an enum's underlying type must be an integer type");
                }
                else if (d.kind == TypeDecl::kStruct)
                {
                    t->parent = DefSig(Require("System.ValueType", d.where, "base of structs"));
                    for (const TypeRef& b : d.bases) t->interfaces.push_back(Resolve(b, t, {}, {}));
                }
                else
                {
                    // first is where the interfaces start. For "class A : Base, I" the first entry
                    // becomes the parent and first is 1; for "class A : I" it stays 0 and every
                    // entry is read as an interface. Interfaces go straight to the second case.
                    size_t first = 0;
                    if (!t->isInterface && !d.bases.empty())
                    {
                        const Sig* b = Resolve(d.bases[0], t, {}, {});
                        if ((b->kind == Sig::kDef || b->kind == Sig::kInst) && !b->def->isInterface)
                        {
                            // Reads the modifiers from the base's declaration rather than its
                            // attrs, because the base's own header may still be waiting its turn.
                            if (b->def->isValueType || b->def->decl->modifiers & kSealed)
                                throw Error(d.bases[0].where, "cannot derive from sealed type '" + b->display + "'");
                            t->parent = b;
                            first = 1;
                        }
                    }
                    for (size_t i = first; i < d.bases.size(); ++i)
                    {
                        const Sig* b = Resolve(d.bases[i], t, {}, {});
                        // A class anywhere after the first entry fails here, and so does a type
                        // parameter or an array, because the kind is tested before def is used.
                        if (!((b->kind == Sig::kDef || b->kind == Sig::kInst) && b->def->isInterface))
                            throw Error(d.bases[i].where, "'" + b->display + "' is not an interface");
                        t->interfaces.push_back(b);
                    }
                    // System.Object itself and the interfaces keep a null parent. Walks up the
                    // parents rely on that null to stop.
                    if (!t->parent && !t->isInterface && t->fullName != "System.Object")
                        t->parent = DefSig(Require("System.Object", d.where, "root of every class"));
                }
                // The attribute is recognised by its written name alone and is not looked up, so
                // the declarations need not contain the attribute type.
                bool serializable = false;
                for (const AttributeDecl& a : d.attributes)
                    if (a.type.name == "Serializable" || a.type.name == "System.Serializable") serializable = true;
                if (serializable) t->attrs |= 0x2000;
            }

            // The type applied to its own parameters, shown for instance as
            // "N.Map`2<TKey,TValue>". The arguments are the type's own records, so replacing them
            // by position later yields a real instance.
            const Sig* SelfInst(TypeInfo* t)
            {
                std::vector<const Sig*> args;
                for (int gp : t->genericParameters) args.push_back(VarSig(false, gp));
                return InstSig(t, std::move(args));
            }

            // Seeing a type twice on the way up means a circle. The error names the type the walk
            // began at, which may merely derive from a member of the circle. FindImplicit and
            // ArgsFromAncestor walk parents without a limit and need this check to have passed.
            void CheckBases(TypeInfo* t)
            {
                std::set<TypeInfo*> seen;
                for (TypeInfo* p = t; p && p->parent; p = p->parent->def)
                    if (!seen.insert(p).second) throw Error(t->decl->where, "circular base class of '" + t->fullName + "'");
            }

            // ---- members --------------------------------------------------------------
            ParamInfo MakeParam(const ParamDecl& p, TypeInfo* t, const MethodInfo& method)
            {
                // The method's generic parameters must be in place before this is called,
                // otherwise a parameter of type T cannot be resolved. The type is stored without
                // the reference: "ref int" becomes type int with byRef set.
                ParamInfo info;
                info.decl = &p;
                info.name = p.name;
                info.type = Resolve(p.type, t, method.decl ? method.decl->genericParameters : std::vector<std::string>{}, method.genericParameters);
                // ref and out are both passed by reference, and out is told apart just by the
                // attribute bit on the next line. MethodKey sees byRef alone, so two overloads
                // that differ in ref against out count as the same method.
                info.byRef = p.pass == ParamDecl::kRef || p.pass == ParamDecl::kOut;
                if (p.pass == ParamDecl::kOut) info.attrs |= 0x2;
                if (p.defaultValue.kind != Literal::kNone) info.attrs |= 0x10 | 0x1000;
                return info;
            }

            // BeginInvoke (the parameters, a callback and a state object) and EndInvoke (the
            // by-reference parameters and the asynchronous result), where the class library has
            // the asynchronous types; the runtime's thread pool runs them.
            void AddAsynchronousCalls(TypeInfo* t, const TypeDecl& d)
            {
                TypeInfo* asyncResult = m.Find("System.IAsyncResult");
                TypeInfo* asyncCallback = m.Find("System.AsyncCallback");
                TypeInfo* object = m.Find("System.Object");
                // If one of the three types is not declared, or the delegate is generic, the
                // delegate simply has no asynchronous calls; this is not an error.
                if (!asyncResult || !asyncCallback || !object || !t->genericParameters.empty()) return;
                // For "delegate int F(int a, ref string b)" the result is BeginInvoke(a, ref b,
                // callback, object) and EndInvoke(ref b, result), the latter returning int. begin
                // must be complete before the second AddMethod, which may move the methods.
                MethodInfo& begin = AddMethod(t, &d.signature, "BeginInvoke", d.where);
                begin.flags = 0x6 | 0x80 | 0x40 | 0x100;
                begin.iflags = 0x3;
                begin.returnType = DefSig(asyncResult);
                for (const ParamDecl& p : d.signature.parameters) begin.parameters.push_back(MakeParam(p, t, begin));
                ParamInfo callback, state;
                callback.name = "callback";
                callback.type = DefSig(asyncCallback);
                state.name = "object";
                state.type = DefSig(object);
                begin.parameters.push_back(callback);
                begin.parameters.push_back(state);
                MethodInfo& end = AddMethod(t, &d.signature, "EndInvoke", d.where);
                end.flags = 0x6 | 0x80 | 0x40 | 0x100;
                end.iflags = 0x3;
                end.returnType = Resolve(d.signature.type, t, {}, {});
                for (const ParamDecl& p : d.signature.parameters)
                    if (p.pass == ParamDecl::kRef || p.pass == ParamDecl::kOut) end.parameters.push_back(MakeParam(p, t, end));
                ParamInfo result;
                result.name = "result";
                result.type = DefSig(asyncResult);
                end.parameters.push_back(result);
            }

            // Adds an empty method with its owner, name and location. Use the returned reference
            // just until the next AddMethod on the same type, since growing the list may move its
            // elements. Flags, return type and parameters are left to the caller.
            MethodInfo& AddMethod(TypeInfo* t, const MemberDecl* decl, const std::string& name, Location where)
            {
                t->methods.emplace_back();
                MethodInfo& mi = t->methods.back();
                mi.decl = decl;
                mi.owner = t;
                mi.name = name;
                mi.where = where;
                return mi;
            }

            // [DllImport("library", EntryPoint = "name")] on an extern: a native library's function, not the runtime's.
            static void PlatformInvokeOf(MethodInfo& mi, const MemberDecl& md)
            {
                // Needs the method's flags, return type and parameters to be complete, because all
                // three are tested. An extern without the attribute passes through unchanged and
                // stays a call into the runtime.
                for (const AttributeDecl& a : md.attributes)
                {
                    if (!IsDllImport(a.type.name)) continue;
                    if (a.arguments.size() != 1 || a.arguments[0].kind != Literal::kString)
                        throw Error(a.where, "DllImport takes the library's name as a string");
                    mi.isPlatformInvoke = true;
                    mi.nativeLibrary = a.arguments[0].text;
                    // The method's own name is the default entry point; EntryPoint replaces it.
                    // Any other named setting is refused rather than ignored, so a declaration
                    // cannot ask for something that has no effect.
                    mi.entryPoint = mi.name;
                    for (const auto& [name, value] : a.named)
                    {
                        if (name != "EntryPoint" || value.kind != Literal::kString)
                            throw Error(a.where, "DllImport: unsupported setting '" + name + "'");
                        mi.entryPoint = value.text;
                    }
                    if (!(mi.flags & 0x10)) throw Error(mi.where, "a platform call must be static");
                    auto isString = [](const Sig* s) { return s->kind == Sig::kDef && s->def->fullName == "System.String"; };
                    if (IsReference(mi.returnType))
                        throw Error(mi.where, "platform call '" + mi.name + "': only value types are returned");
                    for (const ParamInfo& p : mi.parameters)
                    {
                        // Three reference types are let through when passed by value: string,
                        // string[] and StringBuilder. A "ref string" is not among them and fails
                        // in the next test, while "ref int" passes, because int is not a reference
                        // type.
                        bool text = !p.byRef && (isString(p.type) || (p.type->kind == Sig::kSzArray && isString(p.type->element)) ||
                                                   (p.type->kind == Sig::kDef && p.type->def->fullName == "System.Text.StringBuilder"));
                        if (!text && (IsReference(p.type) || p.type->kind == Sig::kVar || p.type->kind == Sig::kMVar))
                            throw Error(mi.where, "platform call '" + mi.name + "': only strings, string arrays and string builders cross as references");
                    }
                    // Undoes the bit that SetMethodFlags set for the extern modifier.
                    // isInternalCall stays true, so code that looks for runtime calls has to test
                    // isPlatformInvoke as well, as LinkStructForms does.
                    mi.iflags = uint16_t((mi.iflags & ~0x1000) | 0x80);  // preserve-sig, no internal call
                    mi.flags |= 0x2000;                                     // platform invoke
                }
            }

            // [StructForm] on a method M or a property P: its body is written here, around the extern
            // INTERNAL_CALL_M or INTERNAL_get_P / INTERNAL_set_P of the same type. Value-type
            // arguments go by the address of the callee's own copy, a value-type result through a
            // zero-initialised local.
            void LinkStructForms(TypeInfo* t)
            {
                // Runs after BuildMembers is done with all types, because structForm keeps the
                // address of an element of the methods list, and adding a method later could leave
                // it dangling.
                for (MethodInfo& mi : t->methods)
                {
                    // A delegate's methods either have no declaration or share the delegate's
                    // signature, so there is no member of their own that could carry the marker.
                    if (!mi.decl || mi.decl == &t->decl->signature) continue;
                    bool marked = false;
                    for (const AttributeDecl& a : mi.decl->attributes)
                        if (IsStructFormMarker(a.type.name))
                        {
                            if (!a.arguments.empty() || !a.named.empty()) throw Error(a.where, "StructForm takes no arguments");
                            marked = true;
                        }
                    if (!marked) continue;
                    // Both accessors of a property share one declaration, so a single marker
                    // covers both and each needs its own extern: get_size looks for
                    // INTERNAL_get_size and set_size for INTERNAL_set_size. A method M looks for
                    // INTERNAL_CALL_M.
                    const bool accessor = mi.decl->kind == MemberDecl::kProperty;
                    if (!accessor && mi.decl->kind != MemberDecl::kMethod)
                        throw Error(mi.where, "StructForm marks methods and properties");
                    // The generator writes this method's body, so it must be one that can have a
                    // body: not abstract, not extern itself, and not generic, neither by its own
                    // parameters nor by its type's.
                    if (mi.flags & 0x400 || mi.isInternalCall || !mi.genericParameters.empty() || !t->genericParameters.empty())
                        throw Error(mi.where, "StructForm: '" + mi.name + "' needs a body of its own");
                    std::string target = accessor ? "INTERNAL_" + mi.name : "INTERNAL_CALL_" + mi.name;
                    const MethodInfo* found = nullptr;
                    for (const MethodInfo& other : t->methods)
                        if (other.name == target && other.isInternalCall && !other.isPlatformInvoke)
                        {
                            // The extern is found by name alone, so a second one with the same
                            // name could not be told apart by its parameters and is an error.
                            if (found) throw Error(mi.where, "StructForm: '" + target + "' is overloaded");
                            found = &other;
                        }
                    if (!found) throw Error(mi.where, "StructForm: no extern '" + target + "' in '" + t->fullName + "'");
                    CheckStructForm(mi, *found);
                    mi.structForm = found;
                }
            }

            // The extern takes the receiver first when it is static and the twin is not, then the
            // twin's parameters of the same types (by reference, and by-reference ones also in the
            // twin), then the result by reference when the twin returns one; an extern that
            // returns the twin's own result type (a reference) returns it directly instead.
            void CheckStructForm(MethodInfo& twin, const MethodInfo& call)
            {
                auto fail = [&](const std::string& why) { throw Error(twin.where, "StructForm: '" + call.name + "' " + why); };
                auto isVoid = [](const Sig* s) { return s->kind == Sig::kDef && s->def->fullName == "System.Void"; };
                const bool twinStatic = twin.flags & 0x10, callStatic = call.flags & 0x10;
                if (twinStatic && !callStatic) fail("must be static");
                // at is the next parameter of the extern to be matched. For an instance method
                // "Vec M(Vec v)" of class Body and a static extern (Body self, ref Vec v, out Vec
                // r), the receiver moves it to 1 and v to 2, and the one parameter left over takes
                // the result.
                size_t at = 0;
                if (!twinStatic && callStatic)
                {
                    // The receiver is handed over as a plain object reference, which a value type
                    // does not have.
                    if (twin.owner->isValueType) fail("cannot take a value type's receiver");
                    if (call.parameters.empty() || call.parameters[0].byRef || call.parameters[0].type->kind != Sig::kDef ||
                        call.parameters[0].type->def != twin.owner)
                        fail("takes the receiver first, typed as '" + twin.owner->fullName + "'");
                    at = 1;
                }
                for (const ParamInfo& p : twin.parameters)
                {
                    // Types are compared as interned pointers. A twin's value parameter may meet a
                    // by-reference one in the extern, but a twin's by-reference parameter must not
                    // meet a plain value, as changes would then be lost.
                    if (at >= call.parameters.size() || call.parameters[at].type != p.type || (p.byRef && !call.parameters[at].byRef))
                        fail("does not take '" + p.name + "' in its place");
                    ++at;
                }
                if (isVoid(twin.returnType))
                {
                    if (at != call.parameters.size()) fail("takes more parameters than its twin");
                    if (!isVoid(call.returnType)) fail("returns a value of its own");
                }
                else if (call.returnType == twin.returnType && at == call.parameters.size())
                {
                    // A value-type result has to travel through a trailing by-reference parameter;
                    // only references may come back as the extern's return value.
                    if (!IsReference(call.returnType)) fail("returns a value type directly");
                }
                else if (at + 1 != call.parameters.size() || !call.parameters[at].byRef || call.parameters[at].type != twin.returnType ||
                         !isVoid(call.returnType))
                    fail("does not end in the result's reference");
            }

            // Assigns flags from scratch, so bits the caller set earlier must be saved and added
            // again afterwards. owner, name and where must be set before the call. As an example,
            // "public abstract" in a class gives 6 | 0x80 | 0x40 | 0x100 | 0x400 = 0x5C6.
            void SetMethodFlags(MethodInfo& mi, uint32_t mods, bool special)
            {
                TypeInfo* t = mi.owner;
                mi.flags = Access(mods, t->isInterface ? 6 : 1) | 0x80;
                if (mods & kStatic) mi.flags |= 0x10;
                // Instance members of an interface are virtual, take a new slot and are abstract
                // without any of that being written.
                if (t->isInterface && !(mods & kStatic)) mi.flags |= 0x40 | 0x100 | 0x400;
                if (mods & (kVirtual | kAbstract | kOverride)) mi.flags |= 0x40;
                // A new slot belongs to virtual or abstract without override; an override reuses
                // the slot of the method it replaces. The flag must agree with what BuildVTable
                // does from the same modifiers.
                if ((mods & (kVirtual | kAbstract)) && !(mods & kOverride)) mi.flags |= 0x100;
                if (mods & kAbstract) mi.flags |= 0x400;
                // The final bit needs override as well as sealed, since sealed has a meaning just
                // for a method that overrides one. BuildVTable refuses a further override when it
                // finds this bit.
                if ((mods & kSealed) && (mods & kOverride)) mi.flags |= 0x20;
                if (special) mi.flags |= 0x800;
                if (mods & kExtern) { mi.iflags |= 0x1000; mi.isInternalCall = true; }
                if ((mods & kStatic) && (mods & (kVirtual | kAbstract | kOverride)))
                    throw Error(mi.where, "a static method cannot be virtual");
                if ((mods & kAbstract) && !(t->decl->modifiers & kAbstract) && !t->isInterface)
                    throw Error(mi.where, "abstract member '" + mi.name + "' in a class that is not abstract");
            }

            // The name, the parameter types with their by-reference marks and the number of type
            // parameters make a method unique, together with the interface it implements
            // explicitly. The return type does not count. The method must have its parameters
            // before this is called.
            void CheckMethodUnique(TypeInfo* t, const MethodInfo& mi)
            {
                std::string key = MethodKey(mi, {}) + (mi.explicitInterface ? "@" + mi.explicitInterface->key : "");
                for (const MethodInfo& other : t->methods)
                    if (&other != &mi && MethodKey(other, {}) + (other.explicitInterface ? "@" + other.explicitInterface->key : "") == key)
                        throw Error(mi.where, "duplicate member '" + mi.name + "' in '" + t->fullName + "'");
            }

            // Turns the declared members into fields, methods, properties and events. It works in
            // two passes: the first creates the methods, the second points properties and events
            // at their accessors.
            void BuildMembers(TypeInfo* t)
            {
                TypeDecl& d = *t->decl;
                std::set<std::string> names;
                auto claim = [&](const std::string& name, const Location& where) {
                    if (!names.insert(name).second) throw Error(where, "duplicate member '" + name + "' in '" + t->fullName + "'");
                };
                // Nested types share the name space of the members, so a field named like a nested
                // type is refused. Their names are entered first, without the arity.
                for (TypeInfo* n : t->nested) names.insert(n->decl->name);
                // The value field comes first and is the enum's one instance field, so the layout
                // takes its size from the underlying type. It has no declaration: code that reads
                // decl from a field must allow for null, as LayoutOf does.
                if (t->isEnum)
                {
                    FieldInfo value;
                    value.owner = t;
                    value.name = "value__";
                    value.type = t->underlying;
                    value.attrs = 0x6 | 0x200 | 0x400;
                    t->fields.push_back(value);
                }
                if (t->isDelegate)
                {
                    // ctor is filled in completely before Invoke is added, because adding a method
                    // may move the list. The constructor takes the target object and the method as
                    // a native integer, and has no declaration behind it.
                    MethodInfo& ctor = AddMethod(t, nullptr, ".ctor", d.where);
                    ctor.flags = 0x6 | 0x80 | 0x800 | 0x1000;
                    ctor.iflags = 0x3;
                    ctor.returnType = DefSig(Require("System.Void", d.where, "delegate constructor"));
                    ParamInfo object, method;
                    object.name = "object";
                    object.type = DefSig(Require("System.Object", d.where, "delegate constructor"));
                    method.name = "method";
                    method.type = DefSig(Require("System.IntPtr", d.where, "delegate constructor"));
                    ctor.parameters = {object, method};
                    MethodInfo& invoke = AddMethod(t, &d.signature, "Invoke", d.where);
                    invoke.flags = 0x6 | 0x80 | 0x40 | 0x100;
                    invoke.iflags = 0x3;
                    invoke.returnType = Resolve(d.signature.type, t, {}, {});
                    for (const ParamDecl& p : d.signature.parameters) invoke.parameters.push_back(MakeParam(p, t, invoke));
                    AddAsynchronousCalls(t, d);
                    // A delegate ends here. Everything it has comes from its signature, so the
                    // member loop and the linking pass below are not needed.
                    return;
                }
                for (const MemberDecl& md : d.members)
                {
                    switch (md.kind)
                    {
                    case MemberDecl::kEnumValue:
                    {
                        claim(md.name, md.where);
                        FieldInfo f;
                        f.decl = &md;
                        f.owner = t;
                        f.name = md.name;
                        // The constant has the type of the enum itself, not of the underlying
                        // integer. It is literal, so LayoutOf gives it no storage.
                        f.type = t->self;
                        f.attrs = 0x6 | 0x10 | 0x40 | 0x8000;
                        f.isStatic = f.isLiteral = true;
                        f.value = md.value;
                        t->fields.push_back(f);
                        break;
                    }
                    case MemberDecl::kField:
                    {
                        claim(md.name, md.where);
                        if (t->isInterface) throw Error(md.where, "interfaces cannot declare fields");
                        FieldInfo f;
                        f.decl = &md;
                        f.owner = t;
                        f.name = md.name;
                        f.type = Resolve(md.type, t, {}, {});
                        // Void is recognised by its element code, so "void" and "System.Void" are
                        // both refused.
                        if (f.type->kind == Sig::kDef && f.type->def->elementType == 0x01) throw Error(md.where, "a field cannot be void");
                        f.attrs = Access(md.modifiers, 1);
                        // A constant counts as static although the word is not written. isLiteral,
                        // set further down, then keeps it out of the static storage.
                        f.isStatic = md.modifiers & (kStatic | kConst);
                        if (f.isStatic) f.attrs |= 0x10;
                        if (md.modifiers & kReadonly) f.attrs |= 0x20;
                        for (const AttributeDecl& a : md.attributes)
                            if (a.type.name == "NonSerialized" || a.type.name == "NonSerializedAttribute" || a.type.name == "System.NonSerialized")
                                f.attrs |= 0x80;  // not serialized
                        if (md.modifiers & kConst)
                        {
                            if (md.value.kind == Literal::kNone) throw Error(md.where, "a constant needs a value");
                            f.attrs |= 0x40 | 0x8000;
                            f.isLiteral = true;
                        }
                        else if (md.value.kind != Literal::kNone)
                            throw Error(md.value.where, "field initialisers are written in the hand-written constructor; only constants take a value");
                        for (const AttributeDecl& a : md.attributes)
                            if (a.type.name == "ThreadStatic" || a.type.name == "ThreadStaticAttribute" || a.type.name == "System.ThreadStatic")
                            {
                                // A constant has isStatic set as well, so the literal test is
                                // needed to refuse it here.
                                if (!f.isStatic || f.isLiteral) throw Error(a.where, "only static fields can be thread-static");
                                f.isThreadStatic = true;
                            }
                        // Catches just the direct case; a circle through other structs shows up in
                        // LayoutOf. The test on 0x11 leaves out the primitives, since System.Int32
                        // may hold an int field: it has code 0x08 and is sized as a scalar.
                        if (!f.isStatic && t->elementType == 0x11 && f.type->kind == Sig::kDef && f.type->def == t)
                            throw Error(md.where, "struct '" + t->fullName + "' contains itself");
                        f.value = md.value;
                        t->fields.push_back(f);
                        break;
                    }
                    case MemberDecl::kMethod:
                    case MemberDecl::kConstructor:
                    case MemberDecl::kFinalizer:
                    {
                        bool ctor = md.kind == MemberDecl::kConstructor;
                        MethodInfo& mi = AddMethod(t, &md, md.name, md.where);
                        uint32_t mods = md.modifiers;
                        if (md.kind == MemberDecl::kFinalizer)
                        {
                            // the root declares Finalize; every other finalizer overrides it
                            bool root = t->fullName == "System.Object";
                            // The written modifiers are dropped, as a finalizer has fixed ones.
                            // hasFinalizer stays false for System.Object, so a class counts as
                            // having one just when it declares its own; the flag is not passed
                            // down to derived classes here.
                            mods = kProtected | (root ? kVirtual : kOverride);
                            t->hasFinalizer = !root;
                        }
                        if (ctor && (mods & kStatic))
                        {
                            t->hasStaticConstructor = true;
                            // A static constructor is private whatever was written, and it takes
                            // no parameters because no caller could supply them.
                            mods = kPrivate | kStatic;
                            if (!md.parameters.empty()) throw Error(md.where, "a static constructor takes no parameters");
                        }
                        if (!md.genericParameters.empty())
                        {
                            // This has to come before the return type and the parameters are
                            // resolved, because they may name these type parameters. The
                            // container's owner is a method index, which does not exist until
                            // AssignIndices.
                            mi.genericContainer = int(m.genericContainers.size());
                            GenericContainerInfo c;
                            c.count = int(md.genericParameters.size());
                            c.isMethod = true;
                            c.first = int(m.genericParameters.size());
                            m.genericContainers.push_back(c);
                            for (size_t i = 0; i < md.genericParameters.size(); ++i)
                            {
                                mi.genericParameters.push_back(int(m.genericParameters.size()));
                                m.genericParameters.push_back({mi.genericContainer, md.genericParameters[i], int(i)});
                            }
                        }
                        if (!md.explicitInterface.empty())
                        {
                            mi.explicitInterface = Resolve(md.explicitInterface, t, {}, {});
                            if (!mi.explicitInterface->def || !mi.explicitInterface->def->isInterface)
                                throw Error(md.where, "'" + mi.explicitInterface->display + "' is not an interface");
                            // The name holds the interface's full display text, such as
                            // "N.IBox`1<T>.Get". BuildVTable builds the same text to find the
                            // method, so the two must change together.
                            mi.name = mi.explicitInterface->display + "." + md.name;
                            // Whatever access was written is replaced by private: such a method
                            // can be reached just through the interface.
                            mods = (mods & ~(kPublic | kProtected | kInternal)) | kPrivate;
                            mi.flags = 0x20 | 0x40 | 0x100;  // private final virtual newslot
                        }
                        mi.returnType = ctor || md.kind == MemberDecl::kFinalizer ? DefSig(Require("System.Void", md.where, "constructors"))
                                                                                   : Resolve(md.type, t, md.genericParameters, mi.genericParameters);
                        for (const ParamDecl& p : md.parameters) mi.parameters.push_back(MakeParam(p, t, mi));
                        // SetMethodFlags overwrites flags, so the bits set above for an explicit
                        // implementation are saved and added again.
                        uint16_t extra = mi.flags;
                        SetMethodFlags(mi, mods, ctor);
                        mi.flags |= extra;
                        // Comes after the flags, the return type and the parameters, all of which
                        // PlatformInvokeOf checks.
                        if (mods & kExtern) PlatformInvokeOf(mi, md);
                        if (ctor) mi.flags |= 0x1000;
                        if (md.specialName) mi.flags |= 0x800;
                        if (t->isInterface && ctor) throw Error(md.where, "interfaces cannot declare constructors");
                        // Static constructors are exempt, which is why the modifier is tested as
                        // well as the empty parameter list.
                        if (ctor && t->isValueType && md.parameters.empty() && !(mods & kStatic))
                            throw Error(md.where, "structs cannot declare a parameterless constructor");
                        if (mi.genericContainer >= 0) m.genericContainers[size_t(mi.genericContainer)].owner = -1;  // set at indexing
                        CheckMethodUnique(t, mi);
                        // The name is added without complaint if it is already there, because
                        // methods may be overloaded. It still blocks a field, an event or a
                        // property without index parameters that comes later with the same name.
                        if (!ctor && md.kind != MemberDecl::kFinalizer && md.explicitInterface.empty()) names.insert(md.name);
                        break;
                    }
                    case MemberDecl::kProperty:
                    {
                        // Indexers overload one name by their index parameters; the accessors' own check catches twins.
                        if (md.parameters.empty() || !names.count(md.name))
                            claim(md.explicitInterface.empty() ? md.name : md.explicitInterface.name + "." + md.name, md.where);
                        PropertyInfo p;
                        p.name = md.name;
                        const Sig* type = Resolve(md.type, t, {}, {});
                        const Sig* ifc = md.explicitInterface.empty() ? nullptr : Resolve(md.explicitInterface, t, {}, {});
                        std::string prefix = ifc ? ifc->display + "." : "";
                        if (ifc) p.name = prefix + md.name;
                        uint32_t mods = md.modifiers;
                        // An explicit implementation is private, as with methods. The interface's
                        // bits are added after SetMethodFlags for each accessor, since that call
                        // starts flags anew.
                        if (ifc) mods = (mods & ~(kPublic | kProtected | kInternal)) | kPrivate;
                        if (md.hasGet)
                        {
                            MethodInfo& g = AddMethod(t, &md, prefix + "get_" + md.name, md.where);
                            g.returnType = type;
                            for (const ParamDecl& index : md.parameters) g.parameters.push_back(MakeParam(index, t, g));
                            g.explicitInterface = ifc;
                            // An access modifier on the accessor replaces the property's own and
                            // leaves the other modifiers in place. For "public static int X { get;
                            // private set; }" the setter keeps static but turns private, while the
                            // getter stays public.
                            SetMethodFlags(g, md.getModifiers & (kPublic | kPrivate | kProtected | kInternal) ? (mods & ~(kPublic | kPrivate | kProtected | kInternal)) | md.getModifiers : mods, true);
                            if (ifc) g.flags |= 0x20 | 0x40 | 0x100;
                            CheckMethodUnique(t, g);
                        }
                        if (md.hasSet)
                        {
                            MethodInfo& s = AddMethod(t, &md, prefix + "set_" + md.name, md.where);
                            s.returnType = DefSig(Require("System.Void", md.where, "property setters"));
                            // The index parameters come first and the value last, so an indexer on
                            // int of type string has the setter (int, string value).
                            for (const ParamDecl& index : md.parameters) s.parameters.push_back(MakeParam(index, t, s));
                            ParamInfo v;
                            v.name = "value";
                            v.type = type;
                            s.parameters.push_back(v);
                            s.explicitInterface = ifc;
                            SetMethodFlags(s, md.setModifiers & (kPublic | kPrivate | kProtected | kInternal) ? (mods & ~(kPublic | kPrivate | kProtected | kInternal)) | md.setModifiers : mods, true);
                            if (ifc) s.flags |= 0x20 | 0x40 | 0x100;
                            CheckMethodUnique(t, s);
                        }
                        break;
                    }
                    case MemberDecl::kEvent:
                    {
                        claim(md.name, md.where);
                        const Sig* type = Resolve(md.type, t, {}, {});
                        // def is null for arrays and type parameters, so it is tested before it is
                        // used.
                        if (!type->def || !type->def->isDelegate) throw Error(md.type.where, "an event's type must be a delegate");
                        // add comes before remove, and the linking pass below takes the two in
                        // that order.
                        for (const char* prefix : {"add_", "remove_"})
                        {
                            MethodInfo& a = AddMethod(t, &md, prefix + md.name, md.where);
                            a.returnType = DefSig(Require("System.Void", md.where, "event accessors"));
                            ParamInfo v;
                            v.name = "value";
                            v.type = type;
                            a.parameters.push_back(v);
                            SetMethodFlags(a, md.modifiers, true);
                        }
                        // A field-like event keeps its delegate in a private field of the event's name.
                        FieldInfo backing;
                        backing.decl = &md;
                        backing.owner = t;
                        backing.name = md.name;
                        backing.type = type;
                        // A static event needs a static field behind it, so the field follows the
                        // event's modifier. The name was claimed once for the event and is shared
                        // on purpose, so the field is not claimed again.
                        backing.isStatic = (md.modifiers & kStatic) != 0;
                        backing.attrs = 0x1 | (backing.isStatic ? 0x10 : 0);
                        t->fields.push_back(backing);
                        break;
                    }
                    }
                }
                // properties and events point at their accessors by position: link after the vector is final
                size_t mi = 0;
                // The methods were added in member order, so mi only moves forward. The first
                // method whose decl is this member is the getter if there is one, otherwise the
                // setter. The pointers hold because nothing is added to t->methods after this
                // point.
                for (const MemberDecl& md : d.members)
                {
                    if (md.kind == MemberDecl::kProperty)
                    {
                        PropertyInfo p;
                        p.name = md.explicitInterface.empty() ? md.name : Resolve(md.explicitInterface, t, {}, {})->display + "." + md.name;
                        while (mi < t->methods.size() && t->methods[mi].decl != &md) ++mi;
                        if (md.hasGet) p.get = &t->methods[mi++];
                        if (md.hasSet) p.set = &t->methods[mi++];
                        t->properties.push_back(p);
                    }
                    else if (md.kind == MemberDecl::kEvent)
                    {
                        EventInfo e;
                        e.name = md.name;
                        e.type = Resolve(md.type, t, {}, {});
                        while (mi < t->methods.size() && t->methods[mi].decl != &md) ++mi;
                        e.add = &t->methods[mi++];
                        e.remove = &t->methods[mi++];
                        t->events.push_back(e);
                    }
                }
            }

            // ---- generator directives ----------------------------------------------------
            static std::string ShortName(const std::string& name)
            {
                // "GenericInstanceAttribute" becomes "GenericInstance". A name that is just
                // "Attribute" stays as it is, since nothing would be left of it.
                std::string s = name;
                const std::string suffix = "Attribute";
                if (s.size() > suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0)
                    s.resize(s.size() - suffix.size());
                return s;
            }

            // Reads the assembly attributes that steer the generator; an attribute it does not
            // know is passed over. It runs after the headers so that the named types have their
            // signatures, and before the layouts, which do not need it.
            void ReadDirectives()
            {
                // Both sets span all assemblies, so a literal's name must be unique in the whole
                // run, not just in its file.
                std::set<std::string> literalNames;
                std::set<std::string> instances;
                for (AssemblyInfo& a : m.assemblies)
                    for (FileDecl& f : a.files)
                    {
                        // Resolve has no scope for these attributes and falls back on this list,
                        // so it must be set before the first attribute of a file is read.
                        m_FileUsings = f.usings;
                        for (AttributeDecl& attr : f.assemblyAttributes)
                        {
                            std::string name = ShortName(attr.type.name);
                            if (name == "AssemblyVersion")
                            {
                                if (attr.arguments.size() != 1 || attr.arguments[0].kind != Literal::kString)
                                    throw Error(attr.where, "AssemblyVersion takes one string");
                                int v[4] = {0, 0, 0, 0};
                                // Two numbers are enough and the missing ones stay 0: "4.0" is
                                // stored as 4, 0, 0, 0. A text with fewer than two is refused.
                                if (std::sscanf(attr.arguments[0].text.c_str(), "%d.%d.%d.%d", &v[0], &v[1], &v[2], &v[3]) < 2)
                                    throw Error(attr.where, "bad version '" + attr.arguments[0].text + "'");
                                std::copy(v, v + 4, a.version);
                            }
                            else if (name == "StringLiteral")
                            {
                                if (attr.arguments.size() != 2 || attr.arguments[0].kind != Literal::kString || attr.arguments[1].kind != Literal::kString)
                                    throw Error(attr.where, "StringLiteral takes a name and a text");
                                // Just the name must be unique; two names may stand for the same
                                // text.
                                if (!literalNames.insert(attr.arguments[0].text).second)
                                    throw Error(attr.where, "duplicate string literal '" + attr.arguments[0].text + "'");
                                m.literals.push_back({attr.arguments[0].text, attr.arguments[1].text});
                            }
                            else if (name == "GenericMethodInstance" || name == "GenericMethodReference")
                            {
                                // Three arguments are the minimum: the owner, the name and at
                                // least one type argument, as in
                                // GenericMethodInstance(typeof(Util), "Pick", typeof(int)).
                                if (attr.arguments.size() < 3 || attr.arguments[0].kind != Literal::kTypeOf || attr.arguments[1].kind != Literal::kString)
                                    throw Error(attr.where, name + " takes typeof(owner), a method name and typeof(...) per type argument");
                                const Sig* owner = Resolve(attr.arguments[0].type, nullptr, {}, {});
                                if (!owner->def) throw Error(attr.where, "'" + owner->display + "' cannot own methods");
                                std::vector<const Sig*> args;
                                for (size_t i = 2; i < attr.arguments.size(); ++i)
                                {
                                    if (attr.arguments[i].kind != Literal::kTypeOf) throw Error(attr.where, "type arguments are given as typeof(...)");
                                    args.push_back(Resolve(attr.arguments[i].type, nullptr, {}, {}));
                                    CheckClosed(args.back(), attr.where);
                                }
                                CheckClosed(owner, attr.where);
                                // The method itself is not looked up yet. BuildModel does that, so
                                // a wrong method name is reported there, with the location kept
                                // here.
                                m_GenericMethods.push_back({owner, attr.arguments[1].text, std::move(args), attr.where, name == "GenericMethodReference"});
                            }
                            else if (name == "GenericInstance")
                            {
                                if (attr.arguments.size() != 1 || attr.arguments[0].kind != Literal::kTypeOf)
                                    throw Error(attr.where, "GenericInstance takes one typeof(...)");
                                const Sig* s = Resolve(attr.arguments[0].type, nullptr, {}, {});
                                if (s->kind != Sig::kInst) throw Error(attr.where, "'" + s->display + "' is not a generic instance");
                                CheckClosed(s, attr.where);
                                if (s->arguments.size() != s->def->genericParameters.size())
                                    throw Error(attr.where, "wrong number of type arguments for '" + s->def->fullName + "'");
                                // Listing the same instance twice is harmless: the second one is
                                // dropped. The entry holds just its signature for now; BuildModel
                                // adds the name and the layout.
                                if (instances.insert(s->key).second)
                                {
                                    GenericInstanceInfo g;
                                    g.sig = s;
                                    m.genericInstances.push_back(g);
                                }
                            }
                        }
                    }
                m_FileUsings.clear();
            }

            // Goes into array elements and type arguments, so a parameter hidden deep inside, as
            // in List<T[]>, is found as well.
            void CheckClosed(const Sig* s, const Location& where)
            {
                if (s->kind == Sig::kVar || s->kind == Sig::kMVar) throw Error(where, "an instantiation must not name generic parameters");
                if (s->element) CheckClosed(s->element, where);
                for (const Sig* a : s->arguments) CheckClosed(a, where);
            }

            // ---- vtables -----------------------------------------------------------------
            std::string MethodKey(const MethodInfo& mi, const std::vector<const Sig*>& args)
            {
                // The text by which overrides, implementations and duplicates are matched.
                // Copy(int[], ref long) with int as T7 and long as T9 gives "Copy(T7[1],T9&,)0",
                // where the last digit counts the method's type parameters. args replaces the
                // parameters of the method's class, so that a base method can be compared as a
                // derived type sees it. The return type is left out.
                std::string key = mi.name + "(";
                for (const ParamInfo& p : mi.parameters)
                    key += Substitute(m, p.type, args)->key + (p.byRef ? "&" : "") + ",";
                return ByPosition(key) + ")" + std::to_string(mi.genericParameters.size());
            }

            // A method's own type parameters match an override's by position, not by record.
            std::string ByPosition(const std::string& key) const
            {
                // Copies the text and rewrites just the method parameters: if record 12 is the
                // first parameter of its method, "!!12" becomes "!!p0". Without this, an override
                // of a generic method would have other record numbers than its base and would not
                // match. Class parameters, with a single "!", are left for Substitute.
                std::string out;
                for (size_t i = 0; i < key.size();)
                {
                    if (key.compare(i, 2, "!!") == 0 && i + 2 < key.size() && std::isdigit(static_cast<unsigned char>(key[i + 2])))
                    {
                        size_t end = i + 2;
                        while (end < key.size() && std::isdigit(static_cast<unsigned char>(key[end]))) ++end;
                        out += "!!p" + std::to_string(m.genericParameters[std::stoul(key.substr(i + 2, end - i - 2))].position);
                        i = end;
                    }
                    else
                        out += key[i++];
                }
                return out;
            }

            // A plain type or a null gives an empty list, which Substitute takes to mean that
            // nothing has to be replaced.
            static std::vector<const Sig*> ArgsOf(const Sig* s) { return s && s->kind == Sig::kInst ? s->arguments : std::vector<const Sig*>{}; }

            // Builds the parent's table and those of the interfaces first by calling itself, so
            // the order of m.types does not matter. The flag is set before that, and a second call
            // returns at once.
            void BuildVTable(TypeInfo* t)
            {
                if (t->vtableDone) return;
                t->vtableDone = true;
                if (t->isInterface)
                {
                    // An interface numbers just its own virtual methods from 0. Methods of the
                    // interfaces it extends are not included; a class that implements it gets a
                    // separate block for each of those.
                    for (MethodInfo& mi : t->methods)
                        if (mi.flags & 0x40)
                        {
                            mi.slot = int(t->vtable.size());
                            t->vtable.push_back(&mi);
                        }
                    return;
                }
                // slot signatures seen from t
                std::vector<std::string> keys;
                // The parent's slots are copied with their numbers, which is what makes a base
                // slot number work on a derived object. keys runs in step with the table and holds
                // each slot's signature as t sees it.
                if (t->parent)
                {
                    TypeInfo* p = t->parent->def;
                    BuildVTable(p);
                    t->vtable = p->vtable;
                    // The parent's interfaces are rewritten in terms of t's arguments: with B<T> :
                    // I<T> and D : B<int>, the entry I<T> becomes I<int>. The pointer comparison
                    // further down would not find it otherwise.
                    for (auto& io : p->interfaceOffsets) t->interfaceOffsets.push_back({Substitute(m, io.first, ArgsOf(t->parent)), io.second});
                    keys = SlotKeys(p, ArgsOf(t->parent));
                }
                for (MethodInfo& mi : t->methods)
                {
                    // Explicit implementations are reached through interface slots alone, and a
                    // delegate's methods are supplied by the runtime, so neither gets a slot of
                    // its own here.
                    if (!(mi.flags & 0x40) || mi.explicitInterface || (mi.iflags & 0x3) == 0x3) continue;
                    uint32_t mods = mi.decl ? mi.decl->modifiers : 0;
                    // A finalizer overrides without the word being written. In System.Object there
                    // is no parent, so Finalize opens a new slot there.
                    bool isOverride = (mods & kOverride) || (mi.decl && mi.decl->kind == MemberDecl::kFinalizer && t->parent);
                    if (isOverride)
                    {
                        std::string key = MethodKey(mi, {});
                        // the overridden method's own slot, not an interface slot that also holds it
                        std::vector<bool> interfaceSlot(keys.size(), false);
                        // At this point the list holds just the blocks taken over from the parent.
                        // The second bound keeps the marks inside keys.
                        for (auto& io : t->interfaceOffsets)
                            for (size_t s = size_t(io.second); s < size_t(io.second) + io.first->def->vtable.size() && s < keys.size(); ++s)
                                interfaceSlot[s] = true;
                        int found = -1;
                        // Searches from the last slot back. If a class in between hid the method
                        // with a new virtual one of the same signature, both slots match, and the
                        // higher and more derived one is the one to override.
                        for (int s = int(keys.size()) - 1; s >= 0 && found < 0; --s)
                            if (!interfaceSlot[size_t(s)] && keys[size_t(s)] == key) found = s;
                        if (found < 0)
                        {
                            if (mi.decl && mi.decl->kind == MemberDecl::kFinalizer)
                                throw Error(mi.where, "no Finalize method in the base types of '" + t->fullName + "' to override");
                            throw Error(mi.where, "'" + mi.name + "' is marked override but no virtual method of the base types matches");
                        }
                        MethodInfo* old = t->vtable[size_t(found)];
                        if (old->flags & 0x20) throw Error(mi.where, "'" + mi.name + "' overrides a sealed method");
                        // The old method may also sit in interface slots taken over from the
                        // parent. Replacing each occurrence makes calls through the interface
                        // reach the override too.
                        for (MethodInfo*& slot : t->vtable)
                            if (slot == old) slot = &mi;
                        mi.slot = found;
                    }
                    else
                    {
                        // Also the path of a "new virtual" method: the base slot of the same
                        // signature is left alone, so calls through the base type keep reaching
                        // the base method.
                        mi.slot = int(t->vtable.size());
                        t->vtable.push_back(&mi);
                        keys.push_back(MethodKey(mi, {}));
                    }
                }
                // interfaces: declared ones and the interfaces they inherit
                std::vector<const Sig*> all;
                // Collects an interface and those it extends, each one once. The arguments are
                // carried along: I<int>, where I<T> extends J<T>, adds J<int>. The comparison by
                // pointer works because signatures are interned.
                std::function<void(const Sig*)> add = [&](const Sig* i) {
                    for (const Sig* s : all)
                        if (s == i) return;
                    all.push_back(i);
                    for (const Sig* b : i->def->interfaces) add(Substitute(m, b, ArgsOf(i)));
                };
                for (const Sig* i : t->interfaces) add(i);
                for (const Sig* i : all)
                {
                    // If the parent already implements the interface, its block is reused and
                    // filled again from t's point of view, so the offset stays the same in derived
                    // types.
                    int offset = -1;
                    for (auto& io : t->interfaceOffsets)
                        if (io.first == i) offset = io.second;
                    TypeInfo* idef = i->def;
                    BuildVTable(idef);
                    if (offset < 0)
                    {
                        // A new interface gets a block of slots at the end: with 5 slots so far
                        // and 3 interface methods, the offset is 5 and the slots are 5 to 7. The
                        // slots start as null and the loop below fills them all or throws.
                        offset = int(t->vtable.size());
                        t->interfaceOffsets.push_back({i, offset});
                        t->vtable.resize(t->vtable.size() + idef->vtable.size(), nullptr);
                        keys.resize(t->vtable.size());
                    }
                    for (size_t s = 0; s < idef->vtable.size(); ++s)
                    {
                        MethodInfo* im = idef->vtable[s];
                        // The interface method as this instance sees it. An explicit
                        // implementation is tried first and beats a public method of the same
                        // signature. Both comparisons cut off the name, because an explicit one
                        // carries the interface in its name.
                        std::string key = MethodKey(*im, ArgsOf(i));
                        MethodInfo* impl = nullptr;
                        for (MethodInfo& mi : t->methods)
                                if (!impl && mi.explicitInterface == i && mi.name == i->display + "." + im->name &&
                                    MethodKey(mi, {}).substr(mi.name.size()) == key.substr(im->name.size()))
                                    impl = &mi;
                        if (!impl) impl = FindImplicit(t, im->name, key.substr(im->name.size()));
                        if (!impl)
                        {
                            // An abstract class may leave a method open. The interface's own
                            // method then stands in the slot until a derived class that lists the
                            // interface again, or has its own match, fills it.
                            if (t->decl->modifiers & kAbstract) impl = im;
                            else
                                throw Error(t->decl->where, "'" + t->fullName + "' does not implement '" + i->display + "." + im->name + "'");
                        }
                        // an override further down replaces what the class slot held
                        if (impl->slot >= 0 && impl->owner != idef && size_t(impl->slot) < t->vtable.size() && t->vtable[size_t(impl->slot)])
                            impl = t->vtable[size_t(impl->slot)];
                        // impl->slot is a number in the class table, so it was looked up there
                        // just for methods of a class: an interface's own method counts its slot
                        // from the start of the interface, which would point at an unrelated entry
                        // here.
                        t->vtable[size_t(offset) + s] = impl;
                    }
                }
            }

            // Gives the signature of each slot of t with t's parameters replaced by args. An empty
            // slot gives an empty text, which matches no method, as a real key contains at least a
            // parenthesis.
            std::vector<std::string> SlotKeys(TypeInfo* t, const std::vector<const Sig*>& args)
            {
                std::vector<std::string> keys;
                std::vector<const Sig*> ctx = args;
                for (MethodInfo* mi : t->vtable)
                {
                    if (!mi) { keys.push_back(""); continue; }
                    // the method's own class arguments as seen from t
                    keys.push_back(MethodKey(*mi, ArgsFromAncestor(t, mi->owner, ctx)));
                }
                return keys;
            }

            // Follows the arguments from t up to ancestor. With Mid<T> : Base<T[]> and t = Mid
            // over int, the result for Base is int[]. If ancestor is not among the parents, as
            // with an interface, the result is empty and nothing gets replaced.
            std::vector<const Sig*> ArgsFromAncestor(TypeInfo* t, TypeInfo* ancestor, const std::vector<const Sig*>& args)
            {
                std::vector<const Sig*> ctx = args;
                for (TypeInfo* c = t; c && c != ancestor; c = c->parent ? c->parent->def : nullptr)
                {
                    if (!c->parent) return {};
                    std::vector<const Sig*> next = ArgsOf(c->parent);
                    for (const Sig*& s : next) s = Substitute(m, s, ctx);
                    ctx = next;
                }
                return ctx;
            }

            // Looks for a public instance method, starting at t and going up, so the nearest one
            // wins. It need not be virtual. signature is a MethodKey without its name, and the
            // candidates are compared as t sees them.
            MethodInfo* FindImplicit(TypeInfo* t, const std::string& name, const std::string& signature)
            {
                for (TypeInfo* c = t; c; c = c->parent ? c->parent->def : nullptr)
                {
                    std::vector<const Sig*> ctx = ArgsFromAncestor(t, c, {});
                    for (MethodInfo& mi : c->methods)
                        if (mi.name == name && !mi.explicitInterface && (mi.flags & 0x7) == 6 && !(mi.flags & 0x10) &&
                            MethodKey(mi, ctx).substr(name.size()) == signature)
                            return &mi;
                }
                return nullptr;
            }

            // ---- indices -------------------------------------------------------------------
            void AssignIndices()
            {
                // Methods and parameters are numbered type by type, so those of one type, and the
                // parameters of one method, lie next to each other. The tables keep the addresses
                // of the list elements, so no member may be added later.
                for (TypeInfo* t : m.types)
                    for (MethodInfo& mi : t->methods)
                    {
                        mi.index = int(m.methods.size());
                        m.methods.push_back(&mi);
                        // BuildMembers left the owner at -1, since the method had no index then.
                        if (mi.genericContainer >= 0) m.genericContainers[size_t(mi.genericContainer)].owner = mi.index;
                        // A delegate's Invoke gets a generated body that calls what the delegate is bound to.
                        bool delegateInvoke = t->isDelegate && (mi.name == "Invoke" || mi.name == "BeginInvoke" || mi.name == "EndInvoke");
                        // Abstract methods have no code. Those of generic types and generic
                        // methods have none of their own either: their code is made for each
                        // instance in genericCode. The runtime's methods are left out too, except
                        // for a delegate's three calls. An extern still counts as having code.
                        bool codeless = (mi.flags & 0x400) || ((mi.iflags & 0x3) == 0x3 && !delegateInvoke) ||
                                        !t->genericParameters.empty() || !mi.genericParameters.empty();
                        mi.hasCode = !codeless;
                        if (mi.hasCode)
                        {
                            // A separate count without gaps: it grows just for methods with code
                            // and so differs from mi.index as soon as one is skipped.
                            mi.methodPointerIndex = int(m.codeMethods.size());
                            m.codeMethods.push_back(&mi);
                        }
                        for (ParamInfo& p : mi.parameters)
                        {
                            p.index = int(m.parameters.size());
                            m.parameters.push_back(&p);
                        }
                    }
                for (TypeInfo* t : m.types)
                    for (FieldInfo& f : t->fields)
                    {
                        f.index = int(m.fields.size());
                        m.fields.push_back(&f);
                    }
            }

            // Held by reference, and the builder lives on after BuildModel returns, so the model
            // must live as long as functions such as Substitute are being called.
            Model& m;
        };

        // The way for the free functions to reach the interning of the current builder. Null until
        // BuildModel sets it; Substitute, Shared and ResolveTypeRef use it without a test.
        Builder* g_Builder = nullptr;
    }

    // Makes a valid C++ identifier from any text: "2D" becomes "_2D", "class" becomes "class_" and
    // an empty text becomes "_". Different texts can give the same result, as "A.B" and "A_B" do,
    // so callers that need unique names have to see to that themselves.
    std::string Sanitize(const std::string& text)
    {
        // Besides keywords, the list holds names that would clash in other ways, such as klass,
        // monitor, errno and assert.
        static const std::set<std::string> reserved = {"auto", "bool", "break", "case", "catch", "char", "class", "const", "continue",
            "default", "delete", "do", "double", "else", "enum", "explicit", "extern", "false", "float", "for", "friend", "goto", "if",
            "inline", "int", "long", "namespace", "new", "operator", "private", "protected", "public", "register", "return", "short",
            "signed", "sizeof", "static", "struct", "switch", "template", "this", "throw", "true", "try", "typedef", "typename",
            "union", "unsigned", "using", "virtual", "void", "volatile", "while", "and", "or", "not", "xor", "bitand", "bitor",
            "compl", "final", "override", "module", "import", "concept", "requires", "char8_t", "char16_t", "char32_t", "nullptr",
            "klass", "monitor", "errno", "assert", "alignas", "alignof", "decltype", "noexcept", "static_assert", "thread_local"};
        std::string out;
        for (char c : text) out += std::isalnum(uint8_t(c)) ? c : '_';
        if (out.empty() || std::isdigit(uint8_t(out[0]))) out.insert(out.begin(), '_');
        // Tested last, on the finished text, because replacing characters could itself produce a
        // reserved word.
        if (reserved.count(out)) out += "_";
        return out;
    }

    // An enum gives 0x11 here, not the code of its underlying type, and an instance gives 0x15
    // whether it is a class or a struct. Callers that care, such as SizeAndAlign, look further.
    uint8_t ElementTypeOf(const Sig* sig)
    {
        switch (sig->kind)
        {
        case Sig::kDef: return sig->def->elementType;
        case Sig::kVar: return 0x13;
        case Sig::kMVar: return 0x1E;
        case Sig::kSzArray: return 0x1D;
        case Sig::kArray: return 0x14;
        case Sig::kInst: return 0x15;
        }
        return 0;
    }

    namespace
    {
        // Strings cross as UTF-8 copies; other fields must already be native (no references inside).
        bool NeedsMarshalling(const TypeInfo* t)
        {
            // Just non-generic structs with the sequential layout bit qualify; enums are value
            // types as well and are sorted out by name.
            if (!t->isValueType || t->isEnum || !t->genericParameters.empty() || (t->attrs & 0x18) != 0x8) return false;
            bool anyString = false;
            for (const FieldInfo& f : t->fields)
            {
                // Static fields and constants are not part of the value that crosses.
                if (f.isStatic || f.isLiteral) continue;
                const Sig* s = f.type;
                if (s->kind == Sig::kDef && s->def->fullName == "System.String") { anyString = true; continue; }
                // One other reference, array or generic instance rules out the whole struct. { int
                // a; string b; } qualifies, { string s; object o; } does not, and { int a; } does
                // not because there is nothing to convert.
                if (IsReference(s) || s->kind != Sig::kDef) return false;
                // A struct inside the struct is copied as it is, so it must not contain
                // references, not even strings.
                if (s->def->isValueType && !s->def->isEnum && s->def->elementType == 0x11)
                    for (const FieldInfo& inner : s->def->fields)
                        if (!inner.isStatic && (IsReference(inner.type) || inner.type->kind != Sig::kDef)) return false;
            }
            return anyString;
        }
    }

    // The number is the count of qualifying types that come earlier in model.types: if types 3, 7
    // and 9 qualify, type 7 gets 1. It is worked out anew on each call, so it stays the same just
    // as long as the order of the types does. A type that does not qualify gives -1.
    int MarshalIndexOf(const Model& model, const TypeInfo* type)
    {
        if (!NeedsMarshalling(type)) return -1;
        int index = 0;
        for (const TypeInfo* t : model.types)
        {
            if (t == type) return index;
            if (NeedsMarshalling(t)) ++index;
        }
        return -1;
    }

    // A type parameter gives false, although it may stand for a reference. Callers to whom that
    // matters test kVar and kMVar themselves, as Shared and PlatformInvokeOf do.
    bool IsReference(const Sig* sig)
    {
        switch (sig->kind)
        {
        // Goes by element code as well as by isValueType, so void, the numbers, the native
        // integers and TypedReference are not references however they were declared. String, 0x0E,
        // and Object, 0x1C, lie outside the excluded codes.
        case Sig::kDef: return !sig->def->isValueType && sig->def->elementType != 0x01 && sig->def->elementType != 0x18 &&
                               sig->def->elementType != 0x19 && !(sig->def->elementType >= 0x02 && sig->def->elementType <= 0x0D) &&
                               sig->def->elementType != 0x16;
        case Sig::kInst: return !sig->def->isValueType;
        case Sig::kSzArray:
        case Sig::kArray: return true;
        default: return false;
        }
    }

    // Replaces class parameters from args and method parameters from methodArgs, by position. With
    // args {int} and methodArgs {string}, Map<T, M[]> becomes Map<int, string[]>. New signatures
    // are interned, so the result can be compared by pointer.
    const Sig* Substitute(Model& model, const Sig* sig, const std::vector<const Sig*>& args, const std::vector<const Sig*>& methodArgs)
    {
        // With nothing to replace, the same pointer comes back. An empty list thus means "leave
        // open", not "no parameters allowed".
        if (args.empty() && methodArgs.empty()) return sig;
        switch (sig->kind)
        {
        case Sig::kVar:
            // A position past the end of the list leaves the parameter as it is, so replacing
            // class and method parameters can be done in separate steps.
            return size_t(sig->position) < args.size() ? args[size_t(sig->position)] : sig;
        case Sig::kMVar:
            return size_t(sig->position) < methodArgs.size() ? methodArgs[size_t(sig->position)] : sig;
        case Sig::kSzArray:
        case Sig::kArray:
            return g_Builder->ArraySig(Substitute(model, sig->element, args, methodArgs), sig->rank);
        case Sig::kInst:
        {
            std::vector<const Sig*> a;
            for (const Sig* s : sig->arguments) a.push_back(Substitute(model, s, args, methodArgs));
            return g_Builder->InstSig(sig->def, std::move(a));
        }
        default: return sig;
        }
    }

    // The signature of a method as one instance sees it. byRef runs in step with parameters,
    // because the types do not say themselves that they are passed by reference.
    Signature SignatureOf(Model& model, const MethodInfo& method, const std::vector<const Sig*>& classArgs, const std::vector<const Sig*>& methodArgs)
    {
        Signature s;
        s.isStatic = method.flags & 0x10;
        s.returnType = Substitute(model, method.returnType, classArgs, methodArgs);
        for (const ParamInfo& p : method.parameters)
        {
            s.parameters.push_back(Substitute(model, p.type, classArgs, methodArgs));
            s.byRef.push_back(p.byRef);
        }
        s.where = method.where;
        return s;
    }

    namespace
    {
        // Size and alignment of a field by the runtime's own rule (FieldPlacement.h); structures take
        // their own layout.
        FieldPlacement::SizeAndAlignment SizeAndAlign(Model& model, const Sig* sig, const Location& where)
        {
            // An enum field is sized like its underlying type, so its own code, 0x11, is replaced
            // before the test for structs.
            uint8_t e = ElementTypeOf(sig);
            if (sig->kind == Sig::kDef && sig->def->isEnum) e = ElementTypeOf(sig->def->underlying);
            if ((e == 0x11 || e == 0x16 || e == 0x15) && sig->def->isValueType)
            {
                TypeInfo* t = sig->def;
                // State 1 means the layout of that struct is being worked out further up the call
                // chain, so it contains itself through its fields. The error points at the field
                // that closes the circle.
                if (t->layoutState == 1 && sig->kind == Sig::kDef) throw Error(where, "struct '" + t->fullName + "' contains itself");
                Layout l = LayoutOf(model, t, sig->kind == Sig::kInst ? sig->arguments : std::vector<const Sig*>{});
                // Layouts count the object header, but a struct stored in a field has none. If the
                // header were 16 bytes, a struct with two ints would have an instanceSize of 24
                // and take up 8 here.
                return {l.instanceSize - FieldPlacement::kObjectHeaderSize, l.minAlign};
            }
            return FieldPlacement::OfElementType(e, false);
        }
    }

    // Places the fields after those of the parent and works out the static areas. Without
    // arguments the result is stored in the type and reused; with arguments it is computed on each
    // call. layoutState goes from 0 over 1, in progress, to 2, instance part known.
    Layout LayoutOf(Model& model, TypeInfo* t, const std::vector<const Sig*>& args)
    {
        bool plain = args.empty();
        if (plain && t->layoutState == 2) return t->layout;
        if (plain && t->layoutState == 1) throw Error(t->decl->where, "struct '" + t->fullName + "' contains itself");
        if (plain) t->layoutState = 1;
        Layout l;
        int actual = FieldPlacement::kObjectHeaderSize, align = 8;
        if (t->parent)
        {
            // The parent's arguments may name t's parameters, so they are replaced first: D<T> :
            // B<T[]> laid out over int needs the layout of B over int[].
            Layout p = LayoutOf(model, t->parent->def, t->parent->kind == Sig::kInst ? [&] {
                std::vector<const Sig*> a;
                for (const Sig* s : t->parent->arguments) a.push_back(Substitute(model, s, args));
                return a;
            }() : std::vector<const Sig*>{});
            // The fields go on from the parent's actualSize, not from its instanceSize. A value
            // type restarts its alignment at 1, so that just its own fields decide it and not
            // those of System.ValueType.
            actual = p.actualSize;
            align = t->isValueType ? 1 : p.minAlign;
        }
        // Instance fields first: a static field may hold the type itself, whose layout must then be known.
        auto place = [&](int32_t start, int32_t startAlign, bool isStatic, bool threadStatic, std::vector<int>& offsets) {
            std::vector<FieldPlacement::SizeAndAlignment> list;
            std::vector<size_t> members;
            for (size_t i = 0; i < t->fields.size(); ++i)
            {
                FieldInfo& f = t->fields[i];
                // Picks one of three groups: instance, static or thread-static. Constants belong
                // to none, and the thread-static mark is looked at just for static fields.
                if (f.isStatic != isStatic || f.isLiteral || (isStatic && f.isThreadStatic != threadStatic)) continue;
                // The enum's value field has no declaration, so its errors are reported at the
                // type.
                list.push_back(SizeAndAlign(model, Substitute(model, f.type, args), f.decl ? f.decl->where : t->decl->where));
                members.push_back(i);
            }
            std::vector<int32_t> placed(list.size());
            FieldPlacement::Result r = FieldPlacement::PlaceFields(start, startAlign, list.data(), list.size(), placed.data());
            // list holds the chosen fields alone, so members leads back to their numbers in
            // t->fields, which is how offsets is indexed. A thread-static field gets -1 as its
            // offset; of that group just the total size is kept.
            for (size_t k = 0; k < members.size(); ++k) offsets[members[k]] = threadStatic ? -1 : placed[k];
            return std::make_pair(r, !members.empty());
        };
        // Constants are never placed and keep offset 0.
        l.offsets.assign(t->fields.size(), 0);
        auto [instance, anyInstance] = place(actual, align, false, false, l.offsets);
        l.actualSize = instance.actualSize;
        l.minAlign = instance.alignment;
        l.instanceSize = instance.size;
        // For a struct with nothing but static fields or constants. A struct without any fields
        // does not come here and keeps the size that PlaceFields returned.
        if (t->isValueType && !t->fields.empty() && !anyInstance) l.actualSize = l.instanceSize = FieldPlacement::kStaticOnlyValueTypeSize;
        if (plain)
        {
            // The instance part is published before the static fields are placed. For "struct Vec
            // { static Vec zero; float x; }" the static field needs the size of Vec itself, and
            // with the state still at 1 it would be reported as containing itself.
            t->layout = l;
            t->layoutState = 2;
        }
        // Static areas are separate blocks without a header, so both start at 0 with alignment 1.
        l.staticSize = place(0, 1, true, false, l.offsets).first.size;
        l.threadStaticSize = place(0, 1, true, true, l.offsets).first.size;
        // Stored a second time, because the copy made above lacks the static sizes and offsets.
        if (plain) t->layout = l;
        return l;
    }

    // Gives the C++ spelling of a value of this type: int gives int32_t, an enum over byte gives
    // uint8_t, string gives System_String*. Interfaces, arrays and type parameters have no struct
    // of their own and use a general pointer. The names of instances are filled in by BuildModel,
    // which must have run first.
    std::string CxxValueType(const Model& model, const Sig* sig)
    {
        switch (sig->kind)
        {
        case Sig::kDef:
        {
            TypeInfo* t = sig->def;
            if (t->isEnum) return CxxValueType(model, t->underlying);
            // String and Object have a row without a C++ spelling, so they go on and end as a
            // pointer to their own struct.
            if (const Primitive* p = PrimitiveByElement(t->elementType))
                if (p->cxx) return p->cxx;
            if (t->isInterface) return "KovraObject*";
            if (t->isValueType) return t->cxxName;
            return t->cxxName + "*";
        }
        case Sig::kSzArray:
        case Sig::kArray: return "KovraArray*";
        case Sig::kInst:
            // Finds the instance by pointer, so it must be the exact one that was listed. A class
            // instance that is not listed can still be passed as a general object, but a struct
            // cannot, as its size would be unknown.
            for (const GenericInstanceInfo& g : model.genericInstances)
                if (g.sig == sig) return sig->def->isValueType ? g.cxxName : sig->def->isInterface ? "KovraObject*" : g.cxxName + "*";
            if (sig->def->isValueType) return "";  // the caller reports the missing instantiation
            return "KovraObject*";
        default: return "KovraObject*";
        }
    }

    // A by-reference value adds one more pointer, so "ref string" becomes System_String** and "ref
    // int" becomes int32_t*.
    std::string CxxFieldType(const Model& model, const Sig* sig, bool byRef)
    {
        std::string t = CxxValueType(model, sig);
        return byRef ? t + "*" : t;
    }

    namespace
    {
        // The form under which instances share code. References and type parameters turn into
        // System.Object, plain value types stay, and a generic struct keeps its definition and
        // shares its arguments: Pair<string,int> becomes Pair<object,int>.
        const Sig* Shared(Model& model, const Sig* s)
        {
            if (IsReference(s) || s->kind == Sig::kVar || s->kind == Sig::kMVar)
                return g_Builder->DefSig(model.Find("System.Object"));
            if (s->kind == Sig::kInst)
            {
                std::vector<const Sig*> args;
                for (const Sig* a : s->arguments) args.push_back(Shared(model, a));
                return g_Builder->InstSig(s->def, std::move(args));
            }
            return s;
        }

        // SharedInstance uses this on the arguments alone. Calling Shared on a class instance
        // itself would turn the whole instance into System.Object and lose its definition.
        std::vector<const Sig*> SharedList(Model& model, const std::vector<const Sig*>& list)
        {
            std::vector<const Sig*> out;
            for (const Sig* s : list) out.push_back(Shared(model, s));
            return out;
        }

        // A class instance whose code is shared: its arguments in their shared form.
        const Sig* SharedInstance(Model& model, const Sig* s) { return g_Builder->InstSig(s->def, SharedList(model, s->arguments)); }

        std::string CxxArgs(const std::vector<const Sig*>& args)
        {
            std::string out;
            for (const Sig* a : args)
            {
                std::string d = a->display;
                // Looks for the last dot before the type arguments, so "N.Box`1<System.Int32>" is
                // cut to "Box`1<System.Int32>" and not to "Int32>". The result may still hold
                // characters that C++ does not allow; the callers replace them.
                size_t dot = d.find('<') == std::string::npos ? d.rfind('.') : d.rfind('.', d.find('<'));
                // Appended piece by piece: "_" + a temporary trips GCC's -Wrestrict at -O3.
                out += '_';
                out += dot == std::string::npos ? d : d.substr(dot + 1);
            }
            return out;
        }

        // Registers the code of one method for one instance, both in shared form. A null
        // classInstance means that the owner is not generic. Asking again for the same method and
        // arguments does nothing, so several directives may lead to the same code.
        void AddGenericCode(Model& model, MethodInfo* m, const Sig* classInstance, std::vector<const Sig*> methodArgs, const std::string& instanceName)
        {
            for (const GenericCodeInfo& g : model.genericCode)
                if (g.method == m && g.classInstance == classInstance && g.methodArguments == methodArgs) return;
            GenericCodeInfo g;
            g.method = m;
            g.classInstance = classInstance;
            g.methodArguments = std::move(methodArgs);
            // Reads the arguments from g, because methodArgs was moved from in the line above.
            g.signature = SignatureOf(model, *m, classInstance ? classInstance->arguments : std::vector<const Sig*>{}, g.methodArguments);
            std::string name = instanceName + "_" + GenericMethodStem(*m) + CxxArgs(g.methodArguments);
            g.display = (classInstance ? classInstance->display : m->owner->fullName) + "::" + m->name;
            if (!g.methodArguments.empty())
            {
                g.display += "<";
                for (size_t i = 0; i < g.methodArguments.size(); ++i) g.display += (i ? "," : "") + g.methodArguments[i]->display;
                g.display += ">";
            }
            for (char& c : name)
                if (!std::isalnum(uint8_t(c))) c = '_';
            g.cxxName = Sanitize(name);
            // overloads of the same instance get their parameter types too
            for (const GenericCodeInfo& other : model.genericCode)
                if (other.cxxName == g.cxxName)
                {
                    // The first overload keeps the short name and the later ones are extended: a
                    // second Box_Add with an int parameter becomes Box_Add_Int32. CxxArgs puts an
                    // underscore in front, which is cut off so that Sanitize does not see it.
                    for (const Sig* p : g.signature.parameters) g.cxxName += "_" + Sanitize(CxxArgs({p}).substr(1));
                    break;
                }
            model.genericCode.push_back(std::move(g));
        }

        // "N.Box`1<System.Int32>" becomes N_Box_1_System_Int32; the underscore left by the closing
        // bracket is removed. BuildModel names the listed instances by the same steps, so a change
        // has to be made in both places.
        std::string InstanceCxxName(const Sig* s)
        {
            std::string name = s->display;
            for (char& c : name)
                if (!std::isalnum(uint8_t(c))) c = '_';
            while (!name.empty() && name.back() == '_') name.pop_back();
            return Sanitize(name);
        }

        void BuildGenericCode(Model& model, const std::vector<std::pair<const Sig*, const Literal*>>& methodInstances)
        {
            // Listed class instances: their shared forms get layouts and code for every method with a body.
            size_t listed = model.genericInstances.size();
            for (size_t i = 0; i < listed; ++i)
            {
                const Sig* shared = SharedInstance(model, model.genericInstances[i].sig);
                bool known = false;
                for (const GenericInstanceInfo& g : model.genericInstances) known |= g.sig == shared;
                if (!known)
                {
                    GenericInstanceInfo g;
                    g.sig = shared;
                    model.genericInstances.push_back(g);
                }
            }
            for (size_t i = 0; i < model.genericInstances.size(); ++i)
            {
                const Sig* inst = model.genericInstances[i].sig;
                // Code belongs to the shared form alone. Box<string> is skipped in favour of
                // Box<object>, while Box<int> is its own shared form and gets code directly.
                if (SharedInstance(model, inst) != inst || inst->def->isInterface) continue;
                for (MethodInfo& m : inst->def->methods)
                {
                    // A delegate's Invoke is runtime-implemented but gets a generated body.
                    const bool delegateInvoke = inst->def->isDelegate && m.name == "Invoke";
                    // Abstract, extern and runtime-supplied methods have no body to write. Methods
                    // with type parameters of their own are left out as well, since their
                    // arguments are known just from a directive.
                    if (!(m.flags & 0x400) && ((m.iflags & 0x3) != 0x3 || delegateInvoke) && m.genericParameters.empty() && !m.isInternalCall)
                        AddGenericCode(model, &m, inst, {}, InstanceCxxName(inst));
                }
            }
            (void)methodInstances;
        }
    }

    // Runs the builder, then names the instances, lays them out and lists the generic code.
    // Functions that resolve or substitute types work just after this has been called.
    void BuildModel(Model& model)
    {
        // Static, so that the builder outlives this call. A second call replaces it, and g_Builder
        // then points at the new one with its new model.
        static std::unique_ptr<Builder> builder;
        builder = std::make_unique<Builder>(model);
        // Set before Run, because Run already reaches Substitute through MethodKey and LayoutOf.
        g_Builder = builder.get();
        builder->Run();
        // names of the listed instances
        for (GenericInstanceInfo& g : model.genericInstances)
        {
            std::string name = g.sig->display;
            for (char& c : name)
                if (!std::isalnum(uint8_t(c))) c = '_';
            while (!name.empty() && name.back() == '_') name.pop_back();
            g.cxxName = Sanitize(name);
            g.layout = LayoutOf(model, g.sig->def, g.sig->arguments);
        }
        // Appends the shared forms without name or layout. The loop after it recognises them by
        // the empty cxxName and fills in both.
        BuildGenericCode(model, {});
        for (GenericInstanceInfo& g : model.genericInstances)
            if (g.cxxName.empty())
            {
                g.cxxName = InstanceCxxName(g.sig);
                g.layout = LayoutOf(model, g.sig->def, g.sig->arguments);
            }
        for (const auto& [owner, name, args, where, referenceOnly] : builder->GenericMethodDirectives())
        {
            TypeInfo* def = owner->def;
            // The name may be the plain method name, which can match several overloads, or one
            // overload's name with its suffix.
            const std::vector<const MethodInfo*> matches = FindGenericMethods(def, name, args.size());
            if (matches.empty()) throw Error(where, "'" + def->fullName + "' has no generic method '" + name + "' with " + std::to_string(args.size()) + " type arguments");
            // A generic owner must be given with its arguments, or the types in the method's
            // signature would stay open.
            if (!def->genericParameters.empty() && owner->kind != Sig::kInst) throw Error(where, "name the instance of '" + def->fullName + "' that owns the method");
            // A reference names one instance; code is made for every overload the name picks.
            if (referenceOnly && matches.size() > 1)
                throw Error(where, "'" + name + "' is overloaded: name one overload with its parameter suffix, as '" + GenericMethodStem(*matches[0]) + "'");
            for (const MethodInfo* match : matches)
            {
                // The methods belong to the non-const model; the const comes just from
                // FindGenericMethods. The code lists keep a pointer that can be written through.
                MethodInfo* found = const_cast<MethodInfo*>(match);
                if (referenceOnly)
                {
                    // The exact instance, as a call site names it; the runtime finds its code, or none.
                    MethodReferenceInfo r;
                    r.method = found;
                    r.classInstance = owner->kind == Sig::kInst ? owner : nullptr;
                    // The arguments stay exactly as written. Code for the same method would be
                    // listed with its shared form instead, where string has become object.
                    r.methodArguments = args;
                    std::string cxx = (r.classInstance ? InstanceCxxName(r.classInstance) : def->cxxName) + "_" + GenericMethodStem(*found) + CxxArgs(args);
                    for (char& c : cxx)
                        if (!std::isalnum(uint8_t(c))) c = '_';
                    r.cxxName = Sanitize(cxx);
                    // Code and a reference with the same C++ name would be declared twice in the
                    // output, so the reference is refused.
                    for (const GenericCodeInfo& g : model.genericCode)
                        if (g.cxxName == r.cxxName) throw Error(where, "'" + r.cxxName + "' has code: list it as GenericMethodInstance only");
                    model.methodReferences.push_back(std::move(r));
                    continue;
                }
                if (found->flags & 0x400) throw Error(where, "'" + name + "' is abstract: list the overriding methods");
                // Owner and arguments are brought to their shared form first, so directives for
                // string and for another class end in one entry, which AddGenericCode keeps once.
                const Sig* classInstance = owner->kind == Sig::kInst ? SharedInstance(model, owner) : nullptr;
                AddGenericCode(model, found, classInstance, SharedList(model, args),
                               classInstance ? InstanceCxxName(classInstance) : def->cxxName);
            }
        }
    }

    // Returns the methods with that many type parameters that match by plain name. Just when there
    // are none is the name read as one with a suffix, so a method really called Pick_Int32 comes
    // before the int overload of Pick.
    std::vector<const MethodInfo*> FindGenericMethods(const TypeInfo* type, const std::string& name, size_t typeArguments)
    {
        std::vector<const MethodInfo*> byName, bySuffix;
        for (const MethodInfo& m : type->methods)
        {
            if (m.genericParameters.size() != typeArguments) continue;
            if (m.name == name) byName.push_back(&m);
            if (Sanitize(m.name) + OverloadSuffix(m) == name) bySuffix.push_back(&m);
        }
        return byName.empty() ? bySuffix : byName;
    }

    // A generic method gets its suffix just when another one has the same name and the same number
    // of type parameters. The count includes the method itself, so 1 means it stands alone. Adding
    // an overload therefore changes the generated name of the existing one.
    std::string GenericMethodStem(const MethodInfo& method)
    {
        if (method.genericParameters.empty()) return method.name;
        int overloads = 0;
        for (const MethodInfo& m : method.owner->methods)
            if (m.name == method.name && m.genericParameters.size() == method.genericParameters.size()) ++overloads;
        return overloads < 2 ? method.name : Sanitize(method.name) + OverloadSuffix(method);
    }

    // Built from the short parameter types: (int, ref string) gives "_Int32_String_ref" and an
    // empty list gives "_0". Users write this text in directives, so changing its form breaks
    // existing declarations.
    std::string OverloadSuffix(const MethodInfo& method)
    {
        std::string suffix;
        for (const ParamInfo& p : method.parameters)
        {
            std::string d = p.type->display;
            size_t dot = d.find('<') == std::string::npos ? d.rfind('.') : d.rfind('.', d.find('<'));
            suffix += '_';
            suffix += Sanitize(dot == std::string::npos ? d : d.substr(dot + 1));
            if (p.byRef)
                suffix += "_ref";
        }
        if (method.parameters.empty()) suffix += "_0";
        return suffix;
    }

    // For use after BuildModel. Throws if the type is unknown. With a null scope no usings apply,
    // so the name has to be written in full.
    const Sig* ResolveTypeRef(Model& model, const TypeRef& ref, TypeInfo* scope)
    {
        (void)model;
        return g_Builder->Resolve(ref, scope, {}, {});
    }

    const Sig* ResolveTypeRefIn(Model& model, const TypeRef& ref, TypeInfo* scope, const MethodInfo* method)
    {
        (void)model;
        // A delegate's constructor has no declaration and so no type parameters to offer; the type
        // is then resolved from the scope alone.
        if (!method || !method->decl) return g_Builder->Resolve(ref, scope, {}, {});
        return g_Builder->Resolve(ref, scope, method->decl->genericParameters, method->genericParameters);
    }

    // Of a delegate's methods just Invoke can appear in genericCode, as generic delegates get no
    // BeginInvoke or EndInvoke.
    bool IsGeneratedGenericCode(const GenericCodeInfo& g) { return g.method->owner->isDelegate && g.method->name == "Invoke"; }

    bool IsDllImport(const std::string& name)
    {
        // The name is compared as it was written, without looking at the usings, so each accepted
        // spelling has to stand in this list.
        for (const char* n : {"DllImport", "DllImportAttribute", "System.Runtime.InteropServices.DllImport",
                              "System.Runtime.InteropServices.DllImportAttribute"})
            if (name == n) return true;
        return false;
    }

    bool IsStructFormMarker(const std::string& name) { return name == "StructForm" || name == "StructFormAttribute"; }

    bool IsGeneratorAttribute(const std::string& name)
    {
        return name == "ContextType" || name == "ContextClass" || name == "ContextMethod";
    }
}
