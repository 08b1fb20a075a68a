#pragma once

// The engine reaches the platform's counting semaphore through this header.
#include "Platform/Threads/PlatformSemaphore.h"
