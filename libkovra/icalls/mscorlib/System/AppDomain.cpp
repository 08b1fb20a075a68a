// The one application domain: its managed object, name, contexts and assemblies.
#include "KovraSet/InternalCalls.h"
#include "libkovra/icalls/ManagedText.h"
#include "libkovra/vm/Assembly.h"
#include "libkovra/vm/Domain.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Reflection.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/String.h"
#include "libkovra/vm/TypeName.h"
#include "libkovra/utils/StringUtils.h"

namespace kovra::icalls::mscorlib::System::AppDomain
{
    namespace
    {
        constexpr const char* kUnit = "libkovra/icalls/mscorlib/System/AppDomain.cpp";

        // Concurrent first callers may each make an object; the first one published wins and the
        // others are dropped to the collector, so every caller sees the same object.
        System_AppDomain* DomainObject()
        {
            KovraDomainRecord* domain = vm::Domain::Current();
            KovraObject* existing = __atomic_load_n(&domain->domain, __ATOMIC_ACQUIRE);
            if (existing) return reinterpret_cast<System_AppDomain*>(existing);
            KovraObject* made = vm::Object::New(vm::g_CoreClasses.appDomainClass);
            if (__atomic_compare_exchange_n(&domain->domain, &existing, made, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
                return reinterpret_cast<System_AppDomain*>(made);
            return reinterpret_cast<System_AppDomain*>(existing);
        }
    }

    System_AppDomain* GetCurrentDomainObject() { return DomainObject(); }
    System_AppDomain* GetRootDomainObject() { return DomainObject(); }

    // Every domain object refers to the one record.
    System_String* GetDomainFriendlyName(System_AppDomain*)
    {
        const char* name = vm::Domain::Current()->friendlyName;
        return reinterpret_cast<System_String*>(vm::String::New(name ? name : ""));
    }

    System_Runtime_Remoting_Contexts_Context* GetThreadContext()
    {
        return reinterpret_cast<System_Runtime_Remoting_Contexts_Context*>(vm::Domain::ThreadContext());
    }

    System_Runtime_Remoting_Contexts_Context* GetThreadDefaultContext() { return GetThreadContext(); }

    // Only assemblies translated into the application exist: nothing is read from disk.
    System_Reflection_Assembly* LoadAssemblyByName(System_AppDomain*, System_String* assemblyRef)
    {
        if (!assemblyRef) return nullptr;
        std::string text = utils::ConvertUtf16ToUtf8(CharsOf(assemblyRef));
        vm::TypeNameParseInfo info;
        vm::TypeNameParser parser(&info, text, false);
        if (!parser.ParseAssembly() || info.assemblyName.empty()) return nullptr;
        const KovraAssemblyDefinition* assembly = vm::Assembly::GetLoadedAssembly(info.assemblyName.c_str());
        if (!assembly) return nullptr;
        return reinterpret_cast<System_Reflection_Assembly*>(vm::Reflection::GetAssemblyObject(assembly));
    }

    System_String* InternalGetProcessGuid(System_String*)
    {
        vm::Exception::RaiseUnsupportedCall(kUnit, 103, "AppDomain::InternalGetProcessGuid",
                                            "This icall is only used in System.Runtime.Remoting.RemotingConfiguraiton.ProcessId.", vm::Exception::Reason::kQuoted);
    }

    System_Runtime_Remoting_Contexts_Context* InternalSetContext(System_Runtime_Remoting_Contexts_Context*)
    {
        vm::Exception::RaiseUnsupportedCall(kUnit, 125, "AppDomain::InternalSetContext", "This icall is only used in the System.Runtime.Remoting namespace.",
                                            vm::Exception::Reason::kQuoted);
    }
}
