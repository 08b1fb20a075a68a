#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Utilities/Hash128.h"

class BuildSettings;
class TypeTree;
class StreamedWriteTransfer;
class Object;
namespace Palvo
{
class GameObject;
}

// What a build leaves out: class names whose objects no recipe writes (for testing how the
// player meets incomplete data).
// The most cubes --cubes puts in level0.
inline constexpr int kMaxRecipeCubes = 100000;

struct RecipeOptions
{
    std::set<std::string> without;
    bool typeTrees = true;  // false: the files are written without type trees (read by the streamed reader)
    bool bigEndian = false;  // true: the scene files are written in the other byte order
    // Script classes ("Namespace.Class") whose component goes on level0's "World", each with a
    // MonoScript naming it, whether or not the class exists (for testing bad scripts).
    std::vector<std::string> with;
    // Shader texts replaced by other files: the shader's declared name to the file.
    std::map<std::string, std::string> shaderTexts;
    // Metal stage texts replaced by other files, unchecked (test support): (shader name, vertex
    // stage) to the file; the records keep the tables of the shader's own text.
    std::map<std::pair<std::string, bool>, std::string> metalSources;
    bool audioDisabled = false;  // the audio manager's "m_DisableAudio"
    // true: level0 gains "Gate" under "Props" with a concave trigger mesh collider (for testing
    // the collider warning).
    bool concaveTrigger = false;
    // true: level0's "World" gains cameras that must not render (empty viewport, NaN position,
    // NaN near plane, infinite field of view, target displays -1 and 7), drawn after the main
    // camera (for testing how the player meets them).
    bool badCameras = false;
    // true: level0's "World" gains the point lights "Point Near", "Point Behind" (far behind the
    // cameras) and "Point Masked" (culling mask 0).
    bool extraLights = false;
    // true: "Point Near" of the extra lights draws a halo.
    bool halo = false;
    // true: level0's render settings draw "Sample Skybox" and "Main Camera" clears with the sky.
    bool skybox = false;
    // The main camera's "m_RenderingPath" (-1: the player settings').
    int renderingPath = -1;
    // Above 1: that many cubes in a grid in place of "Cube" (for tests and benchmarks).
    int cubes = 1;
    // Above 0: "Light Anchor" casts shadows of that type (strength 0.75, slanting at 30 degrees
    // from straight down) and "World" gains "Ground", a receiving, non-casting slab of
    // "Lit Material" whose top is y = 0.
    int shadows = 0;
    // The graphics settings' "useScreenSpaceShadows".
    bool screenSpaceShadows = false;
    // Above 0: every quality level's "shadowCascades".
    int cascades = 0;
    // true: "Ground" in "Sample/Lightmapped" with level0's one lightmap, "Cube" lit by four light
    // probes around it, "Mirror" reflecting the custom default reflection and "Projector"
    // multiplying a red texture onto the ground.
    bool bakedLighting = false;
    // Clips whose encoded bytes are written as garbage (for testing how the player meets them).
    std::set<std::string> damagedClips;
    // true: level0's shared assets gain the animation clips "Slide", "Spin", "Walk" and "Hold".
    bool animationClips = false;
    // true: the clips, and "World" gains "Walker" with ScriptTests.AnimatorProbe and its child
    // "Body", the cube in "Sample Material", for the animator's bindings.
    bool animator = false;
    // true: the clips, and "World" gains "Slider", the cube in "Sample Material" with a legacy
    // Animation of "Slide" and "Walk" and ScriptTests.AnimationProbe.
    bool legacyAnimation = false;
    // Above 0: the clips are stored as that version of their class (4 to 6; for fuzzing the
    // conversions of older clips).
    int clipVersion = 0;
    // true: level0's "World" gains "GI Floor" and "GI Wall" in "Sample/Realtime GI", two realtime GI
    // systems of one atlas with their precomputed blocks, and realtime GI on.
    bool realtimeGI = false;
    // true: the application's bundle: level0 "Menu" and level1 "Target" with the application's
    // behaviours in place of the sample's scenes, the "Back" input axis and the application's
    // assemblies and scripts.
    bool app = false;
    // true (with app): the build also writes the camera recording "Recording" beside "Data".
    bool recording = false;
    // true: level0's shared assets gain the archive "Stones" and the procedural materials "Baked
    // Stone" (stored pixels) and "Live Stone" (generated) on "Sample/Unlit Texture", and "World"
    // gains "Baked Quad" and "Live Quad" showing them.
    bool procedural = false;
    // true: level0 gains the root "UI", an overlay canvas with the quad graphics "Swatch", "Glass"
    // and "Shrunk" and the layout probe "Sizer".
    bool ui = false;
    // true: "Raw" under "Data" gains the movies colours.avi, colours.mp4 and long.avi.
    bool movies = false;
    bool Allows(const char* className) const { return without.count(className) == 0; }
};

