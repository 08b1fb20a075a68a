/*
 * Checks how engine messages are numbered, registered per class and dispatched to components. The
 * small component classes each register in another way: a handler for one message, a general
 * function with a filter, or a handler with a mismatched parameter type. The fixture registers
 * them during setup, and the tests then query the table or send messages through a game object.
 * The static handlers append to one shared log, which is compared entry by entry, so the order of
 * dispatch counts too. Registration errors are logged while setup runs and are read by the tests
 * afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"

using Palvo::Component;
using Palvo::GameObject;

namespace
{
// The handlers are static functions without access to the fixture, so they share this log. It
// outlives a test, which is why SetUp clears it.
std::vector<std::string>& Received()
{
    static std::vector<std::string> received;
    return received;
}

// Turns the ID that arrived back into its name, so an entry such as "base
// OnTransformParentChanged" proves both who was called and with which message.
void Record(const char* who, int messageID)
{
    Received().push_back(std::string(who) + " " + GetEngineMessageTable()->GetMessageName(messageID));
}

class BaseHandler : public Component
{
    PALVO_DECLARE_CLASS(BaseHandler, Component, 315)
public:
    BaseHandler(int32_t label, ObjectCreationMode mode) : Component(label, mode) {}
    static void Handle(void*, int id, MessageData&) { Record("base", id); }
    static void InitializeClass() { RegisterClassMessage(kClassID, kOnTransformParentChanged, &Handle, 0); }
};

// Registers nothing: inherits its base's handler.
class DerivedHandler : public BaseHandler
{
    PALVO_DECLARE_CLASS(DerivedHandler, BaseHandler, 316)
public:
    DerivedHandler(int32_t label, ObjectCreationMode mode) : BaseHandler(label, mode) {}
};

// Handles messages per instance through a general function, as script components do.
class ScriptLike : public Component
{
    PALVO_DECLARE_CLASS(ScriptLike, Component, 317)
public:
    ScriptLike(int32_t label, ObjectCreationMode mode) : Component(label, mode) {}
    bool wants = true;
    static void General(void*, int id, MessageData&) { Record("script", id); }
    // The receiver is cast back to Component* first and only then down to ScriptLike, because a
    // void* must return to the pointer type it was made from.
    static bool CanHandle(void* receiver, int, MessageData&) { return static_cast<ScriptLike*>(static_cast<Component*>(receiver))->wants; }
    // Registers for the class as a whole, not for one message. CanHandle then decides per instance
    // whether a message is wanted.
    static void InitializeClass() { RegisterClassMessageFunctions(kClassID, &General, &CanHandle); }
};

// States the wrong parameter type for a message.
class WrongParameter : public Component
{
    PALVO_DECLARE_CLASS(WrongParameter, Component, 318)
public:
    WrongParameter(int32_t label, ObjectCreationMode mode) : Component(label, mode) {}
    static void Handle(void*, int id, MessageData&) { Record("wrong", id); }
    // The 2 disagrees with the 56 that the message itself declares, so the table logs an error and
    // the class gets no handler for it.
    static void InitializeClass() { RegisterClassMessage(kClassID, kOnTriggerEnter, &Handle, 2); }
};

// Both reuse a name that is already defined. This one differs in its parameter type (100000
// instead of 0), the next one keeps 0 and differs only in its options.
MessageIdentifier s_ConflictingParameter = {"OnLayersChanged", nullptr, -1, 100000, 0, nullptr};
MessageIdentifier s_ConflictingOptions = {"OnLayersChanged", nullptr, -1, 0, 1, nullptr};

class EngineMessageTest : public ObjectModelTest
{
protected:
    // Read while the classes are registered, so a derived fixture has to set it before it calls
    // EngineMessageTest::SetUp.
    bool addConflicts = false;
    void RegisterTestClasses() override
    {
        // BaseHandler is not listed, yet class 315 is expected to have its handler: registering a
        // derived class brings in its base.
        RegisterClassIDFor<DerivedHandler>();
        RegisterClassIDFor<ScriptLike>();
        RegisterClassIDFor<WrongParameter>();
        if (addConflicts)
        {
            AddMessageIdentifier(s_ConflictingParameter);
            AddMessageIdentifier(s_ConflictingOptions);
        }
    }
    void SetUp() override
    {
        // Cleared before the base setup, not after it, because the errors logged during
        // registration are what the tests look at.
        LoggedLines().clear();
        ObjectModelTest::SetUp();
        Received().clear();
    }
};

TEST_F(EngineMessageTest, MessagesAreNumberedByName)
{
    const EngineMessageTable& table = *GetEngineMessageTable();
    // 70 messages take the IDs 0 to 69 in name order. An identifier outside the table keeps -1,
    // and looking up its name gives -1 as well.
    EXPECT_EQ(table.GetMessageCount(), 70);
    EXPECT_EQ(kForceRecreateCollider.messageID, 0);
    EXPECT_EQ(kOnWillRenderObject.messageID, 69);
    EXPECT_EQ(kOnDestroyedComponent.messageID, -1);
    EXPECT_EQ(table.GetMessageIDByName("OnDestroyedComponent"), -1);
    EXPECT_STREQ(table.GetMessageName(kOnApplicationQuit.messageID), "OnApplicationQuit");
    EXPECT_EQ(table.GetMessageParameterType(kOnApplicationFocus.messageID), 100001);
    EXPECT_STREQ(table.GetMessageIdentifier(kOnPlayerConnected.messageID)->scriptParameterName, "NetworkPlayer");
    EXPECT_EQ(table.GetMessageIdentifier(70), nullptr);
    int previous = -1;
    for (int id = 0; id < table.GetMessageCount(); ++id)
    {
        EXPECT_EQ(table.GetMessageIDByName(table.GetMessageName(id)), id);
        if (id > 0)
        {
            // Strictly less, so this also rules out two entries with the same name.
            EXPECT_LT(std::string(table.GetMessageName(previous)), std::string(table.GetMessageName(id)));
        }
        previous = id;
    }
}

TEST_F(EngineMessageTest, ClassesInheritHandlersAndScriptsGetOnlyScriptMessages)
{
    const EngineMessageTable& table = *GetEngineMessageTable();
    struct Case
    {
        int32_t classID;
        const MessageIdentifier* message;
        bool handled;
    };
    // 316 answers only for what its base registered. 317 takes messages through its general
    // function but not every one, as kOnDidModifyMesh shows. 318 was refused, and 1 and 2
    // registered nothing for these messages.
    for (const Case& c : {Case{315, &kOnTransformParentChanged, true}, Case{316, &kOnTransformParentChanged, true},
                          Case{316, &kOnTransformChildrenChanged, false}, Case{317, &kOnApplicationQuit, true},
                          Case{317, &kOnDidModifyMesh, false}, Case{317, &kOnWillRenderObject, true},
                          Case{318, &kOnTriggerEnter, false}, Case{2, &kOnTransformParentChanged, false},
                          Case{1, &kOnApplicationQuit, false}})
        EXPECT_EQ(table.HasMessageBit(c.classID, c.message->messageID), c.handled) << c.classID << " " << c.message->name;

    std::vector<std::string> errors = LoggedErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "The message: OnTriggerEnter in the class with classID: 318 uses a parameter type that is different from the message's parameter type: 2 != 56.");
}

TEST_F(EngineMessageTest, GameObjectsDispatchToTheComponentsThatHandleAMessage)
{
    GameObject* go = NewObjectWithInstanceID<GameObject>(kMemBaseObject);
    go->AddComponentInternal(NewObjectWithInstanceID<DerivedHandler>(kMemBaseObject));
    ScriptLike* script = NewObjectWithInstanceID<ScriptLike>(kMemBaseObject);
    go->AddComponentInternal(script);
    go->AddComponentInternal(NewObjectWithInstanceID<WrongParameter>(kMemBaseObject));
    MessageData none;
    go->SendEngineMessage(kOnTransformParentChanged, none);
    go->SendEngineMessage(kOnDidModifyMesh, none);
    go->SendEngineMessage(kOnTriggerEnter, none);
    script->SendEngineMessage(kOnApplicationQuit, none);
    // Entries follow component order within one message. kOnDidModifyMesh leaves no entry, and
    // kOnTriggerEnter reaches only the script because WrongParameter's handler was refused.
    EXPECT_EQ(Received(), (std::vector<std::string>{"base OnTransformParentChanged", "script OnTransformParentChanged",
                                                    "script OnTriggerEnter", "script OnApplicationQuit"}));

    Received().clear();
    // Addresses one component directly, so the script at index 1 stays silent. A message without a
    // handler is ignored.
    go->GetComponentAtIndex(0).HandleEngineMessage(kOnTransformParentChanged, none);
    go->GetComponentAtIndex(0).HandleEngineMessage(kOnApplicationQuit, none);
    EXPECT_EQ(Received(), std::vector<std::string>{"base OnTransformParentChanged"});

    // A script that does not define the method does not want the message.
    EXPECT_TRUE(go->HasComponentWantingMessage(kOnApplicationQuit));
    script->wants = false;
    EXPECT_FALSE(go->HasComponentWantingMessage(kOnApplicationQuit));
    // DerivedHandler still wants this message, whatever the script answers.
    EXPECT_TRUE(go->HasComponentWantingMessage(kOnTransformParentChanged));
}

class ConflictingMessageTest : public EngineMessageTest
{
protected:
    void SetUp() override
    {
        addConflicts = true;
        EngineMessageTest::SetUp();
    }
};

TEST_F(ConflictingMessageTest, ConflictingDefinitionsAreLoggedAndTheFirstIsKept)
{
    // The two conflicts are found before the handler's parameter type is checked, and none of the
    // errors stops the table from being built.
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{
                                  "There are conflicting definitions of the message: OnLayersChanged. The parameter of one message has to be the same across all definitions of that message.",
                                  "There are conflicting options of the message: OnLayersChanged",
                                  "The message: OnTriggerEnter in the class with classID: 318 uses a parameter type that is different from the message's parameter type: 2 != 56."}));
    EXPECT_EQ(GetEngineMessageTable()->GetMessageCount(), 70);
    EXPECT_EQ(GetEngineMessageTable()->GetMessageParameterType(kOnLayersChanged.messageID), 0);
    // The duplicate receives the ID of the entry that was kept instead of staying at -1.
    EXPECT_EQ(s_ConflictingOptions.messageID, kOnLayersChanged.messageID);
}
}  // namespace
