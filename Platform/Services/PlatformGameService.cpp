/*
 * Parses a line-based text into a fixture, then serves that fixture as a phone-style game service
 * held in memory. Loading goes from the file to its lines, then to the images those lines name;
 * Start takes the result, ranks its boards and makes the service available. Queries lock the state
 * and answer from it at once, while requests with a completion are posted to one shared worker and
 * so finish in the order given. Both sides share the fixture and flags under one mutex, which is
 * released before a completion runs. Stop drops the fixture, so a new Start is needed before
 * anything is available again.
 */
#include "Platform/Services/PlatformGameService.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "Platform/Services/PlatformServiceQueue.h"
#include "Platform/System/PlatformFileRead.h"

namespace
{
// 1 MiB, applied to the fixture file and again to each image it names, not to their sum.
constexpr size_t kMaxFixtureBytes = size_t(1) << 20;

// The names a 'fail' line may use. The methods below look up the same spellings in the failing
// set, so a new request needs its name here, in the usage text of the 'fail' line and in the
// method that checks it.
const char* const kRequests[] = {"authenticate", "friends", "users", "descriptions", "achievements", "progress", "score", "scores", "leaderboard", "reset"};

// Created at the first call and shared by the whole file. Having a single queue is what gives
// completions their order.
PlatformServiceWorker& Worker()
{
    static PlatformServiceWorker worker;
    return worker;
}

// A line as messages echo it: control and non-ASCII bytes escaped, at most 80 characters.
std::string Echo(const std::string& line)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char byte : line)
    {
        // Where char is signed, a byte from 0x80 up is negative; without the cast the range test
        // and the kHex index would go wrong. A tab becomes \x09, and a backslash is doubled so
        // that it can't be mistaken for the start of an escape.
        const unsigned char c = static_cast<unsigned char>(byte);
        if (c < 0x20 || c >= 0x7F || c == '\\')
            out += c == '\\' ? std::string("\\\\") : std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
        else
            out += static_cast<char>(c);
        // Tested after each byte, so a very long line stops early. 77 characters plus the three
        // dots make exactly 80.
        if (out.size() > 80)
            return out.substr(0, 77) + "...";
    }
    return out;
}

// Accepts a whole decimal number within low and high, both included, and leaves out untouched on
// failure. "12x" fails because parsing stops at the x, "abc" because it stops at once.
bool ParseInteger(const std::string& text, int64_t low, int64_t high, int64_t& out)
{
    // strtoll would take a leading plus; the fixture format does not.
    if (text.empty() || text[0] == '+')
        return false;
    // strtoll sets errno on overflow but never clears it, so an old error would refuse a good
    // number. The check matters most for full 64-bit ranges: 9223372036854775808 is clamped to
    // INT64_MAX, which the range test alone would accept.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high)
        return false;
    out = value;
    return true;
}

bool ParsePercent(const std::string& text, double& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod also reads "nan" and "inf". NaN compares false with both bounds and would slip
    // through, so finiteness is tested separately. 0 and 100 themselves pass, 100.5 does not.
    if (*end != '\0' || !std::isfinite(value) || value < 0.0 || value > 100.0)
        return false;
    out = value;
    return true;
}

// The words after the first `skip`, joined by single spaces.
std::string Rest(const std::vector<std::string>& words, size_t skip)
{
    // Stays empty when there are no words past skip, which is how a score without its FORMATTED
    // part is recognised later.
    std::string text;
    for (size_t i = skip; i < words.size(); ++i)
        text += (i > skip ? " " : "") + words[i];
    return text;
}

// The pointer goes into the fixture's vector and is good only until a board is added or the vector
// is replaced. Null means no board has this ID.
GameServiceLeaderboard* FindBoard(GameServiceFixture& fixture, const std::string& id)
{
    for (GameServiceLeaderboard& board : fixture.leaderboards)
        if (board.id == id)
            return &board;
    return nullptr;
}

