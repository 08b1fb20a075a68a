// The sample's textures: a red and blue checker in five formats and streamed green and white
// stripes, all point-filtered. The compressed forms come from the reference encoders; the
// punch-through ETC2 blocks are solid cells written by hand.
#include <algorithm>
#include <cstring>
#include <vector>

#define ASTCENC_DYNAMIC_LIBRARY 1  // the shared library exports the C names
#include <astcenc.h>
#include <etc1.h>
// The DXT block encoder is compiled once, in the texture module.
#include <stb/stb_dxt.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Graphics/PixelAccess.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tools/ContentLib/ResourceImageWriter.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
constexpr int kCheckerEdge = 64;
// A multiple of 4, so that each 4x4 block has a single colour. EncodeETC2A1 relies on this when it
// picks a whole block by one texel.
constexpr int kCell = 8;
constexpr int kStripesEdge = 256;
constexpr int kBand = 32;

// Row 0 is the bottom row: the cell there on the left is red, its neighbours blue.
bool IsRedCell(int x, int y)
{
    // Cell (1, 0) has the sum 1 and is blue; cell (1, 1) has the sum 2 and is red again.
    return ((x / kCell) + (y / kCell)) % 2 == 0;
}

std::vector<uint8_t> CheckerRGBA()
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kCheckerEdge) * kCheckerEdge * 4);
    for (int y = 0; y < kCheckerEdge; ++y)
        for (int x = 0; x < kCheckerEdge; ++x)
        {
            // Four bytes per texel, row after row: texel (8, 1) starts at (64 + 8) x 4 = 288.
            uint8_t* p = &pixels[(static_cast<size_t>(y) * kCheckerEdge + x) * 4];
            const bool red = IsRedCell(x, y);
            p[0] = red ? 255 : 0;
            p[1] = 0;
            p[2] = red ? 0 : 255;
            p[3] = 255;
        }
    return pixels;
}

