// The class library's internal calls seen from managed code: each check prints one line through
// the host's Print.
using System;

namespace KovraTests
{
    public static class ClassLibraryChecks
    {
        // Shapes the array tests create at run time.
        static int[,] s_grid;
        static short[] s_shorts;
        public static extern void Print(string line);
        public static void Run();
    }
}
