#pragma once

// The GI debug view: for one selected renderer, one kind of GI texture of its system drawn in the
// lower left corner of the screen with the renderer's UV layout over it and a wire box around the
// renderer. Nothing in the engine selects; selection and kind are set by callers (tests, probes).

#include <vector>

#include "Runtime/Utilities/Hash128.h"

class Object;
class Texture2D;

enum GIDebugTextureKind : int32_t
{
    kGIDebugNone = 0,
    kGIDebugAlbedo = 1,
    kGIDebugEmissive = 2,
    kGIDebugIrradiance = 3,
    kGIDebugDirectionality = 4,
    kGIDebugInputLighting = 7,
};

// The content hash of a debug texture: the kind under the system hash, then the counter the
// kind follows (albedo updates for 1 and 2, output updates for 3, 4 and 7).
Hash128 ComputeGIDebugTextureHash(const Hash128& system, int kind, int32_t albedoUpdates, int32_t outputUpdates);
// The texture size of a kind for a system of the GI manager; false when the kind has no content
// there. Kind 7: w = max(1, int(sqrt(n))), h = int(n / w + 1) for n input samples.
bool GetGIDebugTextureSize(const Hash128& system, int kind, int& width, int& height);
void GIDebugInputSize(int samples, int& width, int& height);
// The kind's texels (RGBA32, rows from the bottom); false when they cannot be read.
bool ReadGIDebugTexels(const Hash128& system, int kind, int width, int height, std::vector<uint8_t>& texels);
// A texture named "Palvo GI textype:K (WxH)", or null.
Texture2D* CreateGIDebugTexture(const Hash128& system, int kind);

class GIDebugView
{
public:
    GIDebugView() = default;
    ~GIDebugView();
    GIDebugView(const GIDebugView&) = delete;
    GIDebugView& operator=(const GIDebugView&) = delete;
    // Back to the state as created, the texture gone.
    void Reset();

    // After a camera rendered to a screen of that size; true when the texture quad was drawn.
    bool Draw(int screenWidth, int screenHeight);
    void SelectNext(int step);
    // Rebuilds the texture when its content hash moved; true when one was rebuilt.
    bool UpdateTexture();

    void Select(int32_t instanceID, const Hash128& system)
    {
        m_SelectedInstanceID = instanceID;
        m_SelectedSystem = system;
    }
    void SetTextureKind(int kind) { m_TextureKind = kind; }
    void SetAutoCycle(bool on) { m_AutoCycle = on ? 1 : 0; }
    void SetPaused(bool paused) { m_Paused = paused ? 1 : 0; }
    void SetCycleInterval(float seconds) { m_CycleInterval = seconds; }
    void SetFilterMode(int mode) { m_FilterMode = mode; }

    int32_t GetSelectedInstanceID() const { return m_SelectedInstanceID; }
    const Hash128& GetSelectedSystem() const { return m_SelectedSystem; }
    int GetTextureKind() const { return m_TextureKind; }
    int GetSelectionIndex() const { return m_SelectionIndex; }
    Texture2D* GetTexture() const { return m_Texture; }

private:
    void DestroyTexture();

    int32_t m_SelectedInstanceID = 0;
    int32_t m_TextureKind = kGIDebugIrradiance;
    Hash128 m_SelectedSystem;
    Hash128 m_ContentHash;
    Texture2D* m_Texture = nullptr;
    int32_t m_TextureID = 0;
    int32_t m_FilterMode = 0;
    uint8_t m_AutoCycle = 0;
    uint8_t m_Paused = 0;
    int32_t m_SelectionIndex = 0;
    float m_CycleInterval = 2.0f;
    double m_NextCycleTime = 0.0;
};

// The quad of the texture in the lower left corner, at most the screen less 10 pixels, with the
// object's UV layout over it; false (nothing drawn) on a screen below 10 pixels or without the
// debug shaders.
bool DrawGIDebugQuad(Texture2D& texture, Object* object, int kind, float scale, int screenWidth, int screenHeight);
// The quad's pixel size for a texture on a screen; false when the screen leaves no room.
bool GIDebugQuadSize(int textureWidth, int textureHeight, float scale, int screenWidth, int screenHeight, int& width, int& height);

// Made at engine start-up, freed at shutdown.
GIDebugView* GetGIDebugView();
void CreateGIDebugView();
void DestroyGIDebugView();
