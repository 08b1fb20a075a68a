// The UI widgets the application's scripts reach: an image draws its rectangle; a text keeps its
// string and draws nothing yet.
using System;
using PalvoEngine;

namespace PalvoEngine.UI
{
    public class Image : Graphic
    {
        public Image();
    }

    public class Text : Graphic
    {
        [SerializeField] string m_Text;
        public Text();
        public virtual string text { get; set; }
        protected override void OnPopulateMesh(VertexHelper toFill);
    }
}
