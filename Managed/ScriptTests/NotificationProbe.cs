// What the application was told of notifications, seen from a script: run with
// --with ScriptTests.NotificationProbe; and a URL opened from a script (ScriptTests.URLProbe).
[assembly: StringLiteral("URLProbeAddress", "http://127.0.0.1:9/a;touch out/palvo-url-ran")]

namespace ScriptTests
{
    // On its tenth Update prints "probe: NotificationProbe remote N: alert 'A' action B badge C
    // sound 'S' info K=V ..." for each received remote notification (its user information with the
    // keys sorted), "probe: NotificationProbe local N: alert 'A' badge C info ..." for each local
    // one, then "probe: NotificationProbe token HEX error 'E'".
    public class NotificationProbe : PalvoEngine.MonoBehaviour
    {
        int m_Updates;
        public NotificationProbe();
        void Update();
        static extern int RemoteCount();
        static extern int LocalCount();
        // Binds the object to a copy of the received notification of that index.
        static extern void BindRemote(PalvoEngine.iOS.RemoteNotification notification, int index);
        static extern void BindLocal(PalvoEngine.iOS.LocalNotification notification, int index);
        static extern byte[] DeviceToken();
        static extern string RegistrationError();
        static extern void PrintRemote(int number, string alert, bool hasAction, int badge, string sound, System.Collections.IDictionary info);
        static extern void PrintLocal(int number, string alert, int badge, System.Collections.IDictionary info);
        static extern void PrintToken(byte[] token, string error);
    }

    // Opens "http://127.0.0.1:9/a;touch out/palvo-url-ran" in its first Update and prints
    // "probe: URLProbe opened".
    public class URLProbe : PalvoEngine.MonoBehaviour
    {
        bool m_Opened;
        public URLProbe();
        void Update();
        static extern void PrintOpened();
    }

    // Ads made by the script tests' calls (no engine operation makes one): in Start a standard
    // banner at the bottom of the main view and an interstitial without auto-reload; the banner
    // is shown in the first Update and the interstitial in the sixth. Prints "probe: AdProbe
    // banner WxH at (X, Y)" after showing, and one line per ad event it is told of.
    public class AdProbe : PalvoEngine.MonoBehaviour
    {
        int m_Updates;
        public AdProbe();
        void Start();
        void Update();
        void OnDestroy();
        static void OnBannerClicked();
        static void OnBannerLoaded();
        static void OnBannerFailed();
        static void OnInterstitialLoaded();
        static void OnInterstitialViewed();
        static extern void CreateAds();
        static extern void ShowBanner();
        static extern void ShowInterstitial();
        static extern void DestroyAds();
        static extern void PrintEvent(int kind);
    }
}
