/*
 * Runs the ad service as a child process whose output goes to a log file, and learns its port by
 * reading that file. Start appends to the log, spawns the binary and polls until the port line is
 * complete, the child exits or the deadline passes. The pid is positive only while a child is
 * still to be reaped, and Stop and the destructor rely on that.
 */
#include "support/AdServiceProcess.h"

#include "support/Spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace Testing {

// The environment variable wins over the path set at build time; an empty value counts as unset.
std::string AdServiceProcess::Binary() {
    if (const char* path = std::getenv("VORLO_ADSERVICE_BINARY"); path && *path) return path;
#ifdef VORLO_ADSERVICE_BINARY
    return VORLO_ADSERVICE_BINARY;
#else
    if (const char* build = std::getenv("VORLO_BUILD_DIR"); build && *build)
        return std::string(build) + "/server/vorlo-adservice";
    return "vorlo-adservice";
#endif
}

AdServiceProcess::AdServiceProcess(std::string dir, std::vector<std::string> extra)
    : serverDir(std::move(dir)), extraArgs(std::move(extra)) {
    // Each service of a test logs on its own, beside the server's log.
    static int made = 0;
    logPath = serverDir + "/adservice-" + std::to_string(++made) + ".log";
}

AdServiceProcess::~AdServiceProcess() {
    Stop();
}

std::string AdServiceProcess::Log() const {
    return ReadWholeFile(logPath);
}

bool AdServiceProcess::Start() {
    // A second Start replaces the first child, whose pid would otherwise be overwritten and lost.
    Stop();
    // Its output goes to a file beside the server's log: nobody has to keep reading a pipe.
    const int logFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (logFd < 0) return false;
    std::vector<std::string> args = {Binary(), "--server-dir", serverDir, "--port", "0"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    // The log keeps the output of earlier starts. Searching only from this offset avoids finding
    // the port of a previous run.
    const off_t startOffset = lseek(logFd, 0, SEEK_END);
    pid = Spawn(std::move(args), logFd);
    close(logFd);
    if (pid < 0) return false;

    const std::string marker = "vorlo-adservice: ads on https://127.0.0.1:";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    port = 0;
    while (port == 0 && std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // The child is already reaped, so the pid is cleared to keep Stop from signalling it.
            pid = -1;
            break;
        }
        pollfd none{-1, 0, 0};
        poll(&none, 0, 20);  // a real process: give it real time to start
        const std::string text = ReadWholeFile(logPath).substr(static_cast<std::size_t>(startOffset));
        // The line break must be there too: a half-written line could give 43 for port 43127.
        if (const auto at = text.find(marker);
            at != std::string::npos && text.find('\n', at) != std::string::npos)
            port = std::atoi(text.c_str() + at + marker.size());
    }
    if (port == 0) {
        Stop();
        return false;
    }
    return true;
}

void AdServiceProcess::Stop() {
    // kill with 0 or -1 would signal a whole group of processes instead of one child.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
}

}  // namespace Testing
