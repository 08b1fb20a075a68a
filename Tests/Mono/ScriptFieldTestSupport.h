#pragma once
// What the script-field tests share: the scripting host over the engine and script-test
// assemblies with helpers for their instances and arrays, the same host with a GUI module whose
// style class is ScriptTests.TestStyle, and a game-code host with the field probe's script.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptSerialization.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/BaseClasses/CacheStream.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/TransferStreams.h"
#include "Tests/GameCode/GameCodeTestSupport.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"
#include "libkovra/vm/TranslatedCode.h"

class ScriptFieldTest : public ScriptingHostTest
{
protected:
    static ScriptingClass* TestClass(const char* name) { return FindScriptingClass("ScriptTests.dll", "ScriptTests", name); }

    static std::string Text(void* string) { return ScriptingStringToUtf8(static_cast<ScriptingString*>(string)); }

    // The instance's fields as the streamed write stores them.
    static std::vector<uint8_t> Write(void* instance, const char* className)
    {
        std::vector<uint8_t> out;
        MemoryCacheWriter sink(out, 16);
        StreamedWriteTransfer writer(0);
        writer.GetCache().InitWrite(sink);
        TransferScriptInstance(writer, static_cast<KovraObject*>(instance), TestClass(className), nullptr);
        writer.GetCache().CompleteWriting();
        return out;
    }

    // An array of `values.size() / perElement` elements, each made of `perElement` values.
    template<class T>
    static KovraArray* Array(const char* elementNamespace, const char* elementName, std::vector<T> values, size_t perElement = 1)
    {
        ScriptingClass* element = FindScriptingClass("", elementNamespace, elementName);
        EXPECT_NE(element, nullptr) << elementName;
        ScriptingArray* array = ScriptingArrayNew(element, 0, static_cast<int32_t>(values.size() / perElement));
        if (!values.empty())
            std::memcpy(ScriptingArrayElementAddress(array, 0, sizeof(T)), values.data(), values.size() * sizeof(T));
        return array;
    }

    template<class T>
    static std::vector<T> Elements(KovraArray* array, size_t perElement = 1)
    {
        std::vector<T> out(static_cast<size_t>(ScriptingArrayLength(array)) * perElement);
        if (!out.empty())
            std::memcpy(out.data(), ScriptingArrayElementAddress(array, 0, sizeof(T)), out.size() * sizeof(T));
        return out;
    }
};

// A GUI module whose style class is ScriptTests.TestStyle.
class TestStyleGUIModule : public IIMGUI
{
public:
    KovraClass* styleClass = nullptr;
    int32_t GetGUITargetDisplayMask(KovraClass*) override { return 1; }
    void AddGUIBehaviour(void*) override {}
    bool CallBehaviourOnGUI(int, BehaviourGUIState*, bool, int, const KovraMethodInfo*, void*, int32_t) override { return false; }
    KovraClass* GetGUIStyleClass() override { return styleClass; }
};

class ScriptStyleTest : public ScriptFieldTest
{
protected:
    void SetUp() override
    {
        ScriptFieldTest::SetUp();
        LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        m_GUI.styleClass = TestClass("TestStyle");
        SetIIMGUI(&m_GUI);
        LoggedLines().clear();
    }

    void TearDown() override
    {
        SetIIMGUI(nullptr);
        ScriptFieldTest::TearDown();
    }

    // How often the test style's after-deserialize hook has run.
    static int32_t AfterDeserializeCalls()
    {
        using namespace kovra::vm::translated;
        return StaticFields<ScriptTests_TestStyle_StaticFields>(ClassOf(kovra::ids::kType_ScriptTests_TestStyle))->afterDeserializeCalls;
    }

    TestStyleGUIModule m_GUI;
};

// Over the game-code fixture, with ScriptTests.FieldProbe's script in the manager's set, where
// behaviours find their script as loaded ones do.
class ScriptFieldProbeTest : public ScriptingHostTestOn<GameCodeTest>
{
protected:
    void SetUp() override
    {
        ScriptingHostTestOn<GameCodeTest>::SetUp();
        MonoManager& manager = LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        script = MonoScript::CreateForClass(TestClass("FieldProbe"));
        manager.AddScript(*script);
        LoggedLines().clear();
    }

    static ScriptingClass* TestClass(const char* name) { return FindScriptingClass("ScriptTests.dll", "ScriptTests", name); }

    MonoScript* script = nullptr;
};
