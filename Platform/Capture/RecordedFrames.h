#pragma once

// Recorded camera frames, the capture device "frames:DIR": the folder's PNG files 0000.png,
// 0001.png, ... (four digits; gaps allowed) and, optionally, DIR/poses.txt:
//   fx fy cx cy                    the camera's intrinsics in pixels (first line)
//   index rx ry rz tx ty tz        a frame's true pose: axis times angle, then translation
//   index none                     a frame that shows no target
// Numbers are separated by spaces or tabs; blank lines are skipped. Frames the file leaves out
// have no pose given.

#include <cstdint>
#include <string>
#include <vector>

struct PalvoRecordedPose
{
    enum Kind : uint8_t
    {
        kNotGiven,
        kNone,
        kPose,
    };
    Kind kind = kNotGiven;
    float rotation[3] = {0.0f, 0.0f, 0.0f};
    float translation[3] = {0.0f, 0.0f, 0.0f};
};

struct PalvoRecording
{
    static constexpr int kMaxFrames = 10000;

    std::string folder;
    std::vector<bool> present;  // per index up to the last frame found
    bool hasIntrinsics = false;
    float fx = 0.0f, fy = 0.0f, cx = 0.0f, cy = 0.0f;
    std::vector<PalvoRecordedPose> poses;  // per index up to the last one given

    int FrameCount() const { return static_cast<int>(present.size()); }
    std::string FramePath(int index) const;
    const PalvoRecordedPose& PoseOf(int index) const;
};

// The text of poses.txt into `recording` (its intrinsics and poses). False with "line N: ..." in
// `error` for the first line that does not parse.
bool PalvoParseRecordedPoses(const std::string& text, PalvoRecording& recording, std::string& error);

// Lists the folder's frames and reads its poses.txt. False with the reason: a folder that is
// missing or no folder, one without frames, a poses.txt that cannot be read or does not parse
// ("DIR/poses.txt line N: ...").
bool PalvoOpenRecording(const std::string& folder, PalvoRecording& recording, std::string& error);
