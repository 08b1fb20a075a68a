#pragma once
#include "libkovra/metadata/Records.h"

#include <map>
#include <string>
#include <vector>

namespace kovragen_tests
{
    // What a stand-in raised: the managed exception class it stands for.
    struct Raised
    {
        std::string exception;
    };

    struct Doubles
    {
        const KovraCodeTables* code = nullptr;
        const KovraMetadataTables* metadata = nullptr;
        std::map<std::string, void*> internalCalls;
        std::vector<std::string> resolvedNames;
        int32_t boxedInt32 = 0;
        int staticConstructorRuns = 0;
        alignas(16) unsigned char staticData[256] = {};
        KovraClass* unstorableClass = nullptr;
    };
    extern Doubles g_Doubles;

    // Filled from static initialisation of other files: plain data, set up before any constructor.
    struct StartupCallbacks
    {
        void (*callbacks[8])();
        const void* registrations[8];
        int count;
    };
    extern StartupCallbacks g_Startup;
}
