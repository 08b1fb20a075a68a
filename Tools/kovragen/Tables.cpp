// Index assignment shared by the metadata file and the generated code, and the metadata file writer.
#include "Tools/kovragen/Writers.h"
#include "libkovra/metadata/MetadataFormat.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <set>

namespace kovragen
{
    // Returns the index of a type usage, appending it on first request. Signature, attribute bits
    // and by-ref flag together identify a usage, so a type used as a plain return type and as a
    // field with attribute bits gets two entries. Indexes are positions in model.typeUsages, and
    // this function only appends, so an index handed out earlier stays valid.
    int UsageOf(Model& model, const Sig* sig, uint16_t attrs, bool byRef)
    {
        // A plain usage has the key "X|0" and its by-ref form "X|0&", where X is the signature
        // key. WriteMetadata looks up plain usages by building "X|0" itself, so the two spellings
        // must change together.
        std::string key = sig->key + "|" + std::to_string(attrs) + (byRef ? "&" : "");
        auto it = model.typeUsageIndex.find(key);
        if (it != model.typeUsageIndex.end()) return it->second;
        // inner types first, so the registration can point at them
        if (sig->element) UsageOf(model, sig->element, 0, false);
        // Arguments are registered plain: attributes and by-ref belong to the outer use, not to
        // the types inside it.
        for (const Sig* a : sig->arguments) UsageOf(model, a, 0, false);
        // An instance first met with attributes or by reference registers its plain form too. That
        // nested call is the one that reaches the argument-list step below, so the list is
        // recorded whichever form comes first.
        if (sig->kind == Sig::kInst && (attrs || byRef)) UsageOf(model, sig, 0, false);
        // Taken after the recursive calls, because they append too. Read any earlier, the index
        // would name an inner type's entry.
        int index = int(model.typeUsages.size());
        model.typeUsages.push_back({sig, attrs, byRef});
        model.typeUsageIndex[key] = index;
        if (sig->kind == Sig::kInst && !attrs && !byRef)
        {
            // Lists are compared by their Sig pointers, so two lists are equal only when they hold
            // the same Sig objects in the same order.
            bool found = false;
            for (const auto& list : model.argumentLists)
                if (list == sig->arguments) found = true;
            if (!found) model.argumentLists.push_back(sig->arguments);
        }
        return index;
    }

    // Builds a name of the form "Ns.Type::Method(A,B&)": the full type name, the method name and
    // the displayed parameter types, with "&" after those passed by reference. The return type is
    // not part of it.
    std::string InternalCallName(const MethodInfo& method)
    {
        std::string name = method.owner->fullName + "::" + method.name + "(";
        for (size_t i = 0; i < method.parameters.size(); ++i)
            name += (i ? "," : "") + method.parameters[i].type->display + (method.parameters[i].byRef ? "&" : "");
        return name + ")";
    }

    // Describes how a method is called, as text. AssignTables uses it as a map key, so methods
    // with equal text share one invoker. A static method that returns a reference and takes a
    // reference and a by-ref value gives "static void*(void*,void*)".
    std::string InvokerShape(const Model& model, const Signature& signature)
    {
        auto kind = [&](const Sig* s, bool byRef) -> std::string {
            // By-ref is tested first, so a by-ref value type collapses to a pointer and never
            // needs a C++ value type name.
            if (byRef || IsReference(s)) return "void*";
            if (s->kind == Sig::kVar || s->kind == Sig::kMVar) return "void*";
            std::string t = CxxValueType(model, s);
            // The error carries the signature's source position, since this type may be reached
            // through code that never names it directly.
            if (t.empty()) throw Error(signature.where, "the generic value type '" + s->display + "' is used but not listed as a GenericInstance");
            return t;
        };
        std::string shape = signature.isStatic ? "static " : "instance ";
        shape += kind(signature.returnType, false) + "(";
        for (size_t i = 0; i < signature.parameters.size(); ++i)
        {
            if (i != 0)
                shape += ',';
            shape += kind(signature.parameters[i], signature.byRef[i]);
        }
        return shape + ")";
    }

    // Finds or appends a list of type arguments and returns its position in model.argumentLists.
    int ArgumentListOf(Model& model, const std::vector<const Sig*>& arguments)
    {
        // Registering the arguments comes before the search because UsageOf can append argument
        // lists of its own when an argument is itself a generic instance. The position is worked
        // out only after that.
        for (const Sig* a : arguments) UsageOf(model, a, 0, false);
        for (size_t i = 0; i < model.argumentLists.size(); ++i)
            if (model.argumentLists[i] == arguments) return int(i);
        model.argumentLists.push_back(arguments);
        return int(model.argumentLists.size()) - 1;
    }