// Applies one line, already split into words, to the fixture. There must be at least one word. On
// false, why holds the reason without the line number, which the caller adds. Entries are built in
// locals and stored only once the line has passed, so a refused line adds no half-filled entry.
bool ParseLine(const std::vector<std::string>& w, int line, GameServiceFixture& f, bool& sawPlayer, std::string& why)
{
    const std::string& kind = w[0];
    if (kind == "player" || kind == "friend" || kind == "user")
    {
        if (w.size() < 3)
        {
            why = "a player is '" + kind + " ID ALIAS'";
            return false;
        }
        GameServicePlayer player;
        player.id = w[1];
        player.alias = Rest(w, 2);
        player.isFriend = kind == "friend";
        if (kind == "player")
        {
            // The flag belongs to the caller and lasts for the whole text, so the second 'player'
            // line is caught however far it is from the first.
            if (sawPlayer)
            {
                why = "the local player is given twice";
                return false;
            }
            sawPlayer = true;
            // An 'underage' line may come before the 'player' line. The flag it set would be lost
            // when the local player is replaced, so it is carried over first.
            player.underage = f.local.underage;
            f.local = player;
        }
        else
            f.players.push_back(player);
        return true;
    }
    if (kind == "underage")
    {
        if (w.size() != 1)
        {
            why = "'underage' takes nothing after it";
            return false;
        }
        f.local.underage = true;
        return true;
    }
    if (kind == "achievement")
    {
        GameServiceAchievement a;
        int64_t date = 0;
        // The word count is tested first because the parsers index w[2] and w[3].
        if (w.size() < 4 || !ParsePercent(w[2], a.percent) || !ParseInteger(w[3], INT32_MIN, INT32_MAX, date))
        {
            why = "an achievement is 'achievement ID PERCENT DATE [completed] [hidden]' (percent 0 to 100, date in seconds)";
            return false;
        }
        // Flags may come in either order, or not at all. 'completed' is taken as written and is
        // not derived from the percentage here.
        for (size_t i = 4; i < w.size(); ++i)
        {
            if (w[i] == "completed")
                a.completed = true;
            else if (w[i] == "hidden")
                a.hidden = true;
            else
            {
                why = "an achievement's flags are 'completed' and 'hidden'";
                return false;
            }
        }
        a.id = w[1];
        a.lastReported = date;
        f.achievements.push_back(a);
        // One entry implies its section. A bare 'achievements' line turns the section on with no
        // entries, which is a different state from having no section.
        f.achievementsSection = true;
        return true;
    }
    if (kind == "description")
    {
        GameServiceDescription d;
        int64_t points = 0;
        size_t title = 3;
        // The word 'hidden' right after the points is always the flag. 'description a 10 hidden
        // First Win' gives the title "First Win", 'description a 10 hidden' is refused for lack of
        // a title, and a title starting with that word needs it twice.
        if (w.size() >= 4 && w[3] == "hidden")
        {
            d.hidden = true;
            title = 4;
        }
        if (w.size() <= title || !ParseInteger(w[2], 0, INT32_MAX, points))
        {
            why = "a description is 'description ID POINTS [hidden] TITLE'";
            return false;
        }
        d.id = w[1];
        d.points = static_cast<int32_t>(points);
        d.title = Rest(w, title);
        f.descriptions.push_back(d);
        f.descriptionsSection = true;
        return true;
    }
    if (kind == "leaderboard")
    {
        if (w.size() < 3)
        {
            why = "a leaderboard is 'leaderboard ID TITLE'";
            return false;
        }
        // Scores and ranges find their board by ID, so a second board with the same ID could never
        // be reached.
        if (FindBoard(f, w[1]) != nullptr)
        {
            why = "the leaderboard '" + Echo(w[1]) + "' is given twice";
            return false;
        }
        // Starts without scores and with a maximum range of 0; later 'score' and 'max-range' lines
        // fill these in.
        f.leaderboards.push_back(GameServiceLeaderboard{w[1], Rest(w, 2), {}, 0});
        f.leaderboardsSection = true;
        return true;
    }
    if (kind == "score")
    {
        GameServiceScore s;
        if (w.size() < 5 || !ParseInteger(w[3], INT64_MIN, INT64_MAX, s.value) || !ParseInteger(w[4], INT32_MIN, INT32_MAX, s.date))
        {
            why = "a score is 'score BOARD PLAYER VALUE DATE [FORMATTED]'";
            return false;
        }
        // Boards must precede their scores, since lines are applied in one pass. The player ID, in
        // contrast, is not checked against the known players.
        GameServiceLeaderboard* board = FindBoard(f, w[1]);
        if (board == nullptr)
        {
            why = "no leaderboard '" + Echo(w[1]) + "' is given before its score";
            return false;
        }
        s.board = w[1];
        s.player = w[2];
        // Empty when the line has only its five required words; Rank then writes the value in
        // decimal.
        s.formatted = Rest(w, 5);
        board->scores.push_back(s);
        return true;
    }
    if (kind == "sign-in-screen" || kind == "achievements" || kind == "descriptions" || kind == "leaderboards" || kind == "screens")
    {
        if (w.size() != 1)
        {
            why = "'" + kind + "' takes nothing after it";
            return false;
        }
        if (kind == "sign-in-screen")
            f.signInScreen = true;
        else if (kind == "achievements")
            f.achievementsSection = true;
        else if (kind == "descriptions")
            f.descriptionsSection = true;
        else if (kind == "leaderboards")
            f.leaderboardsSection = true;
        else
            f.screensSection = true;
        return true;
    }
    // The last 'api' line wins; without one the fixture keeps the players generation.
    if (kind == "api")
    {
        if (w.size() != 2 || (w[1] != "players" && w[1] != "identifiers"))
        {
            why = "the generation is 'api players' or 'api identifiers'";
            return false;
        }
        f.identifierAPI = w[1] == "identifiers";
        return true;
    }
    if (kind == "photo" || kind == "description-image")
    {
        if (w.size() < 3)
        {
            why = "an image is '" + kind + " ID FILE'";
            return false;
        }
        // Only the path is noted here, and ReadGameServiceImages fetches the bytes later. The line
        // number is kept so that an unreadable file can still be reported against the line that
        // named it. A later line for the same ID replaces the earlier one.
        GameServiceImage image;
        image.path = Rest(w, 2);
        image.line = line;
        (kind == "photo" ? f.photos : f.descriptionImages)[w[1]] = image;
        return true;
    }
    if (kind == "failing-photo")
    {
        if (w.size() != 2)
        {
            why = "a failing photo is 'failing-photo ID'";
            return false;
        }
        // Shares the photo map, so 'photo' and 'failing-photo' for one ID override each other and
        // the later line wins.
        GameServiceImage image;
        image.fails = true;
        image.line = line;
        f.photos[w[1]] = image;
        return true;
    }
    if (kind == "achieved" || kind == "unachieved")
    {
        // Description IDs may repeat. The loop doesn't stop at a match, so the text goes to the
        // latest description with this ID. The size test inside it guards w[1] on a line that
        // holds only the keyword.
        GameServiceDescription* d = nullptr;
        for (GameServiceDescription& each : f.descriptions)
            if (w.size() >= 2 && each.id == w[1])
                d = &each;
        if (w.size() < 3 || d == nullptr)
        {
            why = "a description's text is '" + kind + " ID TEXT', after its 'description' line";
            return false;
        }
        (kind == "achieved" ? d->achievedDescription : d->unachievedDescription) = Rest(w, 2);
        return true;
    }
    if (kind == "max-range")
    {
        int64_t range = 0;
        // A wrong word count is treated like an unknown board, so one message covers both and w[2]
        // is read only when it exists.
        GameServiceLeaderboard* board = w.size() == 3 ? FindBoard(f, w[1]) : nullptr;
        if (board == nullptr || !ParseInteger(w[2], 0, UINT32_MAX, range))
        {
            why = "a maximum range is 'max-range BOARD N' (0 to 4294967295), after its 'leaderboard' line";
            return false;
        }
        board->maxRange = static_cast<uint32_t>(range);
        return true;
    }
    if (kind == "now")
    {
        // ParseInteger writes straight into the fixture, which works because it leaves its target
        // alone on failure.
        if (w.size() != 2 || !ParseInteger(w[1], INT32_MIN, INT32_MAX, f.now))
        {
            why = "the time is 'now SECONDS' (since 1970-01-01 UTC)";
            return false;
        }
        return true;
    }
    if (kind == "fail")
    {
        // A misspelt request is refused here; accepted, it would sit in the set and make nothing
        // fail.
        if (w.size() < 2 || std::find(std::begin(kRequests), std::end(kRequests), w[1]) == std::end(kRequests))
        {
            why = "a failing request is 'fail authenticate|friends|users|descriptions|achievements|progress|score|scores|leaderboard|reset [TEXT]'";
            return false;
        }
        f.failing.insert(w[1]);
        // Without a text, GameServiceFailureText falls back to its general sentence. Repeating the
        // request with a new text replaces the old one.
        if (w.size() > 2)
            f.failureTexts[w[1]] = Rest(w, 2);
        return true;
    }
    why = "unknown line";
    return false;
}
}

