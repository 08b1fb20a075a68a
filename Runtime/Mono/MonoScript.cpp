/*
 * Turns the assembly, namespace and class names stored in a script asset into a managed class and
 * ties the asset to the cache shared by users of that class. Loading leads to Rebuild, which swaps
 * the cache; GetClass and the checks here read the class through it. A script holds at most one
 * cache reference, given up on rebuild, cleanup and destruction. The free functions at the end
 * search or count the script manager's set.
 */
#include "Runtime/Mono/MonoScript.h"

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingRuntime.h"

PALVO_IMPLEMENT_CLASS(MonoScript)
PALVO_IMPLEMENT_TRANSFERS(MonoScript)

MonoScript::~MonoScript()
{
    ReleaseCache();
}

// Clearing the pointer makes a second call do nothing, so cleanup followed by the destructor gives
// the reference back once.
void MonoScript::ReleaseCache()
{
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
    m_ScriptCache = nullptr;
}

void MonoScript::CleanupBeforeDestroy()
{
    ReleaseCache();
    TextAsset::CleanupBeforeDestroy();
}

void MonoScript::OnAfterLoad(int mode)
{
    TextAsset::OnAfterLoad(mode);
    // With bit 2 set in mode the cache stays as it is; PrepareAfterLoad is the other path to
    // Rebuild.
    if ((mode & 2) == 0)
        Rebuild();
}

// An identifier such as "CSharp" becomes "Assembly - CSharp.dll"; the two special ones also
// overwrite the namespace.
void MonoScript::ConvertAssemblyIdentifier()
{
    if (m_AssemblyName == "Palvo Engine Special")
    {
        m_AssemblyName = "PalvoEngine.dll";
        m_Namespace = "PalvoEngine";
    }
    else if (m_AssemblyName == "Palvo Editor Special")
    {
        m_AssemblyName = "PalvoEditor.dll";
        m_Namespace = "PalvoEditor";
    }
    else
    {
        std::string name = "Assembly - ";
        name += m_AssemblyName;
        name += ".dll";
        m_AssemblyName = name;
    }
}

void MonoScript::Rebuild()
{
    ScriptingClass* klass = nullptr;
    if (IsScriptingRuntimeInitialized())
        klass = FindScriptingClass(m_AssemblyName.c_str(), m_Namespace.c_str(), m_ClassName.c_str());
    ReleaseCache();
    // The content tools load scripts without a runtime: no cache then.
    if (!IsScriptingRuntimeInitialized())
        return;
    // A null klass still gets a cache, of kind kScriptKindNoClass. No reference is added to a
    // cache that was found, so Retain must follow.
    m_ScriptCache = GetOrBuildScriptCache(klass, this);
    m_ScriptCache->Retain();
}

std::string MonoScript::GetScriptFullClassName() const
{
    if (m_Namespace.empty())
        return m_ClassName;
    std::string name = m_Namespace;
    name += '.';
    name += m_ClassName;
    return name;
}

int MonoScript::GetClassCheckResult() const
{
    ScriptingClass* klass = GetClass();
    if (klass == nullptr)
        return -1;
    const char* name = GetName();
    if (name != nullptr && name[0] != '\0' && m_ClassName != name)
        return -3;
    // Interfaces are abstract in .NET metadata too, so this test has to come first for -5 to be
    // returned.
    if (ScriptingClassIsInterface(klass))
        return -5;
    if (ScriptingClassIsAbstract(klass))
        return -4;
    if (ScriptingClassIsGenericDefinition(klass) || ScriptingClassIsGenericInstance(klass))
        return -6;
    ScriptingClass* behaviour = GetCommonScriptingClasses().Class("PalvoEngine", "MonoBehaviour");
    return behaviour != nullptr && ScriptingClassIsSubclassOf(klass, behaviour) ? 0 : -2;
}

void MonoScript::Init(const std::string& scriptText, const std::string& className, const std::string& namespaze, const std::string& assemblyName,
                      bool isEditorScript)
{
    SetScriptText(scriptText);
    m_ClassName = className;
    m_Namespace = namespaze;
    m_AssemblyName = assemblyName;
    m_IsEditorScript = isEditorScript;
    m_PropertiesHash = StoredHash128();
    if (MonoManager* manager = GetMonoManagerPtr())
        manager->AddScript(*this);
}

MonoScript* MonoScript::CreateForClass(ScriptingClass* klass)
{
    MonoScript* script = NewObjectWithInstanceID<MonoScript>(kMemBaseObject);
    script->ResetToDefaults();
    std::string assembly = ScriptingClassGetAssemblyName(klass);
    // The image name carries no extension.
    if (assembly.size() < 4 || assembly.compare(assembly.size() - 4, 4, ".dll") != 0)
        assembly += ".dll";
    // The names must be in place before OnAfterLoad, since Rebuild looks the class up by them.
    script->Init("", ScriptingClassGetName(klass), ScriptingClassGetNamespace(klass), assembly, false);
    script->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return script;
}

MonoScript* FindMonoScriptForClass(ScriptingClass* klass)
{
    MonoManager* manager = GetMonoManagerPtr();
    // A null klass must stop here: a script whose class did not resolve has a null GetClass() and
    // would match it.
    if (klass == nullptr || manager == nullptr)
        return nullptr;
    return manager->FindScript([klass](MonoScript& script) { return script.GetClass() == klass; });
}

MonoScript* FindMonoScriptByClassName(const std::string& name)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return nullptr;
    // Only the short name counts: of A.Door and B.Door, the script with the lower instance ID is
    // returned.
    return manager->FindScript([&name](MonoScript& script) { return script.m_ClassName == name; });
}

int CountResolvedScripts(const MonoManager& manager)
{
    int found = 0;
    for (const PPtr<MonoScript>& reference : manager.GetScripts())
    {
        const MonoScript* script = reference;
        found += script != nullptr && script->GetClass() != nullptr;
    }
    return found;
}
