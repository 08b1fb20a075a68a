#pragma once

#include "Runtime/WebRequest/StreamedBundleDownload.h"

// The name the engine's download object used first.
typedef StreamedBundleDownload AssetBundleStreamDownload;
