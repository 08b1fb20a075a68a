// Native memory, structure marshalling, GC handles and construction without a constructor.
namespace System.Runtime.InteropServices
{
    internal static class Marshalling
    {
        internal extern static IntPtr AllocateNative(int size);
        internal extern static void FreeNative(IntPtr pointer);
        internal extern static void CopyNativeToArray(IntPtr source, int startIndex, Array destination, int count);
        internal extern static void CopyArrayToNative(Array source, int startIndex, IntPtr destination, int count);
        internal extern static byte ReadNativeByte(IntPtr pointer, int offset);
        internal extern static int ReadNativeInt32(IntPtr pointer, int offset);
        internal extern static void WriteNativeByte(IntPtr pointer, int offset, byte value);
        internal extern static string StringFromUtf8(IntPtr pointer);
        internal extern static string StringFromUtf16(IntPtr pointer);
        internal extern static IntPtr StringToNativeUtf16(string text);
        internal extern static int GetNativeSize(Type t);
        internal extern static object StructureFromNative(IntPtr pointer, Type structureType);
        internal extern static void StructureToNative(object structure, IntPtr pointer, bool deleteOld);
    }

    internal static class HandleCalls
    {
        internal extern static int AllocateOrRetarget(object target, int handle, int handleType);
        internal extern static object GetHandleTarget(int handle);
        internal extern static void ReleaseHandle(int handle);
        internal extern static IntPtr GetPinnedDataAddress(int handle);
    }
}

namespace System.Runtime.Remoting
{
    public static class RemotingServices
    {
        internal extern static object CreateUninitialisedObject(Type type);
    }
}
