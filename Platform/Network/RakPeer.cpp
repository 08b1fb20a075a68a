/*
 * Runs a message peer on top of ENet: the owner's calls queue commands, a network thread or the
 * owner itself carries them out in turns, and arrivals come back through a packet queue. `turn`
 * guards the ENet host, `lock` the connections and queues; code needing both takes `turn` first.
 * After ENet connects, a hello and a welcome have to pass before a connection counts as
 * established. Sending, connecting and pinging fail until Startup has succeeded, and Shutdown
 * joins the thread before it touches the host. The owner gives each packet it received back
 * through DeallocatePacket.
 */
#include "Platform/Network/RakPeer.h"

#include <enet/enet.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

#include "Platform/Library/PlatformLibrary.h"
#include "Platform/Network/BitStream.h"
#include "Platform/Network/PluginInterface.h"

namespace RakNet
{
namespace
{
// ENet is opened with the first peer that starts: runs without the network never load it.
#define PALVO_ENET_FUNCTIONS(X)                                                                                                             \
    X(initialize) X(host_create) X(host_destroy) X(host_connect) X(host_service) X(host_flush) X(packet_create) X(packet_destroy)       \
    X(peer_send) X(peer_timeout) X(peer_reset) X(peer_disconnect) X(address_set_host_ip) X(address_set_host) X(socket_send)

// One pointer for each name in the list above, its type taken from ENet's own header. They are
// null until the library is bound, so a further ENet call needs an entry in the list and must not
// be made before OpenEnet succeeded.
struct EnetFunctions
{
// For host_flush this gives `decltype(&::enet_host_flush) host_flush = nullptr;`.
#define PALVO_ENET_DECLARE(name) decltype(&::enet_##name) name = nullptr;
    PALVO_ENET_FUNCTIONS(PALVO_ENET_DECLARE)
#undef PALVO_ENET_DECLARE
};

// Shared by all peers of the process and filled once, not per peer.
EnetFunctions s_Enet;

bool BindEnet(const PlatformLibrary& library, std::string& error)
{
    bool ok = true;
// `ok &&` stops at the first name that cannot be bound: no later Bind is called, and
// enet_initialize runs only with the full set of pointers.
#define PALVO_ENET_BIND(name) ok = ok && library.Bind(s_Enet.name, "enet_" #name, error);
    PALVO_ENET_FUNCTIONS(PALVO_ENET_BIND)
#undef PALVO_ENET_BIND
    if (ok && s_Enet.initialize() != 0)
    {
        error = "the transport library could not be initialised";
        return false;
    }
    return ok;
}

bool OpenEnet()
{
    // Made at the first call, once even if several threads arrive together, and kept until the
    // program exits, so a peer can stop and start again without losing the functions.
    static PlatformLibrary library("libenet.so.7");
    std::string error;
    if (library.Open(error, &BindEnet))
        return true;
    static std::once_flag said;
    // Said once per process; later attempts fail quietly and Startup returns false for each.
    std::call_once(said, [&] { std::fprintf(stderr, "network layer: %s\n", error.c_str()); });
    return false;
}

// ENet channels: ordered traffic on 0, plain reliable traffic on 1, the peers' hello on 2.
constexpr enet_uint8 kOrderedChannel = 0;
// ENet keeps order within a channel: a lost packet here holds back what follows on this channel,
// but not the ordered traffic on 0.
constexpr enet_uint8 kReliableChannel = 1;
// What arrives here goes to HandleControl and is not handed to the owner.
constexpr enet_uint8 kControlChannel = 2;
constexpr size_t kChannelCount = 3;
// Room beyond the maximum for the connections that are refused with a reason.
constexpr size_t kRefusalSlots = 4;
// Packets that arrive before the hello is answered wait, up to this many.
constexpr size_t kMaximumHeldPackets = 1024;
// An incoming connection that does not say hello within this time is dropped.
constexpr RakNetTime kHelloTime = 10000;
// Milliseconds without an answer before an established connection is given up. SetTimeoutTime with
// the unassigned address replaces it.
constexpr RakNetTime kDefaultTimeout = 10000;
// A hello with another version is dropped by resetting the connection, without a reason being
// sent.
constexpr uint8_t kHelloVersion = 1;
// How long the thread waits for the next send of a burst before it sleeps.
constexpr std::chrono::microseconds kBurstGap{20};
// Packets handed to the owner in one go at most, while more arrive.
constexpr size_t kHandOverBatch = 16;

// The first byte of a message on the control channel. The connecting side sends the hello, the
// accepting side answers with the welcome.
enum ControlKind : uint8_t
{
    kHello = 1,
    kWelcome = 2,
};

// Unconnected pings travel beside ENet's datagrams on the same socket: a marker no ENet
// datagram of that length starts with, the kind, a flag and the sender's time.
constexpr unsigned char kPingMarker[6] = {0xFF, 0xFF, 0xFF, 0xFF, 'p', 'v'};
// 6 bytes of marker, 1 of kind, 1 of flag and the time from offset 8. Intercept looks only at
// datagrams of exactly this length.
constexpr size_t kPingDatagramSize = 16;
enum PingKind : uint8_t
{
    kPingRequest = 0,
    kPingAnswer = 1,
};

// Host and port are taken as ENet keeps them, the host in network byte order, and EnetAddressOf
// puts them back unchanged. `index` is the slot in the host's peer array, or 0xFFFF where no slot
// belongs to the address.
SystemAddress AddressOf(const ENetAddress& address, uint16_t index)
{
    SystemAddress result;
    result.binaryAddress = address.host;
    result.port = address.port;
    result.systemIndex = index;
    return result;
}

ENetAddress EnetAddressOf(const SystemAddress& address)
{
    ENetAddress result{};
    result.host = address.binaryAddress;
    result.port = address.port;
    return result;
}

// Joins two 32-bit draws into one number. Zero is drawn again, because it stands for a peer that
// is not running and HandleControl refuses a hello that carries it.
uint64_t DrawGUID()
{
    std::random_device device;
    uint64_t g = 0;
    while (g == 0)
        g = (static_cast<uint64_t>(device()) << 32) ^ device();
    return g;
}

// Header and data share one block, the data right behind the Packet, so a single free releases
// both. Null when memory runs out; Emit and PushLocked ignore a null packet.
Packet* MakePacket(const unsigned char* data, size_t length, const SystemAddress& sender, PeerGUID guid)
{
    Packet* packet = static_cast<Packet*>(std::malloc(sizeof(Packet) + length));
    if (packet == nullptr)
        return nullptr;
    // malloc gives raw memory, so the object is started here by hand and ended by hand in
    // DeallocatePacket.
    new (packet) Packet();
    packet->data = reinterpret_cast<unsigned char*>(packet + 1);
    if (length != 0)
        std::memcpy(packet->data, data, length);
    packet->length = static_cast<uint32_t>(length);
    packet->bitSize = static_cast<uint32_t>(length * 8);
    packet->systemAddress = sender;
    packet->guid = guid;
    return packet;
}

// A packet whose data stays in the transport's packet.
Packet* WrapPacket(ENetPacket* enetPacket, const SystemAddress& sender, PeerGUID guid)
{
    // Takes over `enetPacket` on every path: it is destroyed here when the allocation fails, and
    // otherwise kept in `internal` until DeallocatePacket.
    Packet* packet = static_cast<Packet*>(std::malloc(sizeof(Packet)));
    if (packet == nullptr)
    {
        s_Enet.packet_destroy(enetPacket);
        return nullptr;
    }
    new (packet) Packet();
    packet->data = enetPacket->data;
    packet->length = static_cast<uint32_t>(enetPacket->dataLength);
    packet->bitSize = static_cast<uint32_t>(enetPacket->dataLength * 8);
    packet->systemAddress = sender;
    packet->guid = guid;
    packet->internal = enetPacket;
    return packet;
}

Packet* MakeIdentifierPacket(unsigned char identifier, const SystemAddress& sender, PeerGUID guid)
{
    return MakePacket(&identifier, 1, sender, guid);
}

// The owner's calls and the thread's turns hold the lock only for moments: a short spin before
// sleeping on it spares both sides the kernel's wake-up.
class LockGuard
{
public:
    // Tries up to 100 times with a pause between, then sleeps in the mutex as usual. The lock is
    // held on return in either case.
    explicit LockGuard(std::mutex& mutex) : m_Mutex(mutex)
    {
        for (int i = 0; i < 100; ++i)
        {
            if (mutex.try_lock())
                return;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        mutex.lock();
    }
    ~LockGuard()
    {
        if (m_Held)
            m_Mutex.unlock();
    }
    // For work that should follow with the lock free. Call it once at most: the mutex is unlocked
    // without looking at `m_Held`, which only keeps the destructor from doing so again.
    void Release()
    {
        m_Mutex.unlock();
        m_Held = false;
    }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    std::mutex& m_Mutex;
    bool m_Held = true;
};

// Small packets are copied out in one block, freed with one call on the owner's side; the
// transport's packet is freed where it was made.
constexpr size_t kCopiedPacketSize = 2048;

// Arrivals of up to this many bytes are copied into blocks that return to their peer when
// released, rather than to the allocator (a block freed on another thread than the one that
// made it costs the allocator dearly); at most kPoolLimit blocks wait for reuse.
constexpr size_t kPooledBytes = 256;
// 4096 blocks of 256 data bytes make 1 MiB plus the headers. Blocks released beyond that go back
// to the allocator.
constexpr size_t kPoolLimit = 4096;

// Outlives its peer while its blocks are out: the peer and each block out hold a reference.
struct PacketPool
{
    std::mutex lock;
    std::vector<Packet*> spare;  // under `lock`
    bool open = true;            // under `lock`: false once the peer is gone
    // The first one is the peer's; MakeArrival adds one for each block it gives out. If the peer
    // goes while 3 packets are out, the pool stays until the third is released.
    std::atomic<size_t> references{1};

