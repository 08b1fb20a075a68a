// The application's bundle (build --app): level0 "Menu" and level1 "Target" with the application's
// behaviours, their widgets and the buttons wired to them, in place of the sample's scenes.
#include <cstring>
#include <string>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Camera/MeshFilter.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/Transform/RectTransform.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

const char* const kAppFirstScenePath = "Assets/Scenes/Menu.level";
const char* const kAppSecondScenePath = "Assets/Scenes/Target.level";

namespace
{
// An entry's place in the table below decides its path ID: "PanelSwitcher" is at index 3 and gets
// kAppScriptFirstPathID + 3. ScriptNamed and AddAppScripts both count this way, so moving an entry
// changes the IDs in the levels and in the managers' assets file together, and both must be built
// again.
struct AppScript
{
    const char* assembly;
    const char* fullName;
};
// The scripts of the application's scenes, at kAppScriptFirstPathID on in the managers' assets file.
const AppScript kAppScripts[] = {
    {"AppScripts.dll", "FrameRateCounter"},      {"AppScripts.dll", "ArCameraSettings"}, {"AppScripts.dll", "SceneMenuController"},
    {"AppScripts.dll", "PanelSwitcher"},         {"AppScripts.dll", "TrackingHint"},     {"AppScripts.dll", "TouchRotate"},
    {"AppScripts.dll", "ObjectSwitcher"},        {"PalvoEngine.UI.dll", "PalvoEngine.UI.Image"},
    {"PalvoEngine.UI.dll", "PalvoEngine.UI.Text"}, {"PalvoEngine.UI.dll", "PalvoEngine.UI.Button"},
    {"TrackingKit.dll", "TrackingKit.TrackingKitBehaviour"}, {"TrackingKit.dll", "TrackingKit.ImageTargetBehaviour"},
    {"TrackingKit.dll", "TrackingKit.TrackableEventHandler"}, {"PalvoEngine.UI.dll", "PalvoEngine.UI.GraphicRaycaster"},
    {"PalvoEngine.UI.dll", "PalvoEngine.UI.EventSystem"}, {"PalvoEngine.UI.dll", "PalvoEngine.UI.StandaloneInputModule"},
};
// The kit's behaviour updates before the application's scripts.
constexpr int32_t kKitExecutionOrder = -100;
// The layer only the background camera draws: the camera image.
constexpr int kVideoBackgroundLayer = 9;

// Finds the entry by exact full name, namespace included, and sets `pathID` to its script's ID. A
// name that is not in the table yields the first entry, FrameRateCounter, without any message, so
// callers must pass names the table holds.
const AppScript& ScriptNamed(const char* fullName, int64_t& pathID)
{
    for (size_t i = 0; i < std::size(kAppScripts); ++i)
        if (std::strcmp(kAppScripts[i].fullName, fullName) == 0)
        {
            pathID = kAppScriptFirstPathID + static_cast<int64_t>(i);
            return kAppScripts[i];
        }
    pathID = kAppScriptFirstPathID;
    return kAppScripts[0];
}

// The clear colour of both scenes' cameras.
const ColorRGBAf kAppBackground(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 1.0f);

// One more than the highest ID in the file, and 1 for an empty file. The answer changes only once
// an object is in the list, so each object has to be added before the ID of the next one is asked
// for.
int64_t NextID(const RecipeFile& file)
{
    int64_t last = 0;
    for (const RecipeFile::Entry& entry : file.objects)
        last = entry.pathID > last ? entry.pathID : last;
    return last + 1;
}

// Stands in for an object stored in another file: a fresh instance ID is tied to that file's name
// and path ID, and the caller puts the returned ID into a reference. Each call adds an entry, so
// the two cubes of level1 make two entries for the same cube mesh.
int32_t External(RecipeFile& file, const char* fileName, int64_t pathID)
{
    const int32_t id = Object::NextRuntimeInstanceIDNoLock();
    file.externals.push_back(RecipeFile::External{id, fileName, pathID});
    return id;
}

// A game object with its transform, under a parent when one is given.
Palvo::GameObject* AddObject(RecipeFile& file, const char* name, Palvo::GameObject* parent, const Vector3f& position, bool active)
{
    Palvo::GameObject* go = CreateGameObjectWithHideFlags(name, false, 0, "Transform", nullptr);
    Transform* transform = static_cast<Transform*>(go->FindTransform());
    // The parent is set with local values kept, and the position after it is a local one, so
    // `position` is relative to the parent, or to the scene for a root object.
    if (parent != nullptr)
        transform->SetParent(static_cast<Transform*>(parent->FindTransform()), kKeepLocalValues);
    transform->SetLocalPosition(position);
    go->SetActive(active);
    // Two separate statements, so that the second NextID sees the game object and gives the
    // transform the ID after it.
    file.Add(go, NextID(file));
    file.Add(transform, NextID(file));
    return go;
}

// A script component of one of the application's scripts, with a new instance of its class.
// The renderer a UI graphic requires, ahead of the graphic on its game object.
void AddGraphicRenderer(RecipeFile& file, Palvo::GameObject& go)
{
    auto* renderer = NewObjectWithInstanceID<UI::CanvasRenderer>(kMemBaseObject);
    go.AddComponentInternal(renderer);
    file.Add(renderer, NextID(file));
}

// Makes the native behaviour, then a managed instance of the same class, and binds the two. The
// returned pointer is that instance seen as T, through which callers fill its fields. The cast is
// unchecked, so T must be the layout of the class `fullName` names, and CanBuild must have started
// scripting first.
template<class T>
T* AddScript(RecipeFile& file, Palvo::GameObject& go, const char* fullName)
{
    int64_t scriptPathID = 0;
    const AppScript& script = ScriptNamed(fullName, scriptPathID);
    MonoBehaviour* behaviour = AddScriptComponent(file, go, fullName, scriptPathID, NextID(file), script.assembly);
    std::string namespaze, className;
    SplitScriptClassName(fullName, namespaze, className);
    ScriptingClass* klass = FindScriptingClass(script.assembly, namespaze.c_str(), className.c_str());
    ScriptingObject* instance = ScriptingObjectNew(klass);
    // Runs the constructor, which creates the objects a field may hold. AddButton relies on this
    // when it follows m_OnClick down to its list of listeners right after adding the button.
    ScriptingObjectConstruct(instance);
    behaviour->SetClassAndInstance(klass, instance);
    return reinterpret_cast<T*>(instance);
}

// Gives null for null, so an optional object can be passed straight on. T is not checked against
// the object's class.
template<class T>
T* WrapperOf(Object* object)
{
    return object != nullptr ? reinterpret_cast<T*>(GetOrCreateManagedWrapper(object)) : nullptr;
}

// The array is as long as the list and keeps its order; its elements are the managed wrappers,
// since script fields refer to those and not to the native objects.
KovraArray* GameObjects(const std::vector<Palvo::GameObject*>& objects)
{
    KovraArray* array = ScriptingArrayNew(FindScriptingClass("PalvoEngine.dll", "PalvoEngine", "GameObject"), sizeof(void*),
                                          static_cast<int32_t>(objects.size()));
    for (size_t i = 0; i < objects.size(); ++i)
        ScriptingArraySetElement(array, static_cast<int32_t>(i), GetOrCreateManagedWrapper(objects[i]));
    return array;
}

Camera* AddCamera(RecipeFile& file, Palvo::GameObject& go)
{
    Camera* camera = NewObjectWithInstanceID<Camera>(kMemBaseObject);
    // Comes before the setters, because resetting afterwards would undo them.
    camera->ResetToDefaults();
    camera->SetClearFlags(Camera::kClearSolidColor);
    camera->SetBackgroundColor(kAppBackground);
    // The tag is set here and not by the callers, which is why level1's background camera is built
    // without this function and stays untagged.
    go.SetTag(kMainCameraTag);
    go.AddComponentInternal(camera);
    file.Add(camera, NextID(file));
    return camera;
}

// One stored call of a button: the target behaviour's method with its mode (1 void, 3 int,
// 5 string) and argument.
struct ButtonCall
{
    // The script instance that AddScript returns, not the native component.
    KovraObject* target;
    const char* method;
    int32_t mode;
    // Read for mode 3; calls of the other modes carry 0 here.
    int32_t intArgument;
    const char* stringArgument;
};

// The scene's buttons lie on "Buttons", an overlay canvas (its units are screen pixels) with a
// graphic raycaster; "EventSystem" sends them the touches through its standalone input module.
UI::RectTransform* AddButtonCanvas(RecipeFile& file)
{
    // Not made with AddObject, which gives a plain Transform: the buttons need a RectTransform as
    // parent to anchor to. The rectangle is returned so that AddButton can hang its buttons under
    // it.
    Palvo::GameObject* go = CreateGameObjectWithHideFlags("Buttons", false, 0, UI::RectTransform::kClassName, nullptr);
    auto* rect = static_cast<UI::RectTransform*>(go->FindTransform());
    file.Add(go, NextID(file));
    file.Add(rect, NextID(file));
    auto* canvas = NewObjectWithInstanceID<UI::Canvas>(kMemBaseObject);
    canvas->SetStoredRenderMode(UI::kCanvasOverlay);
    go->AddComponentInternal(canvas);
    file.Add(canvas, NextID(file));
    AddScript<PalvoEngine_UI_GraphicRaycaster>(file, *go, "PalvoEngine.UI.GraphicRaycaster");
    go->SetActive(true);
    Palvo::GameObject* events = AddObject(file, "EventSystem", nullptr, Vector3f(), true);
    AddScript<PalvoEngine_UI_EventSystem>(file, *events, "PalvoEngine.UI.EventSystem");
    AddScript<PalvoEngine_UI_StandaloneInputModule>(file, *events, "PalvoEngine.UI.StandaloneInputModule");
    return rect;
}

// A button: a white image over its rectangle in script pixels (x, y from the bottom left, 80 x 80)
// and the calls its onClick holds, in order.
void AddButton(RecipeFile& file, UI::RectTransform* canvas, const char* name, float x, float y, const std::vector<ButtonCall>& calls)
{
    Palvo::GameObject* go = CreateGameObjectWithHideFlags(name, false, 0, UI::RectTransform::kClassName, nullptr);
    auto* rect = static_cast<UI::RectTransform*>(go->FindTransform());
    rect->SetParent(canvas, kKeepLocalValues);
    // Anchors and pivot all at the bottom left make the anchored position the distance from the
    // canvas's corner to the button's corner, and with equal anchors the size delta is the size
    // itself. "Home" at x = 80 therefore covers 80 to 160, directly beside "Info" at 0 to 80.
    rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
    rect->SetAnchorMax(Vector2f(0.0f, 0.0f));
    rect->SetPivot(Vector2f(0.0f, 0.0f));
    rect->SetSizeDelta(Vector2f(80.0f, 80.0f));
    rect->SetAnchoredPosition(Vector2f(x, y));
    file.Add(go, NextID(file));
    file.Add(rect, NextID(file));
    // The renderer goes on before the image, which needs it on the same game object.
    AddGraphicRenderer(file, *go);
    auto* image = AddScript<PalvoEngine_UI_Image>(file, *go, "PalvoEngine.UI.Image");
    image->m_Color = PalvoEngine_Color{1.0f, 1.0f, 1.0f, 1.0f};
    // Lets the canvas's raycaster hit the image; presses on the button depend on it.
    image->m_RaycastTarget = true;
    auto* button = AddScript<PalvoEngine_UI_Button>(file, *go, "PalvoEngine.UI.Button");
    go->SetActive(true);
    ScriptingClass* listenerClass = FindScriptingClass("PalvoEngine.dll", "PalvoEngine.Events", "StoredListener");
    auto* event = reinterpret_cast<PalvoEngine_Events_SerializedEvent*>(button->m_OnClick);
    auto* list = event->m_StoredCalls->m_StoredListeners;
    const int32_t count = static_cast<int32_t>(calls.size());
    // Fills the managed list from inside: its backing array gets exactly `count` slots, and
    // `_size` is set after the loop because the list goes by that number and not by the array's
    // length. With no calls both are zero.
    list->_items = ScriptingArrayNew(listenerClass, sizeof(void*), count);
    for (int32_t i = 0; i < count; ++i)
    {
        auto* stored = reinterpret_cast<PalvoEngine_Events_StoredListener*>(ScriptingObjectNew(listenerClass));
        // Has to run before the fields are set, as it creates the m_Arguments object written to
        // below.
        ScriptingObjectConstruct(reinterpret_cast<ScriptingObject*>(stored));
        stored->m_Target = reinterpret_cast<PalvoEngine_Object*>(calls[i].target);
        stored->m_MethodName = reinterpret_cast<System_String*>(ScriptingStringNew(calls[i].method));
        stored->m_Mode = calls[i].mode;
        stored->m_CallState = 2;  // runtime and editor
        stored->m_Arguments->m_IntArgument = calls[i].intArgument;
        // Without a string the field keeps what the constructor gave it.
        if (calls[i].stringArgument != nullptr)
            stored->m_Arguments->m_StringArgument = reinterpret_cast<System_String*>(ScriptingStringNew(calls[i].stringArgument));
        ScriptingArraySetElement(list->_items, i, reinterpret_cast<KovraObject*>(stored));
    }
    list->_size = count;
}

// On success `index` is the probe's place in `options.with`, from which AddProbe derives the
// script's path ID. It is left alone when the result is false.
bool WithAppProbe(const RecipeOptions& options, size_t& index)
{
    for (size_t i = 0; i < options.with.size(); ++i)
        if (options.with[i] == "ScriptTests.AppProbe")
        {
            index = i;
            return true;
        }
    return false;
}

// With ScriptTests.AppProbe, the root "Probe"; the probe finds what it watches by name.
void AddProbe(RecipeFile& file, const RecipeOptions& options)
{
    // Both levels call this last, so the IDs of the other objects are the same with and without
    // the probe.
    size_t index = 0;
    if (!WithAppProbe(options, index))
        return;
    Palvo::GameObject* go = AddObject(file, "Probe", nullptr, Vector3f(), true);
    AddScriptComponent(file, *go, "ScriptTests.AppProbe", WithScriptPathID(index), NextID(file));
}

// The scenes are made of script components with instances: without them a level stays empty.
bool CanBuild(const RecipeOptions& options)
{
    // Scripting is started last in the chain, so it is not started when one of the four classes is
    // left out. Once this returns true, AddScript can look up classes and create instances.
    return options.Allows(Palvo::GameObject::kClassName) && options.Allows(Transform::kClassName) && options.Allows(MonoBehaviour::kClassName) &&
           options.Allows(MonoScript::kClassName) && StartContentScripting();
}
}

