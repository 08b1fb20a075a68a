// Internal calls of the legacy networking types over the network manager, and the bit stream a
// view serialises through (the managed stream's handle is the native stream while the networking
// layer attaches one).
#include <cstdint>
#include <cstring>
#include <string>

#include "KovraSet/Layouts.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Networking/NetworkRPC.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/Networking/NetworkingScriptApi.h"
#include "Runtime/Networking/ScriptBitStream.h"

namespace
{
// The byte count is passed along with the pointer, so the text is not measured up to its first
// zero byte.
System_String* NewString(const std::string& text)
{
    return reinterpret_cast<System_String*>(ScriptingStringNewWithLength(text.data(), static_cast<int32_t>(text.size())));
}

// Copies the managed struct into the native ID, raising on a null pointer before a field is read.
// The third field is signed on the managed side and unsigned on the native one; ToManaged and
// BitStream_Serializen cast it back, so the three places must keep the same field order: a is the
// level prefix, b the id, c the type.
NetworkViewID ViewID(const PalvoEngine_NetworkViewID* id)
{
    const PalvoEngine_NetworkViewID& value = *ScriptingCheckNotNull(id);
    return NetworkViewID{value.a, value.b, static_cast<uint32_t>(value.c)};
}

// ---- NetworkPlayer
System_String* NetworkPlayer_GetIPAddress(int32_t player) { return NewString(NetworkingScriptApi::PlayerIPAddress(player)); }
// The player crosses as a plain index, not as a managed struct, so no pointer has to be checked
// here. The external and local variants take no argument because they ask about this machine.
int32_t NetworkPlayer_GetPort(int32_t player) { return NetworkingScriptApi::PlayerPort(player); }
System_String* NetworkPlayer_GetExternalIP() { return NewString(NetworkingScriptApi::ExternalIP()); }
int32_t NetworkPlayer_GetExternalPort() { return NetworkingScriptApi::ExternalPort(); }
System_String* NetworkPlayer_GetLocalIP() { return NewString(NetworkingScriptApi::LocalIP()); }
int32_t NetworkPlayer_GetLocalPort() { return NetworkingScriptApi::LocalPort(); }
int32_t NetworkPlayer_GetPlayerIndex() { return NetworkingScriptApi::OwnPlayerIndex(); }
System_String* NetworkPlayer_GetGUID(int32_t player) { return NewString(NetworkingScriptApi::PlayerGUID(player)); }
System_String* NetworkPlayer_GetLocalGUID() { return NewString(NetworkingScriptApi::LocalGUID()); }

// ---- NetworkViewID
void NetworkViewID_GetUnassigned(PalvoEngine_NetworkViewID* value)
{
    // All three fields are written, so whatever the caller's struct held before does not show
    // through.
    PalvoEngine_NetworkViewID& out = *ScriptingCheckNotNull(value);
    out.a = 0;
    out.b = 0;
    out.c = 0;
}

// Yes-or-no answers cross to managed code as a 32-bit 0 or 1 here and in the other bindings, hence
// the explicit conversion instead of returning a bool.
int32_t NetworkViewID_IsMine(PalvoEngine_NetworkViewID* id) { return NetworkingScriptApi::IsViewIDMine(ViewID(id)) ? 1 : 0; }

void NetworkViewID_GetOwner(PalvoEngine_NetworkViewID* id, PalvoEngine_NetworkPlayer* player)
{
    // The ID is checked and the owner looked up before the output pointer is touched, so a null ID
    // raises without the player having been changed.
    const int32_t owner = NetworkingScriptApi::ViewIDOwner(ViewID(id));
    ScriptingCheckNotNull(player)->index = owner;
}

System_String* NetworkViewID_GetString(PalvoEngine_NetworkViewID* id) { return NewString(ViewID(id).ToString()); }

// Both sides are converted first, so a null on either one raises instead of comparing as unequal.
int32_t NetworkViewID_Compare(PalvoEngine_NetworkViewID* lhs, PalvoEngine_NetworkViewID* rhs) { return ViewID(lhs) == ViewID(rhs) ? 1 : 0; }

PalvoEngine_NetworkView* NetworkView_Find(PalvoEngine_NetworkViewID* id)
{
    // An ID that matches no view is an ordinary result and gives null to the script; a wrapper is
    // asked for only when there is a native object to wrap.
    Object* view = NetworkingScriptApi::FindNetworkView(ViewID(id));
    return reinterpret_cast<PalvoEngine_NetworkView*>(view != nullptr ? GetOrCreateManagedWrapper(view) : nullptr);
}

PalvoEngine_NetworkView* NetworkMessageInfo_NullNetworkView() { return nullptr; }

// ---- BitStream
DeltaBitPacker& Stream(PalvoEngine_BitStream* self)
{
    // The handle is a borrowed address, not an owned stream. SerializeNetworkView sets it just
    // before the script's method runs and zeroes it afterwards, so a script that keeps the stream
    // object and uses it later gets a null reference exception here, not an address of a packer
    // that is gone.
    DeltaBitPacker* stream = self != nullptr ? reinterpret_cast<DeltaBitPacker*>(self->m_Ptr) : nullptr;
    // A null stream object and a stream with a zero handle are reported alike. The dereference
    // that follows counts on the raise not returning.
    if (stream == nullptr)
        ScriptingRaiseNullReference("CHECK_PTR");
    return *stream;
}

// The integer carries the byte back: 0 or 1.
void BitStream_Serializeb(PalvoEngine_BitStream* self, int32_t* value)
{
    DeltaBitPacker& stream = Stream(self);
    int32_t& integer = *ScriptingCheckNotNull(value);
    // Any non-zero integer is reduced to 1 before it is packed, so 5 travels as 1.
    uint8_t byte = integer != 0 ? 1 : 0;
    stream.SerializeBool(byte);
    // Assigned in both directions, so a writer passing 5 also finds 1 in its own variable
    // afterwards.
    integer = byte;
}

// A managed character crosses as its low byte.
void BitStream_Serializec(PalvoEngine_BitStream* self, char16_t* value)
{
    DeltaBitPacker& stream = Stream(self);
    char16_t& character = *ScriptingCheckNotNull(value);
    // The high byte is lost in sending: U+0141 goes out as 0x41, and the reader receives the
    // letter A.
    uint8_t byte = static_cast<uint8_t>(character);
    // The copy back needs a successful read. Without the direction test a writer would have its
    // own character cut down too, U+0141 turning into 0x41 in the script's variable; after a
    // failed read the old character stays.
    if (stream.SerializeChar(byte) && stream.IsReading())
        character = byte;
}

// The short, int and float variants hand the managed variable itself to the packer, with no local
// copy between, so whatever the packer stores there is at once what the script sees.
void BitStream_Serializes(PalvoEngine_BitStream* self, int16_t* value) { Stream(self).SerializeShort(*ScriptingCheckNotNull(value)); }
void BitStream_Serializei(PalvoEngine_BitStream* self, int32_t* value) { Stream(self).SerializeInt(*ScriptingCheckNotNull(value)); }
void BitStream_Serializef(PalvoEngine_BitStream* self, float* value, float maxDelta) { Stream(self).SerializeFloat(*ScriptingCheckNotNull(value), maxDelta); }

void BitStream_Serializeq(PalvoEngine_BitStream* self, PalvoEngine_Quaternion* value, float maxDelta)
{
    DeltaBitPacker& stream = Stream(self);
    PalvoEngine_Quaternion& managed = *ScriptingCheckNotNull(value);
    // The packer works on a native quaternion, so the components are copied out first and copied
    // back below.
    Quaternionf q(managed.x, managed.y, managed.z, managed.w);
    // The packer's result decides the copy back, not the direction: after a call that reports
    // failure the managed quaternion keeps all four of its old components and is never left half
    // updated.
    if (stream.SerializeQuaternion(q, maxDelta))
    {
        managed.x = q.x;
        managed.y = q.y;
        managed.z = q.z;
        managed.w = q.w;
    }
}

void BitStream_Serializev(PalvoEngine_BitStream* self, PalvoEngine_Vector3* value, float maxDelta)
{
    DeltaBitPacker& stream = Stream(self);
    PalvoEngine_Vector3& managed = *ScriptingCheckNotNull(value);
    Vector3f v(managed.x, managed.y, managed.z);
    // Same rule as for the quaternion: the three components are replaced together on success, or
    // not at all.
    if (stream.SerializeVector3(v, maxDelta))
    {
        managed.x = v.x;
        managed.y = v.y;
        managed.z = v.z;
    }
}

// A failed read leaves the ID unassigned.
void BitStream_Serializen(PalvoEngine_BitStream* self, PalvoEngine_NetworkViewID* value)
{
    DeltaBitPacker& stream = Stream(self);
    // The conversion also does the null check, which is why value can be dereferenced further down
    // without another one.
    NetworkViewID id = ViewID(value);
    stream.SerializeViewID(id);
    // The packer's result is not consulted. When reading, the ID it left is copied back whatever
    // happened; when writing, the script's variable is not touched.
    if (stream.IsReading())
    {
        value->a = id.levelPrefix;
        value->b = id.id;
        value->c = static_cast<int32_t>(id.type);
    }
}

int32_t BitStream_IsReading(PalvoEngine_BitStream* self) { return Stream(self).IsReading() ? 1 : 0; }
// Defined as the opposite of reading, so for an attached stream exactly one of the two properties
// is true.
int32_t BitStream_IsWriting(PalvoEngine_BitStream* self) { return Stream(self).IsReading() ? 0 : 1; }

void BitStream_SerializeString(PalvoEngine_BitStream* self, System_String** value)
{
    DeltaBitPacker& stream = Stream(self);
    // A reference to the script's string variable itself, so that assigning to it below replaces
    // the string the script holds.
    System_String*& managed = *ScriptingCheckNotNull(value);
    std::string text;
    // The current string is converted only for sending. A reader starts from empty text, and the
    // string it passed in plays no part in the result.
    if (!stream.IsReading())
        text = ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(managed));
    stream.SerializeString(text);
    if (stream.IsReading())
        managed = NewString(text);
}

