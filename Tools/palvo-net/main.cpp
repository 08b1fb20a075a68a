// palvo-net peer HOST PORT --script FILE: a client of the networking layer for tests. It joins the
// server with the handshake, then runs the script's lines in order:
//   wait-state N                          until N state messages arrived
//   rpc NAME VIEWID MODE ARG...           a script RPC ("text" a string, 1.5 a float, 7 an int)
//   instantiate GUID COMPONENT X Y Z VIEWID...   a network instantiation (GUID "a,b,c,d")
//   destroy VIEWID                        a network destruction
//   state VIEWID X Y Z                    an initial state of a Transform at (X, Y, Z)
//   quit                                  leave the server and end (exit 0)
// View IDs are "SceneID:N" or "AllocatedID:N". It prints each message it receives, state messages
// decoded as a Transform's (position, rotation, scale), delta-compressed against the last one.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Network/BitStream.h"
#include "Platform/Network/RakPeer.h"
#include "Runtime/Networking/NetworkViewID.h"
#include "Tools/palvo-net/StandIns.h"

namespace
{
// PrintState decodes both state messages: an initial state carries its ten floats bare, an update
// puts a changed bit before each float and leaves out those that did not change.
constexpr uint8_t kStateUpdate = 127;
constexpr uint8_t kInitialState = 128;
constexpr uint8_t kClientInit = 129;
constexpr uint8_t kClientInitRequest = 131;
// The limit for joining the server, and again for each wait-state line, since each WaitUntil call
// starts its own clock.
constexpr int kWaitSeconds = 20;

// The one connection and what has been heard on it. Handle fills it in while packets are pumped;
// WaitUntil's conditions and the script commands read it.
struct Peer
{
    // Created and destroyed by main; this struct does not free it.
    RakNet::RakPeer* peer = nullptr;
    // Known once the connection is accepted; every later send is addressed to it.
    RakNet::SystemAddress server;
    bool joined = false;
    // Set when the connection fails or ends and never cleared, so that a wait gives up at once
    // instead of running out its time.
    bool lost = false;
    // A running total for the whole session, so wait-state 3 after wait-state 2 waits for one more
    // message, not for three.
    int states = 0;
    // The last state of each view: ten floats.
    std::map<std::string, std::vector<float>> lastState;
};

// Splits at the first colon: "SceneID:12" gives the kind "SceneID" and the number 12. Without a
// colon, or with another kind, the result is false and id is left as it was.
bool ParseViewID(const std::string& text, NetworkViewID& id)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    const std::string kind = text.substr(0, colon);
    const unsigned long value = std::strtoul(text.c_str() + colon + 1, nullptr, 10);
    if (kind == "SceneID")
        id = NetworkViewID::Scene(static_cast<uint32_t>(value));
    else if (kind == "AllocatedID")
        id = NetworkViewID::Allocated(static_cast<uint32_t>(value));
    else
        return false;
    return true;
}

// Decodes a state on top of the view's previous one and stores the result for the next update.
// After a state at 1 2 3, an update whose only set bit is the first, with 2.5, prints 2.5 2 3.
void PrintState(Peer& p, RakNet::BitStream& in, uint8_t identifier)
{
    NetworkViewID id;
    if (!id.Read(in))
    {
        std::printf("state without a view ID\n");
        return;
    }
    const std::string name = id.ToString();
    std::vector<float>& values = p.lastState[name];
    // Only a view seen for the first time gets new elements here, so its first update is applied
    // to zeros; later calls keep the stored floats.
    values.resize(10, 0.0f);
    bool ok = true;
    for (float& v : values)
    {
        // An initial state has no changed bits, so this stays true and each float is read.
        bool changed = true;
        if (identifier == kStateUpdate && !in.Read(changed))
            ok = false;
        // After a failed read no further float is taken from the stream: the remaining ones keep
        // their last values and the printed line ends in "(cut)".
        if (ok && changed && !in.Read(v))
            ok = false;
    }
    // A cut state counts for wait-state too; one whose view ID could not be read returned earlier
    // and does not.
    ++p.states;
    std::printf("%s %s at %g %g %g%s\n", identifier == kInitialState ? "initial" : "update", name.c_str(), values[0], values[1], values[2],
                ok ? "" : " (cut)");
}

