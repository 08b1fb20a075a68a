// Core types of mscorlib that the runtime uses from start-up on. Field order is a layout contract
// with the runtime wherever the runtime reads or writes a field directly.
[assembly: AssemblyVersion("2.0.0.0")]
// Fixed texts of the class library's bodies: the invariant culture's number symbols, the words of
// the text forms and the messages they raise with.
[assembly: StringLiteral("EmptyText", "")]
[assembly: StringLiteral("InvariantDecimalSeparator", ".")]
[assembly: StringLiteral("InvariantNegativeSign", "-")]
[assembly: StringLiteral("InvariantNaN", "NaN")]
[assembly: StringLiteral("InvariantPositiveInfinity", "Infinity")]
[assembly: StringLiteral("InvariantNegativeInfinity", "-Infinity")]
[assembly: StringLiteral("BooleanTrue", "True")]
[assembly: StringLiteral("BooleanFalse", "False")]
[assembly: StringLiteral("ExceptionMessageSeparator", ": ")]
[assembly: StringLiteral("ExceptionInnerSeparator", " ---> ")]
[assembly: StringLiteral("InvalidFormatString", "Invalid format string")]
[assembly: StringLiteral("FormatInputIncorrect", "Input string was not in a correct format.")]
[assembly: StringLiteral("FormatIndexOutOfRange", "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.")]
[assembly: StringLiteral("DelegatesSameType", "Delegates must be of the same type.")]
[assembly: StringLiteral("ParameterName", "name")]
[assembly: StringLiteral("ParameterInvokeAttr", "invokeAttr")]
[assembly: StringLiteral("InvokeOperationRequired", "Must specify binding flags describing the invoke operation required (BindingFlags.InvokeMethod).")]
[assembly: StringLiteral("NamedParametersUnsupported", "Named parameters are not supported.")]
[assembly: StringLiteral("MethodNotFoundStart", "Method '")]
[assembly: StringLiteral("MethodNotFoundEnd", "' not found.")]
[assembly: StringLiteral("MemberSeparator", ".")]
[assembly: StringLiteral("AmbiguousMatch", "Ambiguous match found.")]
[assembly: StringLiteral("TargetInvocation", "Exception has been thrown by the target of an invocation.")]
[assembly: StringLiteral("NoWidening", "Object type cannot be converted to target type.")]
// The invariant culture's date and time, for a process locale the runtime does not know.
[assembly: StringLiteral("InvariantShortDatePattern", "MM/dd/yyyy")]
[assembly: StringLiteral("InvariantLongTimePattern", "HH:mm:ss")]
[assembly: StringLiteral("InvariantDateSeparator", "/")]
[assembly: StringLiteral("InvariantTimeSeparator", ":")]
[assembly: StringLiteral("InvariantAMDesignator", "AM")]
[assembly: StringLiteral("InvariantPMDesignator", "PM")]
[assembly: StringLiteral("DateTimeSeparator", " ")]

namespace System
{
    public class Object
    {
        public Object();
        public virtual bool Equals(object obj);
        public virtual int GetHashCode();
        public virtual string ToString();
        ~Object();
        public extern Type GetType();
        internal extern Type GetTypeObject();
        internal extern int GetIdentityHash();
        internal extern object CopyShallow();
    }

    public abstract class ValueType
    {
        protected ValueType();
    }

    public abstract class Enum : ValueType
    {
        protected Enum();
        internal extern object GetBoxedValue();
        internal extern static Type GetUnderlyingType(Type enumType);
        internal extern static object FromIntegral(Type enumType, object value);
        internal extern int CompareValues(object other);
        internal extern int HashValue();
        internal extern static void ListNamesAndValues(Type enumType, out MonoEnumInfo info);
        public override string ToString();
    }