// ---- what networking asks of the script host
PalvoEngine_NetworkMessageInfo ToManaged(const NetworkMessageInfo& info)
{
    // Zeroed first, so a field that is not filled below reaches the script as zero or null and not
    // as leftover stack contents.
    PalvoEngine_NetworkMessageInfo managed = {};
    managed.m_TimeStamp = info.timestamp;
    managed.m_Sender.index = info.sender;
    managed.m_ViewID.a = info.viewID.levelPrefix;
    managed.m_ViewID.b = info.viewID.id;
    managed.m_ViewID.c = static_cast<int32_t>(info.viewID.type);
    return managed;
}

// The values are the element type codes of the CLI metadata format (ECMA-335) and are compared
// with what the scripting runtime reports for a type, so they cannot be renumbered. Only the codes
// an RPC parameter may have are listed.
enum TypeCode : int
{
    kCodeBoolean = 2,
    kCodeU1 = 5,
    kCodeI4 = 8,
    kCodeR4 = 12,
    kCodeString = 14,
    kCodeValueType = 17,
    kCodeSzArray = 29,
};

// A null class gives 0, which matches no case in KindOf, so the parameter ends up unsupported.
int CodeOfClass(ScriptingClass* klass)
{
    return klass != nullptr ? ScriptingTypeGetTypeCode(ScriptingClassGetType(klass)) : 0;
}

