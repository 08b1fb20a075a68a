// Hand-written translated code of the AR kit's surface over the native kit.
#include <cmath>

#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Exception.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;
namespace ids = kovra::ids;

namespace
{
// How many bytes of the native kit's reason a failed load keeps, its terminating zero included.
constexpr int32_t kErrorCapacity = 256;

// Uses the engine's own conversion to bool instead of a pointer test, and passes null straight on,
// so callers can hand over the result of a lookup unchecked.
bool Exists(PalvoEngine_Object* o)
{
    return PalvoEngine_Object_op_Implicit(o, MethodOf(ids::kMethod_PalvoEngine_Object_op_Implicit));
}

System_String* Concat(System_String* a, System_String* b)
{
    return System_String_Concat_String_String(a, b, MethodOf(ids::kMethod_System_String_Concat_String_String));
}

System_String* Text(int32_t literal)
{
    return As<System_String>(Literal(literal));
}

// string.Format(format, a, b) with two objects.
System_String* Format(int32_t format, System_Object* a, System_Object* b)
{
    // The array positions are the placeholder numbers: a fills {0} and b fills {1}.
    KovraArray* args = NewArray(ClassOf(ids::kType_System_Object), 2);
    StoreReference(args, 0, a);
    StoreReference(args, 1, b);
    return System_String_Format(Text(format), args, MethodOf(ids::kMethod_System_String_Format));
}

PalvoEngine_Transform* TransformOf(PalvoEngine_Component* component)
{
    return PalvoEngine_Component_get_transform(NullCheck(component), MethodOf(ids::kMethod_PalvoEngine_Component_get_transform));
}

// Hamilton product a * b, which applies b first and then a. The order matters: x = 1 times y = 1
// gives z = 1, while the swapped product gives z = -1.
PalvoEngine_Quaternion Multiply(const PalvoEngine_Quaternion& a, const PalvoEngine_Quaternion& b)
{
    PalvoEngine_Quaternion q;
    q.w = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
    q.x = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y;
    q.y = a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x;
    q.z = a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w;
    return q;
}

// The integer does not keep the array alive, so the array must stay referenced elsewhere while the
// address is in use; Update holds it in the frame field. The array must also have at least one
// element.
intptr_t AddressOf(KovraArray* bytes)
{
    return reinterpret_cast<intptr_t>(ElementAddress<uint8_t>(bytes, 0));
}
}

