/*
 * Logs the failure when a CallbackArray has no free slot.
 */
#include "Runtime/Core/CallbackArray.h"

#include "Runtime/Core/Logging/LogAssert.h"

void LogCallbackRegistrationFailed()
{
    LogDebugMessage("Callback registration failed. Increase kMaxCallback.", 0, __FILE__, 25, 17, 0, 0);
}