// An engine value type by its name (no lookup of classes by name on each call).
const char* EngineValueTypeName(ScriptingClass* klass)
{
    if (klass == nullptr)
        return "";
    // The namespace has to match as well as the name, so a struct called Vector3 in a game's own
    // namespace is not taken for the engine's type and filled with its layout.
    const char* namespaze = ScriptingClassGetNamespace(klass);
    return namespaze != nullptr && std::strcmp(namespaze, "PalvoEngine") == 0 ? ScriptingClassGetName(klass) : "";
}

// One table of names serves single values and array elements; the flag picks which of the two
// kinds is returned.
RPCParameterKind ValueTypeKind(ScriptingClass* klass, bool array)
{
    const char* name = EngineValueTypeName(klass);
    if (std::strcmp(name, "NetworkPlayer") == 0)
        return array ? RPCParameterKind::kPlayerArray : RPCParameterKind::kNetworkPlayer;
    if (std::strcmp(name, "NetworkViewID") == 0)
        return array ? RPCParameterKind::kViewIDArray : RPCParameterKind::kViewID;
    if (std::strcmp(name, "Vector3") == 0)
        return array ? RPCParameterKind::kVector3Array : RPCParameterKind::kVector3;
    if (std::strcmp(name, "Quaternion") == 0)
        return array ? RPCParameterKind::kQuaternionArray : RPCParameterKind::kQuaternion;
    // The message info is accepted only as a single parameter. An array of it falls through to
    // unsupported.
    if (!array && std::strcmp(name, "NetworkMessageInfo") == 0)
        return RPCParameterKind::kMessageInfo;
    return RPCParameterKind::kUnsupported;
}

