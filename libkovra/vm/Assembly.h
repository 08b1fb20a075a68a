#pragma once
// Assemblies: registered once from the metadata file at start-up, found by name.
#include <cstddef>
#include <string>

#include "libkovra/metadata/MetadataFormat.h"

struct KovraImageRecord;

namespace kovra::vm::Assembly
{
    void Register(const KovraAssemblyDefinition* assembly);
    // By assembly name, then (for a name ending in ".dll" or ".exe") by image name, else with
    // ".dll" and then ".exe" appended.
    const KovraAssemblyDefinition* Load(const char* name);
    const KovraAssemblyDefinition* GetLoadedAssembly(const char* name);
    KovraImageRecord* GetImage(const KovraAssemblyDefinition* assembly);
    const char* GetName(const KovraAssemblyDefinition* assembly);
    size_t LoadedCount();
    // Shutdown.
    void ForgetAll();
}

namespace kovra::vm::AssemblyName
{
    // "Name, Version=a.b.c.d, Culture=..., PublicKeyToken=...[, Retargetable=Yes]".
    std::string AssemblyNameToString(const KovraAssemblyNameDefinition* name);
}
