// Attributes scripts and the engine's own classes carry: the ones the host looks up by name, and the
// ones that only describe members for tools and readers (their constructors store, nothing else).
using System;
namespace PalvoEngine
{
    public sealed class DisallowMultipleInclusionAttribute : System.Attribute { public DisallowMultipleInclusionAttribute(); }
    public sealed class EditModeScriptAttribute : System.Attribute { public EditModeScriptAttribute(); }
    public sealed class ComponentMenuAttribute : System.Attribute
    {
        string m_AddComponentMenu;
        int m_Ordering;
        public ComponentMenuAttribute(string menuName);
        public ComponentMenuAttribute(string menuName, int order);
        public string componentMenu { get; }
        public int componentOrder { get; }
    }
    public class GUITargetAttribute : System.Attribute
    {
        internal int displayMask;
        public GUITargetAttribute(int displayMask);
        static int GetGUITargetAttrValue(Type klass, string methodName);
    }
    public sealed class NativeCallMarkerAttribute : System.Attribute { public NativeCallMarkerAttribute(); }
    public sealed class OneValueMarkerAttribute : System.Attribute
    {
        public int value;
        public OneValueMarkerAttribute();
    }
    public sealed class KitFieldMarkerAttribute : System.Attribute { public KitFieldMarkerAttribute(); }
    public sealed class HideInInspector : System.Attribute { public HideInInspector(); }
    // On a script's OnRenderImage: the filter runs after the opaque geometry, and it turns an HDR
    // chain into a low-dynamic-range one.
    public sealed class ImageEffectOpaque : System.Attribute { public ImageEffectOpaque(); }
    public sealed class ImageEffectTransformsToLDR : System.Attribute { public ImageEffectTransformsToLDR(); }

    public class InspectorPropertyAttribute : System.Attribute { protected InspectorPropertyAttribute(); }
    public class InspectorTooltipAttribute : InspectorPropertyAttribute
    {
        public readonly string tooltip;
        public InspectorTooltipAttribute(string tooltip);
    }
    public class InspectorSpaceAttribute : InspectorPropertyAttribute
    {
        public readonly float height;
        public InspectorSpaceAttribute();
        public InspectorSpaceAttribute(float height);
    }
    public class InspectorRangeAttribute : InspectorPropertyAttribute
    {
        public readonly float min;
        public readonly float max;
        public InspectorRangeAttribute(float min, float max);
    }
    public class InspectorTextAreaAttribute : InspectorPropertyAttribute
    {
        public readonly int minLines;
        public readonly int maxLines;
        public InspectorTextAreaAttribute(int minLines, int maxLines);
    }
    public sealed class SelectionRootAttribute : System.Attribute { public SelectionRootAttribute(); }
    public sealed class ParameterDefaultValueAttribute : System.Attribute
    {
        object DefaultValue;
        public ParameterDefaultValueAttribute(string value);
        public object Value { get; }
        public override bool Equals(object obj);
        public override int GetHashCode();
    }
    public sealed class ExcludeFromDocumentationAttribute : System.Attribute { public ExcludeFromDocumentationAttribute(); }
    public enum TypeInferenceRules { TypeReferencedByFirstArgument = 0, TypeReferencedBySecondArgument = 1, ArrayOfTypeReferencedByFirstArgument = 2, TypeOfFirstArgument = 3 }
    // The immediate-mode GUI's stack of layout groups: a plain stack of the default capacity.
    public class LayoutStack : System.Collections.Stack { public LayoutStack(); }
    public sealed class TypeInferenceRuleAttribute : System.Attribute
    {
        string _rule;
        public TypeInferenceRuleAttribute(TypeInferenceRules rule);
        public TypeInferenceRuleAttribute(string rule);
        public override string ToString();
    }
}
