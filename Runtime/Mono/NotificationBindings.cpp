// Internal calls of the phone's ads and local and remote notifications, over the holders the
// application layer keeps: every getter of an object without a notification answers 0, false or
// null and every setter does nothing. User information crosses as system values one way and
// managed tables, lists, strings, dates and numbers the other.
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "KovraSet/Layouts.h"
#include "Platform/Services/PlatformNotifications.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/PlatformServiceScripting.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/AppBridge/PlayerEntryPoints.h"
#include "Runtime/Player/DeferredPlatformEvents.h"

namespace
{
// Table of functions the application layer fills in through GetNotificationHooks. Any entry may be
// unset, so each use in this code tests the pointer first and then does nothing or answers the
// empty value.
NotificationHooks s_Hooks;

// Holders of managed notifications not yet destroyed (finalisers may run on another thread): no
// finaliser runs after the runtime shut down, so those left are released then. True: local.
std::mutex s_HeldLock;
std::unordered_map<void*, bool> s_Held;

// A null holder is not recorded, so a failed creation leaves nothing to release later. The map is
// keyed by address: holding the same holder twice keeps one entry with the last flag, and it is
// released once.
void Hold(void* holder, bool local)
{
    if (holder == nullptr)
        return;
    std::lock_guard<std::mutex> lock(s_HeldLock);
    s_Held[holder] = local;
}

// False when the holder was released already.
bool Unhold(void* holder)
{
    std::lock_guard<std::mutex> lock(s_HeldLock);
    // erase answers 1 only to the caller that really removed the entry. A finaliser and the
    // shutdown release may both reach a holder, and the one that takes the entry out under the
    // lock is the one that destroys it.
    return s_Held.erase(holder) != 0;
}

const char kInvalidUserInfo[] = "Invalid key/value type.";
// The tick count of 2001-01-01 00:00:00, the system's reference date.
const int64_t kReferenceDateTicks = 631139040000000000;

// Keeps absent and empty apart: no text becomes a null reference, while an empty text becomes an
// empty managed string. The size is passed in bytes, so the text need not end at its first zero
// byte.
System_String* NewStringOrNull(const std::optional<std::string>& text)
{
    return text ? reinterpret_cast<System_String*>(ScriptingStringNewWithLength(text->data(), static_cast<int32_t>(text->size()))) : nullptr;
}

// The way back from NewStringOrNull: a null reference becomes no value, and an empty string stays
// a present, empty text.
std::optional<std::string> Utf8OrNone(System_String* string)
{
    if (string == nullptr)
        return std::nullopt;
    return ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(string));
}

// Null while there is no MonoManager, so callers must test the result before they read a class
// from it.
const ScriptingCoreTypes* CoreTypes()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetCoreTypes() : nullptr;
}

// Resolves the managed object's number to the notification on every call and keeps no pointer
// between calls. The number is 0 before InitWrapper and after Destroy, and the accessors then take
// their null path.
PlatformLocalNotification* Local(PalvoEngine_iOS_LocalNotification* self)
{
    if (self == nullptr || self->notificationWrapper == 0 || s_Hooks.localNotification == nullptr)
        return nullptr;
    return s_Hooks.localNotification(reinterpret_cast<void*>(self->notificationWrapper));
}

// Same lookup as Local, but the result is const: scripts can read a remote notification and have
// no setters for it.
const PlatformRemoteNotification* Remote(PalvoEngine_iOS_RemoteNotification* self)
{
    if (self == nullptr || self->notificationWrapper == 0 || s_Hooks.remoteNotification == nullptr)
        return nullptr;
    return s_Hooks.remoteNotification(reinterpret_cast<void*>(self->notificationWrapper));
}

// ---- user information: system values and managed objects
// A managed call the conversion makes; its exception goes on into the calling script.
KovraObject* Call(const ScriptingMethod* target, void* receiver, ScriptingArguments& arguments)
{
    KovraObject* exception = nullptr;
    KovraObject* result = ScriptingMethodInvoke(target, static_cast<KovraObject*>(receiver), arguments, &exception);
    if (exception != nullptr)
        ScriptingRaiseExceptionObject(exception);
    return result;
}

KovraObject* Call(const ScriptingMethod* target, void* receiver)
{
    ScriptingArguments none;
    return Call(target, receiver, none);
}

[[noreturn]] void RaiseInvalidUserInfo()
{
    // The text goes in as an argument of "%s", so a percent sign in it could never be read as a
    // format.
    ScriptingRaisePalvoException("%s", kInvalidUserInfo);
}

// Nesting is bounded: a table holding itself, or one thousands deep, would run the stack out.
void CheckDepth(int depth)
{
    // Depth counts containers, the outermost being 0 and each child one more. With a limit of N,
    // levels 0 to N-1 pass and level N raises. Plain values are not checked, since they do not
    // recurse.
    if (depth >= kPlatformSystemValueMaxDepth)
        RaiseInvalidUserInfo();
}

