// Audio sources and clips, and the webcam texture with its device records.
// The default webcam texture asks for the device named "": the first one.
[assembly: StringLiteral("DefaultWebCamDevice", "")]
namespace PalvoEngine
{
    public sealed class AudioClip : Object
    {
        public delegate void PCMReaderCallback(float[] data);
        public delegate void PCMSetPositionCallback(int position);
        PCMReaderCallback m_PCMReaderCallback;
        PCMSetPositionCallback m_PCMSetPositionCallback;
        public AudioClip();
        void InvokePCMReaderCallback_Internal(float[] data);
        void InvokePCMSetPositionCallback_Internal(int position);
    }

    public sealed class AudioSource : Behaviour
    {
        public AudioSource();
        public extern AudioClip clip { set; }
        public extern void Play([ParameterDefaultValue("0")] ulong delay);
        public void Play();
    }

    public struct WebCamDevice
    {
        string m_Name;
        int m_Flags;
        public string name { get; }
        public bool isFrontFacing { get; }
    }

    public sealed class WebCamTexture : Texture
    {
        public WebCamTexture();
        public WebCamTexture(string deviceName, int requestedWidth, int requestedHeight, int requestedFPS);
        static extern void Internal_CreateWebCamTexture(WebCamTexture self, string device, int requestedWidth, int requestedHeight, int maxFramerate);
        [StructForm] public void Play();
        [StructForm] public void Stop();
        static extern void INTERNAL_CALL_Play(WebCamTexture self);
        static extern void INTERNAL_CALL_Stop(WebCamTexture self);
        public extern bool isPlaying { get; }
        public extern string deviceName { set; }
        public extern float requestedFPS { set; }
        public extern int requestedWidth { set; }
        public extern int requestedHeight { set; }
        public static extern WebCamDevice[] devices { get; }
        public extern bool didUpdateThisFrame { get; }
    }
}
