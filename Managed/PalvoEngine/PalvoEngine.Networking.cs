// The legacy multiplayer layer as scripts see it: players, view IDs, the bit stream views are
// serialised through, the record of a received message and the master server's host record.
using System;

[assembly: StringLiteral("NetworkPlayerConstructed", "NetworkPlayer constructor with arguments is not supported; it gives player 0")]
[assembly: StringLiteral("NetworkMessageWithoutView", "No NetworkView is assigned to this NetworkMessageInfo object. Note that this is expected in OnNetworkInstantiate().")]

namespace PalvoEngine
{
    // A player index; -1 is no player.
    public struct NetworkPlayer
    {
        int index;
        public NetworkPlayer(string ip, int port);
        static extern string Internal_GetIPAddress(int index);
        static extern int Internal_GetPort(int index);
        static extern string Internal_GetExternalIP();
        static extern int Internal_GetExternalPort();
        static extern string Internal_GetLocalIP();
        static extern int Internal_GetLocalPort();
        static extern int Internal_GetPlayerIndex();
        static extern string Internal_GetGUID(int index);
        static extern string Internal_GetLocalGUID();
        public static bool operator ==(NetworkPlayer lhs, NetworkPlayer rhs);
        public static bool operator !=(NetworkPlayer lhs, NetworkPlayer rhs);
        public override int GetHashCode();
        public override bool Equals(object other);
        public string ipAddress { get; }
        public int port { get; }
        public string guid { get; }
        public override string ToString();
        public string externalIP { get; }
        public int externalPort { get; }
        public static NetworkPlayer unassigned { get; }
    }

    // Level prefix, ID and kind (1 an ID given by a scene, else allocated at run time); all zero
    // is the unassigned ID.
    public struct NetworkViewID
    {
        uint a;
        uint b;
        int c;
        static extern void INTERNAL_get_unassigned(out NetworkViewID value);
        static extern bool INTERNAL_CALL_Internal_IsMine(ref NetworkViewID value);
        static extern void INTERNAL_CALL_Internal_GetOwner(ref NetworkViewID value, out NetworkPlayer player);
        static extern string INTERNAL_CALL_Internal_GetString(ref NetworkViewID value);
        static extern bool INTERNAL_CALL_Internal_Compare(ref NetworkViewID lhs, ref NetworkViewID rhs);
        [StructForm] public static NetworkViewID unassigned { get; }
        public bool isMine { get; }
        public NetworkPlayer owner { get; }
        public override string ToString();
        public static bool operator ==(NetworkViewID lhs, NetworkViewID rhs);
        public static bool operator !=(NetworkViewID lhs, NetworkViewID rhs);
        public override int GetHashCode();
        public override bool Equals(object other);
    }

    public sealed class NetworkView : Behaviour
    {
        static extern NetworkView INTERNAL_CALL_Find(ref NetworkViewID viewID);
        [StructForm] public static NetworkView Find(NetworkViewID viewID);
    }

    // The native stream is attached while the networking layer serialises a view; each Serialize
    // reads the value when the stream is reading and writes it otherwise.
    public class BitStream
    {
        IntPtr m_Ptr;
        public BitStream();
        extern void Serializeb(ref int value);
        extern void Serializec(ref char value);
        extern void Serializes(ref short value);
        extern void Serializei(ref int value);
        extern void Serializef(ref float value, float maximumDelta);
        static extern void INTERNAL_CALL_Serializeq(BitStream self, ref Quaternion value, float maximumDelta);
        static extern void INTERNAL_CALL_Serializev(BitStream self, ref Vector3 value, float maximumDelta);
        static extern void INTERNAL_CALL_Serializen(BitStream self, ref NetworkViewID viewID);
        [StructForm] void Serializeq(ref Quaternion value, float maximumDelta);
        [StructForm] void Serializev(ref Vector3 value, float maximumDelta);
        [StructForm] void Serializen(ref NetworkViewID viewID);
        public void Serialize(ref bool value);
        public void Serialize(ref char value);
        public void Serialize(ref short value);
        public void Serialize(ref int value);
        public void Serialize(ref float value);
        public void Serialize(ref float value, float maxDelta);
        public void Serialize(ref Quaternion value);
        public void Serialize(ref Quaternion value, float maxDelta);
        public void Serialize(ref Vector3 value);
        public void Serialize(ref Vector3 value, float maxDelta);
        public void Serialize(ref NetworkPlayer value);
        public void Serialize(ref NetworkViewID viewID);
        public extern bool isReading { get; }
        public extern bool isWriting { get; }
        public extern void Serialize(ref string value);
    }

    public struct NetworkMessageInfo
    {
        double m_TimeStamp;
        NetworkPlayer m_Sender;
        NetworkViewID m_ViewID;
        public double timestamp { get; }
        public NetworkPlayer sender { get; }
        public NetworkView networkView { get; }
        static extern NetworkView NullNetworkView();
    }

    // One entry of a master server's host list.
    public sealed class HostData
    {
        int m_Nat;
        string m_GameType;
        string m_GameName;
        int m_ConnectedPlayers;
        int m_PlayerLimit;
        string[] m_IP;
        int m_Port;
        int m_PasswordProtected;
        string m_Comment;
        string m_GUID;
        public HostData();
        public bool useNat { get; set; }
        public string gameType { get; set; }
        public string gameName { get; set; }
        public int connectedPlayers { get; set; }
        public int playerLimit { get; set; }
        public string[] ip { get; set; }
        public int port { get; set; }
        public bool passwordProtected { get; set; }
        public string comment { get; set; }
        public string guid { get; set; }
    }
}
