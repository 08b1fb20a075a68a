// Application-wide state: time, the screen, input, touches and the on-screen keyboard.
using System;
namespace PalvoEngine
{
    public enum RuntimePlatform { IPhonePlayer = 8 }
    public enum ScreenOrientation { Unknown = 0, Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4, AutoRotation = 5 }
    public enum IMECompositionMode { Auto = 0, On = 1, Off = 2 }
    public enum TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 }
    public enum TouchType { Direct = 0, Indirect = 1, Stylus = 2 }

    public sealed class Time
    {
        public Time();
        public static extern float time { get; }
        public static extern float deltaTime { get; }
        public static extern float unscaledTime { get; }
        public static extern float unscaledDeltaTime { get; }
        public static extern int frameCount { get; }
        public static extern float realtimeSinceStartup { get; }
    }

    public sealed class Screen
    {
        public static extern int width { get; }
        public static extern int height { get; }
        public static extern float dpi { get; }
        public static extern bool fullScreen { get; }
        public static extern bool autorotateToPortrait { get; set; }
        public static extern bool autorotateToPortraitUpsideDown { get; set; }
        public static extern bool autorotateToLandscapeLeft { get; set; }
        public static extern bool autorotateToLandscapeRight { get; set; }
        public static extern ScreenOrientation orientation { get; set; }
        public static extern int sleepTimeout { set; }
    }

    // The touch input's record, word for word.
    public struct Touch
    {
        int m_FingerId;
        Vector2 m_Position;
        Vector2 m_RawPosition;
        Vector2 m_PositionDelta;
        float m_TimeDelta;
        int m_TapCount;
        TouchPhase m_Phase;
        TouchType m_Type;
        float m_Pressure;
        float m_maximumPossiblePressure;
        float m_Radius;
        float m_RadiusVariance;
        float m_AltitudeAngle;
        float m_AzimuthAngle;
        public int fingerId { get; }
        public Vector2 position { get; }
        public TouchPhase phase { get; }
        public TouchType type { get; }
    }

    public sealed class Input
    {
        public static extern float GetAxisRaw(string axisName);
        public static extern bool GetButtonDown(string buttonName);
        public static extern bool GetMouseButton(int button);
        public static extern bool GetMouseButtonDown(int button);
        public static extern bool GetMouseButtonUp(int button);
        static extern void INTERNAL_get_mousePosition(out Vector3 value);
        static extern void INTERNAL_get_mouseScrollDelta(out Vector2 value);
        public static extern bool mousePresent { get; }
        public static extern Touch GetTouch(int index);
        public static extern int touchCount { get; }
        public static extern IMECompositionMode imeCompositionMode { set; }
        public static extern string compositionString { get; }
        static extern void INTERNAL_set_compositionCursorPos(ref Vector2 value);
        [StructForm] public static Vector3 mousePosition { get; }
        [StructForm] public static Vector2 mouseScrollDelta { get; }
        [StructForm] public static Vector2 compositionCursorPos { set; }
        public static extern bool touchSupported { get; }
    }

    public struct TouchScreenKeyboard_InternalConstructorHelperArguments
    {
        public uint keyboardType;
        public uint autocorrection;
        public uint multiline;
        public uint secure;
        public uint alert;
    }

    // Passed unchanged to the system keyboard.
    public enum TouchScreenKeyboardType
    {
        Default = 0, ASCIICapable = 1, NumbersAndPunctuation = 2, URL = 3, NumberPad = 4, PhonePad = 5, NamePhonePad = 6, EmailAddress = 7
    }

    // Every keyboard that still holds its native keyboard reads and writes the one system keyboard.
    public sealed class TouchScreenKeyboard
    {
        IntPtr m_Ptr;
        public TouchScreenKeyboard(string text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
                                   string textPlaceholder);
        ~TouchScreenKeyboard();
        public static TouchScreenKeyboard Open(string text, [ParameterDefaultValue("TouchScreenKeyboardType.Default")] TouchScreenKeyboardType keyboardType,
                                               [ParameterDefaultValue("true")] bool autocorrection, [ParameterDefaultValue("false")] bool multiline,
                                               [ParameterDefaultValue("false")] bool secure, [ParameterDefaultValue("false")] bool alert,
                                               [ParameterDefaultValue("\"\"")] string textPlaceholder);
        public static TouchScreenKeyboard Open(string text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure);
        public static TouchScreenKeyboard Open(string text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline);
        // The handheld platforms that have an on-screen keyboard.
        public static bool isSupported { get; }
        extern void TouchScreenKeyboard_InternalConstructorHelper(ref TouchScreenKeyboard_InternalConstructorHelperArguments arguments, string text, string textPlaceholder);
        public extern void Destroy();
        public extern string text { get; set; }
        public static extern bool hideInput { set; }
        public extern bool active { get; set; }
        public extern bool done { get; }
        public extern bool wasCanceled { get; }
    }
}