// Turns a missing method into the same script exception as bad data, so Call never gets a null
// target from here.
const ScriptingMethod* RequireMethod(ScriptingClass* klass, const char* name, int count)
{
    const ScriptingMethod* found = ScriptingFindMethod(klass, name, count);
    if (found == nullptr)
        RaiseInvalidUserInfo();
    return found;
}

KovraObject* PropertyListToManaged(const ScriptingCoreTypes& types, const PlatformSystemValue& value, int depth);

// A null dictionary gives an empty table rather than null. Depth is that of this table, and its
// values are converted one level deeper.
KovraObject* DictionaryToManaged(const ScriptingCoreTypes& types, const PlatformSystemValue* dictionary, int depth)
{
    CheckDepth(depth);
    KovraObject* table = ScriptingObjectNew(types.hashtable);
    ScriptingObjectRunDefaultConstructor(table);
    if (dictionary == nullptr)
        return table;
    const ScriptingMethod* add = RequireMethod(types.hashtable, "Add", 2);
    // Keys and items are parallel lists, so the loop stops at the shorter one and a key without an
    // item is not read.
    for (size_t i = 0; i < dictionary->keys.size() && i < dictionary->items.size(); ++i)
    {
        KovraObject* converted = PropertyListToManaged(types, dictionary->items[i], depth + 1);
        // Null means the value has no managed form, such as a number with an encoding not handled
        // below. The whole entry is dropped, so the script sees no key with a null value.
        if (converted == nullptr)
            continue;
        ScriptingArguments arguments;
        arguments.AddString(dictionary->keys[i].c_str());
        arguments.AddObject(converted);
        // Add on a Hashtable throws for a key already present. Call passes that exception on, so a
        // repeated key ends the conversion instead of replacing the earlier value.
        Call(add, table, arguments);
    }
    return table;
}

// The box is filled from the address of the parameter, so T must have exactly the width of the
// managed class. That is why the callers cast first, for instance to uint8_t for a boolean and to
// float for a single.
template <typename T>
KovraObject* Box(ScriptingClass* klass, T value)
{
    return ScriptingValueBox(klass, &value);
}

// Converts one value and recurses through DictionaryToManaged and the list case. A null result
// asks the caller to leave the entry out; it is not an error, which is raised instead.
KovraObject* PropertyListToManaged(const ScriptingCoreTypes& types, const PlatformSystemValue& value, int depth)
{
    switch (value.kind)
    {
        case PlatformSystemValue::kDictionary: return DictionaryToManaged(types, &value, depth);
        case PlatformSystemValue::kArray:
        case PlatformSystemValue::kData:
        {
            // Arrays and data both become an ArrayList. Data holding the characters "AB" gives a
            // list of two boxed bytes, 65 and 66, which ManagedToList turns into data again. Empty
            // data gives an empty list, and that comes back as an empty array.
            CheckDepth(depth);
            KovraObject* list = ScriptingObjectNew(types.arrayList);
            ScriptingObjectRunDefaultConstructor(list);
            const ScriptingMethod* add = RequireMethod(types.arrayList, "Add", 1);
            // An array keeps its elements in items, while data keeps its raw bytes in text.
            const size_t count = value.kind == PlatformSystemValue::kArray ? value.items.size() : value.text.size();
            for (size_t i = 0; i < count; ++i)
            {
                // Data elements go through uint8_t because char may be signed: the byte 0xFF must
                // box as 255. Only array elements recurse, one level deeper.
                KovraObject* element = value.kind == PlatformSystemValue::kArray ? PropertyListToManaged(types, value.items[i], depth + 1)
                                                                                 : Box(types.byteClass, static_cast<uint8_t>(value.text[i]));
                if (element == nullptr)
                    continue;
                ScriptingArguments arguments;
                arguments.AddObject(element);
                Call(add, list, arguments);
            }
            return list;
        }
        case PlatformSystemValue::kString:
            return reinterpret_cast<KovraObject*>(ScriptingStringNewWithLength(value.text.data(), static_cast<int32_t>(value.text.size())));
        case PlatformSystemValue::kDate:
        {
            // Ticks are whole 100 ns steps: what lies below is cut off, toward zero.
            const double ticks = value.real * 10000000.0;
            // Written as a negated range so that NaN, which fails every comparison, is refused
            // too. The bounds keep the cast to int64_t defined and the sum below positive: -6.3e17
            // plus the reference ticks is still about 1.1e15, and 2.5e18 plus them is about
            // 3.13e18, under the largest DateTime of about 3.155e18.
            if (!(ticks > -6.3e17 && ticks < 2.5e18))
                RaiseInvalidUserInfo();
            // One second after the reference date has real 1.0, which is 10000000 ticks, so the
            // total is 631139040010000000.
            const int64_t total = static_cast<int64_t>(ticks) + kReferenceDateTicks;
            System_DateTime date{};
            ScriptingArguments arguments;
            arguments.AddInt64(total);
            // A value type's constructor takes the address of the raw struct as its receiver, so
            // it fills the local date, which is boxed afterwards.
            Call(RequireMethod(types.dateTime, ".ctor", 1), &date, arguments);
            return ScriptingValueBox(types.dateTime, &date);
        }
        case PlatformSystemValue::kNumber:
        {
            // The encoding letter alone picks the managed type. Any "c" number becomes a boolean,
            // so 5 arrives as true. The real member is read for "d" and "f", the integer member
            // for the others.
            if (value.encoding == "c")
                return Box(types.boolean, static_cast<uint8_t>(value.integer != 0 ? 1 : 0));
            if (value.encoding == "d")
                return Box(types.doubleClass, value.real);
            if (value.encoding == "f")
                return Box(types.single, static_cast<float>(value.real));
            if (value.encoding == "i")
                return Box(types.int32, static_cast<int32_t>(value.integer));
            if (value.encoding == "q")
                return Box(types.int64, value.integer);
            // A number with any other encoding is left out by the caller, and the rest of the
            // dictionary or list still converts.
            return nullptr;
        }
    }
    // Reached only for a kind that has no case above.
    RaiseInvalidUserInfo();
}

