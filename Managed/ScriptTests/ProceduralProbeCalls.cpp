// The procedural-material probe's internal call: waits for the system (so that nothing depends on
// the processing thread's timing) and describes the loaded procedural materials, once.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceSystem.h"

namespace
{
bool s_Reported = false;

void Emit(const std::string& text)
{
    ProbeLines().push_back(text);
    std::printf("probe: %s\n", text.c_str());
    std::fflush(stdout);
}

void ProceduralProbe_Report()
{
    if (s_Reported)
        return;
    s_Reported = true;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->WaitForAll();
    else
        Emit("ProceduralProbe: no procedural-material system");
    std::vector<Object*> objects;
    Object::CollectObjectsOfClass(ProceduralMaterial::kClassID, objects, false);
    std::sort(objects.begin(), objects.end(), [](Object* a, Object* b) { return std::string(a->GetName()) < std::string(b->GetName()); });
    for (Object* object : objects)
    {
        ProceduralMaterial& material = *static_cast<ProceduralMaterial*>(object);
        std::string line = "ProceduralProbe " + std::string(material.GetName()) + ": behaviour " + std::to_string(material.GetLoadingBehavior());
        if (material.IsBroken())
            line += ", broken";
        ProceduralTexture* texture = material.GetTextures().empty() ? nullptr : static_cast<ProceduralTexture*>(material.GetTextures()[0]);
        line += ", texture state " + std::to_string(texture != nullptr ? texture->GetState() : -1);
        if (texture != nullptr && texture->HoldsUploadedPixels())
            line += ", " + std::to_string(texture->GetGLWidth()) + "x" + std::to_string(texture->GetGLHeight());
        Emit(line);
    }
}

void RegisterProceduralProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.ProceduralProbe::Report", ScriptTests_ProceduralProbe_Report, &ProceduralProbe_Report);
}

EngineCallRegistrar s_ProceduralProbeCalls(&RegisterProceduralProbeCalls);
}  // namespace
