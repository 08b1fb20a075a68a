// The default controls factory: ready-made trees of game objects with their components,
// rectangles, sprites, colours and texts set to fixed defaults; every root comes back unparented.
using System;
using PalvoEngine;

[assembly: StringLiteral("DefaultPanelName", "Panel")]
[assembly: StringLiteral("DefaultButtonName", "Button")]
[assembly: StringLiteral("DefaultTextName", "Text")]
[assembly: StringLiteral("DefaultTextCaption", "New Text")]
[assembly: StringLiteral("DefaultImageName", "Image")]
[assembly: StringLiteral("DefaultRawImageName", "RawImage")]
[assembly: StringLiteral("DefaultToggleName", "Toggle")]
[assembly: StringLiteral("DefaultBackgroundName", "Background")]
[assembly: StringLiteral("DefaultCheckmarkName", "Checkmark")]
[assembly: StringLiteral("DefaultLabelName", "Label")]
[assembly: StringLiteral("DefaultInputFieldName", "InputField")]
[assembly: StringLiteral("DefaultPlaceholderName", "Placeholder")]
[assembly: StringLiteral("DefaultPlaceholderPrompt", "Enter text...")]
[assembly: StringLiteral("DefaultSliderName", "Slider")]
[assembly: StringLiteral("DefaultFillAreaName", "Fill Area")]
[assembly: StringLiteral("DefaultFillName", "Fill")]
[assembly: StringLiteral("DefaultHandleSlideAreaName", "Handle Slide Area")]
[assembly: StringLiteral("DefaultHandleName", "Handle")]
[assembly: StringLiteral("DefaultScrollbarName", "Scrollbar")]
[assembly: StringLiteral("DefaultSlidingAreaName", "Sliding Area")]
[assembly: StringLiteral("DefaultDropdownName", "Dropdown")]
[assembly: StringLiteral("DefaultArrowName", "Arrow")]
[assembly: StringLiteral("DefaultTemplateName", "Template")]
[assembly: StringLiteral("DefaultViewportName", "Viewport")]
[assembly: StringLiteral("DefaultContentName", "Content")]
[assembly: StringLiteral("DefaultItemName", "Item")]
[assembly: StringLiteral("DefaultItemBackgroundName", "Item Background")]
[assembly: StringLiteral("DefaultItemCheckmarkName", "Item Checkmark")]
[assembly: StringLiteral("DefaultItemLabelName", "Item Label")]
[assembly: StringLiteral("DefaultOptionA", "Option A")]
[assembly: StringLiteral("DefaultOptionB", "Option B")]
[assembly: StringLiteral("DefaultOptionC", "Option C")]
[assembly: StringLiteral("DefaultScrollViewName", "Scroll View")]
[assembly: StringLiteral("DefaultHorizontalBarName", "Scrollbar Horizontal")]
[assembly: StringLiteral("DefaultVerticalBarName", "Scrollbar Vertical")]

namespace PalvoEngine.UI
{
    public static class DefaultControls
    {
        // The sprites the controls are drawn with; any may be null.
        public struct ControlResources
        {
            public Sprite standard;
            public Sprite background;
            public Sprite inputField;
            public Sprite knob;
            public Sprite checkmark;
            public Sprite dropdown;
            public Sprite mask;
        }

        static Vector2 s_ThickElementSize;
        static Vector2 s_ThinElementSize;
        static Vector2 s_ImageElementSize;
        static Color s_DefaultSelectableColor;
        static Color s_PanelColor;
        static Color s_TextColor;

        static DefaultControls();
        static GameObject CreateElementRoot(string name, Vector2 size);
        static GameObject CreateChild(string name, GameObject parent);
        public static void SetParentAndAlign(GameObject child, GameObject parent);
        static void SetLayerRecursively(GameObject go, int layer);
        static void ApplyDefaultTextColor(Text text);

        public static GameObject CreatePanel(ControlResources resources);
        public static GameObject CreateButton(ControlResources resources);
        public static GameObject CreateText(ControlResources resources);
        public static GameObject CreateImage(ControlResources resources);
        public static GameObject CreateRawImage(ControlResources resources);
        public static GameObject CreateToggle(ControlResources resources);
        public static GameObject CreateInputField(ControlResources resources);
        public static GameObject CreateSlider(ControlResources resources);
        public static GameObject CreateScrollbar(ControlResources resources);
        public static GameObject CreateDropdown(ControlResources resources);
        public static GameObject CreateScrollView(ControlResources resources);
    }
}
