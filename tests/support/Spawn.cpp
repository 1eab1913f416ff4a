/*
 * Starts child processes with redirected standard streams and waits for them within a time limit.
 * RunToExit opens the output file, hands it to Spawn and polls until the child exits or the
 * deadline passes; ReadWholeFile can then load what was written.
 */
#include "support/Spawn.h"

#include <csignal>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Testing {

pid_t Spawn(std::vector<std::string> args, int outFd, int inFd) {
    // The pointers lead into the strings of args, and the array is built before fork so that the
    // child allocates nothing.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (inFd >= 0) dup2(inFd, STDIN_FILENO);
        dup2(outFd, STDOUT_FILENO);
        dup2(outFd, STDERR_FILENO);
        // Descriptors 0 to 2 are spared, since closing one would close a standard stream.
        if (outFd > STDERR_FILENO) close(outFd);
        if (inFd > STDERR_FILENO) close(inFd);
        execv(argv[0], argv.data());
        // _exit skips the exit handlers and stdio buffers copied from the parent. A failed execv
        // shows up as exit code 127.
        _exit(127);
    }
    return pid;
}

int RunToExit(std::vector<std::string> args, const std::string& outputPath, std::chrono::seconds timeout) {
    const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0) return -1;
    const pid_t pid = Spawn(std::move(args), out);
    close(out);
    if (pid < 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        pollfd none{-1, 0, 0};
        poll(&none, 0, 50);  // a real process: give it real time
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace Testing
