/*
 * Holds the fixed block of common names and turns text into offsets within it. Lookups from text
 * outside the block go through a hash index built on first use, while pointers already inside are
 * answered by subtraction. At static initialisation the block's bounds and a finder are handed to
 * SharedString.
 */
#include "Runtime/Serialize/CommonStringBuffer.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

#include "Runtime/BaseClasses/SharedString.h"

// The names in offset order; the offsets are part of stored type trees, so neither the order nor
// the spelling may change. The literal's own terminator is the empty name at the end.
const char kCommonStringBuffer[kCommonStringBufferSize] =
    "AABB\0"
    "AnimationClip\0"
    "AnimationCurve\0"
    "AnimationState\0"
    "Array\0"
    "Base\0"
    "BitField\0"
    "bitset\0"
    "bool\0"
    "char\0"
    "ColorRGBA\0"
    "Component\0"
    "data\0"
    "deque\0"
    "double\0"
    "dynamic_array\0"
    "FastPropertyName\0"
    "first\0"
    "float\0"
    "Font\0"
    "GameObject\0"
    "Generic Mono\0"
    "GradientNEW\0"
    "GUID\0"
    "GUIStyle\0"
    "int\0"
    "list\0"
    "long long\0"
    "map\0"
    "Matrix4x4f\0"
    "MdFour\0"
    "MonoBehaviour\0"
    "MonoScript\0"
    "m_ByteSize\0"
    "m_Curve\0"
    "m_EditorClassIdentifier\0"
    "m_EditorHideFlags\0"
    "m_Enabled\0"
    "m_ExtensionPtr\0"
    "m_GameObject\0"
    "m_Index\0"
    "m_IsArray\0"
    "m_IsStatic\0"
    "m_MetaFlag\0"
    "m_Name\0"
    "m_ObjectHideFlags\0"
    "m_PrefabInternal\0"
    "m_PrefabParentObject\0"
    "m_Script\0"
    "m_StaticEditorFlags\0"
    "m_Type\0"
    "m_Version\0"
    "Object\0"
    "pair\0"
    "PPtr<Component>\0"
    "PPtr<GameObject>\0"
    "PPtr<Material>\0"
    "PPtr<MonoBehaviour>\0"
    "PPtr<MonoScript>\0"
    "PPtr<Object>\0"
    "PPtr<Prefab>\0"
    "PPtr<Sprite>\0"
    "PPtr<TextAsset>\0"
    "PPtr<Texture>\0"
    "PPtr<Texture2D>\0"
    "PPtr<Transform>\0"
    "Prefab\0"
    "Quaternionf\0"
    "Rectf\0"
    "RectInt\0"
    "RectOffset\0"
    "second\0"
    "set\0"
    "short\0"
    "size\0"
    "SInt16\0"
    "SInt32\0"
    "SInt64\0"
    "SInt8\0"
    "staticvector\0"
    "string\0"
    "TextAsset\0"
    "TextMesh\0"
    "Texture\0"
    "Texture2D\0"
    "Transform\0"
    "TypelessData\0"
    "UInt16\0"
    "UInt32\0"
    "UInt64\0"
    "UInt8\0"
    "unsigned int\0"
    "unsigned long long\0"
    "unsigned short\0"
    "vector\0"
    "Vector2f\0"
    "Vector3f\0"
    "Vector4f\0"
    "m_ScriptingClassIdentifier\0";

namespace
{
struct CommonStringIndex
{
    // The keys are views into the static buffer, so they stay valid as long as the index and copy
    // no text.
    std::unordered_map<std::string_view, uint32_t> offsets;
    CommonStringIndex()
    {
        // Steps from name to name over each terminator: "AABB" is at 0, "AnimationClip" at 5,
        // "AnimationCurve" at 19. The loop ends at 1042, so the empty name there gets no entry.
        for (uint32_t at = 0; at < kCommonStringNamesSize;)
        {
            std::string_view name(kCommonStringBuffer + at);
            offsets.emplace(name, at);
            at += static_cast<uint32_t>(name.size()) + 1;
        }
    }
};

const CommonStringIndex& Index()
{
    // A function-local static is built by the first caller, so a lookup made while other globals
    // are still being initialised finds a complete index.
    static const CommonStringIndex index;
    return index;
}

const char* FindForSharedString(const char* text)
{
    return BuiltinStringTable::Find(text);
}

// SharedString is given this object's address, so it must keep static storage; it stands above the
// installer so that it is initialised first.
const SharedString::BuiltinStrings kBuiltinStrings = {kCommonStringBuffer, kCommonStringBuffer + kCommonStringBufferSize,
                                                      &FindForSharedString};

// Shared names point into the buffer from the first object on.
struct InstallBuiltinStrings
{
    InstallBuiltinStrings() { SharedString::SetBuiltinStrings(&kBuiltinStrings); }
} s_InstallBuiltinStrings;
}

bool IsInCommonStringBuffer(const char* text)
{
    // The end is exclusive, but the range still covers the final terminator at offset 1042.
    return text >= kCommonStringBuffer && text < kCommonStringBuffer + kCommonStringBufferSize;
}

int32_t CommonStringLookup(const char* text)
{
    if (text == nullptr)
        return -1;
    // Needs no hashing, and does not check that a name starts there: a pointer to the second
    // letter of "AABB" gives 1.
    if (IsInCommonStringBuffer(text))
        return static_cast<int32_t>(text - kCommonStringBuffer);
    const auto& offsets = Index().offsets;
    auto it = offsets.find(std::string_view(text));
    return it != offsets.end() ? static_cast<int32_t>(it->second) : -1;
}

const char* BuiltinStringTable::Find(const char* text)
{
    int32_t offset = CommonStringLookup(text);
    // Offset 0 is a real name, "AABB", so only negative values mean not found.
    return offset >= 0 ? kCommonStringBuffer + offset : nullptr;
}