bool ParseGameServiceFixture(const std::string& text, GameServiceFixture& fixture, std::string& error)
{
    // Start from defaults so that nothing of an earlier fixture survives. After a failure it holds
    // what the lines before the bad one set, so use it only when the result is true.
    fixture = GameServiceFixture();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    bool sawPlayer = false;
    while (std::getline(lines, line))
    {
        // Counted before blank lines and comments are skipped, so that the number matches what an
        // editor shows.
        ++number;
        // Files with CRLF endings leave a carriage return here. The word split would skip it as
        // space, but an error message would echo it as \x0d.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        // Only a line whose first word starts with # is a comment, indented or not. Further along
        // it is ordinary text: 'player p1 #one' has the alias "#one".
        if (w.empty() || w[0][0] == '#')
            continue;
        std::string why;
        if (!ParseLine(w, number, fixture, sawPlayer, why))
        {
            error = "line " + std::to_string(number) + " '" + Echo(line) + "': " + why;
            return false;
        }
    }
    if (!sawPlayer)
    {
        error = "no 'player ID ALIAS' line: the service has no local player";
        return false;
    }
    return true;
}

bool LoadGameServiceFixture(const std::string& path, GameServiceFixture& fixture, std::string& error)
{
    std::string text;
    const PlatformFileReadResult read = PalvoReadRegularFile(path, kMaxFixtureBytes, text);
    if (!read.ok)
    {
        error = "cannot read the game-service fixture '" + path + "': " + read.reason;
        return false;
    }
    // 'data/game.txt' gives 'data' and a bare 'game.txt' gives '.'. For '/game.txt' the folder is
    // empty, and the slash added when joining image paths still makes it the root.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    // Parsing must come first, because it fills in the image paths that the second step reads.
    // Either one's error gets the file's path in front.
    if (!ParseGameServiceFixture(text, fixture, error) || !ReadGameServiceImages(fixture, folder, error))
    {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool ReadGameServiceImages(GameServiceFixture& fixture, const std::string& folder, std::string& error)
{
    for (auto* images : {&fixture.photos, &fixture.descriptionImages})
    {
        for (auto& [id, image] : *images)
        {
            // A failing photo has no path, so trying to read it would refuse the whole fixture.
            if (image.fails)
                continue;
            // An absolute path is used as it stands; the others are taken from the folder.
            const std::string file = !image.path.empty() && image.path[0] == '/' ? image.path : folder + "/" + image.path;
            std::string bytes;
            const PlatformFileReadResult read = PalvoReadRegularFile(file, kMaxFixtureBytes, bytes);
            if (!read.ok)
            {
                error = "line " + std::to_string(image.line) + ": cannot read the image '" + file + "': " + read.reason;
                return false;
            }
            image.bytes.assign(bytes.begin(), bytes.end());
        }
    }
    return true;
}

// Looks only at the texts, not at whether the request is set to fail; ask Failing for that.
std::string GameServiceFailureText(const GameServiceFixture& fixture, const std::string& request)
{
    const auto found = fixture.failureTexts.find(request);
    return found != fixture.failureTexts.end() ? found->second : std::string("The requested operation could not be completed.");
}

PlatformGameService& PlatformGameService::Shared()
{
    static PlatformGameService service;
    return service;
}

void PlatformGameService::Start(const GameServiceFixture& fixture)
{
    // Must come before the lock: Stop takes the same mutex, which a thread can't lock twice.
    Stop();
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Fixture = fixture;
    // Boards are ranked once here and again after each reported score, so Scores can hand them out
    // without sorting.
    for (GameServiceLeaderboard& board : m_Fixture.leaderboards)
        Rank(board);
    m_Available = true;
}

void PlatformGameService::Stop()
{
    // The worker is stopped before the lock is taken, because its queued tasks need that lock to
    // finish; holding it here would leave both sides waiting. Those tasks therefore still see the
    // old fixture.
    Worker().Stop();
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Available = false;
    m_Authenticated = false;
    m_CompletionBanner = false;
    m_Fixture = GameServiceFixture();
    m_Screens.clear();
}

void PlatformGameService::WaitIdle()
{
    Worker().WaitIdle();
}

bool PlatformGameService::Available() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Available;
}

bool PlatformGameService::Authenticated() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Available && m_Authenticated;
}

