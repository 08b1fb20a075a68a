#pragma once
// Reflection objects of the runtime's records. So far the type objects: one System.MonoType per
// type record, its type handle holding the record.
#include "libkovra/vm/Records.h"

namespace kovra::vm::Reflection
{
    // Made once per type record under a lock and kept for the life of the runtime.
    KovraObject* GetTypeObject(const KovraType* type);
    // The type record a type object holds.
    const KovraType* TypeOf(KovraObject* typeObject);
    // Shutdown: forgets every cached object.
    void ReleaseCaches();
}