// An interface class that was not found counts as not implemented. The object itself must not be
// null, which both callers check first.
bool Implements(KovraObject* object, ScriptingClass* interfaceClass)
{
    return interfaceClass != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(object), interfaceClass);
}

// A method of the object's class by name, or else its explicit implementation of the generic
// collection interface.
const ScriptingMethod* ListMethod(ScriptingClass* klass, const char* name, int count, const char* genericInterface)
{
    if (const ScriptingMethod* found = ScriptingFindMethod(klass, name, count))
        return found;
    // For get_Count and ICollection this builds
    // "System.Collections.Generic.ICollection`1.get_Count", the name looked up when the class has
    // no method called plainly get_Count. If that is missing as well, RequireMethod raises.
    const std::string explicitName = std::string("System.Collections.Generic.") + genericInterface + "`1." + name;
    return RequireMethod(klass, explicitName.c_str(), count);
}

int32_t UnboxedInt(KovraObject* boxed)
{
    // A null result counts as 0, so a list whose count call answers null is handled as empty.
    return boxed != nullptr ? *static_cast<int32_t*>(ScriptingObjectUnbox(boxed)) : 0;
}

bool UnboxedBool(KovraObject* boxed)
{
    // A null result counts as false, which ends the MoveNext loops.
    return boxed != nullptr && *static_cast<uint8_t*>(ScriptingObjectUnbox(boxed)) != 0;
}

// The receiver of an enumerator's methods: a value-type enumerator is unboxed.
void* EnumeratorReceiver(KovraObject* enumerator)
{
    if (enumerator == nullptr)
        RaiseInvalidUserInfo();
    // Methods of a value type expect the address of the data, not of the box. The loops must keep
    // this one receiver for all their calls, so that the position MoveNext advances is the one the
    // getters read.
    return ScriptingClassIsValueType(ScriptingObjectGetClass(enumerator)) ? ScriptingObjectUnbox(enumerator) : enumerator;
}

bool ManagedToPropertyList(const ScriptingCoreTypes& types, KovraObject* object, int depth, PlatformSystemValue& out);

// Walks any managed dictionary through its enumerator, looking methods up by name on the actual
// class. The caller has already checked that the object is not null and implements IDictionary.
PlatformSystemValue ManagedToDictionary(const ScriptingCoreTypes& types, KovraObject* dictionary, int depth)
{
    CheckDepth(depth);
    PlatformSystemValue result = PlatformSystemValue::Dictionary();
    ScriptingClass* klass = ScriptingObjectGetClass(dictionary);
    KovraObject* enumerator = Call(RequireMethod(klass, "GetEnumerator", 0), dictionary);
    void* receiver = EnumeratorReceiver(enumerator);
    ScriptingClass* enumeratorClass = ScriptingObjectGetClass(enumerator);
    const ScriptingMethod* moveNext = RequireMethod(enumeratorClass, "MoveNext", 0);
    // An enumerator may have a public Key or may implement the interface's one explicitly, as that
    // of the generic Dictionary does. The second form is only found under its full interface name,
    // and the same holds for Value below.
    const ScriptingMethod* getKey = ScriptingFindMethod(enumeratorClass, "get_Key", 0);
    if (getKey == nullptr)
        getKey = RequireMethod(enumeratorClass, "System.Collections.IDictionaryEnumerator.get_Key", 0);
    const ScriptingMethod* getValue = ScriptingFindMethod(enumeratorClass, "get_Value", 0);
    if (getValue == nullptr)
        getValue = RequireMethod(enumeratorClass, "System.Collections.IDictionaryEnumerator.get_Value", 0);
    while (UnboxedBool(Call(moveNext, receiver)))
    {
        KovraObject* key = Call(getKey, receiver);
        // A key that is not a string fails the whole conversion, unlike a null value, which only
        // loses its own entry.
        if (key == nullptr || !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(key), types.string))
            RaiseInvalidUserInfo();
        PlatformSystemValue value;
        // With "a" as 1 and "b" as null, only "a" is set, as an integer of encoding "i". A value
        // of an unsupported class raises from inside the call.
        if (ManagedToPropertyList(types, Call(getValue, receiver), depth + 1, value))
            result.Set(ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(key)), std::move(value));
    }
    return result;
}