GameServicePlayer PlatformGameService::LocalPlayer() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Fixture.local;
}

// A full copy, so the caller can read it without the lock; later changes in the service don't show
// in it.
GameServiceFixture PlatformGameService::Snapshot() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Fixture;
}

bool PlatformGameService::SignIn()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Decided afresh at each call: a failing request also ends an earlier sign-in.
    m_Authenticated = m_Available && m_Fixture.failing.count("authenticate") == 0;
    return m_Authenticated;
}

void PlatformGameService::SignOut()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Authenticated = false;
}

void PlatformGameService::Post(std::function<void()> task)
{
    Worker().Post(std::move(task));
}

// The name becomes a std::string for the lookup, so it must not be null. A name that is not in the
// set simply answers false.
bool PlatformGameService::Failing(const char* request) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Fixture.failing.count(request) != 0;
}

void PlatformGameService::Authenticate(std::function<void(bool)> done)
{
    Worker().Post([this, done = std::move(done)] {
        bool signedIn;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            // Checked when the task runs, not when it was posted, so the state at that moment
            // decides.
            m_Authenticated = m_Available && m_Fixture.failing.count("authenticate") == 0;
            signedIn = m_Authenticated;
        }
        // Called after the lock is released, since the completion may ask the service something
        // and would otherwise block on a mutex its own thread holds. The other requests follow the
        // same pattern.
        done(signedIn);
    });
}

