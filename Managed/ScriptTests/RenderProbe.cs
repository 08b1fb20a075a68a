// The lights, renderers and cameras of the loaded scene seen from a script.
namespace ScriptTests
{
    // At Start prints each light, by name: "RenderProbe light <name>: type <t>, intensity <i>,
    // range <r>, registered <0|1>", then "RenderProbe render settings: fog <0|1>, ambient mode
    // <m>, sun <name|none>, skybox <name|none>" and, with lightmap settings in effect, "RenderProbe
    // lightmap settings: lightmaps <n>, mode <m>, probes <n>". Once the renderers have joined the renderer scene (the end of
    // the first frame) prints for each, by name, "RenderProbe renderer <name>: <class>, mesh
    // <name>|none, materials <n>, bounds (<centre>) (<extent>), lightmap <index>"; at the end of every frame each
    // screen camera culls and is described, on the first and again whenever its description
    // changes: "RenderProbe camera <name>: depth <d>, path <p>, rect <x> <y> <w> <h>, visible <n>",
    // the first time followed by each visible renderer's forward lights, by name: "RenderProbe
    // light set <name>: main <light|none>, additional <n>, vertex <n>", then each shadowed light's
    // culled casters, by name: "RenderProbe shadow casters of <light> for <camera>: <names>|none".
    // The cameras draw the frame.
    public class RenderProbe : PalvoEngine.MonoBehaviour
    {
        public RenderProbe();
        // The coroutine Start runs before the first Update.
        System.Collections.IEnumerator Start();
        void Update();
        public static extern void PrintLights();
        public static extern void PrintRenderers();
        public static extern void DrawRenderers();
    }

    // RenderProbe's coroutine: the first step prints the lights, each other step draws, the second
    // prints the renderers first, and each waits for the end of the frame.
    public class RenderProbeFrames : System.Collections.IEnumerator
    {
        public int step;
        public RenderProbeFrames();
        public bool MoveNext();
        public object Current { get; }
        public void Reset();
    }
}