    public struct Void { }
    public struct Boolean { bool m_value; public override string ToString(); }
    public struct Char
    {
        char m_value;
        internal extern static void GetPropertyTableAddresses(out IntPtr category, out IntPtr numericIndex, out IntPtr numericValues,
            out IntPtr lowerLow, out IntPtr lowerHigh, out IntPtr upperLow, out IntPtr upperHigh);
        // Unicode general categories and simple case mappings of one UTF-16 unit.
        public static bool IsLetter(char c);
        public static bool IsUpper(char c);
        public static bool IsLower(char c);
        public static char ToUpper(char c);
        public static char ToLower(char c);
    }
    public struct SByte { sbyte m_value; }
    public struct Byte { byte m_value; public override string ToString(); }
    public struct Int16 { short m_value; }
    public struct UInt16 { ushort m_value; }
    public struct Int32
    {
        int m_value;
        public const int MaxValue = 2147483647;
        public const int MinValue = -2147483648;
        public override bool Equals(object obj);
        public override int GetHashCode();
        public override string ToString();
    }
    public struct UInt32 { uint m_value; public override string ToString(); }
    public struct Int64 { long m_value; public override string ToString(); }
    public struct UInt64 { ulong m_value; }
    // Equal when both are NaN; the hash is the raw bit pattern.
    public struct Single
    {
        float m_value;
        public override bool Equals(object obj);
        public override int GetHashCode();
        public override string ToString();
        public string ToString(string format);
    }
    public struct Double
    {
        double m_value;
        public override bool Equals(object obj);
        public override int GetHashCode();
        public override string ToString();
        public string ToString(string format);
        internal extern static bool ParseDigitText(IntPtr text, out double result);
    }
    public struct IntPtr { IntPtr m_value; public static readonly IntPtr Zero; }
    public struct UIntPtr { UIntPtr _pointer; }
    public struct TypedReference { RuntimeTypeHandle type; IntPtr value; IntPtr klass; }
    public struct RuntimeTypeHandle { IntPtr value; }
    public struct RuntimeMethodHandle { IntPtr value; }
    public struct RuntimeFieldHandle { IntPtr value; }
    public struct Nullable<T>
    {
        T value;
        bool has_value;
        public Nullable(T value);
        public bool HasValue { get; }
        public T Value { get; }
        public T GetValueOrDefault();
        public T GetValueOrDefault(T defaultValue);
    }

    // A string: the length in UTF-16 units, then the units (the runtime appends a zero unit).
    public sealed class String
    {
        int length;
        char start_char;
        public static readonly string Empty;
        public int Length { get; }
        public extern static string InternalAllocateStr(int length);
        internal extern static string AllocateZeroed(int length);
        internal extern string[] SplitAtSeparators(char[] separators, int count, int options);
        internal extern void RedirectToCreateString();
        public override bool Equals(object obj);
        public override int GetHashCode();
        public override string ToString();
        // Composite formatting: "{index[,alignment][:format]}", braces doubled to stand for themselves.
        public static string Format(string format, params object[] args);
        public static string Concat(string str0, string str1);
        // Each element's ToString (null as empty), joined.
        public static string Concat(params object[] args);
        // Both null, or the same units.
        public static bool operator ==(string a, string b);
        public static bool operator !=(string a, string b);
        public static bool IsNullOrEmpty(string value);
        // White space as the class library's Char.IsWhiteSpace knows it.
        public string Trim();
        public bool StartsWith(string value);
        public bool EndsWith(string value);
        public bool Contains(string value);
        public int IndexOf(string value);
        public int IndexOf(string value, int startIndex);
        public int LastIndexOf(string value);
        public string Substring(int startIndex);
        public string Substring(int startIndex, int length);
        public string Remove(int startIndex, int count);
        // An empty old value raises System.ArgumentException.
        public string Replace(string oldValue, string newValue);
        public string Replace(char oldChar, char newChar);
        // Empty pieces are kept.
        public string[] Split(params char[] separator);
    }

