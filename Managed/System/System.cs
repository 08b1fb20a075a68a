// The parts of System.dll the runtime's thread pool recognises by name, and regular expressions.
using System;

[assembly: StringLiteral("SystemInput", "input")]
[assembly: StringLiteral("SystemPattern", "pattern")]
[assembly: StringLiteral("SystemReplacement", "replacement")]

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

namespace System.Text.RegularExpressions
{
    // Patterns in the POSIX extended syntax, matched by the C library.
    public class Regex
    {
        // Every match, left to right, replaced; in the replacement "$0" to "$9" stand for the whole
        // match and its groups and "$$" for "$". A bad pattern raises System.ArgumentException.
        public static string Replace(string input, string pattern, string replacement);
        internal extern static string ReplaceMatches(string input, string pattern, string replacement);
    }
}