// Objects are made before the scripts that refer to them, since the fields take pointers to
// instances that already exist. When the level cannot be built, the result is a file with its name
// and no objects.
RecipeFile BuildAppLevel0(const RecipeOptions& options)
{
    RecipeFile file;
    file.name = "level0";
    if (!CanBuild(options))
        return file;
    Palvo::GameObject* cameraObject = AddObject(file, "Main Camera", nullptr, Vector3f(0.0f, 0.0f, -10.0f), true);
    if (options.Allows(Camera::kClassName))
        AddCamera(file, *cameraObject);

    // The overlay and the spinner the controller refers to come first.
    Palvo::GameObject* fade = AddObject(file, "Fade", nullptr, Vector3f(), false);
    AddGraphicRenderer(file, *fade);
    auto* overlay = AddScript<PalvoEngine_UI_Image>(file, *fade, "PalvoEngine.UI.Image");
    overlay->m_Color = PalvoEngine_Color{0.0f, 0.0f, 0.0f, 1.0f};
    overlay->m_RaycastTarget = false;
    Palvo::GameObject* spinner = AddObject(file, "Spinner", nullptr, Vector3f(), true);

    Palvo::GameObject* controllerObject = AddObject(file, "Controller", nullptr, Vector3f(), true);
    AudioSource* source = nullptr;
    // The audio source can be left out; the controller's fields below do not refer to it, so the
    // rest of the scene is built the same way.
    if (options.Allows(AudioSource::kClassName))
    {
        source = NewObjectWithInstanceID<AudioSource>(kMemBaseObject);
        source->ResetToDefaults();
        controllerObject->AddComponentInternal(source);
        file.Add(source, NextID(file));
    }
    auto* controller = AddScript<SceneMenuController>(file, *controllerObject, "SceneMenuController");
    controller->backButtonMode = 3;
    controller->fadeOverlay = overlay;
    controller->spinner = WrapperOf<PalvoEngine_Transform>(spinner->FindTransform());
    // The clip lives in another file, so there is no native object here to wrap. A bare AudioClip
    // instance is given the instance ID that External records, and through that ID the field
    // refers to the clip in sharedassets0.assets.
    controller->clickSound = reinterpret_cast<PalvoEngine_AudioClip*>(ScriptingObjectNew(FindScriptingClass("PalvoEngine.dll", "PalvoEngine", "AudioClip")));
    reinterpret_cast<PalvoEngine_Object*>(controller->clickSound)->m_InstanceID = External(file, "sharedassets0.assets", kSampleAudioFirstPathID);

    Palvo::GameObject* panelsObject = AddObject(file, "Panels", nullptr, Vector3f(), true);
    Palvo::GameObject* panelA = AddObject(file, "PanelA", panelsObject, Vector3f(), true);
    // Only PanelA of the four children starts active; the details and the back button start
    // hidden. The groups below pass PanelA as the first and the two details, in order, as the
    // second.
    Palvo::GameObject* detail0 = AddObject(file, "Detail0", panelsObject, Vector3f(), false);
    Palvo::GameObject* detail1 = AddObject(file, "Detail1", panelsObject, Vector3f(), false);
    Palvo::GameObject* back = AddObject(file, "BackButton", panelsObject, Vector3f(), false);
    auto* panels = AddScript<PanelSwitcher>(file, *panelsObject, "PanelSwitcher");
    panels->firstGroup = GameObjects({panelA});
    panels->secondGroup = GameObjects({detail0, detail1});
    panels->extraObject = WrapperOf<PalvoEngine_GameObject>(back);

    Palvo::GameObject* fps = AddObject(file, "FPS", nullptr, Vector3f(), true);
    AddGraphicRenderer(file, *fps);
    AddScript<PalvoEngine_UI_Text>(file, *fps, "PalvoEngine.UI.Text");
    AddScript<FrameRateCounter>(file, *fps, "FrameRateCounter");

    auto* panelTarget = reinterpret_cast<KovraObject*>(panels);
    auto* controllerTarget = reinterpret_cast<KovraObject*>(controller);
    UI::RectTransform* buttons = AddButtonCanvas(file);
    // Info and Home call the same method on the panel switcher and differ in the stored int alone:
    // 1 for Info, -1 for Home.
    AddButton(file, buttons, "Info", 0.0f, 0.0f, {{panelTarget, "Show", 3, 1, nullptr}});
    AddButton(file, buttons, "Home", 80.0f, 0.0f, {{panelTarget, "Show", 3, -1, nullptr}});
    // Two calls in this order: PlayClickSound without an argument, then LoadScene with 1.
    // AddButton keeps the order, so the sound call is stored ahead of the scene change.
    AddButton(file, buttons, "Start", 160.0f, 0.0f, {{controllerTarget, "PlayClickSound", 1, 0, nullptr}, {controllerTarget, "LoadScene", 3, 1, nullptr}});
    AddButton(file, buttons, "Link", 240.0f, 0.0f, {{controllerTarget, "OpenUrl", 5, 0, "http://127.0.0.1/about"}});
    AddProbe(file, options);
    return file;
}

