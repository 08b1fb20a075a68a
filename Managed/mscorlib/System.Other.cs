using System.Threading;

namespace System.Threading
{
    public sealed class Thread
    {
        // Fields the runtime reads and writes, in the class library's order.
        int lock_thread_id;
        IntPtr system_thread_handle;
        object cached_culture_info;
        IntPtr unused0;
        bool threadpool_thread;
        IntPtr name;
        int name_len;
        int state;
        object abort_exc;
        int abort_state_handle;
        long thread_id;
        IntPtr start_notify;
        IntPtr stack_ptr;
        IntPtr static_data;
        IntPtr jit_data;
        IntPtr lock_data;
        object current_appcontext;
        int stack_size;
        object start_obj;
        IntPtr appdomain_refs;
        int interruption_requested;
        IntPtr suspend_event;
        IntPtr suspended_event;
        IntPtr resume_event;
        IntPtr synch_cs;
        IntPtr serialized_culture_info;
        int serialized_culture_info_len;
        IntPtr serialized_ui_culture_info;
        int serialized_ui_culture_info_len;
        bool thread_dump_requested;
        IntPtr end_stack;
        bool thread_interrupt_requested;
        byte apartment_state;
        int critical_region_level;
        int small_id;
        IntPtr manage_callback;
        object pending_exception;
        object ec_to_set;
        IntPtr interrupt_on_stop;
        IntPtr unused3;
        IntPtr unused4;
        IntPtr unused5;
        IntPtr unused6;
        MulticastDelegate threadstart;
        int managed_id;
        object _principal;
        internal Thread();
        internal extern void CreateThreadLock();
        internal extern void ReleaseNativeParts(IntPtr handle);
        internal extern static Thread GetCurrentThreadObject();
        internal extern static int GetDomainNumber();
        internal extern void SetStateBits(int bits);
        internal extern void ClearStateBits(int bits);
        internal extern void SetNameOnce(string name);
        internal extern static int NextManagedThreadNumber();
        internal extern void DoNothing(object argument);
        internal extern IntPtr StartManagedThread(MulticastDelegate start);
        internal extern object GetCachedCulture();
        internal extern object GetCachedInterfaceCulture();
        internal extern void CacheCulture(object culture);
        internal extern void CacheInterfaceCulture(object culture);
        internal extern byte[] GetStoredCultureBytes();
        internal extern byte[] GetStoredInterfaceCultureBytes();
    }

    public class ThreadInterruptedException : SystemException
    {
        public ThreadInterruptedException();
    }

    public delegate void ThreadStart();

    public static class Monitor
    {
        public static void Enter(object obj);
        public static void Exit(object obj);
        public static bool Wait(object obj);
        public static bool Wait(object obj, int millisecondsTimeout);
        public static void Pulse(object obj);
        public static bool IsEntered(object obj);
    }

    // The monitor's native half.
    internal static class MonitorCalls
    {
        internal extern static void EnterLock(object obj);
        internal extern static void ExitLock(object obj);
        internal extern static bool TestOwned(object obj);
        internal extern static void WakeOneWaiter(object obj);
        internal extern static bool WaitWithTimeout(object obj, int ms);
    }

    public class SynchronizationLockException : SystemException
    {
        public SynchronizationLockException();
        public SynchronizationLockException(string message);
    }

    // Interlocked's native half.
    internal static class Atomics
    {
        internal extern static int CompareExchange32(ref int location, int value, int comparand);
    }

    public abstract class WaitHandle : MarshalByRefObject, IDisposable
    {
        IntPtr os_handle;
        bool disposed;
        protected WaitHandle();
        public virtual void Dispose();
        internal extern bool WaitForHandle(IntPtr handle, int ms, bool exitContext);
    }

    public sealed class Mutex : WaitHandle
    {
        internal extern static IntPtr CreateMutex_internal(bool initiallyOwned, string name, out bool created);
        internal extern static bool UnlockHandle(IntPtr handle);
    }

    internal static class NativeEventCalls
    {
        internal extern static IntPtr CreateEvent_internal(bool manual, bool initialState, string name, out bool created);
        internal extern static bool SetSignalled(IntPtr handle);
        internal extern static bool ClearSignalled(IntPtr handle);
        internal extern static void DeleteHandle(IntPtr handle);
    }

    public abstract class EventWaitHandle : WaitHandle
    {
        protected EventWaitHandle();
    }

