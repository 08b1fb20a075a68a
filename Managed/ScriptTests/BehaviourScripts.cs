// The probe that runs transforms, behaviours, coroutines, scene loads and touches in the sample.
using System;
using PalvoEngine;
using PalvoEngine.SceneManagement;

namespace ScriptTests
{
    // Start runs one coroutine: a turned object's forward, a parent's children, a message, half a
    // second's wait, then build index 1 loaded additively. Update prints every touch; when finger
    // 0 ends, "Cube" is turned a quarter about the up axis through (0, 0.5, -1.5).
    public class BehaviourProbe : MonoBehaviour
    {
        public BehaviourProbe();
        System.Collections.IEnumerator Start();
        void Update();
        void Echo(string text);
    }

    // Moves its own transform by a step through Component.transform, the struct property and the
    // vector operator, as a script's Update would; StepAll runs it on every behaviour given.
    public class PositionStepper : MonoBehaviour
    {
        public PositionStepper();
        public void Step(Vector3 d);
        public static void StepAll(PositionStepper[] steppers, Vector3 d);
    }

    public class BehaviourProbeSteps : System.Collections.IEnumerator
    {
        public BehaviourProbe owner;
        public int step;
        public object current;
        public BehaviourProbeSteps();
        public bool MoveNext();
        public object Current { get; }
        public void Reset();
    }
}