// Makes either an array or raw data, decided before the enumeration starts, because the two are
// stored in different members of the result.
PlatformSystemValue ManagedToList(const ScriptingCoreTypes& types, KovraObject* list, int depth)
{
    CheckDepth(depth);
    ScriptingClass* klass = ScriptingObjectGetClass(list);
    const int32_t count = UnboxedInt(Call(ListMethod(klass, "get_Count", 0, "ICollection"), list));
    bool bytes = false;
    if (count > 0)
    {
        // The first element is read by index, so the enumerator made below still starts at the
        // beginning. An empty list skips this and becomes an empty array.
        ScriptingArguments index;
        index.AddInt(0);
        KovraObject* first = Call(ListMethod(klass, "get_Item", 1, "IList"), list, index);
        // The first element decides for the whole list. Two bytes give data of length 2; a byte
        // followed by an int raises in the loop; an int followed by a byte raises too, since a
        // single byte has no conversion of its own.
        bytes = first != nullptr && ScriptingObjectGetClass(first) == types.byteClass;
    }
    KovraObject* enumerator = Call(ListMethod(klass, "GetEnumerator", 0, "IEnumerable"), list);
    void* receiver = EnumeratorReceiver(enumerator);
    ScriptingClass* enumeratorClass = ScriptingObjectGetClass(enumerator);
    const ScriptingMethod* moveNext = RequireMethod(enumeratorClass, "MoveNext", 0);
    const ScriptingMethod* current = RequireMethod(enumeratorClass, "get_Current", 0);
    PlatformSystemValue result = bytes ? PlatformSystemValue::Data(std::string()) : PlatformSystemValue::Array();
    if (bytes)
        result.text.reserve(static_cast<size_t>(count));
    while (UnboxedBool(Call(moveNext, receiver)))
    {
        KovraObject* element = Call(current, receiver);
        if (bytes)
        {
            // The data holds exactly the count's bytes, each element a byte.
            if (element == nullptr || ScriptingObjectGetClass(element) != types.byteClass || result.text.size() >= static_cast<size_t>(count))
                RaiseInvalidUserInfo();
            result.text.push_back(static_cast<char>(*static_cast<uint8_t*>(ScriptingObjectUnbox(element))));
            continue;
        }
        PlatformSystemValue converted;
        // Null elements are dropped and the later ones move up: 1, null, 3 becomes an array of two
        // items, 1 and 3.
        if (ManagedToPropertyList(types, element, depth + 1, converted))
            result.items.push_back(std::move(converted));
    }
    // An enumerator that yields fewer elements than get_Count announced leaves the rest as zero
    // bytes, so the length always equals the count.
    if (bytes)
        result.text.resize(static_cast<size_t>(count), '\0');
    return result;
}

// False for a null object or a number of no system encoding: the caller leaves the entry out.
bool ManagedToPropertyList(const ScriptingCoreTypes& types, KovraObject* object, int depth, PlatformSystemValue& out)
{
    // Null is the only input answered with false; an object of a class not handled below raises
    // instead.
    if (object == nullptr)
        return false;
    ScriptingClass* klass = ScriptingObjectGetClass(object);
    // Interfaces are tested before the exact classes, so any dictionary or list type is accepted,
    // not only Hashtable and ArrayList.
    if (Implements(object, types.idictionary))
    {
        out = ManagedToDictionary(types, object, depth);
        return true;
    }
    if (Implements(object, types.ilist))
    {
        out = ManagedToList(types, object, depth);
        return true;
    }
    if (ScriptingClassIsSubclassOf(klass, types.string))
    {
        out = PlatformSystemValue::String(ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(object)));
        return true;
    }
    if (klass == types.dateTime)
    {
        // The reference date is in universal time, so the date is converted before its ticks are
        // taken. Both calls work on an unboxed DateTime, and the result of the first comes back
        // boxed.
        KovraObject* universal = Call(RequireMethod(klass, "ToUniversalTime", 0), ScriptingObjectUnbox(object));
        if (universal == nullptr)
            RaiseInvalidUserInfo();
        KovraObject* ticks = Call(RequireMethod(klass, "get_Ticks", 0), ScriptingObjectUnbox(universal));
        const int64_t t = ticks != nullptr ? *static_cast<int64_t*>(ScriptingObjectUnbox(ticks)) : 0;
        // The inverse of the date case above: ticks of 631139040010000000 minus the reference
        // leave 10000000, which is 1.0 second. Earlier dates give negative seconds.
        out = PlatformSystemValue::Date(static_cast<double>(t - kReferenceDateTicks) / 10000000.0);
        return true;
    }
    void* unboxed = ScriptingObjectUnbox(object);
    // These compare for the exact class, so an enum, a short, an unsigned number or a lone byte
    // matches none of them and raises. The letters are the ones PropertyListToManaged reads back.
    if (klass == types.int32)
        out = PlatformSystemValue::Integer("i", *static_cast<int32_t*>(unboxed));
    else if (klass == types.int64)
        out = PlatformSystemValue::Integer("q", *static_cast<int64_t*>(unboxed));
    else if (klass == types.single)
        out = PlatformSystemValue::Real("f", *static_cast<float*>(unboxed));
    else if (klass == types.doubleClass)
        out = PlatformSystemValue::Real("d", *static_cast<double*>(unboxed));
    else if (klass == types.boolean)
        out = PlatformSystemValue::Bool(*static_cast<uint8_t*>(unboxed) != 0);
    else
        RaiseInvalidUserInfo();
    return true;
}

