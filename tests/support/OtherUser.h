#pragma once

// Running a child as the unprivileged user "nobody", for tests that run as
// root and need a user the file system really refuses (closed folders, a
// sticky folder, another owner). One copy for every test program.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct UserIds
{
    unsigned uid = 0;
    unsigned gid = 0;
};

// The ids of the user "nobody", when there is one.
std::optional<UserIds> NobodyIds();

// The ids of the user "nobody", when this process may run programs as it
// (root, runuser and that user are there).
bool CanRunAsNobody(unsigned& uid, unsigned& gid);

// Runs a program (args[0] is its path) and waits for it. `env` is added to
// this process's environment; standard output and error go to the file
// `report`. With `asNobody` it runs as the user "nobody" (through runuser).
// Returns its exit code, or -1 when it could not start or did not exit.
int RunProgram(const std::vector<std::string>& args, const std::filesystem::path& report,
               const std::vector<std::string>& env = {}, bool asNobody = false);

// Runs `work` in a forked child that has become "nobody" (no supplementary
// groups) and returns the text it gave back; nothing when this process is not
// root, there is no such user, or the child failed (then `status` says how).
std::optional<std::string> RunInChildAsNobody(const std::function<std::string()>& work, int* status = nullptr);
