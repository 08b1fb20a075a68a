// The AR kit's behaviours through the runtime on engine objects: its start and callbacks, the
// camera device's settings, trackables with the stock handler, poses placed in the scene and the
// camera background; its data sets come from a data folder the test makes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "KovraSet/Methods.h"
#include "Platform/Application/PlatformImage.h"
#include "Platform/Capture/PlatformCapture.h"
#include "Platform/Tracking/TrackingDataSet.h"
#include "Platform/Tracking/TrackingViewMaker.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Mono/ManagedExceptionTestSupport.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/TranslatedCode.h"

namespace
{
using namespace kovra::vm::translated;
namespace fs = std::filesystem;

// A function-local static carries the folder's path from SetUp to DataPath, which is registered as
// a plain function pointer and so can't reach the fixture's members.
std::string& DataFolder()
{
    static std::string folder;
    return folder;
}
// Builds a new managed string from DataFolder on each call, so a later test's folder is picked up
// although the function registered is the same one.
System_String* DataPath() { return reinterpret_cast<System_String*>(ScriptingStringNew(DataFolder().c_str())); }

// Gives each test its own data folder, default tags and a list of root objects to destroy. The
// helpers return the managed instances as their translated structs, so a test can write a script's
// fields directly and call its Start or Update by hand. Nothing here runs a player loop: a kit
// starts only when the test calls Update on it.
class TrackingKitTest : public ScriptingHostTest
{
protected:
    void SetUp() override
    {
        ScriptingHostTest::SetUp();
        // Add looks classes up by assembly name, so the assemblies have to be loaded first:
        // TrackingKit.dll holds the kit's behaviours, AppScripts.dll the scripts ArCameraSettings
        // and TrackingHint.
        LoadManager({"PalvoEngine.dll", "PalvoEngine.UI.dll", "TrackingKit.dll", "AppScripts.dll", "ScriptTests.dll"});
        // Two of the tests give a camera kMainCameraTag, so a tag manager with the default tags is
        // put in its manager slot here and taken out of it in TearDown.
        tags = static_cast<TagManager*>(Object::Produce(TagManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        tags->ResetToDefaults();
        SetManagerByIndex(kTagManager, tags);
        const char* tmp = std::getenv("PALVO_TEST_TMP");
        // The running test's name goes into the folder name, so tests do not read each other's
        // data sets. PALVO_TEST_TMP, when set, replaces the system's temporary folder as the place
        // for it.
        folder = fs::path(tmp != nullptr ? tmp : fs::temp_directory_path().string()) /
                 ("kit-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was stopped before TearDown can leave files behind, and a stale one could
        // make a data set load that a test expects to be missing.
        fs::remove_all(folder);
        fs::create_directories(folder / "StreamingAssets" / "TrackingKit");
        PalvoCaptureReset();
        // Set before the internal call is registered, so that DataPath has a folder to give from
        // the first time a script asks.
        DataFolder() = folder.string();
        kovra_add_internal_call("PalvoEngine.Application::get_dataPath", reinterpret_cast<const void*>(&DataPath));
        // Drops what loading and set-up logged, so LinesWith counts only lines from the test's own
        // actions.
        LoggedLines().clear();
    }
    void TearDown() override
    {
        // Newest first, so an object goes before the ones made earlier. This has to come before
        // the base TearDown, while the scripting host the scripts depend on is still up.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            DestroyObjectImmediate(*it);
        made.clear();
        // After the kits, which close their devices: back to the default device list.
        PalvoCaptureReset();
        SetManagerByIndex(kTagManager, nullptr);
        ScriptingHostTest::TearDown();
        fs::remove_all(folder);
    }

    // Only a root is noted in made. A child is destroyed along with its parent, so listing it too
    // would make TearDown destroy it a second time through a dangling pointer.
    Palvo::GameObject* MakeObject(const char* name, Palvo::GameObject* parent = nullptr)
    {
        Palvo::GameObject* go = CreateGameObject(name, "Transform", nullptr);
        if (parent != nullptr)
            static_cast<Transform*>(go->FindTransform())->SetParent(static_cast<Transform*>(parent->FindTransform()), kKeepLocalValues);
        if (parent == nullptr)
            made.push_back(go);
        return go;
    }
    // T is not checked against the class name: the managed object is simply reinterpreted. The
    // struct and the name must therefore be changed together, or field writes land at the wrong
    // offsets.
    template<class T>
    T* Add(Palvo::GameObject& go, const char* assembly, const char* namespaze, const char* name)
    {
        ScriptingObject* added = AddComponentByManagedType(go, ScriptingClassGetTypeObject(FindScriptingClass(assembly, namespaze, name)));
        // This expectation does not stop the test, so a failed add still returns null and the
        // caller's next field write would crash after the message is printed.
        EXPECT_NE(added, nullptr) << name;
        return reinterpret_cast<T*>(added);
    }
    template<class T>
    T* AddKit(Palvo::GameObject& go, const char* name)
    {
        return Add<T>(go, "TrackingKit.dll", "TrackingKit", name);
    }
    // Gives the managed object that stands for a native one, which is what the kit's reference
    // fields and methods take. As in Add, T is the caller's choice and is not checked.
    template<class T>
    static T* Wrapper(Object* object)
    {
        return reinterpret_cast<T*>(GetOrCreateManagedWrapper(object));
    }
    // Adds built-in components by name. A refused name fails the test with the engine's own error
    // text, and the remaining names are still tried.
    static void AddComponents(Palvo::GameObject& go, const std::vector<const char*>& names)
    {
        for (const char* name : names)
        {
            std::string error;
            EXPECT_NE(AddComponentByName(go, name, &error), nullptr) << name << ": " << error;
        }
    }
    // The way back from Wrapper: reads the native pointer kept in a managed object, so a test can
    // look at the engine object behind a field the kit filled in.
    static Object* Native(void* wrapper) { return ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(wrapper)); }
    // Makes a managed string array, the form dataSetNames takes. An empty list gives an array of
    // length zero, not null.
    static KovraArray* Strings(const std::vector<const char*>& texts)
    {
        KovraArray* array = NewArray(ClassOf(kovra::ids::kType_System_String), static_cast<int32_t>(texts.size()));
        for (size_t i = 0; i < texts.size(); ++i)
            StoreReference(array, static_cast<int32_t>(i), Str(texts[i]));
        return array;
    }

    // The kit on its own object: these data sets, this device (-1: none, so no frames come but the
    // ones a test hands over).
    TrackingKit_TrackingKitBehaviour* MakeKit(const std::vector<const char*>& dataSets, int32_t device = -1)
    {
        Palvo::GameObject* go = MakeObject("Kit");
        auto* kit = AddKit<TrackingKit_TrackingKitBehaviour>(*go, "TrackingKitBehaviour");
        // The fields are written before the first Update because that is when the kit starts and
        // loads the data sets named here.
        kit->dataSetNames = Strings(dataSets);
        kit->cameraDeviceIndex = device;
        return kit;
    }
    // The names are stored on the behaviour only; whether the data set really has such a target
    // shows once the kit starts. Pass object when the test also needs the game object, for its
    // transform or to add children.
    TrackingKit_ImageTargetBehaviour* MakeTarget(const char* dataSet, const char* target, Palvo::GameObject** object = nullptr)
    {
        Palvo::GameObject* go = MakeObject("Image Target");
        auto* image = AddKit<TrackingKit_ImageTargetBehaviour>(*go, "ImageTargetBehaviour");
        image->dataSetName = Str(dataSet);
        image->targetName = Str(target);
        if (object != nullptr)
            *object = go;
        return image;
    }
    // Runs one frame of the kit. The first call also starts it.
    static void Update(TrackingKit_TrackingKitBehaviour* kit) { TrackingKit_TrackingKitBehaviour_Update(kit, nullptr); }
    // Sets a trackable's status as the kit would on a frame, so handlers and hints can be tested
    // with no data set or picture at all.
    static void SetStatus(TrackingKit_TrackableBehaviour* trackable, int32_t status)
    {
        TrackingKit_TrackableBehaviour_SetStatus(trackable, status, nullptr);
    }
    // Reads the shared instance anew on each call, so an expectation on it sees what scripts have
    // set in the meantime.
    static TrackingKit_CameraDevice* Device() { return TrackingKit_CameraDevice_get_Instance(nullptr); }

    // Writes under the data folder that DataPath reports. Binary mode matters: in text mode
    // Windows would turn each byte of value 10 into two bytes and spoil the data set.
    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(folder / "StreamingAssets" / "TrackingKit" / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // "Sample.tkds" with the poster "Poster", 512 x 384, 1 unit wide.
    tk::TargetImage WriteSample()
    {
        // The set is local, so the target is returned by value. Tests that draw views keep that
        // copy and pass its address to MakeView, which lets them show the very poster that the kit
        // loads from the file.
        tk::DataSet set;
        set.targets.push_back(tk::MakeRectanglePoster("Poster", 1.0f, 512, 384, 200, 1));
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(tk::WriteDataSet(set, bytes, error)) << error;
        WriteFile("Sample.tkds", bytes);
        return set.targets[0];
    }
    // Counts lines, not occurrences: the result of find adds 0 or 1 per logged line, so a line
    // holding the text twice counts once.
    static int LinesWith(const std::string& text)
    {
        int count = 0;
        for (const LoggedLine& line : LoggedLines())
            count += line.message.find(text) != std::string::npos;
        return count;
    }

    fs::path folder;
    // Root objects in the order they were made; TearDown walks it backwards.
    std::vector<Palvo::GameObject*> made;
    TagManager* tags = nullptr;
};

// ---- Start, callbacks and the camera device ------------------------------------------------------
TEST_F(TrackingKitTest, CameraSettingsApplyOnceWhenTheKitStartsAndTheTorchToggles)
{
    // No data sets and no device, so this start has only the registered callback to run.
    auto* kit = MakeKit({});
    Palvo::GameObject* cameraObject = MakeObject("Main Camera");
    auto* settings = Add<ArCameraSettings>(*cameraObject, "AppScripts.dll", "", "ArCameraSettings");
    settings->focusMode = 2;
    settings->frameFormat = 0;  // none: the device's format is left alone
    // Unity-style messages are not sent here, so Start is called by hand. It registers the
    // script's callback with the kit, which has not started yet.
    ArCameraSettings_Start(settings, nullptr);
    EXPECT_FALSE(settings->settingsApplied) << "the kit starts in its first Update";

    // The first Update starts the kit, and the start runs the waiting callback, which copies focus
    // mode 2 to the device. Format 0 makes the script skip the format, so the device still reports
    // 0 and not enabled.
    Update(kit);
    EXPECT_TRUE(kit->started);
    EXPECT_TRUE(settings->settingsApplied);
    EXPECT_FALSE(Device()->torch);
    EXPECT_EQ(Device()->focusMode, 2);
    EXPECT_EQ(Device()->frameFormat, 0);
    EXPECT_FALSE(Device()->frameFormatEnabled);

    // The callback ran once: later frames do not run it again.
    settings->settingsApplied = false;
    // settingsApplied was cleared by hand just above, so a second run of the callback would show
    // up as true again.
    Update(kit);
    Update(kit);
    EXPECT_FALSE(settings->settingsApplied);

    // Each toggle sets the opposite of the current torch state: off becomes on, and the second
    // call takes it back to off.
    ArCameraSettings_ToggleTorch(settings, nullptr);
    EXPECT_TRUE(Device()->torch);
    ArCameraSettings_ToggleTorch(settings, nullptr);
    EXPECT_FALSE(Device()->torch);
}

TEST_F(TrackingKitTest, CallbacksRegisteredBeforeTheStartWaitForItAndLaterOnesRunAtOnce)
{
    auto* kit = MakeKit({});
    Palvo::GameObject* a = MakeObject("A");
    Palvo::GameObject* b = MakeObject("B");
    auto* before = Add<ArCameraSettings>(*a, "AppScripts.dll", "", "ArCameraSettings");
    auto* after = Add<ArCameraSettings>(*b, "AppScripts.dll", "", "ArCameraSettings");
    before->focusMode = 1;
    before->frameFormat = 3;
    // Only the focus mode is set; frameFormat stays at 0. Both scripts write to the same device,
    // so focus ends as 4 from this script while format 3 survives from the other.
    after->focusMode = 4;
    ArCameraSettings_Start(before, nullptr);
    // Placed between the two registrations on purpose: what is registered before this call waits
    // for it, what is registered after it finds the kit started.
    Update(kit);
    EXPECT_TRUE(before->settingsApplied);
    EXPECT_EQ(Device()->focusMode, 1);
    EXPECT_EQ(Device()->frameFormat, 3);
    EXPECT_TRUE(Device()->frameFormatEnabled);
    EXPECT_FALSE(after->settingsApplied);
    ArCameraSettings_Start(after, nullptr);
    EXPECT_TRUE(after->settingsApplied) << "registered after the start: run at once";
    EXPECT_EQ(Device()->focusMode, 4);
    EXPECT_EQ(Device()->frameFormat, 3) << "format 0 leaves the device's";
    // Both flags are cleared so that a callback run again by the next Update would be seen,
    // whichever way it was registered.
    before->settingsApplied = false;
    after->settingsApplied = false;
    Update(kit);
    EXPECT_FALSE(before->settingsApplied);
    EXPECT_FALSE(after->settingsApplied);
}

TEST_F(TrackingKitTest, TheDeviceRefusesUnknownCodesAndKeepsWhatItHad)
{
    TrackingKit_CameraDevice* device = Device();
    EXPECT_EQ(device, Device()) << "one device for the process";
    // Accepted values go in first, so that the refusals below have something to leave untouched.
    EXPECT_TRUE(TrackingKit_CameraDevice_SetFocusMode(device, 3, nullptr));
    EXPECT_TRUE(TrackingKit_CameraDevice_SetFrameFormat(device, 2, true, nullptr));
    // The codes sit at and beyond the edges of the accepted ranges, 0 to 4 for focus and 1 to 3
    // for format. Format 0 is refused by the device itself; ArCameraSettings treats it as "leave
    // alone" and does not pass it on.
    const struct
    {
        int32_t focus;
        int32_t format;
    } unknown[] = {{-1, 0}, {5, 4}, {1000, -1}};
    for (const auto& codes : unknown)
    {
        SCOPED_TRACE(codes.focus);
        EXPECT_FALSE(TrackingKit_CameraDevice_SetFocusMode(device, codes.focus, nullptr));
        // Passes false for the enabled flag while the device holds true, so the check that it is
        // still true proves a refused format does not change the flag either.
        EXPECT_FALSE(TrackingKit_CameraDevice_SetFrameFormat(device, codes.format, false, nullptr));
        EXPECT_EQ(device->focusMode, 3);
        EXPECT_EQ(device->frameFormat, 2);
        EXPECT_TRUE(device->frameFormatEnabled);
    }
    for (int32_t mode = 0; mode <= 4; ++mode)
        EXPECT_TRUE(TrackingKit_CameraDevice_SetFocusMode(device, mode, nullptr)) << mode;
    for (int32_t format = 1; format <= 3; ++format)
        EXPECT_TRUE(TrackingKit_CameraDevice_SetFrameFormat(device, format, false, nullptr)) << format;
    // The loop above passed false with every format, so an accepted call does take the flag along,
    // unlike a refused one.
    EXPECT_FALSE(device->frameFormatEnabled);
    EXPECT_TRUE(TrackingKit_CameraDevice_SetTorch(device, true, nullptr));
    EXPECT_TRUE(device->torch);
}

// ---- Trackables ----------------------------------------------------------------------------------
TEST_F(TrackingKitTest, TheHintHidesWhileATargetIsFoundOrExtended)
{
    // There is no kit in this test. The hint reads only the trackables' statuses, which are set by
    // hand.
    auto* target = MakeTarget("Sample", "Poster");
    Palvo::GameObject* host = MakeObject("Hinting");
    Palvo::GameObject* hintObject = MakeObject("Hint");
    auto* hint = Add<TrackingHint>(*host, "AppScripts.dll", "", "TrackingHint");
    hint->hint = Wrapper<PalvoEngine_GameObject>(hintObject);
    // The array's element type is the base class TrackableBehaviour, and the image target is
    // stored in it as one of those.
    hint->targets = NewArray(ClassOf(kovra::ids::kType_TrackingKit_TrackableBehaviour), 1);
    StoreReference(hint->targets, 0, target);
    // Elsewhere in these tests 1 is the status of a target not found, 2 of one just detected, 3 of
    // one being tracked and 0 of one before any frame. The order goes back and forth, so the hint
    // has to come back as well as go away.
    const struct
    {
        int32_t status;
        bool shown;
    } cases[] = {{1, true}, {2, false}, {3, false}, {0, true}, {4, false}, {1, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.status);
        SetStatus(target, c.status);
        EXPECT_EQ(TrackingKit_TrackableBehaviour_get_Status(target, nullptr), c.status);
        // The hint polls: a status change alone does not move it, and its Update has to run before
        // the check.
        TrackingHint_Update(hint, nullptr);
        EXPECT_EQ(hintObject->IsActive(), c.shown);
    }
}

TEST_F(TrackingKitTest, TheStockHandlerSwitchesRenderersAndCollidersUnderItsTarget)
{
    Palvo::GameObject* targetObject = nullptr;
    auto* target = MakeTarget("Sample", "Poster", &targetObject);
    auto* handler = AddKit<TrackingKit_TrackableEventHandler>(*targetObject, "TrackableEventHandler");
    Palvo::GameObject* model = MakeObject("Model", targetObject);
    Palvo::GameObject* hidden = MakeObject("Hidden", model);
    // An inactive object deep under the target shows that the handler's search covers inactive
    // descendants. The checks read each component's own enabled flag, which does not depend on
    // whether its object is active.
    hidden->SetActive(false);
    std::vector<Renderer*> renderers;
    std::vector<Collider*> colliders;
    for (Palvo::GameObject* go : {model, hidden})
    {
        AddComponents(*go, {"MeshRenderer", "BoxCollider"});
        // The two vectors run in parallel: index 0 is the model, index 1 the hidden object under
        // it, so the index printed by a failure names the object.
        renderers.push_back(static_cast<Renderer*>(go->FindComponentOfClass(MeshRenderer::kClassID)));
        colliders.push_back(static_cast<Collider*>(go->FindComponentOfClass(BoxCollider::kClassID)));
    }
    // A root of its own, outside the target's subtree. Its renderer must stay on through all the
    // statuses.
    Palvo::GameObject* outside = MakeObject("Outside");
    AddComponents(*outside, {"MeshRenderer"});
    auto* outsideRenderer = static_cast<Renderer*>(outside->FindComponentOfClass(MeshRenderer::kClassID));

    // Has to come before the first SetStatus: from here on a status change alone switches the
    // components, with no Update in the loop below.
    TrackingKit_TrackableEventHandler_Start(handler, nullptr);
    // The components begin enabled, so the first row, status 1, already has something to turn off.
    // The step from 2 to 3 checks that they stay on between two found statuses.
    const struct
    {
        int32_t status;
        bool on;
    } cases[] = {{1, false}, {2, true}, {3, true}, {1, false}, {4, true}, {0, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.status);
        SetStatus(target, c.status);
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            EXPECT_EQ(renderers[i]->GetEnabled(), c.on) << i;
            EXPECT_EQ(colliders[i]->GetEnabled(), c.on) << i;
        }
        EXPECT_TRUE(outsideRenderer->GetEnabled());
    }
}

// ---- Poses ---------------------------------------------------------------------------------------
TEST_F(TrackingKitTest, APoseIsPlacedFromTheCameraWithYFlipped)
{
    Palvo::GameObject* cameraObject = MakeObject("Camera");
    auto* cameraTransform = static_cast<Transform*>(cameraObject->FindTransform());
    // The camera stands off the origin and is turned, so leaving out its position or its rotation
    // would change the numbers expected below.
    cameraTransform->SetLocalPosition(Vector3f(0.0f, 1.0f, -3.0f));
    // 90 degrees about y: the camera looks along +x, its right is -z.
    cameraTransform->SetLocalRotation(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    Palvo::GameObject* targetObject = MakeObject("Target");
    auto* targetTransform = static_cast<Transform*>(targetObject->FindTransform());
    // Rotation and translation are both in camera axes. The rotation is in radians about the axes:
    // the last placement passes pi / 2 about z for a quarter turn.
    auto place = [&](PalvoEngine_Vector3 rotation, PalvoEngine_Vector3 translation) {
        TrackingKit_TrackingKitBehaviour_PlaceTrackable(Wrapper<PalvoEngine_Transform>(targetTransform), Wrapper<PalvoEngine_Transform>(cameraTransform),
                                                        rotation, translation, nullptr);
    };
    // 0.4 to the camera's right, which is -z, takes z from -3 to -3.4. 2.5 along its view, which
    // is +x, takes x from 0 to 2.5. The height stays at the camera's 1.
    place({0.0f, 0.0f, 0.0f}, {0.4f, 0.0f, 2.5f});
    const Vector3f at = targetTransform->GetLocalPosition();
    EXPECT_NEAR(at.x, 2.5f, 1e-5f);
    EXPECT_NEAR(at.y, 1.0f, 1e-5f);
    EXPECT_NEAR(at.z, -3.4f, 1e-5f);
    // Facing the camera, the target turns with it: its right is the camera's right (-z).
    Vector3f right = RotateVectorByQuat(targetTransform->GetLocalRotation(), Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(right.z, -1.0f, 1e-5f);

    // 0.5 below the view axis in camera axes (y down) is 0.5 below in the scene.
    place({0.0f, 0.0f, 0.0f}, {0.0f, 0.5f, 2.0f});
    // Camera y points down, so 0.5 is taken off the camera's height: 1 - 0.5 = 0.5. The distance
    // of 2 again goes along +x.
    EXPECT_NEAR(targetTransform->GetLocalPosition().y, 0.5f, 1e-5f);
    EXPECT_NEAR(targetTransform->GetLocalPosition().x, 2.0f, 1e-5f);

    // A quarter turn about the view axis takes the picture's rows (x) down the image (camera y
    // down), so in the scene the target's right points down.
    cameraTransform->SetLocalRotation(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
    place({0.0f, 0.0f, 1.57079633f}, {0.0f, 0.0f, 2.0f});
    // Without the flip of y this vector would come out as (0, 1, 0), so the sign of y is the point
    // of the check.
    right = RotateVectorByQuat(targetTransform->GetLocalRotation(), Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(right.x, 0.0f, 1e-5f);
    EXPECT_NEAR(right.y, -1.0f, 1e-5f);
    EXPECT_NEAR(right.z, 0.0f, 1e-5f);
}

// Enough of a shader for a material to have a _MainTex property, the one that mainTexture reads
// and writes. Nothing is drawn with it.
const char* const kTextureShader = R"(Shader "Test/Texture" {
    Properties { _MainTex ("t", 2D) = "white" {} }
    SubShader { Pass {
        Program "vp" { SubProgram "gles3 " { "void main() {}" } }
        Program "fp" { SubProgram "gles3 " { "" } } } } })";

// renderer.material.mainTexture, as scripts see it.
PalvoEngine_Texture* MainTexture(Renderer* renderer)
{
    // Goes through the same getters a script uses, starting from the renderer's managed wrapper,
    // so it tells what the renderer's material shows and not just what the kit holds in its
    // background field.
    auto* wrapper = reinterpret_cast<PalvoEngine_Renderer*>(GetOrCreateManagedWrapper(renderer));
    return PalvoEngine_Material_get_mainTexture(PalvoEngine_Renderer_get_material(wrapper, nullptr), nullptr);
}

// ---- The camera background ------------------------------------------------------------------------
TEST_F(TrackingKitTest, AFrameLandsInTheBackgroundTextureInRgbaOrderBottomRowFirst)
{
    // ProcessFrame is called directly below, with no Update before it: the background does not
    // wait for the kit's start.
    auto* kit = MakeKit({});
    Palvo::GameObject* quad = MakeObject("Video Background");
    AddComponents(*quad, {"MeshRenderer"});
    auto* renderer = static_cast<MeshRenderer*>(quad->FindComponentOfClass(MeshRenderer::kClassID));
    Shader* shader = NewObjectWithInstanceID<Shader>(kMemShader);
    ASSERT_TRUE(shader->SetScript(kTextureShader));
    Material* material = Material::CreateMaterial(shader, 0);
    // The slot has to exist before a material can be put at index 0.
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(material), 0);
    kit->videoBackground = Wrapper<PalvoEngine_Renderer>(renderer);

    // 4 x 2 BGRA, rows bottom first: pixel i of the bottom row is (B, G, R, A) = (i, 10 + i, 20 + i, 255),
    // the top row's (100 + i, 110 + i, 120 + i, 200).
    std::vector<uint8_t> frame;
    // The inner list gives the bytes in B, G, R, A order. All the colour values differ, so a
    // swapped channel, column or row shows up as a wrong number.
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 4; ++i)
            for (int v : {row * 100 + i, row * 100 + 10 + i, row * 100 + 20 + i, row == 0 ? 255 : 200})
                frame.push_back(static_cast<uint8_t>(v));
    // The address travels as an integer and the kit gets no length, so width and height must match
    // the buffer: 4 x 2 x 4 = 32 bytes. The vector must stay alive for the call.
    TrackingKit_TrackingKitBehaviour_ProcessFrame(kit, reinterpret_cast<intptr_t>(frame.data()), 4, 2, nullptr);
    // The cast gives null both for an empty background field and for an object of another type;
    // the assertion stops the test before the pointer is used.
    auto* texture = dynamic_cast<Texture2D*>(Native(kit->background));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 4);
    EXPECT_EQ(texture->GetDataHeight(), 2);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGBA32);
    EXPECT_EQ(texture->GetSettings().m_FilterMode, 0) << "point";
    EXPECT_EQ(texture->GetMipCount(), 1);
    ColorRGBA32 got[8] = {};
    ASSERT_TRUE(texture->GetPixels32(0, got, 8));
    // Blue and red change places and the rest stays: the first pixel's bytes (0, 10, 20, 255)
    // become (20, 10, 0, 255). Rows keep their order, bottom first, and the alpha of 200 in the
    // top row is carried over, not set to 255.
    const ColorRGBA32 want[8] = {{20, 10, 0, 255},     {21, 11, 1, 255},     {22, 12, 2, 255},     {23, 13, 3, 255},
                                 {120, 110, 100, 200}, {121, 111, 101, 200}, {122, 112, 102, 200}, {123, 113, 103, 200}};
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].r, want[i].r);
        EXPECT_EQ(got[i].g, want[i].g);
        EXPECT_EQ(got[i].b, want[i].b);
        EXPECT_EQ(got[i].a, want[i].a);
    }
    // Compares the managed references, so the material must hold the same texture object as the
    // kit, not an equal copy.
    EXPECT_EQ(MainTexture(renderer), reinterpret_cast<PalvoEngine_Texture*>(kit->background));

    // Another size: the texture is remade at it, and only that frame's bytes are read.
    std::vector<uint8_t> small(2 * 3 * 4, 7);
    // This buffer has 24 bytes where the first had 32, so reading the old size would run past its
    // end.
    TrackingKit_TrackingKitBehaviour_ProcessFrame(kit, reinterpret_cast<intptr_t>(small.data()), 2, 3, nullptr);
    auto* remade = dynamic_cast<Texture2D*>(Native(kit->background));
    ASSERT_NE(remade, nullptr);
    EXPECT_EQ(remade->GetDataWidth(), 2);
    EXPECT_EQ(remade->GetDataHeight(), 3);
    // The material has to be pointed at the new texture too; otherwise it would go on showing the
    // old one.
    EXPECT_EQ(MainTexture(renderer), reinterpret_cast<PalvoEngine_Texture*>(kit->background));
}

