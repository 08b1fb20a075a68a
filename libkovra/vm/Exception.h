#pragma once
// Managed exceptions: raising them through native frames, and the runtime's standard exceptions.
#include <string>
#include <vector>

#include "libkovra/metadata/Records.h"

struct KovraImageRecord;

// The native exception that carries a managed exception through native frames; every boundary that
// must not let a managed exception escape catches this type. The exception object is kept in a
// cell of fixed collector memory while it travels, since the native exception itself lives in
// memory the collector does not scan.
class KovraExceptionWrapper
{
public:
    explicit KovraExceptionWrapper(KovraObject* exception);
    KovraExceptionWrapper(const KovraExceptionWrapper& other);
    KovraExceptionWrapper& operator=(const KovraExceptionWrapper&) = delete;
    ~KovraExceptionWrapper();

    KovraObject* exception() const { return *m_Cell; }

private:
    KovraObject** m_Cell;
};

namespace kovra::vm::Exception
{
    // Fills the exception's stack-trace array from the calling thread's stack when it is empty (a
    // re-raised exception keeps its first), then unwinds with a KovraExceptionWrapper.
    [[noreturn]] void Raise(KovraObject* exception);

    // A new exception of the named class: parameterless constructor run (its own exception dropped),
    // then the message stored when one is given. A class the image lacks raises
    // System.TypeLoadException "Could not load type 'Namespace.Name' from assembly 'image'.".
    KovraObject* CreateByName(const KovraImageRecord* image, const char* namespaze, const char* name, const char* message);

    // The runtime's standard exceptions; the Get factories return the object for the caller to raise.
    [[noreturn]] void RaiseOutOfMemoryException();
    [[noreturn]] void RaiseNullReferenceException();
    KovraObject* GetArgumentException(const char* parameterName, const char* message);
    KovraObject* GetArgumentNullException(const char* parameterName);
    KovraObject* GetTypeInitializationException(const char* message, KovraObject* innerException);
    KovraObject* GetInvalidCastException(const char* message);
    KovraObject* GetIndexOutOfRangeException();
    KovraObject* GetTypeLoadException();
    KovraObject* GetOverflowException(const char* message);
    KovraObject* GetFormatException(const char* message);
    KovraObject* GetNotSupportedException(const char* message);
    KovraObject* GetArrayTypeMismatchException();
    KovraObject* GetEntryPointNotFoundException(const char* message);
    KovraObject* GetDllNotFoundException(const char* message);
    KovraObject* GetInvalidOperationException(const char* message);
    KovraObject* GetThreadInterruptedException();
    KovraObject* GetSynchronizationLockException(const char* message);
    KovraObject* GetMissingMethodException(const char* message);
    KovraObject* GetTargetException(const char* message);
    KovraObject* GetExecutionEngineException(const char* message);
    KovraObject* GetNestingTooDeepException();
    KovraObject* GetDivideByZeroException();

    constexpr const char* kNestingTooDeepMessage =
        "KOVRA encountered a managed type which it cannot convert ahead-of-time. The type uses generic or array types which are nested "
        "beyond the maximum depth which can be converted.";

    // "Unable to cast object of type 'A' to type 'B'." with simple names; empty when either is null.
    std::string FormatInvalidCastMessage(const KovraClass* from, const KovraClass* to);

    // System.NotSupportedException for a feature the runtime does not offer: the source location
    // (a path under libkovra/ without extension, the line in parentheses), then
    // " : Unsupported internal call for KOVRA:", the feature, " - " and the reason in quotes.
    [[noreturn]] void RaiseNotSupported(const char* file, int line, const char* feature, const char* reason);
    std::string NotSupportedMessage(const char* file, int line, const char* feature, const char* reason);

    // Every unsupported text is built here: "<unit>(<line>) : Unsupported internal call for
    // KOVRA:<feature> - <reason>", the unit as given and the reason in double quotes when asked.
    enum class Reason { kPlain, kQuoted };
    std::string UnsupportedCallText(const char* unit, int line, const char* feature, const char* reason, Reason form);
    [[noreturn]] void RaiseUnsupportedCall(const char* unit, int line, const char* feature, const char* reason, Reason form);

    // The unhandled-exception event of the root domain: the subscribed delegate, when there is one,
    // is called with the AppDomain object and new UnhandledExceptionEventArgs(exception, true).
    // Nothing is terminated, and an exception of the handler is dropped.
    void NotifyUnhandled(KovraObject* exception);
    void CallUnhandledHandler(KovraObject* appDomain, KovraObject* handler, KovraObject* exception);
    KovraObject* MakeUnhandledEventArgs(KovraObject* exception);

    // The fields the runtime writes directly: the trace array (first field of System.Exception),
    // the inner exception (second), the message (third); ArgumentException's parameter name.
    KovraString* GetMessage(KovraObject* exception);
    KovraObject* GetInnerException(KovraObject* exception);
    KovraArray* GetTraceArray(KovraObject* exception);
    KovraString* GetParameterName(KovraObject* exception);
    // The trace array's methods, innermost first.
    std::vector<const KovraMethodInfo*> GetTraceMethods(KovraObject* exception);
}
