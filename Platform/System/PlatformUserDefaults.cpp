/*
 * Keeps typed preferences in a map that is filled from the file on first use and written back only
 * by Synchronize. The store's state is guarded by m_Lock, which is not recursive: the helpers
 * ending in Locked expect it to be held, and code that holds it must not call a member that takes
 * it. Three flags steer the work: m_Loaded stops a second read, m_Dirty marks changes not yet
 * saved, and m_Damaged marks a file to be moved aside before the next write. The free functions at
 * the end go through the one shared store.
 */
#include "Platform/System/PlatformUserDefaults.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Folders/PlatformFolders.h"
#include "Platform/System/PlatformFileRead.h"
#include "Platform/System/PlatformSystem.h"

namespace
{
const char kHeader[] = "PalvoPreferences 1\n";
// Preferences are small settings; a store that grew past this is not read, nor written.
constexpr size_t kMaxPreferencesFileBytes = size_t(16) << 20;
const char kIntegerCodes[] = "cCiIsSlLqQ";

bool IsIntegerCode(char c)
{
    // strchr also finds the terminator of the list, so a zero byte has to be ruled out first.
    return c != '\0' && std::strchr(kIntegerCodes, c) != nullptr;
}

// Reads "<n>:<bytes>" at pos.
bool ReadCounted(const std::string& text, size_t& pos, std::string& out)
{
    size_t n = 0;
    size_t digits = 0;
    // At most ten digits are taken, which bounds the number; an eleventh digit then fails the test
    // for the colon. For "3:abc" n is 3 and pos ends just after the c.
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 10)
    {
        n = n * 10 + static_cast<size_t>(text[pos++] - '0');
        ++digits;
    }
    if (digits == 0 || pos >= text.size() || text[pos] != ':')
        return false;
    ++pos;
    // Compared with what remains rather than as pos + n, so a huge count cannot wrap around and
    // pass. The bytes themselves are not inspected: a space, newline or colon inside them is plain
    // content.
    if (n > text.size() - pos)
        return false;
    out.assign(text, pos, n);
    pos += n;
    return true;
}

