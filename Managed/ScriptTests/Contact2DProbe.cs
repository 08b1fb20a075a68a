// 2D physics messages seen from a script: run with --with ScriptTests.Contact2DProbe.
[assembly: StringLiteral("Contact2DProbeCollisionEnter", "OnCollisionEnter2D")]
[assembly: StringLiteral("Contact2DProbeCollisionStay", "OnCollisionStay2D")]
[assembly: StringLiteral("Contact2DProbeCollisionExit", "OnCollisionExit2D")]
[assembly: StringLiteral("Contact2DProbeTriggerEnter", "OnTriggerEnter2D")]
[assembly: StringLiteral("Contact2DProbeTriggerStay", "OnTriggerStay2D")]
[assembly: StringLiteral("Contact2DProbeTriggerExit", "OnTriggerExit2D")]

namespace ScriptTests
{
    // Prints every 2D collision and trigger message it receives with what the managed objects
    // hold, and in its 100th Update every hit of a ray cast from (100, 20) straight down.
    public class Contact2DProbe : PalvoEngine.MonoBehaviour
    {
        int m_Updates;
        public Contact2DProbe();
        void Update();
        void OnCollisionEnter2D(PalvoEngine.Collision2D collision);
        void OnCollisionStay2D(PalvoEngine.Collision2D collision);
        void OnCollisionExit2D(PalvoEngine.Collision2D collision);
        void OnTriggerEnter2D(PalvoEngine.Collider2D other);
        void OnTriggerStay2D(PalvoEngine.Collider2D other);
        void OnTriggerExit2D(PalvoEngine.Collider2D other);
        public static extern void PrintCollision(string message, PalvoEngine.Collision2D collision);
        public static extern void PrintTrigger(string message, PalvoEngine.Collider2D other);
        public static extern void PrintHits(PalvoEngine.RaycastHit2D[] hits);
    }
}