    // The generic list, collection and enumerable interfaces of one-dimensional arrays are bound to
    // the "InternalArray__" methods, instantiated with the array's element type.
    public abstract class Array
    {
        protected Array();
        public int Length { get; }
        internal int InternalArray__ICollection_get_Count();
        internal bool InternalArray__ICollection_get_IsReadOnly();
        internal void InternalArray__ICollection_Add<T>(T item);
        internal void InternalArray__ICollection_Clear();
        internal bool InternalArray__ICollection_Contains<T>(T item);
        internal void InternalArray__ICollection_CopyTo<T>(T[] array, int arrayIndex);
        internal bool InternalArray__ICollection_Remove<T>(T item);
        [ContextClass("Enumerator", typeof(InternalEnumerator<T>))]
        internal Collections.Generic.IEnumerator<T> InternalArray__IEnumerable_GetEnumerator<T>();
        internal T InternalArray__get_Item<T>(int index);
        internal void InternalArray__set_Item<T>(int index, T item);
        internal int InternalArray__IndexOf<T>(T item);
        internal void InternalArray__Insert<T>(int index, T item);
        internal void InternalArray__RemoveAt(int index);
        internal extern int GetRankOfArray();
        internal extern int GetDimensionLength(int dimension);
        internal extern int GetDimensionLowerBound(int dimension);
        internal extern object GetElementAtFlatIndex(int position);
        internal extern object GetElementAtIndices(int[] indices);
        internal extern void SetElementAtFlatIndex(object value, int position);
        internal extern void SetElementAtIndices(object value, int[] idxs);
        internal extern void ZeroElementRange(int index, int count);
        internal extern object CopyWholeArray();
        internal extern static Array CreateOfShape(Type elementType, int[] lengths, int[] lowerBounds);
        internal extern static bool CopyElementsByBytes(Array source, int sourceIndex, Array destination, int destinationIndex, int count);

        internal struct InternalEnumerator<T> : Collections.Generic.IEnumerator<T>
        {
            Array _array;
            int _index;
            internal InternalEnumerator(Array array);
            public T Current { get; }
            public bool MoveNext();
            public void Dispose();
            void Collections.Generic.IEnumerator<T>.Reset();
        }
    }

    public abstract class Delegate
    {
        // Written by the runtime when it makes a delegate.
        IntPtr method_ptr;
        IntPtr invoke_impl;
        object m_target;
        IntPtr method;
        IntPtr delegate_trampoline;
        IntPtr method_code;
        Reflection.MethodInfo method_info;
        Reflection.MethodInfo original_method_info;
        DelegateData data;
        protected Delegate(object target, string method);
        // Invocation lists: a combined delegate calls the list in order (the result is the last
        // call's); removing takes out the last occurrence of the other's list; an empty list is null.
        public static Delegate Combine(Delegate a, Delegate b);
        public static Delegate Remove(Delegate source, Delegate value);
        public virtual Delegate[] GetInvocationList();
        public object Target { get; }
        public Reflection.MethodInfo Method { get; }
        // A delegate of the type bound to the method, with the target as its receiver (null for a
        // static method); null arguments raise System.ArgumentNullException.
        public static Delegate CreateDelegate(Type type, object firstArgument, Reflection.MethodInfo method);
        public override bool Equals(object obj);
        public override int GetHashCode();
        internal extern static Delegate CreateForTarget(Type type, object target, Reflection.MethodInfo method);
        internal extern void SetInvokeEntry();
    }

    public abstract class MulticastDelegate : Delegate
    {
        // the delegate combined before this one: the invocation list runs back along these links
        MulticastDelegate prev;
        MulticastDelegate kpm_next;
        protected MulticastDelegate(object target, string method);
    }

    internal class DelegateData
    {
        Type target_type;
        string method_name;
        public DelegateData();
    }

    public delegate void AsyncCallback(IAsyncResult ar);
    public delegate void UnhandledExceptionEventHandler(object sender, UnhandledExceptionEventArgs e);
    public delegate void EventHandler(object sender, EventArgs e);
    public delegate void Action();
    public delegate void Action<T>(T obj);
    public delegate bool Predicate<T>(T obj);

    public interface IAsyncResult
    {
        object AsyncState { get; }
        bool IsCompleted { get; }
    }

    public interface IDisposable
    {
        void Dispose();
    }

    public class EventArgs
    {
        public EventArgs();
    }

    public class UnhandledExceptionEventArgs : EventArgs
    {
        object exception;
        bool m_isTerminating;
        public UnhandledExceptionEventArgs(object exception, bool isTerminating);
        public object ExceptionObject { get; }
    }