bool Expect(const std::string& text, size_t& pos, char c)
{
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

// Takes the characters up to a space, a newline or the end of the text, and leaves that separator
// for Expect to check. The result may be empty.
std::string Word(const std::string& text, size_t& pos)
{
    const size_t start = pos;
    while (pos < text.size() && text[pos] != ' ' && text[pos] != '\n')
        ++pos;
    return text.substr(start, pos - start);
}

void AppendCounted(std::string& out, const std::string& bytes)
{
    out += std::to_string(bytes.size());
    out += ':';
    out += bytes;
}

bool MakeParentFolders(const std::string& path)
{
    // Starting at index 1 skips the root slash: for "/a/b/c" the folders "/a" and "/a/b" are made,
    // and the last part is left alone as the file name. A folder that already exists is fine, and
    // new ones are open to their owner only.
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1))
    {
        const std::string part = path.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size())
    {
        // write may take only part of the text, so each round passes on the rest; an interrupted
        // call is simply repeated.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes beside the file, flushes, then renames over it, so readers see the old or the new.
bool WriteAtomically(const std::string& path, const std::string& text)
{
    if (!MakeParentFolders(path))
        return false;
    // The temporary file lies in the same folder because rename can only replace a file within one
    // file system. mkstemp puts a unique ending in place of the six X characters, so two writers
    // do not share a file.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    // close comes first in the expression so that the descriptor is released even when writing
    // failed; its own error counts too, as it can report a failed write.
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
    {
        ::unlink(temporary.c_str());
        return false;
    }
    // Flushing the folder makes the rename itself last through a power loss. Its failure is not
    // reported, since the new file is already in place by then.
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos)
    {
        const int dir = ::open(slash == 0 ? "/" : path.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY);
        if (dir >= 0)
        {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return true;
}
}

PlatformDefaultsValue PlatformDefaultsValue::String(const std::string& text)
{
    PlatformDefaultsValue v;
    v.kind = kString;
    v.text = text;
    return v;
}

PlatformDefaultsValue PlatformDefaultsValue::Integer(int64_t value, char typeCode)
{
    PlatformDefaultsValue v;
    v.kind = kInteger;
    v.integer = value;
    // An unknown code becomes 'q', because Parse rejects the whole file over one code it does not
    // know.
    v.typeCode = IsIntegerCode(typeCode) ? typeCode : 'q';
    return v;
}

PlatformDefaultsValue PlatformDefaultsValue::Real(double value, char typeCode)
{
    PlatformDefaultsValue v;
    v.kind = kReal;
    v.real = value;
    v.typeCode = typeCode == 'f' ? 'f' : 'd';
    return v;
}

PlatformUserDefaults& PlatformUserDefaults::Standard()
{
    static PlatformUserDefaults defaults;
    return defaults;
}

std::string PlatformUserDefaults::Serialize(const std::map<std::string, PlatformDefaultsValue>& values)
{
    std::string out = kHeader;
    // The map is ordered by key, so equal contents give the same text each time. The key "level"
    // with the integer 42 and code 'q' becomes "int q 5:level 42".
    for (const auto& [key, value] : values)
    {
        char number[64];
        switch (value.kind)
        {
            case PlatformDefaultsValue::kString:
                out += "str ";
                AppendCounted(out, key);
                out += ' ';
                AppendCounted(out, value.text);
                break;
            case PlatformDefaultsValue::kInteger:
                out += "int ";
                out += value.typeCode;
                out += ' ';
                AppendCounted(out, key);
                std::snprintf(number, sizeof(number), " %lld", static_cast<long long>(value.integer));
                out += number;
                break;
            case PlatformDefaultsValue::kReal:
                out += "real ";
                out += value.typeCode;
                out += ' ';
                AppendCounted(out, key);
                // Seventeen significant digits are enough for a double to read back as exactly the
                // same value.
                std::snprintf(number, sizeof(number), " %.17g", value.real);
                out += number;
                break;
            // This continue belongs to the for loop, so an empty value leaves no line at all, not
            // even the newline below.
            case PlatformDefaultsValue::kNone: continue;
        }
        out += '\n';
    }
    out += "end\n";
    return out;
}

// Reads line by line into a local map and hands it over only at the end mark, so a damaged text
// leaves the caller's map empty rather than half filled.
bool PlatformUserDefaults::Parse(const std::string& text, std::map<std::string, PlatformDefaultsValue>& values)
{
    values.clear();
    const size_t headerLength = sizeof(kHeader) - 1;
    if (text.compare(0, headerLength, kHeader) != 0)
        return false;
    size_t pos = headerLength;
    std::map<std::string, PlatformDefaultsValue> read;
    while (pos < text.size())
    {
        const std::string kind = Word(text, pos);
        if (kind == "end")
        {
            // Nothing may follow the end mark but its newline.
            if (!Expect(text, pos, '\n') || pos != text.size())
                return false;
            values.swap(read);
            return true;
        }
        if (!Expect(text, pos, ' '))
            return false;
        std::string key;
        PlatformDefaultsValue value;
        if (kind == "str")
        {
            value.kind = PlatformDefaultsValue::kString;
            if (!ReadCounted(text, pos, key) || !Expect(text, pos, ' ') || !ReadCounted(text, pos, value.text))
                return false;
        }
        else if (kind == "int" || kind == "real")
        {
            if (pos >= text.size())
                return false;
            // The code is one raw character, checked further down once it is known whether an
            // integer or a floating-point number is meant.
            value.typeCode = text[pos++];
            if (!Expect(text, pos, ' ') || !ReadCounted(text, pos, key) || !Expect(text, pos, ' '))
                return false;
            const std::string number = Word(text, pos);
            if (number.empty())
                return false;
            char* end = nullptr;
            // strtoll and strtod report a number out of range through errno but do not clear it on
            // success, so an older error would otherwise be taken for theirs.
            errno = 0;
            if (kind == "int")
            {
                if (!IsIntegerCode(value.typeCode))
                    return false;
                value.kind = PlatformDefaultsValue::kInteger;
                value.integer = std::strtoll(number.c_str(), &end, 10);
            }
            else
            {
                if (value.typeCode != 'f' && value.typeCode != 'd')
                    return false;
                value.kind = PlatformDefaultsValue::kReal;
                value.real = std::strtod(number.c_str(), &end);
                // A tiny number written out reads back as itself with a range warning: it is kept.
                if (errno == ERANGE && std::isfinite(value.real))
                    errno = 0;
            }
            // The whole word has to be used up: "42x" stops at the x and is refused, and so is an
            // integer too large for 64 bits.
            if (errno != 0 || end == nullptr || *end != '\0')
                return false;
        }
        else
            return false;
        if (!Expect(text, pos, '\n'))
            return false;
        // If a key occurs twice, the later line wins.
        read[key] = value;
    }
    return false;  // no end mark: cut short
}

std::string PlatformUserDefaults::FilePath()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // The path may not have been chosen yet. The answer is still empty when there is no
    // configuration folder.
    ChooseDefaultPathLocked();
    return m_Path;
}