// The parameter's kind, and for arrays the managed element class.
RPCParameterKind KindOf(const ScriptingType* type, ScriptingClass*& elementClass)
{
    // Cleared first, so it is non-null only for array parameters; InvokeUnpacked needs it just for
    // those.
    elementClass = nullptr;
    const int code = type != nullptr ? ScriptingTypeGetTypeCode(type) : 0;
    ScriptingClass* klass = type != nullptr ? ScriptingTypeGetClassOrElementClass(type) : nullptr;
    switch (code)
    {
        case kCodeBoolean: return RPCParameterKind::kBool;
        case kCodeI4: return RPCParameterKind::kInt;
        case kCodeR4: return RPCParameterKind::kFloat;
        case kCodeString: return RPCParameterKind::kString;
        case kCodeValueType: return ValueTypeKind(klass, false);
        case kCodeSzArray:
        {
            // Set before the element type is judged, so it can be filled even when the result is
            // unsupported. Callers must look at the kind first.
            elementClass = klass;
            // The element types differ from the single ones: bytes are accepted only in arrays,
            // while strings are accepted only singly. A byte parameter or a string array therefore
            // makes the whole method a mismatch.
            switch (CodeOfClass(klass))
            {
                case kCodeBoolean: return RPCParameterKind::kBoolArray;
                case kCodeU1: return RPCParameterKind::kByteArray;
                case kCodeI4: return RPCParameterKind::kIntArray;
                case kCodeR4: return RPCParameterKind::kFloatArray;
                case kCodeValueType: return ValueTypeKind(klass, true);
                default: return RPCParameterKind::kUnsupported;
            }
        }
        default: return RPCParameterKind::kUnsupported;
    }
}

// An engine class of the common table by its place there, found by name once: the table's
// classes are looked up by name linearly, too slow for every arriving call.
ScriptingClass* CommonEngineClass(int& index, const char* name)
{
    // The index is the caller's static variable and serves as the cache. If the name is not in the
    // table it stays -1, and the search is repeated on the next call.
    if (index < 0)
    {
        for (int i = 0; i < CommonScriptingClasses::kEntryCount; ++i)
        {
            const CommonScriptingClasses::Entry& entry = CommonScriptingClasses::kEntries[i];
            // The table has entries of other kinds too; only those that stand for classes may
            // match.
            if ((entry.kind == CommonScriptingClasses::kOptionalClass || entry.kind == CommonScriptingClasses::kRequiredClass) &&
                std::strcmp(entry.namespaze, "PalvoEngine") == 0 && std::strcmp(entry.className, name) == 0)
            {
                index = i;
                break;
            }
        }
    }
    // Only the position is remembered, not the class pointer. The pointer is read from the current
    // table each time, so a refilled table gives its new class without a reset here.
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    // The same index is used for the entry list and the table of found classes. The range test
    // gives null while that table holds fewer entries than the position needs.
    return index >= 0 && static_cast<size_t>(index) < classes.found.size() ? static_cast<ScriptingClass*>(const_cast<void*>(classes.found[index])) : nullptr;
}

