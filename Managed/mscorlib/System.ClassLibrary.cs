// The class library's native halves: runtime information, numbers, text, cultures, files, sockets
// and random numbers. Classes named after the runtime service they reach.
using System;

namespace System
{
    internal static class RuntimeInfo
    {
        internal extern static string GetDisplayName();
    }

    internal static class Activation
    {
        internal extern static object CreateObjectWithoutConstructor(Type type);
    }

    public static class Environment
    {
        internal extern static string GetLineSeparator();
        internal extern static int GetPlatformCode();
        internal extern static string GetOperatingSystemRelease();
        internal extern static string GetVariable(string name);
        internal extern static string GetHomeDirectory();
        internal extern static string GetMachineConfigurationPath();
        internal extern static string GetEmptyFolderPath(int folder);
        internal extern static bool QueryFalseFlag();
    }

    internal static class Collector
    {
        internal extern static void CancelFinalizer(object obj);
    }

    internal static class ByteBuffer
    {
        internal extern static int GetElementByteLength(Array array);
        internal extern static bool CopyElementBytes(Array src, int srcOffset, Array dest, int destOffset, int count);
    }

    public struct Decimal
    {
        uint flags;
        uint hi;
        ulong lo;
        internal extern static int AddValues(ref Decimal a, ref Decimal b);
        internal extern static int MultiplyValues(ref Decimal a, ref Decimal b);
        internal extern static int DivideValues(out Decimal result, ref Decimal a, ref Decimal b);
        internal extern static int CompareValues(ref Decimal a, ref Decimal b);
        internal extern static void TakeIntegerPart(ref Decimal a, int floor);
        internal extern static int ConvertToUnsigned64(ref Decimal a, out ulong result);
        internal extern static int ConvertToSigned64(ref Decimal a, out long result);
        internal extern static double ConvertToDouble(ref Decimal a);
        internal extern static int FromDigitString(out Decimal result, string digits, int integerDigits, bool negative);
        internal extern static int ScaleByPowerOfTen(ref Decimal a, int exponent);
    }

    internal static class MathFunctions
    {
        internal extern static double ArcCosine(double x);
        internal extern static double Cosine(double x);
        internal extern static double Sine(double x);
        internal extern static double Tangent(double x);
        internal extern static double SquareRoot(double x);
        internal extern static double RoundDown(double x);
        internal extern static double NaturalLog(double x);
        internal extern static double RaiseToPower(double x, double y);
        internal extern static double RoundHalfEven(double x);
    }

    internal static class NumberTables
    {
        internal extern static void GetTableAddresses(out IntPtr mantissas, out IntPtr exponents, out IntPtr lowerDigits,
            out IntPtr upperDigits, out IntPtr tens, out IntPtr twoDigits);
    }

    internal static class Base64
    {
        internal extern static byte[] DecodeText(string text, bool allowWhitespaceOnly);
    }

    // The platform's character set for the encoding classes.
    internal static class Text
    {
        internal extern static string GetPlatformCodePage(ref int codePage);
    }

    internal static class TimeZoneRules
    {
        internal extern static bool GetYearRules(int year, out long[] data, out string[] names);
    }

    internal static class ConstantAnswers
    {
        internal extern static bool FalseForPathA(string path);
        internal extern static bool FalseForPathB(string path);
        internal extern static bool FalseForPathC(string path);
        internal extern static bool FalseForPathD(string path);
        internal extern static bool FalseForPathE(string path);
        internal extern static bool FalseForObject(object obj);
        internal extern static object[] NullFrameList(int skip);
        internal extern static bool FalseFlag();
        internal extern static object NullToken();
        internal extern static string NullTokenName(object token);
    }
}

namespace System.Runtime.CompilerServices
{
    internal static class ArrayData
    {
        internal extern static void FillFromFieldData(Array array, RuntimeFieldHandle field);
    }

    internal static class StringLayout
    {
        internal extern static int GetFirstCharacterOffset();
    }
}

namespace System.Globalization
{
    internal static class Collation
    {
        internal extern static void CreateCollatorNoOp(object compareInfo, string culture);
        internal extern static void ReleaseCollatorNoOp(object compareInfo);
        internal extern static int CompareOrdinalRanges(object compareInfo, string str1, int offset1, int length1, string str2, int offset2, int length2, int options);
        internal extern static int FindOrdinal(object compareInfo, string source, int start, int count, string value, int options, bool forward);
        internal extern static void BuildSortKey(object compareInfo, SortKey key, string source, int options);
    }

