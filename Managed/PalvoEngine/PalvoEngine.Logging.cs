// Script logging: the static facade, the filtering logger and the handler that hands lines to the
// engine's log; the log-callback slots of the application and the unhandled-exception catcher.
using System;

[assembly: StringLiteral("LogNullMessage", "Null")]
[assembly: StringLiteral("LogOneArgument", "{0}")]
[assembly: StringLiteral("UnhandledExceptionTitle", "Unhandled Exception: ")]
[assembly: StringLiteral("InnerExceptionTitle", "Inner Exception: ")]

namespace PalvoEngine
{
    public interface ILogHandler
    {
        void LogFormat(LogType logType, Object context, string format, params object[] args);
        void LogException(Exception exception, Object context);
    }

    public interface ILogger : ILogHandler
    {
        void Log(LogType logType, object message);
        void Log(LogType logType, object message, Object context);
        ILogHandler logHandler { get; set; }
        bool logEnabled { get; set; }
        LogType filterLogType { get; set; }
        bool IsLogTypeAllowed(LogType logType);
    }

    public class Logger : ILogger
    {
        ILogHandler m_LogHandler;
        bool m_LogEnabled;
        LogType m_FilterLogType;
        public Logger(ILogHandler logHandler);
        public virtual ILogHandler logHandler { get; set; }
        public virtual bool logEnabled { get; set; }
        public virtual LogType filterLogType { get; set; }
        public virtual bool IsLogTypeAllowed(LogType logType);
        static string GetString(object message);
        public virtual void Log(LogType logType, object message);
        public virtual void Log(LogType logType, object message, Object context);
        public virtual void LogFormat(LogType logType, Object context, string format, params object[] args);
        public virtual void LogException(Exception exception, Object context);
    }

    public sealed class DebugLogHandler : ILogHandler
    {
        public DebugLogHandler();
        public static extern void Internal_Log(LogType level, string msg, Object obj);
        public static extern void Internal_LogException(Exception exception, Object obj);
        public void LogFormat(LogType logType, Object context, string format, params object[] args);
        public void LogException(Exception exception, Object context);
    }

    public sealed class Debug
    {
        static ILogger s_Logger;
        static Debug();
        public static ILogger logger { get; }
        public static void Log(object message);
        public static void LogError(object message);
        public static void LogError(object message, Object context);
        public static void LogWarning(object message);
        public static void LogWarning(object message, Object context);
        public static void LogException(Exception exception);
        public static void LogException(Exception exception, Object context);
    }

    public class UnhandledExceptionHandler
    {
        public static void RegisterUECatcher();
        static void HandleUnhandledException(object sender, UnhandledExceptionEventArgs args);
        static void PrintException(string title, Exception e);
        static extern void NativeUnhandledExceptionHandler();
    }
}
