// The phone's ad events and its local and remote notifications, each over a native object of the
// application layer.
using System;

namespace PalvoEngine.iOS
{
    // The system's calendar-unit bits.
    public enum CalendarUnit
    {
        Era = 2, Year = 4, Month = 8, Day = 16, Hour = 32, Minute = 64, Second = 128, Week = 256, Weekday = 512, WeekdayOrdinal = 1024,
        Quarter = 2048
    }
    // The application layer's calendar table.
    public enum CalendarIdentifier
    {
        GregorianCalendar = 0, BuddhistCalendar = 1, ChineseCalendar = 2, HebrewCalendar = 3, IslamicCalendar = 4, IslamicCivilCalendar = 5,
        JapaneseCalendar = 6, RepublicOfChinaCalendar = 7, PersianCalendar = 8, IndianCalendar = 9, ISO8601Calendar = 10
    }

    // The engine calls the Fire methods by name, once for each ad event of the frame.
    public sealed class ADBannerView
    {
        public delegate void BannerWasClickedDelegate();
        public delegate void BannerWasLoadedDelegate();
        public delegate void BannerFailedToLoadDelegate();
        IntPtr _bannerView;
        static BannerWasClickedDelegate onBannerWasClicked;
        static BannerWasLoadedDelegate onBannerWasLoaded;
        static BannerFailedToLoadDelegate onBannerFailedToLoad;
        ~ADBannerView();
        static extern void Native_DestroyBanner(IntPtr view);
        static void FireBannerWasClicked();
        static void FireBannerWasLoaded();
        static void FireBannerFailedToLoad();
    }

    public sealed class ADInterstitialAd
    {
        public delegate void InterstitialWasLoadedDelegate();
        public delegate void InterstitialWasViewedDelegate();
        IntPtr interstitialView;
        static InterstitialWasLoadedDelegate onInterstitialWasLoaded;
        static InterstitialWasViewedDelegate onInterstitialWasViewed;
        ~ADInterstitialAd();
        static extern void Native_DestroyInterstitial(IntPtr view);
        static void FireInterstitialWasLoaded();
        static void FireInterstitialWasViewed();
    }

    // The fire date crosses as seconds since 2001-01-01 00:00:00 in universal time.
    public sealed class LocalNotification
    {
        IntPtr notificationWrapper;
        static long m_NSReferenceDateTicks;
        static LocalNotification();
        public LocalNotification();
        ~LocalNotification();
        extern void InitWrapper();
        extern double GetFireDate();
        extern void SetFireDate(double dt);
        extern void Destroy();
        public DateTime fireDate { get; set; }
        public extern string timeZone { get; set; }
        public extern CalendarUnit repeatInterval { get; set; }
        public extern CalendarIdentifier repeatCalendar { get; set; }
        public extern string alertBody { get; set; }
        public extern string alertAction { get; set; }
        public extern bool hasAction { get; set; }
        public extern string alertLaunchImage { get; set; }
        public extern int applicationIconBadgeNumber { get; set; }
        public extern string soundName { get; set; }
        public static extern string defaultSoundName { get; }
        public extern System.Collections.IDictionary userInfo { get; set; }
    }

    public sealed class RemoteNotification
    {
        IntPtr notificationWrapper;
        public RemoteNotification();
        ~RemoteNotification();
        extern void Destroy();
        public extern string alertBody { get; }
        public extern bool hasAction { get; }
        public extern int applicationIconBadgeNumber { get; }
        public extern string soundName { get; }
        public extern System.Collections.IDictionary userInfo { get; }
    }
}