// Acts on one packet by its identifier byte. It runs inside Pump, so the flags it sets are seen by
// WaitUntil at its next check.
void Handle(Peer& p, const RakNet::Packet& packet)
{
    RakNet::BitStream in(packet.data, packet.length, false);
    uint8_t identifier = 0;
    in.Read(identifier);
    // A timestamped message wraps another: the marker byte, eight bytes of time, then the real
    // identifier. The time is read only to step over it. The script's state command writes the
    // same layout.
    if (identifier == RakNet::kTimestamp)
    {
        uint64_t time = 0;
        in.Read(time);
        in.Read(identifier);
    }
    switch (identifier)
    {
        case RakNet::kConnectionAccepted:
        {
            // Stored before the request goes out, because the Send below takes its target from
            // p.server. The join is complete only when the server answers with kClientInit.
            p.server = packet.systemAddress;
            RakNet::BitStream request;
            request.Write(kClientInitRequest);
            request.Write(static_cast<int32_t>(1));
            p.peer->Send(&request, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0, p.server, false);
            std::printf("connected to %s\n", packet.systemAddress.ToString().c_str());
            return;
        }
        case kClientInit:
        {
            // The first two numbers are read just to reach the third, this peer's own player
            // number.
            int32_t version = 0, serverID = 0, own = 0;
            in.Read(version);
            in.Read(serverID);
            in.Read(own);
            p.joined = true;
            std::printf("joined as player %d\n", own);
            return;
        }
        case kStateUpdate:
        case kInitialState: PrintState(p, in, identifier); return;
        case RakNet::kRemoteProcedureCall:
        {
            // The name follows its one-byte length, so it has at most 255 characters. The
            // arguments after it are neither decoded nor printed.
            uint8_t nameLength = 0;
            std::string name;
            if (in.Read(nameLength))
            {
                name.assign(nameLength, '\0');
                in.Read(name.data(), nameLength);
            }
            std::printf("rpc %s\n", name.c_str());
            return;
        }
        case RakNet::kConnectionAttemptFailed:
        case RakNet::kDisconnectionNotification:
        case RakNet::kConnectionLost:
            std::printf("connection ended (%d)\n", identifier);
            p.lost = true;
            return;
        default: std::printf("message %d of %u bytes\n", identifier, packet.length); return;
    }
}

// Handles every packet that is waiting and returns without blocking. The flush lets a test that
// reads the output through a pipe see the lines while the tool still runs.
void Pump(Peer& p)
{
    while (RakNet::Packet* packet = p.peer->ReceiveIgnoreRPC())
    {
        Handle(p, *packet);
        // Released only after Handle is done, since Handle's stream reads from the packet's data.
        RakNet::RakPeer::DeallocatePacket(packet);
    }
    std::fflush(stdout);
}

// Pumps every 5 ms until the condition holds; false when the connection is lost or the time is up.
// The condition is tested before the loss, so a wait that is met by the same Pump that reports the
// disconnection still succeeds.
template<class Condition>
bool WaitUntil(Peer& p, Condition condition)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kWaitSeconds);
    while (!condition())
    {
        if (p.lost || std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Pump(p);
    }
    return true;
}

