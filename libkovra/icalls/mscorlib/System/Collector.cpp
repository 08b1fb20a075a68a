// The class library's one collector call.
#include "KovraSet/InternalCalls.h"
#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/vm/Exception.h"

namespace kovra::icalls::mscorlib::System::Collector
{
    void CancelFinalizer(System_Object* obj)
    {
        if (!obj) vm::Exception::Raise(vm::Exception::GetArgumentNullException("obj"));
        gc::GarbageCollector::SuppressFinalizer(obj);
    }
}
