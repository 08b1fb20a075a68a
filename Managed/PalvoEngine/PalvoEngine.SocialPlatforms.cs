// The social platform: profiles, the local user, achievements and their descriptions, scores and
// leaderboards, and the game service's platform that fills them from its native records.
using System;
using System.Collections.Generic;
using PalvoEngine.SocialPlatforms;
using PalvoEngine.SocialPlatforms.GameCenter;

// The placeholders of objects made before the service filled them, the text forms' words and the
// messages the platform logs.
[assembly: StringLiteral("SocialProfileName", "Uninitialized")]
[assembly: StringLiteral("SocialProfileID", "0")]
[assembly: StringLiteral("SocialAchievementID", "unknown")]
[assembly: StringLiteral("SocialLeaderboardID", "unknown")]
[assembly: StringLiteral("SocialSeparator", " - ")]
[assembly: StringLiteral("ScoreRankLabel", "Rank: '")]
[assembly: StringLiteral("ScoreValueLabel", "' Value: '")]
[assembly: StringLiteral("ScoreCategoryLabel", "' Category: '")]
[assembly: StringLiteral("ScorePlayerLabel", "' PlayerID: '")]
[assembly: StringLiteral("ScoreDateLabel", "' Date: '")]
[assembly: StringLiteral("LeaderboardIDLabel", "ID: '")]
[assembly: StringLiteral("LeaderboardTitleLabel", "' Title: '")]
[assembly: StringLiteral("LeaderboardLoadingLabel", "' Loading: '")]
[assembly: StringLiteral("LeaderboardRangeLabel", "' Range: [")]
[assembly: StringLiteral("LeaderboardCountLabel", ",")]
[assembly: StringLiteral("LeaderboardMaxRangeLabel", "] MaxRange: '")]
[assembly: StringLiteral("LeaderboardScoresLabel", "' Scores: '")]
[assembly: StringLiteral("LeaderboardUserScopeLabel", "' UserScope: '")]
[assembly: StringLiteral("LeaderboardTimeScopeLabel", "' TimeScope: '")]
[assembly: StringLiteral("LeaderboardFilterLabel", "' UserFilter: '")]
[assembly: StringLiteral("SocialTextEnd", "'")]
[assembly: StringLiteral("ProfileIndexOutOfRange", "Failed to store a user profile: index out of range")]
[assembly: StringLiteral("NotAuthenticated", "Not authenticated to the game service: sign in first")]
[assembly: StringLiteral("NoAchievementDescriptions", "No achievement descriptions were returned")]
[assembly: StringLiteral("NoAchievements", "No achievements were returned")]
[assembly: StringLiteral("DescriptionImageIndexOutOfRange", "Achievement description image index out of range")]
[assembly: StringLiteral("UserImageIndexCheck", "Failed to set a user image: index out of range")]
[assembly: StringLiteral("UserImageIndexOutOfRange", "Profile image index out of range")]
[assembly: GenericInstance(typeof(System.Action<bool>))]
[assembly: GenericInstance(typeof(System.Action<PalvoEngine.SocialPlatforms.IUserProfile[]>))]
[assembly: GenericInstance(typeof(System.Action<PalvoEngine.SocialPlatforms.IAchievementDescription[]>))]
[assembly: GenericInstance(typeof(System.Action<PalvoEngine.SocialPlatforms.IAchievement[]>))]
[assembly: GenericInstance(typeof(System.Action<PalvoEngine.SocialPlatforms.IScore[]>))]
[assembly: GenericInstance(typeof(System.Collections.Generic.List<PalvoEngine.SocialPlatforms.GameCenter.GcLeaderboard>))]
[assembly: GenericInstance(typeof(System.Collections.Generic.List<PalvoEngine.SocialPlatforms.GameCenter.GcLeaderboard>.Enumerator<PalvoEngine.SocialPlatforms.GameCenter.GcLeaderboard>))]

namespace PalvoEngine.SocialPlatforms
{
    public enum UserState { Online = 0, OnlineAndAway = 1, OnlineAndBusy = 2, Offline = 3, Playing = 4 }
    // Passed unchanged to the service: 0 everyone, 1 friends only.
    public enum UserScope { Global = 0, FriendsOnly = 1 }
    public enum TimeScope { Today = 0, Week = 1, AllTime = 2 }