    public class Attribute
    {
        protected Attribute();
    }

    public sealed class ObsoleteAttribute : Attribute
    {
        string _message;
        bool _error;
        public ObsoleteAttribute();
        public ObsoleteAttribute(string message);
        public ObsoleteAttribute(string message, bool error);
        public string Message { get; }
        public bool IsError { get; }
    }

    public sealed class SerializableAttribute : Attribute
    {
        public SerializableAttribute();
    }

    public sealed class NonSerializedAttribute : Attribute
    {
        public NonSerializedAttribute();
    }

    public sealed class ParamArrayAttribute : Attribute
    {
        public ParamArrayAttribute();
    }

    public sealed class ThreadStaticAttribute : Attribute
    {
        public ThreadStaticAttribute();
    }

    public class MarshalByRefObject
    {
        // the base class's single reference field: AppDomain's record address follows it
        object _identity;
        protected MarshalByRefObject();
    }

    public sealed class AppDomain : MarshalByRefObject
    {
        IntPtr _mono_app_domain;
        static string _process_guid;
        [ThreadStatic] static object type_resolve_in_progress;
        object _evidence;
        object _granted;
        int _principalPolicy;
        public event UnhandledExceptionEventHandler UnhandledException;
        public event EventHandler DomainUnload;
        public static AppDomain CurrentDomain { get; }
        public string FriendlyName { get; }
        internal extern static AppDomain GetCurrentDomainObject();
        internal extern static AppDomain GetRootDomainObject();
        internal extern string GetDomainFriendlyName();
        internal extern static Runtime.Remoting.Contexts.Context GetThreadContext();
        internal extern static Runtime.Remoting.Contexts.Context GetThreadDefaultContext();
        internal extern Reflection.Assembly LoadAssemblyByName(string assemblyRef);
        internal extern static string InternalGetProcessGuid(string newguid);
        internal extern static Runtime.Remoting.Contexts.Context InternalSetContext(Runtime.Remoting.Contexts.Context context);
    }

    public sealed class AppDomainSetup
    {
        string application_base;
        string application_name;
        string cache_path;
        string configuration_file;
        string dynamic_base;
        string license_file;
        string private_bin_path;
        string private_bin_path_probe;
        string shadow_copy_directories;
        string shadow_copy_files;
        bool publisher_policy;
        bool path_changed;
        int loader_optimization;
        bool disallow_binding_redirects;
        bool disallow_code_downloads;
        public AppDomainSetup();
    }

    [Serializable]
    public abstract class Type : Reflection.MemberInfo
    {
        // the runtime's type record of this type object
        internal RuntimeTypeHandle _impl;
        public static readonly object Missing;
        protected Type();
        public abstract string Name { get; }
        public extern static Type internal_from_handle(IntPtr handle);
        internal extern bool SameTypeRecord(Type other);
        internal extern bool TestGenericType();
        internal extern bool TestGenericDefinition();
        internal extern Type GetGenericDefinitionOf();
        internal extern bool TestArrayType();
        internal extern bool TestInstance(object o);
        internal extern bool TestAssignable(Type other);
        internal extern bool TestSubclass(Type other, bool checkInterfaces);
        internal extern static Type FromTypeRecord(IntPtr handle);
        internal extern static Type FromTypeNameText(string typeName, bool throwOnError, bool ignoreCase);
        internal extern static int GetLibraryTypeCode(Type type);
        internal extern static Type BuildGenericInstance(Type definition, Type[] arguments);
        public string FullName { get; }
        public string Namespace { get; }
        public string AssemblyQualifiedName { get; }
        public Type BaseType { get; }
        public bool IsPrimitive { get; }
        public bool IsAssignableFrom(Type c);
        public bool IsInstanceOfType(object o);
        // A null result for a name naming nothing, unless throwOnError.
        public static Type GetType(string typeName, bool throwOnError);
        // The method of that name whose parameters take the types: exactly, or else (the default
        // binder, a null binder) the one whose parameters each accept the type given.
        public Reflection.MethodInfo GetMethod(string name, Reflection.BindingFlags bindingAttr, Reflection.Binder binder, Type[] types, Reflection.ParameterModifier[] modifiers);
        // The public instance constructor whose parameters are exactly the types, or null.
        public Reflection.ConstructorInfo GetConstructor(Type[] types);
        public Type MakeGenericType(params Type[] typeArguments);
        // The full name.
        public override string ToString();
        public static Reflection.Binder DefaultBinder { get; }
        public abstract object InvokeMember(string name, Reflection.BindingFlags invokeAttr, Reflection.Binder binder, object target, object[] args,
                                            Reflection.ParameterModifier[] modifiers, Globalization.CultureInfo culture, string[] namedParameters);
    }

