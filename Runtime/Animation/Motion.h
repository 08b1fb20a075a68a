#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/MutualReferenceList.h"

struct MessageIdentifier;

// What animator controllers and blend trees refer to: a clip or a blend tree. It keeps two-way
// links to everything that plays it, so that either side can drop them.
class Motion : public NamedObject
{
    PALVO_DECLARE_ABSTRACT_CLASS(Motion, NamedObject, 207)

public:
    Motion(int32_t memoryLabel, ObjectCreationMode mode) : NamedObject(memoryLabel, mode) {}
    ~Motion() override = default;

    void CleanupBeforeDestroy() override;

    virtual float GetDuration() = 0;
    virtual float GetAverageAngularSpeed() = 0;
    virtual Vector3f GetAverageSpeed() = 0;
    virtual float GetApparentSpeed() = 0;
    virtual bool IsHumanMotion() = 0;
    virtual bool IsLooping() = 0;
    virtual bool IsLegacy() = 0;
    // Links a user's list with this motion's.
    virtual void AddUser(MutualReferenceList& user);

    // Sends an engine message to every linked user, newest first; users may unlink themselves
    // while they handle it.
    void NotifyUsers(const MessageIdentifier& message);
    MutualReferenceList& GetUsers() { return m_Users; }

protected:
    MutualReferenceList m_Users;
};
