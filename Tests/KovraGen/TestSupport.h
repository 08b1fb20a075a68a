#pragma once
// Running the build's tools from tests.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kovragen_tests
{
    struct RunResult
    {
        int exitCode = -1;
        std::string output;  // stdout and stderr
    };

    inline RunResult RunCommand(const std::string& command)
    {
        RunResult r;
        FILE* pipe = popen((command + " 2>&1").c_str(), "r");
        if (!pipe) return r;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, n);
        int status = pclose(pipe);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }

    inline std::string TempDir(const std::string& name)
    {
        const char* base = std::getenv("PALVO_TEST_TMP");
        std::filesystem::path p = std::filesystem::path(base ? base : "/tmp") / name;
        std::filesystem::remove_all(p);
        std::filesystem::create_directories(p);
        return p.string();
    }

    inline std::string ReadText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    inline std::vector<uint8_t> ReadBytes(const std::string& path)
    {
        std::string s = ReadText(path);
        return std::vector<uint8_t>(s.begin(), s.end());
    }

    inline void WriteText(const std::string& path, const std::string& text)
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }

    inline std::string Fixture(const std::string& name) { return std::string(PALVO_SOURCE_DIR) + "/Tests/KovraGen/fixtures/" + name; }

    // kovragen over the mini core library and the given declaration files, into dir.
    inline RunResult Generate(const std::string& dir, const std::vector<std::string>& files)
    {
        std::string cmd = std::string(KOVRAGEN_PATH) + " --set Mini --out " + dir + "/gen --metadata " + dir + "/global-metadata.dat" +
                          " --assembly mscorlib.dll " + Fixture("MiniCorlib.cs") + " --assembly Demo.dll";
        for (const std::string& f : files) cmd += " " + f;
        return RunCommand(cmd);
    }
}
