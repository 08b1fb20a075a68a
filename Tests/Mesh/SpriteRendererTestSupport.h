#pragma once
// Sprite renderers on game objects, with a four-vertex sprite, for the sprite renderer's tests.
#include "Runtime/Camera/SpriteRenderer.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Transform/TransformTestSupport.h"

class SpriteRendererTest : public TransformTest
{
protected:
    // A 32 x 16 pixel sprite at 100 pixels per unit: a quad of four vertices.
    Sprite* MakeSprite()
    {
        Sprite* sprite = NewObjectWithInstanceID<Sprite>(kMemSprites);
        sprite->SetRect(Rectf(0.0f, 0.0f, 32.0f, 16.0f));
        SharedSpriteRenderData& shared = sprite->GetRenderData().GetSharedData();
        shared.vertices = {{{-0.16f, -0.08f, 0.0f}, {0.0f, 0.0f}},
                           {{0.16f, -0.08f, 0.0f}, {1.0f, 0.0f}},
                           {{0.16f, 0.08f, 0.0f}, {1.0f, 1.0f}},
                           {{-0.16f, 0.08f, 0.0f}, {0.0f, 1.0f}}};
        shared.indices = {0, 1, 2, 2, 3, 0};
        return sprite;
    }

    SpriteRenderer* MakeRenderer(const char* name, Sprite* sprite)
    {
        Transform* t = Make(name);
        SpriteRenderer* r = NewObjectWithInstanceID<SpriteRenderer>(kMemBaseObject);
        t->GetGameObject().AddComponentInternal(r);
        r->ResetFromContext();
        r->SetSprite(sprite != nullptr ? sprite->GetInstanceID() : 0);
        r->OnAfterLoad(0);
        return r;
    }
};
