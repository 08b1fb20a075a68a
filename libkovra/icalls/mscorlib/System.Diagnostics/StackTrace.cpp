// System.Diagnostics.StackTrace: the frames an exception recorded when it was raised.
#include "KovraSet/InternalCalls.h"
#include "libkovra/icalls/mscorlib/ReflectionSupport.h"
#include "libkovra/vm/StackTrace.h"

#include <algorithm>
#include <cstring>

using namespace kovra::icalls::reflection;

namespace kovra::icalls::mscorlib::System::Diagnostics::StackTrace
{
    // A null exception gives an empty array, not null. The last argument is ignored.
    KovraArray* ListExceptionFrames(System_Exception* exception, int32_t skip, int32_t)
    {
        KovraClass* frameClass = g_CoreClasses.stackFrameClass;
        const std::vector<const KovraMethodInfo*> trace =
            exception ? vm::Exception::GetTraceMethods(exception) : std::vector<const KovraMethodInfo*>();
        // A negative skip, or one that reaches the end of the trace, gives no frames. Five
        // recorded frames with skip 2 give a count of 3, taken from trace[2] to trace[4].
        const int64_t count = skip >= 0 && int64_t(trace.size()) > skip ? int64_t(trace.size()) - skip : 0;
        KovraArray* frames = vm::Array::New(frameClass, int32_t(count));
        for (int64_t k = 0; k < count; ++k)
        {
            KovraObject* frame = vm::Object::New(frameClass);
            KovraObject* methodObject = vm::Reflection::GetMethodObject(trace[size_t(skip + k)], nullptr);
            // The field is found by name. If it has no address, the frame still goes into the
            // array, with its method not set. The copy moves the reference itself, not the method
            // object.
            if (void* at = vm::Reflection::FieldAddress(frame, "methodBase")) std::memcpy(at, &methodObject, sizeof methodObject);
            reinterpret_cast<KovraObject**>(frames->elements)[k] = frame;
        }
        return frames;
    }
}

namespace kovra::icalls::mscorlib::System::Diagnostics::StackTrace
{
    // The walk ends in this call's wrapper and the constructor that made it: frames of the class
    // itself nearest the top are not the caller's.
    KovraArray* ListCurrentFrames(int32_t skip, int32_t)
    {
        KovraClass* frameClass = g_CoreClasses.stackFrameClass;
        const std::vector<const KovraMethodInfo*>& walked = vm::StackTrace::GetStackFrames();
        // The walk lists the outermost frame first, so it is reversed into a list of this call's
        // own.
        std::vector<const KovraMethodInfo*> innermostFirst(walked.rbegin(), walked.rend());
        size_t first = 0;
        // Only the unbroken run at the top is dropped: a StackTrace frame further out stays, and a
        // method without a declaring class ends the run.
        while (first < innermostFirst.size() && innermostFirst[first]->declaringClass &&
               !std::strcmp(innermostFirst[first]->declaringClass->namespaze, "System.Diagnostics") &&
               !std::strcmp(innermostFirst[first]->declaringClass->name, "StackTrace"))
            ++first;
        // The caller's skip counts from the first frame that is not the class's own. With six
        // frames, two of them dropped, skip 1 gives first = 3 and three frames; skip 10 is held at
        // 6 and gives an empty array, so the count cannot go below zero. A negative skip counts as
        // none.
        first = skip > 0 ? std::min(innermostFirst.size(), first + size_t(skip)) : first;
        const int32_t count = int32_t(innermostFirst.size() - first);
        KovraArray* frames = vm::Array::New(frameClass, count);
        for (int32_t k = 0; k < count; ++k)
        {
            KovraObject* frame = vm::Object::New(frameClass);
            const KovraMethodInfo* method = innermostFirst[first + size_t(k)];
            KovraObject* methodObject = vm::Reflection::GetMethodObject(method, method->declaringClass);
            if (void* at = vm::Reflection::FieldAddress(frame, "methodBase")) std::memcpy(at, &methodObject, sizeof methodObject);
            reinterpret_cast<KovraObject**>(frames->elements)[k] = frame;
        }
        return frames;
    }
}