    namespace
    {
        // Resolves a set of declared attributes to their classes and constructors and stores them
        // as one group. Returns the group's index, or 0 when nothing remains after the skipped
        // names. The scope is used to resolve typeof arguments and is null for assembly
        // attributes.
        int AttributeIndex(Model& model, const std::vector<const AttributeDecl*>& attrs, TypeInfo* scope)
        {
            std::vector<AttributeUse> uses;
            for (const AttributeDecl* ap : attrs)
            {
                const AttributeDecl& a = *ap;
                std::string n = a.type.name;
                // The names skipped from here on are dropped before the class lookup, so a source
                // may use them without any class of that name being declared.
                if (n == "ThreadStatic" || n == "ThreadStaticAttribute" || n == "System.ThreadStatic") continue;
                if (n == "AssemblyVersion" || n == "StringLiteral" || n == "GenericInstance" || n == "GenericMethodInstance") continue;
                if (IsGeneratorAttribute(n) || IsStructFormMarker(n) || n == "GenericMethodReference" || n == "InlineAccessor") continue;
                if (IsDllImport(n)) continue;  // kept in the method's flags and its wrapper, not as an attribute object
                TypeInfo* type = nullptr;
                // The suffixed name is tried first, so [Foo] picks FooAttribute even when a class
                // named Foo exists as well.
                for (const std::string& candidate : {n + "Attribute", n})
                {
                    for (auto& [full, t] : model.typesByName)
                    {
                        // Compares the end of the full name and requires a dot before it: "Bar"
                        // matches "Ns.Bar" but not "Ns.FooBar".
                        std::string tail = full.size() >= candidate.size() ? full.substr(full.size() - candidate.size()) : "";
                        if (tail == candidate && (full.size() == candidate.size() || full[full.size() - candidate.size() - 1] == '.'))
                        {
                            type = t;
                            break;
                        }
                    }
                    if (type) break;
                }
                // A core library without the params marker still takes params arrays.
                if (!type && a.type.name == "System.ParamArrayAttribute") continue;
                if (!type) throw Error(a.where, "unknown attribute '" + n + "'");
                // A typeof argument needs a type usage of its own. It is remembered by the address
                // of its literal, so the declaration must stay where it is for as long as the map
                // is read.
                auto noteTypeOf = [&](const Literal& l) {
                    if (l.kind == Literal::kTypeOf) model.typeOfUsages[&l] = UsageOf(model, ResolveTypeRef(model, l.type, scope), 0, false);
                };
                for (const Literal& l : a.arguments) noteTypeOf(l);
                for (const auto& nv : a.named) noteTypeOf(nv.second);
                MethodInfo* ctor = nullptr;
                // The constructor is chosen by its number of positional arguments; named arguments
                // do not count towards it.
                for (MethodInfo& mi : type->methods)
                    if (mi.name == ".ctor" && mi.parameters.size() == a.arguments.size()) ctor = &mi;
                if (!ctor) throw Error(a.where, "'" + type->fullName + "' has no constructor taking " + std::to_string(a.arguments.size()) + " arguments");
                uses.push_back({&a, type, ctor});
            }
            if (uses.empty()) return 0;
            // The empty first group keeps index 0 free, so the first real group gets index 1.
            if (model.attributes.empty()) model.attributes.emplace_back();  // index 0 means none
            model.attributes.push_back(std::move(uses));
            return int(model.attributes.size()) - 1;
        }

        // Collects addresses, not copies. The resulting group keeps pointing at the declarations,
        // so the vector passed in must neither move nor go away while the model is in use.
        int AttributeIndex(Model& model, const std::vector<AttributeDecl>& attrs, TypeInfo* scope)
        {
            std::vector<const AttributeDecl*> list;
            for (const AttributeDecl& a : attrs) list.push_back(&a);
            return AttributeIndex(model, list, scope);
        }

        // Follows constants that name other constants until a literal is reached. With A = B and B
        // = 3, asking for A returns B's literal 3. The result points into the argument or into a
        // field's value, so it lives only as long as they do.
        const Literal* NamedConstant(Model& model, const Literal& l, const Sig*& type)
        {
            const Literal* v = &l;
            // Constants that name each other in a circle would never end, so the walk stops after
            // 16 steps. What is returned then is still a name, which EncodeConstant rejects for
            // each element type.
            for (int guard = 0; v->kind == Literal::kName && guard < 16; ++guard)
            {
                // Splits at the last dot: "Ns.Color.Red" gives the type "Ns.Color" and the member
                // "Red". Without a dot, npos + 1 wraps to 0 and the member is the whole text.
                size_t dot = v->text.rfind('.');
                std::string typeName = dot == std::string::npos ? "" : v->text.substr(0, dot);
                std::string member = v->text.substr(dot + 1);
                const FieldInfo* found = nullptr;
                for (TypeInfo* t : model.types)
                {
                    std::string full = t->fullName;
                    // The type may be written in full or by its tail, provided the tail starts
                    // after a dot or, for a nested type, after a slash: "Color" matches "Ns.Color"
                    // and "Ns.Outer/Color", but not "Ns.BackColor".
                    bool match = full == typeName || (full.size() > typeName.size() && full.compare(full.size() - typeName.size(), typeName.size(), typeName) == 0 &&
                                                      (full[full.size() - typeName.size() - 1] == '.' || full[full.size() - typeName.size() - 1] == '/'));
                    if (!match) continue;
                    for (const FieldInfo& f : t->fields)
                        if (f.name == member && f.isLiteral) found = &f;
                }
                if (!found) throw Error(l.where, "unknown constant '" + v->text + "'");
                v = &found->value;
                // The constant that was named has no value at this point. AssignTables fills in
                // implicit enum values as it visits each type, so such members resolve once their
                // type has been handled.
                if (v->kind == Literal::kNone) throw Error(l.where, "enum members used as defaults need an explicit value");
                (void)type;
            }
            return v;
        }

        // Enum constants are stored in the format of the underlying type, so a member of an enum
        // over System.Byte takes one byte.
        uint8_t ConstantElement(const Sig* sig)
        {
            if (sig->kind == Sig::kDef && sig->def->isEnum) return ElementTypeOf(sig->def->underlying);
            return ElementTypeOf(sig);
        }

