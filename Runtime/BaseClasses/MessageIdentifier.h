/*
 * Describes the messages the engine can send and the data that travels with them.
 * PALVO_ENGINE_MESSAGES is the single table: this header expands it into extern declarations, and
 * MessageIdentifier.cpp expands it again to define the records and to link them into a list. A new
 * row is therefore enough to declare, define and link a message. The records are mutable globals,
 * since linking writes next and numbering writes messageID.
 */
#pragma once

#include <cstdint>

// Options of a message identifier.
enum MessageOptions : int32_t
{
    // The options are bits that combine: OnWillRenderObject has 5, which is this bit (1) plus
    // kMessageScriptHostOption (4), while OnDidModifyMesh has 0 and so lacks both.
    kMessageSendToScripts = 1,          // may reach script components through their general function
    // In the table below, OnDestroyedComponent is the only row with this bit.
    kMessageDontNumber = 2,             // stays out of the message table's numbering
    // Independent of kMessageSendToScripts: OnDidVelocityChange has 4 alone.
    kMessageScriptHostOption = 4,       // read by the script host only
};

// Parameter kinds of messages that carry plain data (other parameters are ClassIDs).
enum MessageDataKind : int32_t
{
    // Also the parameter type of messages without a parameter, such as OnBecameVisible.
    kMessageDataNone = 0,
    // The data kinds start at 100000, far above the largest ClassID in the table (230), so one
    // int32_t can hold either: 56 is a ClassID, 100004 is a kind. The table writes these values as
    // plain numbers, so renumbering a constant here means changing its rows too.
    kMessageDataInt = 100000,
    kMessageDataBool = 100001,
    // Carried by OnJointBreak; OnJointBreak2D has a ClassID as its parameter instead.
    kMessageDataFloat = 100002,
    kMessageDataControllerHit = 100003,
    kMessageDataCollision = 100004,
    kMessageDataVelocityChange = 100005,
    // Belongs to OnAnimatorMoveBuiltin, whose options are 0; OnAnimatorMove, which may reach
    // scripts, has no parameter.
    kMessageDataAnimatorMoveBuiltin = 100006,
    // Kept apart from kMessageDataCollision because the data pointer is untyped, so the kind has
    // to say which structure it points to.
    kMessageDataCollision2D = 100007,
    kMessageDataAudioMixerFloat = 100008,
    // Shared by the mute, solo and two bypass messages, so the kind alone does not tell them
    // apart.
    kMessageDataAudioMixerSwitch = 100009,
    kMessageDataCollider2DUpdate = 100010,
};

// MessageIdentifier.cpp fills this by position, and the table's columns run in another order:
// X(OnPlayerConnected, 100000, "NetworkPlayer", 1) becomes {"OnPlayerConnected", "NetworkPlayer",
// -1, 100000, 1, nullptr}. The three int32_t fields are adjacent, so swapping them here would
// still compile but put values in the wrong fields.
struct MessageIdentifier
{
    // Made from the row's name by the preprocessor, so renaming a row changes this text as well as
    // the variable.
    const char* name;
    // Null when the row names no type. The rows that do name one all carry kMessageDataInt, so
    // this separates a "NetworkPlayer" integer from a "MasterServerEvent" one.
    const char* scriptParameterName;
    int32_t messageID;         // -1 until the message table numbers it
    int32_t parameterType;
    int32_t options;
    // Stored in the record itself, so linking allocates nothing and a record can hold only one
    // place in the list. Null marks the tail as well as an unlinked record.
    MessageIdentifier* next;   // the process-wide identifier list
};

// The data sent with a message: its kind and a pointer to the value.
struct MessageData
{
    int32_t type = 0;
    // Only the pointer is kept, so the value must outlive every use of this struct, and type
    // decides how to cast it.
    const void* data = nullptr;

    MessageData() = default;
    MessageData(int32_t t, const void* d) : type(t), data(d) {}
};