// ---- Found through the runtime -------------------------------------------------------------------
// BGRA rows bottom first, as the kit reads a device's frames, from grey rows top first.
std::vector<uint8_t> BgraOf(const std::vector<uint8_t>& grey, int width, int height)
{
    // Four bytes per pixel, all written by the loops: each row y of the input lands in row height
    // - 1 - y, so with a height of 640 row 0 goes to row 639.
    std::vector<uint8_t> bgra(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = &bgra[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
            // Grey has the same value in all three channels, so a frame made here can't reveal
            // swapped colours; the background test above checks those.
            p[0] = p[1] = p[2] = grey[static_cast<size_t>(y) * width + x];
            p[3] = 255;
        }
    return bgra;
}

TEST_F(TrackingKitTest, APosterInTheFrameIsDetectedThenTrackedAndPlacedBeforeTheCamera)
{
    // The data set has to be on disk before the first Update, which loads it.
    const tk::TargetImage poster = WriteSample();
    auto* kit = MakeKit({"Sample"});
    Palvo::GameObject* targetObject = nullptr;
    auto* target = MakeTarget("Sample", "Poster", &targetObject);
    Palvo::GameObject* cameraObject = MakeObject("Main Camera");
    // The test never hands this camera to the kit. It is tagged as the main camera, and the
    // placement at the end comes out relative to its transform.
    cameraObject->SetTag(kMainCameraTag);
    AddComponents(*cameraObject, {"Camera"});
    static_cast<Transform*>(cameraObject->FindTransform())->SetLocalPosition(Vector3f(0.0f, 1.0f, -3.0f));
    Update(kit);
    EXPECT_EQ(LinesWith("TrackingKit: cannot load"), 0);
    EXPECT_EQ(TrackingKit_TrackableBehaviour_get_Status(target, nullptr), 1) << "no device: nothing is found";

    tk::ViewSettings view;
    // Focal lengths, then the image centre, in pixels: (240, 320) is the middle of a 480 x 640
    // picture, and a focal length of 554.256 gives a vertical view of 60 degrees at that height.
    view.intrinsics = tk::Intrinsics{554.256, 554.256, 240.0, 320.0};
    tk::Pose pose;
    pose.translation[0] = 0.4;
    pose.translation[2] = 2.5;
    const std::vector<uint8_t> frame = BgraOf(tk::MakeView(view, {{&poster, pose}}), 480, 640);
    const std::vector<uint8_t> blank = BgraOf(tk::MakeView(view, {}), 480, 640);
    // The first sight of the poster is a detection (2) and the next frame tracks it (3). A blank
    // frame loses it (1), and the one after starts again at 2, not 3, since tracking needs a frame
    // before it.
    const int32_t expected[] = {2, 3, 1, 2};
    const std::vector<uint8_t>* frames[] = {&frame, &frame, &blank, &frame};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        TrackingKit_TrackingKitBehaviour_ProcessFrame(kit, reinterpret_cast<intptr_t>(frames[i]->data()), 480, 640, nullptr);
        EXPECT_EQ(TrackingKit_TrackableBehaviour_get_Status(target, nullptr), expected[i]);
        // posed follows the status: set while the poster is seen, cleared on the blank frame.
        EXPECT_EQ(target->posed, expected[i] != 1);
    }
    // Placed at the camera's transform times the pose.
    const Vector3f at = static_cast<Transform*>(targetObject->FindTransform())->GetLocalPosition();
    // The camera at (0, 1, -3) plus (0.4, 0, 2.5) gives (0.4, 1, -0.5). The result comes from a
    // picture, so the tolerances are wide: 0.008 in x, and 0.025 in y and z, which is 1% of the
    // distance.
    EXPECT_NEAR(at.x, 0.4f, 0.4f * 0.01f + 0.004f);
    EXPECT_NEAR(at.y, 1.0f, 0.025f);
    EXPECT_NEAR(at.z, -0.5f, 0.025f);
}

