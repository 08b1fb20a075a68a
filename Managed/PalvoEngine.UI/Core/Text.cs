// The text graphic: its font settings, the generator calls that lay its string out, the quads it
// copies from them, and the tracker that regenerates every text of a font whose texture was rebuilt.
using System;
using System.Collections.Generic;
using PalvoEngine;
using PalvoEngine.Serialization;

[assembly: GenericInstance(typeof(List<PalvoEngine.UI.Text>))]
[assembly: GenericInstance(typeof(Dictionary<PalvoEngine.Font, List<PalvoEngine.UI.Text>>))]

namespace PalvoEngine.UI
{
    // Owned by one text; the sizes are clamped only when stored data is read.
    [Serializable]
    public class FontData : ISerializationCallbackReceiver
    {
        [FormerlySerializedAs("font")] [SerializeField] Font m_Font;
        [FormerlySerializedAs("fontSize")] [SerializeField] int m_FontSize;
        [FormerlySerializedAs("fontStyle")] [SerializeField] FontStyle m_FontStyle;
        [SerializeField] bool m_BestFit;
        [SerializeField] int m_MinSize;
        [SerializeField] int m_MaxSize;
        [FormerlySerializedAs("alignment")] [SerializeField] TextAnchor m_Alignment;
        [SerializeField] bool m_AlignByGeometry;
        [FormerlySerializedAs("richText")] [SerializeField] bool m_RichText;
        [SerializeField] HorizontalWrapMode m_HorizontalOverflow;
        [SerializeField] VerticalWrapMode m_VerticalOverflow;
        [SerializeField] float m_LineSpacing;
        public FontData();
        public static FontData CreateDefault();
        public Font font { get; set; }
        public int fontSize { get; set; }
        public FontStyle fontStyle { get; set; }
        public bool bestFit { get; set; }
        public int minSize { get; set; }
        public int maxSize { get; set; }
        public TextAnchor alignment { get; set; }
        public bool alignByGeometry { get; set; }
        public bool richText { get; set; }
        public HorizontalWrapMode horizontalOverflow { get; set; }
        public VerticalWrapMode verticalOverflow { get; set; }
        public float lineSpacing { get; set; }
        public void OnBeforeSerialize();
        public void OnAfterDeserialize();
        // The clamps of a record just read: size, then minimum, then maximum.
        void OnAfterLoad();
    }

    [ComponentMenuAttribute("UI/Text", 10)]
    public class Text : MaskableGraphic, ILayoutElement
    {
        [SerializeField] FontData m_FontData;
        [SerializeField] string m_Text;
        TextGenerator m_TextCache;
        TextGenerator m_TextCacheForLayout;
        bool m_DisableFontTextureRebuiltCallback;
        readonly UIVertex[] m_TempVerts;
        public Text();
        public TextGenerator generator { get; }
        public TextGenerator layoutGenerator { get; }
        public override Texture mainTexture { get; }
        public virtual string text { get; set; }
        public Font font { get; set; }
        public int fontSize { get; set; }
        public FontStyle fontStyle { get; set; }
        public bool richText { get; set; }
        public bool bestFit { get; set; }
        public int minSize { get; set; }
        public int maxSize { get; set; }
        public TextAnchor alignment { get; set; }
        public bool alignByGeometry { get; set; }
        public HorizontalWrapMode horizontalOverflow { get; set; }
        public VerticalWrapMode verticalOverflow { get; set; }
        public float lineSpacing { get; set; }
        public float pixelsPerUnit { get; }
        public void OnFontTextureChanged();
        public TextGenerationSettings GetGenerationSettings(Vector2 extents);
        public static Vector2 GetAnchorPivot(TextAnchor anchor);
        protected override void OnEnable();
        protected override void OnDisable();
        protected override void UpdateGeometry();
        protected override void OnPopulateMesh(VertexHelper toFill);
        public virtual void CalculateLayoutInputHorizontal();
        public virtual void CalculateLayoutInputVertical();
        public virtual float minWidth { get; }
        public virtual float preferredWidth { get; }
        public virtual float flexibleWidth { get; }
        public virtual float minHeight { get; }
        public virtual float preferredHeight { get; }
        public virtual float flexibleHeight { get; }
        public virtual int layoutPriority { get; }
    }

    // Font -> the enabled texts drawing with it; subscribed to the font-texture event exactly while
    // it holds a font.
    public static class FontUpdateTracker
    {
        static Dictionary<Font, List<Text>> m_Tracked;
        static FontUpdateTracker();
        public static void TrackText(Text t);
        public static void UntrackText(Text t);
        static void RebuildForFont(Font f);
    }
}