void PlatformUserDefaults::SetFilePath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Changes not yet written to the old file are dropped here. An empty path makes the default
    // one be chosen again on next use.
    m_Path = path;
    m_Values.clear();
    m_Loaded = false;
    m_Dirty = false;
    m_Damaged = false;
}

void PlatformUserDefaults::ChooseDefaultPathLocked()
{
    if (!m_Path.empty())
        return;
    const std::string config = PalvoGetConfigPath();
    if (!config.empty())
        m_Path = config + "/Preferences/player.prefs";
}

void PlatformUserDefaults::LoadLocked()
{
    if (m_Loaded)
        return;
    // Set before anything can fail, so a file that cannot be read is tried and reported once, not
    // on each access.
    m_Loaded = true;
    ChooseDefaultPathLocked();
    // Without a path the store still works in memory, starting empty.
    if (m_Path.empty())
        return;
    std::string text;
    const PlatformFileReadResult read = PalvoReadRegularFile(m_Path, kMaxPreferencesFileBytes, text);
    if (!read.ok)
    {
        // A file that does not exist is the normal first start: no message, and nothing to keep
        // aside.
        if (read.missing)
            return;
        // Whatever is there is kept aside, not written over, when the store is next written.
        m_Damaged = true;
        std::fprintf(stderr, "palvo: cannot read the preferences file '%s': %s; starting with empty preferences\n", m_Path.c_str(),
                     read.reason.c_str());
        return;
    }
    std::map<std::string, PlatformDefaultsValue> values;
    if (!Parse(text, values))
    {
        m_Damaged = true;
        std::fprintf(stderr, "palvo: the preferences file '%s' is damaged; starting with empty preferences\n", m_Path.c_str());
        return;
    }
    m_Values.swap(values);
}

PlatformDefaultsValue PlatformUserDefaults::ValueForKey(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    LoadLocked();
    auto it = m_Values.find(key);
    // Returned by value, so the caller's copy stays valid after the lock is released and the map
    // changes.
    return it != m_Values.end() ? it->second : PlatformDefaultsValue();
}

void PlatformUserDefaults::SetValue(const std::string& key, const PlatformDefaultsValue& value)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // The file has to be read before the change: a later load would swap the map and lose the new
    // value, and saving without it would drop the other stored keys.
    LoadLocked();
    // An empty kind means removal, which keeps such entries out of the map.
    if (value.kind == PlatformDefaultsValue::kNone)
        m_Values.erase(key);
    else
        m_Values[key] = value;
    m_Dirty = true;
}

void PlatformUserDefaults::RemoveValue(const std::string& key)
{
    // Takes no lock itself, because SetValue does and locking twice would hang.
    SetValue(key, PlatformDefaultsValue());
}

bool PlatformUserDefaults::Synchronize()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    LoadLocked();
    // With nothing changed the file is not touched, so a damaged one also stays in place until
    // there is something to write.
    if (!m_Dirty)
        return true;
    // There are changes but no place for them; they stay in memory and still count as unsaved.
    if (m_Path.empty())
        return false;
    if (m_Damaged)
    {
        // The damaged file is kept aside rather than written over.
        const std::string aside = m_Path + ".damaged";
        // ENOENT means that the file has gone in the meantime, so there is nothing left to keep.
        if (::rename(m_Path.c_str(), aside.c_str()) == 0 || errno == ENOENT)
            m_Damaged = false;
    }
    const std::string text = Serialize(m_Values);
    // Measured on the finished text, since LoadLocked would refuse a larger file on the next
    // start.
    if (text.size() > kMaxPreferencesFileBytes)
    {
        std::fprintf(stderr, "palvo: the preferences are not written to '%s': they take %zu bytes, more than the limit of %s\n",
                     m_Path.c_str(), text.size(), PalvoDescribeByteLimit(kMaxPreferencesFileBytes).c_str());
        return false;
    }
    if (!WriteAtomically(m_Path, text))
        return false;
    // Cleared only after a complete write, so a failed one is tried again at the next call.
    m_Dirty = false;
    return true;
}

std::string PalvoGetPreferenceString(const std::string& key, const std::string& defaultValue)
{
    const PlatformDefaultsValue value = PlatformUserDefaults::Standard().ValueForKey(key);
    return value.kind == PlatformDefaultsValue::kString ? value.text : defaultValue;
}

bool PalvoSetPreferenceString(const std::string& key, const std::string& value)
{
    // Changes the value in memory only; it reaches the file with the next Synchronize.
    PlatformUserDefaults::Standard().SetValue(key, PlatformDefaultsValue::String(value));
    return true;
}

void PalvoDeletePreference(const std::string& key)
{
    PlatformUserDefaults::Standard().RemoveValue(key);
}