        // Encodes a constant of the given element type; -1 for null. Errors name the declaration line.
        int EncodeConstant(std::vector<uint8_t>& blob, uint8_t element, const Literal& l)
        {
            // Writes the lowest byte first whatever the host's byte order: 0x1234 in two bytes
            // becomes 34 12.
            auto put = [&](uint64_t v, int bytes) {
                for (int i = 0; i < bytes; ++i) blob.push_back(uint8_t(v >> (8 * i)));
            };
            int at = int(blob.size());
            auto fail = [&](const char* what) { throw Error(l.where, std::string("constant does not fit ") + what); };
            // Checks a literal against a range and writes it. The upper bound is unsigned so that
            // System.UInt64 fits, and a lower bound of 0 marks a type that takes no negative
            // literal.
            auto integer = [&](int64_t lo, uint64_t hi, int bytes, const char* what) {
                // Characters and booleans hold their value in the magnitude, so only the upper
                // bound matters for them.
                if (l.kind == Literal::kChar || l.kind == Literal::kBool) { if (l.magnitude > hi) fail(what); put(l.magnitude, bytes); return; }
                if (l.kind != Literal::kInt) fail(what);
                if (l.negative)
                {
                    // The magnitude of the lowest value is computed without negating it, which
                    // would overflow for INT64_MIN. For System.SByte, lo is -128, so -(lo + 1) + 1
                    // is 128: -128 passes and -129 fails.
                    if (lo == 0 || l.magnitude > uint64_t(-(lo + 1)) + 1) fail(what);
                    // Negates in two steps for the same reason. Magnitude 128 becomes -127 - 1 =
                    // -128, and its low byte 80 is written; a magnitude of 2^63 gives INT64_MIN
                    // without overflow.
                    put(uint64_t(-int64_t(l.magnitude - 1) - 1), bytes);
                }
                else
                {
                    if (l.magnitude > hi) fail(what);
                    put(l.magnitude, bytes);
                }
            };
            switch (element)
            {
            case 0x02: if (l.kind != Literal::kBool) fail("System.Boolean"); put(l.magnitude, 1); break;
            // The kind is checked here first because the integer helper alone would also let a
            // boolean through.
            case 0x03: if (l.kind != Literal::kChar && l.kind != Literal::kInt) fail("System.Char"); integer(0, 0xFFFF, 2, "System.Char"); break;
            case 0x04: integer(INT8_MIN, INT8_MAX, 1, "System.SByte"); break;
            case 0x05: integer(0, UINT8_MAX, 1, "System.Byte"); break;
            case 0x06: integer(INT16_MIN, INT16_MAX, 2, "System.Int16"); break;
            case 0x07: integer(0, UINT16_MAX, 2, "System.UInt16"); break;
            case 0x08: integer(INT32_MIN, INT32_MAX, 4, "System.Int32"); break;
            case 0x09: integer(0, UINT32_MAX, 4, "System.UInt32"); break;
            case 0x0A: integer(INT64_MIN, INT64_MAX, 8, "System.Int64"); break;
            case 0x0B: integer(0, UINT64_MAX, 8, "System.UInt64"); break;
            case 0x0C:
            case 0x0D:
            {
                // Set on both branches that continue; the remaining one ends in fail, which
                // throws.
                double d;
                if (l.kind == Literal::kFloat) d = l.real;
                else if (l.kind == Literal::kInt) d = l.negative ? -double(l.magnitude) : double(l.magnitude);
                else fail(element == 0x0C ? "System.Single" : "System.Double");
                if (element == 0x0C)
                {
                    // Narrowed to float before the bits are taken, since the four bytes must be a
                    // single-precision pattern. 1.0 has the bits 3F800000 and is written as 00 00
                    // 80 3F.
                    float f = float(d);
                    uint32_t bits;
                    std::memcpy(&bits, &f, 4);
                    put(bits, 4);
                }
                else
                {
                    uint64_t bits;
                    std::memcpy(&bits, &d, 8);
                    put(bits, 8);
                }
                break;
            }
            case 0x0E:
                if (l.kind == Literal::kNull) return -1;
                if (l.kind != Literal::kString) fail("System.String");
                // A string is its length in bytes, in four bytes, followed by the text with no
                // terminator: "ab" becomes 02 00 00 00 61 62. An empty string is thus four zero
                // bytes and stays distinct from null, which writes nothing.
                put(uint64_t(l.text.size()), 4);
                blob.insert(blob.end(), l.text.begin(), l.text.end());
                break;
            default:
                // Element types without a case above have no constant format, so null is the one
                // value they can take, and it needs no data.
                if (l.kind != Literal::kNull) fail("a reference type (only null)");
                return -1;
            }
            return at;
        }
    }

    // The default-value data is built here once and kept for the writer.
    static std::vector<uint8_t> g_DefaultData;
    // Entry i is the offset in g_DefaultData of the value for model.fieldDefaults[i] or
    // model.parameterDefaults[i], or -1 for null. Each pair of lists must grow in step, as
    // WriteMetadata reads both with one index. These are shared by the whole file, so
    // WriteMetadata has to follow the AssignTables call for the same model.
    static std::vector<int> g_FieldDefaultData, g_ParameterDefaultData;

