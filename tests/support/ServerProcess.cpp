/*
 * Runs the server binary as a child process whose output is appended to a log file and whose stdin
 * is a pipe held by this object. Start launches the child and learns its ports by polling that
 * log, Console writes lines into the pipe, and Stop ends the child and closes the pipe. These
 * methods share pid and stdinFd, where -1 means there is no child or no pipe. Start calls Stop
 * first, so one object can be started again on the same data folder.
 */
#include "support/ServerProcess.h"

#include "support/Spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace Testing {

// An empty environment value counts as unset. When the VORLO_SERVER_BINARY macro is defined,
// VORLO_BUILD_DIR is not consulted at all.
std::string ServerProcess::Binary() {
    if (const char* path = std::getenv("VORLO_SERVER_BINARY"); path && *path) return path;
#ifdef VORLO_SERVER_BINARY
    return VORLO_SERVER_BINARY;
#else
    if (const char* build = std::getenv("VORLO_BUILD_DIR"); build && *build)
        return std::string(build) + "/server/vorlo-server";
    return "vorlo-server";
#endif
}

ServerProcess::ServerProcess(std::string dir, std::string extra) : dataDir(std::move(dir)), extraArgs(std::move(extra)) {
    if (dataDir.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorlo-server-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable, NUL-terminated copy
        // of the pattern.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data())) dataDir = buffer.data();
        ownsDir = true;
    }
}

ServerProcess::~ServerProcess() {
    Stop();
    if (ownsDir && !dataDir.empty()) {
        // The error_code overload reports a failed removal instead of throwing, which matters
        // inside a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
    }
}

bool ServerProcess::Start(int wantedGamePort, int wantedImagePort) {
    Stop();
    int in[2];
    if (pipe(in) != 0) return false;
    // The server's output goes to a file in its data folder: nobody has to keep reading a pipe, and
    // a failing test can show it.
    const std::string logPath = dataDir + "/server.log";
    const int logFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (logFd < 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    // The log is appended to across restarts. Reading from its old end keeps the port lines of an
    // earlier run from being taken for this one's.
    const off_t startOffset = lseek(logFd, 0, SEEK_END);
    std::vector<std::string> args = {Binary(),
                                     "--port",
                                     std::to_string(wantedGamePort),
                                     "--image-port",
                                     std::to_string(wantedImagePort),
                                     "--data-dir",
                                     dataDir,
                                     "--fast"};
    std::istringstream extra(extraArgs);
    // Words are split at whitespace with no quoting: "--round-intro 9000" becomes two arguments,
    // and a value containing a space cannot be passed.
    for (std::string word; extra >> word;) args.push_back(word);

    fcntl(in[1], F_SETFD, FD_CLOEXEC);  // the server's stdin ends when this object closes it
    pid = Spawn(args, logFd, in[0]);
    close(in[0]);
    close(logFd);
    // Stored before the pid check, so a later Stop closes the pipe even when no process could be
    // made.
    stdinFd = in[1];
    if (pid < 0) return false;

    // Watch the log until both port lines have come, the server exits, or 30 s pass.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string buffer;
    gamePort = imagePort = 0;
    while (std::chrono::steady_clock::now() < deadline && (gamePort == 0 || imagePort == 0)) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // waitpid has reaped the child, so its pid may be reused; clearing it keeps Stop from
            // signalling a stranger.
            pid = -1;
            break;
        }
        pollfd none{-1, 0, 0};
        poll(&none, 0, 20);  // the server is a real process: give it real time to start
        std::ifstream log(logPath);
        log.seekg(startOffset);
        buffer.assign(std::istreambuf_iterator<char>(log), {});
        // Gives 0 until the whole line has come, newline included, so a half-written "54" of
        // "54321" is not taken for the port.
        auto portAfter = [&](const std::string& marker) {
            auto at = buffer.find(marker);
            if (at == std::string::npos) return 0;
            auto end = buffer.find('\n', at);
            if (end == std::string::npos) return 0;
            return std::atoi(buffer.substr(at + marker.size(), end - at - marker.size()).c_str());
        };
        gamePort = portAfter("listening on wss://127.0.0.1:");
        imagePort = portAfter("pictures on https://127.0.0.1:");
    }
    if (gamePort == 0 || imagePort == 0) {
        Stop();
        return false;
    }
    return true;
}

// Allows about 5 s (100 waits of 50 ms) for a clean exit, then sends SIGKILL and blocks until the
// child is reaped. Does nothing when no child or pipe is left, so it may be called repeatedly.
void ServerProcess::Stop() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 100; ++i) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                break;
            }
            pollfd none{-1, 0, 0};
            poll(&none, 0, 50);
        }
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        pid = -1;
    }
    if (stdinFd >= 0) close(stdinFd);
    stdinFd = -1;
}

void ServerProcess::Console(const std::string& line) {
    if (stdinFd < 0) return;
    const std::string text = line + "\n";
    [[maybe_unused]] ssize_t written = write(stdinFd, text.data(), text.size());
}

std::string ServerProcess::Uri() const { return "wss://localhost:" + std::to_string(gamePort); }

}  // namespace Testing