RecipeFile BuildAppLevel1(const RecipeOptions& options)
{
    RecipeFile file;
    file.name = "level1";
    if (!CanBuild(options))
        return file;
    // At (0, 1, -3), turned down about x by atan(1/3) so that it looks at the origin.
    Palvo::GameObject* cameraObject = AddObject(file, "Main Camera", nullptr, Vector3f(0.0f, 1.0f, -3.0f), true);
    // A turn about x has x = sin(half) and w = cos(half). atan(1/3) is about 18.435 degrees, half
    // of it 9.217, which gives 0.1602 and 0.9871; y and z stay 0.
    static_cast<Transform*>(cameraObject->FindTransform())->SetLocalRotation(Quaternionf(0.16018224f, 0.0f, 0.0f, 0.98708746f));
    if (options.Allows(Camera::kClassName))
    {
        // The camera image is drawn first by the background camera; this one draws over it.
        Camera* camera = AddCamera(file, *cameraObject);
        // Replaces the solid colour clear set by AddCamera, which would paint over the camera
        // image already drawn.
        camera->SetClearFlags(Camera::kClearDepthOnly);
        // Every layer but 9: bit 9 is 0x200, so the mask is 0xFFFFFDFF. The background camera has
        // the opposite mask, so the quad is not drawn a second time by this camera.
        camera->SetCullingMask(~(1u << kVideoBackgroundLayer));
    }
    auto* settings = AddScript<ArCameraSettings>(file, *cameraObject, "ArCameraSettings");
    auto* kit = AddScript<TrackingKit_TrackingKitBehaviour>(file, *cameraObject, "TrackingKit.TrackingKitBehaviour");
    // A list of one data set name. The image target further down names the same "Sample", and the
    // two strings must be kept equal for the target to belong to a listed set.
    kit->dataSetNames = reinterpret_cast<KovraArray*>(ScriptingArrayNew(FindScriptingClass("mscorlib.dll", "System", "String"), sizeof(void*), 1));
    ScriptingArraySetElement(kit->dataSetNames, 0, ScriptingStringNew("Sample"));
    kit->cameraDeviceIndex = 0;

    // "Background Camera" (untagged, depth -1, orthographic with one unit a pixel of the 480 x 640
    // screen, clear black) draws only "Video Background", the quad the kit shows the frame on.
    Palvo::GameObject* backgroundObject = AddObject(file, "Background Camera", nullptr, Vector3f(), true);
    if (options.Allows(Camera::kClassName))
    {
        Camera* background = NewObjectWithInstanceID<Camera>(kMemBaseObject);
        background->ResetToDefaults();
        background->SetClearFlags(Camera::kClearSolidColor);
        background->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        background->SetDepth(-1.0f);
        background->SetOrthographic(true);
        // The size is half the visible height, so 320 shows 640 units, the height of the quad. On
        // a 480 x 640 screen the width comes to 480 units, which the quad also fills.
        background->SetOrthographicSize(320.0f);
        background->SetCullingMask(1u << kVideoBackgroundLayer);
        backgroundObject->AddComponentInternal(background);
        file.Add(background, NextID(file));
    }
    // A child of the background camera, one unit along its z axis, so it keeps its place in front
    // of that camera.
    Palvo::GameObject* quad = AddObject(file, "Video Background", backgroundObject, Vector3f(0.0f, 0.0f, 1.0f), true);
    quad->SetLayer(kVideoBackgroundLayer);
    static_cast<Transform*>(quad->FindTransform())->SetLocalScale(Vector3f(480.0f, 640.0f, 1.0f));
    // The quad needs both components to be drawn, so leaving out either class leaves out both, and
    // the kit's videoBackground is then not set here.
    if (options.Allows(MeshFilter::kClassName) && options.Allows(MeshRenderer::kClassName))
    {
        MeshFilter* filter = NewObjectWithInstanceID<MeshFilter>(kMemBaseObject);
        filter->ResetToDefaults();
        quad->AddComponentInternal(filter);
        filter->SetSharedMesh(External(file, kBuiltinResourcesPath, kQuadMeshFileID));
        file.Add(filter, NextID(file));
        MeshRenderer* renderer = NewObjectWithInstanceID<MeshRenderer>(kMemBaseObject);
        renderer->ResetToDefaults();
        quad->AddComponentInternal(renderer);
        // The slot has to exist before SetMaterial fills index 0.
        renderer->SetMaterialCount(1);
        PPtr<Material> material;
        // Uses the same path ID under which AddAppMaterials stores the camera image's material;
        // the two have to change together.
        material.SetInstanceID(External(file, "sharedassets0.assets", kAppVideoBackgroundMaterialPathID));
        renderer->SetMaterial(material, 0);
        file.Add(renderer, NextID(file));
        kit->videoBackground = WrapperOf<PalvoEngine_Renderer>(renderer);
    }
    settings->torchOnStart = false;
    settings->focusMode = 2;
    settings->frameFormat = 1;

    Palvo::GameObject* target = AddObject(file, "Image Target", nullptr, Vector3f(), true);
    auto* imageTarget = AddScript<TrackingKit_ImageTargetBehaviour>(file, *target, "TrackingKit.ImageTargetBehaviour");
    imageTarget->dataSetName = reinterpret_cast<System_String*>(ScriptingStringNew("Sample"));
    imageTarget->targetName = reinterpret_cast<System_String*>(ScriptingStringNew("Poster"));
    AddScript<TrackingKit_TrackableEventHandler>(file, *target, "TrackingKit.TrackableEventHandler");
    // A child of the image target, so both cubes below it move with the target. They share one
    // position, at a quarter of the mesh's size.
    Palvo::GameObject* models = AddObject(file, "Models", target, Vector3f(), true);
    Palvo::GameObject* cubes[2] = {};
    const struct
    {
        const char* name;
        int64_t material;
    } kCubes[] = {{"ModelA", kAppRedMaterialPathID}, {"ModelB", kAppBlueMaterialPathID}};
    for (int i = 0; i < 2; ++i)
    {
        Palvo::GameObject* cube = AddObject(file, kCubes[i].name, models, Vector3f(), true);
        static_cast<Transform*>(cube->FindTransform())->SetLocalScale(Vector3f(0.25f, 0.25f, 0.25f));
        // Stored before the class test below, so the switcher's list has both objects even when
        // the mesh components are left out.
        cubes[i] = cube;
        if (!options.Allows(MeshFilter::kClassName) || !options.Allows(MeshRenderer::kClassName))
            continue;
        MeshFilter* filter = NewObjectWithInstanceID<MeshFilter>(kMemBaseObject);
        filter->ResetToDefaults();
        cube->AddComponentInternal(filter);
        // The mesh is referred to in the built-in resource file and not stored in the level.
        filter->SetSharedMesh(External(file, kBuiltinResourcesPath, kCubeMeshFileID));
        file.Add(filter, NextID(file));
        MeshRenderer* renderer = NewObjectWithInstanceID<MeshRenderer>(kMemBaseObject);
        renderer->ResetToDefaults();
        cube->AddComponentInternal(renderer);
        renderer->SetMaterialCount(1);
        PPtr<Material> material;
        material.SetInstanceID(External(file, "sharedassets0.assets", kCubes[i].material));
        renderer->SetMaterial(material, 0);
        file.Add(renderer, NextID(file));
    }
    AddScript<TouchRotate>(file, *models, "TouchRotate");
    auto* switcher = AddScript<ObjectSwitcher>(file, *models, "ObjectSwitcher");
    // ModelA is at index 0 and ModelB at index 1.
    switcher->objects = GameObjects({cubes[0], cubes[1]});

    // The hint shows while the poster is not found.
    Palvo::GameObject* hint = AddObject(file, "Hint", nullptr, Vector3f(), false);
    Palvo::GameObject* controllerObject = AddObject(file, "Controller", nullptr, Vector3f(), true);
    auto* controller = AddScript<SceneMenuController>(file, *controllerObject, "SceneMenuController");
    controller->backButtonMode = 1;
    auto* hinting = AddScript<TrackingHint>(file, *controllerObject, "TrackingHint");
    hinting->targets = ScriptingArrayNew(FindScriptingClass("TrackingKit.dll", "TrackingKit", "TrackableBehaviour"), sizeof(void*), 1);
    // Refers to the same instance that sits on "Image Target", so the hint script watches that
    // very target.
    ScriptingArraySetElement(hinting->targets, 0, reinterpret_cast<ScriptingObject*>(imageTarget));
    hinting->hint = WrapperOf<PalvoEngine_GameObject>(hint);

    UI::RectTransform* buttons = AddButtonCanvas(file);
    // Calls Show on the object switcher with 1; Torch next to it calls ToggleTorch on the camera
    // settings without an argument.
    AddButton(file, buttons, "Next", 0.0f, 0.0f, {{reinterpret_cast<KovraObject*>(switcher), "Show", 3, 1, nullptr}});
    AddButton(file, buttons, "Torch", 80.0f, 0.0f, {{reinterpret_cast<KovraObject*>(settings), "ToggleTorch", 1, 0, nullptr}});
    AddProbe(file, options);
    return file;
}

