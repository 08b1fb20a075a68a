namespace System.Reflection
{
    public abstract class MemberInfo
    {
        protected MemberInfo();
    }

    public abstract class MethodBase : MemberInfo
    {
        protected MethodBase();
        public string Name { get; }
        public Type DeclaringType { get; }
        public abstract ParameterInfo[] GetParameters();
    }

    public abstract class MethodInfo : MethodBase
    {
        protected MethodInfo();
        public abstract object Invoke(object obj, BindingFlags invokeAttr, Binder binder, object[] parameters, Globalization.CultureInfo culture);
    }

    // The lookup and invocation flags the class library's reflection reads.
    public enum BindingFlags
    {
        Default = 0, IgnoreCase = 1, DeclaredOnly = 2, Instance = 4, Static = 8, Public = 16, NonPublic = 32, FlattenHierarchy = 64,
        InvokeMethod = 256, CreateInstance = 512, GetField = 1024, SetField = 2048, GetProperty = 4096, SetProperty = 8192,
        PutDispProperty = 16384, PutRefDispProperty = 32768, ExactBinding = 65536, SuppressChangeType = 131072, OptionalParamBinding = 262144,
        IgnoreReturn = 16777216
    }

    public struct ParameterModifier { bool[] _byRef; }

    // Picks one of several methods for an argument list and converts an argument to a parameter's type.
    public abstract class Binder
    {
        protected Binder();
        public abstract MethodBase BindToMethod(BindingFlags bindingAttr, MethodBase[] match, ref object[] args, ParameterModifier[] modifiers,
                                                Globalization.CultureInfo culture, string[] names, out object state);
        public abstract object ChangeType(object value, Type type, Globalization.CultureInfo culture);
    }

    // Type.DefaultBinder: a method whose parameters take the arguments as they are wins over one that
    // needs a primitive widened; among equals the one with the most specific parameter types.
    internal sealed class DefaultBinder : Binder
    {
        static DefaultBinder s_Instance;
        internal DefaultBinder();
        internal static DefaultBinder Instance { get; }
        public override MethodBase BindToMethod(BindingFlags bindingAttr, MethodBase[] match, ref object[] args, ParameterModifier[] modifiers,
                                                Globalization.CultureInfo culture, string[] names, out object state);
        public override object ChangeType(object value, Type type, Globalization.CultureInfo culture);
    }

    public class TargetInvocationException : Exception
    {
        public TargetInvocationException(Exception inner);
    }

    public class AmbiguousMatchException : SystemException
    {
        public AmbiguousMatchException();
        public AmbiguousMatchException(string message);
    }

    public abstract class ConstructorInfo : MethodBase
    {
        protected ConstructorInfo();
        // A new object of the declaring type made by this constructor; what it raises passes on.
        public object Invoke(object[] parameters);
    }

    public abstract class FieldInfo : MemberInfo
    {
        protected FieldInfo();
    }

    public abstract class PropertyInfo : MemberInfo
    {
        protected PropertyInfo();
    }

    public abstract class EventInfo : MemberInfo
    {
        protected EventInfo();
    }

    internal sealed class MonoEventInfo
    {
        public Type declaring_type;
        public Type reflected_type;
        public string name;
        public MethodInfo add_method;
        public MethodInfo remove_method;
        public MethodInfo raise_method;
        public int attrs;
        public MethodInfo[] other_methods;
        public MonoEventInfo();
        internal extern static void DescribeEvent(MonoEvent ev, MonoEventInfo info);
    }

    internal sealed class MonoEvent : EventInfo
    {
        internal Type reflected;
        internal IntPtr handle;
        internal MonoEvent();
    }

    internal class MonoProperty : PropertyInfo
    {
        internal IntPtr klass;
        internal IntPtr prop;
        internal MonoProperty();
    }

    internal class MonoCMethod : ConstructorInfo
    {
        internal IntPtr mhandle;
        string name;
        Type reftype;
        internal MonoCMethod();
        public override ParameterInfo[] GetParameters();
    }

    internal class MonoGenericMethod : MonoMethod
    {
        internal MonoGenericMethod();
        internal extern Type get_ReflectedType();
    }

    internal class MonoGenericCMethod : MonoCMethod
    {
        internal MonoGenericCMethod();
        internal extern Type get_ReflectedType();
    }

    public class TargetException : Exception
    {
        public TargetException();
        public TargetException(string message);
    }

    public sealed class Missing
    {
        public static readonly Missing Value;
        Missing();
        static Missing();
    }

    internal class MonoField : FieldInfo
    {
        internal IntPtr klass;
        internal RuntimeFieldHandle fhandle;
        string name;
        Type type;
        int attrs;
        internal MonoField();
        internal extern static FieldInfo FromFieldRecord(IntPtr field, IntPtr type);
        internal extern Type GetOwnerType(bool declaring);
        internal extern int GetDataOffset();
        internal extern object ReadValue(object obj);
        internal extern void WriteValue(object obj, object value);
    }

    internal class MonoMethod : MethodInfo
    {
        internal IntPtr mhandle;
        string name;
        Type reftype;
        internal MonoMethod();
        internal extern static MethodBase FromMethodRecord(IntPtr method, IntPtr type);
        internal extern static object QueryNull(object unused);
        internal extern string GetMethodName();
        internal extern MethodInfo GetBaseDefinition();
        internal extern bool TestGenericMethod();
        internal extern bool TestGenericMethodDefinition();
        internal extern Type[] ListGenericArguments();
        internal extern static object MakeEmptyImportAttribute(IntPtr method);
        internal extern object InvokeReflected(object target, object[] arguments, out Exception exception);
        internal extern MethodInfo BuildGenericMethod(Type[] arguments);
        internal extern static void DescribeMethod(IntPtr method, out MonoMethodInfo info);
        internal extern static ParameterInfo[] ListParameters(IntPtr method, MemberInfo member);
        public override ParameterInfo[] GetParameters();
        public override object Invoke(object obj, BindingFlags invokeAttr, Binder binder, object[] parameters, Globalization.CultureInfo culture);
    }

    internal struct MonoMethodInfo
    {
        Type parent;
        Type ret;
        int attrs;
        int iattrs;
        int callconv;
    }

    internal struct MonoPropertyInfo
    {
        public Type parent;
        public string name;
        public MethodInfo get_method;
        public MethodInfo set_method;
        public int attrs;
        internal extern static Type[] GetTypeModifiers(PropertyInfo property, bool optional);
        internal extern static void DescribeProperty(MonoProperty property, out MonoPropertyInfo info, int request);
    }

    public class ParameterInfo
    {
        protected Type ClassImpl;
        protected object DefaultValueImpl;
        protected MemberInfo MemberImpl;
        protected string NameImpl;
        protected int PositionImpl;
        protected int AttrsImpl;
        object marshalAs;
        protected ParameterInfo();
        public Type ParameterType { get; }
    }

    public class Module
    {
        IntPtr _impl;
        Assembly assembly;
        string fqname;
        string name;
        string scopename;
        bool is_resource;
        int token;
        internal Module();
    }

    public class Assembly
    {
        IntPtr _mono_assembly;
        object resolve_event_holder;
        object _evidence;
        object _minimum;
        object _optional;
        object _refuse;
        object _granted;
        object _denied;
        bool fromByteArray;
        string assemblyName;
        internal Assembly();
        internal extern string GetDisplayName();
        internal extern string GetShortName();
        internal extern static string GetEmptyLocation();
        internal extern static Assembly GetCallerAssembly();
        internal extern Type FindTypeByName(Module module, string name, bool throwOnError, bool ignoreCase);
        internal extern void FillNameObject(AssemblyName name);
        internal extern Type[] ListTypes();
        internal extern IntPtr FindResourceData(string name, out int size, out Module module);
        internal extern bool QueryFalseFlag();
        internal extern static object QueryNull();
    }

    public sealed class AssemblyName
    {
        string name;
        string codebase;
        int major;
        int minor;
        int build;
        int revision;
        Globalization.CultureInfo cultureinfo;
        int flags;
        int hashalg;
        object keypair;
        byte[] publicKey;
        byte[] keyToken;
        int versioncompat;
        Version version;
        int processor_architecture;
        public AssemblyName();
    }

    public sealed class Pointer
    {
        IntPtr data;
        Type type;
        internal Pointer();
    }

    public class CustomAttributeData
    {
        ConstructorInfo ctorInfo;
        object ctorArgs;
        object namedArgs;
        internal CustomAttributeData();
        internal CustomAttributeData(ConstructorInfo ctorInfo, object ctorArgs, object namedArgs);
    }
}

namespace System.Reflection.Emit
{
    public sealed class UnmanagedMarshal
    {
        int count;
        int t;
        int tbase;
        string guid;
        string mcookie;
        string marshaltype;
        Type marshaltyperef;
        int param_num;
        bool has_size;
        internal UnmanagedMarshal();
    }
}
