/*
 * Looks a layout up in the map and creates a declaration only on a miss, so equal layouts share
 * one pointer until Clear destroys it.
 */
#include "Runtime/Graphics/VertexDeclarationCache.h"

VertexDeclaration* VertexDeclarationCache::GetVertexDeclaration(const VertexChannelLayout& layout)
{
    auto found = m_Declarations.find(layout);
    if (found != m_Declarations.end())
        return found->second;
    VertexDeclaration* declaration = CreateVertexDeclaration(layout);
    m_Declarations.emplace(layout, declaration);
    return declaration;
}

void VertexDeclarationCache::Clear()
{
    for (auto& entry : m_Declarations)
        DestroyVertexDeclaration(entry.second);
    m_Declarations.clear();
}
