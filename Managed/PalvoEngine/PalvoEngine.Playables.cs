// Playables: managed handles of the director's graph nodes, identified by an id, alive while they
// hold a node; and the small handles compared by their native pointer.
using System;
using System.Collections.Generic;

[assembly: GenericInstance(typeof(List<PalvoEngine.Experimental.Director.Playable>))]
[assembly: StringLiteral("PlayableInvalid", "Playable is invalid: ")]
[assembly: StringLiteral("PlayableInvalidTail", " is null or has been released")]
[assembly: StringLiteral("PlayableSourceName", "source")]
[assembly: StringLiteral("PlayableTargetName", "target")]
[assembly: StringLiteral("PlayableNegativeIndex", "Index must be non-negative")]
[assembly: StringLiteral("PlayableIndexHead", "Index ")]
[assembly: StringLiteral("PlayableIndexMiddle", " is out of bounds, the playable has ")]
[assembly: StringLiteral("PlayableIndexTail", " inputs")]

namespace PalvoEngine
{
    public class NativeHandleReference
    {
        IntPtr m_Ptr;
        protected NativeHandleReference();
        // Both null, or one null and the other without pointer, or the same pointer.
        public static bool operator ==(NativeHandleReference x, NativeHandleReference y);
        public static bool operator !=(NativeHandleReference x, NativeHandleReference y);
        public override bool Equals(object o);
        public override int GetHashCode();
    }
}

namespace PalvoEngine.Experimental.Director
{
    public enum PlayState { Paused = 0, Playing = 1 }

    // What the director hands to a script playable's frame callbacks.
    public struct FrameData
    {
        int m_UpdateId;
        double m_Time;
        double m_LastTime;
        float m_TimeScale;
    }

    public class Playable : IDisposable
    {
        // The engine node; zero when there is none or it was released.
        IntPtr m_Ptr;
        int m_UniqueId;
        public Playable();
        internal Playable(bool callCPPConstructor);
        ~Playable();
        // Released at once; the node goes at the director's next step on the main thread.
        public void Dispose();
        static extern int GenerateUniqueId();
        extern void InstantiateEnginePlayable();
        extern void ReleaseEnginePlayable();
        extern int GetUniqueIDInternal();
        static extern bool ConnectInternal(Playable source, Playable target, int sourceOutputPort, int targetInputPort);
        static extern void DisconnectInternal(Playable target, int inputPort);
        extern bool SetInputWeightInternal(int inputIndex, float weight);
        extern float GetInputWeightInternal(int inputIndex);
        extern void GetInputsInternal(object list);
        extern void GetOutputsInternal(object list);
        public extern double time { get; set; }
        public extern PlayState state { get; set; }
        public extern int inputCount { get; }
        public extern int outputCount { get; }
        public extern Playable GetInput(int inputPort);
        public extern Playable[] GetInputs();
        public extern void ClearInputs();
        public extern Playable GetOutput(int outputPort);
        public extern Playable[] GetOutputs();
        public void GetInputs(List<Playable> inputList);
        public void GetOutputs(List<Playable> outputList);
        public float GetInputWeight(int inputIndex);
        public void SetInputWeight(int inputIndex, float weight);
        public static bool Connect(Playable source, Playable target);
        public static bool Connect(Playable source, Playable target, int sourceOutputPort, int targetInputPort);
        public static void Disconnect(Playable target, int inputPort);
        internal static bool IsNativePlayableAlive(Playable p);
        internal static bool CompareIntPtr(Playable lhs, Playable rhs);
        internal static bool CheckPlayableValidity(Playable playable, string name);
        internal void CheckInputBounds(int inputIndex);
        internal void CheckInputBounds(int inputIndex, bool acceptAny);
        public override bool Equals(object p);
        public override int GetHashCode();
        public static bool operator ==(Playable x, Playable y);
        public static bool operator !=(Playable x, Playable y);
        public static implicit operator bool(Playable exists);
        // Called by the director on classes that override them; nothing calls them yet.
        public virtual void PrepareFrame(FrameData info);
        public virtual void ProcessFrame(FrameData info, object playerData);
        public virtual void OnSetTime(float localTime);
        public virtual void OnSetPlayState(PlayState newState);
    }
}