    // Fills in the indexes that the metadata file and the generated code must agree on, and has to
    // run before WriteMetadata. The steps depend on each other: attribute and default records use
    // type usages, and specialisation numbers are based on the final size of model.genericCode.
    // Apart from the default values, tables are appended to and not cleared, so it is meant to run
    // once per model.
    void AssignTables(Model& model)
    {
        // type usages: definitions first, by value and by reference
        for (TypeInfo* t : model.types)
        {
            t->byvalUsage = UsageOf(model, t->definition, 0, false);
            t->byrefUsage = UsageOf(model, t->definition, 0, true);
        }
        for (TypeInfo* t : model.types)
        {
            // WriteMetadata looks up parents, underlying types, interfaces and interface offsets
            // with at(), which throws for a key that is not there. This pass makes sure those
            // entries exist.
            if (t->parent) UsageOf(model, t->parent, 0, false);
            if (t->underlying) UsageOf(model, t->underlying, 0, false);
            for (const Sig* i : t->interfaces) UsageOf(model, i, 0, false);
            for (auto& io : t->interfaceOffsets) UsageOf(model, io.first, 0, false);
            // The field's attribute bits are part of its usage, so two fields of one type but with
            // different attributes refer to different entries.
            for (FieldInfo& f : t->fields) f.typeUsage = UsageOf(model, f.type, f.attrs, false);
            for (MethodInfo& mi : t->methods)
            {
                mi.returnUsage = UsageOf(model, mi.returnType, 0, false);
                for (ParamInfo& p : mi.parameters) p.typeUsage = UsageOf(model, p.type, p.attrs, p.byRef);
            }
            for (EventInfo& e : t->events) e.typeUsage = UsageOf(model, e.type, 0, false);
        }
        for (GenericInstanceInfo& g : model.genericInstances) UsageOf(model, g.sig, 0, false);
        // Runs after the loop above because UsageOf creates the argument lists; by now the list of
        // each instance is present, whether it was added there or by an earlier use.
        for (GenericInstanceInfo& g : model.genericInstances)
            for (size_t i = 0; i < model.argumentLists.size(); ++i)
                if (model.argumentLists[i] == g.sig->arguments) g.argumentList = int(i);

        // custom attributes
        for (AssemblyInfo& a : model.assemblies)
        {
            // Attributes may be spread over several source files of an assembly, but the assembly
            // record holds one index, so they are joined into a single group.
            std::vector<const AttributeDecl*> all;
            for (FileDecl& f : a.files)
                for (const AttributeDecl& d : f.assemblyAttributes) all.push_back(&d);
            a.attributeIndex = AttributeIndex(model, all, nullptr);
        }
        // Every extern of the engine's API (accessors included) carries the native-call marker,
        // when the set declares it; nothing else does.
        static AttributeDecl nativeCallMarker;
        // The declaration is static because the attribute groups keep its address after this
        // function returns.
        nativeCallMarker.type.name = "PalvoEngine.NativeCallMarkerAttribute";
        // Without this test, a set that lacks the class would fail in AttributeIndex as an unknown
        // attribute.
        const bool markNativeCalls = model.typesByName.count("PalvoEngine.NativeCallMarkerAttribute") != 0;
        for (TypeInfo* t : model.types)
        {
            t->attributeIndex = AttributeIndex(model, t->decl->attributes, t);
            for (FieldInfo& f : t->fields)
                if (f.decl) f.attributeIndex = AttributeIndex(model, f.decl->attributes, t);
            // Searching backwards from position 0 tests only the start of the name. The dot is
            // part of the prefix, so "PalvoEngine.Sub.X" matches and "PalvoEngineTools.X" does
            // not.
            const bool engineType = t->fullName.rfind("PalvoEngine.", 0) == 0;
            for (MethodInfo& mi : t->methods)
            {
                bool accessor = mi.decl && (mi.decl->kind == MemberDecl::kProperty || mi.decl->kind == MemberDecl::kEvent);
                std::vector<const AttributeDecl*> declared;
                // An accessor's declaration is that of its property or event, whose attributes are
                // recorded further down for the property or event itself. Methods that share the
                // type's own signature declaration are left out too, so attributes are not
                // repeated on them.
                if (mi.decl && !accessor && mi.decl != &t->decl->signature)
                    for (const AttributeDecl& a : mi.decl->attributes) declared.push_back(&a);
                // Added after the accessor test, so an accessor can carry the marker even though
                // it takes no declared attributes.
                if (markNativeCalls && engineType && mi.isInternalCall && !mi.isPlatformInvoke) declared.push_back(&nativeCallMarker);
                if (!declared.empty()) mi.attributeIndex = AttributeIndex(model, declared, t);
                for (ParamInfo& p : mi.parameters)
                    if (p.decl) p.attributeIndex = AttributeIndex(model, p.decl->attributes, t);
            }
            // Properties and events are paired with their declarations by order alone: the third
            // property member belongs to t->properties[2]. Both lists must therefore be in
            // declaration order.
            size_t pi = 0, ei = 0;
            for (const MemberDecl& md : t->decl->members)
            {
                if (md.kind == MemberDecl::kProperty) t->properties[pi++].attributeIndex = AttributeIndex(model, md.attributes, t);
                if (md.kind == MemberDecl::kEvent) t->events[ei++].attributeIndex = AttributeIndex(model, md.attributes, t);
            }
        }

        // default values: enum members without a value count on from the previous one
        g_DefaultData.clear();
        // The offset lists and the model's record lists are emptied together, so that equal
        // positions belong together again.
        g_FieldDefaultData.clear();
        g_ParameterDefaultData.clear();
        model.fieldDefaults.clear();
        model.parameterDefaults.clear();
        static std::vector<std::unique_ptr<Literal>> implicitValues;
        for (TypeInfo* t : model.types)
        {
            // Holds the value for the next enum member without one, and starts afresh for each
            // type. After B = 5, a following C becomes 6.
            Literal next;
            next.kind = Literal::kInt;
            for (FieldInfo& f : t->fields)
            {
                if (!f.isLiteral) continue;
                if (t->isEnum)
                {
                    if (f.value.kind == Literal::kNone)
                    {
                        // Stored in the field itself, so a later constant that names this member
                        // finds a value. The source position is replaced by the member's own, as
                        // the copied one belongs to an earlier member.
                        f.value = next;
                        f.value.where = f.decl->where;
                    }
                    else if (f.value.kind == Literal::kName)
                    {
                        const Sig* dummy = nullptr;
                        Literal where = f.value;
                        // The name is replaced by the literal it stands for, so that counting can
                        // go on from it: with A = 4 and B = A, a following C is 5. The member
                        // keeps its own source position for error messages.
                        f.value = *NamedConstant(model, f.value, dummy);
                        f.value.where = where.where;
                    }
                    next = f.value;
                    if (next.kind == Literal::kInt)
                    {
                        // Sign and magnitude are separate, so counting up from a negative value
                        // lowers the magnitude: -2 becomes -1, and -1 becomes 0 with the sign
                        // cleared.
                        if (next.negative) { if (--next.magnitude == 0) next.negative = false; }
                        else ++next.magnitude;
                    }
                }
                const Sig* type = f.type;
                const Literal* value = NamedConstant(model, f.value, type);
                uint8_t element = ConstantElement(f.type);
                int data = EncodeConstant(g_DefaultData, element, *value);
                // The record keeps a pointer to the literal, which may sit in this field or in the
                // one it names, so the fields must not be moved afterwards.
                model.fieldDefaults.push_back({f.index, f.typeUsage, value, element});
                g_FieldDefaultData.push_back(data);
            }
        }
        // Parameters follow the fields of all types, so a default that names an enum member
        // without an explicit value finds the number filled in above.
        for (MethodInfo* mi : model.methods)
            for (ParamInfo& p : mi->parameters)
            {
                // A parameter without a default gets no record at all, whereas a default of null
                // gets a record with data offset -1.
                if (!p.decl || p.decl->defaultValue.kind == Literal::kNone) continue;
                const Sig* type = p.type;
                const Literal* value = NamedConstant(model, p.decl->defaultValue, type);
                uint8_t element = ConstantElement(p.type);
                int data = EncodeConstant(g_DefaultData, element, *value);
                model.parameterDefaults.push_back({p.index, p.typeUsage, value, element});
                g_ParameterDefaultData.push_back(data);
            }

        // invokers: one per signature shape, in order of first use
        std::map<std::string, int> shapes;
        // Returns the invoker index for a signature, adding a new one for an unseen shape. The
        // first signature with a shape is kept to stand for it, at the same position as the shape
        // text. Two static methods with equal return types, one taking a string and one another
        // reference type, share an invoker.
        auto invoker = [&](const Signature& signature) {
            std::string shape = InvokerShape(model, signature);
            auto it = shapes.find(shape);
            if (it == shapes.end())
            {
                // The index is the list's size before the two appends below, so it has to be read
                // first.
                it = shapes.emplace(shape, int(model.invokerShapes.size())).first;
                model.invokerShapes.push_back(shape);
                model.invokerSignatures.push_back(signature);
            }
            return it->second;
        };
        // Ordinary methods claim invoker numbers before generic code does; changing the order of
        // the two loops renumbers the table.
        for (MethodInfo* mi : model.codeMethods) mi->invokerIndex = invoker(SignatureOf(model, *mi));
        for (GenericCodeInfo& g : model.genericCode)
        {
            g.invokerIndex = invoker(g.signature);
            if (g.classInstance) g.classArgumentList = ArgumentListOf(model, g.classInstance->arguments);
            if (!g.methodArguments.empty()) g.methodArgumentList = ArgumentListOf(model, g.methodArguments);
            // The signature of an instantiated method can contain types that no declaration
            // mentions, so its parts are registered here.
            UsageOf(model, g.signature.returnType, 0, false);
            for (const Sig* p : g.signature.parameters) UsageOf(model, p, 0, false);
        }

        // generic-context entries of shared bodies: what they read at run time instead of their
        // C++ types
        auto contextEntries = [&](const std::vector<AttributeDecl>& attrs, TypeInfo* scope, const MethodInfo* method,
                                  std::vector<ContextEntryInfo>& entries) {
            for (const AttributeDecl& a : attrs)
            {
                const std::string& n = a.type.name;
                // These are the attributes that AttributeIndex skips; here they turn into entries
                // and are not stored as attributes.
                if (!IsGeneratorAttribute(n)) continue;
                // One generic level is enough: a plain method in a generic type may have entries,
                // and so may a generic method in a plain type.
                if (scope->genericParameters.empty() && (!method || method->genericParameters.empty()))
                    throw Error(a.where, "generic-context entries belong to generic types and methods");
                if (a.arguments.size() < 2 || a.arguments[0].kind != Literal::kString || a.arguments[1].kind != Literal::kTypeOf)
                    throw Error(a.where, n + " takes a name and typeof(...)");
                ContextEntryInfo e;
                e.name = a.arguments[0].text;
                // Names must be unique within one type or one method. Each has its own list, so a
                // method may repeat a name used by its type.
                for (const ContextEntryInfo& other : entries)
                    if (other.name == e.name) throw Error(a.where, "duplicate generic-context entry '" + e.name + "'");
                // Resolved with the method in view, so typeof can name the type parameters of the
                // method as well as those of the type.
                const Sig* type = ResolveTypeRefIn(model, a.arguments[1].type, scope, method);
                if (n == "ContextType" || n == "ContextClass")
                {
                    if (a.arguments.size() != 2) throw Error(a.where, n + " takes a name and typeof(...)");
                    // The kind tells how to read the data: for kinds 1 and 2 it is a type usage
                    // index, for kind 3 the number of a method specialisation.
                    e.kind = n == "ContextType" ? 1 : 2;
                    e.data = UsageOf(model, type, 0, false);
                }
                else
                {
                    if (a.arguments.size() < 3 || a.arguments[2].kind != Literal::kString)
                        throw Error(a.where, "ContextMethod takes a name, typeof(owner), a method name and typeof(...) per type argument");
                    std::vector<const Sig*> args;
                    // The first three arguments are the entry name, the owner and the method name;
                    // type arguments start at position 3, and there may be none.
                    for (size_t i = 3; i < a.arguments.size(); ++i)
                    {
                        if (a.arguments[i].kind != Literal::kTypeOf) throw Error(a.where, "type arguments are given as typeof(...)");
                        args.push_back(ResolveTypeRefIn(model, a.arguments[i].type, scope, method));
                    }
                    if (!type->def) throw Error(a.where, "'" + type->display + "' cannot own methods");
                    // Looks for methods with the given name and number of type arguments. Exactly
                    // one must remain; the two checks below turn several or none into an error
                    // that lists usable names.
                    const std::vector<const MethodInfo*> matches = FindGenericMethods(type->def, a.arguments[2].text, args.size());
                    if (matches.size() > 1)
                        throw Error(a.where, "'" + a.arguments[2].text + "' is overloaded: name one overload with its parameter suffix, as '" +
                                                 GenericMethodStem(*matches[0]) + "'");
                    if (matches.empty())
                    {
                        std::string known;
                        // Helps with a mistyped overload suffix: any method whose plain name
                        // begins the given text is listed, so asking for "Get_Foo" shows the
                        // overloads of "Get" with the same number of type arguments. The closing
                        // bracket is added with the message.
                        for (const MethodInfo& candidate : type->def->methods)
                            if (candidate.genericParameters.size() == args.size() && a.arguments[2].text.rfind(candidate.name, 0) == 0)
                                known += (known.empty() ? " (overloads: " : ", ") + GenericMethodStem(candidate);
                        throw Error(a.where, "'" + type->def->fullName + "' has no method '" + a.arguments[2].text + "' with " +
                                                 std::to_string(args.size()) + " type arguments" + (known.empty() ? "" : known + ")"));
                    }
                    const MethodInfo* found = matches[0];
                    // -1 means that there are no type arguments at that level, as for a method of
                    // a non-generic class.
                    int classList = type->kind == Sig::kInst ? ArgumentListOf(model, type->arguments) : -1;
                    int methodList = args.empty() ? -1 : ArgumentListOf(model, args);
                    e.kind = 3;
                    // Specialisations are numbered after the generic code entries. With 10 of
                    // those and 2 specs so far, this one is 12. From the first such number on,
                    // model.genericCode must not grow, and the number has to be taken before the
                    // spec is appended.
                    e.data = int(model.genericCode.size() + model.contextSpecs.size());
                    model.contextSpecs.push_back({found->index, classList, methodList});
                }
                entries.push_back(e);
            }
        };
        // Method references take their specialisation numbers first, then the entries of types,
        // then those of methods.
        for (MethodReferenceInfo& r : model.methodReferences)
        {
            int classList = r.classInstance ? ArgumentListOf(model, r.classInstance->arguments) : -1;
            int methodList = ArgumentListOf(model, r.methodArguments);
            r.specialisation = int(model.genericCode.size() + model.contextSpecs.size());
            model.contextSpecs.push_back({r.method->index, classList, methodList});
        }
        for (TypeInfo* t : model.types) contextEntries(t->decl->attributes, t, nullptr, t->contextEntries);
        for (MethodInfo* mi : model.methods)
            if (mi->decl && mi->decl != &mi->owner->decl->signature) contextEntries(mi->decl->attributes, mi->owner, mi, mi->contextEntries);
        // The flat table stores pointers into each owner's list, so no entry may be added to those
        // lists once this has run.
        for (TypeInfo* t : model.types)
        {
            if (t->contextEntries.empty()) continue;
            // A start and a count describe each owner's entries, so they must lie next to each
            // other. The entries of all types come first, followed by those of methods; an owner
            // without entries keeps its initial start.
            t->contextStart = int(model.contextEntries.size());
            for (const ContextEntryInfo& e : t->contextEntries) model.contextEntries.push_back(&e);
        }
        for (MethodInfo* mi : model.methods)
        {
            if (mi->contextEntries.empty()) continue;
            mi->contextStart = int(model.contextEntries.size());
            for (const ContextEntryInfo& e : mi->contextEntries) model.contextEntries.push_back(&e);
        }

        // C++ names of methods: overloads carry their parameter types
        for (TypeInfo* t : model.types)
        {
            std::map<std::string, int> count;
            // All names are counted before any is built, so the first overload gets a suffix just
            // like the later ones.
            for (MethodInfo& mi : t->methods) ++count[mi.name];
            std::set<std::string> used;
            // A generic method's shared code is named after its arguments ("Instantiate_Object"),
            // which a plain overload taking that type would also be: the overload steps aside.
            for (const GenericCodeInfo& g : model.genericCode)
                if (g.method && g.method->owner == t && !g.methodArguments.empty()) used.insert(g.cxxName);
            for (MethodInfo& mi : t->methods)
            {
                std::string name = t->cxxName + "_" + Sanitize(mi.name);
                if (count[mi.name] > 1) name += OverloadSuffix(mi);
                std::string base = name;
                // The insert both tests and claims the name. If "T_Run" is taken, "T_Run_2" is
                // tried, then "T_Run_3"; the number is added to the base name each time, so
                // suffixes do not pile up.
                for (int n = 2; !used.insert(name).second; ++n) name = base + "_" + std::to_string(n);
                mi.cxxName = Sanitize(name);
            }
        }
    }

