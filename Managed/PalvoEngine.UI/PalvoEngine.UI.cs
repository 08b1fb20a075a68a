// The UI widgets the application's scripts reach: an image draws its rectangle; a text keeps its
// string and draws nothing yet.
using System;
using PalvoEngine;

namespace PalvoEngine.UI
{
    public class Image : MaskableGraphic
    {
        public Image();
    }

    public class Text : MaskableGraphic
    {
        [SerializeField] string m_Text;
        public Text();
        public virtual string text { get; set; }
        protected override void OnPopulateMesh(VertexHelper toFill);
    }
}
