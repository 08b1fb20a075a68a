/*
 * Builds managed exception objects and carries them through native frames as a C++ exception. The
 * factories make an object of a core-library class, run its constructor and write its fields
 * directly by offset; Raise adds the stack trace and throws the wrapper. Offsets come from the
 * position of the instance fields in the class, and the getters read through the same ones. The
 * unhandled-exception part loads the delegate from the root domain's event field and calls it,
 * dropping what the handler throws.
 */
#include "libkovra/vm/Exception.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/Array.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Domain.h"
#include "libkovra/vm/Image.h"
#include "libkovra/vm/Invocation.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/StackTrace.h"
#include "libkovra/vm/String.h"

// The wrapper owns one pointer-sized cell for its whole life, and exception() reads the object
// through that cell.
KovraExceptionWrapper::KovraExceptionWrapper(KovraObject* exception)
    : m_Cell(static_cast<KovraObject**>(kovra::gc::AllocateFixed(sizeof(KovraObject*), 0)))
{
    *m_Cell = exception;
}

// Each copy gets a cell of its own through the delegated constructor. C++ may copy a thrown
// object, and with a shared cell two destructors would free the same memory.
KovraExceptionWrapper::KovraExceptionWrapper(const KovraExceptionWrapper& other) : KovraExceptionWrapper(other.exception()) {}

KovraExceptionWrapper::~KovraExceptionWrapper() { kovra::gc::FreeFixed(m_Cell); }

namespace kovra::vm::Exception
{
    namespace
    {
        // Offset of the n-th instance field a class declares itself, -1 when it has fewer.
        int32_t InstanceFieldOffset(KovraClass* klass, int n)
        {
            if (!klass) return -1;
            // The field array and the offsets are read right below, so the set-up has to come
            // first.
            Class::SetupFields(klass);
            for (uint16_t i = 0; i < klass->fieldCount; ++i)
            {
                const KovraFieldInfo& f = klass->fields[i];
                // Static fields are passed over without using up n: in a class that declares one
                // static field and then two instance fields, n = 0 gives the second declared
                // field.
                if (f.type->Attributes() & 0x10) continue;
                if (n-- == 0) return f.offset;
            }
            return -1;
        }

        // Plain address arithmetic with no check: the object must be non-null and the offset must
        // belong to its class.
        template <typename T>
        T* FieldAt(KovraObject* object, int32_t offset)
        {
            return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(object) + offset);
        }

        // A field that was not found has offset -1, and the store then does nothing. The object is
        // not tested, so it must be non-null.
        void StoreReference(KovraObject* object, int32_t offset, void* value)
        {
            if (offset > 0) *FieldAt<void*>(object, offset) = value;
        }

        // A null object and a missing field both read as null, which is how the public getters at
        // the end accept a null exception.
        template <typename T>
        T* ReadReference(KovraObject* object, int32_t offset)
        {
            return offset > 0 && object ? *FieldAt<T*>(object, offset) : nullptr;
        }

        // Start-up may run again in one process: the offsets follow the current start's classes.
        int32_t ExceptionFieldOffset(int n)
        {
            struct Offsets
            {
                int32_t at[3];
            };
            static PerStartValue<Offsets> s_Offsets;
            return s_Offsets.Get([] {
                Offsets offsets{};
                // All three offsets are filled in one pass, so one cached value serves whichever
                // is asked for first. Without an exception class each of them is -1.
                for (int i = 0; i < 3; ++i) offsets.at[i] = InstanceFieldOffset(g_CoreClasses.exceptionClass, i);
                return offsets;
            }).at[n];
        }

        // These numbers are positions in the declaration order of the exception class. If the core
        // library declared its fields in another order, the runtime would write references into
        // the wrong ones.
        int32_t TraceOffset() { return ExceptionFieldOffset(0); }
        int32_t InnerOffset() { return ExceptionFieldOffset(1); }
        int32_t MessageOffset() { return ExceptionFieldOffset(2); }
        // Worked out anew on each call, unlike the three above. Position 0 counts the fields
        // ArgumentException declares itself, not the inherited ones.
        int32_t ParameterNameOffset() { return InstanceFieldOffset(g_CoreClasses.argumentExceptionClass, 0); }

