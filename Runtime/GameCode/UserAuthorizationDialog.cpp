/*
 * Creates, finds again or destroys a hidden game object according to the request field,
 * remembering it between calls only by the instance ID in the state.
 */
#include "Runtime/GameCode/UserAuthorizationDialog.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"

namespace
{
constexpr int32_t kAuthorizationMonoBehaviourID = 114;
constexpr int kHideInHierarchy = 1;
}

UserAuthorizationDialogState& GetUserAuthorizationDialogState()
{
    static UserAuthorizationDialogState state;
    return state;
}

Palvo::Component* GetUserAuthorizationDialog(UserAuthorizationDialogState& state)
{
    // The cast also gives null when the ID leads to something other than a game object, which then
    // counts as having no dialog.
    Palvo::GameObject* dialog = dynamic_cast<Palvo::GameObject*>(Object::IDToPointer(state.dialogInstanceID));
    if (state.request == 0)
    {
        if (dialog != nullptr)
            DestroyObjectImmediate(dialog);
        return nullptr;
    }
    if (dialog == nullptr)
    {
        dialog = CreateGameObject("", "Transform", "UserAuthorizationDialog", nullptr);
        // Stored so that the next call finds this object instead of creating another.
        state.dialogInstanceID = dialog->GetInstanceID();
        dialog->SetHideFlags(kHideInHierarchy);
    }
    return dialog->FindComponentOfExactClass(kAuthorizationMonoBehaviourID);
}
