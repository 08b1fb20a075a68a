#pragma once
// The object model and the managed runtime of the product set, started for one test.
#include <string>
#include <vector>

#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Time/TimeManager.h"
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

// The instance IDs of the objects of a managed array, in order.
inline std::vector<int32_t> InstanceIDsOf(ScriptingArray* array)
{
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < GetScriptingArraySize(array); ++i)
        ids.push_back(ScriptingObjectGetInstanceID(ScriptingArrayGetElement(array, i)));
    return ids;
}

// What frames of script calls need: a time manager on a clock the test advances and the delayed
// calls, in their manager slots. Once installed, game time follows the clock.
class ScriptFrameManagers
{
public:
    void Install()
    {
        s_Now = 0.0;
        TimeManager::SetRealtimeSource(&Now);
        time = NewObjectWithInstanceID<TimeManager>(kMemBaseObject);
        time->ResetToDefaults();
        time->OnAfterLoad(kDefaultAwakeFromLoad);
        SetManagerByIndex(kTimeManager, time);
        time->ResetTime(true);
        calls = NewObjectWithInstanceID<DelayedCallManager>(kMemBaseObject);
        SetManagerByIndex(kDelayedCallManager, calls);
    }
    void Uninstall()
    {
        SetManagerByIndex(kTimeManager, nullptr);
        TimeManager::SetRealtimeSource(nullptr);
    }
    // The clock moves by one 50 Hz step (or the seconds given) and the time manager follows.
    void Tick(double seconds = 0.02)
    {
        s_Now += seconds;
        time->Update();
    }

    TimeManager* time = nullptr;
    DelayedCallManager* calls = nullptr;

private:
    static double Now() { return s_Now; }
    static inline double s_Now = 0.0;
};