ScriptingClass* RPCAttributeClass()
{
    // Each lookup function needs an index of its own: a shared one would keep the position of
    // whichever name was asked for first and return that class for both.
    static int index = -1;
    return CommonEngineClass(index, "RPC");
}

ScriptingClass* BitStreamClass()
{
    static int index = -1;
    return CommonEngineClass(index, "BitStream");
}

// Unpacks the call's arguments by the method's parameters and invokes it; the arena goes with
// the call.
RPCInvokeResult InvokeUnpacked(MonoBehaviour& behaviour, const ScriptingMethod* method, const RPCCall& call)
{
    const int count = ScriptingMethodGetParamCount(method);
    // The local arrays below have room for kMaxArguments entries, so a method with more parameters
    // is refused before any of them is written.
    if (count < 0 || count > ScriptingArguments::kMaxArguments)
        return RPCInvokeResult::kMismatch;
    RPCParameterKind kinds[ScriptingArguments::kMaxArguments];
    ScriptingClass* elementClasses[ScriptingArguments::kMaxArguments] = {};
    for (int i = 0; i < count; ++i)
    {
        // The kinds are settled for all parameters before anything is unpacked, so one unsupported
        // parameter refuses the call with no argument processed and no script code run.
        kinds[i] = KindOf(ScriptingMethodGetParamType(method, i), elementClasses[i]);
        if (kinds[i] == RPCParameterKind::kUnsupported)
            return RPCInvokeResult::kMismatch;
    }
    // Declared before the invocation and so destroyed after it. Pointers into the arena must stay
    // valid until Invoke has returned.
    RPCArena arena;
    RPCArgument arguments[ScriptingArguments::kMaxArguments];
    // The method's own parameter list, not the sender, decides how the payload is read; a payload
    // that does not fit it is a mismatch and the method does not run.
    if (!UnpackRPCArguments(kinds, static_cast<size_t>(count), call, arena, arguments))
        return RPCInvokeResult::kMismatch;
    ScriptingInvocation invocation(method);
    invocation.object = behaviour.GetInstance();
    // Errors are logged against the network view that received the call, whereas
    // SerializeNetworkView logs against the behaviour itself.
    invocation.logInstanceID = call.viewInstanceID;
    // Arguments are added strictly in parameter order, since the Add calls carry no position.
    for (int i = 0; i < count; ++i)
    {
        RPCArgument& argument = arguments[i];
        switch (argument.kind)
        {
            case RPCParameterKind::kBool: invocation.arguments.AddBoolean(*static_cast<uint8_t*>(argument.data) != 0); break;
            case RPCParameterKind::kInt: invocation.arguments.AddInt(*static_cast<int32_t*>(argument.data)); break;
            case RPCParameterKind::kFloat: invocation.arguments.AddFloat(*static_cast<float*>(argument.data)); break;
            // Missing data becomes a null string, distinct from an empty one, which has data and a
            // count of 0. The count is the length in bytes.
            case RPCParameterKind::kString:
                invocation.arguments.AddObject(argument.data != nullptr
                                                   ? reinterpret_cast<KovraObject*>(ScriptingStringNewWithLength(static_cast<const char*>(argument.data), argument.count))
                                                   : nullptr);
                break;
            // The script's struct is built in the arena and not in a local, because a local of
            // this block would be gone before Invoke reads it.
            case RPCParameterKind::kMessageInfo:
            {
                auto* info = static_cast<PalvoEngine_NetworkMessageInfo*>(arena.Allocate(sizeof(PalvoEngine_NetworkMessageInfo)));
                *info = ToManaged(*static_cast<const NetworkMessageInfo*>(argument.data));
                invocation.arguments.AddStruct(info);
                break;
            }
            // These structs are passed as they lie, with no conversion, so the unpacked data must
            // already have the layout of the managed type. A change to one of those layouts has to
            // be made on both sides.
            case RPCParameterKind::kNetworkPlayer:
            case RPCParameterKind::kViewID:
            case RPCParameterKind::kVector3:
            case RPCParameterKind::kQuaternion: invocation.arguments.AddStruct(argument.data); break;
            default:
            {
                // Arrays are made in collector memory and filled from the arena.
                const int32_t elementSize = static_cast<int32_t>(RPCArrayElementSize(argument.kind));
                // A count of 0 still makes an array, so the script receives an empty one and not
                // null.
                ScriptingArray* array = ScriptingArrayNew(elementClasses[i], elementSize, argument.count);
                // An empty array has no element 0 whose address could be taken, so the copy is
                // skipped.
                if (argument.count > 0)
                    std::memcpy(ScriptingArrayElementAddress(array, 0, elementSize), argument.data, static_cast<size_t>(argument.count) * elementSize);
                invocation.arguments.AddArray(array);
                break;
            }
        }
    }
    // Receiving the exception here lets a throwing method be told apart from a completed one; its
    // return value is then ignored.
    KovraObject* exception = nullptr;
    KovraObject* returned = invocation.Invoke(&exception, 0);
    if (exception != nullptr)
        return RPCInvokeResult::kThrew;
    // A void method returns null and is done. Any other result is offered to the behaviour, so
    // that a method written as a coroutine is started and not just called once for its enumerator.
    if (returned != nullptr)
        behaviour.StartCoroutineIfEnumerator(returned, method);
    return RPCInvokeResult::kCompleted;
}