    namespace
    {
        // The output buffer. Records go in as they lie in memory, so the file has the struct
        // layout and byte order of the machine that runs the tool.
        class Blob
        {
        public:
            std::vector<uint8_t> bytes;
            // Pads with zero bytes to a multiple of four: 10 bytes become 12, and 12 stay 12.
            void Align4()
            {
                while (bytes.size() % 4) bytes.push_back(0);
            }
            // Copies sizeof(T) raw bytes, so T has to be a plain record or integer without
            // pointers or owned memory. The type of the argument decides the width written, which
            // is why callers cast explicitly.
            template <typename T>
            void Put(const T& record)
            {
                const uint8_t* p = reinterpret_cast<const uint8_t*>(&record);
                bytes.insert(bytes.end(), p, p + sizeof(T));
            }
        };

        // A pool of zero-terminated names in which equal strings are stored once. A name's index
        // is its byte offset: after "" at 0, "abc" lies at 1 and the next new name at 5.
        class Identifiers
        {
        public:
            int32_t Add(const std::string& s)
            {
                auto it = m_Index.find(s);
                if (it != m_Index.end()) return it->second;
                int32_t at = int32_t(data.size());
                data.insert(data.end(), s.begin(), s.end());
                data.push_back(0);
                m_Index[s] = at;
                return at;
            }
            std::vector<uint8_t> data;

