#pragma once
// Managed exceptions: raising them through native frames, and the runtime's standard exceptions.
#include <string>

#include "libkovra/vm/Records.h"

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
    [[noreturn]] void Raise(KovraObject* exception);

    // A new exception of the named class: parameterless constructor run (its own exception dropped),
    // then the message stored when one is given.
    KovraObject* CreateByName(const KovraImageRecord* image, const char* namespaze, const char* name, const char* message);

    [[noreturn]] void RaiseOutOfMemoryException();
    [[noreturn]] void RaiseNullReferenceException();
    KovraObject* GetArgumentException(const char* parameterName, const char* message);
    KovraObject* GetArgumentNullException(const char* parameterName);
    KovraObject* GetInvalidCastException(const char* message);
    KovraObject* GetIndexOutOfRangeException();
    KovraObject* GetTypeLoadException();
    KovraObject* GetOverflowException(const char* message);
    KovraObject* GetNotSupportedException(const char* message);
    KovraObject* GetArrayTypeMismatchException();
    KovraObject* GetExecutionEngineException(const char* message);
    KovraObject* GetMissingMethodException(const char* message);
    KovraObject* GetInvalidOperationException(const char* message);
    KovraObject* GetFormatException(const char* message);
    KovraObject* GetDivideByZeroException();

    // "Unable to cast object of type 'A' to type 'B'." with simple names; empty when either is null.
    std::string FormatInvalidCastMessage(const KovraClass* from, const KovraClass* to);

    // System.NotSupportedException for a feature the runtime does not offer: the source location
    // (a path under libkovra/ without extension, the line in parentheses), then
    // " : Unsupported internal call for KOVRA:", the feature, " - " and the reason in quotes.
    [[noreturn]] void RaiseNotSupported(const char* file, int line, const char* feature, const char* reason);
    std::string NotSupportedMessage(const char* file, int line, const char* feature, const char* reason);

    // The fields the runtime writes directly: the message (third field of System.Exception) and
    // ArgumentException's parameter name.
    KovraString* GetMessage(KovraObject* exception);
}
