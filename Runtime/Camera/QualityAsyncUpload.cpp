#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Graphics/AsyncUpload.h"

// The device's upload step reads the current quality level through this slot: the device sits
// below the settings.
namespace
{
bool CurrentAsyncUploadQuality(int& sliceMS, int& sizeMB)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const QualitySetting* level = quality != nullptr ? quality->GetCurrentPtr() : nullptr;
    if (level == nullptr)
        return false;
    sliceMS = level->asyncUploadTimeSlice;
    sizeMB = level->asyncUploadBufferSize;
    return true;
}

struct QualityUploadRegistration
{
    QualityUploadRegistration() { SetAsyncUploadQualitySource(&CurrentAsyncUploadQuality); }
} s_QualityUploadRegistration;
}
