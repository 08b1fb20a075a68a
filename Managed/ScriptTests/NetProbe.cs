// Networking messages as a script sees them: run with --with ScriptTests.NetProbe.
namespace ScriptTests
{
    // Prints "probe: NetProbe <message> ..." for each networking message until it has asked to
    // quit: as a client after "OnConnectedToServer", as a server after "OnPlayerDisconnected".
    // The messages are numbered for the printer: 0 OnServerInitialized, 1 OnPlayerConnected,
    // 2 OnPlayerDisconnected, 3 OnDisconnectedFromServer, 4 OnFailedToConnect.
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
        static extern void PrintPlayer(int message, PalvoEngine.NetworkPlayer player);
        static extern void PrintCode(int message, int code);
        static extern void PrintConnected();
    }
}