    public struct Range
    {
        public int from;
        public int count;
        public Range(int fromValue, int valueCount);
    }

    public interface IUserProfile
    {
        string userName { get; }
        string id { get; }
        bool isFriend { get; }
        UserState state { get; }
        Texture2D image { get; }
    }

    public interface ILocalUser : IUserProfile
    {
        IUserProfile[] friends { get; }
        bool authenticated { get; }
        bool underage { get; }
    }

    public interface IAchievementDescription
    {
        string id { get; set; }
        string title { get; }
        Texture2D image { get; }
        string achievedDescription { get; }
        string unachievedDescription { get; }
        bool hidden { get; }
        int points { get; }
    }

    public interface IAchievement
    {
        string id { get; set; }
        double percentCompleted { get; set; }
        bool completed { get; }
        bool hidden { get; }
        DateTime lastReportedDate { get; }
    }

    public interface IScore
    {
        string leaderboardID { get; set; }
        long value { get; set; }
        DateTime date { get; }
        string formattedValue { get; }
        string userID { get; }
        int rank { get; }
    }

    public interface ILeaderboard
    {
        string id { get; set; }
        UserScope userScope { get; set; }
        Range range { get; set; }
        TimeScope timeScope { get; set; }
        bool loading { get; }
        IScore localUserScore { get; }
        uint maxRange { get; }
        IScore[] scores { get; }
        string title { get; }
    }

    public interface ISocialPlatform
    {
        ILocalUser localUser { get; }
        void LoadUsers(string[] userIDs, Action<IUserProfile[]> callback);
        void ReportProgress(string achievementID, double progress, Action<bool> callback);
        void LoadAchievementDescriptions(Action<IAchievementDescription[]> callback);
        void LoadAchievements(Action<IAchievement[]> callback);
        IAchievement CreateAchievement();
        void ReportScore(long score, string board, Action<bool> callback);
        void LoadScores(string leaderboardID, Action<IScore[]> callback);
        ILeaderboard CreateLeaderboard();
        void ShowAchievementsUI();
        void ShowLeaderboardUI();
        void Authenticate(ILocalUser user, Action<bool> callback);
        void LoadFriends(ILocalUser user, Action<bool> callback);
        void LoadScores(ILeaderboard board, Action<bool> callback);
        bool GetLoading(ILeaderboard board);
    }

    public class UserProfile : IUserProfile
    {
        protected string m_UserName;
        protected string m_ID;
        protected bool m_IsFriend;
        protected UserState m_State;
        protected Texture2D m_Image;
        public UserProfile();
        public UserProfile(string name, string id, bool friend, UserState state, Texture2D image);
        public override string ToString();
        public void SetUserName(string name);
        public void SetUserID(string id);
        public void SetImage(Texture2D image);
        public string userName { get; }
        public string id { get; }
        public bool isFriend { get; }
        public UserState state { get; }
        public Texture2D image { get; }
    }

    public class LocalUser : UserProfile, ILocalUser
    {
        UserProfile[] m_Friends;
        bool m_Authenticated;
        bool m_Underage;
        public LocalUser();
        public void SetFriends(UserProfile[] friends);
        public void SetAuthenticated(bool value);
        public void SetUnderage(bool value);
        public IUserProfile[] friends { get; }
        public bool authenticated { get; }
        public bool underage { get; }
    }

    public class AchievementDescription : IAchievementDescription
    {
        string m_Title;
        Texture2D m_Image;
        string m_AchievedDescription;
        string m_UnachievedDescription;
        bool m_Hidden;
        int m_Points;
        string m_ID;
        public AchievementDescription(string id, string title, Texture2D image, string achievedDescription, string unachievedDescription,
                                      bool hidden, int points);
        public override string ToString();
        public void SetImage(Texture2D image);
        public string id { get; set; }
        public string title { get; }
        public Texture2D image { get; }
        public string achievedDescription { get; }
        public string unachievedDescription { get; }
        public bool hidden { get; }
        public int points { get; }
    }