// One written file: its name under "Data" and its objects with their path IDs. The recipe
// owns the objects until the file is written.
struct RecipeFile
{
    struct Entry
    {
        Object* object;
        int64_t pathID;
    };
    // A reference into another file of the build: the instance ID the referring object holds.
    struct External
    {
        int32_t instanceID;
        std::string file;
        int64_t pathID;
    };
    // A stored script component and the hash of its script class.
    struct Script
    {
        int64_t pathID;
        Hash128 hash;
    };
    // A file written beside it (a resource image).
    struct Companion
    {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::string name;
    std::vector<Entry> objects;
    std::vector<External> externals;
    std::vector<Script> scripts;
    std::vector<Companion> companions;
    // Objects whose data is written by their own function rather than their class's writer.
    std::vector<std::pair<int64_t, std::function<void(StreamedWriteTransfer&)>>> writers;
    // Classes whose stored type tree is changed after it is generated.
    std::vector<std::pair<int32_t, std::function<void(TypeTree&)>>> treeEdits;

    void Add(Object* object, int64_t pathID) { objects.push_back(Entry{object, pathID}); }
};

// The scene paths the levels are built from; the build settings list them in this order.
extern const char* const kFirstScenePath;
extern const char* const kSecondScenePath;

// One game object with a transform in a level's hierarchy, parented by index (-1: a root).
struct HierarchyNode
{
    const char* name;
    int parent;
    float x, y, z;   // local position
};
// A level file of game objects at local IDs 1, 3, 5... each followed by its transform.
RecipeFile BuildHierarchyLevel(const char* fileName, const HierarchyNode* nodes, size_t count, const RecipeOptions& options);

// The script the global managers list: ScriptTests.LifecycleProbe, in "globalgamemanagers.assets".
extern const int64_t kLifecycleProbeScriptPathID;
// ScriptTests.FieldProbe, the script of level0's "Props", follows it.
inline constexpr int64_t kFieldProbeScriptPathIDOffset = 1;
// ScriptTests.ValueProbe, the other script of "Props", follows that.
inline constexpr int64_t kValueProbeScriptPathIDOffset = 2;
// ScriptTests.SceneProbe, the script of level1's "Gallery", and ScriptTests.Mover, of level0's
// "Crate", follow it.
inline constexpr int64_t kSceneProbeScriptPathIDOffset = 3;
inline constexpr int64_t kMoverScriptPathIDOffset = 4;
// The scripts of RecipeOptions::with follow them in the same file, in order.
inline int64_t WithScriptPathID(size_t index) { return kLifecycleProbeScriptPathID + 5 + static_cast<int64_t>(index); }
// Text assets scripts load by path (the resource manager lists them), in the managers' assets file.
struct SampleResource
{
    const char* path;
    const char* name;
    int64_t pathID;
};
inline constexpr SampleResource kSampleResources[] = {
    {"keeper/field", "keeper-field", 100},
    {"keeper/static", "keeper-static", 101},
    {"keeper/dropped", "keeper-dropped", 102},
};
// A scriptable object of ScriptTests.ProbeAsset, listed as the resource "probes/asset", beside its
// script in the managers' assets file.
inline constexpr const char* kProbeAssetResourcePath = "probes/asset";
inline constexpr int64_t kProbeAssetScriptPathID = 110;
inline constexpr int64_t kProbeAssetPathID = 111;
inline bool BuildsProbeAsset(const RecipeOptions& options) { return options.Allows("MonoBehaviour") && options.Allows("MonoScript"); }
// "Namespace.Class" split at its last point (no point: no namespace).
void SplitScriptClassName(const std::string& fullName, std::string& namespaze, std::string& className);
// The hash a stored script component's type carries: of its assembly, namespace and class name.
Hash128 ComputeScriptClassHash(const std::string& assembly, const std::string& namespaze, const std::string& className);

// A script component of class "Namespace.Class" on the game object, its script referred to in the
// managers' assets file at scriptPathID; stored at pathID.
class MonoBehaviour;
MonoBehaviour* AddScriptComponent(RecipeFile& file, Palvo::GameObject& go, const std::string& fullName, int64_t scriptPathID, int64_t pathID,
                                  const char* assembly = "ScriptTests.dll");
// The file's game object of that name, or null.
Palvo::GameObject* FindGameObject(const RecipeFile& file, const char* name);
// level0's "UIRoot" of layout rectangles (400 x 300 at the origin) with "Panel", "Edge" and "Flip",
// which ScriptTests.LayoutProbe runs on; stored from pathID on. Null when rectangles are left out.
Palvo::GameObject* AddLayoutRoot(RecipeFile& file, const RecipeOptions& options, int64_t& pathID);
// With ScriptTests.CanvasProbe: level0's canvases "UI Overlay" (with "Nested" and the faded
// "Group"), "UI Under", "UI Camera" (in front of "Main Camera") and "UI World", their elements'
// canvas renderers filled by the probe's calls; stored from pathID on.
void AddCanvasProbeFixture(RecipeFile& file, const RecipeOptions& options, int64_t pathID);
// With --ui: level0's root "UI" and its graphics (Recipes/UICore.cpp), with a stencil mask and a
// rectangle mask; their scripts in the managers' assets file.
inline constexpr int64_t kUIQuadGraphicScriptPathID = 160;
inline constexpr int64_t kUIModernQuadGraphicScriptPathID = 161;
inline constexpr int64_t kUILayoutPassProbeScriptPathID = 162;
inline constexpr int64_t kUIImageScriptPathID = 163;
inline constexpr int64_t kUIMaskScriptPathID = 164;
inline constexpr int64_t kUIRectMask2DScriptPathID = 165;
inline constexpr int64_t kUIRawImageScriptPathID = 166;
inline constexpr int64_t kUIShadowScriptPathID = 167;
// The canvas scaler on "UI" and the vertical "Menu" of three items with layout elements.
inline constexpr int64_t kUICanvasScalerScriptPathID = 180;
inline constexpr int64_t kUIVerticalLayoutGroupScriptPathID = 181;
inline constexpr int64_t kUILayoutElementScriptPathID = 182;
// The "Card" under "UI" and its "Label": a text in the font "Mono" sized by a content size fitter.
inline constexpr int64_t kUITextScriptPathID = 183;
inline constexpr int64_t kUIContentSizeFitterScriptPathID = 184;
// "Mono" in level0's shared assets (its shader at the built-in font shader's path ID).
inline constexpr int64_t kUIMonoFontPathID = 240;
inline constexpr int64_t kUIMonoFontTexturePathID = 241;
inline constexpr int64_t kUIMonoFontMaterialPathID = 242;
class PreloadData;
void AddUIMonoFont(RecipeFile& file, PreloadData* preload, const RecipeOptions& options);
// The event system and its standalone module on "EventSystem", the graphic raycasters of "UI" and
// "Sign Canvas".
inline constexpr int64_t kUIEventSystemScriptPathID = 185;
inline constexpr int64_t kUIStandaloneInputModuleScriptPathID = 186;
inline constexpr int64_t kUIGraphicRaycasterScriptPathID = 187;
// The controls of the --ui sample (185-187 are the event system's).
inline constexpr int64_t kUIButtonScriptPathID = 188;
inline constexpr int64_t kUIToggleScriptPathID = 189;
inline constexpr int64_t kUISliderScriptPathID = 190;
// The physics raycaster on "Main Camera", the touch module on "EventSystem", and the root "Pad"'s
// event trigger and its ScriptTests.TriggerLog.
inline constexpr int64_t kUIPhysicsRaycasterScriptPathID = 243;
inline constexpr int64_t kUITouchInputModuleScriptPathID = 244;
inline constexpr int64_t kUIEventTriggerScriptPathID = 245;
inline constexpr int64_t kUITriggerLogScriptPathID = 246;
// The input fields "Name" and "Pin" of the --ui sample.
inline constexpr int64_t kUIInputFieldScriptPathID = 210;
// The --ui sample's scroll view "Scroll" with its bar, and the drop-down "Choice".
inline constexpr int64_t kUIScrollRectScriptPathID = 191;
inline constexpr int64_t kUIScrollbarScriptPathID = 192;
inline constexpr int64_t kUIDropdownScriptPathID = 193;
bool BuildsUICore(const RecipeOptions& options);
void AddUICoreScripts(RecipeFile& file, void (*addScript)(RecipeFile&, const char*, int64_t));
void AddUICoreRoot(RecipeFile& file, const RecipeOptions& options, int64_t pathID);
// With ScriptTests.FontProbe: level0's overlay canvas "UI Font" with "Atlas" (128 x 128 centred at
// (80, 80) from the lower left), whose canvas renderer the probe fills; stored from pathID on.
void AddFontProbeFixture(RecipeFile& file, const RecipeOptions& options, int64_t pathID);
// With ScriptTests.TextProbe: level0's overlay canvas "UI Text" with "Plain" and "Rich" (200 x 100,
// pivots at their top left, at (20, 120) and (120, 120) from the lower left), whose canvas renderers
// the probe fills; stored from pathID on.
void AddTextProbeFixture(RecipeFile& file, const RecipeOptions& options, int64_t pathID);

// A file holding only a PreloadData at local ID 1 with empty lists (the assets a scene or the
// global managers need first).
RecipeFile BuildPreloadDataFile(const char* fileName, const RecipeOptions& options);

// The sample textures ("Checker" in five formats, the streamed "Stripes" whose pixels go into the
// file's "resG" resource image), added to the file from firstPathID on and listed by its preload
// data; false when an encoder failed.
class PreloadData;
bool AddSampleTextures(RecipeFile& file, PreloadData& preload, int64_t firstPathID);
// The clips "Click" and "Music", their bytes in "sharedassets0.resource".
bool AddSampleAudio(RecipeFile& file, PreloadData& preload, int64_t firstPathID, const RecipeOptions& options);
inline constexpr int64_t kSampleAudioFirstPathID = 300;
// With --animation-clips: "Slide" and "Spin" (legacy; Spin's rotation stored compressed), "Walk",
// "Hold" and "Drift" (for the animator, with their muscle clips) from this path ID on, listed by the
// preload data; Walk animates a float of ScriptTests.AnimatorProbe, whose script the managers'
// assets file holds at kAnimatorProbeScriptPathID.
inline constexpr int64_t kSampleAnimationFirstPathID = 400;
inline constexpr int64_t kAnimatorProbeScriptPathID = 120;
// With --legacy-animation: the script of ScriptTests.AnimationProbe on "Slider".
inline constexpr int64_t kAnimationProbeScriptPathID = 123;
// With ScriptTests.NetProbe: the scripts of "Beacon" and of the prefab "NetBall", and the prefab
// (root, transform, view, script, child, transform, view) in the managers' assets file, mapped by
// the network manager from the GUID (1, 0, 0, 2); level0's "Beacon" under "World" at (1, 0.5, 2)
// with a view of scene ID 1 observing its transform.
inline constexpr int64_t kNetBeaconScriptPathID = 121;
inline constexpr int64_t kNetBallScriptPathID = 122;
inline constexpr int64_t kNetBallPrefabPathID = 130;
bool BuildsNetProbe(const RecipeOptions& options);
// With ScriptTests.HumProbe: the script filters ScriptTests.HalvingFilter (on level0's "Listener")
// and ScriptTests.HumGenerator (on "Hum") in the managers' assets file.
inline constexpr int64_t kHalvingFilterScriptPathID = 125;
inline constexpr int64_t kHumGeneratorScriptPathID = 126;
bool BuildsHumProbe(const RecipeOptions& options);
void AddNetProbeFixture(RecipeFile& file, const RecipeOptions& options, int64_t pathID);
void AddNetBallPrefab(RecipeFile& file, const RecipeOptions& options);
inline bool BuildsAnimationClips(const RecipeOptions& options)
{
    return (options.animationClips || options.animator || options.legacyAnimation || options.clipVersion != 0) && options.Allows("AnimationClip");
}
void AddSampleAnimationClips(RecipeFile& file, PreloadData* preload, const RecipeOptions& options);

// The sample meshes "Quad" (triangles), "QuadStrip" (one strip) and "QuadCompressed" (stored at
// compression level 3), at consecutive path IDs from this one, listed by the file's preload data.
inline constexpr int64_t kSampleMeshFirstPathID = 3;
// The skinned "ArmMesh" (two bones, blend shape "Bulge") beside them.
inline constexpr int64_t kArmMeshPathID = 60;
void AddSampleMeshes(RecipeFile& file, const RecipeOptions& options);

// Baked shaders (texts and GLSL in Tools/palvo-content/Shaders). The check prints
// "<file>:<line>: error: <message>" lines for texts with errors or program indices outside their
// blob; a build runs it before writing anything.
class Shader;
inline constexpr int64_t kErrorShaderFileID = 17;
inline constexpr int64_t kClearShaderFileID = 68;
inline constexpr int64_t kBlitCopyShaderFileID = 66;
inline constexpr int64_t kDepthNormalsShaderFileID = 62;
inline constexpr int64_t kCollectShadowsShaderFileID = 64;
// The graphics settings' lighting shaders of the deferred paths.
inline constexpr int64_t kPrePassLightingShaderFileID = 63;
inline constexpr int64_t kDeferredShadingShaderFileID = 67;
inline constexpr int64_t kCombineDepthNormalsShaderFileID = 65;
inline constexpr int64_t kDeferredReflectionsShaderFileID = 74;
inline constexpr int64_t kSampleShaderPathID = 2;
bool CheckBakedShaderTexts(const RecipeOptions& options);
// "Internal-ErrorShader.shader" and "Internal-Clear.shader" at their file IDs.
void AddBuiltinShaders(RecipeFile& file, const RecipeOptions& options);
// The halo, flare and GUI texture shaders at their built-in file IDs, and the cube passes'
// always-included shaders, all named in the script mapper.
inline constexpr int64_t kFlareShaderFileID = 102;
inline constexpr int64_t kHaloShaderFileID = 105;
inline constexpr int64_t kGUITextureShaderFileID = 9002;
// "Internal-GUITextureClip.shader", the GUI's clipped textured quads.
inline constexpr int64_t kGUITextureClipShaderFileID = 9000;
// "Internal-GUITextureClipText.shader", the GUI styles' text.
inline constexpr int64_t kGUITextureClipTextShaderFileID = 9001;
inline constexpr int64_t kCubeBlendShaderFileID = 10760;
inline constexpr int64_t kCubeCopyShaderFileID = 10761;
inline constexpr int64_t kCubeBlurShaderFileID = 10762;
// "UI/Default" ("UI/UI-Default.shader"), the canvas's default shader.
inline constexpr int64_t kUIDefaultShaderFileID = 10770;
// The GI debug view's shaders: "Unlit/Color", "Hidden/GIDebug/TextureUV" and
// "Hidden/GIDebug/UV1sAsPositions".
inline constexpr int64_t kUnlitColorShaderFileID = 10780;
inline constexpr int64_t kGIDebugTextureUVShaderFileID = 10781;
inline constexpr int64_t kGIDebugUV1sAsPositionsShaderFileID = 10782;
void AddEffectShaders(RecipeFile& file, const RecipeOptions& options);
// "Sprites/Default" ("Sprites-Default.shader") at its file ID; null when shaders are left out.
inline constexpr int64_t kSpritesDefaultShaderFileID = 10753;
inline constexpr int64_t kSpritesDefaultMaterialFileID = 10754;
Shader* AddSpritesDefaultShader(RecipeFile& file, const RecipeOptions& options);
// The built-in font "Arial.ttf": its material, "Text/Font" ("Font.shader"), the font and its texture.
inline constexpr int64_t kFontMaterialFileID = 10100;
inline constexpr int64_t kFontShaderFileID = 10101;
inline constexpr int64_t kFontFileID = 10102;
inline constexpr int64_t kFontTextureFileID = 10103;
Shader* AddFontShader(RecipeFile& file, const RecipeOptions& options);
// The unit cube "Cube.fbx" of the built-in resources.
inline constexpr int64_t kCubeMeshFileID = 10202;
// The other primitive shapes' meshes, each with normals and uv0.
inline constexpr int64_t kCylinderMeshFileID = 10206;
inline constexpr int64_t kSphereMeshFileID = 10207;
inline constexpr int64_t kCapsuleMeshFileID = 10208;
inline constexpr int64_t kPlaneMeshFileID = 10209;
inline constexpr int64_t kQuadMeshFileID = 10210;
inline constexpr int64_t kIcosphereMeshFileID = 10211;
inline constexpr int64_t kIcosahedronMeshFileID = 10212;
inline constexpr int64_t kPyramidMeshFileID = 10213;
inline constexpr int64_t kSoftCookieFileID = 10001;
inline constexpr const char* kBuiltinResourcesPath = "Library/palvo default resources";
// "Sample/Unlit Color"; null when shaders are left out.
Shader* AddSampleShader(RecipeFile& file, const RecipeOptions& options, int64_t pathID);
// "Sample/Unlit Texture"; null when shaders are left out.
inline constexpr int64_t kSampleTextureShaderPathID = 6;
Shader* AddSampleTextureShader(RecipeFile& file, const RecipeOptions& options, int64_t pathID);
// Any baked shader by its declared name; null when shaders are left out or none has the name.
Shader* AddBakedSampleShader(RecipeFile& file, const RecipeOptions& options, const char* shaderName, int64_t pathID);
// The text and program blob a build stores for the named baked shader; false when none has the name.
// One stage variant's programs as the bake writes them: the GLES records' texts (both stages in
// one text, which the device splits) and the Metal texts of the pass's vertex and fragment stage
// with the same place among its variants.
struct BakedVariantTexts
{
    std::string shader;
    std::vector<std::string> keywords;
    std::string gles2, gles3;
    std::string metalVertexFile, metalFragmentFile;
    std::string metalVertex, metalFragment;
};
// Every baked shader's (the sample's, the built-in and the effect shaders) vertex variants, in
// the order the bake writes them.
std::vector<BakedVariantTexts> BakedShaderVariantTexts();

// Lists, as each shader's dependencies, the shaders of the file or of "palvo default resources"
// that its text names (fallback, dependencies, UsePass): the player looks a baked shader's names
// up only there.
void ListShaderDependencies(RecipeFile& file);
bool GetBakedShader(const char* shaderName, std::string& text, std::vector<uint8_t>& blob);
// Adds to the saved maps every property the named sample shader's text declares, at its default.
class PalvoPropertySheet;
bool DeclaredShaderDefaults(const char* shaderName, PalvoPropertySheet& saved);
// "Button", a 32x16 sprite cut from the bottom left of "Checker" (100 pixels per unit), at this
// path ID: level0's "Badge" shows it.
inline constexpr int64_t kBadgeSpritePathID = 40;
void AddBadgeSprite(RecipeFile& file, const RecipeOptions& options);
// "Sample Material" and "Checker Material" at these path IDs, listed by the preload data.
inline constexpr int64_t kSampleMaterialPathID = 7;
inline constexpr int64_t kCheckerMaterialPathID = 8;
void AddSampleMaterials(RecipeFile& file, PreloadData* preload, Shader* colorShader, Shader* textureShader, const RecipeOptions& options);
// "Sample/Lit Color" with "Lit Material" (level0's "Lit Cube" shows it) and "Sample/Skybox" with
// "Sample Skybox" (the level's sky with --skybox), at these path IDs, listed by the preload data.
inline constexpr int64_t kLitShaderPathID = 80;
inline constexpr int64_t kLitMaterialPathID = 81;
inline constexpr int64_t kSkyboxShaderPathID = 82;
inline constexpr int64_t kSkyboxMaterialPathID = 83;
void AddLightingMaterials(RecipeFile& file, PreloadData* preload, const RecipeOptions& options);
// With --baked-lighting: the four baked-lighting shaders with a material each, the lightmap, the
// light probes, the default reflection's cubemap and the projector's texture, from this path ID on.
inline constexpr int64_t kBakedLightingFirstPathID = 200;
inline constexpr int64_t kLightmappedMaterialPathID = 204;
inline constexpr int64_t kProbeLitMaterialPathID = 205;
inline constexpr int64_t kReflectiveMaterialPathID = 206;
inline constexpr int64_t kProjectorMaterialPathID = 207;
inline constexpr int64_t kBakedLightmapPathID = 208;
inline constexpr int64_t kBakedLightProbesPathID = 209;
inline constexpr int64_t kBakedReflectionPathID = 210;
inline constexpr int64_t kProjectorTexturePathID = 211;
void AddBakedLightingAssets(RecipeFile& file, PreloadData* preload, const RecipeOptions& options);
// With --realtime-gi: "Sample/Realtime GI", the floor's and wall's materials and quads.
inline constexpr int64_t kRealtimeGIShaderPathID = 220;
inline constexpr int64_t kRealtimeGIFloorMaterialPathID = 221;
inline constexpr int64_t kRealtimeGIWallMaterialPathID = 222;
inline constexpr int64_t kRealtimeGIFloorMeshPathID = 223;
inline constexpr int64_t kRealtimeGIWallMeshPathID = 224;
void AddRealtimeGIAssets(RecipeFile& file, PreloadData* preload, const RecipeOptions& options);
// With --procedural: the archive, the materials with their one output each, and the quad mesh
// the level's quads show them on (0.5 x 0.5 facing up, u along +x, v along +z).
inline constexpr int64_t kProceduralArchivePathID = 560;
inline constexpr int64_t kBakedStonePathID = 561;
inline constexpr int64_t kBakedStoneTexturePathID = 562;
inline constexpr int64_t kLiveStonePathID = 563;
inline constexpr int64_t kLiveStoneTexturePathID = 564;
inline constexpr int64_t kProceduralQuadPathID = 565;
// "Cached Stone" (loading behaviour 4, the graph of "Live Stone", shown on no quad) and its output.
inline constexpr int64_t kCachedStonePathID = 566;
inline constexpr int64_t kCachedStoneTexturePathID = 567;
void AddProceduralAssets(RecipeFile& file, PreloadData* preload, const RecipeOptions& options);
// The realtime GI sample's systems: the object, its input and radiosity hashes, its output size
// and its x offset in the one atlas.
struct RealtimeGISystem
{
    const char* object;
    Hash128 inputHash;
    Hash128 radiosityHash;
    int width, height, atlasOffsetX;
};
extern const RealtimeGISystem kRealtimeGISystems[2];
extern const Hash128 kRealtimeGIAtlasHash;
inline constexpr int kRealtimeGIAtlasSize = 16;
// With --realtime-gi, the systems' precomputed blocks under "Assets/Scenes/GI/Main" in the folder.
bool WriteRealtimeGIData(const RecipeOptions& options, const std::string& dataFolder);
// The script mapper names the sample shaders in "sharedassets0.assets" and the error shader in
// the built-in resources (through externals of the managers' file).
void AddMapperShaders(Object& manager, RecipeFile& file, const RecipeOptions& options);

// The application's bundle (RecipeOptions::app): its scene paths, its levels, its scripts in the
// managers' assets file from kAppScriptFirstPathID on, and its cubes' red and blue materials in
// level0's shared assets.
extern const char* const kAppFirstScenePath;
extern const char* const kAppSecondScenePath;
inline constexpr int64_t kAppScriptFirstPathID = 140;
inline constexpr int64_t kAppRedMaterialPathID = 230;
inline constexpr int64_t kAppBlueMaterialPathID = 231;
inline constexpr int64_t kAppVideoBackgroundMaterialPathID = 232;
RecipeFile BuildAppLevel0(const RecipeOptions& options);
RecipeFile BuildAppLevel1(const RecipeOptions& options);
void AddAppScripts(RecipeFile& file);
size_t AppScriptCount();
void AddAppMaterials(RecipeFile& file, Shader* colorShader, Shader* textureShader, const RecipeOptions& options);
inline std::vector<std::string> AppAssemblyNames()
{
    return {"PalvoEngine.dll", "PalvoEngine.UI.dll", "TrackingKit.dll", "AppScripts.dll", "ScriptTests.dll"};
}

// One recipe per file of the bundle.
RecipeFile BuildGlobalGameManagers(const RecipeOptions& options);
RecipeFile BuildGlobalGameManagersAssets(const RecipeOptions& options);
RecipeFile BuildLevel0(const RecipeOptions& options);
RecipeFile BuildSharedAssets0(const RecipeOptions& options);
RecipeFile BuildLevel1(const RecipeOptions& options);
RecipeFile BuildSharedAssets1(const RecipeOptions& options);
RecipeFile BuildBuiltinResources(const RecipeOptions& options);
// The GUI skin's textures at 11001 on, its script "GUISkin" (12001) and "GameSkin" (11000).
void AddBuiltinSkin(RecipeFile& file, const RecipeOptions& options, Object* font);

// Asset bundles, written as archives under "Data" beside the player's files (never packed):
// "Bundles/props", whose one serialized file is named kPropsBundleFileName.
extern const char* const kPropsBundlePath;
extern const char* const kPropsBundleFileName;
bool WriteAssetBundles(const RecipeOptions& options, const std::string& dataFolder);
// With the texture-kinds probe, "StreamingAssets/logo.png" and "StreamingAssets/logo.jpg" under
// "Data", loose in either form: scripts load them by path.
bool WriteStreamingAssets(const RecipeOptions& options, const std::string& dataFolder);
// Their paths under "Data", ours to replace whether or not this build writes them.
extern const char* const kStreamingAssetFiles[2];
// With --movies, "Raw/colours.avi" (64x48, 4 frames 1/30 s apart, FFV1: red, green, blue, white),
// "Raw/colours.mp4" (the same in H.264) and "Raw/long.avi" (10 s) under "Data", loose in either form.
bool WriteMovies(const RecipeOptions& options, const std::string& dataFolder);
extern const char* const kMovieFiles[3];
// The application's tracking data set "StreamingAssets/TrackingKit/Sample.tkds" (target "Poster")
// and the poster's picture beside it, under "Data"; their paths, ours to replace.
bool WriteAppTrackingAssets(const RecipeOptions& options, const std::string& dataFolder);
extern const char* const kAppTrackingFiles[2];
// The camera recording of the poster (--recording): 0000.png ... 0119.png and poses.txt.
bool WriteAppRecording(const std::string& folder);
// "Bundles/scenes": a bundle of streamed scenes holding the level kBundleSceneName.
extern const char* const kSceneBundlePath;
extern const char* const kBundleSceneName;
bool WriteSceneBundle(const RecipeOptions& options, const std::string& dataFolder);

// One serialized file of a bundle archive.
struct BundleNode
{
    std::string name;
    std::vector<uint8_t> bytes;
};
// Writes the files, in order, as the serialized-file nodes of one archive at the path.
bool WriteBundleArchive(const std::string& path, const std::vector<BundleNode>& nodes);
// Writes a recipe's objects as one serialized file (with or without type trees), then destroys
// them; false when the writer refuses.
bool WriteRecipeBytes(const RecipeFile& file, bool typeTrees, std::vector<uint8_t>& bytes, bool bigEndian = false);
// The run-time class hashes of the classes the bundles hold.
void FillBundleClassHashes(BuildSettings& settings);

// The assemblies the sample's script manager lists.
inline std::vector<std::string> SampleAssemblyNames() { return {"PalvoEngine.dll", "ScriptTests.dll"}; }

// The scripting runtime of the content tool (its own linked set) and a script manager over the
// sample's assemblies; stopped with everything it made.
bool StartContentScripting();
void StopContentScripting();
// A ScriptTests.FieldProbe with the sample's values: count 7, speed 2.5, label "hi", mode 1, list
// {1, 2, 3}, inner {4, "x"}, the given target and values {0.5, 1.5}. Null without the runtime.
class Object;
struct KovraObject;
KovraObject* NewFieldProbeInstance(Object* target);
// A ScriptTests.ValueProbe with offset (1, 2, 3, 4), a curve with keys (0, 0) and (1, 2) and items
// {("a", 1), ("b", 2)}. Null without the runtime.
KovraObject* NewValueProbeInstance();
// Makes the event probe's instance for its behaviour: its IntEvent holds the stored calls, in order,
// Int 7 -> Print, Void -> Ping, state 0 -> Never, Float 0.5 -> PrintFloat, Object `crate` ->
// PrintObject, EventArguments -> PrintInt (all on the probe), Bool false -> `cube`'s SetActive.
class MonoBehaviour;
namespace Palvo { class GameObject; }
bool SetEventProbeInstance(MonoBehaviour& behaviour, Object* crate, Palvo::GameObject* cube);

