/*
 * Declares the helpers shared by the dispatcher, the payloads and the event system: sending an
 * event to one object's receivers, stepping from an object to its transform and parents, engine
 * equality, managed text for messages, and virtual calls by slot.
 */
#pragma once
// Helpers the event system's hand-written code shares.
#include "Managed/PalvoEngine.UI/Core/UICode.h"

namespace palvo_ui
{
System_String* ClassName(KovraClass* klass);
System_String* Concat(System_String* a, System_String* b);
void LogException(KovraObject* exception);
bool ExecuteOn(PalvoEngine_GameObject* target, PalvoEngine_UI_EventInfo* eventData, PalvoEngine_UI_EventFunctor_1_System_Object* functor, KovraClass* receiver);
PalvoEngine_Transform* TransformOfObject(PalvoEngine_GameObject* go);
PalvoEngine_Transform* ParentOf(PalvoEngine_Transform* t);
PalvoEngine_GameObject* ObjectOf(PalvoEngine_Component* c);
bool IsSame(KovraObject* a, KovraObject* b);
System_String* TextOf(System_Object* o);
// Argument-less virtual calls by slot.
void Tell(KovraObject* o, uint16_t slot);
bool BoolOf(KovraObject* o, uint16_t slot);
}
