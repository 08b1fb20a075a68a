// The process environment as the class library sees it.
#include "KovraSet/InternalCalls.h"
#include "libkovra/icalls/ManagedText.h"
#include "libkovra/os/Environment.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/String.h"

namespace kovra::icalls::mscorlib::System::Environment
{
    namespace
    {
        System_String* Managed(const std::string& text)
        {
            return reinterpret_cast<System_String*>(vm::String::NewFromUtf8(text.data(), uint32_t(text.size())));
        }
    }

    System_String* GetLineSeparator() { return Managed("\n"); }

    // Above 3: the class library never asks for Windows folder paths.
    int32_t GetPlatformCode() { return 4; }

    System_String* GetOperatingSystemRelease() { return Managed(os::Environment::GetSystemRelease()); }

    // Missing and empty both answer null.
    System_String* GetVariable(System_String* name)
    {
        if (!name) return nullptr;
        std::string value = os::Environment::GetEnvironmentVariable(utils::ConvertUtf16ToUtf8(CharsOf(name)));
        return value.empty() ? nullptr : Managed(value);
    }

    System_String* GetHomeDirectory() { return Managed(os::Environment::GetHomeDirectory()); }

    System_String* GetMachineConfigurationPath() { return reinterpret_cast<System_String*>(vm::Runtime::MachineConfigPath()); }

    System_String* GetEmptyFolderPath(int32_t) { return Managed(os::Environment::GetEmptyFolderPath()); }

    // Its caller skips file work it would otherwise do when this answers 1.
    int32_t QueryFalseFlag() { return 0; }
}