    public sealed class ManualResetEvent : EventWaitHandle
    {
        public ManualResetEvent(bool initialState);
    }
}

namespace System.Runtime.Remoting.Messaging
{
    public class AsyncResult : IAsyncResult
    {
        object async_state;
        WaitHandle handle;
        object async_delegate;
        IntPtr data;
        object object_data;
        bool sync_completed;
        bool completed;
        bool endinvoke_called;
        object async_callback;
        object current;
        object original;
        int gchandle;
        object call_message;
        object message_ctrl;
        object reply_message;
        internal AsyncResult();
        public virtual object AsyncState { get; }
        public virtual bool IsCompleted { get; }
    }
}

namespace System.Runtime.Remoting.Contexts
{
    public class Context
    {
        // the runtime writes the domain id and the context id
        int domain_id;
        int context_id;
        UIntPtr static_data;
        public Context();
    }
}

namespace System.Runtime.InteropServices
{
    // Marks an extern as a function of a native library; kovragen reads it from the declaration.
    public sealed class DllImportAttribute : Attribute
    {
        public string EntryPoint;
        string _val;
        public DllImportAttribute(string dllName);
    }

    public abstract class SafeHandle : IDisposable
    {
        protected IntPtr handle;
        IntPtr invalid_handle_value;
        int refcount;
        bool owns_handle;
        protected SafeHandle(IntPtr invalidHandleValue, bool ownsHandle);
        public void Dispose();
    }
}

namespace System.Text
{
    public sealed class StringBuilder
    {
        int _length;
        string _str;
        string _cached_str;
        int _maxCapacity;
        public StringBuilder();
        public StringBuilder(int capacity);
        public StringBuilder Append(string value);
        public StringBuilder Append(char value);
        public int Length { get; }
        public override string ToString();
    }
}

namespace System.Diagnostics
{
    public class StackFrame
    {
        int ilOffset;
        int nativeOffset;
        Reflection.MethodBase methodBase;
        string fileName;
        int lineNumber;
        int columnNumber;
        string internalMethodName;
        public StackFrame();
        internal StackFrame(Reflection.MethodBase method);
        public virtual Reflection.MethodBase GetMethod();
        // Our runtime knows no files: null and 0.
        public virtual string GetFileName();
        public virtual int GetFileLineNumber();
        internal extern static bool DescribeFrame(int skip, bool needFileInfo, out Reflection.MethodBase method, out int ilOffset,
                                                  out int nativeOffset, out string file, out int line, out int column);
    }

    public class StackTrace
    {
        StackFrame[] frames;
        bool debug_info;
        public StackTrace();
        // The calling thread's frames, innermost first, without the skipped ones nearest the caller.
        public StackTrace(int skipFrames, bool fNeedFileInfo);
        public StackTrace(Exception e, bool fNeedFileInfo);
        public virtual int FrameCount { get; }
        public virtual StackFrame GetFrame(int index);
        internal extern static StackFrame[] ListExceptionFrames(Exception e, int skipFrames, bool needFileInfo);
        // The methods of the calling thread's stack above the class's own frames, innermost first.
        internal extern static StackFrame[] ListCurrentFrames(int skipFrames, bool needFileInfo);
    }
}

namespace System.Globalization
{
    public class CultureInfo
    {
        bool m_isReadOnly;
        int cultureID;
        int parent_lcid;
        int specific_lcid;
        int datetime_index;
        int number_index;
        bool m_useUserOverride;
        object numInfo;
        object dateTimeInfo;
        object textInfo;
        string m_name;
        string displayname;
        string englishname;
        string nativename;
        string iso3lang;
        string iso2lang;
        string icu_name;
        string win3lang;
        string territory;
        object compareInfo;
        IntPtr calendar_data;
        IntPtr textinfo_data;
        object optional_calendars;
        CultureInfo parent_culture;
        int m_dataItem;
        object calendar;
        bool constructed;
        byte[] cached_serialized_form;
        public CultureInfo(int culture);
        internal extern bool FillFromCultureNumber(int culture);
        internal extern bool FillFromCultureName(string name);
        internal extern bool FillFromProcessLocale();
        internal extern void FillDateTimeFormat();
        internal extern void FillNumberFormat();
    }

    public class SortKey
    {
        string source;
        int lcid;
        int options;
        byte[] key;
        internal SortKey();
    }
}

namespace System.Security
{
    public class SecurityException : SystemException
    {
        public SecurityException();
        public SecurityException(string message);
    }
}
