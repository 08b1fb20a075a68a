// Networking messages as a script sees them: run with --with ScriptTests.NetProbe.
namespace ScriptTests
{
    // Prints "probe: NetProbe <message> ..." for each networking message until it has asked to
    // quit: as a client after "OnConnectedToServer", as a server after "OnPlayerDisconnected", and
    // after a host list arrived ("OnMasterServerEvent" 4).
    // The messages are numbered for the printer: 0 OnServerInitialized, 1 OnPlayerConnected,
    // 2 OnPlayerDisconnected, 3 OnDisconnectedFromServer, 4 OnFailedToConnect,
    // 5 OnMasterServerEvent.
    public class NetProbe : PalvoEngine.MonoBehaviour
    {
        bool m_Quitting;
        public NetProbe();
        void OnServerInitialized(PalvoEngine.NetworkPlayer player);
        void OnPlayerConnected(PalvoEngine.NetworkPlayer player);
        void OnPlayerDisconnected(PalvoEngine.NetworkPlayer player);
        void OnConnectedToServer();
        void OnDisconnectedFromServer(int info);
        void OnFailedToConnect(int error);
        void OnMasterServerEvent(int e);
        static extern void PrintPlayer(int message, PalvoEngine.NetworkPlayer player);
        static extern void PrintCode(int message, int code);
        static extern void PrintConnected();
    }

    // On "Beacon", which a network view observes: as a server, once a player connected, moves its
    // game object by (0.25, 0, 0) every 30 Updates; prints the RPC it is sent.
    public class NetBeacon : PalvoEngine.MonoBehaviour
    {
        bool m_Connected;
        int m_Updates;
        public NetBeacon();
        void OnPlayerConnected(PalvoEngine.NetworkPlayer player);
        void Update();
        [PalvoEngine.RPC] void Echo(string text, int number, PalvoEngine.NetworkMessageInfo info);
        static extern void Step(NetBeacon beacon);
        static extern void PrintEcho(string text, int number, PalvoEngine.NetworkMessageInfo info);
    }

    // On the prefab "NetBall": prints its network instantiation (the clone's name and its views'
    // IDs) and its destruction.
    public class NetBall : PalvoEngine.MonoBehaviour
    {
        public NetBall();
        void OnNetworkInstantiate(PalvoEngine.NetworkMessageInfo info);
        void OnDestroy();
        static extern void PrintInstantiated(NetBall ball);
        static extern void PrintDestroyed(NetBall ball);
    }

    // Takes RPCs (the networking benchmark's and tests'): adds up their numbers; its total is its
    // view state. Plain has no RPC attribute.
    public class NetSink : PalvoEngine.MonoBehaviour
    {
        int m_Total;
        public NetSink();
        [PalvoEngine.RPC] void Take(int number, string text, PalvoEngine.Vector3 at);
        void Plain(int number);
        void OnSerializeNetworkView(PalvoEngine.BitStream stream, PalvoEngine.NetworkMessageInfo info);
    }
}
