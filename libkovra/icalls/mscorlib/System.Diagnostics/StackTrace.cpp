// System.Diagnostics.StackTrace: the frames an exception recorded when it was raised.
#include "KovraSet/InternalCalls.h"
#include "libkovra/icalls/mscorlib/ReflectionSupport.h"

using namespace kovra::icalls::reflection;

namespace kovra::icalls::mscorlib::System::Diagnostics::StackTrace
{
    KovraArray* ListExceptionFrames(System_Exception* exception, int32_t skip, int32_t)
    {
        KovraClass* frameClass = g_CoreClasses.stackFrameClass;
        const std::vector<const KovraMethodInfo*> trace =
            exception ? vm::Exception::GetTraceMethods(exception) : std::vector<const KovraMethodInfo*>();
        const int64_t count = skip >= 0 && int64_t(trace.size()) > skip ? int64_t(trace.size()) - skip : 0;
        KovraArray* frames = vm::Array::New(frameClass, int32_t(count));
        for (int64_t k = 0; k < count; ++k)
        {
            KovraObject* frame = vm::Object::New(frameClass);
            KovraObject* methodObject = vm::Reflection::GetMethodObject(trace[size_t(skip + k)], nullptr);
            if (void* at = vm::Reflection::FieldAddress(frame, "methodBase")) std::memcpy(at, &methodObject, sizeof methodObject);
            reinterpret_cast<KovraObject**>(frames->elements)[k] = frame;
        }
        return frames;
    }
}
