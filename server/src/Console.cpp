// Console: poll() on stdin and a wake-up pipe, so Stop() never waits for a line that may not come.
#include "Console.h"

#include "platform/core/Log.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace Server {

// Cuts raw standard input into lines on a separate thread and passes each to a callback. The
// constructor starts that thread only once the pipe exists, because Run() polls the pipe beside
// stdin without a timeout. Stop() writes to the pipe and joins, and the destructor closes the
// descriptors after that, so Run() cannot poll a closed one.
Console::Console(std::function<void(std::string)> onLine) : onLine(std::move(onLine)) {
    int fds[2];
    if (pipe(fds) != 0) {
        Platform::Log::Error("Console: no wake-up pipe; the console is off");
        return;
    }
    wakeRead = fds[0];
    wakeWrite = fds[1];
    thread = std::thread([this] { Run(); });
}

Console::~Console() {
    Stop();
    if (wakeRead >= 0) close(wakeRead);
    if (wakeWrite >= 0) close(wakeWrite);
}

void Console::Stop() {
    // Covers a repeated call as well as a constructor that got no pipe and started no thread.
    if (!thread.joinable()) return;
    const char wake = 'x';
    [[maybe_unused]] const ssize_t written = write(wakeWrite, &wake, 1);
    thread.join();
}

void Console::Run() {
    std::string pending;
    for (;;) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeRead, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // A stop wins over waiting input, and an unfinished line in pending is dropped.
        if (fds[1].revents != 0) return;
        if (fds[0].revents == 0) continue;
        char chunk[1024];
        const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(chunk, static_cast<std::size_t>(n));
        // One read may hold several lines or part of one: "ban 5\r\nqu" hands on "ban 5" and keeps
        // "qu" for the next read.
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            onLine(std::move(line));
        }
    }
    // Text after the last line break still counts as a line when input ends.
    if (!pending.empty()) onLine(std::move(pending));
    Platform::Log::Info("Console input closed; the server keeps running");
}

}  // namespace Server