// Words, a quoted text kept whole with its quotes.
std::vector<std::string> Split(const std::string& line)
{
    // For example, rpc Say "a b" 7 becomes four words: rpc, Say, "a b" and 7. A line of spaces
    // gives no words, which main skips.
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size())
    {
        while (at < line.size() && line[at] == ' ')
            ++at;
        if (at >= line.size())
            break;
        size_t end = at;
        // A quote counts only at the start of a word. Without a closing quote the word runs to the
        // end of the line.
        if (line[at] == '"')
        {
            end = line.find('"', at + 1);
            end = end == std::string::npos ? line.size() : end + 1;
        }
        else
            while (end < line.size() && line[end] != ' ')
                ++end;
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// Uses the same priority, reliability and ordering channel 0 as the state command, so the script's
// messages reach the server in the order of its lines. The send time goes along as the timestamp.
bool SendRPC(Peer& p, const char* name, const RakNet::BitStream& payload)
{
    const RakNet::RakNetTime now = RakNet::GetTime();
    return p.peer->RPC(name, &payload, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0, p.server, false, &now);
}

// Runs one script line; w must hold at least one word. False means an unknown command, a wrong
// number of words, a malformed ID, a wait that was not met or a send that failed, and main then
// stops the script.
bool RunLine(Peer& p, const std::vector<std::string>& w)
{
    const std::string& command = w[0];
    if (command == "wait-state" && w.size() == 2)
    {
        const int count = std::atoi(w[1].c_str());
        return WaitUntil(p, [&] { return p.states >= count; });
    }
    if (command == "rpc" && w.size() >= 4)
    {
        NetworkViewID id;
        if (!ParseViewID(w[2], id))
            return false;
        RakNet::BitStream payload;
        id.Write(payload);
        // Just three bits are written, so the mode is masked to 0 to 7: 4 stays 4, while 9 would
        // become 1.
        const uint8_t mode = static_cast<uint8_t>(std::atoi(w[3].c_str()) & 7);
        payload.WriteBits(&mode, 3, true);
        for (size_t i = 4; i < w.size(); ++i)
        {
            // The spelling picks the type on the wire: 5 is sent as an integer and 5.0 as a float,
            // so a float argument needs its point even when it is whole. The quotes of a text are
            // stripped before it is encoded.
            const std::string& a = w[i];
            if (a.size() >= 2 && a.front() == '"')
                RakNet::StringCompressor::EncodeString(a.substr(1, a.size() - 2), RakNet::StringCompressor::kMaximumBytes, payload);
            else if (a.find('.') != std::string::npos)
                payload.Write(static_cast<float>(std::atof(a.c_str())));
            else
                payload.Write(static_cast<int32_t>(std::atoi(a.c_str())));
        }
        return SendRPC(p, w[1].c_str(), payload);
    }
    if (command == "instantiate" && w.size() >= 6)
    {
        uint32_t guid[4] = {0, 0, 0, 0};
        // All four words of the GUID must be present; "1,2,3" fills three and fails the line.
        if (std::sscanf(w[1].c_str(), "%u,%u,%u,%u", &guid[0], &guid[1], &guid[2], &guid[3]) != 4)
            return false;
        RakNet::BitStream payload;
        payload.Write(static_cast<int32_t>(0));
        for (uint32_t word : guid)
            payload.Write(word);
        payload.Write(static_cast<uint8_t>(std::atoi(w[2].c_str())));
        for (size_t i = 3; i < 6; ++i)
            payload.Write(static_cast<float>(std::atof(w[i].c_str())));
        // The rotation is not scriptable: 0 0 0 1 is the identity quaternion.
        for (float f : {0.0f, 0.0f, 0.0f, 1.0f})
            payload.Write(f);
        // The number of view IDs precedes them: a line of eight words has two, and one of six
        // words has none.
        payload.Write(static_cast<int32_t>(w.size() - 6));
        for (size_t i = 6; i < w.size(); ++i)
        {
            NetworkViewID id;
            // Nothing has been sent at this point, so a bad ID anywhere in the list drops the
            // whole instantiation.
            if (!ParseViewID(w[i], id))
                return false;
            id.Write(payload);
        }
        return SendRPC(p, "__RPCNetworkInstantiate", payload);
    }
    if (command == "destroy" && w.size() == 2)
    {
        NetworkViewID id;
        if (!ParseViewID(w[1], id))
            return false;
        RakNet::BitStream payload;
        id.Write(payload);
        return SendRPC(p, "__RPCNetworkDestroy", payload);
    }
    if (command == "state" && w.size() == 5)
    {
        NetworkViewID id;
        if (!ParseViewID(w[1], id))
            return false;
        // Built as a timestamp, the identifier, the view ID and ten floats, the same form Handle
        // and PrintState take apart.
        RakNet::BitStream message;
        message.Write(static_cast<uint8_t>(RakNet::kTimestamp));
        message.Write(static_cast<uint64_t>(RakNet::GetTime()));
        message.Write(kInitialState);
        id.Write(message);
        for (size_t i = 2; i < 5; ++i)
            message.Write(static_cast<float>(std::atof(w[i].c_str())));
        // Completes the ten floats after the position: the identity rotation 0 0 0 1 and the scale
        // 1 1 1.
        for (float f : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f})
            message.Write(f);
        return p.peer->Send(&message, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0, p.server, false);
    }
    // Reached by unknown commands and also by known ones whose word count matches no branch.
    return false;
}