// The kit's own path: a recording played by the capture layer, each new frame read once in Update.
TEST_F(TrackingKitTest, TheKitFollowsTheDevicesFramesAndSeesThroughItsIntrinsics)
{
    const tk::TargetImage poster = WriteSample();
    const fs::path recording = folder / "Recording";
    fs::create_directories(recording);
    tk::ViewSettings view;
    view.intrinsics = tk::Intrinsics{554.256, 554.256, 240.0, 320.0};
    tk::Pose pose;
    pose.translation[0] = 0.4;
    pose.translation[2] = 2.5;
    std::vector<std::vector<uint8_t>> frames;
    // Frame 0 shows no poster and frames 1 and 2 show it, which is what gives the statuses 1, 2, 3
    // further down.
    for (int frame = 0; frame < 3; ++frame)
    {
        // Both arms of the conditional must have one type, so the vectors are spelled out; bare
        // braces would not compile there. The grey rows are kept in frames to compare with the
        // background later.
        frames.push_back(tk::MakeView(view, frame == 0 ? std::vector<tk::ViewTarget>{} : std::vector<tk::ViewTarget>{{&poster, pose}}));
        PlatformImage image;
        image.width = 480;
        image.height = 640;
        for (uint8_t g : frames.back())
            image.rgba.insert(image.rgba.end(), {g, g, g, 255});
        char name[16];
        // Four digits keep the names in frame order when they are sorted as text: 0000.png,
        // 0001.png, 0002.png.
        std::snprintf(name, sizeof(name), "%04d.png", frame);
        ASSERT_TRUE(PlatformSavePNG(image, (recording / name).string()));
    }
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the recording is selected. The line holds the same four numbers as view.intrinsics.
    std::ofstream(recording / "poses.txt") << "554.256 554.256 240 320\n";
    std::string error;
    // Must come before the kit's first Update, which opens device 0 and would otherwise get a
    // device from the default list.
    ASSERT_TRUE(PalvoCaptureSelectMode(("frames:" + recording.string()).c_str(), error)) << error;

    Palvo::GameObject* cameraObject = MakeObject("Main Camera");
    cameraObject->SetTag(kMainCameraTag);
    AddComponents(*cameraObject, {"Camera"});
    auto* camera = static_cast<Camera*>(cameraObject->FindComponentOfClass(Camera::kClassID));
    // Differs from the 60 degrees expected at the end, so that value can only come from the kit
    // applying the device's intrinsics.
    camera->SetFov(40.0f);
    auto* kit = MakeKit({"Sample"}, 0);
    auto* target = MakeTarget("Sample", "Poster");
    // Starts the kit and opens the device, which gives a nonzero handle. No tick has delivered a
    // picture, so the status is still 0 and not the 1 of a frame without the poster.
    Update(kit);
    ASSERT_NE(kit->camera, 0);
    EXPECT_EQ(TrackingKit_TrackableBehaviour_get_Status(target, nullptr), 0) << "no frame yet";
    const int32_t expected[] = {1, 2, 3};
    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE(frame);
        // One tick makes one recorded frame current, and the Update after it reads that frame. The
        // order matters: an Update first would find nothing new.
        PalvoCaptureDisplayLinkTick();
        Update(kit);
        EXPECT_EQ(TrackingKit_TrackableBehaviour_get_Status(target, nullptr), expected[frame]);
        // The same frame again is not handed twice: a tracked poster would stay 3 either way, a
        // found one would not go from 2 to 3.
        if (frame == 1)
        {
            Update(kit);
            EXPECT_EQ(TrackingKit_TrackableBehaviour_get_Status(target, nullptr), 2);
        }
    }
    // 2 atan(640 / (2 * 554.256)) is 60 degrees.
    EXPECT_NEAR(camera->GetFov(), 60.0f, 1e-3f);
    // The last frame behind the scene, as it came: (329, 320) from the top is row 319 from the bottom.
    auto* texture = dynamic_cast<Texture2D*>(Native(kit->background));
    ASSERT_NE(texture, nullptr);
    std::vector<ColorRGBA32> pixels(480 * 640);
    ASSERT_TRUE(texture->GetPixels32(0, pixels.data(), static_cast<int>(pixels.size())));
    // The first point is where the pose's origin falls in the picture: 240 + 554.256 * 0.4 / 2.5
    // is about 328.7 across, and 320 down.
    for (const auto& [x, y] : {std::pair{329, 320}, std::pair{150, 320}, std::pair{20, 20}})
    {
        // The drawn view is indexed from the top and the texture from the bottom, hence y on this
        // line and 639 - y on the next.
        const uint8_t grey = frames[2][static_cast<size_t>(y) * 480 + x];
        const ColorRGBA32& got = pixels[static_cast<size_t>(639 - y) * 480 + x];
        EXPECT_EQ(got.r, grey) << x << "," << y;
        EXPECT_EQ(got.g, grey);
        EXPECT_EQ(got.b, grey);
    }
}

