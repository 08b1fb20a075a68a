// The parts of System.dll the runtime's thread pool recognises by name.
using System;

namespace System.Diagnostics
{
    public class Process
    {
        public delegate void AsyncReadHandler();
        public Process();
    }
}

namespace System.Net.Sockets
{
    public class Socket
    {
        public delegate void SocketAsyncCall();

        // The state of an asynchronous socket call: the socket's handle, the bytes, the outcome.
        public sealed class SocketAsyncResult
        {
            public IntPtr handle;
            public byte[] buffer;
            public int offset;
            public int size;
            public int flags;
            public int total;
            public bool blocking;
            public int error;
            public int operation;
            public object ares;
            public SocketAsyncResult();
        }

        public Socket();
    }
}