const char kUsage[] =
    "usage: palvo-net peer HOST PORT --script FILE\n"
    "Joins the server at HOST:PORT as a player and runs FILE's lines (wait-state N, rpc, instantiate,\n"
    "destroy, state, quit), printing every message it receives.\n"
    "       palvo-net master|facilitator|proxy|tester --for SECONDS [--port N] [options]\n"
    "Runs a loopback stand-in of that service for SECONDS (port 0: a free one; the default is the\n"
    "service's own), printing what it does. Options: master --redirect HOST:PORT HOST:PORT (201 to\n"
    "each new connection), --motd TEXT (202); proxy --no-ports (relay port 0); tester --blocked\n"
    "(254 to port tests), --nat-type N (108 with N).\n";

// Gives exit code 2, for a wrong command line, so that callers can return it directly; failures
// while running give 1.
int Usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

// A port of 1 to 65535, written as a whole number.
bool ParsePort(const char* text, unsigned short& port)
{
    // strtol sets errno only on an error, so it is cleared first to tell an out-of-range number
    // from a good one. "80x" fails because end stops at the x, and an empty text because end has
    // not moved. port is written only on success.
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < 1 || value > 65535)
        return false;
    port = static_cast<unsigned short>(value);
    return true;
}
bool ParseHostPort(const std::string& text, RakNet::SystemAddress& address)
{
    const size_t colon = text.rfind(':');
    unsigned short port = 0;
    if (colon == std::string::npos || !ParsePort(text.c_str() + colon + 1, port) || !address.SetBinaryAddress(text.substr(0, colon).c_str()))
        return false;
    address.port = port;
    return true;
}

