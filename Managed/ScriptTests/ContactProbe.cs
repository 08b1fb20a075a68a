// Physics messages seen from a script: run with --with ScriptTests.ContactProbe.
[assembly: StringLiteral("ContactProbeCollisionEnter", "OnCollisionEnter")]
[assembly: StringLiteral("ContactProbeCollisionStay", "OnCollisionStay")]
[assembly: StringLiteral("ContactProbeCollisionExit", "OnCollisionExit")]
[assembly: StringLiteral("ContactProbeTriggerEnter", "OnTriggerEnter")]
[assembly: StringLiteral("ContactProbeTriggerStay", "OnTriggerStay")]
[assembly: StringLiteral("ContactProbeTriggerExit", "OnTriggerExit")]

namespace ScriptTests
{
    // Prints every collision, trigger and joint-break message it receives with what the managed
    // objects hold, counts them, and in its 120th Update prints the counts.
    public class ContactProbe : PalvoEngine.MonoBehaviour
    {
        int m_Updates;
        int m_Messages;
        public ContactProbe();
        void Update();
        void OnCollisionEnter(PalvoEngine.Collision collision);
        void OnCollisionStay(PalvoEngine.Collision collision);
        void OnCollisionExit(PalvoEngine.Collision collision);
        void OnTriggerEnter(PalvoEngine.Collider other);
        void OnTriggerStay(PalvoEngine.Collider other);
        void OnTriggerExit(PalvoEngine.Collider other);
        void OnJointBreak(float breakForce);
        public static extern void PrintCollision(string message, PalvoEngine.Collision collision);
        public static extern void PrintTrigger(string message, PalvoEngine.Collider other);
        public static extern void PrintJointBreak(float breakForce);
        public static extern void PrintCounts(int updates, int messages);
    }
}
