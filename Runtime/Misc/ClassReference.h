#pragma once

#include <cstdint>

// Names the class of an object reference whose class this build does not have yet, so that
// PPtr can keep the instance ID and name the type in type trees ("PPtr<Texture2D>"). The class
// itself takes the tag's place once its module exists.
#define PALVO_DECLARE_CLASS_REFERENCE(Tag, ID, Name)           \
    struct Tag                                                 \
    {                                                          \
        static constexpr int32_t kClassID = (ID);              \
        static constexpr const char* kClassName = Name;        \
    };

PALVO_DECLARE_CLASS_REFERENCE(Texture2DReference, 28, "Texture2D")
PALVO_DECLARE_CLASS_REFERENCE(ShaderReference, 48, "Shader")
PALVO_DECLARE_CLASS_REFERENCE(ShaderVariantCollectionReference, -1, "ShaderVariantCollection")