// The application's scripts in the managers' assets file.
void AddAppScripts(RecipeFile& file)
{
    // The levels refer to these scripts by path ID alone, so each one must be stored under the ID
    // that ScriptNamed works out: the first ID plus its index in the table.
    for (size_t i = 0; i < std::size(kAppScripts); ++i)
    {
        MonoScript* script = NewObjectWithInstanceID<MonoScript>(kMemBaseObject);
        SplitScriptClassName(kAppScripts[i].fullName, script->m_Namespace, script->m_ClassName);
        script->SetName(script->m_ClassName.c_str());
        script->m_AssemblyName = kAppScripts[i].assembly;
        // The other scripts keep the order they were created with; the negative value puts the kit
        // ahead of them.
        if (std::strcmp(kAppScripts[i].fullName, "TrackingKit.TrackingKitBehaviour") == 0)
            script->m_ExecutionOrder = kKitExecutionOrder;
        file.Add(script, kAppScriptFirstPathID + static_cast<int64_t>(i));
    }
}

// With the sixteen entries of the table, AddAppScripts takes the IDs from kAppScriptFirstPathID up
// to that plus 15. Objects added to the same file by other code need IDs outside this range.
size_t AppScriptCount()
{
    return std::size(kAppScripts);
}

// The cubes' materials: "Sample/Unlit Color" in red and blue.
void AddAppMaterials(RecipeFile& file, Shader* colorShader, Shader* textureShader, const RecipeOptions& options)
{
    // Leaving out the Material class adds nothing at all. Otherwise the two shaders count
    // separately: a null texture shader skips the camera image's material, a null colour shader
    // the red and blue ones.
    if (!options.Allows(Material::kClassName))
        return;
    // The camera image's: "Sample/Unlit Texture", its texture set by the kit.
    if (textureShader != nullptr)
    {
        Material* material = NewObjectWithInstanceID<Material>(kMemBaseObject);
        material->SetName("Video Background Material");
        material->SetShader(textureShader);
        material->SetCustomRenderQueue(-1);
        // Fills in the properties the shader declares, under the name of the shader set above, so
        // the material has a stored value for each default.
        DeclaredShaderDefaults("Sample/Unlit Texture", material->GetSavedPropertiesForWriting());
        file.Add(material, kAppVideoBackgroundMaterialPathID);
    }
    if (colorShader == nullptr)
        return;
    const struct
    {
        const char* name;
        ColorRGBAf color;
        int64_t pathID;
    } kMaterials[] = {{"Red Material", ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), kAppRedMaterialPathID},
                      {"Blue Material", ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), kAppBlueMaterialPathID}};
    for (const auto& m : kMaterials)
    {
        Material* material = NewObjectWithInstanceID<Material>(kMemBaseObject);
        material->SetName(m.name);
        material->SetShader(colorShader);
        material->SetCustomRenderQueue(-1);
        DeclaredShaderDefaults("Sample/Unlit Color", material->GetSavedPropertiesForWriting());
        // Set after the declared defaults, which would otherwise put the shader's own colour back.
        material->GetSavedPropertiesForWriting().m_Colors[FastPropertyName::FromString("_Color")] = m.color;
        // Level1's cubes refer to these path IDs: ModelA to the red material, ModelB to the blue
        // one.
        file.Add(material, m.pathID);
    }
}
