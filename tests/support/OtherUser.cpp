/*
 * Starts other processes for tests: a program through posix_spawn, optionally wrapped in runuser
 * to run as the user nobody, or a forked copy of this process that drops its own ids to nobody and
 * passes a string back through a pipe. The nobody paths require an effective user id of root and
 * use NobodyIds for the target ids.
 */
#include "support/OtherUser.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

std::optional<UserIds> NobodyIds()
{
    // getpwnam returns static storage, so the ids are copied out at once.
    const passwd* user = ::getpwnam("nobody");
    if (!user)
        return std::nullopt;
    return UserIds{user->pw_uid, user->pw_gid};
}

bool CanRunAsNobody(unsigned& uid, unsigned& gid)
{
    const std::optional<UserIds> ids = NobodyIds();
    if (::geteuid() != 0 || !ids || ::access("/usr/sbin/runuser", X_OK) != 0)
        return false;
    uid = ids->uid;
    gid = ids->gid;
    return true;
}

int RunProgram(const std::vector<std::string>& args, const std::filesystem::path& report,
               const std::vector<std::string>& env, bool asNobody)
{
    std::vector<std::string> all;
    if (asNobody)
        all = {"/usr/sbin/runuser", "-u", "nobody", "--"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    // The child gets this process's environment followed by the extra variables.
    for (char** e = environ; *e; ++e)
        variables.emplace_back(*e);
    variables.insert(variables.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& e : variables)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The report is opened as standard output first, so the following dup2 makes standard error
    // share it.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    // posix_spawn takes argv[0] as a path and does no PATH search; argv and envp point into all
    // and variables, which are still alive here.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<std::string> RunInChildAsNobody(const std::function<std::string()>& work, int* status)
{
    const std::optional<UserIds> ids = NobodyIds();
    if (::geteuid() != 0 || !ids)
        return std::nullopt;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        // Supplementary groups and the group go before the user id, since after setuid the process
        // may no longer change them; exit code 3 marks this failure and 4 a short write.
        if (::setgroups(0, nullptr) != 0 || ::setgid(ids->gid) != 0 || ::setuid(ids->uid) != 0)
            ::_exit(3);
        const std::string out = work();
        const ssize_t written = ::write(pipeEnds[1], out.data(), out.size());
        ::_exit(written == static_cast<ssize_t>(out.size()) ? 0 : 4);
    }
    ::close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    // The parent closed its write end, so read reaches end of file once the child exits; reading
    // before waitpid keeps a child with large output from blocking on a full pipe.
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    int result = 0;
    ::waitpid(child, &result, 0);
    // The raw wait status is stored even when the child failed.
    if (status)
        *status = result;
    if (!WIFEXITED(result) || WEXITSTATUS(result) != 0)
        return std::nullopt;
    return text;
}