    public class Achievement : IAchievement
    {
        bool m_Completed;
        bool m_Hidden;
        DateTime m_LastReportedDate;
        string m_ID;
        double m_PercentCompleted;
        public Achievement(string id, double percentCompleted, bool completed, bool hidden, DateTime lastReportedDate);
        public Achievement(string id, double percent);
        public Achievement();
        public override string ToString();
        public string id { get; set; }
        public double percentCompleted { get; set; }
        public bool completed { get; }
        public bool hidden { get; }
        public DateTime lastReportedDate { get; }
    }

    public class Score : IScore
    {
        DateTime m_Date;
        string m_FormattedValue;
        string m_UserID;
        int m_Rank;
        string m_LeaderboardID;
        long m_Value;
        public Score(string leaderboardID, long value);
        public Score(string leaderboardID, long value, string userID, DateTime date, string formattedValue, int rank);
        public override string ToString();
        public string leaderboardID { get; set; }
        public long value { get; set; }
        public DateTime date { get; }
        public string formattedValue { get; }
        public string userID { get; }
        public int rank { get; }
    }

    public class Leaderboard : ILeaderboard
    {
        bool m_Loading;
        IScore m_LocalUserScore;
        uint m_MaxRange;
        IScore[] m_Scores;
        string m_Title;
        string[] m_UserIDs;
        string m_ID;
        UserScope m_UserScope;
        Range m_Range;
        TimeScope m_TimeScope;
        public Leaderboard();
        public override string ToString();
        public void SetLocalScore(IScore score);
        public void SetMaxRange(uint maxRange);
        public void SetScores(IScore[] scores);
        public void SetTitle(string title);
        public string[] GetUserFilter();
        public string id { get; set; }
        public UserScope userScope { get; set; }
        public Range range { get; set; }
        public TimeScope timeScope { get; set; }
        public bool loading { get; }
        public IScore localUserScore { get; }
        public uint maxRange { get; }
        public IScore[] scores { get; }
        public string title { get; }
    }
}

namespace PalvoEngine.SocialPlatforms.GameCenter
{
    // The native records the service's bridge hands over, field by field.
    public struct GcUserProfileData
    {
        public string userName;
        public string userID;
        public int isFriend;
        public Texture2D image;
        public UserProfile ToUserProfile();
        public void AddToArray(ref UserProfile[] array, int number);
    }

    public struct GcAchievementDescriptionData
    {
        public string m_Identifier;
        public string m_Title;
        public Texture2D m_Image;
        public string m_AchievedDescription;
        public string m_UnachievedDescription;
        public int m_Hidden;
        public int m_Points;
        public AchievementDescription ToAchievementDescription();
    }

    public struct GcAchievementData
    {
        public string m_Identifier;
        public double m_PercentCompleted;
        public int m_Completed;
        public int m_Hidden;
        public int m_LastReportedDate;
        public Achievement ToAchievement();
    }

    public struct GcScoreData
    {
        public string m_Category;
        public int m_ValueLow;
        public int m_ValueHigh;
        public int m_Date;
        public string m_FormattedValue;
        public string m_PlayerID;
        public int m_Rank;
        public Score ToScore();
    }

    // All state is static: every instance is the same platform. One callback per kind of request.
    public class GameCenterPlatform : ISocialPlatform
    {
        static Action<bool> s_AuthenticateCallback;
        static Action<bool> s_FriendsCallback;
        static Action<IAchievementDescription[]> s_DescriptionLoaderCallback;
        static Action<IAchievement[]> s_AchievementLoaderCallback;
        static Action<bool> s_ProgressCallback;
        static Action<bool> s_ScoreCallback;
        static Action<IScore[]> s_ScoreLoaderCallback;
        static Action<bool> s_LeaderboardCallback;
        static Action<IUserProfile[]> s_UsersCallback;
        static AchievementDescription[] s_DescriptionCache;
        static UserProfile[] s_FriendsCache;
        static UserProfile[] s_UsersCache;
        static Action<bool> s_ResetCallback;
        static LocalUser s_LocalUser;
        static List<GcLeaderboard> s_LeaderboardTrackers;
        static GameCenterPlatform();
        public GameCenterPlatform();