    // May delete the pool, so the caller must not touch it afterwards. The acquire and release
    // order lets the last holder see what the others did to it.
    void Release()
    {
        if (references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
};
}  // namespace

// Chooses by how the packet was made: a pooled block returns to its pool, a wrapping packet first
// frees ENet's packet, and a packet made in one block is simply freed. Null is ignored.
void RakPeer::DeallocatePacket(Packet* packet)
{
    if (packet == nullptr)
        return;
    if (packet->pool != nullptr)
    {
        // Kept aside, since the packet's own fields may not be read after its destructor.
        PacketPool* pool = static_cast<PacketPool*>(packet->pool);
        packet->~Packet();
        bool kept = false;
        {
            LockGuard guard(pool->lock);
            // A closed pool has no peer left to use the block again, so the block is freed.
            if (pool->open && pool->spare.size() < kPoolLimit)
            {
                pool->spare.push_back(packet);
                kept = true;
            }
        }
        if (!kept)
            std::free(packet);
        // Has to come last: without this reference the pool, and the lock used above, could
        // already be deleted.
        pool->Release();
        return;
    }
    if (packet->internal != nullptr)
        s_Enet.packet_destroy(static_cast<ENetPacket*>(packet->internal));
    packet->~Packet();
    std::free(packet);
}

// What is known of one other system. PeerState::connections owns it and RemoveLocked deletes it.
// ENet's peer points back here through its `data`, so the two links have to be cut together.
struct Connection
{
    // An outgoing connection goes through kConnecting, kAwaitingWelcome and kConnected, an
    // incoming one through kAwaitingHello and kConnected. Application data is sent in kConnected
    // only.
    enum State
    {
        kConnecting,       // we asked ENet to connect
        kAwaitingWelcome,  // ENet connected; our hello is out
        kAwaitingHello,    // an incoming ENet connection; its hello has not come
        kConnected,
        kClosing,          // closed from here; the other side is being told
    };
    // Null until the connect command has run, and again once ENet has reported the disconnection.
    ENetPeer* peer = nullptr;
    SystemAddress address;
    PeerGUID guid;
    // Read without the lock by the thread's receive path; changed under it.
    std::atomic<State> state{kConnecting};
    bool incoming = false;
    // In GetTime's milliseconds; looked at only while the connection waits for ENet, a hello or a
    // welcome.
    RakNetTime deadline = 0;
    std::string password;
    // Only the product with `interval` counts: the defaults give 12 * 500 = 6000 ms until the
    // attempt is given up. No single attempts are made or counted here.
    unsigned attempts = 12;
    unsigned interval = 500;
    // How the other side sees this peer's address.
    SystemAddress seenAs{0, 0, 0xFFFF};
    // Packets that came while the welcome was outstanding. The other side may send as soon as it
    // has accepted, and on another channel its data can overtake the welcome.
    std::vector<Packet*> held;
};

// One request of the owner, carried out in a later turn. Most kinds name their target by address,
// as the connection may have gone by then.
struct Command
{
    enum Kind
    {
        kConnect,
        kSend,
        kClose,
        kPing,
        kTimeout,
    };
    Kind kind = kSend;
    Connection* connection = nullptr;  // kConnect
    SystemAddress address;
    bool broadcast = false;
    bool flag = false;  // kClose: notify; kPing: only when accepting
    enet_uint8 channel = 0;
    // kSend: the data, in the queue's byte buffer, and the transport's packet flags.
    size_t dataOffset = 0;
    size_t dataLength = 0;
    enet_uint32 flags = 0;
    RakNetTime time = 0;
};

struct RemoteProcedure
{
    RPCFunction function = nullptr;
    void* userData = nullptr;
};

// Everything behind a RakPeer, shared by the owner's thread and the network thread. Where both
// locks are needed, `turn` comes first; blocking on them in the other order could deadlock.
// `taken`, `procedures` and `plugins` are used without a lock and so belong to the owner's thread.
struct PeerState
{
    RakPeer* owner = nullptr;
    ENetHost* host = nullptr;
    std::thread thread;
    // An eventfd the thread polls beside the socket, so that a queued command can end its sleep.
    // -1 while the peer is not running.
    int wakeDescriptor = -1;
    // The longest sleep between two turns, and so also about how late a passed deadline may be
    // noticed.
    int sleepMs = 10;
    unsigned short maxConnections = 0;
    SystemAddress internalAddress{0, 0, 0xFFFF};
    std::atomic<bool> active{false};
    std::atomic<uint64_t> myGuid{0};

    // Whoever holds it uses the transport host and the state marked "a turn only".
    std::mutex turn;
    // Under `lock`: the connections, the queues, the settings the thread reads.
    mutable std::mutex lock;
    std::vector<Connection*> connections;
    std::deque<Packet*> incoming;
    std::vector<Command> commands;
    // Set with `commands` non-empty; read without the lock.
    std::atomic<bool> commandsWaiting{false};
    // The data of the queued sends, back to back: the caller makes no transport packet (the
    // turn does, and the transport frees it there).
    std::vector<unsigned char> commandBytes;
    bool quit = false;
    // Under `lock`: set when the thread is about to poll. Whoever clears it also writes to the
    // eventfd, so a series of commands costs one system call per sleep rather than one each.
    bool sleeping = false;
    std::string password;
    // 0 until SetMaximumIncomingConnections is called, and with 0 no hello is accepted.
    unsigned short maxIncoming = 0;
    RakNetTime timeoutMs = kDefaultTimeout;

    // A turn only: packets made since the last hand-over, handed over in one go.
    std::vector<Packet*> arrived;
    // The blocks of small arrivals; a turn takes the spare ones in one go into its stash.
    PacketPool* pool = new PacketPool();
    std::vector<Packet*> stash;  // a turn only
    Packet* MakeArrival(const unsigned char* data, size_t length, const SystemAddress& sender, PeerGUID guid);
    ~PeerState()
    {
        {
            // Packets the owner still holds keep the pool alive through their references; with
            // `open` false they are freed on release instead of being kept.
            LockGuard guard(pool->lock);
            pool->open = false;
            for (Packet* p : pool->spare)
                std::free(p);
            pool->spare.clear();
        }
        for (Packet* p : stash)
            std::free(p);
        pool->Release();
    }
    // The owner's thread only: the packets taken over from `incoming` in one go.
    std::deque<Packet*> taken;
    // Found by the name's bytes in the packet, without a copy.
    std::map<std::string, RemoteProcedure, std::less<>> procedures;
    std::string rpcError;
    std::vector<PluginInterface*> plugins;

    void Run();
    // One turn with the transport: the queued commands, the host's service, the deadlines, the
    // hand-over of what arrived and the send; true when it sent. Taken by the thread, and by the
    // owner when it finds nothing waiting, so that a busy owner need not wait for the thread
    // to be scheduled.
    bool Turn();
    void ServiceOnce();
    // Waits a moment for the owner's next command: true when one came.
    bool AwaitMoreCommands() const;
    void Execute(Command& command);
    // Under `lock`: the connections a send command goes to, kept for SendRouted.
    void RouteSend(Command& command);
    // Hands the routed packets to the transport; needs no lock, as only the turn's holder
    // touches the transport's peers.
    void SendRouted();

