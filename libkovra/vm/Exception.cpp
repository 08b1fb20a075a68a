#include "libkovra/vm/Exception.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Image.h"
#include "libkovra/vm/Invocation.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/String.h"

KovraExceptionWrapper::KovraExceptionWrapper(KovraObject* exception)
    : m_Cell(static_cast<KovraObject**>(kovra::gc::AllocateFixed(sizeof(KovraObject*), 0)))
{
    *m_Cell = exception;
}

KovraExceptionWrapper::KovraExceptionWrapper(const KovraExceptionWrapper& other) : KovraExceptionWrapper(other.exception()) {}

KovraExceptionWrapper::~KovraExceptionWrapper() { kovra::gc::FreeFixed(m_Cell); }

namespace kovra::vm::Exception
{
    namespace
    {
        // Offset of the n-th instance field a class declares itself, -1 when it has fewer.
        int32_t InstanceFieldOffset(KovraClass* klass, int n)
        {
            Class::SetupFields(klass);
            for (uint16_t i = 0; i < klass->fieldCount; ++i)
            {
                const KovraFieldInfo& f = klass->fields[i];
                if (f.type->Attributes() & 0x10) continue;
                if (n-- == 0) return f.offset;
            }
            return -1;
        }

        void StoreReference(KovraObject* object, int32_t offset, KovraObject* value)
        {
            if (offset > 0) *reinterpret_cast<KovraObject**>(reinterpret_cast<uint8_t*>(object) + offset) = value;
        }

        int32_t MessageOffset()
        {
            static int32_t offset = InstanceFieldOffset(g_CoreClasses.exceptionClass, 2);
            return offset;
        }

        int32_t ParameterNameOffset()
        {
            static int32_t offset = InstanceFieldOffset(g_CoreClasses.argumentExceptionClass, 0);
            return offset;
        }

        KovraObject* Create(const char* namespaze, const char* name, const char* message)
        {
            return CreateByName(g_CoreClasses.corlib, namespaze, name, message);
        }

        // Strips the path up to libkovra/ and the extension: sources are named by module path.
        std::string SourceLocation(const char* file)
        {
            std::string path = file;
            size_t root = path.rfind("libkovra/");
            if (root != std::string::npos) path.erase(0, root);
            size_t dot = path.rfind('.');
            if (dot != std::string::npos && dot > path.rfind('/')) path.erase(dot);
            return path;
        }
    }

    void Raise(KovraObject* exception) { throw KovraExceptionWrapper(exception); }

    KovraObject* CreateByName(const KovraImageRecord* image, const char* namespaze, const char* name, const char* message)
    {
        KovraClass* klass = Class::FindByName(const_cast<KovraImageRecord*>(image), namespaze, name);
        if (!klass)
        {
            // The core library's exception classes are part of the runtime's contract with it.
            std::fprintf(stderr, "kovra: the core library has no class %s.%s\n", namespaze, name);
            std::abort();
        }
        KovraObject* exception = Object::New(klass);
        Runtime::RunDefaultConstructor(exception);
        if (message) StoreReference(exception, MessageOffset(), String::New(message));
        return exception;
    }

    void RaiseOutOfMemoryException() { Raise(Create("System", "OutOfMemoryException", nullptr)); }
    void RaiseNullReferenceException() { Raise(Create("System", "NullReferenceException", nullptr)); }

    KovraObject* GetArgumentException(const char* parameterName, const char* message)
    {
        KovraObject* exception = Create("System", "ArgumentException", message);
        if (parameterName) StoreReference(exception, ParameterNameOffset(), String::New(parameterName));
        return exception;
    }

    KovraObject* GetArgumentNullException(const char* parameterName)
    {
        KovraObject* exception = Create("System", "ArgumentNullException", nullptr);
        if (parameterName) StoreReference(exception, ParameterNameOffset(), String::New(parameterName));
        return exception;
    }

    KovraObject* GetInvalidCastException(const char* message) { return Create("System", "InvalidCastException", message); }
    KovraObject* GetIndexOutOfRangeException() { return Create("System", "IndexOutOfRangeException", nullptr); }
    KovraObject* GetTypeLoadException() { return Create("System", "TypeLoadException", nullptr); }
    KovraObject* GetOverflowException(const char* message) { return Create("System", "OverflowException", message); }
    KovraObject* GetNotSupportedException(const char* message) { return Create("System", "NotSupportedException", message); }
    KovraObject* GetArrayTypeMismatchException() { return Create("System", "ArrayTypeMismatchException", nullptr); }
    KovraObject* GetExecutionEngineException(const char* message) { return Create("System", "ExecutionEngineException", message); }
    KovraObject* GetMissingMethodException(const char* message) { return Create("System", "MissingMethodException", message); }
    KovraObject* GetInvalidOperationException(const char* message) { return Create("System", "InvalidOperationException", message); }
    KovraObject* GetFormatException(const char* message) { return Create("System", "FormatException", message); }
    KovraObject* GetDivideByZeroException() { return Create("System", "DivideByZeroException", nullptr); }

    std::string FormatInvalidCastMessage(const KovraClass* from, const KovraClass* to)
    {
        if (!from || !to) return std::string();
        return std::string("Unable to cast object of type '") + from->name + "' to type '" + to->name + "'.";
    }

    std::string NotSupportedMessage(const char* file, int line, const char* feature, const char* reason)
    {
        return utils::FormatToString("%s(%d) : Unsupported internal call for KOVRA:%s - \"%s\"", SourceLocation(file).c_str(), line, feature,
                                     reason);
    }

    void RaiseNotSupported(const char* file, int line, const char* feature, const char* reason)
    {
        Raise(GetNotSupportedException(NotSupportedMessage(file, line, feature, reason).c_str()));
    }

    KovraString* GetMessage(KovraObject* exception)
    {
        int32_t offset = MessageOffset();
        return offset > 0 ? *reinterpret_cast<KovraString**>(reinterpret_cast<uint8_t*>(exception) + offset) : nullptr;
    }
}
