// Audio sources and clips, and the webcam texture: the managed bodies around their internal calls.
#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

void PalvoEngine_AudioClip__ctor(PalvoEngine_AudioClip*, const KovraMethodInfo*)
{
}

// if (m_PCMReaderCallback != null) m_PCMReaderCallback(data);
void PalvoEngine_AudioClip_InvokePCMReaderCallback_Internal(PalvoEngine_AudioClip* __this, KovraArray* data, const KovraMethodInfo*)
{
    if (PalvoEngine_AudioClip_PCMReaderCallback* callback = NullCheck(__this)->m_PCMReaderCallback)
        PalvoEngine_AudioClip_PCMReaderCallback_Invoke(callback, data, MethodOf(kovra::ids::kMethod_PalvoEngine_AudioClip_PCMReaderCallback_Invoke));
}

// if (m_PCMSetPositionCallback != null) m_PCMSetPositionCallback(position);
void PalvoEngine_AudioClip_InvokePCMSetPositionCallback_Internal(PalvoEngine_AudioClip* __this, int32_t position, const KovraMethodInfo*)
{
    if (PalvoEngine_AudioClip_PCMSetPositionCallback* callback = NullCheck(__this)->m_PCMSetPositionCallback)
        PalvoEngine_AudioClip_PCMSetPositionCallback_Invoke(callback, position,
                                                             MethodOf(kovra::ids::kMethod_PalvoEngine_AudioClip_PCMSetPositionCallback_Invoke));
}

void PalvoEngine_AudioSource__ctor(PalvoEngine_AudioSource*, const KovraMethodInfo*)
{
}

void PalvoEngine_AudioSource_Play_0(PalvoEngine_AudioSource* __this, const KovraMethodInfo*)
{
    PalvoEngine_AudioSource_Play_UInt64(__this, 0, MethodOf(kovra::ids::kMethod_PalvoEngine_AudioSource_Play_UInt64));
}

System_String* PalvoEngine_WebCamDevice_get_name(PalvoEngine_WebCamDevice* __this, const KovraMethodInfo*)
{
    return __this->m_Name;
}

bool PalvoEngine_WebCamDevice_get_isFrontFacing(PalvoEngine_WebCamDevice* __this, const KovraMethodInfo*)
{
    return (__this->m_Flags & 1) != 0;
}

// `new WebCamTexture()` asks for the default device at its default size and rate.
void PalvoEngine_WebCamTexture__ctor_0(PalvoEngine_WebCamTexture* __this, const KovraMethodInfo*)
{
    PalvoEngine_Texture__ctor(reinterpret_cast<PalvoEngine_Texture*>(__this), MethodOf(kovra::ids::kMethod_PalvoEngine_Texture__ctor));
    PalvoEngine_WebCamTexture_Internal_CreateWebCamTexture(__this, As<System_String>(Literal(kovra::ids::kLiteral_DefaultWebCamDevice)), 0, 0, 0,
                                                           MethodOf(kovra::ids::kMethod_PalvoEngine_WebCamTexture_Internal_CreateWebCamTexture));
}

void PalvoEngine_WebCamTexture__ctor_String_Int32_Int32_Int32(PalvoEngine_WebCamTexture* __this, System_String* deviceName, int32_t requestedWidth,
                                                              int32_t requestedHeight, int32_t requestedFPS, const KovraMethodInfo*)
{
    PalvoEngine_Texture__ctor(reinterpret_cast<PalvoEngine_Texture*>(__this), MethodOf(kovra::ids::kMethod_PalvoEngine_Texture__ctor));
    PalvoEngine_WebCamTexture_Internal_CreateWebCamTexture(__this, deviceName, requestedWidth, requestedHeight, requestedFPS,
                                                           MethodOf(kovra::ids::kMethod_PalvoEngine_WebCamTexture_Internal_CreateWebCamTexture));
}