// A notification without user information gives an empty table. Null comes back only while the
// core types or the hashtable class are not available.
KovraObject* UserInfoToManaged(const std::optional<PlatformSystemValue>& info)
{
    const ScriptingCoreTypes* types = CoreTypes();
    if (types == nullptr || types->hashtable == nullptr)
        return nullptr;
    return DictionaryToManaged(*types, info ? &*info : nullptr, 0);
}

// ---- ads
void ADBannerView_DestroyBanner(intptr_t view)
{
    // The view arrives from the script as a plain number and is not kept in s_Held. A 0 or an
    // unset hook makes the call do nothing.
    if (view != 0 && s_Hooks.destroyBanner != nullptr)
        s_Hooks.destroyBanner(reinterpret_cast<void*>(view));
}

void ADInterstitialAd_DestroyInterstitial(intptr_t view)
{
    if (view != 0 && s_Hooks.destroyInterstitial != nullptr)
        s_Hooks.destroyInterstitial(reinterpret_cast<void*>(view));
}

// ---- LocalNotification
void LocalNotification_InitWrapper(PalvoEngine_iOS_LocalNotification* self)
{
    // The receiver is checked before a holder is created, so a null object cannot leave a holder
    // that nothing refers to.
    PalvoEngine_iOS_LocalNotification* receiver = ScriptingCheckNotNull(self);
    void* holder = s_Hooks.createLocalHolder != nullptr ? s_Hooks.createLocalHolder() : nullptr;
    Hold(holder, true);
    // Without a hook, or when it answers null, this stores 0 and the object behaves as one without
    // a notification.
    receiver->notificationWrapper = reinterpret_cast<intptr_t>(holder);
}

void LocalNotification_Destroy(PalvoEngine_iOS_LocalNotification* self)
{
    if (self == nullptr || self->notificationWrapper == 0)
        return;
    void* holder = reinterpret_cast<void*>(self->notificationWrapper);
    // Cleared before the release, so a second Destroy, for instance an explicit one followed by
    // the finaliser, returns at the test above and later accessors find no notification.
    self->notificationWrapper = 0;
    // The stored number alone is not enough to destroy: after ReleaseNotificationsHeldByScripts
    // the entry is gone, and a late finaliser must not destroy the holder again.
    if (Unhold(holder) && s_Hooks.destroyLocalHolder != nullptr)
        s_Hooks.destroyLocalHolder(holder);
}

double LocalNotification_GetFireDate(PalvoEngine_iOS_LocalNotification* self)
{
    const PlatformLocalNotification* n = Local(self);
    return n != nullptr ? n->fireDate : 0.0;
}

void LocalNotification_SetFireDate(PalvoEngine_iOS_LocalNotification* self, double seconds)
{
    if (PlatformLocalNotification* n = Local(self))
        n->fireDate = seconds;
}

System_String* LocalNotification_GetTimeZone(PalvoEngine_iOS_LocalNotification* self)
{
    const PlatformLocalNotification* n = Local(self);
    return n != nullptr ? NewStringOrNull(n->timeZone) : nullptr;
}

// A null name, or one the system does not know, sets none.
void LocalNotification_SetTimeZone(PalvoEngine_iOS_LocalNotification* self, System_String* name)
{
    PlatformLocalNotification* n = Local(self);
    if (n == nullptr)
        return;
    const std::optional<std::string> zone = Utf8OrNone(name);
    // An unknown name also clears a zone set earlier; it does not keep the old one.
    n->timeZone = zone && PlatformIsKnownTimeZone(*zone) ? zone : std::nullopt;
}

int32_t LocalNotification_GetRepeatInterval(PalvoEngine_iOS_LocalNotification* self)
{
    const PlatformLocalNotification* n = Local(self);
    return n != nullptr ? static_cast<int32_t>(n->repeatInterval) : 0;
}

void LocalNotification_SetRepeatInterval(PalvoEngine_iOS_LocalNotification* self, int32_t interval)
{
    if (PlatformLocalNotification* n = Local(self))
        n->repeatInterval = static_cast<uint32_t>(interval);
}

// Without a repeat calendar, the user's current calendar; 0 for an identifier outside the table.
int32_t LocalNotification_GetRepeatCalendar(PalvoEngine_iOS_LocalNotification* self)
{
    const PlatformLocalNotification* n = Local(self);
    // An object without a notification also gets the current calendar's number here, not 0.
    if (n == nullptr || !n->repeatCalendar)
        return PlatformCurrentCalendarNumber();
    const int number = PlatformCalendarNumber(*n->repeatCalendar);
    return number >= 0 ? number : 0;
}

