#pragma once

// Screen-space GUI elements drawn over a camera's picture by the GUI layer on its game object, in
// order of depth, and found under a screen position; and the routine that draws one textured,
// tinted rectangle in screen pixels, whole or as a nine-part rectangle whose borders keep their
// pixel size.

#include <cstdint>
#include <vector>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Rect.h"

class Camera;
class Material;
class Texture;

// What a screen-space element component offers the layer beside its component base: its element
// classes (a screen texture, a screen text) register their instance IDs with the registry.
class GUIElement
{
public:
    virtual ~GUIElement() {}
    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    // The element's rectangle in screen pixels.
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;
};

// The registered elements, an ascending set of instance IDs in nodes of the shared node pool,
// and the changes that wait for the next render.
class GUIElementRegistry
{
public:
    GUIElementRegistry() = default;
    ~GUIElementRegistry();
    GUIElementRegistry(const GUIElementRegistry&) = delete;
    GUIElementRegistry& operator=(const GUIElementRegistry&) = delete;

    void AddElement(int32_t instanceID) { m_Pending.push_back(Change{1, instanceID}); }
    void RemoveElement(int32_t instanceID) { m_Pending.push_back(Change{0, instanceID}); }
    void ApplyPendingChanges();
    // The set in ascending order.
    std::vector<int32_t> GetElements() const;
    bool IsEmpty() const { return m_First == nullptr; }

private:
    struct Node
    {
        Node* next;
        int32_t instanceID;
    };
    struct Change
    {
        uint8_t add;
        int32_t instanceID;
    };
    void Insert(int32_t instanceID);
    void Erase(int32_t instanceID);

    Node* m_First = nullptr;
    std::vector<Change> m_Pending;
};

// Null outside the GUI layer's class span.
GUIElementRegistry* GetGUIElementRegistry();

class GUILayer : public Behaviour
{
    PALVO_DECLARE_CLASS(GUILayer, Behaviour, 92)

public:
    GUILayer(int32_t memoryLabel, ObjectCreationMode mode) : Behaviour(memoryLabel, mode) {}
    // The registry lives from the class's initialisation to its clean-up.
    static void InitializeClass();
    static void CleanupClass();

    // The camera finds the layer itself: no manager to join.
    void RegisterWithManager() override {}
    void UnregisterFromManager() override {}

    // Applies the pending changes, then draws the elements the camera's culling mask sees, by
    // ascending local z, with sRGB writes off.
    void Render();
    // The front-most element under the screen pixel, elements on layer 2 left out; pending changes
    // are not applied. Null outside the camera's viewport.
    Object* HitTest(float x, float y);

private:
    Camera* FindCamera() const;
};

// A rectangle of screen pixels (snapped to whole pixels) showing the source rectangle of the
// texture (in texture coordinates), tinted; non-zero borders make it nine parts whose borders keep
// their pixel size. The material is the shared GUI texture material unless one is given.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder, int rightBorder, int topBorder,
                    int bottomBorder, ColorRGBA32 color, Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder, int bottomBorder,
                    ColorRGBA32 color, Material* material);