RPCInvokeResult InvokeRPCMethod(Palvo::Component& component, const RPCCall& call, std::string& className)
{
    // The cast is unchecked: the networking code must call these hooks only with components that
    // are script behaviours.
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
    ScriptingClass* klass = behaviour.GetClass();
    if (klass == nullptr || behaviour.GetInstance() == nullptr)
        return RPCInvokeResult::kNoInstance;
    // Found by name alone, so the parameters play no part yet. If the method returned here does
    // not fit the payload, the result is a mismatch; no overload of the same name is tried. A
    // method without the RPC attribute is turned away before its arguments are unpacked, so an
    // arriving name cannot run just any method of the class.
    const ScriptingMethod* method = ScriptingFindMethodInHierarchy(klass, call.name, 0);
    if (method == nullptr)
        return RPCInvokeResult::kNotFound;
    // The class name is only for the errors.
    if (!ScriptingMethodHasAttribute(method, RPCAttributeClass()))
    {
        className = behaviour.GetScriptClassName();
        return RPCInvokeResult::kNoAttribute;
    }
    const RPCInvokeResult result = InvokeUnpacked(behaviour, method, call);
    // The name is filled in for a mismatch and a missing attribute only; with the other results
    // className is left as the caller passed it.
    if (result == RPCInvokeResult::kMismatch)
        className = behaviour.GetScriptClassName();
    return result;
}

RPCInvokeResult InvokeNetworkInstantiate(Palvo::Component& component, const RPCCall& call)
{
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
    if (behaviour.GetInstance() == nullptr)
        return RPCInvokeResult::kNoInstance;
    // The method comes from the class's message table, where it has a fixed slot, so no search by
    // name and no attribute test is needed. The arguments are still unpacked as for an RPC, and a
    // method with unsuitable parameters gives a mismatch.
    const MonoScriptCache* cache = behaviour.GetScriptCache();
    const ScriptingMethod* method = cache != nullptr ? cache->GetMethod(kSlotOnNetworkInstantiate) : nullptr;
    if (method == nullptr)
        return RPCInvokeResult::kNotFound;
    return InvokeUnpacked(behaviour, method, call);
}

