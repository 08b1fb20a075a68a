#pragma once
// The runtime's records under the names the engine uses for them. Declarations only, so engine
// headers may include this without linking the runtime.
struct KovraClass;
struct KovraMethodInfo;
struct KovraFieldInfo;
struct KovraType;
struct KovraImageRecord;
struct KovraObject;
struct KovraString;
struct KovraArray;
struct KovraDomainRecord;

typedef KovraClass ScriptingClass;
typedef KovraMethodInfo ScriptingMethod;
typedef KovraFieldInfo ScriptingField;
typedef KovraType ScriptingType;
typedef KovraImageRecord ScriptingImage;
typedef KovraObject ScriptingObject;
typedef KovraString ScriptingString;
typedef KovraArray ScriptingArray;
typedef KovraDomainRecord ScriptingDomain;
