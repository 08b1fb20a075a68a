#pragma once
// Managed wait handles the runtime makes and waits on.
#include "libkovra/os/Threading.h"
#include "libkovra/metadata/Records.h"

namespace kovra::vm::WaitHandle
{
    // A new System.Threading.ManualResetEvent built by its one-argument constructor.
    KovraObject* NewManualResetEvent(bool initialState);
    // The OS object behind a managed wait handle.
    os::Handle* GetPlatformHandle(KovraObject* waitHandle);
    // Frees the OS object of a handle the runtime made and clears it on the managed handle.
    void ReleasePlatformHandle(KovraObject* waitHandle);
}