    // A turn only: sends whose targets are known, waiting for SendRouted.
    struct Route
    {
        ENetPeer* peer;
        enet_uint8 channel;
    };
    struct RoutedPacket
    {
        // Points into `batchBytes`, which must not change until SendRouted has run.
        const unsigned char* data;
        size_t length;
        enet_uint32 flags;
        // An index rather than a pointer, because `routes` may move while it grows.
        size_t firstRoute;
        size_t routeCount;
    };
    std::vector<Route> routes;
    std::vector<RoutedPacket> routed;
    // A turn only: the millisecond of the last deadline check.
    RakNetTime lastDeadlineCheck = 0;
    // A turn only: the batch being executed and its data.
    std::vector<Command> batch;
    std::vector<unsigned char> batchBytes;
    void HandleEvent(ENetEvent& event);
    void HandleControl(Connection& connection, const unsigned char* data, size_t length);
    void CheckDeadlines();
    void SendHello(Connection& connection);
    void Accept(Connection& connection);
    void Refuse(Connection& connection, unsigned char reason);
    void SendPing(const SystemAddress& target, PingKind kind, bool onlyWhenAccepting, RakNetTime time);
    int Intercept(ENetHost* host);
    void Wake();
    // Under `lock`: wakes the thread when it waits.
    void WakeLocked()
    {
        if (sleeping)
        {
            sleeping = false;
            Wake();
        }
    }

