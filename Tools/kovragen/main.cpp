// kovragen: reads the declaration files of one managed set and writes its metadata file, the
// layouts, prototypes and named indices of its types and methods, and its registration tables.
//
//   kovragen --set NAME --out DIR --metadata FILE [--include-root DIR] --assembly IMAGE.dll FILE.cs... [--assembly ...]
//
// --include-root: the include directory that the generated headers name hand-written headers from.
#include "Tools/kovragen/Writers.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace
{
    // Binary mode hands the bytes to the parser unchanged on every platform. The text is assigned
    // only once the file has opened, so a failed open leaves the caller's string alone.
    bool ReadFile(const std::string& path, std::string& text)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        std::ostringstream s;
        s << in.rdbuf();
        text = s.str();
        return true;
    }

    // Truncation drops the content of an earlier run. A path that cannot be opened also gives
    // false, because writing to an unopened stream leaves it failed.
    bool WriteOutput(const std::string& path, const std::string& text)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        return bool(out);
    }

    // Creates each prefix in turn: "a/b/c" makes "a", "a/b" and "a/b/c". Starting at index 1 skips
    // a leading slash, and an empty path does nothing. The results of mkdir are ignored since a
    // folder may already exist; a folder that is really missing shows up when WriteOutput fails.
    void MakeDirectories(const std::string& path)
    {
        for (size_t i = 1; i <= path.size(); ++i)
            if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
    }

    int Usage()
    {
        std::fprintf(stderr, "usage: kovragen --set NAME --out DIR --metadata FILE [--include-root DIR] --assembly IMAGE.dll FILE.cs... [--assembly ...]\n");
        return 2;
    }
}

int main(int argc, char** argv)
{
    kovragen::Model model;
    std::string outDir, metadataPath;
    for (int i = 1; i < argc; ++i)
    {
        std::string a = argv[i];
        // Moves i onto the value so that the loop does not read it as an argument of its own. At
        // the end of the line it gives an empty string, which the check after the loop refuses for
        // the set name and both output paths.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--set") model.setName = value();
        else if (a == "--out") outDir = value();
        else if (a == "--metadata") metadataPath = value();
        else if (a == "--include-root") model.includeRoot = value();
        else if (a == "--assembly")
        {
            // The new entry becomes the current assembly: every file named after it goes to the
            // last element until the next --assembly.
            model.assemblies.emplace_back();
            model.assemblies.back().name = value();
            // The comparison of addresses keeps the new entry from matching itself.
            for (const auto& other : model.assemblies)
                if (&other != &model.assemblies.back() && other.name == model.assemblies.back().name)
                {
                    std::fprintf(stderr, "kovragen: assembly %s given twice\n", other.name.c_str());
                    return 1;
                }
        }
        else if (!a.empty() && a[0] == '-') return Usage();
        else
        {
            if (model.assemblies.empty()) return Usage();
            std::string text;
            if (!ReadFile(a, text))
            {
                std::fprintf(stderr, "%s: error: cannot read the declaration file\n", a.c_str());
                return 1;
            }
            try
            {
                model.assemblies.back().files.push_back(kovragen::ParseFile(a, text));
            }
            catch (const kovragen::Error& e)
            {
                std::fprintf(stderr, "%s:%d: error: %s\n", e.where.file.c_str(), e.where.line, e.what());
                return 1;
            }
        }
    }
    if (model.setName.empty() || outDir.empty() || metadataPath.empty() || model.assemblies.empty()) return Usage();
    try
    {
        // Both writers take the finished model as const, so the indices must be assigned before
        // them. All output is held in memory before the first folder is made, so an Error thrown
        // here leaves earlier output files untouched.
        kovragen::BuildModel(model);
        kovragen::AssignTables(model);
        std::vector<uint8_t> metadata = kovragen::WriteMetadata(model);
        std::vector<kovragen::GeneratedFile> files = kovragen::WriteCode(model);
        MakeDirectories(outDir);
        size_t slash = metadataPath.rfind('/');
        if (slash != std::string::npos) MakeDirectories(metadataPath.substr(0, slash));
        bool ok = WriteOutput(metadataPath, std::string(metadata.begin(), metadata.end()));
        // The write stands left of && so that the remaining files are still tried after one fails.
        for (const auto& f : files) ok = WriteOutput(outDir + "/" + f.name, f.text) && ok;
        if (!ok)
        {
            std::fprintf(stderr, "kovragen: cannot write the output files\n");
            return 1;
        }
    }
    catch (const kovragen::Error& e)
    {
        std::fprintf(stderr, "%s:%d: error: %s\n", e.where.file.c_str(), e.where.line, e.what());
        return 1;
    }
    return 0;
}
