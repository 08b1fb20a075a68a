// The texture probes' native calls: they describe the engine objects behind the sample's textures
// and the webcam texture in "probe:" lines.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/VideoTexture.h"

namespace
{
void Emit(const std::string& text)
{
    std::printf("probe: %s\n", text.c_str());
    std::fflush(stdout);
}

std::string Number(float v)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(v));
    return text;
}

// The line of one texture kind; empty for other objects.
std::string Describe(Object& object)
{
    char line[256];
    if (auto* sprite = dynamic_cast<Sprite*>(&object))
    {
        Texture2D* texture = sprite->GetTexture();
        const Rectf& r = sprite->GetRect();
        const Vector4f& b = sprite->GetBorder();
        std::snprintf(line, sizeof(line), "sprite, texture %s, rect (%s,%s,%s,%s), border (%s,%s,%s,%s), pixels per unit %s",
                      texture != nullptr ? texture->GetName() : "none", Number(r.x).c_str(), Number(r.y).c_str(), Number(r.width).c_str(),
                      Number(r.height).c_str(), Number(b.x).c_str(), Number(b.y).c_str(), Number(b.z).c_str(), Number(b.w).c_str(),
                      Number(sprite->GetPixelsToUnits()).c_str());
        return line;
    }
    if (auto* cube = dynamic_cast<Cubemap*>(&object))
    {
        SharedTextureData* data = cube->GetSharedData();
        std::snprintf(line, sizeof(line), "Cubemap %dx%d format %d mips %d", cube->GetDataWidth(), cube->GetDataHeight(), cube->GetTextureFormat(),
                      data != nullptr ? data->GetMipCount() : 0);
        return line;
    }
    if (auto* target = dynamic_cast<RenderTexture*>(&object))
    {
        std::snprintf(line, sizeof(line), "RenderTexture %dx%d colour %d depth %d %s", target->GetWidth(), target->GetHeight(),
                      target->GetColorFormat(), target->GetDepthFormat(), target->IsCreated() ? "created" : "not created");
        return line;
    }
    if (auto* volume = dynamic_cast<Texture3D*>(&object))
    {
        std::snprintf(line, sizeof(line), "Texture3D %dx%dx%d format %d mips %d", volume->GetDataWidth(), volume->GetDataHeight(), volume->GetDepth(),
                      volume->GetFormat(), volume->GetMipCount());
        return line;
    }
    return std::string();
}

void TextureKindsProbe_DescribeTextureKinds()
{
    std::vector<int32_t> ids;
    CollectAllLiveInstanceIDs(ids);
    std::map<std::string, std::string> lines;  // by name
    for (int32_t id : ids)
    {
        Object* object = Object::IDToPointer(id);
        auto* named = dynamic_cast<NamedObject*>(object);
        // The engine's own textures are hidden and never saved.
        if (named == nullptr || named->GetHideFlags() == kHideFlagsHideAndDontSave)
            continue;
        const std::string text = Describe(*object);
        if (!text.empty())
            lines[named->GetName()] = text;
    }
    for (const auto& [name, text] : lines)
        Emit("TextureKindsProbe " + name + ": " + text);
}

void WebCamProbe_DescribeDevices()
{
    std::string text = "WebCamProbe devices:";
    const std::vector<WebCamDeviceInfo> devices = EnumerateWebCamDevices();
    if (devices.empty())
        text += " none";
    for (size_t i = 0; i < devices.size(); ++i)
        text += std::string(i == 0 ? " " : ", ") + devices[i].name + " (front " + (devices[i].frontFacing ? "1" : "0") + ")";
    Emit(text);
}

void DescribeFrame(WebCamTexture* texture, int32_t frame)
{
    std::string text = "WebCamProbe frame " + std::to_string(frame) + ": ";
    if (texture == nullptr || !texture->GetDidUpdateThisFrame())
    {
        Emit(text + "not updated");
        return;
    }
    const int width = texture->GetDataWidth();
    const int height = texture->GetDataHeight();
    const uint8_t* pixels = reinterpret_cast<const uint8_t*>(texture->GetImageBuffer());
    char line[96];
    if (pixels == nullptr)
        std::snprintf(line, sizeof(line), "updated %dx%d", width, height);
    else
    {
        // The CPU copy is BGRA.
        const uint8_t* centre = pixels + (static_cast<size_t>(height / 2) * static_cast<size_t>(width) + static_cast<size_t>(width / 2)) * 4;
        std::snprintf(line, sizeof(line), "updated %dx%d centre %d,%d,%d", width, height, centre[2], centre[1], centre[0]);
    }
    Emit(text + line);
}

// Frame numbers per webcam texture the probe reports on.
std::map<int32_t, int32_t>& FrameCounters()
{
    static std::map<int32_t, int32_t> counters;
    return counters;
}

void ReportFrame(Object* object, void*)
{
    auto* texture = dynamic_cast<WebCamTexture*>(object);
    if (texture == nullptr)
        return;
    DescribeFrame(texture, ++FrameCounters()[texture->GetInstanceID()]);
    GetDelayedCallManager().ScheduleCall(&ReportFrame, texture->GetInstanceID(), nullptr, nullptr, kEndOfFrame | kWaitForNextFrame, 0.0f, 0.0f);
}

void WebCamProbe_ReportAtEndOfFrames(PalvoEngine_WebCamTexture* managed)
{
    auto* texture = managed != nullptr ? static_cast<WebCamTexture*>(ScriptingObjectGetCachedPtr(managed)) : nullptr;
    if (texture == nullptr)
        return;
    FrameCounters()[texture->GetInstanceID()] = 0;
    GetDelayedCallManager().ScheduleCall(&ReportFrame, texture->GetInstanceID(), nullptr, nullptr, kEndOfFrame, 0.0f, 0.0f);
}

void RegisterTextureProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.TextureKindsProbe::DescribeTextureKinds", ScriptTests_TextureKindsProbe_DescribeTextureKinds,
                             &TextureKindsProbe_DescribeTextureKinds);
    ScriptingAddInternalCall("ScriptTests.WebCamProbe::DescribeDevices", ScriptTests_WebCamProbe_DescribeDevices, &WebCamProbe_DescribeDevices);
    ScriptingAddInternalCall("ScriptTests.WebCamProbe::ReportAtEndOfFrames", ScriptTests_WebCamProbe_ReportAtEndOfFrames,
                             &WebCamProbe_ReportAtEndOfFrames);
}

EngineCallRegistrar s_TextureProbeCalls(&RegisterTextureProbeCalls);
}
