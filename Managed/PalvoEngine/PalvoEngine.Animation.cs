// The animator as scripts see it (its calls wait for the animation module), the records in which it
// reports states and transitions, the avatar's bone records, state-machine scripts and the record
// of one animation event.
using System;
using PalvoEngine.Experimental.Director;

[assembly: StringLiteral("AnimationEventNotLegacy", "AnimationEvent was not fired by an Animation component.")]
[assembly: StringLiteral("AnimationEventNoStateInfo", "AnimationEvent was not fired by an Animator: it has no animator state info.")]
[assembly: StringLiteral("AnimationEventNoClipInfo", "AnimationEvent was not fired by an Animator: it has no animator clip info.")]

namespace PalvoEngine
{
    public class RuntimeAnimatorController : Object { public RuntimeAnimatorController(); }

    public class Animator : Behaviour
    {
        public Animator();
        // The name's 32-bit hash, as the animator stores names.
        public static extern int StringToHash(string name);
        public void SetTrigger(string name);
        public void ResetTrigger(string name);
        extern void SetTriggerString(string name);
        extern void ResetTriggerString(string name);
        public extern RuntimeAnimatorController runtimeAnimatorController { get; }
    }

    // 36 bytes, filled by the animator.
    public struct AnimatorStateInfo
    {
        int m_Name;
        int m_Path;
        int m_FullPath;
        float m_NormalizedTime;
        float m_Length;
        float m_Speed;
        float m_SpeedMultiplier;
        int m_Tag;
        int m_Loop;
        // The full path, the short name or the path, in that order.
        public bool IsName(string name);
        public int fullPathHash { get; }
        public int nameHash { get; }
        public int shortNameHash { get; }
        public float normalizedTime { get; }
        public float length { get; }
        public float speed { get; }
        public float speedMultiplier { get; }
        public int tagHash { get; }
        public bool IsTag(string tag);
        public bool loop { get; }
    }

    // 24 bytes, filled by the animator: bit 1 of the type is an entry, bit 2 an exit.
    public struct AnimatorTransitionInfo
    {
        int m_FullPath;
        int m_UserName;
        int m_Name;
        float m_NormalizedTime;
        bool m_AnyState;
        int m_TransitionType;
        public bool IsName(string name);
        public bool IsUserName(string name);
        public int fullPathHash { get; }
        public int nameHash { get; }
        public int userNameHash { get; }
        public float normalizedTime { get; }
        public bool anyState { get; }
        public bool entry { get; }
        public bool exit { get; }
    }

    // 8 bytes: the clip and its weight.
    public struct AnimatorClipInfo
    {
        int m_ClipInstanceID;
        float m_Weight;
    }

    // The limits of a human bone; filled by the avatar code.
    public struct HumanLimit
    {
        Vector3 m_Min;
        Vector3 m_Max;
        Vector3 m_Center;
        float m_AxisLength;
        int m_UseDefaultValues;
    }

    public struct HumanBone
    {
        string m_BoneName;
        string m_HumanName;
        public HumanLimit limit;
        public string boneName { get; set; }
        public string humanName { get; set; }
    }

    public struct SkeletonBone
    {
        public string name;
        public Vector3 position;
        public Quaternion rotation;
        public Vector3 scale;
        public int transformModified;
    }

    // The animator's controller as a playable; the animation module looks it up by name.
    public class AnimatorControllerPlayable : Playable { public AnimatorControllerPlayable(); }

    // The base of scripts that animator states call back: every callback does nothing.
    public abstract class StateMachineBehaviour : ScriptableObject
    {
        protected StateMachineBehaviour();
        public virtual void OnStateEnter(Animator animator, AnimatorStateInfo stateInfo, int layerIndex);
        public virtual void OnStateUpdate(Animator animator, AnimatorStateInfo stateInfo, int layerIndex);
        public virtual void OnStateExit(Animator animator, AnimatorStateInfo stateInfo, int layerIndex);
        public virtual void OnStateMove(Animator animator, AnimatorStateInfo stateInfo, int layerIndex);
        public virtual void OnStateIK(Animator animator, AnimatorStateInfo stateInfo, int layerIndex);
        public virtual void OnStateMachineEnter(Animator animator, int stateMachinePathHash);
        public virtual void OnStateMachineExit(Animator animator, int stateMachinePathHash);
        public virtual void OnStateEnter(Animator animator, AnimatorStateInfo stateInfo, int layerIndex, AnimatorControllerPlayable controller);
        public virtual void OnStateUpdate(Animator animator, AnimatorStateInfo stateInfo, int layerIndex, AnimatorControllerPlayable controller);
        public virtual void OnStateExit(Animator animator, AnimatorStateInfo stateInfo, int layerIndex, AnimatorControllerPlayable controller);
        public virtual void OnStateMove(Animator animator, AnimatorStateInfo stateInfo, int layerIndex, AnimatorControllerPlayable controller);
        public virtual void OnStateIK(Animator animator, AnimatorStateInfo stateInfo, int layerIndex, AnimatorControllerPlayable controller);
        public virtual void OnStateMachineEnter(Animator animator, int stateMachinePathHash, AnimatorControllerPlayable controller);
        public virtual void OnStateMachineExit(Animator animator, int stateMachinePathHash, AnimatorControllerPlayable controller);
    }

    // A legacy animation's playing clip.
    public sealed class AnimationState : NativeHandleReference { public AnimationState(); }

    // One animation event: the function a clip calls at a time, its parameters and, once fired, who
    // fired it (0 nobody, 1 the legacy animation, 2 an animator) and from which state.
    public sealed class AnimationEvent
    {
        float m_Time;
        string m_FunctionName;
        string m_StringParameter;
        Object m_ObjectReferenceParameter;
        float m_FloatParameter;
        int m_IntParameter;
        int m_MessageOptions;
        int m_Source;
        AnimationState m_StateSender;
        AnimatorStateInfo m_AnimatorStateInfo;
        AnimatorClipInfo m_AnimatorClipInfo;
        public AnimationEvent();
        public string data { get; set; }
        public string stringParameter { get; set; }
        public float floatParameter { get; set; }
        public int intParameter { get; set; }
        public Object objectReferenceParameter { get; set; }
        public string functionName { get; set; }
        public float time { get; set; }
        public SendMessageOptions messageOptions { get; set; }
        public bool isFiredByLegacy { get; }
        public bool isFiredByAnimator { get; }
        public AnimationState animationState { get; }
        public AnimatorStateInfo animatorStateInfo { get; }
        public AnimatorClipInfo animatorClipInfo { get; }
        internal int GetHash();
    }
}