    // Under `lock`.
    Connection* FindLocked(const SystemAddress& address) const;
    void RemoveLocked(Connection* connection);
    void PushLocked(Packet* packet)
    {
        if (packet != nullptr)
            incoming.push_back(packet);
    }
    // The network thread's packets wait in `arrived` until FlushArrived, keeping their order.
    void Emit(Packet* packet)
    {
        if (packet != nullptr)
            arrived.push_back(packet);
    }
    // Takes `lock` itself, so it must not be called by code that holds it: the mutex is not
    // recursive.
    void FlushArrived()
    {
        if (arrived.empty())
            return;
        LockGuard guard(lock);
        incoming.insert(incoming.end(), arrived.begin(), arrived.end());
        arrived.clear();
    }
    // Counts established connections only. One still waiting for its hello takes no place yet.
    size_t CountLocked(bool incomingOnly) const
    {
        size_t n = 0;
        for (const Connection* c : connections)
            if (c->state == Connection::kConnected && (!incomingOnly || c->incoming))
                ++n;
        return n;
    }
};

namespace
{
// ENet's callback is given the host but no pointer of ours, so the thread notes here whose host it
// is servicing. It is per thread because several peers may be serviced at the same time.
thread_local PeerState* t_ServicingPeer = nullptr;

int ENET_CALLBACK InterceptDatagram(ENetHost* host, ENetEvent*)
{
    // 0 tells ENet to treat the datagram as its own.
    return t_ServicingPeer != nullptr ? t_ServicingPeer->Intercept(host) : 0;
}
}  // namespace

// The pointer is good only while `lock` stays held, since a turn may remove the connection.
Connection* PeerState::FindLocked(const SystemAddress& address) const
{
    for (Connection* c : connections)
        if (c->address == address)
            return c;
    return nullptr;
}

void PeerState::RemoveLocked(Connection* connection)
{
    // Does not close anything at ENet: callers have reset the peer, seen it disconnect or cut the
    // link before.
    connections.erase(std::remove(connections.begin(), connections.end(), connection), connections.end());
    // ENet's peer slot outlives the connection; a later event must not find a deleted object
    // through it.
    if (connection->peer != nullptr)
        connection->peer->data = nullptr;
    // These did not reach the owner, so nobody else would free them.
    for (Packet* p : connection->held)
        RakPeer::DeallocatePacket(p);
    delete connection;
}

Packet* PeerState::MakeArrival(const unsigned char* data, size_t length, const SystemAddress& sender, PeerGUID guid)
{
    // Arrivals of 257 to 2048 bytes get a block of their own here; HandleEvent wraps larger ones
    // instead of copying them.
    if (length > kPooledBytes)
        return MakePacket(data, length, sender, guid);
    if (stash.empty())
    {
        LockGuard guard(pool->lock);
        // One short lock takes all released blocks. The stash is empty here, so `spare` is left
        // empty.
        stash.swap(pool->spare);
    }
    Packet* packet = nullptr;
    if (!stash.empty())
    {
        packet = stash.back();
        stash.pop_back();
    }
    else
    {
        // Full size whatever the length, so that the block can later serve any arrival of up to
        // 256 bytes.
        packet = static_cast<Packet*>(std::malloc(sizeof(Packet) + kPooledBytes));
        if (packet == nullptr)
            return nullptr;
    }
    new (packet) Packet();
    packet->data = reinterpret_cast<unsigned char*>(packet + 1);
    if (length != 0)
        std::memcpy(packet->data, data, length);
    packet->length = static_cast<uint32_t>(length);
    packet->bitSize = static_cast<uint32_t>(length * 8);
    packet->systemAddress = sender;
    packet->guid = guid;
    packet->pool = pool;
    // Relaxed is enough for adding: the peer's own reference keeps the pool alive meanwhile.
    pool->references.fetch_add(1, std::memory_order_relaxed);
    return packet;
}

void PeerState::Wake()
{
    // An eventfd takes 8-byte numbers and adds them up, so a wake-up before the thread reaches
    // poll is not lost. It is non-blocking, so the write cannot hang; only an interrupted write is
    // repeated.
    const uint64_t one = 1;
    ssize_t written;
    do
        written = write(wakeDescriptor, &one, sizeof(one));
    while (written < 0 && errno == EINTR);
}

// Takes turns until `quit`: after each it goes straight on if commands have come, waits a moment
// if it has just had some, and otherwise sleeps in poll.
void PeerState::Run()
{
    // Linux allows 15 characters for a thread's name; this has 12.
    pthread_setname_np(pthread_self(), "Network Peer");
    t_ServicingPeer = this;
    for (;;)
    {
        bool sending = false;
        {
            // Held for the turn alone. While the thread waits or sleeps below, the owner can take
            // turns of its own in ReceiveIgnoreRPC.
            LockGuard turnGuard(turn);
            {
                LockGuard guard(lock);
                if (quit)
                    break;
            }
            sending = Turn();
        }
        {
            LockGuard guard(lock);
            if (quit)
                break;
            if (!commands.empty())
                continue;
        }
        // While the owner sends a burst, its next send follows within moments: waiting for it
        // here spares it waking this thread (a system call) for each.
        if (sending && AwaitMoreCommands())
            continue;
        {
            LockGuard guard(lock);
            if (quit)
                break;
            if (!commands.empty())
                continue;
            // Set under the same lock that just found no command. An owner queueing afterwards
            // sees it and wakes the thread; set any later, a command could slip in between and
            // wait out the whole sleep.
            sleeping = true;
        }
        pollfd descriptors[2] = {{host->socket, POLLIN, 0}, {wakeDescriptor, POLLIN, 0}};
        // A timeout is ordinary: it gives ENet its regular service for resends and lets the
        // deadlines be checked.
        poll(descriptors, 2, sleepMs);
        {
            LockGuard guard(lock);
            // poll may have ended by a datagram or by the timeout, and then nobody has cleared it.
            sleeping = false;
        }
        // One read fetches and clears the sum of all wake-ups. Left unread, the descriptor would
        // make each following poll return at once.
        if (descriptors[1].revents & POLLIN)
        {
            uint64_t count = 0;
            ssize_t got;
            do
                got = read(wakeDescriptor, &count, sizeof(count));
            while (got < 0 && errno == EINTR);
        }
    }
    t_ServicingPeer = nullptr;
}

// Under `turn`.
bool PeerState::Turn()
{
    bool sending = false;
    {
        // The command vectors trade places with the batch's and keep their room; the lock is
        // taken once for both steps, the owner sending meanwhile.
        LockGuard guard(lock);
        batch.swap(commands);
        batchBytes.swap(commandBytes);
        // Cleared under the lock together with taking the commands; Send sets it again under the
        // same lock.
        commandsWaiting.store(false, std::memory_order_relaxed);
        // True for a batch with any command in it, not only for sends.
        sending = !batch.empty();
        for (Command& command : batch)
        {
            if (command.kind == Command::kSend)
                RouteSend(command);
            else
            {
                // Sends queued before another command go first.
                SendRouted();
                Execute(command);
            }
        }
    }
    if (sending)
    {
        // The transport's work for the sends is done with the lock free, so that the owner's
        // sends meanwhile need not wait for it.
        SendRouted();
        // Only after SendRouted, as the routed packets point into `batchBytes`. Clearing keeps the
        // vectors' room for the next swap.
        batch.clear();
        batchBytes.clear();
    }
    ServiceOnce();
    // Deadlines are whole milliseconds: looked at once in each.
    if (const RakNetTime now = GetTime(); now != lastDeadlineCheck)
    {
        lastDeadlineCheck = now;
        CheckDeadlines();
    }
    // After the service and the deadlines, so that what both of them reported reaches the owner in
    // this turn.
    FlushArrived();
    // Sends what the turn queued, including a hello or welcome made during the service; without it
    // they would wait for the next service.
    s_Enet.host_flush(host);
    return sending;
}

bool PeerState::AwaitMoreCommands() const
{
    // Watches the flag for at most 20 microseconds without taking the lock. The relaxed reads
    // serve only as a hint: the commands themselves are read under `lock` in Turn.
    const auto until = std::chrono::steady_clock::now() + kBurstGap;
    while (!commandsWaiting.load(std::memory_order_relaxed))
    {
        if (std::chrono::steady_clock::now() >= until)
            return false;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    return true;
}

void PeerState::ServiceOnce()
{
    ENetEvent event;
    // The 0 means no waiting. Each call gives at most one event, so the loop goes on until none is
    // left or the service reports an error.
    while (s_Enet.host_service(host, &event, 0) > 0)
    {
        HandleEvent(event);
        // While datagrams keep coming, the owner takes what came so far rather than all at the end.
        if (arrived.size() >= kHandOverBatch)
            FlushArrived();
    }
}

// Under `lock`.
void PeerState::Execute(Command& command)
{
    switch (command.kind)
    {
        case Command::kConnect:
        {
            Connection* connection = command.connection;
            ENetAddress address = EnetAddressOf(connection->address);
            ENetPeer* peer = s_Enet.host_connect(host, &address, kChannelCount, 0);
            if (connection->state == Connection::kClosing)
            {
                // Closed before the thread got to it.
                if (peer != nullptr)
                    s_Enet.peer_reset(peer);
                RemoveLocked(connection);
                return;
            }
            if (peer == nullptr)
            {
                // Copied first, because RemoveLocked deletes the connection that holds it.
                const SystemAddress target = connection->address;
                RemoveLocked(connection);
                Emit(MakeIdentifierPacket(kConnectionAttemptFailed, target, kUnassignedPeerGUID));
                return;
            }
            connection->peer = peer;
            // The distance from the start of the host's array is the slot number.
            connection->address.systemIndex = static_cast<uint16_t>(peer - host->peers);
            peer->data = connection;
            // The attempts decide; ENet's own limit lies beyond them.
            const RakNetTime span = static_cast<RakNetTime>(connection->attempts) * connection->interval;
            connection->deadline = GetTime() + span;
            // The defaults give a deadline after 12 * 500 = 6000 ms and an ENet limit of 2 * 6000
            // + 1000 = 13000 ms, so CheckDeadlines ends the attempt first. The 0 leaves ENet's own
            // resend limit in place.
            s_Enet.peer_timeout(peer, 0, static_cast<enet_uint32>(span * 2 + 1000), static_cast<enet_uint32>(span * 2 + 1000));
            return;
        }
        case Command::kSend:
            RouteSend(command);
            SendRouted();
            return;
        case Command::kClose:
        {
            // The other side may have gone since the command was queued; then nothing is left to
            // do.
            Connection* connection = FindLocked(command.address);
            if (connection == nullptr)
                return;
            if (command.flag && connection->peer != nullptr)
            {
                // The connection stays listed until ENet reports the disconnection, and
                // HandleEvent removes it then.
                connection->state = Connection::kClosing;
                s_Enet.peer_disconnect(connection->peer, kDisconnectionNotification);
            }
            else
            {
                // A reset tells the other side nothing; it notices by its own timeout.
                if (connection->peer != nullptr)
                    s_Enet.peer_reset(connection->peer);
                RemoveLocked(connection);
            }
            return;
        }
        case Command::kPing: SendPing(command.address, kPingRequest, command.flag, command.time); return;
        case Command::kTimeout:
        {
            for (Connection* c : connections)
            {
                // Connections still in their handshake are passed over: they get `timeoutMs` when
                // they are established.
                if (c->peer == nullptr || c->state != Connection::kConnected)
                    continue;
                if (command.address == kUnassignedSystemAddress || c->address == command.address)
                    s_Enet.peer_timeout(c->peer, 0, static_cast<enet_uint32>(command.time), static_cast<enet_uint32>(command.time));
            }
            return;
        }
    }
}

void PeerState::RouteSend(Command& command)
{
    RoutedPacket packet{batchBytes.data() + command.dataOffset, command.dataLength, command.flags, routes.size(), 0};
    for (Connection* c : connections)
    {
        if (c->state != Connection::kConnected || c->peer == nullptr)
            continue;
        // For a broadcast the address names the one connection to leave out, otherwise the one to
        // reach. With A, B and C connected, a broadcast with B's address goes to A and C.
        if (command.broadcast ? c->address == command.address : c->address != command.address)
            continue;
        routes.push_back(Route{c->peer, command.channel});
        ++packet.routeCount;
    }
    // Added even without a route; SendRouted skips it, so data whose target has gone since Send is
    // dropped quietly.
    routed.push_back(packet);
}

void PeerState::SendRouted()
{
    for (const RoutedPacket& routedPacket : routed)
    {
        if (routedPacket.routeCount == 0)
            continue;
        // One packet serves all its targets: ENet copies the data here and counts how many peers
        // still use the packet.
        ENetPacket* packet = s_Enet.packet_create(routedPacket.data, routedPacket.length, routedPacket.flags);
        if (packet == nullptr)
            continue;
        bool sent = false;
        for (size_t i = routedPacket.firstRoute; i < routedPacket.firstRoute + routedPacket.routeCount; ++i)
            if (s_Enet.peer_send(routes[i].peer, routes[i].channel, packet) == 0)
                sent = true;
        // ENet owns a packet once one peer queued it.
        if (!sent)
            s_Enet.packet_destroy(packet);
    }
    routed.clear();
    routes.clear();
}

void PeerState::SendHello(Connection& connection)
{
    // Kind, version, GUID, the address dialled, the password's length and its bytes. HandleControl
    // reads them in this order.
    BitStream hello;
    hello.Write(static_cast<uint8_t>(kHello));
    hello.Write(kHelloVersion);
    hello.Write(myGuid.load());
    connection.address.Serialize(hello);
    // The length travels in 16 bits, so of a longer password the first 65535 bytes are sent.
    const uint16_t length = static_cast<uint16_t>(std::min<size_t>(connection.password.size(), 0xFFFF));
    hello.Write(length);
    hello.Write(connection.password.data(), length);
    ENetPacket* packet = s_Enet.packet_create(hello.GetData(), hello.GetNumberOfBytesUsed(), ENET_PACKET_FLAG_RELIABLE);
    // ENet takes the packet over only when peer_send returns 0; otherwise it is still ours to
    // free.
    if (packet != nullptr && s_Enet.peer_send(connection.peer, kControlChannel, packet) != 0)
        s_Enet.packet_destroy(packet);
}

// Under `lock`.
void PeerState::Accept(Connection& connection)
{
    // The address is the other side's as seen from here. That side keeps it in `seenAs` and gives
    // it out through GetExternalID.
    BitStream welcome;
    welcome.Write(static_cast<uint8_t>(kWelcome));
    welcome.Write(myGuid.load());
    connection.address.Serialize(welcome);
    ENetPacket* packet = s_Enet.packet_create(welcome.GetData(), welcome.GetNumberOfBytesUsed(), ENET_PACKET_FLAG_RELIABLE);
    if (packet != nullptr && s_Enet.peer_send(connection.peer, kControlChannel, packet) != 0)
        s_Enet.packet_destroy(packet);
    connection.state = Connection::kConnected;
    // Replaces ENet's default limits, which held during the handshake, by the owner's setting.
    s_Enet.peer_timeout(connection.peer, 0, static_cast<enet_uint32>(timeoutMs), static_cast<enet_uint32>(timeoutMs));
    Emit(MakeIdentifierPacket(kNewIncomingConnection, connection.address, connection.guid));
}

// Under `lock`. The reason travels as the disconnection's data.
void PeerState::Refuse(Connection& connection, unsigned char reason)
{
    // Not removed yet: ENet's disconnection event does that. Until then its data is dropped and it
    // does not count as connected.
    connection.state = Connection::kClosing;
    s_Enet.peer_disconnect(connection.peer, reason);
}

// Takes `lock` itself, so the caller must not hold it. A message that does not fit the
// connection's direction and state, such as a second hello, changes nothing. `connection` may be
// deleted on return.
void PeerState::HandleControl(Connection& connection, const unsigned char* data, size_t length)
{
    BitStream in(data, length, false);
    uint8_t kind = 0;
    if (!in.Read(kind))
        return;
    LockGuard guard(lock);
    if (kind == kHello && connection.incoming && connection.state == Connection::kAwaitingHello)
    {
        uint8_t version = 0;
        uint64_t guid = 0;
        SystemAddress seen;
        uint16_t passwordLength = 0;
        // The password's claimed length is compared in bits before a string is sized by it: 5
        // bytes need 40 unread bits.
        if (!in.Read(version) || version != kHelloVersion || !in.Read(guid) || !seen.Deserialize(in) || !in.Read(passwordLength) ||
            static_cast<size_t>(passwordLength) * 8 > in.GetNumberOfUnreadBits())
        {
            if (connection.peer != nullptr)
                s_Enet.peer_reset(connection.peer);
            // `connection` is gone after this call, so nothing below may run.
            RemoveLocked(&connection);
            return;
        }
        std::string given(passwordLength, '\0');
        in.Read(given.data(), passwordLength);
        connection.guid.g = guid;
        // The address describes how the other side sees this peer, so no slot of this host belongs
        // to it.
        seen.systemIndex = 0xFFFF;
        connection.seenAs = seen;
        // Besides a GUID that is already connected this catches the peer's own, a connection to
        // itself, and zero.
        bool duplicate = guid == myGuid.load() || guid == 0;
        for (const Connection* c : connections)
            if (c != &connection && c->state == Connection::kConnected && c->guid.g == guid)
                duplicate = true;
        // The first reason that applies is the one sent, a wrong password ahead of the others.
        // Without a password set, only an empty one matches.
        if (given != password)
            Refuse(connection, kInvalidPassword);
        else if (duplicate)
            Refuse(connection, kAlreadyConnected);
        else if (CountLocked(true) >= maxIncoming)
            Refuse(connection, kNoFreeIncomingConnections);
        else
            Accept(connection);
        return;
    }
    if (kind == kWelcome && !connection.incoming && connection.state == Connection::kAwaitingWelcome)
    {
        uint64_t guid = 0;
        SystemAddress seen;
        // A welcome that cannot be read leaves the state as it is, and the connection ends at its
        // deadline.
        if (!in.Read(guid) || !seen.Deserialize(in))
            return;
        connection.guid.g = guid;
        seen.systemIndex = 0xFFFF;
        connection.seenAs = seen;
        connection.state = Connection::kConnected;
        s_Enet.peer_timeout(connection.peer, 0, static_cast<enet_uint32>(timeoutMs), static_cast<enet_uint32>(timeoutMs));
        // Comes before the held packets, so that the owner hears of the connection before its
        // data.
        Emit(MakeIdentifierPacket(kConnectionAccepted, connection.address, connection.guid));
        for (Packet* p : connection.held)
            Emit(p);
        connection.held.clear();
    }
}

void PeerState::HandleEvent(ENetEvent& event)
{
    // Null for an ENet peer that has no connection yet or whose connection has been removed.
    Connection* connection = event.peer != nullptr ? static_cast<Connection*>(event.peer->data) : nullptr;
    switch (event.type)
    {
        case ENET_EVENT_TYPE_CONNECT:
        {
            // Execute linked the connection when it dialled, so one that is present means an
            // outgoing attempt; an incoming peer has none at this point.
            if (connection != nullptr)
            {
                LockGuard guard(lock);
                connection->state = Connection::kAwaitingWelcome;
                SendHello(*connection);
                return;
            }
            Connection* accepted = new Connection();
            accepted->peer = event.peer;
            accepted->address = AddressOf(event.peer->address, static_cast<uint16_t>(event.peer - host->peers));
            accepted->incoming = true;
            accepted->state = Connection::kAwaitingHello;
            // Counted from ENet's connect event. CheckDeadlines drops the connection if no hello
            // has been accepted or refused by then.
            accepted->deadline = GetTime() + kHelloTime;
            event.peer->data = accepted;
            LockGuard guard(lock);
            connections.push_back(accepted);
            return;
        }
        case ENET_EVENT_TYPE_RECEIVE:
        {
            if (connection == nullptr)
            {
                s_Enet.packet_destroy(event.packet);
                return;
            }
            if (event.channelID == kControlChannel)
            {
                HandleControl(*connection, event.packet->data, event.packet->dataLength);
                s_Enet.packet_destroy(event.packet);
                return;
            }
            // Read once, so that the decisions below agree even if the owner closes the connection
            // meanwhile.
            const Connection::State state = connection->state;
            // Data ahead of the hello is dropped because the password has not been checked yet,
            // and an empty packet because it lacks the identifier byte.
            if (event.packet->dataLength == 0 || state == Connection::kAwaitingHello || state == Connection::kClosing || state == Connection::kConnecting)
            {
                s_Enet.packet_destroy(event.packet);
                return;
            }
            Packet* packet = nullptr;
            if (event.packet->dataLength <= kCopiedPacketSize)
            {
                // The bytes are copied, so ENet's packet can be freed at once, on the thread that
                // made it. Beyond 2048 bytes the copy is saved and the packet lives on inside
                // ours.
                packet = MakeArrival(event.packet->data, event.packet->dataLength, connection->address, connection->guid);
                s_Enet.packet_destroy(event.packet);
            }
            else
                packet = WrapPacket(event.packet, connection->address, connection->guid);
            // Otherwise the state is kAwaitingWelcome, the only one left after the check above.
            if (state == Connection::kConnected)
                Emit(packet);
            else if (connection->held.size() < kMaximumHeldPackets)
                connection->held.push_back(packet);
            else
                RakPeer::DeallocatePacket(packet);
            return;
        }
        case ENET_EVENT_TYPE_DISCONNECT:
        {
            if (connection == nullptr)
                return;
            LockGuard guard(lock);
            // -1 means the owner is not told: it closed the connection itself, refused it, or had
            // not heard of it yet.
            int identifier = -1;
            switch (connection->state)
            {
                case Connection::kConnecting:
                case Connection::kAwaitingWelcome:
                    // Only the three refusal reasons pass through to the owner; any other number
                    // becomes a failed attempt.
                    identifier = (event.data == kInvalidPassword || event.data == kNoFreeIncomingConnections || event.data == kAlreadyConnected)
                                     ? static_cast<int>(event.data)
                                     : kConnectionAttemptFailed;
                    break;
                // The data is 0 when ENet gave up for lack of answers. A side that closes with
                // notice sends a non-zero number.
                case Connection::kConnected: identifier = event.data == 0 ? kConnectionLost : kDisconnectionNotification; break;
                default: break;
            }
            // Copied because the connection is deleted before the packet is made.
            const SystemAddress address = connection->address;
            const PeerGUID guid = connection->guid;
            connection->peer = nullptr;
            event.peer->data = nullptr;
            RemoveLocked(connection);
            if (identifier >= 0)
                Emit(MakeIdentifierPacket(static_cast<unsigned char>(identifier), address, guid));
            return;
        }
        case ENET_EVENT_TYPE_NONE: return;
    }
}

void PeerState::CheckDeadlines()
{
    const RakNetTime now = GetTime();
    LockGuard guard(lock);
    // No increment here: removing entry i moves the next one into its place, so the index advances
    // only past connections that stay.
    for (size_t i = 0; i < connections.size();)
    {
        Connection* c = connections[i];
        const bool waiting = c->state == Connection::kConnecting || c->state == Connection::kAwaitingWelcome || c->state == Connection::kAwaitingHello;
        // Times are whole milliseconds, truncated: only past the deadline's
        // millisecond has the whole span surely gone by.
        if (!waiting || c->peer == nullptr || now <= c->deadline)
        {
            ++i;
            continue;
        }
        const SystemAddress address = c->address;
        // The owner has not heard of an incoming connection that waits for its hello, so its end
        // is not reported.
        const bool outgoing = !c->incoming;
        s_Enet.peer_reset(c->peer);
        RemoveLocked(c);
        if (outgoing)
            Emit(MakeIdentifierPacket(kConnectionAttemptFailed, address, kUnassignedPeerGUID));
    }
}

void PeerState::SendPing(const SystemAddress& target, PingKind kind, bool onlyWhenAccepting, RakNetTime time)
{
    unsigned char datagram[kPingDatagramSize] = {};
    std::memcpy(datagram, kPingMarker, sizeof(kPingMarker));
    datagram[6] = kind;
    datagram[7] = onlyWhenAccepting ? 1 : 0;
    // Copied in this machine's byte order. The answer returns the bytes unchanged, so only the
    // asking side has to make sense of them.
    std::memcpy(datagram + 8, &time, sizeof(time));
    ENetBuffer buffer;
    buffer.data = datagram;
    buffer.dataLength = sizeof(datagram);
    const ENetAddress address = EnetAddressOf(target);
    // Goes straight to the socket, past ENet: it needs no connection and is not repeated when
    // lost.
    s_Enet.socket_send(host->socket, &address, &buffer, 1);
}

// Called by ENet from inside host_service, where the servicing thread does not hold `lock`; the
// function can therefore take it.
int PeerState::Intercept(ENetHost* from)
{
    if (from != host || from->receivedDataLength != kPingDatagramSize || std::memcmp(from->receivedData, kPingMarker, sizeof(kPingMarker)) != 0)
        return 0;
    const unsigned char* datagram = from->receivedData;
    RakNetTime time = 0;
    std::memcpy(&time, datagram + 8, sizeof(time));
    const SystemAddress sender = AddressOf(from->receivedAddress, 0xFFFF);
    if (datagram[6] == kPingRequest)
    {
        bool answer = true;
        // The asker wanted an answer only if a connection could be accepted, so a full peer stays
        // silent.
        if (datagram[7] != 0)
        {
            LockGuard guard(lock);
            answer = CountLocked(true) < maxIncoming;
        }
        if (answer)
            SendPing(sender, kPingAnswer, false, time);
    }
    else if (datagram[6] == kPingAnswer)
    {
        // The identifier and then the time the request carried, which the owner can compare with
        // the present time to get the round trip.
        unsigned char pong[1 + sizeof(RakNetTime)];
        pong[0] = kPong;
        std::memcpy(pong + 1, &time, sizeof(time));
        LockGuard guard(lock);
        Emit(MakePacket(pong, sizeof(pong), sender, kUnassignedPeerGUID));
    }
    // Consumed, also when the kind is neither of the two: ENet must not take the marker for a
    // datagram of its own.
    return 1;
}

// ---------------------------------------------------------------------------------------------
RakPeer::RakPeer() : m_State(new PeerState())
{
    m_State->owner = this;
}

RakPeer::~RakPeer()
{
    // A duration of 0 sends no disconnection notices and does not wait.
    Shutdown(0);
    // Plugins are not owned. One that is still attached must outlive the peer, since it is called
    // here.
    for (PluginInterface* plugin : m_State->plugins)
        plugin->OnDetach(this);
}

// On a peer that is already running it returns true and changes nothing, whatever the arguments.
// The last parameter has no effect.
bool RakPeer::Startup(unsigned short maxConnections, int threadSleepTimer, const SocketDescriptor* descriptors, unsigned descriptorCount, int)
{
    PeerState& s = *m_State;
    if (s.active.load())
        return true;
    if (maxConnections == 0 || !OpenEnet())
        return false;
    SocketDescriptor bound;
    // Only the first descriptor is used.
    if (descriptors != nullptr && descriptorCount > 0)
        bound = descriptors[0];
    ENetAddress address{};
    // An empty host address binds to the loopback address, where only this machine can reach the
    // peer.
    if (s_Enet.address_set_host_ip(&address, bound.hostAddress[0] != '\0' ? bound.hostAddress : "127.0.0.1") != 0)
        return false;
    address.port = bound.port;
    // 4 slots are added for refusals: a maximum of 8 makes 12 ENet peers. Without them ENet would
    // turn a surplus connection away itself, and no reason could be sent.
    ENetHost* host = s_Enet.host_create(&address, maxConnections + kRefusalSlots, kChannelCount, 0, 0);
    if (host == nullptr)
        return false;
    host->intercept = &InterceptDatagram;
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0)
    {
        s_Enet.host_destroy(host);
        return false;
    }
    s.host = host;
    s.wakeDescriptor = wake;
    s.maxConnections = maxConnections;
    // 0 becomes 1 and 30 becomes 10.
    s.sleepMs = std::clamp(threadSleepTimer, 1, 10);
    // Taken from the host rather than from the request: after a bind to port 0 it holds the port
    // the system chose.
    s.internalAddress = AddressOf(host->address, 0xFFFF);
    s.quit = false;
    s.sleeping = false;
    // A new number for each start, so other systems see a restarted peer as a different one.
    s.myGuid = DrawGUID();
    s.active = true;
    // Comes last, because Run uses the host, the descriptor and the flags set above at once.
    s.thread = std::thread([&s] { s.Run(); });
    return true;
}

// Ends the thread, tells the others if `blockDuration` allows, frees connections, queues and host,
// and leaves the peer ready for another Startup. The channel and priority arguments have no
// effect.
void RakPeer::Shutdown(unsigned blockDuration, unsigned char, PacketPriority)
{
    PeerState& s = *m_State;
    if (!s.active.load())
        return;
    {
        LockGuard guard(s.lock);
        s.quit = true;
    }
    // Written whether or not the thread sleeps: the eventfd keeps the count, so a poll entered
    // just afterwards returns at once.
    s.Wake();
    s.thread.join();
    // The thread is gone: the host is this thread's now.
    t_ServicingPeer = &s;
    // Commands that no turn has taken yet are dropped, sends among them.
    s.commands.clear();
    s.commandBytes.clear();
    if (blockDuration > 0)
    {
        size_t waiting = 0;
        for (Connection* c : s.connections)
        {
            // Connections that ENet has not established yet have nobody to tell.
            if (c->peer != nullptr && c->state != Connection::kConnecting)
            {
                s_Enet.peer_disconnect(c->peer, kDisconnectionNotification);
                ++waiting;
            }
        }
        const RakNetTime end = GetTime() + blockDuration;
        ENetEvent event;
        while (waiting > 0)
        {
            const RakNetTime now = GetTime();
            if (now >= end)
                break;
            // Waits at most 10 ms per call and no longer than the time left: with 4 ms to go it
            // waits 4.
            const int got = s_Enet.host_service(s.host, &event, static_cast<enet_uint32>(std::min<RakNetTime>(end - now, 10)));
            if (got < 0)
                break;
            if (got == 0)
                continue;
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
                s_Enet.packet_destroy(event.packet);
            else if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer->data != nullptr)
            {
                // Both links are cut, so the same connection cannot be counted twice. The loop
                // ends early once all have answered.
                static_cast<Connection*>(event.peer->data)->peer = nullptr;
                event.peer->data = nullptr;
                --waiting;
            }
        }
    }
    t_ServicingPeer = nullptr;
    {
        LockGuard guard(s.lock);
        while (!s.connections.empty())
        {
            // Writes into ENet's peer array, so the host must still exist here and is destroyed
            // only after this loop.
            if (s.connections.back()->peer != nullptr)
                s.connections.back()->peer->data = nullptr;
            s.connections.back()->peer = nullptr;
            s.RemoveLocked(s.connections.back());
        }
        for (std::deque<Packet*>* queue : {&s.incoming, &s.taken})
        {
            for (Packet* p : *queue)
                DeallocatePacket(p);
            queue->clear();
        }
        for (Packet* p : s.arrived)
            DeallocatePacket(p);
        s.arrived.clear();
    }
    s_Enet.host_destroy(s.host);
    s.host = nullptr;
    close(s.wakeDescriptor);
    s.wakeDescriptor = -1;
    s.internalAddress = SystemAddress{0, 0, 0xFFFF};
    s.myGuid = 0;
    // Cleared last: until then Startup takes the peer for running and does nothing.
    s.active = false;
}

bool RakPeer::IsActive() const
{
    return m_State->active.load();
}

// Applies to hellos that come from now on; connections already made are kept even when they exceed
// the new number.
void RakPeer::SetMaximumIncomingConnections(unsigned short count)
{
    LockGuard guard(m_State->lock);
    m_State->maxIncoming = count;
}

unsigned short RakPeer::GetMaximumIncomingConnections() const
{
    LockGuard guard(m_State->lock);
    return m_State->maxIncoming;
}

// True means the attempt is under way. Its result comes as a packet: accepted, failed, or one of
// the refusal reasons.
bool RakPeer::Connect(const char* host, unsigned short remotePort, const char* passwordData, int passwordDataLength, unsigned,
                      unsigned sendConnectionAttemptCount, unsigned timeBetweenSendConnectionAttemptsMS, RakNetTime)
{
    PeerState& s = *m_State;
    SystemAddress target;
    if (!s.active.load() || host == nullptr || !target.SetBinaryAddress(host))
        return false;
    target.port = remotePort;
    LockGuard guard(s.lock);
    // An attempt still in progress counts as existing too and gives the same packet. One that is
    // closing does not, so a new connection to that address can begin meanwhile.
    if (Connection* existing = s.FindLocked(target); existing != nullptr && existing->state != Connection::kClosing)
    {
        s.PushLocked(MakeIdentifierPacket(kAlreadyConnected, existing->address, existing->guid));
        return true;
    }
    Connection* connection = new Connection();
    connection->address = target;
    if (passwordData != nullptr && passwordDataLength > 0)
        connection->password.assign(passwordData, static_cast<size_t>(passwordDataLength));
    // At least 1 each, so that the time allowed for the attempt is not zero.
    connection->attempts = std::max(1u, sendConnectionAttemptCount);
    connection->interval = std::max(1u, timeBetweenSendConnectionAttemptsMS);
    // Listed at once, so that IsConnected and a second Connect see it before the thread has
    // dialled.
    s.connections.push_back(connection);
    Command command;
    command.kind = Command::kConnect;
    command.connection = connection;
    s.commands.push_back(command);
    s.WakeLocked();
    return true;
}

bool RakPeer::IsConnected(SystemAddress address, bool includeInProgress, bool includeDisconnecting) const
{
    LockGuard guard(m_State->lock);
    const Connection* c = m_State->FindLocked(address);
    if (c == nullptr)
        return false;
    switch (c->state)
    {
        case Connection::kConnected: return true;
        case Connection::kClosing: return includeDisconnecting;
        // Covers the waiting states: kConnecting, kAwaitingWelcome and kAwaitingHello.
        default: return includeInProgress;
    }
}

// The state changes at once, so Send refuses the address before the thread has acted. The owner
// gets no packet about a connection it closed itself.
void RakPeer::CloseConnection(SystemAddress target, bool sendDisconnectionNotification, unsigned char, PacketPriority)
{
    PeerState& s = *m_State;
    if (!s.active.load())
        return;
    LockGuard guard(s.lock);
    Connection* connection = s.FindLocked(target);
    if (connection == nullptr)
        return;
    // One not handed to the transport yet is dropped when the thread gets to it.
    connection->state = Connection::kClosing;
    if (connection->peer == nullptr)
        return;
    Command command;
    command.kind = Command::kClose;
    command.address = target;
    command.flag = sendDisconnectionNotification;
    s.commands.push_back(command);
    s.WakeLocked();
}

bool RakPeer::Send(const BitStream* bitStream, PacketPriority priority, PacketReliability reliability, char orderingChannel, SystemAddress address,
                   bool broadcast)
{
    if (bitStream == nullptr)
        return false;
    return Send(reinterpret_cast<const char*>(bitStream->GetData()), static_cast<int>(bitStream->GetNumberOfBytesUsed()), priority, reliability,
                orderingChannel, address, broadcast);
}

// Copies the data into the queue; the caller may reuse its buffer on return. Priority and ordering
// channel have no effect. False when the peer is not running, the data is empty or no established
// connection would get it.
bool RakPeer::Send(const char* data, int length, PacketPriority, PacketReliability reliability, char, SystemAddress address, bool broadcast)
{
    PeerState& s = *m_State;
    if (!s.active.load() || data == nullptr || length <= 0)
        return false;
    enet_uint32 flags = 0;
    enet_uint8 channel = kOrderedChannel;
    // Unreliable data uses channel 0 without the reliable flag, where ENet drops a packet that
    // comes later than a newer one.
    switch (reliability)
    {
        case PacketReliability::kUnreliable:
        case PacketReliability::kUnreliableSequenced: break;
        case PacketReliability::kReliable:
            flags = ENET_PACKET_FLAG_RELIABLE;
            channel = kReliableChannel;
            break;
        case PacketReliability::kReliableOrdered:
        case PacketReliability::kReliableSequenced: flags = ENET_PACKET_FLAG_RELIABLE; break;
    }
    LockGuard guard(s.lock);
    bool any = false;
    for (const Connection* c : s.connections)
    {
        if (c->state == Connection::kConnected && (broadcast ? c->address != address : c->address == address))
        {
            any = true;
            break;
        }
    }
    if (!any)
        return false;
    Command command;
    command.kind = Command::kSend;
    command.address = address;
    command.broadcast = broadcast;
    command.channel = channel;
    // Noted before the bytes are added: after a first send of 10 bytes the second starts at 10.
    // Commands and bytes are swapped out together in Turn, which keeps the offsets right.
    command.dataOffset = s.commandBytes.size();
    command.dataLength = static_cast<size_t>(length);
    command.flags = flags;
    s.commandBytes.insert(s.commandBytes.end(), data, data + length);
    s.commands.push_back(command);
    // Written only when it changes: the thread reads it while it waits.
    if (!s.commandsWaiting.load(std::memory_order_relaxed))
        s.commandsWaiting.store(true, std::memory_order_relaxed);
    // The thread is woken with the lock free: it may want it at once.
    const bool wake = s.sleeping;
    s.sleeping = false;
    guard.Release();
    if (wake)
        s.Wake();
    return true;
}

namespace
{
// 11, the name's length and bytes, a timestamp flag and the 8-byte time, the payload's bit
// length, the payload.
bool WriteRemoteCall(BitStream& out, const char* name, const BitStream* parameters, const RakNetTime* timestamp)
{
    // The length travels in one byte and 0 is invalid to the reader, so an empty or overlong name
    // is refused before anything is written.
    const size_t nameLength = name != nullptr ? std::strlen(name) : 0;
    if (nameLength == 0 || nameLength > kMaximumRPCNameLength)
        return false;
    out.Write(static_cast<uint8_t>(kRemoteProcedureCall));
    out.Write(static_cast<uint8_t>(nameLength));
    out.Write(name, nameLength);
    out.Write(static_cast<uint8_t>(timestamp != nullptr ? 1 : 0));
    // Written as 0 when there is no timestamp, so that the fields behind the name keep their
    // places.
    out.Write(static_cast<uint64_t>(timestamp != nullptr ? *timestamp : 0));
    // The length counts bits, but whole bytes follow: 13 bits are sent as 2 bytes, and the reader
    // rounds up in the same way.
    const uint32_t bits = parameters != nullptr ? static_cast<uint32_t>(parameters->GetNumberOfBitsUsed()) : 0;
    out.Write(bits);
    if (parameters != nullptr)
        out.Write(parameters->GetData(), parameters->GetNumberOfBytesUsed());
    return true;
}
}  // namespace

bool RakPeer::RPC(const char* name, const BitStream* parameters, PacketPriority priority, PacketReliability reliability, char orderingChannel,
                  SystemAddress address, bool broadcast, const RakNetTime* includedTimestamp)
{
    BitStream out;
    if (!WriteRemoteCall(out, name, parameters, includedTimestamp))
        return false;
    return Send(&out, priority, reliability, orderingChannel, address, broadcast);
}

bool RakPeer::RPCRelay(const char* name, const BitStream* parameters, PacketPriority priority, PacketReliability reliability, char orderingChannel,
                       SystemAddress relayAddress, SystemAddress finalAddress, const RakNetTime* includedTimestamp)
{
    // Behind the leading byte and the final address comes the same form an ordinary call has. It
    // is sent to the relay alone.
    BitStream out;
    out.Write(static_cast<uint8_t>(134));
    finalAddress.Serialize(out);
    if (!WriteRemoteCall(out, name, parameters, includedTimestamp))
        return false;
    return Send(&out, priority, reliability, orderingChannel, relayAddress, false);
}

void RakPeer::RegisterAsRemoteProcedureCall(const char* name, RPCFunction function, void* userData)
{
    if (name == nullptr || function == nullptr)
        return;
    // The name is copied into the map, and registering it again replaces the former function.
    m_State->procedures[name] = RemoteProcedure{function, userData};
}

void RakPeer::UnregisterAsRemoteProcedureCall(const char* name)
{
    if (name != nullptr)
        m_State->procedures.erase(name);
}

// Null when the procedure was called; otherwise a text that stays valid until the next failure.
// Runs the procedure on the calling thread.
const char* RakPeer::HandleRPCPacket(const unsigned char* data, size_t length, SystemAddress sender)
{
    PeerState& s = *m_State;
    BitStream in(data, length, false);
    uint8_t identifier = 0, nameLength = 0, hasTimestamp = 0;
    uint64_t timestamp = 0;
    uint32_t bits = 0;
    std::string_view name;
    bool ok = in.Read(identifier) && identifier == kRemoteProcedureCall && in.Read(nameLength) && nameLength != 0 &&
              static_cast<size_t>(nameLength) * 8 <= in.GetNumberOfUnreadBits();
    if (ok)
    {
        // The name's whole bytes start at byte 2.
        name = std::string_view(reinterpret_cast<const char*>(data) + 2, nameLength);
        in.IgnoreBytes(nameLength);
        // The bit count is rounded up to whole bytes: 13 gives (13 + 7) / 8 * 8 = 16 bits that
        // must be left. The name was viewed in place, so the stream had to be moved past it first.
        ok = in.Read(hasTimestamp) && in.Read(timestamp) && in.Read(bits) && (static_cast<size_t>(bits) + 7) / 8 * 8 <= in.GetNumberOfUnreadBits();
    }
    if (!ok)
    {
        s.rpcError = "Malformed remote procedure call from " + sender.ToString();
        return s.rpcError.c_str();
    }
    auto found = s.procedures.find(name);
    if (found == s.procedures.end())
    {
        s.rpcError = "Remote procedure '" + std::string(name) + "' called by " + sender.ToString() + " is not registered";
        return s.rpcError.c_str();
    }
    RPCParameters parameters;
    // Only whole bytes were read, so the offset divides evenly: with a 4-byte name the payload
    // starts at 2 + 4 + 1 + 8 + 4 = 19. It points into `data` and is good only as long as that
    // buffer is.
    parameters.input = bits != 0 ? data + in.GetReadOffset() / 8 : nullptr;
    parameters.numberOfBitsOfData = bits;
    parameters.sender = sender;
    parameters.remoteTimestamp = hasTimestamp != 0 ? timestamp : 0;
    // Points at the map's own key, which stays put until the name is unregistered.
    parameters.functionName = found->first.c_str();
    parameters.recipient = this;
    parameters.userData = found->second.userData;
    found->second.function(&parameters);
    return nullptr;
}

// For the owner's thread only. Gives one packet or null, and does not wait for data. The owner
// releases the packet with DeallocatePacket.
Packet* RakPeer::ReceiveIgnoreRPC()
{
    PeerState& s = *m_State;
    if (s.taken.empty())
    {
        LockGuard guard(s.lock);
        // Takes all waiting packets under one lock; the following calls need no lock until they
        // are used up.
        s.taken.swap(s.incoming);
    }
    // Nothing waits: the owner takes a turn itself when the thread is not in one.
    if (s.taken.empty() && s.active.load() && s.turn.try_lock())
    {
        // ENet's callback needs this thread's peer during the turn; the former value is put back
        // afterwards.
        PeerState* const servicing = t_ServicingPeer;
        t_ServicingPeer = &s;
        s.Turn();
        t_ServicingPeer = servicing;
        s.turn.unlock();
        LockGuard guard(s.lock);
        s.taken.swap(s.incoming);
    }
    if (s.taken.empty())
        return nullptr;
    Packet* packet = s.taken.front();
    s.taken.pop_front();
    // Runs in the order of attachment and may change the packet, as the punch-through client does
    // with its address. A plugin must not attach or detach any from here, since the loop runs over
    // that vector.
    for (PluginInterface* plugin : s.plugins)
        plugin->OnReceive(*packet);
    return packet;
}

void RakPeer::SetIncomingPassword(const char* passwordData, int passwordDataLength)
{
    LockGuard guard(m_State->lock);
    // Null or a length of 0 or less removes the password; from then on only a hello with an empty
    // one is let in.
    if (passwordData == nullptr || passwordDataLength <= 0)
        m_State->password.clear();
    else
        m_State->password.assign(passwordData, static_cast<size_t>(passwordDataLength));
}

std::string RakPeer::GetIncomingPassword() const
{
    LockGuard guard(m_State->lock);
    return m_State->password;
}

// The unassigned address sets the default for later connections and changes all established ones;
// any other address changes just that connection. Before Startup only the default is kept.
void RakPeer::SetTimeoutTime(RakNetTime timeMs, SystemAddress target)
{
    PeerState& s = *m_State;
    LockGuard guard(s.lock);
    if (target == kUnassignedSystemAddress)
        s.timeoutMs = timeMs;
    if (!s.active.load())
        return;
    Command command;
    command.kind = Command::kTimeout;
    command.address = target;
    command.time = timeMs;
    s.commands.push_back(command);
    s.WakeLocked();
}

unsigned short RakPeer::NumberOfConnections() const
{
    LockGuard guard(m_State->lock);
    return static_cast<unsigned short>(m_State->CountLocked(false));
}

unsigned short RakPeer::GetMaximumNumberOfPeers() const
{
    return m_State->maxConnections;
}

// Read without the lock: it changes only in Startup and Shutdown.
SystemAddress RakPeer::GetInternalID(SystemAddress) const
{
    return m_State->internalAddress;
}

SystemAddress RakPeer::GetExternalID(SystemAddress target) const
{
    LockGuard guard(m_State->lock);
    // The unassigned address takes the first established connection's view. Without one the result
    // is a zero address with index 0xFFFF.
    for (const Connection* c : m_State->connections)
    {
        if (c->state == Connection::kConnected && (target == kUnassignedSystemAddress || c->address == target))
            return c->seenAs;
    }
    return SystemAddress{0, 0, 0xFFFF};
}

PeerGUID RakPeer::GetGuidFromSystemAddress(SystemAddress address) const
{
    // The unassigned address stands for this peer itself.
    if (address == kUnassignedSystemAddress)
        return GetMyGUID();
    LockGuard guard(m_State->lock);
    const Connection* c = m_State->FindLocked(address);
    return c != nullptr ? c->guid : kUnassignedPeerGUID;
}

PeerGUID RakPeer::GetMyGUID() const
{
    return PeerGUID{m_State->myGuid.load()};
}

void RakPeer::AttachPlugin(PluginInterface* plugin)
{
    // A null or already attached plugin is ignored, so it gets one OnAttach and each packet once.
    if (plugin == nullptr || std::find(m_State->plugins.begin(), m_State->plugins.end(), plugin) != m_State->plugins.end())
        return;
    m_State->plugins.push_back(plugin);
    plugin->OnAttach(this);
}

// OnDetach goes only to a plugin that was attached; it is off the list by the time it is told.
void RakPeer::DetachPlugin(PluginInterface* plugin)
{
    auto found = std::find(m_State->plugins.begin(), m_State->plugins.end(), plugin);
    if (found == m_State->plugins.end())
        return;
    m_State->plugins.erase(found);
    plugin->OnDetach(this);
}

// Needs no connection. True means the ping was queued; an answer arrives as a packet that starts
// with kPong, and a lost ping gives none.
bool RakPeer::Ping(const char* host, unsigned short remotePort, bool onlyReplyOnAcceptingConnections)
{
    PeerState& s = *m_State;
    SystemAddress target;
    if (!s.active.load() || host == nullptr || !target.SetBinaryAddress(host))
        return false;
    target.port = remotePort;
    LockGuard guard(s.lock);
    Command command;
    command.kind = Command::kPing;
    command.address = target;
    command.flag = onlyReplyOnAcceptingConnections;
    // Taken when the ping is queued, so the measured round trip includes the wait for the next
    // turn.
    command.time = GetTime();
    s.commands.push_back(command);
    s.WakeLocked();
    return true;
}

RakPeer* RakNetworkFactory::CreateRakPeer()
{
    return new RakPeer();
}

void RakNetworkFactory::DestroyRakPeer(RakPeer* peer)
{
    delete peer;
}
}  // namespace RakNet
