#pragma once
// Inline bodies of Object's comparisons, included at the end of the generated method prototypes:
// every "is it still there" test of a script passes here. They read two fields, raise nothing and
// call no managed method, so no stack trace misses their frame.

namespace palvo_objects
{
// Null equals a destroyed or never-bound object; two live references are equal by instance ID.
inline bool SameObject(const PalvoEngine_Object* lhs, const PalvoEngine_Object* rhs)
{
    if (!lhs && !rhs) return true;
    if (!rhs) return lhs->m_CachedPtr == 0;
    if (!lhs) return rhs->m_CachedPtr == 0;
    return lhs->m_InstanceID == rhs->m_InstanceID;
}
}

inline bool PalvoEngine_Object_CompareBaseObjects(PalvoEngine_Object* lhs, PalvoEngine_Object* rhs, const KovraMethodInfo*)
{
    return palvo_objects::SameObject(lhs, rhs);
}

inline bool PalvoEngine_Object_op_Equality(PalvoEngine_Object* x, PalvoEngine_Object* y, const KovraMethodInfo*)
{
    return palvo_objects::SameObject(x, y);
}

inline bool PalvoEngine_Object_op_Inequality(PalvoEngine_Object* x, PalvoEngine_Object* y, const KovraMethodInfo*)
{
    return !palvo_objects::SameObject(x, y);
}
