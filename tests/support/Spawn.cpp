#include "support/Spawn.h"

#include <unistd.h>

namespace Testing {

pid_t Spawn(std::vector<std::string> args, int outFd, int inFd) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (inFd >= 0) dup2(inFd, STDIN_FILENO);
        dup2(outFd, STDOUT_FILENO);
        dup2(outFd, STDERR_FILENO);
        if (outFd > STDERR_FILENO) close(outFd);
        if (inFd > STDERR_FILENO) close(inFd);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

}  // namespace Testing
