#pragma once
// The shaders the content tool ships, as a build stores them, read into the recording camera
// fixture and named in its script mapper; the draws and dynamic vertices the device recorded.
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Graphics/GfxDeviceOperations.h"
#include "Tests/Camera/RecordingCameraFixture.h"
#include "Tests/Lighting/StoredShaderSupport.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

class ShippedShaderFixture : public RecordingCameraFixture
{
protected:
    Shader* UseShippedShader(const char* name)
    {
        std::string text;
        Bytes blob;
        EXPECT_TRUE(GetBakedShader(name, text, blob)) << name;
        Shader* shader = LoadStoredShader(text, blob);
        mapper->GetShaders().Add(shader->GetInstanceID(), name);
        return shader;
    }
    std::vector<DrawBuffersRange> Draws()
    {
        std::vector<DrawBuffersRange> out;
        for (const GfxCall& call : device.CallsOf(kGfxOpDrawBuffers))
        {
            const std::vector<uint8_t>& bytes = std::get<std::vector<uint8_t>>(call.args.back());
            DrawBuffersRange range;
            std::memcpy(&range, bytes.data(), sizeof(range));
            out.push_back(range);
        }
        return out;
    }
    // Every dynamic chunk written since the calls were cleared, as vertices of that layout.
    template<class Vertex>
    std::vector<Vertex> ChunkVertices()
    {
        std::vector<Vertex> out;
        for (const RecordedChunkWrite& write : device.chunkWrites)
        {
            const size_t count = write.vertexBytes.size() / sizeof(Vertex);
            const size_t first = out.size();
            out.resize(first + count);
            std::memcpy(out.data() + first, write.vertexBytes.data(), count * sizeof(Vertex));
        }
        return out;
    }
};