void LocalNotification_SetRepeatCalendar(PalvoEngine_iOS_LocalNotification* self, int32_t calendar)
{
    PlatformLocalNotification* n = Local(self);
    const char* identifier = PlatformCalendarIdentifier(calendar);
    // A number without an identifier leaves the earlier calendar in place, unlike an unknown time
    // zone, which clears it. Scripts therefore cannot go back to no calendar through this call.
    if (n != nullptr && identifier != nullptr)
        n->repeatCalendar = std::string(identifier);
}

// Makes a getter and setter pair for one optional text field, named LocalNotification_Get and
// LocalNotification_Set plus Name. A null text clears the field, while an empty one is stored as
// present and reads back as empty.
#define NOTIFICATION_TEXT(Name, field)                                                            \
    System_String* LocalNotification_Get##Name(PalvoEngine_iOS_LocalNotification* self)           \
    {                                                                                             \
        const PlatformLocalNotification* n = Local(self);                                         \
        return n != nullptr ? NewStringOrNull(n->field) : nullptr;                                \
    }                                                                                             \
    void LocalNotification_Set##Name(PalvoEngine_iOS_LocalNotification* self, System_String* text) \
    {                                                                                             \
        if (PlatformLocalNotification* n = Local(self))                                           \
            n->field = Utf8OrNone(text);                                                          \
    }
NOTIFICATION_TEXT(AlertBody, alertBody)
NOTIFICATION_TEXT(AlertAction, alertAction)
NOTIFICATION_TEXT(AlertLaunchImage, alertLaunchImage)
NOTIFICATION_TEXT(SoundName, soundName)
#undef NOTIFICATION_TEXT

int32_t LocalNotification_GetHasAction(PalvoEngine_iOS_LocalNotification* self)
{
    const PlatformLocalNotification* n = Local(self);
    return n != nullptr && n->hasAction ? 1 : 0;
}

void LocalNotification_SetHasAction(PalvoEngine_iOS_LocalNotification* self, int32_t hasAction)
{
    // Booleans cross as 32-bit integers: any non-zero value sets true, and the getter answers
    // exactly 1 or 0.
    if (PlatformLocalNotification* n = Local(self))
        n->hasAction = hasAction != 0;
}

int32_t LocalNotification_GetBadgeNumber(PalvoEngine_iOS_LocalNotification* self)
{
    const PlatformLocalNotification* n = Local(self);
    return n != nullptr ? n->applicationIconBadgeNumber : 0;
}

void LocalNotification_SetBadgeNumber(PalvoEngine_iOS_LocalNotification* self, int32_t badge)
{
    if (PlatformLocalNotification* n = Local(self))
        n->applicationIconBadgeNumber = badge;
}

// Belongs to no object, so it needs no holder and goes straight to its hook. An unset hook or a
// null name answers null.
System_String* LocalNotification_GetDefaultSoundName()
{
    const char* name = s_Hooks.defaultSoundName != nullptr ? s_Hooks.defaultSoundName() : nullptr;
    return name != nullptr ? reinterpret_cast<System_String*>(ScriptingStringNew(name)) : nullptr;
}

// Each call builds a new table, so changes a script makes to the returned one reach the
// notification only when it is set again.
KovraObject* LocalNotification_GetUserInfo(PalvoEngine_iOS_LocalNotification* self)
{
    const PlatformLocalNotification* n = Local(self);
    return n != nullptr ? UserInfoToManaged(n->userInfo) : nullptr;
}

void LocalNotification_SetUserInfo(PalvoEngine_iOS_LocalNotification* self, KovraObject* dictionary)
{
    PlatformLocalNotification* n = Local(self);
    if (n == nullptr)
        return;
    // Null removes the information, whereas an empty dictionary stores one without entries. The
    // getter gives an empty table for both.
    if (dictionary == nullptr)
    {
        n->userInfo.reset();
        return;
    }
    const ScriptingCoreTypes* types = CoreTypes();
    if (types == nullptr || !Implements(dictionary, types->idictionary))
        RaiseInvalidUserInfo();
    // The conversion finishes before the assignment, so a dictionary that raises halfway leaves
    // the earlier information as it was. What is stored is a converted copy, and later changes to
    // the script's dictionary do not show in it.
    n->userInfo = ManagedToDictionary(*types, dictionary, 0);
}

// ---- RemoteNotification
void RemoteNotification_Destroy(PalvoEngine_iOS_RemoteNotification* self)
{
    if (self == nullptr || self->notificationWrapper == 0)
        return;
    void* holder = reinterpret_cast<void*>(self->notificationWrapper);
    self->notificationWrapper = 0;
    // Works only for holders entered through HoldRemoteNotification: for one that was never
    // entered, Unhold answers false and the destroy hook is not called.
    if (Unhold(holder) && s_Hooks.destroyRemoteHolder != nullptr)
        s_Hooks.destroyRemoteHolder(holder);
}

