/*
 * Probes the 64 video node numbers in turn and lists each one that opens, answers the capability
 * query and offers both capture and streaming.
 */
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Platform/Capture/PlatformCapture.h"

std::vector<PalvoCaptureDevice> PalvoListV4L2Devices()
{
    std::vector<PalvoCaptureDevice> devices;
    for (int i = 0; i < 64; ++i)
    {
        char path[32];
        std::snprintf(path, sizeof(path), "/dev/video%d", i);
        // Node numbers can have gaps, so a failed open moves on to the next number instead of
        // ending the search.
        const int fd = ::open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        v4l2_capability caps{};
        if (::ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0)
        {
            // `capabilities` covers the whole physical device, `device_caps` just the opened node.
            // Preferring the latter keeps out sibling nodes that do not capture themselves.
            const uint32_t c = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
            if ((c & V4L2_CAP_VIDEO_CAPTURE) && (c & V4L2_CAP_STREAMING))
            {
                // The card name field need not end in a zero byte.
                const char* card = reinterpret_cast<const char*>(caps.card);
                size_t n = 0;
                while (n < sizeof(caps.card) && card[n] != '\0')
                    ++n;
                devices.push_back({std::string(card, n), 0, path});
            }
        }
        ::close(fd);
    }
    return devices;
}