        KovraObject* Create(const char* namespaze, const char* name, const char* message)
        {
            return CreateByName(g_CoreClasses.corlib, namespaze, name, message);
        }

        // Hands back the object it was given, so a factory can wrap Create in one expression. With
        // a null name the field keeps what the constructor left there.
        KovraObject* WithParameterName(KovraObject* exception, const char* parameterName)
        {
            if (parameterName) StoreReference(exception, ParameterNameOffset(), String::New(parameterName));
            return exception;
        }

        // Strips the path up to libkovra/ and the extension: sources are named by module path.
        std::string SourceLocation(const char* file)
        {
            // For example "/src/libkovra/vm/Object.cpp" loses "/src/" and then ".cpp", giving
            // "libkovra/vm/Object". The last "libkovra/" counts when the path holds several.
            std::string path = file;
            size_t root = path.rfind("libkovra/");
            if (root != std::string::npos) path.erase(0, root);
            size_t dot = path.rfind('.');
            // The dot must come after the last slash, otherwise a dotted directory such as
            // "libkovra/v1.2/file" would be cut in the middle.
            if (dot != std::string::npos && dot > path.rfind('/')) path.erase(dot);
            return path;
        }

        void CaptureTrace(KovraObject* exception)
        {
            int32_t offset = TraceOffset();
            // A non-null trace array marks the exception as already captured. A class without the
            // trace field is raised without a trace.
            if (offset <= 0 || *FieldAt<KovraArray*>(exception, offset)) return;
            const std::vector<const KovraMethodInfo*>& frames = StackTrace::GetStackFrames();
            size_t count = frames.size();
            // The walk's list is the thread's own: copied before the allocation below.
            const KovraMethodInfo* innermostFirst[StackTrace::kMaxFrames];
            // The walk lists the outermost frame first and the managed array wants the innermost
            // first: with three frames, slot 0 takes frames[2] and slot 2 takes frames[0]. The
            // count must not exceed kMaxFrames, the size of the local buffer.
            for (size_t i = 0; i < count; ++i) innermostFirst[i] = frames[count - 1 - i];
            // With no frames this is still an array, of length 0, so a later raise finds the field
            // set and does not capture again.
            KovraArray* trace = Array::New(g_CoreClasses.intptrClass, int32_t(count));
            // The elements are raw method pointers stored as native integers, not object
            // references, so a byte copy is enough.
            std::memcpy(trace->elements, innermostFirst, count * sizeof(void*));
            *FieldAt<KovraArray*>(exception, offset) = trace;
        }
    }

    void Raise(KovraObject* exception)
    {
        // A null exception skips the trace but is still thrown, as a wrapper whose exception() is
        // null.
        if (exception) CaptureTrace(exception);
        throw KovraExceptionWrapper(exception);
    }

    KovraObject* CreateByName(const KovraImageRecord* image, const char* namespaze, const char* name, const char* message)
    {
        KovraClass* klass = Class::FindByName(const_cast<KovraImageRecord*>(image), namespaze, name);
        if (!klass)
        {
            // Asked for a class the image lacks: a type-load failure naming it. Only a core
            // library without the class of that failure itself leaves nothing to raise.
            const bool loadFailure = image == g_CoreClasses.corlib && !std::strcmp(namespaze, "System") && !std::strcmp(name, "TypeLoadException");
            // This test ends the recursion. A missing class leads to CreateByName for
            // System.TypeLoadException; if the core library lacks that one too, the nested call
            // arrives here with the same names and would otherwise repeat without end.
            if (loadFailure || !g_CoreClasses.corlib)
            {
                std::fprintf(stderr, "kovra: the core library has no class %s.%s\n", namespaze, name);
                std::abort();
            }
            // The dot is written just for a non-empty namespace: "A" and "B" give 'A.B', while ""
            // and "B" give 'B'.
            const std::string text = utils::FormatToString("Could not load type '%s%s%s' from assembly '%s'.", namespaze, *namespaze ? "." : "",
                                                           name, image ? image->name : "");
            // Raise does not return, so klass is non-null below. The nested call passes the core
            // library as its image, whichever image was searched first.
            Raise(CreateByName(g_CoreClasses.corlib, "System", "TypeLoadException", text.c_str()));
        }
        KovraObject* exception = Object::New(klass);
        Runtime::RunDefaultConstructor(exception);
        // Stored after the constructor has run, so a text the constructor sets is replaced by the
        // given one; with a null message the constructor's text stays.
        if (message) StoreReference(exception, MessageOffset(), String::New(message));
        return exception;
    }

    void RaiseOutOfMemoryException() { Raise(Create("System", "OutOfMemoryException", nullptr)); }
    void RaiseNullReferenceException() { Raise(Create("System", "NullReferenceException", nullptr)); }

    KovraObject* GetArgumentException(const char* parameterName, const char* message)
    {
        return WithParameterName(Create("System", "ArgumentException", message), parameterName);
    }

    KovraObject* GetArgumentNullException(const char* parameterName)
    {
        return WithParameterName(Create("System", "ArgumentNullException", nullptr), parameterName);
    }

    KovraObject* GetTypeInitializationException(const char* message, KovraObject* innerException)
    {
        KovraObject* exception = Create("System", "TypeInitializationException", message);
        if (innerException) StoreReference(exception, InnerOffset(), innerException);
        return exception;
    }

    KovraObject* GetInvalidCastException(const char* message) { return Create("System", "InvalidCastException", message); }
    KovraObject* GetIndexOutOfRangeException() { return Create("System", "IndexOutOfRangeException", nullptr); }
    KovraObject* GetTypeLoadException() { return Create("System", "TypeLoadException", nullptr); }
    KovraObject* GetOverflowException(const char* message) { return Create("System", "OverflowException", message); }
    KovraObject* GetFormatException(const char* message) { return Create("System", "FormatException", message); }
    KovraObject* GetNotSupportedException(const char* message) { return Create("System", "NotSupportedException", message); }
    KovraObject* GetArrayTypeMismatchException() { return Create("System", "ArrayTypeMismatchException", nullptr); }
    KovraObject* GetEntryPointNotFoundException(const char* message) { return Create("System", "EntryPointNotFoundException", message); }
    KovraObject* GetDllNotFoundException(const char* message) { return Create("System", "DllNotFoundException", message); }
    KovraObject* GetInvalidOperationException(const char* message) { return Create("System", "InvalidOperationException", message); }
    KovraObject* GetThreadInterruptedException() { return Create("System.Threading", "ThreadInterruptedException", nullptr); }
    KovraObject* GetSynchronizationLockException(const char* message)
    {
        return Create("System.Threading", "SynchronizationLockException", message);
    }
    KovraObject* GetMissingMethodException(const char* message) { return Create("System", "MissingMethodException", message); }
    KovraObject* GetTargetException(const char* message) { return Create("System.Reflection", "TargetException", message); }
    KovraObject* GetExecutionEngineException(const char* message) { return Create("System", "ExecutionEngineException", message); }
    KovraObject* GetNestingTooDeepException() { return Create("System", "NotSupportedException", kNestingTooDeepMessage); }
    KovraObject* GetDivideByZeroException() { return Create("System", "DivideByZeroException", nullptr); }

    std::string FormatInvalidCastMessage(const KovraClass* from, const KovraClass* to)
    {
        // Both names are read below, so a null class on either side gives an empty text instead.
        if (!from || !to) return std::string();
        return std::string("Unable to cast object of type '") + from->name + "' to type '" + to->name + "'.";
    }

    std::string UnsupportedCallText(const char* unit, int line, const char* feature, const char* reason, Reason form)
    {
        // The same quote string is put before and after the reason, so the plain form passes two
        // empty strings to one format.
        const char* quote = form == Reason::kQuoted ? "\"" : "";
        return utils::FormatToString("%s(%d) : Unsupported internal call for KOVRA:%s - %s%s%s", unit, line, feature, quote, reason, quote);
    }

    void RaiseUnsupportedCall(const char* unit, int line, const char* feature, const char* reason, Reason form)
    {
        // The temporary string lives to the end of the full expression, so its pointer stays valid
        // while the exception is built.
        Raise(GetNotSupportedException(UnsupportedCallText(unit, line, feature, reason, form).c_str()));
    }

    std::string NotSupportedMessage(const char* file, int line, const char* feature, const char* reason)
    {
        return UnsupportedCallText(SourceLocation(file).c_str(), line, feature, reason, Reason::kQuoted);
    }

    void RaiseNotSupported(const char* file, int line, const char* feature, const char* reason)
    {
        Raise(GetNotSupportedException(NotSupportedMessage(file, line, feature, reason).c_str()));
    }

    KovraObject* MakeUnhandledEventArgs(KovraObject* exception)
    {
        KovraClass* klass = Class::FindByName(g_CoreClasses.corlib, "System", "UnhandledExceptionEventArgs");
        // A core library without the event-arguments class gives null, and the handler is then
        // called with a null second argument.
        if (!klass) return nullptr;
        Class::Init(klass);
        KovraObject* args = Object::New(klass);
        if (const KovraMethodInfo* constructor = Class::GetMethodFromNameFlags(klass, ".ctor", 2, 6))
        {
            bool terminating = true;
            // A reference argument is passed as the object pointer itself, a value argument as the
            // address of its storage; hence exception without and terminating with an ampersand.
            void* arguments[] = {exception, &terminating};
            // Receives what the constructor throws and is not looked at, so the arguments object
            // is returned even when its constructor failed.
            KovraObject* dropped = nullptr;
            Runtime::CallMethod(constructor, args, arguments, &dropped);
        }
        return args;
    }

    void CallUnhandledHandler(KovraObject* appDomain, KovraObject* handler, KovraObject* exception)
    {
        KovraObject* args = MakeUnhandledEventArgs(exception);
        void* arguments[] = {appDomain, args};
        KovraObject* dropped = nullptr;
        Runtime::CallDelegate(handler, arguments, &dropped);
    }

    void NotifyUnhandled(KovraObject* exception)
    {
        KovraDomainRecord* domain = Domain::Root();
        if (!domain->domain || !g_CoreClasses.appDomainClass) return;
        const KovraFieldInfo* field = Class::GetFieldFromName(g_CoreClasses.appDomainClass, "UnhandledException");
        if (!field || field->offset <= 0) return;
        // The field is loaded once, with acquire order, so the null test and the call use the same
        // delegate even if a subscription changes it in between.
        KovraObject* handler = __atomic_load_n(FieldAt<KovraObject*>(domain->domain, field->offset), __ATOMIC_ACQUIRE);
        if (handler) CallUnhandledHandler(domain->domain, handler, exception);
    }

    KovraString* GetMessage(KovraObject* exception) { return ReadReference<KovraString>(exception, MessageOffset()); }
    KovraObject* GetInnerException(KovraObject* exception) { return ReadReference<KovraObject>(exception, InnerOffset()); }
    KovraArray* GetTraceArray(KovraObject* exception) { return ReadReference<KovraArray>(exception, TraceOffset()); }
    // The offset is the one ArgumentException declares and the object's class is not checked, so
    // the exception must be of that class or derived from it.
    KovraString* GetParameterName(KovraObject* exception) { return ReadReference<KovraString>(exception, ParameterNameOffset()); }

    std::vector<const KovraMethodInfo*> GetTraceMethods(KovraObject* exception)
    {
        std::vector<const KovraMethodInfo*> methods;
        // Raised with no managed frame on the stack, the trace is an empty array.
        if (KovraArray* trace = GetTraceArray(exception); trace && trace->length)
        {
            methods.resize(trace->length);
            // The pointers are copied out, so the result does not depend on the managed array once
            // this returns.
            std::memcpy(methods.data(), trace->elements, trace->length * sizeof(void*));
        }
        return methods;
    }
}