// ---- Bad input -----------------------------------------------------------------------------------
TEST_F(TrackingKitTest, AMissingOrCorruptDataSetIsSaidOnceAndItsTargetsStayNotFound)
{
    // Six bytes are too few for a data set, so this one exists but can't be read to its end, while
    // "Missing" has no file at all. The two take different error messages.
    WriteFile("Broken.tkds", {'T', 'K', 'D', 'S', 1, 0});
    auto* kit = MakeKit({"Missing", "Broken"});
    auto* a = MakeTarget("Missing", "Poster");
    auto* b = MakeTarget("Broken", "Poster");
    Update(kit);
    EXPECT_EQ(LinesWith("TrackingKit: cannot load data set 'Missing' (no such file)"), 1);
    EXPECT_EQ(LinesWith("TrackingKit: cannot load data set 'Broken' (truncated: "), 1);
    // When a data set fails to load, its targets are not reported as lacking as well: one cause
    // gives one line.
    EXPECT_EQ(LinesWith("has no target"), 0);
    // A plain grey picture of 8 x 8 pixels. The kit has to process frames normally although none
    // of its data sets loaded.
    std::vector<uint8_t> frame(8 * 8 * 4, 128);
    for (int i = 0; i < 3; ++i)
        TrackingKit_TrackingKitBehaviour_ProcessFrame(kit, reinterpret_cast<intptr_t>(frame.data()), 8, 8, nullptr);
    EXPECT_EQ(TrackingKit_TrackableBehaviour_get_Status(a, nullptr), 1);
    EXPECT_EQ(TrackingKit_TrackableBehaviour_get_Status(b, nullptr), 1);
    // One line for each of the two data sets, counted after three more frames: processing a frame
    // does not report the failure again.
    EXPECT_EQ(LinesWith("TrackingKit: cannot load"), 2) << "said once";
}

