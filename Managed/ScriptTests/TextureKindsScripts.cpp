// Hand-written translated code of the texture probes; their native calls describe the engine's
// objects (TextureKindsScriptsCalls.cpp).
#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

// Forwards the lifecycle methods of two probe behaviours to native calls. On Start the texture
// probe has the textures described once and begins a repeated drawing, while the webcam probe
// lists the devices, creates and plays a webcam texture and begins repeated reports on it. Both
// OnDestroy methods release the same native drawing, which the probes share.
void ScriptTests_TextureKindsProbe__ctor(ScriptTests_TextureKindsProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(reinterpret_cast<PalvoEngine_MonoBehaviour*>(__this), MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_TextureKindsProbe_Start(ScriptTests_TextureKindsProbe* __this, const KovraMethodInfo*)
{
    ScriptTests_TextureKindsProbe_DescribeTextureKinds(MethodOf(kovra::ids::kMethod_ScriptTests_TextureKindsProbe_DescribeTextureKinds));
    // The instance is passed along so that the native side can tie the repeated drawing to this
    // component and stop once it is gone.
    ScriptTests_TextureKindsProbe_DrawAtEndOfFrames(__this, MethodOf(kovra::ids::kMethod_ScriptTests_TextureKindsProbe_DrawAtEndOfFrames));
}

void ScriptTests_TextureKindsProbe_OnDestroy(ScriptTests_TextureKindsProbe*, const KovraMethodInfo*)
{
    ScriptTests_TextureKindsProbe_ReleaseDrawing(MethodOf(kovra::ids::kMethod_ScriptTests_TextureKindsProbe_ReleaseDrawing));
}

void ScriptTests_WebCamProbe__ctor(ScriptTests_WebCamProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(reinterpret_cast<PalvoEngine_MonoBehaviour*>(__this), MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_WebCamProbe_Start(ScriptTests_WebCamProbe* __this, const KovraMethodInfo*)
{
    ScriptTests_WebCamProbe_DescribeDevices(MethodOf(kovra::ids::kMethod_ScriptTests_WebCamProbe_DescribeDevices));
    auto* texture = reinterpret_cast<PalvoEngine_WebCamTexture*>(NewObject(kovra::ids::kType_PalvoEngine_WebCamTexture));
    PalvoEngine_WebCamTexture__ctor_String_Int32_Int32_Int32(texture, reinterpret_cast<System_String*>(NewString("")), 320, 240, 30,
                                                             MethodOf(kovra::ids::kMethod_PalvoEngine_WebCamTexture__ctor_String_Int32_Int32_Int32));
    // The field keeps the managed texture referenced after Start returns; the native reports hold
    // just its instance id.
    __this->texture = texture;
    PalvoEngine_WebCamTexture_Play(texture, MethodOf(kovra::ids::kMethod_PalvoEngine_WebCamTexture_Play));
    // Comes after Play, because the first report is already due at the end of this frame.
    ScriptTests_WebCamProbe_ReportAtEndOfFrames(texture, MethodOf(kovra::ids::kMethod_ScriptTests_WebCamProbe_ReportAtEndOfFrames));
}

void ScriptTests_WebCamProbe_OnDestroy(ScriptTests_WebCamProbe*, const KovraMethodInfo*)
{
    // The release call belongs to the other probe but frees the shared drawing. If that probe is
    // still running, its next frame builds a new one.
    ScriptTests_TextureKindsProbe_ReleaseDrawing(MethodOf(kovra::ids::kMethod_ScriptTests_TextureKindsProbe_ReleaseDrawing));
}
