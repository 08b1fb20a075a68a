#pragma once
// The asset that names one script class; when loaded it finds the class and holds its shared
// cache.
#include <string>

#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Utilities/Hash128.h"

class MonoManager;

class MonoScript : public TextAsset
{
    PALVO_DECLARE_CLASS(MonoScript, TextAsset, 115)
    PALVO_DECLARE_TRANSFERS()

public:
    MonoScript(int32_t memoryLabel, ObjectCreationMode mode) : TextAsset(memoryLabel, mode) {}
    ~MonoScript() override;

    void CleanupBeforeDestroy() override;
    void OnAfterLoad(int mode) override;
    void PrepareAfterLoad() override { Rebuild(); }
    bool HasNoObjectReferences() const override { return true; }
    const std::string& GetScriptName() const override { return m_ClassName; }
    const std::string& GetScriptClassName() const { return m_ClassName; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The text and its path are not stored for a script.
        NamedObject::Transfer(transfer);
        transfer.SetVersion(4);
        transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", 0x10);
        transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", 0x10);
        transfer.Transfer(m_ClassName, "m_ClassName", 0x10);
        transfer.Align();
        transfer.Transfer(m_Namespace, "m_Namespace", 0x10);
        transfer.Align();
        if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(1))
        {
            transfer.Transfer(m_AssemblyName, "m_AssemblyIdentifier");
            ConvertAssemblyIdentifier();
        }
        else
            transfer.Transfer(m_AssemblyName, "m_AssemblyName", 0x10);
        transfer.Align();
        transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", 1);
    }

    void Init(const std::string& scriptText, const std::string& className, const std::string& namespaze, const std::string& assemblyName,
              bool isEditorScript);
    static MonoScript* CreateForClass(ScriptingClass* klass);

    // Resolves the class and replaces the cache.
    void Rebuild();
    ScriptingClass* GetClass() const { return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr; }
    int GetScriptKind() const { return m_ScriptCache != nullptr ? m_ScriptCache->scriptKind : kScriptKindUnclassified; }
    const MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    std::string GetScriptFullClassName() const;
    // 0 when the class can be a script component; -1 no class, -3 the script's (file) name is not
    // its class's, -5 an interface, -4 abstract, -6 generic, -2 not a MonoBehaviour.
    int GetClassCheckResult() const;

    int32_t m_ExecutionOrder = 0;
    StoredHash128 m_PropertiesHash;
    std::string m_ClassName;
    std::string m_Namespace;
    std::string m_AssemblyName;
    bool m_IsEditorScript = false;

private:
    void ReleaseCache();
    // Data of version 1 named the assembly by an identifier.
    void ConvertAssemblyIdentifier();

    MonoScriptCache* m_ScriptCache = nullptr;
};

// Walks of the script manager's script set in ascending instance-ID order.
MonoScript* FindMonoScriptForClass(ScriptingClass* klass);
MonoScript* FindMonoScriptByClassName(const std::string& name);
// The listed scripts that load and whose class resolves. (Defined here so that every program with
// a script manager links the script class and its registration.)
int CountResolvedScripts(const MonoManager& manager);
