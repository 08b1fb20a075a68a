// The phone's services seen from a script: run with --with ScriptTests.PlatformProbe.
[assembly: StringLiteral("PlatformProbeKeyboardText", "hi")]
[assembly: StringLiteral("PlatformProbeBoard", "board")]
[assembly: StringLiteral("PlatformProbeCube", "Cube")]

namespace ScriptTests
{
    // Prints "probe: PlatformProbe <text>": the disconnected network's players and an unassigned
    // view ID, an opened keyboard, a notification's fire date, then the game service one request
    // after the previous answer (achievements before sign-in, sign-in, friends, a score, which
    // hides "Cube"), and last the second display once two are connected. Each step runs in the
    // Update after the answer it waits for.
    public class PlatformProbe : PalvoEngine.MonoBehaviour
    {
        int m_Step;
        bool m_Answered;
        bool m_Result;
        PalvoEngine.SocialPlatforms.GameCenter.GameCenterPlatform m_Platform;
        public PlatformProbe();
        void Update();
        void Begin();
        void OnAnswer(bool result);
        void OnAchievements(PalvoEngine.SocialPlatforms.IAchievement[] achievements);
        static extern void PrintNetwork(PalvoEngine.NetworkPlayer own, string ownIP, int ownPort, string ownGuid, PalvoEngine.NetworkPlayer other,
                                        string otherIP, int otherPort, string otherGuid, string view);
        static extern void PrintKeyboard(bool supported, string text, bool active);
        static extern void PrintNotification(long ticks, bool alertNull);
        static extern void PrintAchievements(int count);
        static extern void PrintSignIn(bool result, string user, string id, bool underage);
        static extern void PrintFriends(bool result, string[] names);
        static extern void PrintScore(bool result);
        static extern void PrintDisplays(int count, int width, int height);
    }
}

namespace ScriptTests
{
    // What the game service's callbacks answered, for the engine API's tests: the answers in
    // order (1 true, 0 false; for arrays their length plus 100) and their count.
    public class PlatformRecorder
    {
        public static int s_Count;
        public static int s_First;
        public static int s_Last;
        public PlatformRecorder();
        public static void OnBool(bool result);
        public static void OnAchievements(PalvoEngine.SocialPlatforms.IAchievement[] achievements);
    }
}