System_String* RemoteNotification_GetAlertBody(PalvoEngine_iOS_RemoteNotification* self)
{
    const PlatformRemoteNotification* n = Remote(self);
    return n != nullptr ? NewStringOrNull(n->alertBody) : nullptr;
}

int32_t RemoteNotification_GetHasAction(PalvoEngine_iOS_RemoteNotification* self)
{
    const PlatformRemoteNotification* n = Remote(self);
    return n != nullptr && n->hasAction ? 1 : 0;
}

int32_t RemoteNotification_GetBadgeNumber(PalvoEngine_iOS_RemoteNotification* self)
{
    const PlatformRemoteNotification* n = Remote(self);
    return n != nullptr ? n->applicationIconBadgeNumber : 0;
}

System_String* RemoteNotification_GetSoundName(PalvoEngine_iOS_RemoteNotification* self)
{
    const PlatformRemoteNotification* n = Remote(self);
    return n != nullptr ? NewStringOrNull(n->soundName) : nullptr;
}

KovraObject* RemoteNotification_GetUserInfo(PalvoEngine_iOS_RemoteNotification* self)
{
    const PlatformRemoteNotification* n = Remote(self);
    return n != nullptr ? UserInfoToManaged(n->userInfo) : nullptr;
}
}

// The entry point for code outside these bindings. A null dictionary gives an empty table; a null
// result means that the core types are not available.
KovraObject* SystemDictionaryToManaged(const PlatformSystemValue* dictionary)
{
    const ScriptingCoreTypes* types = CoreTypes();
    if (types == nullptr || types->hashtable == nullptr)
        return nullptr;
    return DictionaryToManaged(*types, dictionary, 0);
}

// Returns the table itself, so the application layer sets its functions in place and the bindings
// use them from the next call on.
NotificationHooks& GetNotificationHooks()
{
    return s_Hooks;
}

// Must be called for a remote holder handed to a managed notification, as scripts have no call
// that creates one. Without it neither the finaliser nor the shutdown release would destroy the
// holder.
void HoldRemoteNotification(void* holder)
{
    Hold(holder, false);
}

void ReleaseNotificationsHeldByScripts()
{
    std::unordered_map<void*, bool> held;
    {
        std::lock_guard<std::mutex> lock(s_HeldLock);
        // The map is emptied under the lock and the hooks run after it is let go. A hook that came
        // back into Hold or Unhold would otherwise block on the non-recursive mutex, and a
        // finaliser running meanwhile finds no entry and leaves the holder alone.
        held.swap(s_Held);
    }
    for (const auto& entry : held)
    {
        // The flag stored by Hold picks the matching destroy function. When that hook is unset the
        // entry is simply dropped.
        if (entry.second && s_Hooks.destroyLocalHolder != nullptr)
            s_Hooks.destroyLocalHolder(entry.first);
        else if (!entry.second && s_Hooks.destroyRemoteHolder != nullptr)
            s_Hooks.destroyRemoteHolder(entry.first);
    }
}

