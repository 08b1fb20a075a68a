#pragma once

#include <atomic>
#include <cstdint>

// A queued texture upload. Its counter changes when the upload finishes; a fence is the pair
// {command address, counter value when queued}.
struct AsyncUploadCommand
{
    std::atomic<uint32_t> counter{1};
};

// Whether the upload of a two-word fence has finished; a fence of two zero words stands for
// no upload.
bool IsAsyncUploadFenceComplete(uint64_t command, uint64_t value);

// One step per frame of asynchronous resource upload.
void AsyncUploadTimeSlicedUpdate();
