// The drop-down: one chosen option of a list shown in a caption, and the template its list is
// cloned from, checked once before the first opening.
using System;
using System.Collections;
using System.Collections.Generic;
using PalvoEngine;
using PalvoEngine.Events;

[assembly: GenericInstance(typeof(List<PalvoEngine.UI.Dropdown.OptionData>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.UI.DropdownItem>))]
[assembly: GenericInstance(typeof(List<string>))]
[assembly: StringLiteral("DropdownNoTemplate", "The drop-down has no template assigned.")]
[assembly: StringLiteral("DropdownNoItem", "The drop-down's template has no item: no Toggle below the template.")]
[assembly: StringLiteral("DropdownItemParent", "The parent of the drop-down template's item is not a RectTransform.")]
[assembly: StringLiteral("DropdownItemText", "The drop-down's item text is not inside the template's item.")]
[assembly: StringLiteral("DropdownItemImage", "The drop-down's item image is not inside the template's item.")]
[assembly: StringLiteral("DropdownListName", "Dropdown List")]
[assembly: StringLiteral("DropdownBlockerName", "Blocker")]
[assembly: StringLiteral("DropdownItemFormat", "Item {0}{1}")]
[assembly: StringLiteral("DropdownItemSeparator", ": ")]

namespace PalvoEngine.UI
{
    public class DropdownItem : MonoBehaviour, IPointerEnterReceiver, ICancelReceiver, IEventReceiver
    {
        [SerializeField] Text m_Text;
        [SerializeField] Image m_Image;
        [SerializeField] RectTransform m_RectTransform;
        [SerializeField] Toggle m_Toggle;
        public DropdownItem();
        public Text text { get; set; }
        public Image image { get; set; }
        public RectTransform rectTransform { get; set; }
        public Toggle toggle { get; set; }
        public virtual void OnPointerEnter(PointerEventInfo eventData);
        public virtual void OnCancel(EventInfo eventData);
    }

    [ComponentMenuAttribute("UI/Dropdown", 35)]
    [RequiredComponentsAttribute(typeof(RectTransform))]
    public class Dropdown : Selectable, IPointerClickReceiver, ISubmitReceiver, ICancelReceiver
    {
        [Serializable]
        public class OptionData
        {
            [SerializeField] string m_Text;
            [SerializeField] Sprite m_Image;
            public OptionData();
            public OptionData(string text);
            public OptionData(Sprite image);
            public OptionData(string text, Sprite image);
            public string text { get; set; }
            public Sprite image { get; set; }
        }

        [Serializable]
        public class OptionDataList
        {
            [SerializeField] List<OptionData> m_Options;
            public OptionDataList();
            public List<OptionData> options { get; set; }
        }

        [Serializable]
        public class DropdownEvent : SerializedEvent<int>
        {
            public DropdownEvent();
        }

        // An item toggle's value-changed listener, bound to its item.
        sealed class ItemSelection
        {
            internal Dropdown owner;
            internal DropdownItem item;
            public ItemSelection();
            public void OnValueChanged(bool on);
        }

        // Destroys the closed list once the fade-out has had its real time.
        sealed class DelayedDestroy : IEnumerator
        {
            internal Dropdown owner;
            internal float delay;
            internal float endTime;
            internal int state;
            internal object current;
            public DelayedDestroy();
            public bool MoveNext();
            public object Current { get; }
            public void Reset();
        }

        [SerializeField] RectTransform m_Template;
        [SerializeField] Text m_CaptionText;
        [SerializeField] Image m_CaptionImage;
        [SerializeField] Text m_ItemText;
        [SerializeField] Image m_ItemImage;
        [SerializeField] int m_Value;
        [SerializeField] OptionDataList m_Options;
        [SerializeField] DropdownEvent m_OnValueChanged;
        GameObject m_Dropdown;
        GameObject m_Blocker;
        List<DropdownItem> m_Items;
        TweenRunner<FloatTween> m_AlphaTweenRunner;
        bool validTemplate;
        static OptionData s_NoOptionData;

        static Dropdown();
        protected Dropdown();
        public RectTransform template { get; set; }
        public Text captionText { get; set; }
        public Image captionImage { get; set; }
        public Text itemText { get; set; }
        public Image itemImage { get; set; }
        public List<OptionData> options { get; set; }
        public DropdownEvent onValueChanged { get; set; }
        public int value { get; set; }
        protected override void Awake();
        public void RefreshShownValue();
        public void AddOptions(List<OptionData> options);
        public void AddOptions(List<string> options);
        public void ClearOptions();
        void SetupTemplate();
        public virtual void OnPointerClick(PointerEventInfo eventData);
        public virtual void OnSubmit(EventInfo eventData);
        public virtual void OnCancel(EventInfo eventData);
        public void Show();
        protected virtual GameObject CreateBlocker(Canvas rootCanvas);
        protected virtual void DestroyBlocker(GameObject blocker);
        protected virtual GameObject CreateDropdownList(GameObject template);
        protected virtual void DestroyDropdownList(GameObject dropdownList);
        protected virtual DropdownItem CreateItem(DropdownItem itemTemplate);
        protected virtual void DestroyItem(DropdownItem item);
        DropdownItem AddItem(OptionData data, DropdownItem itemTemplate, List<DropdownItem> items);
        void AlphaFadeList(float duration, float alpha);
        void AlphaFadeList(float duration, float start, float end);
        void SetAlpha(float alpha);
        public void Hide();
        IEnumerator DelayedDestroyDropdownList(float delay);
        void OnSelectItem(Toggle toggle);
    }
}