        private:
            std::map<std::string, int32_t> m_Index;
        };

        // Drops a ".dll" or ".exe" ending, in lower case only: "Core.dll" gives "Core". A name
        // that is nothing but the ending is kept, since it has to be longer than four characters.
        std::string AssemblyNameOf(const std::string& image)
        {
            if (image.size() > 4 && (image.compare(image.size() - 4, 4, ".dll") == 0 || image.compare(image.size() - 4, 4, ".exe") == 0))
                return image.substr(0, image.size() - 4);
            return image;
        }

        // Tells whether a value type consists only of instance fields that pass the tests below,
        // looking into nested structs by recursion. Generic types are refused outright, and a
        // struct without instance fields passes.
        bool IsBlittable(const TypeInfo* t)
        {
            if (!t->isValueType || !t->genericParameters.empty()) return false;
            for (const FieldInfo& f : t->fields)
            {
                if (f.isStatic) continue;
                const Sig* s = f.type;
                // Anything other than a direct use of a defined type, such as a generic instance
                // or a type parameter, rules the struct out.
                if (s->kind != Sig::kDef) return false;
                uint8_t e = s->def->isEnum ? ElementTypeOf(s->def->underlying) : s->def->elementType;
                // Boolean (0x02) and Char (0x03) are refused although they are value types, as is
                // String (0x0E). Enums are judged by their underlying type through the line above.
                if (e == 0x02 || e == 0x03 || e == 0x0E || e == 0x1C || e == 0x12) return false;
                // The comparison with t keeps a struct with a field of its own type from recursing
                // without end.
                if (e == 0x11 && (s->def == t || !IsBlittable(s->def))) return false;
            }
            return true;
        }
    }