// The managed stream carries the packer only for the call.
bool SerializeNetworkView(Palvo::Component& component, DeltaBitPacker& packer, const NetworkMessageInfo& info)
{
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
    const MonoScriptCache* cache = behaviour.GetScriptCache();
    const ScriptingMethod* method = cache != nullptr ? cache->GetMethod(kSlotOnSerializeNetworkView) : nullptr;
    // Fetched before the checks so that one test covers all three needs: a method, a live instance
    // and a stream class. False means that no script code ran.
    ScriptingClass* streamClass = BitStreamClass();
    if (method == nullptr || behaviour.GetInstance() == nullptr || streamClass == nullptr)
        return false;
    auto* stream = reinterpret_cast<PalvoEngine_BitStream*>(ScriptingObjectNew(streamClass));
    // Only the address is stored; the packer stays the caller's and must live until the call
    // returns.
    stream->m_Ptr = reinterpret_cast<intptr_t>(&packer);
    // This local is passed by address and has to stay in scope until Invoke is over.
    PalvoEngine_NetworkMessageInfo managed = ToManaged(info);
    ScriptingInvocation invocation(method);
    invocation.object = behaviour.GetInstance();
    invocation.logInstanceID = behaviour.GetInstanceID();
    invocation.arguments.AddObject(reinterpret_cast<KovraObject*>(stream));
    invocation.arguments.AddStruct(&managed);
    // Both arguments are added without looking at what the method declares, so the count has to be
    // adjusted after the last one and before the call.
    invocation.AdjustArgumentCount();
    invocation.Invoke(0);
    // The collector, not this function, decides how long the stream object lives, and the script
    // may have kept it. Clearing the handle makes later use raise in Stream.
    stream->m_Ptr = 0;
    // True says that the method was called, not that it read or wrote everything it should have.
    return true;
}

void SetRPCNameHook(void (*hook)(const char*))
{
    SetRPCMethodCallback(hook);
}
}

