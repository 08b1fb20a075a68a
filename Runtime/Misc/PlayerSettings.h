/*
 * Declares the player settings manager and the single Transfer template that defines its
 * serialised layout. Options live in two places: PlayerSettingsResettable holds the values a reset
 * restores, while PlayerSettings adds the names, IDs and asset references a reset keeps. Transfer
 * walks both in one fixed sequence of names, values and alignment steps, so data order follows
 * that function and not the declarations. Accessors answer from the stored fields, and
 * PlayerSettingsDeviceQueries lets the graphics device supply facts without this header depending
 * on it.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/ClassReference.h"

// Five aspect-ratio switches, stored as one record.
struct AspectRatios
{
    static constexpr const char* kTransferTypeName = "AspectRatios";

    bool ratio4x3 = true;
    bool ratio5x4 = true;
    bool ratio16x10 = true;
    bool ratio16x9 = true;
    bool others = true;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The strings with colons are the stored names and differ from the member names. No Align
        // follows the last switch; PlayerSettings::Transfer aligns after the whole record.
        transfer.Transfer(ratio4x3, "4:3");
        transfer.Transfer(ratio5x4, "5:4");
        transfer.Transfer(ratio16x10, "16:10");
        transfer.Transfer(ratio16x9, "16:9");
        transfer.Transfer(others, "Others");
    }
};

// The options a reset gives back; the fields a reset leaves alone live in PlayerSettings.
struct PlayerSettingsResettable
{
    // The initialisers below are the reset values: ResetToDefaults copies a freshly built object
    // over these fields. A field added here is reset with the others, and it also needs a line in
    // Transfer to be stored.
    bool AndroidProfiler = false;
    int32_t defaultScreenOrientation = 4;
    int32_t targetDevice = 2;
    bool useOnDemandResources = false;
    int32_t accelerometerFrequency = 60;
    // Carries an instance ID; ApplyDefaultCursor resolves it and checks for class 28 before use.
    PPtr<Texture2DReference> defaultCursor;
    Vector2f cursorHotspot;
    PPtr<Texture2DReference> m_VirtualRealitySplashScreen;
    int32_t defaultScreenWidth = 1024;
    int32_t defaultScreenHeight = 768;
    // Data written under defaultWebScreenWidth and defaultWebScreenHeight reaches these two
    // through the renames in InitializeClass.
    int32_t defaultScreenWidthWeb = 960;
    int32_t defaultScreenHeightWeb = 600;
    // CheckConsistency brings this within 0 to 3.
    int32_t m_RenderingPath = 1;
    int32_t m_MobileRenderingPath = 1;
    // Clamped to 0 or 1. This is the requested value; GetDesiredColorSpace gives 0 instead when
    // the device is absent or lacks sRGB.
    int32_t m_ActiveColorSpace = 0;
    bool m_MTRendering = true;
    bool m_MobileMTRendering = false;
    bool m_Stereoscopic3D = false;
    // Must stay signed: the default is -1.
    int32_t iosShowActivityIndicatorOnLoading = -1;
    int32_t androidShowActivityIndicatorOnLoading = -1;
    int32_t iosAppInBackgroundBehavior = 0;
    int32_t displayResolutionDialog = 1;
    bool iosAllowHTTPDownload = true;
    // GetAutoRotationAllowed maps orientations 0 to 3 onto these four in declaration order;
    // reordering them here does not change that mapping, which is spelled out in its switch.
    bool allowedAutorotateToPortrait = true;
    bool allowedAutorotateToPortraitUpsideDown = true;
    bool allowedAutorotateToLandscapeRight = true;
    bool allowedAutorotateToLandscapeLeft = true;
    bool useOSAutorotation = true;
    bool use32BitDisplayBuffer = true;
    bool disableDepthAndStencilBuffers = false;
    bool defaultIsFullScreen = true;
    bool defaultIsNativeResolution = true;
    bool runInBackground = false;
    bool captureSingleScreen = false;
    // This and the next field are stored under names with spaces, so the stored name cannot be
    // derived from the member.
    bool overrideIPodMusic = false;
    bool prepareIOSForRecording = false;
    // Data may still call this enableHWStatistics; InitializeClass registers that name.
    bool submitAnalytics = true;
    bool usePlayerLog = true;
    bool bakeCollisionMeshes = false;
    bool forceSingleInstance = false;
    bool resizableWindow = false;
    bool useMacAppStoreValidation = false;
    bool gpuSkinning = false;
    bool xboxPIXTextureCapture = false;
    bool xboxEnableAvatar = false;
    bool xboxEnableKinect = false;
    bool xboxEnableKinectAutoTracking = false;
    bool xboxEnableFitness = false;
    bool visibleInBackground = false;
    bool allowFullscreenSwitch = true;
    int32_t macFullscreenMode = 2;
    int32_t d3d9FullscreenMode = 1;
    int32_t d3d11FullscreenMode = 1;
    uint32_t xboxSpeechDB = 0;
    bool xboxEnableHeadOrientation = false;
    bool xboxEnableGuest = false;
    bool xboxEnablePIXSampling = false;
    bool n3dsDisableStereoscopicView = false;
    bool n3dsEnableSharedListOpt = true;
    bool n3dsEnableVSync = false;
    bool uiUse16BitDepthBuffer = false;
    bool ignoreAlphaClear = false;
    int32_t xboxOneResolution = 0;
    int32_t videoMemoryForVertexBuffers = 0;
    int32_t psp2PowerMode = 0;
    bool psp2AcquireBGM = true;
    int32_t wiiUTVResolution = 0;
    int32_t wiiUGamePadMSAA = 1;
    bool wiiUSupportsNunchuk = false;
    bool wiiUSupportsClassicController = false;
    bool wiiUSupportsBalanceBoard = false;
    bool wiiUSupportsMotionPlus = false;
    bool wiiUSupportsProController = false;
    bool wiiUAllowScreenCapture = true;
    int32_t wiiUControllerCount = 0;
    // Older data names this iPhoneBundleIdentifier, and the version below iPhoneBundleVersion.
    std::string bundleIdentifier = "com.Company.ProductName";
    std::string bundleVersion = "1.0";
    bool metroEnableIndependentInputSource = false;
    bool metroEnableLowLatencyPresentationAPI = false;
    bool xboxOneDisableKinectGpuReservation = false;
    bool virtualRealitySupported = false;
    bool cloudEnabled = false;
};

// The project's player options as built into the data. Only runInBackground changes at run
// time; options for other platforms are carried so that data reads and writes back unchanged.
class PlayerSettings : public GlobalGameManager, public PlayerSettingsResettable
{
    PALVO_DECLARE_CLASS(PlayerSettings, GlobalGameManager, 129)
    PALVO_DECLARE_TRANSFERS()

public:
    // The member initialisers supply the starting values, so a new object already equals a reset
    // one in its resettable part.
    PlayerSettings(int32_t memoryLabel, ObjectCreationMode mode) : GlobalGameManager(memoryLabel, mode) {}
    ~PlayerSettings() override = default;

    // Older field names; the default cursor at graphics start-up.
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass() {}

    // Applies the default cursor for modes 1 and 2, and then only if a graphics device exists.
    void OnAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void ResetFromContext() override {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Orientation 0 portrait, 1 upside down, 2 landscape right, 3 landscape left.
    bool GetAutoRotationAllowed(uint32_t orientation) const;
    int GetDesiredColorSpace() const;
    int GetMobileRenderingPath() const { return m_MobileRenderingPath; }
    bool GetSubmitAnalytics() const { return submitAnalytics; }

    // Resolves the default cursor and hands it to the cursor record.
    void ApplyDefaultCursor() const;

    // A field that must survive ResetToDefaults belongs here, not in the base struct.
    std::string companyName;
    std::string productName;
    PPtr<Texture2DReference> ps3SplashScreen;
    AspectRatios m_SupportedAspectRatios;
    // References to objects of any class, unlike the texture references above.
    std::vector<PPtr<Object>> preloadedAssets;
    std::string cloudProjectId;
    std::string projectName;
    std::string organizationId;
};

// Dereferences GetPlayerSettingsPtr, so it may be called only while that is not null; use the
// pointer form during start-up.
PlayerSettings& GetPlayerSettings();
// Null before the global managers are loaded.
PlayerSettings* GetPlayerSettingsPtr();

// What the settings ask of the graphics device, which sits above them: the device fills these at
// start-up; a null entry answers no device (and no sRGB).
struct PlayerSettingsDeviceQueries
{
    bool (*isGfxDevice)();
    // GetDesiredColorSpace asks this after isGfxDevice has returned true, so on that path a device
    // exists.
    bool (*hasSRGBReadWrite)();
};
// Zeroed static storage: the device may fill it from a file initialiser.
PlayerSettingsDeviceQueries& GetPlayerSettingsDeviceQueries();

// One template serves each kind of transfer, so reading and writing share names, order and
// alignment. Adding, moving or dropping a line changes the layout of stored data.
template<class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    // Base class data comes first in the record.
    Super::Transfer(transfer);
    transfer.SetVersion(8);
    transfer.Transfer(AndroidProfiler, "AndroidProfiler");
    // A switch can leave the position unaligned, so an Align precedes the next integer.
    transfer.Align();
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    transfer.Transfer(useOnDemandResources, "useOnDemandResources");
    transfer.Align();
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
    // Adds nothing when the position is already aligned after the integer, yet it is part of the
    // sequence.
    transfer.Align();
    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(productName, "productName");
    transfer.Transfer(defaultCursor, "defaultCursor");
    // The one field here passed with a flag argument; keep it when moving the line.
    transfer.Transfer(cursorHotspot, "cursorHotspot", 0x200000);
    transfer.Transfer(m_VirtualRealitySplashScreen, "m_VirtualRealitySplashScreen");
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_MobileRenderingPath, "m_MobileRenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Transfer(m_MobileMTRendering, "m_MobileMTRendering");
    transfer.Transfer(m_Stereoscopic3D, "m_Stereoscopic3D");
    // Runs of switches share one Align: here three, further down eight and then twenty.
    transfer.Align();
    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(iosAppInBackgroundBehavior, "iosAppInBackgroundBehavior");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(iosAllowHTTPDownload, "iosAllowHTTPDownload");
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(disableDepthAndStencilBuffers, "disableDepthAndStencilBuffers");
    transfer.Align();
    transfer.Transfer(defaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(defaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    transfer.Transfer(overrideIPodMusic, "Override IPod Music");
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(submitAnalytics, "submitAnalytics");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(bakeCollisionMeshes, "bakeCollisionMeshes");
    transfer.Transfer(forceSingleInstance, "forceSingleInstance");
    transfer.Transfer(resizableWindow, "resizableWindow");
    transfer.Transfer(useMacAppStoreValidation, "useMacAppStoreValidation");
    transfer.Transfer(gpuSkinning, "gpuSkinning");
    transfer.Transfer(xboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(visibleInBackground, "visibleInBackground");
    transfer.Transfer(allowFullscreenSwitch, "allowFullscreenSwitch");
    transfer.Align();
    transfer.Transfer(macFullscreenMode, "macFullscreenMode");
    transfer.Transfer(d3d9FullscreenMode, "d3d9FullscreenMode");
    transfer.Transfer(d3d11FullscreenMode, "d3d11FullscreenMode");
    transfer.Align();
    transfer.Transfer(xboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    // This switch and the next two are aligned one by one; grouping them under a single Align
    // would shift the data that follows.
    transfer.Align();
    transfer.Transfer(xboxEnableGuest, "xboxEnableGuest");
    transfer.Align();
    transfer.Transfer(xboxEnablePIXSampling, "xboxEnablePIXSampling");
    transfer.Align();
    transfer.Transfer(n3dsDisableStereoscopicView, "n3dsDisableStereoscopicView");
    transfer.Transfer(n3dsEnableSharedListOpt, "n3dsEnableSharedListOpt");
    transfer.Transfer(n3dsEnableVSync, "n3dsEnableVSync");
    transfer.Transfer(uiUse16BitDepthBuffer, "uiUse16BitDepthBuffer");
    transfer.Transfer(ignoreAlphaClear, "ignoreAlphaClear");
    transfer.Align();
    transfer.Transfer(xboxOneResolution, "xboxOneResolution");
    // Not a resettable field, but its place in the record is here between two that are; moving it
    // would misread the integers after it.
    transfer.Transfer(ps3SplashScreen, "ps3SplashScreen");
    transfer.Transfer(videoMemoryForVertexBuffers, "videoMemoryForVertexBuffers");
    transfer.Transfer(psp2PowerMode, "psp2PowerMode");
    transfer.Transfer(psp2AcquireBGM, "psp2AcquireBGM");
    transfer.Align();
    transfer.Transfer(wiiUTVResolution, "wiiUTVResolution");
    transfer.Transfer(wiiUGamePadMSAA, "wiiUGamePadMSAA");
    transfer.Transfer(wiiUSupportsNunchuk, "wiiUSupportsNunchuk");
    transfer.Transfer(wiiUSupportsClassicController, "wiiUSupportsClassicController");
    transfer.Transfer(wiiUSupportsBalanceBoard, "wiiUSupportsBalanceBoard");
    transfer.Transfer(wiiUSupportsMotionPlus, "wiiUSupportsMotionPlus");
    transfer.Transfer(wiiUSupportsProController, "wiiUSupportsProController");
    transfer.Transfer(wiiUAllowScreenCapture, "wiiUAllowScreenCapture");
    transfer.Align();
    transfer.Transfer(wiiUControllerCount, "wiiUControllerCount");
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    // Closes the record of five switches, whose own Transfer ends without an Align.
    transfer.Align();
    transfer.Transfer(bundleIdentifier, "bundleIdentifier");
    transfer.Transfer(bundleVersion, "bundleVersion");
    // The list has variable length, so the offsets of what follows differ between data sets and
    // the fields must be read in order.
    transfer.Transfer(preloadedAssets, "preloadedAssets");
    transfer.Transfer(metroEnableIndependentInputSource, "metroEnableIndependentInputSource");
    transfer.Transfer(metroEnableLowLatencyPresentationAPI, "metroEnableLowLatencyPresentationAPI");
    transfer.Transfer(xboxOneDisableKinectGpuReservation, "xboxOneDisableKinectGpuReservation");
    transfer.Align();
    transfer.Transfer(virtualRealitySupported, "virtualRealitySupported");
    transfer.Align();
    // The previous Align has already padded, so this one adds nothing.
    transfer.Align();
    transfer.Transfer(cloudProjectId, "cloudProjectId");
    transfer.Transfer(projectName, "projectName");
    transfer.Transfer(organizationId, "organizationId");
    // The last field is a switch with no Align after it; an integer appended behind it would need
    // one first to start aligned.
    transfer.Transfer(cloudEnabled, "cloudEnabled");
}