std::vector<GameServicePlayer> PlatformGameService::Friends() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::vector<GameServicePlayer> friends;
    // A failing request and a player without friends both give an empty list; Failing("friends")
    // tells them apart.
    if (m_Fixture.failing.count("friends") != 0)
        return friends;
    for (const GameServicePlayer& player : m_Fixture.players)
        if (player.isFriend)
            friends.push_back(player);
    return friends;
}

std::vector<GameServicePlayer> PlatformGameService::Players(const std::vector<std::string>& ids) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::vector<GameServicePlayer> found;
    if (m_Fixture.failing.count("users") != 0)
        return found;
    // Walks the IDs, not the players, which keeps the order asked. Asking for p2, x, p2 with x
    // unknown gives p2 twice. The local player is tried first, as it is not in the players list.
    for (const std::string& id : ids)
    {
        if (id == m_Fixture.local.id)
        {
            found.push_back(m_Fixture.local);
            continue;
        }
        for (const GameServicePlayer& player : m_Fixture.players)
        {
            if (player.id == id)
            {
                found.push_back(player);
                break;
            }
        }
    }
    return found;
}

bool PlatformGameService::Descriptions(std::vector<GameServiceDescription>& out) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Cleared before the failure check, so a caller reusing its vector never sees old entries
    // after false.
    out.clear();
    if (m_Fixture.failing.count("descriptions") != 0)
        return false;
    out = m_Fixture.descriptions;
    return true;
}

bool PlatformGameService::Achievements(std::vector<GameServiceAchievement>& out) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    out.clear();
    if (m_Fixture.failing.count("achievements") != 0)
        return false;
    out = m_Fixture.achievements;
    return true;
}

void PlatformGameService::ReportProgress(const std::string& id, double percent, bool showsBanner, std::function<void(bool)> done)
{
    Worker().Post([this, id, percent, showsBanner, done = std::move(done)] {
        bool reported = false;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            auto it = std::find_if(m_Fixture.achievements.begin(), m_Fixture.achievements.end(),
                                   [&](const GameServiceAchievement& a) { return a.id == id; });
            // Take the iterator insert returns: adding an entry may move the vector's storage and
            // leave the old one dangling.
            if (it == m_Fixture.achievements.end())
                it = m_Fixture.achievements.insert(m_Fixture.achievements.end(), GameServiceAchievement{id, 0.0, false, false, 0});
            if (m_Authenticated && m_Fixture.failing.count("progress") == 0)
            {
                // Reports of 60 and then 40 leave 60. Values over 100 are kept as given, and
                // completion starts at exactly 100.
                it->percent = std::max(it->percent, percent);
                it->completed = it->percent >= 100.0;
                it->showsBanner = showsBanner;
                reported = true;
            }
        }
        done(reported);
    });
}