// Connects both directions: the hooks let the networking code call into scripts, and the internal
// calls let scripts call into networking. Hooks that are not filled here keep what they had.
void RegisterNetworkingBindings()
{
    NetworkScriptHooks& hooks = GetNetworkScriptHooks();
    hooks.setRPCNameHook = &SetRPCNameHook;
    hooks.serializeNetworkView = &SerializeNetworkView;
    hooks.invokeRPC = &InvokeRPCMethod;
    hooks.invokeNetworkInstantiate = &InvokeNetworkInstantiate;
    hooks.destroyFromScript = &DestroyObjectOnScriptRequest;
    // Installs the networking side's function as the receiver of RPC method names. It is the same
    // callback that the setRPCNameHook entry above can replace later.
    SetRPCMethodCallback(&NetworkRegisterRPCName);
// Joins the name to its namespace and builds the matching type token:
// "NetworkPlayer::Internal_GetPort" is registered as "PalvoEngine.NetworkPlayer::Internal_GetPort"
// with PalvoEngine_NetworkPlayer_Internal_GetPort. The name must equal the managed declaration
// exactly, and the second argument has to describe the same signature as the function.
#define NET_CALL(name, cxx, function) ScriptingAddInternalCall("PalvoEngine." name, PalvoEngine_##cxx, function)
    NET_CALL("NetworkPlayer::Internal_GetIPAddress", NetworkPlayer_Internal_GetIPAddress, &NetworkPlayer_GetIPAddress);
    NET_CALL("NetworkPlayer::Internal_GetPort", NetworkPlayer_Internal_GetPort, &NetworkPlayer_GetPort);
    NET_CALL("NetworkPlayer::Internal_GetExternalIP", NetworkPlayer_Internal_GetExternalIP, &NetworkPlayer_GetExternalIP);
    NET_CALL("NetworkPlayer::Internal_GetExternalPort", NetworkPlayer_Internal_GetExternalPort, &NetworkPlayer_GetExternalPort);
    NET_CALL("NetworkPlayer::Internal_GetLocalIP", NetworkPlayer_Internal_GetLocalIP, &NetworkPlayer_GetLocalIP);
    NET_CALL("NetworkPlayer::Internal_GetLocalPort", NetworkPlayer_Internal_GetLocalPort, &NetworkPlayer_GetLocalPort);
    NET_CALL("NetworkPlayer::Internal_GetPlayerIndex", NetworkPlayer_Internal_GetPlayerIndex, &NetworkPlayer_GetPlayerIndex);
    NET_CALL("NetworkPlayer::Internal_GetGUID", NetworkPlayer_Internal_GetGUID, &NetworkPlayer_GetGUID);
    NET_CALL("NetworkPlayer::Internal_GetLocalGUID", NetworkPlayer_Internal_GetLocalGUID, &NetworkPlayer_GetLocalGUID);
    NET_CALL("NetworkViewID::INTERNAL_get_unassigned", NetworkViewID_INTERNAL_get_unassigned, &NetworkViewID_GetUnassigned);
    NET_CALL("NetworkViewID::INTERNAL_CALL_Internal_IsMine", NetworkViewID_INTERNAL_CALL_Internal_IsMine, &NetworkViewID_IsMine);
    NET_CALL("NetworkViewID::INTERNAL_CALL_Internal_GetOwner", NetworkViewID_INTERNAL_CALL_Internal_GetOwner, &NetworkViewID_GetOwner);
    NET_CALL("NetworkViewID::INTERNAL_CALL_Internal_GetString", NetworkViewID_INTERNAL_CALL_Internal_GetString, &NetworkViewID_GetString);
    NET_CALL("NetworkViewID::INTERNAL_CALL_Internal_Compare", NetworkViewID_INTERNAL_CALL_Internal_Compare, &NetworkViewID_Compare);
    NET_CALL("NetworkView::INTERNAL_CALL_Find", NetworkView_INTERNAL_CALL_Find, &NetworkView_Find);
    NET_CALL("NetworkMessageInfo::NullNetworkView", NetworkMessageInfo_NullNetworkView, &NetworkMessageInfo_NullNetworkView);
    NET_CALL("BitStream::Serializeb", BitStream_Serializeb, &BitStream_Serializeb);
    NET_CALL("BitStream::Serializec", BitStream_Serializec, &BitStream_Serializec);
    NET_CALL("BitStream::Serializes", BitStream_Serializes, &BitStream_Serializes);
    NET_CALL("BitStream::Serializei", BitStream_Serializei, &BitStream_Serializei);
    NET_CALL("BitStream::Serializef", BitStream_Serializef, &BitStream_Serializef);
    NET_CALL("BitStream::INTERNAL_CALL_Serializeq", BitStream_INTERNAL_CALL_Serializeq, &BitStream_Serializeq);
    NET_CALL("BitStream::INTERNAL_CALL_Serializev", BitStream_INTERNAL_CALL_Serializev, &BitStream_Serializev);
    NET_CALL("BitStream::INTERNAL_CALL_Serializen", BitStream_INTERNAL_CALL_Serializen, &BitStream_Serializen);
    NET_CALL("BitStream::get_isReading", BitStream_get_isReading, &BitStream_IsReading);
    NET_CALL("BitStream::get_isWriting", BitStream_get_isWriting, &BitStream_IsWriting);
    // The registered name carries no parameter types; the second argument is what marks this as
    // the variant taking a string by reference. The other value types have names of their own,
    // told apart by the last letter.
    NET_CALL("BitStream::Serialize", BitStream_Serialize_String_ref, &BitStream_SerializeString);
#undef NET_CALL
}
