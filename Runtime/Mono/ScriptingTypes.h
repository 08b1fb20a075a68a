#pragma once
// The runtime's records under the names the engine uses for them.
struct KovraClass;
struct KovraMethodInfo;
struct KovraFieldInfo;
struct KovraType;
struct KovraImageRecord;
struct KovraObject;
struct KovraString;
struct KovraArray;

typedef KovraClass ScriptingClass;
typedef KovraMethodInfo ScriptingMethod;
typedef KovraFieldInfo ScriptingField;
typedef KovraType ScriptingType;
typedef KovraImageRecord ScriptingImage;
typedef KovraString ScriptingString;
typedef KovraArray ScriptingArray;