    public class DateTimeFormatInfo
    {
        bool readOnly;
        string fullDateTimePattern;
        string longDatePattern;
        string shortDatePattern;
        string longTimePattern;
        string shortTimePattern;
        string yearMonthPattern;
        string monthDayPattern;
        string amDesignator;
        string pmDesignator;
        string[] dayNames;
        string[] abbreviatedDayNames;
        string[] monthNames;
        string[] abbreviatedMonthNames;
        int calendarWeekRule;
        int firstDayOfWeek;
        string dateSeparator;
        string timeSeparator;
        string[] allShortDatePatterns;
        string[] allLongDatePatterns;
        string[] allShortTimePatterns;
        string[] allLongTimePatterns;
        public DateTimeFormatInfo();
    }

    public class NumberFormatInfo
    {
        bool readOnly;
        string currencyDecimalSeparator;
        string currencyGroupSeparator;
        string percentDecimalSeparator;
        string percentGroupSeparator;
        string numberDecimalSeparator;
        string numberGroupSeparator;
        string currencySymbol;
        string percentSymbol;
        string nanSymbol;
        string perMilleSymbol;
        string negativeInfinitySymbol;
        string positiveInfinitySymbol;
        string negativeSign;
        string positiveSign;
        int currencyNegativePattern;
        int currencyPositivePattern;
        int percentNegativePattern;
        int percentPositivePattern;
        int numberNegativePattern;
        int currencyDecimalDigits;
        int percentDecimalDigits;
        int numberDecimalDigits;
        int[] currencyGroupSizes;
        int[] percentGroupSizes;
        int[] numberGroupSizes;
        public NumberFormatInfo();
    }
}

namespace System.IO
{
    // The status record the file calls fill.
    internal struct FileStatus
    {
        public string Name;
        public int Attributes;
        public long Length;
        public long CreationTime;
        public long LastAccessTime;
        public long LastWriteTime;
    }

    internal static class FileCalls
    {
        internal extern static char GetDirectorySeparator();
        internal extern static char GetAlternateSeparator();
        internal extern static char GetVolumeSeparator();
        internal extern static char GetPathListSeparator();
        internal extern static IntPtr GetInputConsoleHandle();
        internal extern static IntPtr GetOutputConsoleHandle();
        internal extern static IntPtr GetErrorConsoleHandle();
        internal extern static IntPtr OpenFile(string path, int mode, int access, int share, int options, out int error);
        internal extern static bool CloseFile(IntPtr handle, out int error);
        internal extern static int ReadIntoArray(IntPtr handle, byte[] dest, int offset, int count, out int error);
        internal extern static int WriteFromArray(IntPtr handle, byte[] src, int offset, int count, out int error);
        internal extern static long SeekFile(IntPtr handle, long offset, int origin, out int error);
        internal extern static long GetFileLength(IntPtr handle, out int error);
        internal extern static bool SetFileLength(IntPtr handle, long length, out int error);
        internal extern static int GetHandleKind(IntPtr handle, out int error);
        internal extern static int GetPathAttributes(string path, out int error);
        internal extern static bool GetPathStatus(string path, out FileStatus status, out int error);
        internal extern static bool DeleteFile(string path, out int error);
        internal extern static bool MakeDirectory(string path, out int error);
        internal extern static string GetWorkingDirectory(out int error);
        internal extern static string[] ListMatchingEntries(string path, string pattern, int attributes, int mask, out int error);
    }
}

namespace System.Net.Sockets
{
    // The socket transfers the thread pool runs for asynchronous requests.
    internal static class SocketCalls
    {
        internal extern static int ReceiveIntoArray(IntPtr socket, byte[] buffer, int offset, int count, int flags, out int error);
        internal extern static int SendFromArray(IntPtr socket, byte[] buffer, int offset, int count, int flags, out int error);
    }
}

namespace System.Security.Cryptography
{
    internal static class RandomSource
    {
        internal extern static bool OpenSource();
        internal extern static IntPtr CreateProvider(byte[] seed);
        internal extern static IntPtr FillBytes(IntPtr provider, byte[] data);
        internal extern static void ReleaseProvider(IntPtr provider);
    }
}

namespace System.Reflection.Emit
{
    public sealed class MethodBuilder
    {
        internal extern MethodInfo MakeGenericMethod(Type[] types);
    }

    public class ModuleBuilder
    {
        internal extern void RegisterToken(object obj, int token);
        internal extern int getToken(object obj);
    }

    public sealed class TypeBuilder
    {
        internal extern Type create_generic_class();
        internal extern Type create_runtime_class(TypeBuilder tb);
        internal extern bool get_IsGenericParameter();
        internal extern void setup_internal_class(TypeBuilder tb);
    }
}

namespace System.Runtime.Remoting.Activation
{
    internal static class ActivationServices
    {
        internal extern static void EnableProxyActivation(Type type, bool enable);
    }
}

namespace System.Runtime.Remoting.Proxies
{
    public class RealProxy
    {
        internal extern object InternalGetTransparentProxy(string className);
        internal extern Type InternalGetProxyType(object transparentProxy);
    }
}
