// The input field's on-screen keyboard read-back from any text. Byte 0 picks the line type of the
// content types that keep it (mod 3) and the custom type's validation (/ 3, mod 6); the rest is
// UTF-16LE units (lone surrogates and control characters included, at most 100,000), typed into
// the headless system keyboard of a field of every content type at limits 0, 1 and 8 on the
// device (platform 8). After the read-back and after the field is deactivated the field's text is
// checked: never longer than the limit, and only what that type's validation lets through.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Classes/Palvo/AppLayerServicesInstall.h"
#include "Fuzz/Common/FuzzObjectModel.h"
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"
#include "Platform/Application/PlatformInput.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/AppBridge/PlayerEntryPoints.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/PalvoEngine.UI/GameClockSupport.h"
#include "Tests/PalvoEngine.UI/MonoFontSupport.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/TranslatedCode.h"

namespace
{
using namespace kovra::vm::translated;
namespace ids = kovra::ids;
using Field = PalvoEngine_UI_InputField;

// Longer inputs are cut to this many units, not refused. A surrogate pair uses up two of them.
constexpr size_t kMaxUnits = 100000;
// A limit of 0 means no limit, and Check skips its length test for it. The position here is also
// the second index of Host::fields, so a new entry needs that array and the loops that run to 3
// changed too.
constexpr int32_t kLimits[] = {0, 1, 8};
constexpr int32_t kContentTypes = 10;  // Standard .. Custom

// The device: an on-screen keyboard.
int32_t DevicePlatform()
{
    return 8;
}
void RegisterDevicePlatform()
{
    ScriptingAddInternalCall("PalvoEngine.Application::get_platform", PalvoEngine_Application_get_platform, &DevicePlatform);
}
// Constructed during static initialisation, so the callback is handed over before Start brings the
// scripting runtime up.
EngineCallRegistrar s_DevicePlatform(&RegisterDevicePlatform);

// Characters the font lacks are not looked up among the machine's fonts.
FontRasterizer::SystemFontRecord NoSystemFonts(const char*, bool, bool)
{
    return FontRasterizer::SystemFontRecord{};
}

// Built once by Start and shared by every input, so whatever an input leaves in a field is still
// there when the next one begins. The managed objects are held by raw pointers and rely on being
// pinned; the device is owned here and deleted in ShutdownHost.
struct Host
{
    RecordingGfxDevice* device = nullptr;
    UI::RectTransform* canvas = nullptr;
    PalvoEngine_Font* mono = nullptr;
    // Indexed by content type, then by position in kLimits.
    Field* fields[kContentTypes][3] = {};
};
Host s_Host;

// A null parent leaves the new transform as a root, which is how the canvas is made. The returned
// pointer belongs to the new game object.
UI::RectTransform* NewRect(const char* name, UI::RectTransform* parent)
{
    Palvo::GameObject* go = CreateGameObject(name, "RectTransform", nullptr);
    auto* rect = static_cast<UI::RectTransform*>(go->FindTransform());
    if (parent != nullptr)
        rect->SetParent(parent, kKeepLocalValues);
    return rect;
}

KovraObject* AddUIScript(Palvo::GameObject& go, const char* className)
{
    std::string error;
    auto* behaviour = static_cast<MonoBehaviour*>(
        AddComponentWithScriptClass(go, MonoBehaviour::kClassID, FindScriptingClass("PalvoEngine.UI.dll", "PalvoEngine.UI", className), &error));
    if (behaviour == nullptr)
    {
        std::fprintf(stderr, "InputFieldFuzzer: no %s: %s\n", className, error.c_str());
        std::abort();
    }
    KovraObject* instance = behaviour->GetInstance();
    // The collector does not see pointers kept in native structures such as s_Host, so the
    // instance is pinned to keep it alive and at one address. The handle is not kept, so the pin
    // lasts as long as the runtime does.
    ScriptingGCHandleNewPinned(instance);
    return instance;
}

// A single-line field 130 x 30 whose label is "Mono" 20, as the sample's fields are.
Field* NewField()
{
    UI::RectTransform* rect = NewRect("Field", s_Host.canvas);
    auto* f = reinterpret_cast<Field*>(AddUIScript(rect->GetGameObject(), "InputField"));
    UI::RectTransform* label = NewRect("Label", rect);
    auto* renderer = NewObjectWithInstanceID<UI::CanvasRenderer>(kMemBaseObject);
    label->GetGameObject().AddComponentInternal(renderer);
    renderer->OnAfterLoad(4);
    auto* text = reinterpret_cast<PalvoEngine_UI_Text*>(AddUIScript(label->GetGameObject(), "Text"));
    // With both anchors on the same point, the size delta set below is the label's own size, 120 x
    // 26, whatever the size of its parent.
    label->SetAnchorMin(Vector2f(0, 0));
    label->SetAnchorMax(Vector2f(0, 0));
    label->SetPivot(Vector2f(0, 0));
    label->SetSizeDelta(Vector2f(120, 26));
    PalvoEngine_UI_Text_set_font(text, s_Host.mono, nullptr);
    PalvoEngine_UI_Text_set_fontSize(text, 20, nullptr);
    f->m_TextComponent = text;
    // No blink coroutine: no frames run here.
    f->m_CaretBlinkRate = 0;
    return f;
}

// The order matters: memory and the object model come first, then the scripting runtime and the
// managers, then the device, the font, the canvas and last the fields, which use all of these. A
// step that is seen to fail aborts, because no input could be judged without it.
void Start()
{
    SetCurrentThreadAsMainThread();
    InitializeMainThreadMemory();
    fuzz::StartObjectModel();
    const char* argv[] = {""};
    if (!InitializeScriptingRuntime(PALVO_PRODUCT_DATA, PALVO_PRODUCT_DATA, 1, argv))
        std::abort();
    auto* manager = static_cast<MonoManager*>(Object::Produce(MonoManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // The names must be in place before OnAfterLoad. AddUIScript later looks up its classes in the
    // second of these assemblies.
    manager->m_AssemblyNames = {"PalvoEngine.dll", "PalvoEngine.UI.dll"};
    SetManagerByIndex(kMonoManager, manager);
    manager->OnAfterLoad(0);
    fuzz::QuietLog();
    auto* tags = static_cast<TagManager*>(Object::Produce(TagManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    tags->ResetToDefaults();
    SetManagerByIndex(kTagManager, tags);
    StartGameClockAndDelayedCalls();
    auto* input = static_cast<InputManager*>(Object::Produce(InputManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    input->ResetToDefaults();
    SetManagerByIndex(kInputManager, input);

    // The one device serves as both the current and the real one, so ShutdownHost has to clear
    // both before deleting it.
    s_Host.device = new RecordingGfxDevice(kRendererOpenGLES3);
    SetGfxDevice(s_Host.device);
    SetRealGfxDevice(s_Host.device);
    GetGraphicsCaps().maxTextureSize = 16384;
    GetGraphicsCaps().npotSupport = 2;
    TextRendering::StartTextRenderingModule();
    FontRasterizer::SetFindSystemFontFunction(&NoSystemFonts);
    TextRenderingPrivate::Font* font = NewMonoFont();
    if (font == nullptr)
    {
        std::fprintf(stderr, "InputFieldFuzzer: no DejaVuSansMono.ttf\n");
        std::abort();
    }
    // Each label is given this wrapper, not the native font, so it is pinned like the script
    // instances.
    s_Host.mono = reinterpret_cast<PalvoEngine_Font*>(GetOrCreateManagedWrapper(font));
    ScriptingGCHandleNewPinned(reinterpret_cast<KovraObject*>(s_Host.mono));

    PlatformTextInput::Shared().Reset();
    InstallAppLayerServices();
    s_Host.canvas = NewRect("UI", nullptr);
    auto* canvas = NewObjectWithInstanceID<UI::Canvas>(kMemBaseObject);
    s_Host.canvas->GetGameObject().AddComponentInternal(canvas);
    canvas->OnAfterLoad(4);
    // Makes 10 x 3 = 30 fields once, because building them for each input would be slow. The
    // content type and limit set here stay; an input changes only the line type and the custom
    // validation.
    for (int32_t type = 0; type < kContentTypes; ++type)
        for (int32_t k = 0; k < 3; ++k)
        {
            Field* f = NewField();
            PalvoEngine_UI_InputField_set_contentType(f, type, nullptr);
            PalvoEngine_UI_InputField_set_characterLimit(f, kLimits[k], nullptr);
            s_Host.fields[type][k] = f;
        }
}

// ---- what each content type's validation lets through (typed by hand from its rules) -------------
bool Digit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
bool AsciiLetterOrDigit(char16_t c)
{
    return Digit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// The validation's name when the text breaks it, else null.
const char* Broken(int32_t validation, int32_t lineType, const std::u16string& t)
{
    // The counters run over the whole text, while the other rules look at one unit and the one
    // before it. The first breach found is the one returned, and an empty text breaks nothing.
    size_t dots = 0, ats = 0, apostrophes = 0;
    for (size_t i = 0; i < t.size(); ++i)
    {
        const char16_t c = t[i];
        // The 0 used at the start equals none of the characters compared with it, so a rule about
        // the first position has to test i itself.
        const char16_t before = i > 0 ? t[i - 1] : 0;
        // Carriage returns and end-of-text arrive as line feeds; a submitting one ends the text.
        if (c == 13 || c == 3)
            return "a carriage return or end-of-text kept";
        // Only line type 1 refuses a line feed here. In the other line types it goes on to the
        // validation, where 0 accepts it and 1 to 5 refuse it as a character outside their set.
        if (c == 10 && lineType == 1)
            return "a line feed in a submitting field";
        switch (validation)
        {
            case 0: break;
            case 1:
            case 2:
                if (c == u'-' && i != 0)
                    return "a '-' past the start";
                // Validation 1 refuses any '.', and 2 allows one: "1.5" passes and "1.2.3" fails
                // at its second dot. The text need not be a complete number, so "-" or "." alone
                // passes.
                if (c == u'.' && (validation == 1 || ++dots > 1))
                    return "a '.' refused";
                if (!Digit(c) && c != u'-' && c != u'.')
                    return "not a number character";
                break;
            case 3:
                if (!AsciiLetterOrDigit(c))
                    return "not a letter or digit";
                break;
            case 4:
                // Separators may not lead or touch each other, but one at the end is accepted,
                // since text still being typed can stop there. Spaces may recur between letters;
                // an apostrophe may occur once in the whole text, so "O'Neil D'Arcy" fails at the
                // second.
                if (c == u' ' || c == u'\'')
                {
                    if (i == 0 || before == u' ' || before == u'\'')
                        return "a space or apostrophe at the start or after another";
                    if (c == u'\'' && ++apostrophes > 1)
                        return "a second apostrophe";
                }
                else if (!System_Char_IsLetter(c, nullptr))
                    return "not a letter, space or apostrophe";
                break;
            case 5:
            {
                const std::u16string specials = u"!#$%&'*+-/=?^_{|}~";
                if (c == u'@' && ++ats > 1)
                    return "a second '@'";
                // Only neighbouring dots are refused. A '.' at the start passes, as does a text
                // with no '@' at all.
                if (c == u'.' && before == u'.')
                    return "'.' after '.'";
                if (!AsciiLetterOrDigit(c) && c != u'@' && c != u'.' && specials.find(c) == std::u16string::npos)
                    return "not an address character";
                break;
            }
            default: return "an unknown validation";
        }
    }
    return nullptr;
}

std::u16string Units(System_String* s)
{
    // Copies by the stored length, so embedded zeros survive, and the result stays valid after the
    // field's string is replaced. A null string reads as empty.
    return s ? std::u16string(reinterpret_cast<const char16_t*>(&s->start_char), size_t(s->length)) : std::u16string();
}

void Check(Field* f, const char* when, int32_t type, int32_t limit)
{
    const std::u16string text = Units(f->m_Text);
    // The rules are taken from the field as it stands, since a content type brings its own
    // validation and line type with it.
    const char* broken = Broken(f->m_CharacterValidation, f->m_LineType, text);
    // The limit counts UTF-16 units, so a surrogate pair is two and breaks a limit of 1. When both
    // tests fail, the message names the validation.
    if ((limit > 0 && text.size() > size_t(limit)) || broken != nullptr)
    {
        std::fprintf(stderr, "InputFieldFuzzer: content type %d, limit %d, %s: %zu units (%s)\n", type, limit, when, text.size(),
                     broken ? broken : "over the limit");
        std::abort();
    }
    // A caret sits between units, so the text's length is itself a valid position: "abc" allows 0
    // to 3. Both ends of the selection must hold to this, also after the text has been shortened.
    if (f->m_CaretPosition < 0 || f->m_CaretSelectPosition < 0 || f->m_CaretPosition > int32_t(text.size()) ||
        f->m_CaretSelectPosition > int32_t(text.size()))
    {
        std::fprintf(stderr, "InputFieldFuzzer: content type %d, limit %d, %s: the caret (%d, %d) outside %zu units\n", type, limit, when,
                     f->m_CaretPosition, f->m_CaretSelectPosition, text.size());
        std::abort();
    }
}

// Takes things down roughly in reverse of Start. Whatever touches managed data must come before
// CleanupScriptingRuntime, and the device goes last, after the objects that were made while it was
// current.
void ShutdownHost()
{
    UninstallAppLayerServices();
    PlatformTextInput::Shared().Reset();
    // This static lives in the scripting runtime's class data, so it can be cleared only while the
    // runtime is still up.
    StaticFields<PalvoEngine_Font_StaticFields>(ClassOf(ids::kType_PalvoEngine_Font))->textureRebuilt = nullptr;
    TextRendering::StopTextRenderingModule();
    SetManagerByIndex(kMonoManager, nullptr);
    // The ids are gathered before anything is destroyed, so the sweep does not walk a collection
    // that it is changing.
    std::vector<int32_t> live;
    CollectAllLiveInstanceIDs(live);
    for (int32_t id : live)
        DestroyObjectLowLevel(Object::IDToPointer(id));
    CleanupScriptingRuntime();
    SetGfxDevice(nullptr);
    SetRealGfxDevice(nullptr);
    delete s_Host.device;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Start();
    return 0;
}

// The replay program's end: the runtime goes down before the leak checker runs.
extern "C" void PalvoFuzzReplayFinished()
{
    ShutdownHost();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int32_t lineType = data[0] % 3;
    // Dividing by 3 first makes this choice independent of the line type: a first byte of 14 gives
    // line type 14 % 3 = 2 and validation 14 / 3 % 6 = 4. The 18 combinations repeat from byte 18
    // on.
    const int32_t customValidation = (data[0] / 3) % 6;
    // The keyboard's text is UTF-8: each unit written as its own sequence, a pair as one code
    // point, so a lone surrogate reaches the field as that unit.
    std::string typed;
    // An odd last byte is dropped. With no units at all the fields are still run, with an empty
    // text typed.
    const size_t count = std::min((size - 1) / 2, kMaxUnits);
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t u = uint32_t(data[1 + 2 * i]) | uint32_t(data[2 + 2 * i]) << 8;
        // The test on i + 1 keeps the read of the low half inside the input. A high surrogate that
        // is the last unit counted therefore stays a lone one.
        if ((u & 0xFC00) == 0xD800 && i + 1 < count)
        {
            const uint32_t low = uint32_t(data[3 + 2 * i]) | uint32_t(data[4 + 2 * i]) << 8;
            if ((low & 0xFC00) == 0xDC00)
            {
                // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra
                // step of i consumes the low half, which would otherwise be written a second time.
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        kovra::utils::AppendCodePointUtf8(u, typed);
    }

    for (int32_t type = 0; type < kContentTypes; ++type)
        for (int32_t k = 0; k < 3; ++k)
        {
            Field* f = s_Host.fields[type][k];
            if (type == 0 || type == 1)
                PalvoEngine_UI_InputField_set_lineType(f, lineType, nullptr);
            else if (type == 9)
            {
                PalvoEngine_UI_InputField_set_lineType(f, lineType, nullptr);
                PalvoEngine_UI_InputField_set_characterValidation(f, customValidation, nullptr);
            }
            // Clears what the previous input left in this field. The check below demands that the
            // keyboard opens empty, so this must come before the activation.
            PalvoEngine_UI_InputField_set_text(f, nullptr, nullptr);
            PalvoEngine_UI_InputField_ActivateInputField(f, nullptr);
            PalvoEngine_UI_InputField_LateUpdate(f, nullptr);
            PalvoShowPendingKeyboard();
            if (!f->m_AllowInput || !PlatformTextInput::Shared().IsShown() || !PlatformTextInput::Shared().Text().empty())
            {
                std::fprintf(stderr, "InputFieldFuzzer: content type %d did not open an empty keyboard\n", type);
                std::abort();
            }
            PlatformTextInput::Shared().Type(typed);
            // This update is what carries the keyboard's text into the field; typing alone reaches
            // only the keyboard.
            PalvoEngine_UI_InputField_LateUpdate(f, nullptr);
            Check(f, "read back", type, kLimits[k]);
            // The keyboard was given the result: reading it again changes nothing.
            if (f->m_AllowInput)
            {
                // Taken only while the field still accepts input, as the read-back may have ended
                // the editing. The copy is needed because the next update may replace the field's
                // string.
                const std::u16string first = Units(f->m_Text);
                PalvoEngine_UI_InputField_LateUpdate(f, nullptr);
                Check(f, "read again", type, kLimits[k]);
                if (Units(f->m_Text) != first)
                {
                    std::fprintf(stderr, "InputFieldFuzzer: content type %d, limit %d: the text changed on a second read-back\n", type, kLimits[k]);
                    std::abort();
                }
            }
            // Done even when the field has already stopped accepting input, so that every field is
            // left inactive before the next one opens the shared keyboard.
            PalvoEngine_UI_InputField_DeactivateInputField(f, nullptr);
            Check(f, "deactivated", type, kLimits[k]);
        }
    return 0;
}