        static extern void Internal_Authenticate();
        static extern bool Internal_Authenticated();
        static extern string Internal_UserName();
        static extern string Internal_UserID();
        static extern bool Internal_Underage();
        static extern Texture2D Internal_UserImage();
        static extern void Internal_LoadFriends();
        static extern void Internal_LoadAchievementDescriptions();
        static extern void Internal_LoadAchievements();
        static extern void Internal_ReportProgress(string id, double progress);
        static extern void Internal_ReportScore(long score, string category);
        static extern void Internal_LoadScores(string category);
        static extern void Internal_ShowAchievementsUI();
        static extern void Internal_ShowLeaderboardUI();
        static extern void Internal_LoadUsers(string[] userIds);
        static extern void Internal_ResetAllAchievements();
        static extern void Internal_ShowDefaultAchievementBanner(bool value);
        static extern void Internal_ShowSpecificLeaderboardUI(string leaderboardID, int timeScope);

        public void Authenticate(ILocalUser user, Action<bool> callback);
        public void LoadFriends(ILocalUser user, Action<bool> callback);
        public ILocalUser localUser { get; }
        public void LoadUsers(string[] userIDs, Action<IUserProfile[]> callback);
        public void LoadAchievementDescriptions(Action<IAchievementDescription[]> callback);
        public void LoadAchievements(Action<IAchievement[]> callback);
        public void ReportProgress(string achievementID, double progress, Action<bool> callback);
        public void ReportScore(long score, string board, Action<bool> callback);
        public void LoadScores(string leaderboardID, Action<IScore[]> callback);
        public void LoadScores(ILeaderboard board, Action<bool> callback);
        public bool GetLoading(ILeaderboard board);
        public void ShowAchievementsUI();
        public void ShowLeaderboardUI();
        public static void ShowSpecificLeaderboardUI(string leaderboardID, TimeScope timeScope);
        public static void ShowDefaultAchievementBanner(bool value);
        public static void ResetAllAchievements(Action<bool> callback);
        public ILeaderboard CreateLeaderboard();
        public IAchievement CreateAchievement();

        // The bridge's answers, called by name.
        static void AuthenticateCallbackWrapper(int result);
        static void ClearFriends(int size);
        static void SetFriends(GcUserProfileData data, int number);
        static void SetFriendImage(Texture2D texture, int number);
        static void TriggerFriendsCallbackWrapper(int result);
        static void ClearUsers(int size);
        static void SetUser(GcUserProfileData data, int number);
        static void SetUserImage(Texture2D texture, int number);
        static void TriggerUsersCallbackWrapper();
        static void ClearAchievementDescriptions(int size);
        static void SetAchievementDescription(GcAchievementDescriptionData data, int number);
        static void SetAchievementDescriptionImage(Texture2D texture, int number);
        static void TriggerAchievementDescriptionCallback();
        static void AchievementCallbackWrapper(GcAchievementData[] result);
        static void ProgressCallbackWrapper(bool success);
        static void ScoreCallbackWrapper(bool success);
        static void ScoreLoaderCallbackWrapper(GcScoreData[] result);
        static void LeaderboardCallbackWrapper(bool success);
        static void TriggerResetAchievementCallback(bool result);
        static void PopulateLocalUser();
        static void SafeSetUserImage(ref UserProfile[] array, Texture2D texture, int number);
        static void SafeClearArray(ref UserProfile[] array, int size);
        bool VerifyAuthentication();
    }

    // One leaderboard load: the native request while it runs, and the leaderboard it fills.
    public sealed class GcLeaderboard
    {
        IntPtr m_InternalLeaderboard;
        Leaderboard m_GenericLeaderboard;
        internal GcLeaderboard(Leaderboard board);
        ~GcLeaderboard();
        internal bool Contains(Leaderboard board);
        internal void SetScores(GcScoreData[] scoreDatas);
        internal void SetLocalScore(GcScoreData scoreData);
        internal void SetMaxRange(uint maxRange);
        internal void SetTitle(string title);
        internal extern void Internal_LoadScores(string category, int from, int count, int playerScope, int timeScope);
        internal extern void Internal_LoadScoresWithUsers(string category, int timeScope, string[] userIDs);
        internal extern bool Loading();
        public extern void Dispose();
    }
}
