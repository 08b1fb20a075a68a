// Hand-written translated code of the scripts over loaded assets.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/String.h"

using namespace kovra::vm::translated;

namespace
{
// Checks which of three loaded text assets are still there after unused assets are unloaded. Start
// holds the first in an instance field, the second in a static field and the third only as an
// instance ID, then begins the unload. Update and OnDisable both lead to ReportWhenUnloaded, which
// waits for the unload to finish and prints its lines once.
System_String* AssetText(const char* text)
{
    return reinterpret_cast<System_String*>(kovra::vm::String::New(text));
}

PalvoEngine_Object* LoadTextAsset(const char* path)
{
    // The result is passed on unchecked. Start checks only the dropped asset; the two kept ones
    // are checked later, in PrintName.
    return PalvoEngine_Resources_Load(AssetText(path), As<System_Type>(TypeObject(kovra::ids::kType_PalvoEngine_TextAsset)),
                                      MethodOf(kovra::ids::kMethod_PalvoEngine_Resources_Load));
}

ScriptTests_AssetKeeper_StaticFields* KeeperStatics()
{
    return StaticFields<ScriptTests_AssetKeeper_StaticFields>(ClassOf(kovra::ids::kType_ScriptTests_AssetKeeper));
}

// Probe.PrintPair(text, asset.name)
void PrintName(const char* text, PalvoEngine_Object* asset)
{
    NullCheck(asset);
    System_String* name = PalvoEngine_Object_get_name(asset, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_get_name));
    ScriptTests_Probe_PrintPair(AssetText(text), name, MethodOf(kovra::ids::kMethod_ScriptTests_Probe_PrintPair));
}
}

void ScriptTests_AssetKeeper__ctor(ScriptTests_AssetKeeper* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// kept = Resources.Load("keeper/field", typeof(TextAsset));
// keptInStatic = Resources.Load("keeper/static", typeof(TextAsset));
// droppedID = Resources.Load("keeper/dropped", typeof(TextAsset)).GetInstanceID();
// unloading = Resources.UnloadUnusedAssets();
void ScriptTests_AssetKeeper_Start(ScriptTests_AssetKeeper* __this, const KovraMethodInfo*)
{
    __this->kept = LoadTextAsset("keeper/field");
    KeeperStatics()->keptInStatic = LoadTextAsset("keeper/static");
    // Only this local refers to the third asset. The ID saved below is a plain integer, so it does
    // not keep the asset referenced once Start returns.
    PalvoEngine_Object* dropped = LoadTextAsset("keeper/dropped");
    NullCheck(dropped);
    __this->droppedID = dropped->m_InstanceID;
    // Begun last, after both kept references are stored and the dropped ID is read.
    __this->unloading = PalvoEngine_Resources_UnloadUnusedAssets(MethodOf(kovra::ids::kMethod_PalvoEngine_Resources_UnloadUnusedAssets));
}

void ScriptTests_AssetKeeper_Update(ScriptTests_AssetKeeper* __this, const KovraMethodInfo*)
{
    ScriptTests_AssetKeeper_ReportWhenUnloaded(__this, MethodOf(kovra::ids::kMethod_ScriptTests_AssetKeeper_ReportWhenUnloaded));
}

void ScriptTests_AssetKeeper_OnDisable(ScriptTests_AssetKeeper* __this, const KovraMethodInfo*)
{
    ScriptTests_AssetKeeper_ReportWhenUnloaded(__this, MethodOf(kovra::ids::kMethod_ScriptTests_AssetKeeper_ReportWhenUnloaded));
}

// if (reported || unloading == null || !unloading.isDone) return; reported = true;
// Probe.PrintPair("AssetKeeper field", kept.name); Probe.PrintPair("AssetKeeper static", keptInStatic.name);
// Probe.PrintLoaded("AssetKeeper dropped", droppedID);
void ScriptTests_AssetKeeper_ReportWhenUnloaded(ScriptTests_AssetKeeper* __this, const KovraMethodInfo*)
{
    // The null test must come before get_isDone: unloading stays null until Start has run to its
    // end.
    if (__this->reported || __this->unloading == nullptr ||
        !PalvoEngine_AsyncOperation_get_isDone(__this->unloading, MethodOf(kovra::ids::kMethod_PalvoEngine_AsyncOperation_get_isDone)))
        return;
    // Set before printing, so a null asset that stops PrintName halfway does not make the next
    // Update start the report again.
    __this->reported = true;
    PrintName("AssetKeeper field", __this->kept);
    PrintName("AssetKeeper static", KeeperStatics()->keptInStatic);
    ScriptTests_Probe_PrintLoaded(AssetText("AssetKeeper dropped"), __this->droppedID, MethodOf(kovra::ids::kMethod_ScriptTests_Probe_PrintLoaded));
}