    // Builds the whole file in memory: room for the header, then the tables one after another,
    // each noting its place in the header, and finally the filled header copied to the front. It
    // relies on the indexes and default data left by AssignTables and does not change the model.
    std::vector<uint8_t> WriteMetadata(const Model& model)
    {
        using namespace kovra::metadata;
        Identifiers ids;
        // Added first so that offset 0 is the empty name, which types without a namespace then
        // refer to.
        ids.Add("");
        KovraMetadataFileHeader header{};
        header.magic = kFileMagic;
        header.version = kFileVersion;
        Blob out;
        // Reserves the header's space, so that the size of the buffer is at the same time the
        // offset from the start of the file.
        out.bytes.resize(sizeof(header));
        // Writes one table and notes its offset and size. The offset is set before fill runs,
        // because some fills below subtract it to find their position. Padding is added before the
        // offset is taken, so it counts towards no table's size.
        auto table = [&](KovraMetadataTableLocation& loc, const std::function<void()>& fill) {
            out.Align4();
            loc.offset = int32_t(out.bytes.size());
            fill();
            loc.size = int32_t(out.bytes.size()) - loc.offset;
        };
        auto bytesTable = [&](KovraMetadataTableLocation& loc, const std::vector<uint8_t>& data) {
            table(loc, [&] { out.bytes.insert(out.bytes.end(), data.begin(), data.end()); });
        };
        // names are gathered while the records are built, so the identifier table is written last
        std::vector<uint8_t> literalData;
        // Each record holds a length and the offset of its text, and the texts are collected on
        // the way: "ab" and "cde" give (2, 0) and (3, 2). The data table can therefore only be
        // written after this one.
        table(header.stringLiterals, [&] {
            for (const LiteralInfo& l : model.literals)
            {
                KovraStringLiteralRecord r{int32_t(l.text.size()), int32_t(literalData.size())};
                literalData.insert(literalData.end(), l.text.begin(), l.text.end());
                out.Put(r);
            }
        });
        bytesTable(header.stringLiteralData, literalData);
        // Turns a method into its position within its type, or -1 for none. If a type's methods
        // have indexes 40 to 45, method 42 becomes 2. This needs the methods of a type to be
        // numbered consecutively.
        auto methodPosition = [](const MethodInfo* mi) { return mi ? int32_t(mi->index - mi->owner->methods.front().index) : -1; };
        table(header.events, [&] {
            for (TypeInfo* t : model.types)
                for (const EventInfo& e : t->events)
                    out.Put(KovraEventDefinition{ids.Add(e.name), e.typeUsage, methodPosition(e.add), methodPosition(e.remove), -1, e.attributeIndex});
        });
        // Properties, like events, are written type by type in model order; the running counts in
        // the type table rely on just that order.
        table(header.properties, [&] {
            for (TypeInfo* t : model.types)
                for (const PropertyInfo& p : t->properties)
                    out.Put(KovraPropertyDefinition{ids.Add(p.name), methodPosition(p.get), methodPosition(p.set), 0, p.attributeIndex});
        });
        table(header.methods, [&] {
            for (const MethodInfo* mi : model.methods)
            {
                KovraMethodDefinition d{};
                d.nameIndex = ids.Add(mi->name);
                d.declaringType = mi->owner->index;
                d.returnType = mi->returnUsage;
                // Only the first parameter is stored, together with the count, so a method's
                // parameters must be numbered consecutively.
                d.parameterStart = mi->parameters.empty() ? -1 : mi->parameters.front().index;
                d.customAttributeIndex = mi->attributeIndex;
                d.genericContainerIndex = mi->genericContainer;
                d.methodIndex = mi->methodPointerIndex;
                d.invokerIndex = mi->invokerIndex;
                d.unused32 = -1;
                d.contextEntryStart = mi->contextStart;
                d.contextEntryCount = int32_t(mi->contextEntries.size());
                // The low part is the method's row, counted from 1: index 0 gives 0x06000001.
                d.token = 0x06000000u | uint32_t(mi->index + 1);
                d.flags = mi->flags;
                d.iflags = mi->iflags;
                // A negative slot means that the method has none, which the unsigned 16-bit field
                // shows as 0xFFFF.
                d.slot = mi->slot < 0 ? 0xFFFF : uint16_t(mi->slot);
                d.parameterCount = uint16_t(mi->parameters.size());
                out.Put(d);
            }
        });
        table(header.parameterDefaultValues, [&] {
            // Record and data offset come from two lists filled in step by AssignTables, hence the
            // shared index.
            for (size_t i = 0; i < model.parameterDefaults.size(); ++i)
                out.Put(KovraParameterDefaultValue{model.parameterDefaults[i].owner, model.parameterDefaults[i].typeUsage, g_ParameterDefaultData[i]});
        });
        table(header.fieldDefaultValues, [&] {
            for (size_t i = 0; i < model.fieldDefaults.size(); ++i)
                out.Put(KovraFieldDefaultValue{model.fieldDefaults[i].owner, model.fieldDefaults[i].typeUsage, g_FieldDefaultData[i]});
        });
        bytesTable(header.defaultValueData, g_DefaultData);
        // A table without records still gets an aligned offset and a size of 0, so its place in
        // the header is filled in like the others.
        table(header.unused80, [] {});
        table(header.parameters, [&] {
            for (const ParamInfo* p : model.parameters)
                out.Put(KovraParameterDefinition{ids.Add(p->name), 0x08000000u | uint32_t(p->index + 1), p->attributeIndex, p->typeUsage});
        });
        table(header.fields, [&] {
            for (const FieldInfo* f : model.fields) out.Put(KovraFieldDefinition{ids.Add(f->name), f->typeUsage, f->attributeIndex});
        });
        table(header.genericParameters, [&] {
            for (const GenericParameterInfo& g : model.genericParameters)
                out.Put(KovraGenericParameterRecord{g.owner, ids.Add(g.name), uint16_t(g.position), 0, -1});
        });
        table(header.unused112, [] {});
        table(header.genericContainers, [&] {
            for (const GenericContainerInfo& c : model.genericContainers)
                out.Put(KovraGenericContainerRecord{c.owner, c.count, c.isMethod ? 1 : 0, c.first});
        });
        // The next four tables hold one run of entries per type, and these lists note where each
        // run starts. They get exactly one element per type, -1 for an empty run, and the type
        // table below reads them, so it has to come later.
        std::vector<int32_t> nestedStart, interfaceStart, vtableStart, offsetStart;
        table(header.nestedTypes, [&] {
            for (TypeInfo* t : model.types)
            {
                // Bytes written so far in this table, divided by the entry size, give the entry
                // number: after 12 bytes the next run starts at 3.
                nestedStart.push_back(t->nested.empty() ? -1 : int32_t((out.bytes.size() - size_t(header.nestedTypes.offset)) / 4));
                for (TypeInfo* n : t->nested) out.Put(int32_t(n->index));
            }
        });
        table(header.interfaces, [&] {
            for (TypeInfo* t : model.types)
            {
                interfaceStart.push_back(t->interfaces.empty() ? -1 : int32_t((out.bytes.size() - size_t(header.interfaces.offset)) / 4));
                // Uses the plain usage key built by UsageOf; at() throws if AssignTables has not
                // registered the interface.
                for (const Sig* i : t->interfaces) out.Put(int32_t(model.typeUsageIndex.at(i->key + "|0")));
            }
        });
        table(header.vtableMethods, [&] {
            for (TypeInfo* t : model.types)
            {
                vtableStart.push_back(t->vtable.empty() ? -1 : int32_t((out.bytes.size() - size_t(header.vtableMethods.offset)) / 4));
                // Methods are stored as index + 1, so that 0 is free to mark an empty slot.
                for (const MethodInfo* mi : t->vtable) out.Put(uint32_t(mi ? mi->index + 1 : 0));
            }
        });
        table(header.interfaceOffsets, [&] {
            for (TypeInfo* t : model.types)
            {
                // An entry here is a pair of 32-bit values, so the divisor is 8 and not 4; it must
                // follow the size of KovraInterfaceOffsetEntry.
                offsetStart.push_back(t->interfaceOffsets.empty() ? -1 : int32_t((out.bytes.size() - size_t(header.interfaceOffsets.offset)) / 8));
                for (auto& io : t->interfaceOffsets)
                    out.Put(KovraInterfaceOffsetEntry{int32_t(model.typeUsageIndex.at(io.first->key + "|0")), int32_t(io.second)});
            }
        });
        table(header.typeDefinitions, [&] {
            // Running totals over the types. If the first two types have 3 and 2 fields, their
            // fieldStart values are 0 and 3, and the third type's is 5. This holds only while the
            // member tables are in the same type order.
            int field = 0, method = 0, event = 0, property = 0;
            for (TypeInfo* t : model.types)
            {
                KovraTypeDefinition d{};
                d.nameIndex = ids.Add(t->name);
                d.namespaceIndex = ids.Add(t->nameSpace);
                d.customAttributeIndex = t->attributeIndex;
                d.byvalTypeIndex = t->byvalUsage;
                d.byrefTypeIndex = t->byrefUsage;
                d.declaringTypeIndex = t->outer ? t->outer->byvalUsage : -1;
                d.parentIndex = t->parent ? int32_t(model.typeUsageIndex.at(t->parent->key + "|0")) : -1;
                // For a type with an underlying type, such as an enum, this names that type; any
                // other type names itself.
                d.elementTypeIndex = t->underlying ? int32_t(model.typeUsageIndex.at(t->underlying->key + "|0")) : t->byvalUsage;
                d.contextEntryStart = t->contextStart;
                d.contextEntryCount = int32_t(t->contextEntries.size());
                d.genericContainerIndex = t->genericContainer;
                d.unused44 = -1;
                d.marshalingFunctionsIndex = MarshalIndexOf(model, t);
                d.flags = t->attrs;
                d.fieldStart = t->fields.empty() ? -1 : field;
                d.methodStart = t->methods.empty() ? -1 : method;
                d.eventStart = t->events.empty() ? -1 : event;
                d.propertyStart = t->properties.empty() ? -1 : property;
                // The start lists were filled in model order, so a type's index has to equal its
                // position in model.types.
                size_t i = size_t(t->index);
                d.nestedTypesStart = nestedStart[i];
                d.interfacesStart = interfaceStart[i];
                d.vtableStart = vtableStart[i];
                d.interfaceOffsetsStart = offsetStart[i];
                d.methodCount = uint16_t(t->methods.size());
                d.propertyCount = uint16_t(t->properties.size());
                d.fieldCount = uint16_t(t->fields.size());
                d.eventCount = uint16_t(t->events.size());
                d.nestedTypeCount = uint16_t(t->nested.size());
                d.vtableCount = uint16_t(t->vtable.size());
                d.interfacesCount = uint16_t(t->interfaces.size());
                d.interfaceOffsetsCount = uint16_t(t->interfaceOffsets.size());
                uint32_t bits = 0;
                if (t->isValueType) bits |= kTypeBitValueType;
                if (t->isEnum) bits |= kTypeBitEnum;
                if (t->hasFinalizer) bits |= kTypeBitHasFinalizer;
                if (t->hasStaticConstructor) bits |= kTypeBitHasStaticConstructor;
                if (IsBlittable(t)) bits |= kTypeBitBlittable;
                d.bitfield = bits;
                // The totals move on only after the starts have been stored; earlier, each type
                // would point at its successor's members.
                field += int(t->fields.size());
                method += int(t->methods.size());
                event += int(t->events.size());
                property += int(t->properties.size());
                out.Put(d);
            }
        });
        table(header.genericContextEntries, [&] {
            for (const ContextEntryInfo* e : model.contextEntries) out.Put(KovraGenericContextEntry{e->kind, e->data});
        });
        table(header.images, [&] {
            for (size_t a = 0; a < model.assemblies.size(); ++a)
            {
                const AssemblyInfo& as = model.assemblies[a];
                // An assembly without types points one past the last type and has a count of 0.
                // Otherwise its types must be consecutive in model.types, as only the first index
                // and the count are kept.
                int32_t first = as.types.empty() ? int32_t(model.types.size()) : as.types.front()->index;
                out.Put(KovraImageDefinition{ids.Add(as.name), int32_t(a), first, uint32_t(as.types.size()), -1});
            }
        });
        table(header.assemblies, [&] {
            for (size_t a = 0; a < model.assemblies.size(); ++a)
            {
                const AssemblyInfo& as = model.assemblies[a];
                KovraAssemblyDefinition d{};
                // Images and assemblies are written in the same order, so one number links the two
                // records in both directions.
                d.imageIndex = int32_t(a);
                d.customAttributeIndex = as.attributeIndex;
                // The image record keeps the file name with its ending, while the assembly is
                // known by the bare name.
                d.aname.nameIndex = ids.Add(AssemblyNameOf(as.name));
                d.aname.cultureIndex = -1;
                d.aname.hashAlgorithm = 0x8004;
                d.aname.major = as.version[0];
                d.aname.minor = as.version[1];
                d.aname.build = as.version[2];
                d.aname.revision = as.version[3];
                out.Put(d);
            }
        });
        // No name may be added after this point: its offset would lie outside the table already
        // copied.
        bytesTable(header.identifiers, ids.data);
        out.Align4();
        // Only now are all offsets and sizes known, so the header is copied over the space
        // reserved at the start.
        std::memcpy(out.bytes.data(), &header, sizeof(header));
        return out.bytes;
    }
}
