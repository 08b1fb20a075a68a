// GC handles of the class library: made, retargeted, read, freed and, when pinned, addressed.
#include "KovraSet/InternalCalls.h"
#include "libkovra/gc/GCHandle.h"
#include "libkovra/icalls/mscorlib/ReflectionSupport.h"

using namespace kovra::icalls::reflection;

namespace kovra::icalls::mscorlib::System::Runtime::InteropServices::HandleCalls
{
    namespace
    {
        // Backs the library's GC handles with gc::GCHandle, passing handles as signed integers and
        // converting them to unsigned at each call. Pinning has an extra condition, checked before
        // a handle is made: the object's data must be blittable, since its address may be handed
        // out. That address is available only for pinned handles.
        void CheckPinnable(KovraObject* object)
        {
            if (!object) return;
            KovraClass* klass = object->klass;
            const uint8_t code = klass->byvalType->ElementType();
            if (code == 0x02 || code == 0x03 || code == 0x0E) return;
            // An array is judged by its element class, as it is the elements that native code
            // would see.
            if (klass->rank) klass = klass->elementClass;
            if (!vm::Class::HasFlag(klass, kClassBlittable))
                vm::Exception::Raise(vm::Exception::GetArgumentException(nullptr, "Object contains non-primitive or non-blittable data."));
        }
    }

    int32_t AllocateOrRetarget(System_Object* target, int32_t handle, int32_t handleType)
    {
        // The check raises before the handle call, so a refused object leaves the existing handle
        // as it was.
        if (handleType == gc::kHandlePinned) CheckPinnable(target);
        return int32_t(gc::GCHandle::GetTargetHandle(target, uint32_t(handle), handleType));
    }

    System_Object* GetHandleTarget(int32_t handle) { return static_cast<System_Object*>(gc::GCHandle::GetTarget(uint32_t(handle))); }
    void ReleaseHandle(int32_t handle) { gc::GCHandle::Free(uint32_t(handle)); }

    intptr_t GetPinnedDataAddress(int32_t handle)
    {
        // The two failures differ: -2 for a handle that isn't pinned, 0 for a pinned handle
        // without a target.
        if (gc::GCHandle::GetHandleType(uint32_t(handle)) != gc::kHandlePinned) return -2;
        auto* object = static_cast<KovraObject*>(gc::GCHandle::GetTarget(uint32_t(handle)));
        if (!object) return 0;
        // The first element, the first character, or the first field.
        intptr_t offset = 16;
        // An object's data starts after its 16-byte header. A string also has a 4-byte length,
        // hence 20, the same sum that StringLayout computes; array elements start at 32. These
        // numbers must follow any change of the object layout.
        if (object->klass->rank) offset = 32;
        else if (object->klass == g_CoreClasses.stringClass) offset = 20;
        return reinterpret_cast<intptr_t>(object) + offset;
    }
}