// The engine's messages: name, parameter type, script parameter type name, options.
#define PALVO_ENGINE_MESSAGES(X)                                                        \
    X(OnTriggerEnter, 56, nullptr, 1)                                                   \
    X(OnTriggerExit, 56, nullptr, 1)                                                    \
    X(OnTriggerStay, 56, nullptr, 1)                                                    \
    X(OnCollisionEnter, 100004, nullptr, 1)                                             \
    X(OnCollisionExit, 100004, nullptr, 1)                                              \
    X(OnCollisionStay, 100004, nullptr, 1)                                              \
    X(OnCollisionEnter2D, 100007, nullptr, 1)                                           \
    X(OnCollisionExit2D, 100007, nullptr, 1)                                            \
    X(OnCollisionStay2D, 100007, nullptr, 1)                                            \
    X(OnTriggerEnter2D, 53, nullptr, 1)                                                 \
    X(OnTriggerExit2D, 53, nullptr, 1)                                                  \
    X(OnTriggerStay2D, 53, nullptr, 1)                                                  \
    X(OnJointBreak2D, 230, nullptr, 1)                                                  \
    X(OnJointBreak, 100002, nullptr, 1)                                                 \
    X(OnTransformChanged, 100000, nullptr, 0)                                           \
    X(OnBeforeTransformParentChanged, 0, nullptr, 1)                                    \
    X(OnTransformParentChanged, 0, nullptr, 1)                                          \
    X(OnTransformChildrenChanged, 0, nullptr, 1)                                        \
    X(OnParticleCollision, 1, nullptr, 1)                                               \
    X(OnDidModifyMeshValidity, 0, nullptr, 0)                                           \
    X(OnDidModifyMeshDelete, 43, nullptr, 0)                                            \
    X(OnDidModifyMeshBounds, 0, nullptr, 0)                                             \
    X(OnDidModifyMesh, 0, nullptr, 0)                                                   \
    X(OnLayersChanged, 0, nullptr, 0)                                                   \
    X(OnDestroyedComponent, 0, nullptr, 2)                                              \
    X(OnDidAddComponent, 2, nullptr, 0)                                                 \
    X(OnDidRemoveComponent, 2, nullptr, 0)                                              \
    X(OnBecameVisible, 0, nullptr, 1)                                                   \
    X(OnBecameInvisible, 0, nullptr, 1)                                                 \
    X(OnWillRenderObject, 0, nullptr, 5)                                                \
    X(OnPreCull, 0, nullptr, 5)                                                         \
    X(OnPostRender, 0, nullptr, 5)                                                      \
    X(OnPreRender, 0, nullptr, 5)                                                       \
    X(OnControllerColliderHit, 100003, nullptr, 1)                                      \
    X(OnAnimatorMove, 0, nullptr, 5)                                                    \
    X(OnAnimatorMoveBuiltin, 100006, nullptr, 0)                                        \
    X(OnAnimatorIK, 100000, nullptr, 5)                                                 \
    X(ForceRecreateCollider, 0, nullptr, 0)                                             \
    X(OnServerInitialized, 100000, "NetworkPlayer", 1)                                  \
    X(OnPlayerConnected, 100000, "NetworkPlayer", 1)                                    \
    X(OnConnectedToServer, 0, nullptr, 1)                                               \
    X(OnPlayerDisconnected, 100000, "NetworkPlayer", 1)                                 \
    X(OnDisconnectedFromServer, 100000, "NetworkDisconnection", 1)                      \
    X(OnFailedToConnect, 100000, "NetworkConnectionError", 1)                           \
    X(OnFailedToConnectToMasterServer, 100000, "NetworkConnectionError", 1)             \
    X(OnDisconnectedFromMasterServer, 100000, "NetworkDisconnection", 1)                \
    X(OnMasterServerEvent, 100000, "MasterServerEvent", 1)                              \
    X(OnLevelWasLoaded, 100000, nullptr, 1)                                             \
    X(OnApplicationPause, 100001, nullptr, 1)                                           \
    X(OnApplicationFocus, 100001, nullptr, 1)                                           \
    X(OnApplicationQuit, 0, nullptr, 1)                                                 \
    X(OnTerrainChanged, 100000, "TerrainChangedFlags", 1)                               \
    X(OnDidModifyAnimatorController, 0, nullptr, 0)                                     \
    X(OnDidModifyMotion, 0, nullptr, 0)                                                 \
    X(OnDidDeleteMotion, 0, nullptr, 0)                                                 \
    X(OnDidVelocityChange, 100005, nullptr, 4)                                          \
    X(OnDidModifyAvatar, 0, nullptr, 0)                                                 \
    X(OnRectTransformRemoved, 0, nullptr, 1)                                            \
    X(OnDidModifyAudioMixer, 0, nullptr, 0)                                             \
    X(OnChangeAudioMixerFloat, 100008, nullptr, 0)                                      \
    X(OnChangeAudioMixerMute, 100009, nullptr, 0)                                       \
    X(OnChangeAudioMixerSolo, 100009, nullptr, 0)                                       \
    X(OnChangeAudioMixerBypassGroupEffects, 100009, nullptr, 0)                         \
    X(OnChangeAudioMixerBypassSingleEffect, 100009, nullptr, 0)                         \
    X(OnRectTransformDimensionsChange, 0, nullptr, 1)                                   \
    X(OnMovieEvent, 100000, nullptr, 1)                                                 \
    X(OnCanvasGroupChanged, 0, nullptr, 1)                                              \
    X(OnCanvasHierarchyChanged, 0, nullptr, 1)                                          \
    X(OnDidDeleteBillboard, 226, nullptr, 0)                                            \
    X(OnDidModifyBillboardBounds, 226, nullptr, 0)                                      \
    X(OnUpdateCollider2D, 100010, nullptr, 0)

// One static record per engine message, e.g. kOnTransformParentChanged.
#define PALVO_DECLARE_MESSAGE(Name, Param, ScriptParam, Options) extern MessageIdentifier k##Name;
// Each record has a single definition, so every file that includes this header sees the same
// messageID.
PALVO_ENGINE_MESSAGES(PALVO_DECLARE_MESSAGE)
#undef PALVO_DECLARE_MESSAGE

// The process-wide identifier list, in the order the records were added.
void AddMessageIdentifier(MessageIdentifier& identifier);
// Returns the first record, or null while nothing is linked; follow next until null.
MessageIdentifier* GetMessageIdentifierList();
