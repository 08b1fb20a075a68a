#include "Runtime/Mono/ScriptingBindings.h"

