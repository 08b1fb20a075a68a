#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/MainThread.h"

// Log lines as the logger received them: text, mode and related instance ID.
struct LoggedLine
{
    std::string message;
    int mode;
    int instanceID;
};

inline std::vector<LoggedLine>& LoggedLines()
{
    static std::vector<LoggedLine> lines;
    return lines;
}

inline void RecordLogLine(const std::string& message, std::string&, std::string&, int, std::string&, int&, int mode, int instanceID)
{
    LoggedLines().push_back(LoggedLine{message, mode, instanceID});
}

inline int QuietConsole(int, const char*, va_list) { return 0; }

inline std::vector<std::string> LoggedErrors()
{
    std::vector<std::string> out;
    for (const LoggedLine& l : LoggedLines())
    {
        if (l.mode & kLogError)
            out.push_back(l.message);
    }
    return out;
}

// Brings the object model up in start-up order, with extra test classes registered beside the
// build's classes, and takes it down again destroying whatever is still alive.
class ObjectModelTest : public ::testing::Test
{
protected:
    // Test classes register here (RegisterClassIDFor<T>()); test messages are added here too.
    virtual void RegisterTestClasses() {}

    void SetUp() override
    {
        // What an earlier test of the program logged is not this test's.
        LoggedLines().clear();
        SetCurrentThreadAsMainThread();
        SetLogPreprocessCallback(&RecordLogLine);
        SetConsoleLogCallback(&QuietConsole);
        RunInitCallbacks();
        RegisterEngineClassList();
        RegisterTestClasses();
        BuildClassRegistry();
        InitializeManagerContext();
        CreateEngineMessageTables();
        InitializeAllClasses();
        PostInitializeAllClasses();
        BuildEngineMessageTable();
    }

    void TearDown() override
    {
        std::vector<int32_t> ids;
        CollectAllLiveInstanceIDs(ids);
        for (int32_t id : ids)
            DestroyObjectLowLevel(Object::IDToPointer(id));
        CleanupAllClasses();
        RunCleanupCallbacks();
        SetLogPreprocessCallback(nullptr);
        SetConsoleLogCallback(nullptr);
    }
};

// Records what a transfer function describes: the fields by name, in order, and the version.
struct FieldRecorder
{
    unsigned flags = 0;
    int storedVersion = 0;  // 0: not a reader of stored data
    int version = 1;
    std::vector<std::string> fields;

    template<class T>
    void Transfer(T&, const char* name, int metaFlags = 0)
    {
        (void)metaFlags;
        fields.emplace_back(name);
    }
    void SetVersion(int v) { version = v; }
    void Align() {}
    unsigned GetFlags() const { return flags; }
    bool IsVersionSmallerOrEqual(int v) const { return storedVersion != 0 && storedVersion <= v; }
};
