// The procedural-material probe's internal call: waits for the system (so that nothing depends on
// the processing thread's timing) and describes the loaded procedural materials, once.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Misc/BundleCache.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
// Prints a single report on all loaded procedural materials, and this flag makes later calls
// return at once. The report waits for the system to finish, sorts the materials by name and
// describes them in two passes. The first prints state and texture details straight away and sets
// aside materials with loading behaviour 4 or 5; the second prints the kit runs and cache files of
// those.
bool s_Reported = false;


void ProceduralProbe_Report()
{
    if (s_Reported)
        return;
    // Set before the work, so a run without a system also counts as the one report.
    s_Reported = true;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->WaitForAll();
    else
        EmitProbeLine("ProceduralProbe: no procedural-material system");
    std::vector<Object*> objects;
    Object::CollectObjectsOfClass(ProceduralMaterial::kClassID, objects, false);
    // Sorting makes the order of the lines independent of the order in which objects were
    // collected. The names are compared as strings, by content and not by pointer.
    std::sort(objects.begin(), objects.end(), [](Object* a, Object* b) { return std::string(a->GetName()) < std::string(b->GetName()); });
    std::vector<ProceduralMaterial*> cached;
    for (Object* object : objects)
    {
        ProceduralMaterial& material = *static_cast<ProceduralMaterial*>(object);
        const int behaviour = material.GetLoadingBehavior();
        // These materials get their line in the second loop, so they come after all the others,
        // still sorted by name.
        if (behaviour == 4 || behaviour == 5)
        {
            cached.push_back(&material);
            continue;
        }
        std::string line = "ProceduralProbe " + std::string(material.GetName()) + ": behaviour " + std::to_string(behaviour);
        // A material counts as linked only if it is not broken and has a package; one that is
        // neither broken nor linked gets no word at all.
        const bool linked = !material.IsBroken() && material.GetData().package != nullptr;
        if (material.IsBroken())
            line += ", broken";
        else if (linked)
            line += ", linked";
        ProceduralTexture* texture = material.GetTextures().empty() ? nullptr : static_cast<ProceduralTexture*>(material.GetTextures()[0]);
        // Describes the first texture only; a material without textures prints state -1.
        line += ", texture state " + std::to_string(texture != nullptr ? texture->GetState() : -1);
        // The size is added just for an unlinked material whose texture holds uploaded pixels.
        if (!linked && texture != nullptr && texture->HoldsUploadedPixels())
            line += ", " + std::to_string(texture->GetGLWidth()) + "x" + std::to_string(texture->GetGLHeight());
        EmitProbeLine(line);
    }
    // Materials kept in the generated-texture cache: the kit runs of this load and the files listed.
    for (ProceduralMaterial* material : cached)
    {
        SubstanceSystem* system = GetSubstanceSystem();
        const int runs = system != nullptr ? system->GetKitRuns(material->GetInstanceID()) : 0;
        std::vector<std::string> names;
        ReadBundleCacheInfoFile(SubstanceSystem::GetCacheFolderPath(material->GetData()), nullptr, &names);
        int files = 0;
        // A name listed in the info file counts only if the file is there: three names with two
        // files present give "cache files 2".
        for (const std::string& name : names)
            files += FileExists(name) ? 1 : 0;
        EmitProbeLine("ProceduralProbe " + std::string(material->GetName()) + ": kit runs " + std::to_string(runs) + ", cache files " + std::to_string(files));
    }
}

void RegisterProceduralProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.ProceduralProbe::Report", ScriptTests_ProceduralProbe_Report, &ProceduralProbe_Report);
}

EngineCallRegistrar s_ProceduralProbeCalls(&RegisterProceduralProbeCalls);
}  // namespace