// Reads the options from argv[2] on, then runs the service for the given time on this thread. An
// option that belongs to another service is refused like an unknown one.
int RunStandIn(palvo_net::StandInKind kind, int argc, char** argv)
{
    palvo_net::StandInOptions options;
    options.kind = kind;
    options.port = palvo_net::DefaultStandInPort(kind);
    // Stays negative when --for is missing, which the check after the loop turns into the usage
    // text: the duration is required.
    double seconds = -1.0;
    for (int i = 2; i < argc; ++i)
    {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--for" && hasValue)
        {
            char* end = nullptr;
            seconds = std::strtod(argv[++i], &end);
            // Written as a negated comparison so that "nan", which strtod accepts, is refused as
            // well.
            if (end == argv[i] || *end != '\0' || !(seconds > 0.0))
                return Usage();
        }
        else if (option == "--port" && hasValue)
        {
            const std::string value = argv[++i];
            unsigned short port = 0;
            // 0 is let through separately because ParsePort refuses it; port then keeps its 0,
            // which asks for a free port.
            if (value != "0" && !ParsePort(value.c_str(), port))
                return Usage();
            options.port = port;
        }
        else if (option == "--redirect" && kind == palvo_net::StandInKind::kMaster && i + 2 < argc)
        {
            options.redirect = true;
            if (!ParseHostPort(argv[i + 1], options.redirectMaster) || !ParseHostPort(argv[i + 2], options.redirectFacilitator))
                return Usage();
            // Steps over both addresses; the loop's own increment moves past the option itself.
            i += 2;
        }
        else if (option == "--motd" && kind == palvo_net::StandInKind::kMaster && hasValue)
            options.motd = argv[++i];
        else if (option == "--no-ports" && kind == palvo_net::StandInKind::kProxy)
            options.noPorts = true;
        else if (option == "--blocked" && kind == palvo_net::StandInKind::kTester)
            options.blocked = true;
        else if (option == "--nat-type" && kind == palvo_net::StandInKind::kTester && hasValue)
        {
            char* end = nullptr;
            const long type = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || type < 0 || type > 255)
                return Usage();
            options.natType = static_cast<int>(type);
        }
        else
            return Usage();
    }
    if (seconds <= 0.0)
        return Usage();
    palvo_net::StandIn service(options);
    if (!service.Start())
    {
        std::fprintf(stderr, "palvo-net: cannot listen on 127.0.0.1:%u\n", static_cast<unsigned>(options.port));
        return 1;
    }
    // Prints the port really bound, not the one asked for: with --port 0 this line is how a caller
    // learns it, hence the flush right after.
    std::printf("%s: listening on 127.0.0.1:%u\n", palvo_net::StandInName(kind), static_cast<unsigned>(service.Port()));
    std::fflush(stdout);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until)
    {
        service.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    {
        std::fputs(kUsage, stdout);
        return 0;
    }
    palvo_net::StandInKind kind;
    if (argc >= 2 && palvo_net::ParseStandInKind(argv[1], kind))
        return RunStandIn(kind, argc, argv);
    // The peer form has fixed positions: HOST is argv[2], PORT argv[3] and FILE argv[5].
    if (argc != 6 || std::strcmp(argv[1], "peer") != 0 || std::strcmp(argv[4], "--script") != 0)
        return Usage();
    unsigned short port = 0;
    if (!ParsePort(argv[3], port))
    {
        std::fprintf(stderr, "palvo-net: PORT must be a whole number from 1 to 65535, not '%s'\n", argv[3]);
        return 2;
    }
    // The script is read in full before the peer is created, so an unreadable file ends the run
    // without any network traffic.
    std::ifstream file(argv[5]);
    if (!file)
    {
        std::fprintf(stderr, "palvo-net: cannot read %s\n", argv[5]);
        return 2;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);

    Peer p;
    p.peer = RakNet::RakNetworkFactory::CreateRakPeer();
    // Local port 0 lets the system choose, so several peers can run side by side on the loopback
    // address.
    RakNet::SocketDescriptor descriptor(0, "127.0.0.1");
    int rc = 1;
    if (!p.peer->Startup(1, 1, &descriptor, 1) ||
        !p.peer->Connect(argv[2], port, nullptr, 0, 0, 12, 500, 0))
        std::fprintf(stderr, "palvo-net: cannot connect to %s:%s\n", argv[2], argv[3]);
    else if (!WaitUntil(p, [&] { return p.joined; }))
        std::fprintf(stderr, "palvo-net: the server did not let this peer join\n");
    else
    {
        // Success is assumed from the join on; a failing line sets it back to 1.
        rc = 0;
        for (const std::string& line : lines)
        {
            const std::vector<std::string> words = Split(line);
            if (words.empty())
                continue;
            // Handled here because it ends the loop without an error. Running out of lines has the
            // same effect.
            if (words[0] == "quit")
                break;
            if (!RunLine(p, words))
            {
                std::fprintf(stderr, "palvo-net: line failed: %s\n", line.c_str());
                rc = 1;
                break;
            }
            Pump(p);
        }
        // Whatever is under way still arrives before the goodbye.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        // Also runs after quit or a failed line, so messages that arrive late are still printed.
        while (std::chrono::steady_clock::now() < until)
        {
            Pump(p);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Every path that created the peer comes through here, including a failed connection or join;
    // the peer is shut down before it is destroyed.
    p.peer->Shutdown(500);
    RakNet::RakNetworkFactory::DestroyRakPeer(p.peer);
    std::fflush(stdout);
    return rc;
}
