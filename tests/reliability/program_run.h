// Runs a program in a scratch folder of its own and keeps its exit status and output.
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

struct ProgramRun {
    int status;
    std::string out;
    std::string err;
};

inline std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class ScratchFolder {
public:
    ScratchFolder()
    {
        char pattern[] = "/tmp/velkor2-reliability-XXXXXX";
        if (mkdtemp(pattern) != nullptr) path = pattern;
    }
    ~ScratchFolder() { std::system(("rm -rf '" + path + "'").c_str()); }

    // Everything in the folder but the captured output, subfolders as "name/".
    std::set<std::string> Entries(const std::string& under = "") const
    {
        std::set<std::string> names;
        if (DIR* dir = opendir((path + "/" + under).c_str())) {
            while (dirent* entry = readdir(dir)) {
                std::string name = entry->d_name;
                if (name == "." || name == ".." || name[0] == '.') continue;
                names.insert(name + (entry->d_type == DT_DIR ? "/" : ""));
            }
            closedir(dir);
        }
        return names;
    }

    // Runs "PROGRAM ARGUMENTS" through the shell from inside the folder.
    ProgramRun Run(const std::string& program, const std::string& arguments) const
    {
        std::string command = "cd '" + path + "' && '" + program + "' " + arguments +
                              " >.out 2>.err";
        int status = std::system(command.c_str());
        ProgramRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText(path + "/.out"),
                       FileText(path + "/.err")};
        unlink((path + "/.out").c_str());
        unlink((path + "/.err").c_str());
        return run;
    }

    std::string path;
};
