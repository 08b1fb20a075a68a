// Hand-written translated code of the System.dll parts the runtime's tests use.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

void System_Diagnostics_Process__ctor(System_Diagnostics_Process*, const KovraMethodInfo*)
{
}

void System_Net_Sockets_Socket__ctor(System_Net_Sockets_Socket*, const KovraMethodInfo*)
{
}

void System_Net_Sockets_Socket_SocketAsyncResult__ctor(System_Net_Sockets_Socket_SocketAsyncResult*, const KovraMethodInfo*)
{
}