void RegisterNotificationBindings()
{
    ScriptingAddInternalCall("PalvoEngine.iOS.ADBannerView::Native_DestroyBanner", PalvoEngine_iOS_ADBannerView_Native_DestroyBanner,
                             &ADBannerView_DestroyBanner);
    ScriptingAddInternalCall("PalvoEngine.iOS.ADInterstitialAd::Native_DestroyInterstitial", PalvoEngine_iOS_ADInterstitialAd_Native_DestroyInterstitial,
                             &ADInterstitialAd_DestroyInterstitial);
// Joins the class prefix and the method name as adjacent string literals: "Destroy" registers
// "PalvoEngine.iOS.LocalNotification::Destroy". The name has to match the managed declaration
// exactly, with the get_ or set_ prefix for a property.
#define LOCAL_CALL(name, cxx, function) ScriptingAddInternalCall("PalvoEngine.iOS.LocalNotification::" name, PalvoEngine_iOS_LocalNotification_##cxx, function)
    LOCAL_CALL("InitWrapper", InitWrapper, &LocalNotification_InitWrapper);
    LOCAL_CALL("Destroy", Destroy, &LocalNotification_Destroy);
    LOCAL_CALL("GetFireDate", GetFireDate, &LocalNotification_GetFireDate);
    LOCAL_CALL("SetFireDate", SetFireDate, &LocalNotification_SetFireDate);
    LOCAL_CALL("get_timeZone", get_timeZone, &LocalNotification_GetTimeZone);
    LOCAL_CALL("set_timeZone", set_timeZone, &LocalNotification_SetTimeZone);
    LOCAL_CALL("get_repeatInterval", get_repeatInterval, &LocalNotification_GetRepeatInterval);
    LOCAL_CALL("set_repeatInterval", set_repeatInterval, &LocalNotification_SetRepeatInterval);
    LOCAL_CALL("get_repeatCalendar", get_repeatCalendar, &LocalNotification_GetRepeatCalendar);
    LOCAL_CALL("set_repeatCalendar", set_repeatCalendar, &LocalNotification_SetRepeatCalendar);
    // The functions for alertBody, alertAction, alertLaunchImage and soundName come from
    // NOTIFICATION_TEXT, so a search for their full names finds only these lines.
    LOCAL_CALL("get_alertBody", get_alertBody, &LocalNotification_GetAlertBody);
    LOCAL_CALL("set_alertBody", set_alertBody, &LocalNotification_SetAlertBody);
    LOCAL_CALL("get_alertAction", get_alertAction, &LocalNotification_GetAlertAction);
    LOCAL_CALL("set_alertAction", set_alertAction, &LocalNotification_SetAlertAction);
    LOCAL_CALL("get_hasAction", get_hasAction, &LocalNotification_GetHasAction);
    LOCAL_CALL("set_hasAction", set_hasAction, &LocalNotification_SetHasAction);
    LOCAL_CALL("get_alertLaunchImage", get_alertLaunchImage, &LocalNotification_GetAlertLaunchImage);
    LOCAL_CALL("set_alertLaunchImage", set_alertLaunchImage, &LocalNotification_SetAlertLaunchImage);
    LOCAL_CALL("get_applicationIconBadgeNumber", get_applicationIconBadgeNumber, &LocalNotification_GetBadgeNumber);
    LOCAL_CALL("set_applicationIconBadgeNumber", set_applicationIconBadgeNumber, &LocalNotification_SetBadgeNumber);
    LOCAL_CALL("get_soundName", get_soundName, &LocalNotification_GetSoundName);
    LOCAL_CALL("set_soundName", set_soundName, &LocalNotification_SetSoundName);
    LOCAL_CALL("get_defaultSoundName", get_defaultSoundName, &LocalNotification_GetDefaultSoundName);
    LOCAL_CALL("get_userInfo", get_userInfo, &LocalNotification_GetUserInfo);
    LOCAL_CALL("set_userInfo", set_userInfo, &LocalNotification_SetUserInfo);
#undef LOCAL_CALL
#define REMOTE_CALL(name, cxx, function) \
    ScriptingAddInternalCall("PalvoEngine.iOS.RemoteNotification::" name, PalvoEngine_iOS_RemoteNotification_##cxx, function)
    // Only Destroy and getters: a managed remote notification gets its holder from the native side
    // and never through an InitWrapper call.
    REMOTE_CALL("Destroy", Destroy, &RemoteNotification_Destroy);
    REMOTE_CALL("get_alertBody", get_alertBody, &RemoteNotification_GetAlertBody);
    REMOTE_CALL("get_hasAction", get_hasAction, &RemoteNotification_GetHasAction);
    REMOTE_CALL("get_applicationIconBadgeNumber", get_applicationIconBadgeNumber, &RemoteNotification_GetBadgeNumber);
    REMOTE_CALL("get_soundName", get_soundName, &RemoteNotification_GetSoundName);
    REMOTE_CALL("get_userInfo", get_userInfo, &RemoteNotification_GetUserInfo);
#undef REMOTE_CALL
}

// ---- events the engine delivers by name: the display list and the ad events
namespace
{
// Finds the class and method by name for each event. The first argument is ignored, and an event
// whose method is not found is dropped without an error.
void InvokeDeferredStaticMethod(const char*, const char* className, const char* method)
{
    const ScriptingMethod* target = GetCommonScriptingClasses().Method(className, method);
    if (target == nullptr)
        return;
    ScriptingInvocation invocation(target);
    invocation.Invoke();
}

// A managed array of the handles, handed to Display.RecreateDisplayList at once.
void RebuildDisplayList(const intptr_t* handles, int count)
{
    const ScriptingCoreTypes* types = CoreTypes();
    const ScriptingMethod* target = GetCommonScriptingClasses().Method("Display", "RecreateDisplayList");
    // Everything needed is checked before the array is allocated, so a missing class or method
    // skips the update as a whole.
    if (types == nullptr || types->intPtr == nullptr || target == nullptr)
        return;
    ScriptingArray* array = ScriptingArrayNew(types->intPtr, static_cast<int32_t>(sizeof(intptr_t)), count);
    // The handles are written straight into the array's storage, which suits IntPtr elements
    // because they are plain values and not object references. The element size must be the one
    // given at creation. A count of 0 hands over an empty array.
    for (int i = 0; i < count; ++i)
        *static_cast<intptr_t*>(ScriptingArrayElementAddress(array, i, static_cast<int32_t>(sizeof(intptr_t)))) = handles[i];
    ScriptingInvocation invocation(target);
    invocation.arguments.AddArray(array);
    invocation.Invoke();
}
}

void InstallPlatformEventScripting()
{
    // Until these two are set, neither deferred events nor display changes reach managed code
    // through the functions above.
    SetDeferredStaticMethodInvoker(&InvokeDeferredStaticMethod);
    PalvoSetDisplayListRebuilder(&RebuildDisplayList);
}

void UninstallPlatformEventScripting()
{
    // Takes the functions out in the reverse order of installing. It belongs before the runtime
    // goes away, since both would call into managed code.
    PalvoSetDisplayListRebuilder(nullptr);
    SetDeferredStaticMethodInvoker(nullptr);
}
