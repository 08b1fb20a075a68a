// The cryptographic random-number provider over the OS layer's random bytes.
#include <cstring>

#include "KovraSet/InternalCalls.h"
#include "libkovra/os/Environment.h"
#include "libkovra/utils/Memory.h"

namespace kovra::icalls::mscorlib::System::Security::Cryptography::RandomSource
{
    // Supplies random bytes to the class library through provider handles of os::RandomBytes. A
    // provider is created, used to fill arrays and finally released; since filling may replace it,
    // the caller has to go on with the handle it gets back.
    int32_t OpenSource() { return os::RandomBytes::Open(); }

    // A seed never influences the generator: it is copied, overwritten with random bytes, cleared.
    intptr_t CreateProvider(KovraArray* seed)
    {
        const intptr_t provider = os::RandomBytes::CreateProvider();
        // The seed is only read, never written: the random bytes go to a scratch copy, and the
        // caller's array stays as it was.
        if (seed && provider != os::RandomBytes::kNoProvider && seed->length > 0)
        {
            auto* buffer = static_cast<uint8_t*>(utils::RuntimeMalloc(seed->length));
            if (buffer)
            {
                std::memcpy(buffer, seed->elements, seed->length);
                os::RandomBytes::Fill(provider, seed->length, buffer);
                std::memset(buffer, 0, seed->length);
                utils::RuntimeFree(buffer);
            }
        }
        return provider;
    }

    // Returns the provider to use from now on. If filling fails, the old one is released and a
    // fresh one is tried once; 0 means that this failed too. A handle passed in must not be used
    // again once a different value comes back.
    intptr_t FillBytes(intptr_t provider, KovraArray* data)
    {
        // A null array becomes a request for zero bytes.
        const size_t count = data ? data->length : 0;
        uint8_t* bytes = data ? data->elements : nullptr;
        if (os::RandomBytes::Fill(provider, count, bytes)) return provider;
        os::RandomBytes::Release(provider);
        const intptr_t fresh = os::RandomBytes::CreateProvider();
        if (fresh != os::RandomBytes::kNoProvider && os::RandomBytes::Fill(fresh, count, bytes)) return fresh;
        return 0;
    }

    void ReleaseProvider(intptr_t provider) { os::RandomBytes::Release(provider); }
}
