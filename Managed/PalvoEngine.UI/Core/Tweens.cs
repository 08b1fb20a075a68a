// Colour and float tweens played one at a time as coroutines on a host behaviour.
using System;
using System.Collections;
using PalvoEngine;
using PalvoEngine.Events;

[assembly: StringLiteral("UITweenNoHost", "The tween runner has no host behaviour to play its tween on.")]

[assembly: GenericInstance(typeof(PalvoEngine.UI.TweenRunner<PalvoEngine.UI.ColorTween>))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.TweenRunner<PalvoEngine.UI.FloatTween>))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.TweenRunner<PalvoEngine.UI.ColorTween>.TweenIterator<PalvoEngine.UI.ColorTween>))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.TweenRunner<PalvoEngine.UI.FloatTween>.TweenIterator<PalvoEngine.UI.FloatTween>))]

namespace PalvoEngine.UI
{
    public interface ITweenValue
    {
        void TweenValue(float floatPercentage);
        bool ignoreTimeScale { get; }
        float duration { get; }
        bool ValidTarget();
    }

    public enum ColorTweenMode { All = 0, RGB = 1, Alpha = 2 }

    public class ColorTweenCallback : SerializedEvent<Color>
    {
        public ColorTweenCallback();
    }

    public class FloatTweenCallback : SerializedEvent<float>
    {
        public FloatTweenCallback();
    }

    public struct ColorTween : ITweenValue
    {
        ColorTweenCallback m_Target;
        Color m_StartColor;
        Color m_TargetColor;
        ColorTweenMode m_TweenMode;
        float m_Duration;
        bool m_IgnoreTimeScale;
        public Color startColor { get; set; }
        public Color targetColor { get; set; }
        public ColorTweenMode tweenMode { get; set; }
        public float duration { get; set; }
        public bool ignoreTimeScale { get; set; }
        public void TweenValue(float floatPercentage);
        public void AddOnChangedCallback(ListenerDelegate<Color> callback);
        public bool GetIgnoreTimescale();
        public float GetDuration();
        public bool ValidTarget();
    }

    public struct FloatTween : ITweenValue
    {
        FloatTweenCallback m_Target;
        float m_StartValue;
        float m_TargetValue;
        float m_Duration;
        bool m_IgnoreTimeScale;
        public float startValue { get; set; }
        public float targetValue { get; set; }
        public float duration { get; set; }
        public bool ignoreTimeScale { get; set; }
        public void TweenValue(float floatPercentage);
        public void AddOnChangedCallback(ListenerDelegate<float> callback);
        public bool GetIgnoreTimescale();
        public float GetDuration();
        public bool ValidTarget();
    }

    public class TweenRunner<T> where T : struct, ITweenValue
    {
        protected MonoBehaviour m_CoroutineContainer;
        protected IEnumerator m_Tween;
        public TweenRunner();
        static IEnumerator Start(T tweenInfo);
        public void Init(MonoBehaviour coroutineContainer);
        public void StartTween(T info);

        sealed class TweenIterator<T> : IEnumerator, IDisposable
        {
            internal T tweenInfo;
            internal float elapsedTime;
            internal int state;
            internal object current;
            public TweenIterator();
            public bool MoveNext();
            public object Current { get; }
            public void Reset();
            public void Dispose();
        }
    }
}
