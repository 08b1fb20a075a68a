// The base of every UI component: the engine's life-cycle and layout messages as overridable
// operations, and the active and destroyed tests the UI uses everywhere.
using System;
using PalvoEngine;

namespace PalvoEngine.UI
{
    public abstract class UIComponent : MonoBehaviour
    {
        protected UIComponent();
        protected virtual void Awake();
        protected virtual void OnEnable();
        protected virtual void Start();
        protected virtual void OnDisable();
        protected virtual void OnDestroy();
        public virtual bool IsActive();
        protected virtual void OnRectTransformDimensionsChange();
        protected virtual void OnBeforeTransformParentChanged();
        protected virtual void OnTransformParentChanged();
        protected virtual void OnDidApplyAnimationProperties();
        protected virtual void OnCanvasGroupChanged();
        protected virtual void OnCanvasHierarchyChanged();
        public bool IsDestroyed();
    }
}
