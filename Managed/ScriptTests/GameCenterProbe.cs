// The game service's players, achievements and leaderboards seen from a script: run with
// --with ScriptTests.GameCenterProbe.
[assembly: StringLiteral("GameCenterProbeFirst", "first")]
[assembly: StringLiteral("GameCenterProbeDone", "done")]
[assembly: StringLiteral("GameCenterProbeBoard", "board")]
[assembly: StringLiteral("GameCenterProbeDan", "D4")]
[assembly: StringLiteral("GameCenterProbeBob", "B2")]

namespace ScriptTests
{
    // Prints "probe: GameCenterProbe <text>": once the player gave it the focus at start it signs
    // in, then, each in the Update after the
    // previous answer: the friends, progress ("first", 50), ("first", 60), ("done", 80), the
    // leaderboard "board" over ranks 1 to 10, the achievements screen (answered by the focus that
    // comes back when it closes) and the users D4 and B2. Every OnApplicationFocus after the
    // sign-in began is printed.
    public class GameCenterProbe : PalvoEngine.MonoBehaviour
    {
        int m_Step;
        bool m_Waited;
        bool m_Answered;
        bool m_Result;
        PalvoEngine.SocialPlatforms.GameCenter.GameCenterPlatform m_Platform;
        PalvoEngine.SocialPlatforms.ILeaderboard m_Board;
        public GameCenterProbe();
        void Update();
        void OnApplicationFocus(bool focus);
        void OnAnswer(bool result);
        void OnUsers(PalvoEngine.SocialPlatforms.IUserProfile[] users);
        static extern void PrintFocus(bool focus);
        static extern void PrintSignIn(bool result, string user, string id, int width, int height);
        static extern void AddFriend(string name, int width, int height);
        static extern void PrintFriends(int count);
        static extern void PrintProgress(string id, int percent, bool result);
        static extern void PrintBoard(string title, uint maxRange, long local, int rank, int count);
        static extern void AddUser(string name, bool friend);
        static extern void PrintUsers(int count);
    }
}
