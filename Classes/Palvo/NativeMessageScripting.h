#pragma once

// What the native message queue needs of the script host: boxed numbers, strings, object arrays
// and the message call on a game object's scripts. Installed where the player starts the host,
// removed before it stops.
void InstallNativeMessageScripting();
void UninstallNativeMessageScripting();
