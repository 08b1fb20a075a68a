// The UI system's widgets as far as the application's scripts reach them: a graphic's colour and a
// text widget's string. Nothing draws them yet.
using System;
using PalvoEngine;

namespace PalvoEngine.UI
{
    public class Graphic : MonoBehaviour
    {
        [SerializeField] Color m_Color;
        public Graphic();
        // Setting the colour it already has does nothing; any other colour is stored.
        public virtual Color color { get; set; }
    }

    public class Image : Graphic
    {
        public Image();
    }

    public class Text : Graphic
    {
        [SerializeField] string m_Text;
        public Text();
        public virtual string text { get; set; }
    }
}