void PlatformGameService::ReportScore(const std::string& board, int64_t value, std::function<void(bool)> done)
{
    Worker().Post([this, board, value, done = std::move(done)] {
        bool reported = false;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (m_Authenticated && m_Fixture.failing.count("score") == 0)
            {
                GameServiceLeaderboard* target = FindBoard(m_Fixture, board);
                // An unknown board is created with its ID as title. The pointer is taken after the
                // insertion, as growing the vector may move the boards.
                if (target == nullptr)
                {
                    m_Fixture.leaderboards.push_back(GameServiceLeaderboard{board, board, {}, 0});
                    target = &m_Fixture.leaderboards.back();
                }
                GameServiceScore score;
                score.board = board;
                score.player = m_Fixture.local.id;
                score.value = value;
                // Each report adds a score; earlier ones by the same player stay on the board.
                // Appending at the end puts a new score behind older ones of equal value once Rank
                // has sorted.
                target->scores.push_back(score);
                Rank(*target);
                reported = true;
            }
        }
        done(reported);
    });
}

// Unlike Descriptions and Achievements, this leaves out as it was when the answer is false.
bool PlatformGameService::Scores(const std::string& board, GameServiceLeaderboard& out) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Fixture.failing.count("scores") != 0)
        return false;
    for (const GameServiceLeaderboard& b : m_Fixture.leaderboards)
    {
        if (b.id == board)
        {
            out = b;
            return true;
        }
    }
    return false;
}

void PlatformGameService::ResetAchievements(std::function<void(bool)> done)
{
    Worker().Post([this, done = std::move(done)] {
        bool reset = false;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (m_Fixture.failing.count("reset") == 0)
            {
                // The entries stay in the list; their hidden flag, date and banner setting are not
                // touched.
                for (GameServiceAchievement& a : m_Fixture.achievements)
                {
                    a.percent = 0.0;
                    a.completed = false;
                }
                reset = true;
            }
        }
        done(reset);
    });
}

void PlatformGameService::FinishLeaderboardLoad(bool loaded, std::function<void(bool)> done)
{
    // Reads no service state. The queue's only role is to deliver the result on the worker, after
    // the completions posted before it.
    Worker().Post([loaded, done = std::move(done)] { done(loaded); });
}

void PlatformGameService::Finish(std::function<void()> done)
{
    Worker().Post(std::move(done));
}

void PlatformGameService::ShowScreen(const std::string& screen)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Kept in the order shown, repeats included, until Stop clears the list.
    m_Screens.push_back(screen);
}

std::vector<std::string> PlatformGameService::ShownScreens() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Screens;
}

void PlatformGameService::SetShowsCompletionBanner(bool show)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // One setting for the whole service, separate from the banner flag stored with each
    // achievement.
    m_CompletionBanner = show;
}

bool PlatformGameService::ShowsCompletionBanner() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_CompletionBanner;
}

// Highest value first; equal values keep their order.
void PlatformGameService::Rank(GameServiceLeaderboard& board) const
{
    // Takes no lock itself, so the caller must hold m_Lock. A plain sort could shuffle equal
    // values from one ranking to the next.
    std::stable_sort(board.scores.begin(), board.scores.end(), [](const GameServiceScore& a, const GameServiceScore& b) { return a.value > b.value; });
    for (size_t i = 0; i < board.scores.size(); ++i)
    {
        // Ranks are positions, so ties don't share one: 90, 90, 70 get 1, 2, 3.
        board.scores[i].rank = static_cast<int32_t>(i + 1);
        // Text given by the fixture is kept; only a missing one is filled in.
        if (board.scores[i].formatted.empty())
            board.scores[i].formatted = std::to_string(board.scores[i].value);
    }
}
