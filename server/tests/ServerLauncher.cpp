// ServerLauncher: fork/exec with pipes for stdin and stdout.
#include "ServerLauncher.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace ServerTesting {

// With no directory given, a temporary one is made and later deleted. A directory passed in is
// left in place, so its data outlives this launcher.
ServerLauncher::ServerLauncher(std::vector<std::string> extra, std::string dir)
    : extraArgs(std::move(extra)), dataDir(std::move(dir)) {
    if (dataDir.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorlo-server-test-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer. If it fails,
        // dataDir stays empty, which the destructor checks for.
        if (mkdtemp(pattern.data())) dataDir = pattern;
        ownsDir = true;
    }
}

// The server is stopped first so that it is not writing to the directory during removal. The
// error_code overload keeps a failed removal from throwing out of a destructor.
ServerLauncher::~ServerLauncher() {
    Stop();
    if (ownsDir && !dataDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
    }
}

// Succeeds once the server has printed both of its ports. Port 0 lets the system pick free ones,
// so the real numbers have to be read from the output.
bool ServerLauncher::Start() {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return false;
    std::vector<std::string> args = {VORLO_SERVER_BINARY, "--port", "0",     "--image-port", "0",
                                     "--data-dir",        dataDir,  "--fast"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(in[0]);
        // If the child kept this write end, its stdin would never reach end of input when the
        // launcher closes the console.
        close(in[1]);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // _exit skips the exit handlers and stdio buffers copied from the test process. The parent
        // then sees the output pipe end and stops waiting early.
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    consoleFd = in[1];
    outputFd = out[0];
    // Checked after the descriptors are stored, so Stop can still close them when fork fails.
    if (pid < 0) return false;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string pending;
    while (output.size() < 3 && std::chrono::steady_clock::now() < deadline) {
        pollfd fd{outputFd, POLLIN, 0};
        if (poll(&fd, 1, 100) <= 0) continue;
        char chunk[256];
        const ssize_t n = read(outputFd, chunk, sizeof chunk);
        if (n <= 0) break;
        pending.append(chunk, static_cast<std::size_t>(n));
        // A read can end in the middle of a line: from "ab\ncd", "ab" is stored and "cd" waits in
        // pending for the rest.
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            output.push_back(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    }
    auto portAfter = [&](const std::string& marker) {
        for (const auto& line : output)
            if (line.starts_with(marker)) return std::atoi(line.c_str() + marker.size());
        // 0 marks a port line that never came, which makes Start return false.
        return 0;
    };
    gamePort = portAfter("vorlo-server: listening on wss://127.0.0.1:");
    imagePort = portAfter("vorlo-server: pictures on https://127.0.0.1:");
    return gamePort > 0 && imagePort > 0;
}

void ServerLauncher::Console(const std::string& line) {
    if (consoleFd < 0) return;
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t written = write(consoleFd, text.data(), text.size());
}

void ServerLauncher::CloseConsole() {
    if (consoleFd >= 0) close(consoleFd);
    consoleFd = -1;
}

// Gives the exit code, -1 if a signal ended the process, or nullopt on timeout or when there is no
// process. The status is checked at least once, even with a zero timeout.
std::optional<int> ServerLauncher::WaitExit(std::chrono::milliseconds timeout) {
    if (pid <= 0) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // Once reaped, the number may be given to another process, so it must not be signalled
            // again.
            pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        poll(nullptr, 0, 20);
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

// Finding that the process has ended also reaps it and drops its status, so a later WaitExit
// returns nullopt.
bool ServerLauncher::Running() {
    if (pid <= 0) return false;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) pid = -1;
    return pid > 0;
}

int ServerLauncher::Stop() {
    int result = -1;
    if (pid > 0) {
        kill(pid, SIGTERM);
        if (const auto status = WaitExit(std::chrono::seconds(10))) {
            result = *status;
        } else {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    // Closed after the process has gone, so that SIGTERM and not the end of its input is what
    // stops it.
    CloseConsole();
    if (outputFd >= 0) close(outputFd);
    outputFd = -1;
    return result;
}

}  // namespace ServerTesting
