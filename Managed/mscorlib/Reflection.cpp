// Hand-written translated code of mscorlib's reflection objects and value markers.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

using namespace kovra::vm::translated;

void System_Reflection_MonoEvent__ctor(System_Reflection_MonoEvent*, const KovraMethodInfo*) {}
void System_Reflection_MonoProperty__ctor(System_Reflection_MonoProperty*, const KovraMethodInfo*) {}
void System_Reflection_MonoCMethod__ctor(System_Reflection_MonoCMethod*, const KovraMethodInfo*) {}
void System_Reflection_MonoGenericMethod__ctor(System_Reflection_MonoGenericMethod*, const KovraMethodInfo*) {}
void System_Reflection_MonoGenericCMethod__ctor(System_Reflection_MonoGenericCMethod*, const KovraMethodInfo*) {}

void System_DBNull__ctor(System_DBNull*, const KovraMethodInfo*) {}

void System_DBNull__cctor(const KovraMethodInfo*)
{
    KovraClass* klass = ClassOf(kovra::ids::kType_System_DBNull);
    auto* value = As<System_DBNull>(NewObjectOfClass(klass));
    System_DBNull__ctor(value, MethodOf(kovra::ids::kMethod_System_DBNull__ctor));
    static_cast<System_DBNull_StaticFields*>(klass->staticFields)->Value = value;
}

void System_Reflection_Missing__ctor(System_Reflection_Missing*, const KovraMethodInfo*) {}

void System_Reflection_Missing__cctor(const KovraMethodInfo*)
{
    KovraClass* klass = ClassOf(kovra::ids::kType_System_Reflection_Missing);
    auto* value = As<System_Reflection_Missing>(NewObjectOfClass(klass));
    System_Reflection_Missing__ctor(value, MethodOf(kovra::ids::kMethod_System_Reflection_Missing__ctor));
    static_cast<System_Reflection_Missing_StaticFields*>(klass->staticFields)->Value = value;
}

void System_Reflection_TargetException__ctor_0(System_Reflection_TargetException* __this, const KovraMethodInfo*)
{
    System_Exception__ctor_0(__this, MethodOf(kovra::ids::kMethod_System_Exception__ctor_0));
}

void System_Reflection_TargetException__ctor_String(System_Reflection_TargetException* __this, System_String* message, const KovraMethodInfo*)
{
    System_Exception__ctor_String(__this, message, MethodOf(kovra::ids::kMethod_System_Exception__ctor_String));
}

void System_Reflection_CustomAttributeData__ctor_ConstructorInfo_Object_Object(System_Reflection_CustomAttributeData* __this,
                                                                                System_Reflection_ConstructorInfo* ctorInfo,
                                                                                System_Object* ctorArgs, System_Object* namedArgs,
                                                                                const KovraMethodInfo*)
{
    __this->ctorInfo = ctorInfo;
    __this->ctorArgs = ctorArgs;
    __this->namedArgs = namedArgs;
}