// ---- TrackingKitBehaviour ------------------------------------------------------------------------
void TrackingKit_TrackingKitBehaviour__ctor(TrackingKit_TrackingKitBehaviour* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// Callbacks registered before the start wait for it; later ones run at once.
void TrackingKit_TrackingKitBehaviour_RegisterStartedCallback(TrackingKit_TrackingKitBehaviour* __this, System_Action* callback, const KovraMethodInfo*)
{
    // StartKit sets this flag as its first step, so a callback registered from inside another
    // started callback runs here at once and does not touch the waiting list.
    if (__this->started)
    {
        System_Action_Invoke(NullCheck(callback), MethodOf(ids::kMethod_System_Action_Invoke));
        return;
    }
    KovraArray* callbacks = __this->startedCallbacks;
    const int32_t count = __this->startedCallbackCount;
    // The array's length is its capacity and the count says how much is used. The first callback
    // allocates 4 slots; the fifth finds count 4 equal to length 4, moves to an array of 8 and
    // goes into slot 4.
    if (callbacks == nullptr || count == static_cast<int32_t>(callbacks->length))
    {
        KovraArray* grown = NewArray(ClassOf(ids::kType_System_Action), count == 0 ? 4 : MultiplyChecked(count, 2));
        for (int32_t i = 0; i < count; ++i)
            StoreReference(grown, i, LoadElement<System_Object*>(callbacks, i));
        __this->startedCallbacks = grown;
    }
    // Goes through the field and not the local, which still points to the old array after growing.
    StoreReference(__this->startedCallbacks, count, callback);
    __this->startedCallbackCount = count + 1;
}

// Drives the kit: the first call starts it, and each later call takes at most one new camera frame
// through reading, intrinsics and ProcessFrame.
void TrackingKit_TrackingKitBehaviour_Update(TrackingKit_TrackingKitBehaviour* __this, const KovraMethodInfo*)
{
    if (!__this->started)
    {
        // The device's first frame comes with a later tick: frames are handed from the next Update.
        TrackingKit_TrackingKitBehaviour_StartKit(__this, MethodOf(ids::kMethod_TrackingKit_TrackingKitBehaviour_StartKit));
        return;
    }
    const intptr_t camera = __this->camera;
    // No device was opened, or OnDestroy has closed it; there is nothing to read.
    if (camera == 0)
        return;
    const int64_t number = TrackingKit_NativeKit_CameraFrameNumber(camera, MethodOf(ids::kMethod_TrackingKit_NativeKit_CameraFrameNumber));
    // Updates can come more often than camera frames. A number of zero or less means no frame yet,
    // and an unchanged number means this frame has been handled already.
    if (number <= 0 || number == __this->lastFrameNumber)
        return;
    // Stored before the frame is read, so a frame whose size or pixels cannot be fetched is
    // dropped and the next number is awaited.
    __this->lastFrameNumber = number;
    int32_t width = 0, height = 0;
    TrackingKit_NativeKit_CameraSize(camera, &width, &height, MethodOf(ids::kMethod_TrackingKit_NativeKit_CameraSize));
    if (width <= 0 || height <= 0)
        return;
    // A frame of another size gets a buffer of its own size.
    const int32_t bytes = MultiplyChecked(MultiplyChecked(width, height), 4);
    // Only the byte count decides on reuse. 480 x 640 needs 1,228,800 bytes, and so does 640 x
    // 480, so a turned frame keeps the same buffer; width and height travel separately.
    if (__this->frame == nullptr || static_cast<int32_t>(__this->frame->length) != bytes)
        __this->frame = NewArray(ClassOf(ids::kType_System_Byte), bytes);
    // Zero means failure here, and the frame is skipped before the tracker or the background sees
    // the buffer.
    if (TrackingKit_NativeKit_CameraReadBgra(camera, AddressOf(__this->frame), width, height, MethodOf(ids::kMethod_TrackingKit_NativeKit_CameraReadBgra)) == 0)
        return;
    PalvoEngine_Vector4 intrinsics{};
    // Missing intrinsics do not stop the frame: ProcessFrame still runs, and the tracker simply
    // gets no new values this time.
    if (TrackingKit_NativeKit_CameraIntrinsics(camera, &intrinsics, MethodOf(ids::kMethod_TrackingKit_NativeKit_CameraIntrinsics)) != 0)
    {
        // Handed over before ProcessFrame, so that the tracker works on this frame with this
        // frame's intrinsics.
        TrackingKit_NativeKit_TrackerSetIntrinsics(__this->tracker, intrinsics.x, intrinsics.y, intrinsics.z, intrinsics.w,
                                                   MethodOf(ids::kMethod_TrackingKit_NativeKit_TrackerSetIntrinsics));
        // The scene's camera sees as the device does: 2 atan(h / 2 fy) vertically.
        if (intrinsics.y > 0.0f && intrinsics.y != __this->lastFocalLength)
        {
            PalvoEngine_Camera* main = PalvoEngine_Camera_get_main(MethodOf(ids::kMethod_PalvoEngine_Camera_get_main));
            if (Exists(main))
            {
                // With a height of 640 and a y focal length of 640 this is 2 atan(0.5), about
                // 53.13 degrees. The guard above keeps the divisor positive.
                const double degrees = 2.0 * std::atan(static_cast<double>(height) / (2.0 * intrinsics.y)) * 180.0 / 3.14159265358979323846;
                PalvoEngine_Camera_set_fieldOfView(main, static_cast<float>(degrees), MethodOf(ids::kMethod_PalvoEngine_Camera_set_fieldOfView));
                // Remembered only once a main camera has received the angle; while there is none,
                // later frames try again.
                __this->lastFocalLength = intrinsics.y;
            }
        }
    }
    TrackingKit_TrackingKitBehaviour_ProcessFrame(__this, AddressOf(__this->frame), width, height,
                                                  MethodOf(ids::kMethod_TrackingKit_TrackingKitBehaviour_ProcessFrame));
}

// Zeroing each handle after its release makes a second call harmless, and a zero camera also makes
// Update return early.
void TrackingKit_TrackingKitBehaviour_OnDestroy(TrackingKit_TrackingKitBehaviour* __this, const KovraMethodInfo*)
{
    if (__this->camera != 0)
        TrackingKit_NativeKit_CameraClose(__this->camera, MethodOf(ids::kMethod_TrackingKit_NativeKit_CameraClose));
    __this->camera = 0;
    if (__this->tracker != 0)
        TrackingKit_NativeKit_TrackerDestroy(__this->tracker, MethodOf(ids::kMethod_TrackingKit_NativeKit_TrackerDestroy));
    __this->tracker = 0;
}

// The data sets from Data/StreamingAssets/TrackingKit/, the trackables' targets, the camera device,
// then the started callbacks in order.
void TrackingKit_TrackingKitBehaviour_StartKit(TrackingKit_TrackingKitBehaviour* __this, const KovraMethodInfo*)
{
    // Set before any work, so the start is attempted only once, even when a data set or the camera
    // cannot be opened.
    __this->started = true;
    const intptr_t tracker = TrackingKit_NativeKit_TrackerCreate(MethodOf(ids::kMethod_TrackingKit_NativeKit_TrackerCreate));
    __this->tracker = tracker;
    KovraArray* names = __this->dataSetNames;
    const int32_t nameCount = names != nullptr ? static_cast<int32_t>(names->length) : 0;
    // Runs parallel to the names: entry i becomes true only when set i was loaded and added to the
    // tracker. Skipped and failed sets keep the false of a new array.
    KovraArray* loaded = NewArray(ClassOf(ids::kType_System_Boolean), nameCount);
    System_String* folder = Concat(PalvoEngine_Application_get_dataPath(MethodOf(ids::kMethod_PalvoEngine_Application_get_dataPath)), Text(ids::kLiteral_KitDataSetFolder));
    for (int32_t i = 0; i < nameCount; ++i)
    {
        auto* name = LoadElement<System_String*>(names, i);
        if (name == nullptr)
            continue;
        System_String* path = Concat(Concat(folder, name), Text(ids::kLiteral_KitDataSetEnding));
        // The native kit writes its reason over the builder's text, at most that many bytes; the
        // builder then holds the reason, so each load takes a fresh one.
        auto* error = As<System_Text_StringBuilder>(NewObject(ids::kType_System_Text_StringBuilder));
        System_Text_StringBuilder__ctor_0(error, MethodOf(ids::kMethod_System_Text_StringBuilder__ctor_0));
        // Adds 255 spaces, for c from 0 to 254, which leaves room for the terminating zero within
        // the 256 passed to the load.
        for (int32_t c = 0; c + 1 < kErrorCapacity; ++c)
            System_Text_StringBuilder_Append_Char(error, u' ', MethodOf(ids::kMethod_System_Text_StringBuilder_Append_Char));
        const intptr_t dataset = TrackingKit_NativeKit_DataSetLoad(path, error, kErrorCapacity, MethodOf(ids::kMethod_TrackingKit_NativeKit_DataSetLoad));
        if (dataset == 0)
        {
            using ToText = System_String* (*)(void*, const KovraMethodInfo*);
            // Calls ToString through the virtual slot to turn what the native side wrote into a
            // managed string for the log.
            auto text = VirtualCall<ToText>(error, ids::kSlot_System_Text_StringBuilder_ToString);
            auto* reason = As<System_Object>(text.function(text.receiver, text.method));
            PalvoEngine_Debug_LogError_Object(As<System_Object>(Format(ids::kLiteral_KitCannotLoad, As<System_Object>(name), reason)),
                                              MethodOf(ids::kMethod_PalvoEngine_Debug_LogError_Object));
            // One set that fails is logged and passed over; the remaining names are still tried.
            continue;
        }
        // The tracker keeps the set's targets; the set itself goes.
        const bool added = tracker != 0 && TrackingKit_NativeKit_TrackerAddDataSet(tracker, dataset, MethodOf(ids::kMethod_TrackingKit_NativeKit_TrackerAddDataSet)) >= 0;
        // Released whether or not the tracker accepted the set, so each loaded handle is let go
        // exactly once.
        TrackingKit_NativeKit_DataSetRelease(dataset, MethodOf(ids::kMethod_TrackingKit_NativeKit_DataSetRelease));
        StoreValue<bool>(loaded, i, added);
    }

    // The trackables are collected once, at the start. ProcessFrame walks this same array, so one
    // created later is not updated.
    KovraArray* trackables = PalvoEngine_Object_FindObjectsOfType_Object(MethodOf(ids::kMethod_PalvoEngine_Object_FindObjectsOfType_TrackableBehaviour));
    __this->trackables = trackables;
    const int32_t trackableCount = trackables != nullptr ? static_cast<int32_t>(trackables->length) : 0;
    for (int32_t t = 0; t < trackableCount; ++t)
    {
        auto* trackable = LoadElement<TrackingKit_TrackableBehaviour*>(trackables, t);
        // Minus one marks a trackable without a tracker target. It keeps that value through each
        // of the early exits below, and ProcessFrame then gives it status 1.
        trackable->trackerIndex = -1;
        // Trackables of another type come back as null and are left without a target, as are image
        // targets lacking a set name or target name.
        auto* image = AsInstance<TrackingKit_ImageTargetBehaviour>(trackable, ClassOf(ids::kType_TrackingKit_ImageTargetBehaviour));
        if (image == nullptr || image->dataSetName == nullptr || image->targetName == nullptr)
            continue;
        bool setLoaded = false;
        for (int32_t i = 0; i < nameCount; ++i)
            if (LoadElement<bool>(loaded, i) &&
                System_String_op_Equality(LoadElement<System_String*>(names, i), image->dataSetName, MethodOf(ids::kMethod_System_String_op_Equality)))
                setLoaded = true;
        // Passing this test also proves that the tracker is not 0, since a set counts as loaded
        // only after being added to it.
        if (!setLoaded)
            continue;
        trackable->trackerIndex = TrackingKit_NativeKit_TrackerFindTarget(tracker, image->dataSetName, image->targetName,
                                                                          MethodOf(ids::kMethod_TrackingKit_NativeKit_TrackerFindTarget));
        // The negative index stays in the trackable, so a name missing from its set costs a
        // warning and leaves the target not found.
        if (trackable->trackerIndex < 0)
            PalvoEngine_Debug_LogWarning_Object(As<System_Object>(Format(ids::kLiteral_KitNoTarget, As<System_Object>(image->dataSetName),
                                                                         As<System_Object>(image->targetName))),
                                                MethodOf(ids::kMethod_PalvoEngine_Debug_LogWarning_Object));
    }

    const int32_t index = __this->cameraDeviceIndex;
    // The range test comes first, so the device is opened only for an index that exists. Any other
    // index leaves the camera handle alone.
    if (index >= 0 && index < TrackingKit_NativeKit_CameraCount(MethodOf(ids::kMethod_TrackingKit_NativeKit_CameraCount)))
        __this->camera = TrackingKit_NativeKit_CameraOpen(index, 480, 640, 30, MethodOf(ids::kMethod_TrackingKit_NativeKit_CameraOpen));
    // Covers both an index out of range and a device that failed to open. The data sets and
    // targets stay in place, and the started callbacks still run.
    if (__this->camera == 0)
    {
        // Box reads the number through a pointer, so the const index is first copied into a local
        // of its own.
        int32_t shown = index;
        KovraArray* args = NewArray(ClassOf(ids::kType_System_Object), 1);
        StoreReference(args, 0, As<System_Object>(Box(ClassOf(ids::kType_System_Int32), &shown)));
        PalvoEngine_Debug_LogWarning_Object(As<System_Object>(System_String_Format(Text(ids::kLiteral_KitNoDevice), args, MethodOf(ids::kMethod_System_String_Format))),
                                            MethodOf(ids::kMethod_PalvoEngine_Debug_LogWarning_Object));
        // No frames will come: nothing is found.
        for (int32_t t = 0; t < trackableCount; ++t)
            TrackingKit_TrackableBehaviour_SetStatus(LoadElement<TrackingKit_TrackableBehaviour*>(trackables, t), 1,
                                                     MethodOf(ids::kMethod_TrackingKit_TrackableBehaviour_SetStatus));
    }

    // The list is detached before the first call. Callbacks that register more callbacks during
    // the loop find the kit started and run them directly, so this array and its count cannot
    // change underneath.
    KovraArray* callbacks = __this->startedCallbacks;
    const int32_t callbackCount = __this->startedCallbackCount;
    __this->startedCallbacks = nullptr;
    __this->startedCallbackCount = 0;
    // Runs in order of registration, after the trackables have their indices and the camera has
    // been tried.
    for (int32_t i = 0; i < callbackCount; ++i)
        System_Action_Invoke(LoadElement<System_Action*>(callbacks, i), MethodOf(ids::kMethod_System_Action_Invoke));
}

// Runs the tracker once on the frame, then updates each trackable in turn: pose, placement,
// status. The background comes last.
void TrackingKit_TrackingKitBehaviour_ProcessFrame(TrackingKit_TrackingKitBehaviour* __this, intptr_t bgra, int32_t width, int32_t height, const KovraMethodInfo*)
{
    const intptr_t tracker = __this->tracker;
    // Here 0 is the success value, unlike the camera calls in Update. Without a tracker, or when
    // processing fails, each live trackable drops to status 1.
    const bool processed =
        tracker != 0 && TrackingKit_NativeKit_TrackerProcessBgra(tracker, bgra, width, height, MethodOf(ids::kMethod_TrackingKit_NativeKit_TrackerProcessBgra)) == 0;
    KovraArray* trackables = __this->trackables;
    const int32_t count = trackables != nullptr ? static_cast<int32_t>(trackables->length) : 0;
    // Looked up only when the first pose arrives, then reused for the other trackables of this
    // frame.
    PalvoEngine_Camera* main = nullptr;
    for (int32_t t = 0; t < count; ++t)
    {
        auto* trackable = LoadElement<TrackingKit_TrackableBehaviour*>(trackables, t);
        // The array dates from the start, so a trackable destroyed since then has to be passed
        // over.
        if (!Exists(trackable))
            continue;
        int32_t status = 1;
        // Cleared for each frame and set again only when a pose was read, so the flag speaks of
        // the current frame and not of an older pose still held in the fields.
        trackable->posed = false;
        if (processed && trackable->trackerIndex >= 0)
        {
            status = TrackingKit_NativeKit_TrackerStatus(tracker, trackable->trackerIndex, MethodOf(ids::kMethod_TrackingKit_NativeKit_TrackerStatus));
            // Status 0 from the tracker is reported as 1, so handlers see a single value for a
            // target that is not found.
            if (status == 0)
                status = 1;
            // A pose is requested for statuses 2 and 3 only. If the read fails, the status is
            // still passed on, but the trackable stays where it was.
            if ((status == 2 || status == 3) &&
                TrackingKit_NativeKit_TrackerPose(tracker, trackable->trackerIndex, &trackable->poseRotation, &trackable->poseTranslation,
                                                  MethodOf(ids::kMethod_TrackingKit_NativeKit_TrackerPose)) != 0)
            {
                trackable->posed = true;
                if (main == nullptr)
                    main = PalvoEngine_Camera_get_main(MethodOf(ids::kMethod_PalvoEngine_Camera_get_main));
                // Without a main camera the pose is kept in the trackable and marked valid, but
                // the transform is not moved.
                if (Exists(main))
                    TrackingKit_TrackingKitBehaviour_PlaceTrackable(TransformOf(trackable), TransformOf(main), trackable->poseRotation, trackable->poseTranslation,
                                                                    MethodOf(ids::kMethod_TrackingKit_TrackingKitBehaviour_PlaceTrackable));
            }
        }
        // Comes after the placement, so a handler that shows the content does so at its new
        // position and not at the old one.
        TrackingKit_TrackableBehaviour_SetStatus(trackable, status, MethodOf(ids::kMethod_TrackingKit_TrackableBehaviour_SetStatus));
    }
    // Independent of tracking: the picture is refreshed even when the tracker is missing or
    // rejected the frame.
    TrackingKit_TrackingKitBehaviour_FillBackground(__this, bgra, width, height, MethodOf(ids::kMethod_TrackingKit_TrackingKitBehaviour_FillBackground));
}

// The frame into the background texture (remade for a frame of another size): BGRA to RGBA, the
// rows bottom first as the texture's.
void TrackingKit_TrackingKitBehaviour_FillBackground(TrackingKit_TrackingKitBehaviour* __this, intptr_t bgra, int32_t width, int32_t height, const KovraMethodInfo*)
{
    if (bgra == 0 || width <= 0 || height <= 0)
        return;
    // The checked product raises an exception on overflow instead of sizing the pixel array with a
    // wrapped number.
    const int32_t count = MultiplyChecked(width, height);
    // Width and height are compared separately, because 480 x 640 and 640 x 480 have equal pixel
    // counts but need different textures.
    if (__this->background == nullptr || __this->frameWidth != width || __this->frameHeight != height)
    {
        // The texture being replaced was created by this method, so it is destroyed here; the
        // first frame has none.
        if (__this->background != nullptr)
            PalvoEngine_Object_Destroy_Object_Single(__this->background, 0.0f, MethodOf(ids::kMethod_PalvoEngine_Object_Destroy_Object_Single));
        auto* texture = As<PalvoEngine_Texture2D>(NewObject(ids::kType_PalvoEngine_Texture2D));
        PalvoEngine_Texture2D__ctor_Int32_Int32_TextureFormat_Boolean(texture, width, height, 4 /* RGBA32 */, false,
                                                                      MethodOf(ids::kMethod_PalvoEngine_Texture2D__ctor_Int32_Int32_TextureFormat_Boolean));
        PalvoEngine_Texture_set_filterMode(texture, 0 /* Point */, MethodOf(ids::kMethod_PalvoEngine_Texture_set_filterMode));
        __this->background = texture;
        // Remade together with the texture, so the array always holds one Color32 for each texture
        // pixel and the loop below stays within it.
        __this->pixels = NewArray(ClassOf(ids::kType_PalvoEngine_Color32), count);
        __this->frameWidth = width;
        __this->frameHeight = height;
        // The renderer is optional. It is bound only when the texture is remade; later frames
        // write into the same texture and need no new binding.
        if (Exists(__this->videoBackground))
        {
            PalvoEngine_Material* material = PalvoEngine_Renderer_get_material(__this->videoBackground, MethodOf(ids::kMethod_PalvoEngine_Renderer_get_material));
            PalvoEngine_Material_set_mainTexture(NullCheck(material), texture, MethodOf(ids::kMethod_PalvoEngine_Material_set_mainTexture));
        }
    }
    const auto* source = reinterpret_cast<const uint8_t*>(bgra);
    auto* target = ElementAddress<PalvoEngine_Color32>(__this->pixels, 0);
    for (int32_t i = 0; i < count; ++i)
    {
        // Four bytes per pixel, with the offset computed in size_t. Source bytes 10, 20, 30, 255
        // become r 30, g 20, b 10, a 255. Pixel i goes to pixel i, so only the channels are
        // reordered.
        const uint8_t* p = source + static_cast<size_t>(i) * 4;
        target[i].r = p[2];
        target[i].g = p[1];
        target[i].b = p[0];
        target[i].a = p[3];
    }
    PalvoEngine_Texture2D_SetPixels32_Color32__(__this->background, __this->pixels, MethodOf(ids::kMethod_PalvoEngine_Texture2D_SetPixels32_Color32__));
    // Follows SetPixels32, so that Apply works on the pixels of this frame.
    PalvoEngine_Texture2D_Apply_Boolean_Boolean(__this->background, false, false, MethodOf(ids::kMethod_PalvoEngine_Texture2D_Apply_Boolean_Boolean));
}

// The camera's transform times the pose: camera axes have y down, so the pose is mirrored in y on
// both sides (a rotation about x or z turns the other way).
void TrackingKit_TrackingKitBehaviour_PlaceTrackable(PalvoEngine_Transform* target, PalvoEngine_Transform* cameraTransform, PalvoEngine_Vector3 rotation,
                                                     PalvoEngine_Vector3 translation, const KovraMethodInfo*)
{
    // The rotation is an axis scaled by its angle in radians, so its length is the angle.
    const double angle = std::sqrt(static_cast<double>(rotation.x) * rotation.x + static_cast<double>(rotation.y) * rotation.y +
                                   static_cast<double>(rotation.z) * rotation.z);
    // The identity stands for a zero rotation, where dividing by the angle is impossible.
    PalvoEngine_Quaternion local{0.0f, 0.0f, 0.0f, 1.0f};
    if (angle > 0.0)
    {
        // Dividing by the angle here also normalises the axis. For rotation (0, 0, 1.5708), s is
        // about 0.4502, giving z = -0.7071 and w = 0.7071; the same angle about y gives y =
        // +0.7071, with no change of sign.
        const double s = std::sin(angle / 2.0) / angle;
        local.x = static_cast<float>(-rotation.x * s);
        local.y = static_cast<float>(rotation.y * s);
        local.z = static_cast<float>(-rotation.z * s);
        local.w = static_cast<float>(std::cos(angle / 2.0));
    }
    // Both transforms are checked before the first engine call, so a null one raises before the
    // target has been moved at all.
    NullCheck(target);
    NullCheck(cameraTransform);
    const PalvoEngine_Quaternion cameraRotation = PalvoEngine_Transform_get_rotation(cameraTransform, MethodOf(ids::kMethod_PalvoEngine_Transform_get_rotation));
    // The position gets the same y mirror as the rotation: (0.1, 0.2, 1) becomes (0.1, -0.2, 1) in
    // the camera's space, and TransformPoint takes it to the world.
    const PalvoEngine_Vector3 point{translation.x, -translation.y, translation.z};
    const PalvoEngine_Vector3 position = PalvoEngine_Transform_TransformPoint(cameraTransform, point, MethodOf(ids::kMethod_PalvoEngine_Transform_TransformPoint));
    PalvoEngine_Transform_set_position(target, position, MethodOf(ids::kMethod_PalvoEngine_Transform_set_position));
    // The camera's rotation is the left factor, so the pose applies within the camera's space
    // first. Swapping the factors would turn the target about the wrong axes whenever the camera
    // is rotated.
    PalvoEngine_Transform_set_rotation(target, Multiply(cameraRotation, local), MethodOf(ids::kMethod_PalvoEngine_Transform_set_rotation));
}

// ---- CameraDevice --------------------------------------------------------------------------------
void TrackingKit_CameraDevice__ctor(TrackingKit_CameraDevice*, const KovraMethodInfo*)
{
}

TrackingKit_CameraDevice* TrackingKit_CameraDevice_get_Instance(const KovraMethodInfo*)
{
    auto* statics = StaticFields<TrackingKit_CameraDevice_StaticFields>(ClassOf(ids::kType_TrackingKit_CameraDevice));
    // Created on first use and kept in a static field, so later calls return the same device with
    // the settings made on it. The field is set only after the constructor has run.
    if (statics->s_Instance == nullptr)
    {
        auto* device = As<TrackingKit_CameraDevice>(NewObject(ids::kType_TrackingKit_CameraDevice));
        TrackingKit_CameraDevice__ctor(device, MethodOf(ids::kMethod_TrackingKit_CameraDevice__ctor));
        statics->s_Instance = device;
    }
    return statics->s_Instance;
}

bool TrackingKit_CameraDevice_SetTorch(TrackingKit_CameraDevice* __this, bool on, const KovraMethodInfo*)
{
    __this->torch = on;
    return true;
}

// Modes 0-4 of the kit.
bool TrackingKit_CameraDevice_SetFocusMode(TrackingKit_CameraDevice* __this, int32_t mode, const KovraMethodInfo*)
{
    // A mode out of range returns false and leaves the stored mode as it was.
    if (mode < 0 || mode > 4)
        return false;
    __this->focusMode = mode;
    return true;
}

// Formats 1 grey, 2 RGB888, 3 RGBA8888.
bool TrackingKit_CameraDevice_SetFrameFormat(TrackingKit_CameraDevice* __this, int32_t format, bool enabled, const KovraMethodInfo*)
{
    // Format 0 is refused too. On refusal neither the format nor its enabled flag changes, so the
    // two always belong to the same accepted call.
    if (format < 1 || format > 3)
        return false;
    __this->frameFormat = format;
    __this->frameFormatEnabled = enabled;
    return true;
}

// ---- TrackableBehaviour --------------------------------------------------------------------------
void TrackingKit_TrackableBehaviour__ctor(TrackingKit_TrackableBehaviour* __this, const KovraMethodInfo*)
{
    // A new object's zero would read as a valid target index in ProcessFrame, whose test is
    // trackerIndex >= 0.
    __this->trackerIndex = -1;
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

int32_t TrackingKit_TrackableBehaviour_get_Status(TrackingKit_TrackableBehaviour* __this, const KovraMethodInfo*)
{
    return __this->status;
}

// The general trackable has no name and returns null, so callers must allow for that; image
// targets have their own getter, which returns the target name.
System_String* TrackingKit_TrackableBehaviour_get_TrackableName(TrackingKit_TrackableBehaviour*, const KovraMethodInfo*)
{
    return nullptr;
}

void TrackingKit_TrackableBehaviour_RegisterTrackableEventHandler(TrackingKit_TrackableBehaviour* __this, KovraObject* handler, const KovraMethodInfo*)
{
    // A null handler raises here, at registration, and not later in the middle of a status change.
    NullCheck(handler);
    KovraArray* handlers = __this->handlers;
    const int32_t count = __this->handlerCount;
    if (handlers == nullptr || count == static_cast<int32_t>(handlers->length))
    {
        // Capacity grows 2, 4, 8: the third handler finds count 2 equal to length 2 and moves to
        // an array of 4. There is no test for duplicates, so a handler registered twice is called
        // twice per change.
        KovraArray* grown = NewArray(ClassOf(ids::kType_TrackingKit_ITrackableEventHandler), count == 0 ? 2 : MultiplyChecked(count, 2));
        for (int32_t i = 0; i < count; ++i)
            StoreReference(grown, i, LoadElement<KovraObject*>(handlers, i));
        __this->handlers = grown;
    }
    StoreReference(__this->handlers, count, handler);
    __this->handlerCount = count + 1;
}

void TrackingKit_TrackableBehaviour_SetStatus(TrackingKit_TrackableBehaviour* __this, int32_t newStatus, const KovraMethodInfo*)
{
    const int32_t previous = NullCheck(__this)->status;
    // Only a change is announced: thirty frames in a row with status 2 give the handlers one call.
    if (previous == newStatus)
        return;
    // Stored before the handlers run, so one that reads the trackable's status sees the new value;
    // the old one reaches it as an argument.
    __this->status = newStatus;
    using Changed = void (*)(void*, int32_t, int32_t, const KovraMethodInfo*);
    // Count and array are read afresh on each pass, so a handler registered by another handler
    // during the loop is called in this same round.
    for (int32_t i = 0; i < __this->handlerCount; ++i)
    {
        KovraObject* handler = LoadElement<KovraObject*>(__this->handlers, i);
        // Handlers are known only by their interface, so the method is looked up for each object's
        // own class.
        auto call = InterfaceCall<Changed>(handler, ClassOf(ids::kType_TrackingKit_ITrackableEventHandler),
                                           ids::kSlot_TrackingKit_ITrackableEventHandler_OnTrackableStateChanged);
        call.function(call.receiver, previous, newStatus, call.method);
    }
}

// ---- ImageTargetBehaviour ------------------------------------------------------------------------
void TrackingKit_ImageTargetBehaviour__ctor(TrackingKit_ImageTargetBehaviour* __this, const KovraMethodInfo*)
{
    // The base constructor also sets the tracker index to -1, so an image target starts without a
    // tracker target.
    TrackingKit_TrackableBehaviour__ctor(__this, MethodOf(ids::kMethod_TrackingKit_TrackableBehaviour__ctor));
}

System_String* TrackingKit_ImageTargetBehaviour_get_TrackableName(TrackingKit_ImageTargetBehaviour* __this, const KovraMethodInfo*)
{
    return __this->targetName;
}

// ---- TrackableEventHandler -----------------------------------------------------------------------
void TrackingKit_TrackableEventHandler__ctor(TrackingKit_TrackableEventHandler* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// trackable = GetComponent<TrackableBehaviour>(); if (trackable) trackable.RegisterTrackableEventHandler(this);
void TrackingKit_TrackableEventHandler_Start(TrackingKit_TrackableEventHandler* __this, const KovraMethodInfo*)
{
    __this->trackable = As<TrackingKit_TrackableBehaviour>(
        PalvoEngine_Component_GetComponent_Object(__this, MethodOf(ids::kMethod_PalvoEngine_Component_GetComponent_TrackableBehaviour)));
    // Without a trackable on the same object nothing is registered, and the handler never hears of
    // status changes from there.
    if (Exists(__this->trackable))
        TrackingKit_TrackableBehaviour_RegisterTrackableEventHandler(__this->trackable, __this,
                                                                     MethodOf(ids::kMethod_TrackingKit_TrackableBehaviour_RegisterTrackableEventHandler));
}

void TrackingKit_TrackableEventHandler_OnTrackableStateChanged(TrackingKit_TrackableEventHandler* __this, int32_t, int32_t newStatus, const KovraMethodInfo*)
{
    // Statuses 2, 3 and 4 show the content and others hide it. For 4, ProcessFrame reads no pose,
    // so the content stays visible where it was last placed.
    TrackingKit_TrackableEventHandler_SetComponentsEnabled(__this, newStatus == 2 || newStatus == 3 || newStatus == 4,
                                                           MethodOf(ids::kMethod_TrackingKit_TrackableEventHandler_SetComponentsEnabled));
}

// Every renderer and collider under the target, inactive ones included.
void TrackingKit_TrackableEventHandler_SetComponentsEnabled(TrackingKit_TrackableEventHandler* __this, bool on, const KovraMethodInfo*)
{
    // The method handle selects the component type: this call and the collider one below use the
    // same function and differ only in that argument.
    KovraArray* renderers = PalvoEngine_Component_GetComponentsInChildren_Boolean_Object(
        __this, true, MethodOf(ids::kMethod_PalvoEngine_Component_GetComponentsInChildren_Boolean_Renderer));
    for (int32_t i = 0; i < static_cast<int32_t>(NullCheck(renderers)->length); ++i)
        PalvoEngine_Renderer_set_enabled(NullCheck(LoadElement<PalvoEngine_Renderer*>(renderers, i)), on, MethodOf(ids::kMethod_PalvoEngine_Renderer_set_enabled));
    KovraArray* colliders = PalvoEngine_Component_GetComponentsInChildren_Boolean_Object(
        __this, true, MethodOf(ids::kMethod_PalvoEngine_Component_GetComponentsInChildren_Boolean_Collider));
    for (int32_t i = 0; i < static_cast<int32_t>(NullCheck(colliders)->length); ++i)
        PalvoEngine_Collider_set_enabled(NullCheck(LoadElement<PalvoEngine_Collider*>(colliders, i)), on, MethodOf(ids::kMethod_PalvoEngine_Collider_set_enabled));
}
