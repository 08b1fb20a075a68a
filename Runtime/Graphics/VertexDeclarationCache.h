#pragma once

#include <cstring>
#include <map>

#include "Runtime/Graphics/VertexChannelLayout.h"

class VertexDeclaration;

// One device declaration per distinct channel layout for the device's life. Devices derive it
// to make and destroy their declarations.
class VertexDeclarationCache
{
public:
    virtual ~VertexDeclarationCache() {}

    // The cached declaration; a miss creates one and keeps the result, also a null one.
    VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout);
    // Destroys every declaration in key order and empties the cache.
    void Clear();
    size_t GetSize() const { return m_Declarations.size(); }

protected:
    virtual VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) = 0;
    virtual void DestroyVertexDeclaration(VertexDeclaration* declaration) = 0;

private:
    struct LayoutLess
    {
        bool operator()(const VertexChannelLayout& a, const VertexChannelLayout& b) const { return std::memcmp(&a, &b, sizeof(a)) < 0; }
    };
    std::map<VertexChannelLayout, VertexDeclaration*, LayoutLess> m_Declarations;
};
