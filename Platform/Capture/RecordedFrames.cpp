/*
 * Turns a folder of numbered PNG files, plus an optional poses.txt, into a PalvoRecording. The
 * opening step checks the folder, marks which frame numbers exist, then reads the text and hands
 * it to the parser, which fills the intrinsics and poses in the same object. Afterwards the object
 * answers path and pose lookups by frame number without touching the disk. Frames and poses are
 * indexed independently, so either list may be longer than the other.
 */
#include "Platform/Capture/RecordedFrames.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

#include "Platform/System/PlatformFileRead.h"

namespace
{
constexpr size_t kMaxPosesBytes = 1u << 20;

// Splits on runs of spaces and tabs, so leading, trailing and repeated separators give no empty
// words; a blank line gives an empty list.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size())
    {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The whole word has to be consumed, so "1.5x" fails, and from_chars ignores the locale, so the
// decimal point is a dot everywhere. It does accept "inf" and "nan", hence the isfinite test. The
// 3.0e38 bound lies under the largest float, which keeps the narrowing cast in range. On failure
// `value` is untouched.
bool Number(const std::string& word, float& value)
{
    double d = 0.0;
    const char* end = word.data() + word.size();
    const std::from_chars_result r = std::from_chars(word.data(), end, d);
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(d) || std::fabs(d) > 3.0e38)
        return false;
    value = static_cast<float>(d);
    return true;
}

// One to four digits, leading zeros optional: "7" and "0007" both give 7. The length limit caps
// the result at 9999, so the sum cannot overflow and the lists sized from it stay small.
bool Index(const std::string& word, int& index)
{
    if (word.empty() || word.size() > 4)
        return false;
    index = 0;
    for (char c : word)
    {
        if (c < '0' || c > '9')
            return false;
        index = index * 10 + (c - '0');
    }
    return true;
}

// Makes a line of the file fit for an error message: cut after 60 bytes, with control characters
// shown as '?'.
std::string Quoted(const std::string& line)
{
    std::string shown = line.size() > 60 ? line.substr(0, 60) + "..." : line;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return "'" + shown + "'";
}
}

std::string PalvoRecording::FramePath(int index) const
{
    char name[16];
    std::snprintf(name, sizeof(name), "%04d.png", index);
    return folder + "/" + name;
}

const PalvoRecordedPose& PalvoRecording::PoseOf(int index) const
{
    // Shared default for indices outside the list, so the returned reference stays valid and its
    // kind reads kNotGiven.
    static const PalvoRecordedPose kNotGiven;
    return index >= 0 && index < static_cast<int>(poses.size()) ? poses[static_cast<size_t>(index)] : kNotGiven;
}

bool PalvoParseRecordedPoses(const std::string& text, PalvoRecording& recording, std::string& error)
{
    recording.hasIntrinsics = false;
    recording.poses.clear();
    size_t start = 0;
    int lineNumber = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // When the last line has no newline this steps past the end of the text, which ends the
        // loop.
        start = end + 1;
        ++lineNumber;
        // Drops the carriage return of CRLF line ends, which would otherwise stick to the last
        // word and make it fail to parse.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::vector<std::string> words = Words(line);
        if (words.empty())
            continue;
        const std::string where = "line " + std::to_string(lineNumber) + " " + Quoted(line) + ": ";
        if (!recording.hasIntrinsics)
        {
            float k[4];
            bool ok = words.size() == 4;
            for (size_t i = 0; ok && i < 4; ++i)
                ok = Number(words[i], k[i]);
            if (!ok)
            {
                error = where + "the first line is 'fx fy cx cy', four numbers";
                return false;
            }
            // Tested after the narrowing to float: 1e-60 parses as a double but becomes 0 here and
            // is refused.
            if (!(k[0] > 0.0f) || !(k[1] > 0.0f))
            {
                error = where + "fx and fy must be above 0";
                return false;
            }
            recording.fx = k[0], recording.fy = k[1], recording.cx = k[2], recording.cy = k[3];
            recording.hasIntrinsics = true;
            continue;
        }
        int index = 0;
        PalvoRecordedPose pose;
        bool ok = Index(words[0], index);
        if (ok && words.size() == 2 && words[1] == "none")
            pose.kind = PalvoRecordedPose::kNone;
        else if (ok && words.size() == 7)
        {
            for (size_t i = 0; ok && i < 3; ++i)
                ok = Number(words[1 + i], pose.rotation[i]) && Number(words[4 + i], pose.translation[i]);
            pose.kind = PalvoRecordedPose::kPose;
        }
        else
            ok = false;
        if (!ok)
        {
            error = where + "a pose line is 'index rx ry rz tx ty tz' or 'index none' (index 0 to 9999)";
            return false;
        }
        // A "none" line counts as given too, so a second line for that frame is refused whichever
        // form either takes.
        if (index < static_cast<int>(recording.poses.size()) && recording.poses[static_cast<size_t>(index)].kind != PalvoRecordedPose::kNotGiven)
        {
            error = where + "frame " + std::to_string(index) + " is given twice";
            return false;
        }
        // Lines may come in any order. If the first pose line is for frame 5, the list grows to 6
        // entries and 0 to 4 stay kNotGiven until their own lines arrive.
        if (index >= static_cast<int>(recording.poses.size()))
            recording.poses.resize(static_cast<size_t>(index) + 1);
        recording.poses[static_cast<size_t>(index)] = pose;
    }
    if (!recording.hasIntrinsics)
    {
        error = "no 'fx fy cx cy' line";
        return false;
    }
    return true;
}

bool PalvoOpenRecording(const std::string& folder, PalvoRecording& recording, std::string& error)
{
    recording = PalvoRecording();
    recording.folder = folder;
    struct stat info{};
    if (::stat(folder.c_str(), &info) != 0)
    {
        error = errno == ENOENT ? "no such folder" : std::string("cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    if (!S_ISDIR(info.st_mode))
    {
        error = "not a folder";
        return false;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
    {
        error = std::string("cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    while (const dirent* entry = ::readdir(dir))
    {
        const char* name = entry->d_name;
        int index = 0;
        // The length test comes first, so `name + 4` stays inside the string. Other files,
        // poses.txt among them, are passed over.
        if (std::strlen(name) == 8 && std::strcmp(name + 4, ".png") == 0 && Index(std::string(name, 4), index))
        {
            // readdir promises no order, so the list grows to whatever index turns up. With only
            // 0000.png and 0003.png it ends with four entries, 1 and 2 false.
            if (index >= recording.FrameCount())
                recording.present.resize(static_cast<size_t>(index) + 1, false);
            recording.present[static_cast<size_t>(index)] = true;
        }
    }
    ::closedir(dir);
    if (recording.present.empty())
    {
        error = "no frames (0000.png, 0001.png, ...)";
        return false;
    }
    const std::string posesPath = folder + "/poses.txt";
    std::string text;
    const PlatformFileReadResult read = PalvoReadRegularFile(posesPath, kMaxPosesBytes, text);
    // A recording without poses.txt is complete: it opens with hasIntrinsics false and no poses.
    if (read.missing)
        return true;
    std::string reason;
    if (!read.ok)
        reason = "cannot be read (" + read.reason + ")";
    else if (PalvoParseRecordedPoses(text, recording, reason))
        return true;
    error = posesPath + ": " + reason;
    // The parser may have stored the intrinsics and some poses before the line that failed;
    // clearing them leaves no half-read set behind.
    recording.hasIntrinsics = false;
    recording.poses.clear();
    return false;
}
