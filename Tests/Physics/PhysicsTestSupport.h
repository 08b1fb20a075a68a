#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Physics3D/PhysicsKitTesting.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsWorld.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"

// A log entry with the file and line the logger received.
struct PhysicsLogEntry
{
    std::string message;
    std::string file;
    int line;
    int mode;
    int instanceID;
};

inline std::vector<PhysicsLogEntry>& PhysicsLog()
{
    static std::vector<PhysicsLogEntry> entries;
    return entries;
}

inline void RecordPhysicsLog(const std::string& message, std::string&, std::string&, int, std::string& file, int& line, int mode,
                             int instanceID)
{
    PhysicsLog().push_back(PhysicsLogEntry{message, file, line, mode, instanceID});
}

// The object model started as the player starts it, so the physics world starts with the
// manager's class; `failure` makes the kit refuse first.
class PhysicsTest : public ObjectModelTest
{
protected:
    explicit PhysicsTest(physx::PxCreationFailure failure = physx::PxCreationFailure::eNONE) : m_Failure(failure) {}

    void SetUp() override
    {
        physx::PxSetCreationFailureForTesting(m_Failure);
        PhysicsLog().clear();
        LoggedLines().clear();
        ObjectModelTest::SetUp();
        SetLogPreprocessCallback(&RecordPhysicsLog);
    }

    void TearDown() override
    {
        ObjectModelTest::TearDown();
        physx::PxSetCreationFailureForTesting(physx::PxCreationFailure::eNONE);
    }

    // A manager in slot 9, as the global managers' load leaves it.
    PhysicsManager* MakeManager()
    {
        PhysicsManager* manager = NewObjectWithInstanceID<PhysicsManager>(kMemBaseObject);
        SetManagerByIndex(kPhysicsManager, manager);
        return manager;
    }

    std::vector<std::string> Errors() const
    {
        std::vector<std::string> out;
        for (const PhysicsLogEntry& e : PhysicsLog())
            if (e.mode & kLogError)
                out.push_back(e.message);
        return out;
    }

    physx::PxCreationFailure m_Failure;
};
