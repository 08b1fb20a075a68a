#pragma once
// The shaders the content tool ships, as a build stores them, read into the recording camera
// fixture and named in its script mapper.
#include <string>
#include <vector>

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
};