// Each level the rounded mean of four texels of the one above, down to 1x1.
std::vector<uint8_t> WithMipChain(std::vector<uint8_t> level0, int edge)
{
    // The chain takes its copy before the level is moved from. The edge must be a power of two, so
    // that each halving is exact: 64 gives seven levels and 21,844 bytes.
    std::vector<uint8_t> chain = level0;
    std::vector<uint8_t> above = std::move(level0);
    for (int size = edge / 2; size >= 1; size /= 2)
    {
        std::vector<uint8_t> level(static_cast<size_t>(size) * size * 4);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                for (int c = 0; c < 4; ++c)
                {
                    const auto at = [&](int sx, int sy) { return above[(static_cast<size_t>(sy) * size * 2 + sx) * 4 + c]; };
                    const int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
                    // Adding 2 rounds to the nearest value. The checker stays pure down to 8x8; at
                    // 4x4 each texel averages two red and two blue ones, (510 + 2) / 4 = 128.
                    level[(static_cast<size_t>(y) * size + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
                }
        chain.insert(chain.end(), level.begin(), level.end());
        above = std::move(level);
    }
    return chain;
}

std::vector<uint8_t> EncodeDXT5(const std::vector<uint8_t>& rgba)
{
    std::vector<uint8_t> out;
    for (int by = 0; by < kCheckerEdge; by += 4)
        for (int bx = 0; bx < kCheckerEdge; bx += 4)
        {
            uint8_t block[64];
            // The encoder wants 16 texels in one piece, so four runs of 16 bytes are gathered from
            // four rows of the image.
            for (int y = 0; y < 4; ++y)
                std::memcpy(block + y * 16, &rgba[(static_cast<size_t>(by + y) * kCheckerEdge + bx) * 4], 16);
            // A block takes 16 bytes, 8 for alpha and 8 for colour, which makes 4,096 bytes for
            // the 256 blocks.
            uint8_t encoded[16];
            stb_compress_dxt_block(encoded, block, 1, STB_DXT_HIGHQUAL);
            out.insert(out.end(), encoded, encoded + 16);
        }
    return out;
}

std::vector<uint8_t> EncodeETC1(const std::vector<uint8_t>& rgba)
{
    std::vector<uint8_t> rgb;
    // The encoder takes three bytes per pixel, so alpha is dropped.
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    std::vector<uint8_t> out(etc1_get_encoded_data_size(kCheckerEdge, kCheckerEdge));
    // A failure gives an empty vector, which MakeTexture then turns into null because the size
    // does not match.
    if (etc1_encode_image(rgb.data(), kCheckerEdge, kCheckerEdge, 3, kCheckerEdge * 3, out.data()) != 0)
        out.clear();
    return out;
}

// Punch-through ETC2 in differential mode with the opaque bit clear: index 0 adds nothing to the
// base colour, index 2 is transparent black. Red cells: base (31, 0, 0) everywhere at index 0;
// blue cells: index 2 everywhere.
std::vector<uint8_t> EncodeETC2A1()
{
    static const uint8_t kRed[8] = {0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    static const uint8_t kTransparent[8] = {0x00, 0x00, 0xF8, 0x00, 0xFF, 0xFF, 0x00, 0x00};
    std::vector<uint8_t> out;
    for (int by = 0; by < kCheckerEdge; by += 4)
        for (int bx = 0; bx < kCheckerEdge; bx += 4)
        {
            // The block's first texel decides for all 16. Blocks are 8 bytes each, 2,048 in all.
            const uint8_t* block = IsRedCell(bx, by) ? kRed : kTransparent;
            out.insert(out.end(), block, block + 8);
        }
    return out;
}

// The pixels are taken by value because the encoder's image holds pointers to writable data.
std::vector<uint8_t> EncodeASTC8x8(std::vector<uint8_t> rgba)
{
    astcenc_config config;
    astcenc_context* context = nullptr;
    std::vector<uint8_t> out(CalculateImageSize(kCheckerEdge, kCheckerEdge, 51));
    // The context is allocated only when the configuration succeeded. Either failure returns no
    // bytes, which MakeTexture rejects.
    if (astcenc_config_init(ASTCENC_PRF_LDR, 8, 8, 1, ASTCENC_PRE_THOROUGH, 0, &config) != ASTCENC_SUCCESS ||
        astcenc_context_alloc(&config, 1, &context) != ASTCENC_SUCCESS)
        return {};
    void* slices[1] = {rgba.data()};
    astcenc_image image{kCheckerEdge, kCheckerEdge, 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle identity{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    const astcenc_error status = astcenc_compress_image(context, &image, &identity, out.data(), out.size(), 0);
    // Freed before the status is examined, so success and failure both release it.
    astcenc_context_free(context);
    if (status != ASTCENC_SUCCESS)
        out.clear();
    return out;
}

// A point-filtered texture holding the bytes of its whole chain; null when they do not fit.
Texture2D* MakeTexture(const char* name, int edge, int format, int mipCount, const std::vector<uint8_t>& bytes)
{
    Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    texture->SetName(name);
    const uint32_t flags = mipCount > 1 ? uint32_t(Texture2D::kMipChain) : 0u;
    // The sizes must agree exactly, since the copy below trusts the length of the bytes. This is
    // also where an encoder's empty result ends: the object is destroyed and null returned.
    if (!texture->InitTexture(edge, edge, format, flags, 1, mipCount, nullptr) || texture->GetSharedData() == nullptr ||
        texture->GetSharedData()->GetDataSize() != bytes.size())
    {
        DestroyObjectLowLevel(texture);
        return nullptr;
    }
    std::memcpy(texture->GetSharedData()->GetData(), bytes.data(), bytes.size());
    texture->SetFilterMode(0);
    return texture;
}
}

bool AddSampleTextures(RecipeFile& file, PreloadData& preload, int64_t firstPathID)
{
    const std::vector<uint8_t> checker = CheckerRGBA();
    // The order here is the order of the path IDs. The checker's 7 levels run from 64 down to 1
    // and must match the chain WithMipChain builds.
    std::vector<Texture2D*> textures = {
        MakeTexture("Checker", kCheckerEdge, kTexFormatRGBA32, 7, WithMipChain(checker, kCheckerEdge)),
        MakeTexture("CheckerDXT5", kCheckerEdge, kTexFormatDXT5, 1, EncodeDXT5(checker)),
        MakeTexture("CheckerETC", kCheckerEdge, kTexFormatETC_RGB4, 1, EncodeETC1(checker)),
        MakeTexture("CheckerETC2A1", kCheckerEdge, kTexFormatETC2_RGBA1, 1, EncodeETC2A1()),
        MakeTexture("CheckerASTC", kCheckerEdge, 51, 1, EncodeASTC8x8(checker)),
    };

    // The stripes' pixels go into the file's resource image; the object keeps where they lie.
    std::vector<uint8_t> stripes(static_cast<size_t>(kStripesEdge) * kStripesEdge * 4);
    for (int y = 0; y < kStripesEdge; ++y)
        for (int x = 0; x < kStripesEdge; ++x)
        {
            uint8_t* p = &stripes[(static_cast<size_t>(y) * kStripesEdge + x) * 4];
            // Rows 0 to 31 are green, 32 to 63 white, and so on upwards. Green is 255 in both, so
            // only red and blue change.
            const bool green = (y / kBand) % 2 == 0;
            p[0] = green ? 0 : 255;
            p[1] = 255;
            p[2] = green ? 0 : 255;
            p[3] = 255;
        }
    ResourceImageWriter image(file.name + ".resG");
    const StreamingInfo where = image.Add(stripes.data(), stripes.size());
    Texture2D* streamed = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    streamed->SetName("Stripes");
    // The texture receives its dimensions, format and location but no pixels. On failure a null
    // goes into the list, so the loop below reports it like a failed checker.
    if (!streamed->SetStreamedImage(kStripesEdge, kStripesEdge, kTexFormatRGBA32, 1, where))
    {
        DestroyObjectLowLevel(streamed);
        streamed = nullptr;
    }
    else
    {
        streamed->SetFilterMode(0);
    }
    textures.push_back(streamed);

    bool complete = true;
    int64_t pathID = firstPathID;
    for (Texture2D* texture : textures)
    {
        // A texture that could not be made takes no path ID, so the following ones move up; the
        // result tells the caller that the set is incomplete.
        if (texture == nullptr)
        {
            complete = false;
            continue;
        }
        file.Add(texture, pathID++);
        preload.m_Assets.push_back(PPtr<Object>(texture));
    }
    file.companions.push_back(RecipeFile::Companion{image.GetFileName(), image.GetBytes()});
    return complete;
}

// Needs the checker texture in the file already and adds nothing without it.
void AddBadgeSprite(RecipeFile& file, const RecipeOptions& options)
{
    if (!options.Allows("Sprite"))
        return;
    Texture2D* checker = nullptr;
    for (const RecipeFile::Entry& entry : file.objects)
        if (entry.object->GetClassID() == Texture2D::kClassID && std::strcmp(entry.object->GetName(), "Checker") == 0)
            checker = static_cast<Texture2D*>(entry.object);
    if (checker == nullptr)
        return;
    Sprite* sprite = static_cast<Sprite*>(Object::Produce(Sprite::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    sprite->ResetToDefaults();
    sprite->SetName("Button");
    // 32 x 16 texels at 100 texels per unit make the quad below 0.32 x 0.16 units.
    sprite->SetRect(Rectf(0.0f, 0.0f, 32.0f, 16.0f));
    sprite->SetBorder(Vector4f(4.0f, 4.0f, 4.0f, 4.0f));
    SpriteRenderData& rd = sprite->GetRenderData();
    rd.texture = checker;
    rd.textureRect = Rectf(0.0f, 0.0f, 32.0f, 16.0f);
    // A quad around the pivot (the rectangle's centre) in units; texture coordinates follow from
    // the positions at load: texel = position x 100 + (16, 8).
    rd.uvTransform = Vector4f(100.0f, 16.0f, 100.0f, 8.0f);
    SharedSpriteRenderData& shared = rd.GetSharedData();
    const float corners[4][2] = {{-0.16f, -0.08f}, {-0.16f, 0.08f}, {0.16f, 0.08f}, {0.16f, -0.08f}};
    for (const auto& c : corners)
    {
        SpriteVertex vertex;
        vertex.pos = Vector3f(c[0], c[1], 0.0f);
        // Left at zero because the transform above supplies the coordinates.
        vertex.uv = Vector2f(0.0f, 0.0f);
        shared.vertices.push_back(vertex);
    }
    // Two triangles that share the diagonal from corner 0 to corner 2.
    shared.indices = {0, 1, 2, 2, 3, 0};
    file.Add(sprite, kBadgeSpritePathID);
}
