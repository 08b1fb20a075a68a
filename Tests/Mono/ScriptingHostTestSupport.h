#pragma once
// The object model and the managed runtime of the product set, started for one test.
#include <string>
#include <vector>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"

// Over the plain object model, or over a fixture that adds classes and scenes.
template<class Base>
class ScriptingHostTestOn : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        const char* argv[] = {""};
        ASSERT_TRUE(InitializeScriptingRuntime(PALVO_PRODUCT_DATA, PALVO_PRODUCT_DATA, 1, argv));
        LoggedLines().clear();
    }

    void TearDown() override
    {
        Base::TearDown();
        CleanupScriptingRuntime();
    }

    // A script manager over these assembly names, loaded as the player loads it.
    MonoManager& LoadManager(const std::vector<std::string>& names)
    {
        MonoManager* manager = static_cast<MonoManager*>(Object::Produce(MonoManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        manager->m_AssemblyNames = names;
        SetManagerByIndex(kMonoManager, manager);
        manager->OnAfterLoad(0);
        // The log hook is the manager's; the tests record log lines instead.
        SetLogPreprocessCallback(&RecordLogLine);
        return *manager;
    }

    // Whether a recorded log line holds this text.
    static bool Logged(const std::string& text)
    {
        for (const LoggedLine& line : LoggedLines())
            if (line.message.find(text) != std::string::npos)
                return true;
        return false;
    }
};

using ScriptingHostTest = ScriptingHostTestOn<ObjectModelTest>;
