// The built program started as a process of its own, as a user or a script starts it: its
// program directory, LPT1 and arguments given, its standard error caught in a file.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

// Starts TARVINEL_EXE with args; TARVINEL_HOME and TARVINEL_LPT1 as given. Standard error goes
// to err_path (none: the null device), or to the descriptor err_fd when it is not negative.
// Returns the process ID, -1 when it could not be started.
inline pid_t spawn_program(const std::string& home, const std::string& lpt1,
                           const std::vector<std::string>& args, const std::string& err_path,
                           int err_fd = -1) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("TARVINEL_HOME=", 0) == 0 || v.rfind("TARVINEL_LPT1=", 0) == 0) continue;
        env.push_back(v);
    }
    env.push_back("TARVINEL_HOME=" + home);
    env.push_back("TARVINEL_LPT1=" + lpt1);
    std::vector<char*> envp;
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string exe = TARVINEL_EXE;
    std::vector<std::string> argv_text = {exe};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (err_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2,
                                         err_path.empty() ? "/dev/null" : err_path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for the process: its exit status, or -(signal number) when a signal ended it.
inline int wait_program(pid_t pid) {
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1000;
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}