TEST_F(TrackingKitTest, ATargetTheDataSetLacksIsWarnedOnceAndStaysNotFound)
{
    WriteSample();
    auto* kit = MakeKit({"Sample"});
    // Here the data set itself loads and only the name is wrong, so the message is a different one
    // from a failed load.
    auto* lacking = MakeTarget("Sample", "Painting");
    Update(kit);
    EXPECT_EQ(LinesWith("TrackingKit: data set 'Sample' has no target 'Painting'"), 1);
    std::vector<uint8_t> frame(16 * 16 * 4, 128);
    // Two frames, so that a warning given per frame would raise the count checked below.
    TrackingKit_TrackingKitBehaviour_ProcessFrame(kit, reinterpret_cast<intptr_t>(frame.data()), 16, 16, nullptr);
    TrackingKit_TrackingKitBehaviour_ProcessFrame(kit, reinterpret_cast<intptr_t>(frame.data()), 16, 16, nullptr);
    EXPECT_EQ(TrackingKit_TrackableBehaviour_get_Status(lacking, nullptr), 1);
    EXPECT_EQ(LinesWith("has no target"), 1);
}

TEST_F(TrackingKitTest, ADeviceOutsideTheListStillStartsTheKitWithEveryTargetNotFound)
{
    WriteSample();
    // -1 asks for no device and 1000 lies past the end of the list. Both must lead to the same
    // result.
    for (int32_t device : {-1, 1000})
    {
        SCOPED_TRACE(device);
        // The first pass's kit, target and camera stay alive during the second, since objects are
        // destroyed only in TearDown.
        auto* kit = MakeKit({"Sample"}, device);
        auto* target = MakeTarget("Sample", "Poster");
        Palvo::GameObject* cameraObject = MakeObject("Main Camera");
        auto* settings = Add<ArCameraSettings>(*cameraObject, "AppScripts.dll", "", "ArCameraSettings");
        ArCameraSettings_Start(settings, nullptr);
        // The first Update starts the kit and the second is an ordinary frame without a device.
        // The waiting callback runs all the same, and the target goes to 1 and does not stay at 0.
        Update(kit);
        Update(kit);
        EXPECT_TRUE(settings->settingsApplied);
        EXPECT_EQ(kit->camera, 0);
        EXPECT_EQ(TrackingKit_TrackableBehaviour_get_Status(target, nullptr), 1);
        EXPECT_EQ(kit->background, nullptr) << "no frame: the background keeps its clear colour";
    }
}
}