    internal class MonoType : Type
    {
        MonoTypeInfo type_info;
        internal MonoType();
        public override string Name { get; }
        internal extern string GetTypeName();
        internal extern string GetTypeNamespace();
        internal extern string FormatTypeName(bool fullName, bool assemblyQualified);
        internal extern Type GetParentType();
        internal extern Type GetEnclosingType();
        internal extern Reflection.Assembly GetOwningAssembly();
        internal extern Reflection.Module GetOwningModule();
        internal extern int GetTypeAttributes();
        internal extern Type GetElementTypeOf();
        internal extern bool TestByReference();
        internal extern bool TestPointer();
        internal extern bool TestPrimitive();
        internal extern Type[] ListGenericArguments();
        internal extern Reflection.FieldInfo FindFieldByName(string name, int bindingFlags);
        internal extern Reflection.FieldInfo[] ListFields(int bindingFlags, Type reflectedType);
        internal extern Reflection.ConstructorInfo[] ListConstructors(int bindingFlags, Type reflectedType);
        internal extern Reflection.MethodInfo[] ListMethods(string name, int bindingFlags, bool ignoreCase, Type reflectedType);
        internal extern Reflection.PropertyInfo[] ListProperties(string name, int bindingFlags, bool ignoreCase, Type reflectedType);
        internal extern Reflection.EventInfo FindEventByName(string name, int bindingFlags);
        internal extern Type[] ListInterfaces();
        public override object InvokeMember(string name, Reflection.BindingFlags invokeAttr, Reflection.Binder binder, object target, object[] args,
                                            Reflection.ParameterModifier[] modifiers, Globalization.CultureInfo culture, string[] namedParameters);
    }

    internal class MonoTypeInfo
    {
        public string full_name;
        public Reflection.ConstructorInfo default_ctor;
        public MonoTypeInfo();
    }

    internal class MonoAsyncCall
    {
        object msg;
        IntPtr cb_method;
        object cb_target;
        object state;
        object res;
        object out_args;
        public MonoAsyncCall();
    }

    internal struct MonoEnumInfo
    {
        Type utype;
        Array values;
        string[] names;
        object name_hash;
    }

    public sealed class Version
    {
        int _Major;
        int _Minor;
        int _Build;
        int _Revision;
        public Version(int major, int minor, int build, int revision);
    }

    // Value equality and hashing of boxed values, the fields the runtime cannot compare handed back.
    internal static class BoxedValue
    {
        internal extern static bool CompareFields(object self, object that, out object[] fields);
        internal extern static int HashFields(object self, out object[] fields);
    }

    // The custom-attribute reader's native half.
    internal static class CustomAttributes
    {
        internal extern static object[] CreateAttributeObjects(object member, Type attributeType);
        internal extern static bool TestDefined(object member, Type attributeType);
        internal extern static Reflection.CustomAttributeData[] CreateAttributeData(object member);
    }

    public sealed class DBNull
    {
        public static readonly DBNull Value;
        DBNull();
        static DBNull();
    }

