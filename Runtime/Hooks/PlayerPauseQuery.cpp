#include "Runtime/Hooks/PlayerPauseQuery.h"

namespace
{
// Zero-initialised before any file initialiser runs, so the player may set it from one.
PlayerPauseQuery s_PlayerPauseQuery;
}

void SetPlayerPauseQuery(PlayerPauseQuery query)
{
    s_PlayerPauseQuery = query;
}

int QueryPlayerPause()
{
    return s_PlayerPauseQuery != nullptr ? s_PlayerPauseQuery() : 0;
}
