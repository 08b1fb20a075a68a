#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/BaseClasses/PPtr.h"

class Shader;

// Shaders by name: the saved map from shader reference to name, and an index by name rebuilt
// after every read (equal names in ascending reference order).
class NameToObjectMap
{
public:
    static constexpr const char* kTransferTypeName = "NameToObjectMap";

    typedef std::map<int32_t, std::string> ObjectToName;
    typedef std::multimap<std::string, int32_t> NameToObject;

    void Add(int32_t instanceID, const std::string& name);
    void RebuildIndex();
    const ObjectToName& GetObjectToName() const { return m_ObjectToName; }
    const NameToObject& GetNameToObject() const { return m_NameToObject; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    ObjectToName m_ObjectToName;
    NameToObject m_NameToObject;
};

// The global manager that finds shaders by name; old built-in names reach their current ones
// through a fixed table.
class ScriptMapper : public GlobalGameManager
{
    PALVO_DECLARE_CLASS(ScriptMapper, GlobalGameManager, 94)
    PALVO_DECLARE_TRANSFERS()

public:
    // Transfers with this option skip the map while shaders are not preloaded.
    static constexpr unsigned kSkipUnpreloadedShaders = 0x02000000u;

    ScriptMapper(int32_t memoryLabel, ObjectCreationMode mode) : GlobalGameManager(memoryLabel, mode) {}
    ~ScriptMapper() override = default;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The shader of that name, through the old-name table when no entry resolves; null when none.
    static Shader* FindShader(const std::string& name);
    // The current name of an old built-in shader name; null when the table has no such row.
    static const char* FindCurrentName(const std::string& oldName);
    static int GetOldNameCount();
    static const char* GetOldName(int index);

    Shader* FindShaderByName(const std::string& name) const;
    NameToObjectMap& GetShaders() { return m_Shaders; }
    bool GetPreloadShaders() const { return m_PreloadShaders; }
    void SetPreloadShaders(bool preload) { m_PreloadShaders = preload; }

private:
    bool m_PreloadShaders = false;
    NameToObjectMap m_Shaders;
};

// Null before the global managers are loaded.
ScriptMapper* GetScriptMapperPtr();
ScriptMapper& GetScriptMapper();
