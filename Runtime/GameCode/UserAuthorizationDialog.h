#pragma once

#include <cstdint>

namespace Palvo
{
class Component;
}

// The object that stands for the user-authorization dialog while GUI events are dispatched.
// Nothing in this system sets the request, so the dispatch never finds a dialog.
struct UserAuthorizationDialogState
{
    int32_t unused = 3;
    int32_t request = 0;
    int32_t dialogInstanceID = 0;   // the dialog's game object, 0 for none
};
UserAuthorizationDialogState& GetUserAuthorizationDialogState();

// Without a request the dialog object is destroyed and nothing is returned; with one it is made
// when missing (empty name, Transform and the "UserAuthorizationDialog" script, hide flags 1) and
// its script component is returned (null while the script cannot be added).
Palvo::Component* GetUserAuthorizationDialog(UserAuthorizationDialogState& state);
