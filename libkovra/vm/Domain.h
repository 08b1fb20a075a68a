#pragma once
// The one application domain the runtime has for its whole life.
#include <cstdint>
#include <string>

#include "libkovra/metadata/Records.h"

// Lives in fixed collector memory, so the managed objects it holds stay alive.
struct KovraDomainRecord
{
    KovraObject* domain;          // System.AppDomain
    KovraObject* setup;           // System.AppDomainSetup
    KovraObject* defaultContext;  // System.Runtime.Remoting.Contexts.Context
    char* friendlyName;
    int32_t domainId;
};

namespace kovra::vm::Domain
{
    // Made zeroed on the first call of either; the root domain is the current domain.
    KovraDomainRecord* Root();
    inline KovraDomainRecord* Current() { return Root(); }

    // The part of the name after its last "/".
    std::string FriendlyNameOf(const char* domainName);
    void SetFriendlyName(KovraDomainRecord* domain, const char* domainName);

    void MakeDefaultContext(KovraDomainRecord* domain);
    void AssignThreadContext(KovraObject* context);
    KovraObject* ThreadContext();

    // Shutdown: the record goes; a later start makes a new one.
    void Release();
}
