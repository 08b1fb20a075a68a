// System.Diagnostics.StackFrame: the method of a frame of the calling thread's stack.
#include "KovraSet/InternalCalls.h"
#include "libkovra/icalls/mscorlib/ReflectionSupport.h"
#include "libkovra/vm/StackTrace.h"

using namespace kovra::icalls::reflection;

namespace kovra::icalls::mscorlib::System::Diagnostics::StackFrame
{
    namespace
    {
        // The class is matched by namespace and name, and a method without a declaring class
        // matches nothing.
        bool OfClass(const KovraMethodInfo* method, const char* name)
        {
            const KovraClass* klass = method->declaringClass;
            return klass && !std::strcmp(klass->namespaze, "System.Diagnostics") && !std::strcmp(klass->name, name);
        }
    }

    // Offsets, file name, line and column are not known: only the method is written.
    int32_t DescribeFrame(int32_t skip, int32_t, System_Reflection_MethodBase** method, int32_t*, int32_t*, System_String**, int32_t*, int32_t*)
    {
        const std::vector<const KovraMethodInfo*>& frames = vm::StackTrace::GetStackFrames();
        bool fromTrace = false;
        for (const KovraMethodInfo* frame : frames) fromTrace = fromTrace || OfClass(frame, "StackTrace");
        // The list ends with the innermost frame, so s counts back from its end. The fixed part of
        // skip is taken off and the diagnostics frames really found are added. With Main, Work and
        // two StackFrame frames, skip 2 gives s = 2 - 2 + 2 = 2 and position 4 - 2 - 1 = 1, which
        // is Work.
        int64_t s = int64_t(skip) + (fromTrace ? -4 : -2);
        for (const KovraMethodInfo* frame : frames)
            if (OfClass(frame, "StackFrame") || OfClass(frame, "StackTrace")) ++s;
        const int64_t position = int64_t(frames.size()) - s - 1;
        // A skip that leads outside the stack gives 0 and leaves *method unwritten.
        if (position < 0 || position >= int64_t(frames.size())) return 0;
        const KovraMethodInfo* chosen = frames[size_t(position)];
        *method = As<System_Reflection_MethodBase>(vm::Reflection::GetMethodObject(chosen, chosen->declaringClass));
        return 1;
    }
}