    public class Exception
    {
        // Written by the runtime: the stack-trace method array, the inner exception, the message.
        IntPtr[] trace_ips;
        Exception inner_exception;
        internal string message;
        string help_link;
        string class_name;
        string stack_trace;
        string _remoteStackTraceString;
        int remote_stack_index;
        internal int hresult;
        string source;
        object _data;
        public Exception();
        public Exception(string message);
        public Exception(string message, Exception innerException);
        protected Exception(Runtime.Serialization.SerializationInfo info, Runtime.Serialization.StreamingContext context);
        public virtual string Message { get; }
        public Exception InnerException { get; }
        public int HResult { get; protected set; }
        // One line per frame, innermost first: "  at Namespace.Type.Method (Parameter.Types) [0x00000]
        // in <unknown file>:0", internal calls and delegate invocations marked as wrappers; null
        // before the exception was raised.
        public virtual string StackTrace { get; }
        public override string ToString();
    }

    public static class Math
    {
        public static double Sqrt(double d);
        public static double Sin(double a);
        public static double Cos(double d);
        public static double Acos(double d);
        public static double Pow(double x, double y);
        public static double Log(double d);
        public static double Log(double a, double newBase);
        public static double Floor(double d);
        public static double Ceiling(double a);
        // Halves go to the even neighbour.
        public static double Round(double a);
        public static int Max(int val1, int val2);
    }

    public class SystemException : Exception
    {
        public SystemException();
        public SystemException(string message);
        public SystemException(string message, Exception innerException);
        protected SystemException(Runtime.Serialization.SerializationInfo info, Runtime.Serialization.StreamingContext context);
    }

    public class ArgumentException : SystemException
    {
        // the first field after those of Exception: the runtime writes the parameter name here
        string param_name;
        public ArgumentException();
        public ArgumentException(string message, string paramName);
        public virtual string ParamName { get; }
    }

    public class ArgumentNullException : ArgumentException
    {
        public ArgumentNullException();
        public ArgumentNullException(string paramName);
    }

    public class ArgumentOutOfRangeException : ArgumentException
    {
        public ArgumentOutOfRangeException();
        public ArgumentOutOfRangeException(string paramName, string message);
    }

    public class ArithmeticException : SystemException
    {
        public ArithmeticException();
        public ArithmeticException(string message);
    }

    public class OverflowException : ArithmeticException
    {
        public OverflowException();
        public OverflowException(string message);
    }

    public class DivideByZeroException : ArithmeticException
    {
        public DivideByZeroException();
    }

    public class NullReferenceException : SystemException { public NullReferenceException(); public NullReferenceException(string message); }
    public class IndexOutOfRangeException : SystemException { public IndexOutOfRangeException(); public IndexOutOfRangeException(string message); }
    public class InvalidCastException : SystemException { public InvalidCastException(); public InvalidCastException(string message); }
    public class ArrayTypeMismatchException : SystemException { public ArrayTypeMismatchException(); }
    public class OutOfMemoryException : SystemException { public OutOfMemoryException(); }
    public class NotSupportedException : SystemException { public NotSupportedException(); public NotSupportedException(string message); }
    public class NotImplementedException : SystemException { public NotImplementedException(); }
    public class InvalidOperationException : SystemException { public InvalidOperationException(); public InvalidOperationException(string message); }
    public class FormatException : SystemException { public FormatException(); public FormatException(string message); }
    public class ExecutionEngineException : SystemException { public ExecutionEngineException(); public ExecutionEngineException(string message); }
    public class TypeLoadException : SystemException { public TypeLoadException(); }
    public class MemberAccessException : SystemException { public MemberAccessException(); }
    public class MissingMemberException : MemberAccessException { public MissingMemberException(); }
    public class MissingMethodException : MissingMemberException { public MissingMethodException(); public MissingMethodException(string message); }
    public class EntryPointNotFoundException : TypeLoadException { public EntryPointNotFoundException(); public EntryPointNotFoundException(string message); }
    public class DllNotFoundException : TypeLoadException { public DllNotFoundException(); public DllNotFoundException(string message); }

    public sealed class TypeInitializationException : SystemException
    {
        string type_name;
        public TypeInitializationException(string fullTypeName, Exception innerException);
    }
}

namespace System.Runtime.Serialization
{
    // What the serialization constructors receive; nothing here serializes.
    public sealed class SerializationInfo
    {
        Type m_type;
        public SerializationInfo(Type type);
    }

    public struct StreamingContext
    {
        object m_additionalContext;
        int m_state;
    }
}
