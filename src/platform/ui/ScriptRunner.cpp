// ScriptRunner: line parsing and the per-frame stepping of a UI script.
#include "platform/ui/ScriptRunner.h"

#include "platform/core/Log.h"
#include "platform/ui/OpacityGroup.h"

#include <fmt/format.h>

#include <charconv>
#include <fstream>
#include <sstream>

namespace Platform {

namespace {

// Plays a script of text commands against the UI driver, one Tick per frame. Tick trims the
// current line and hands it to Run, which answers Done, Wait or Fail; a waiting line is run again
// from the start on the next Tick until it is done or the timeout passes. LoadText or LoadFile
// must come first, or there are no lines and the first Tick passes. Log lines arrive through an
// observer, perhaps from another thread, and are kept under a lock for LogSeen.
std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Splits "word rest of line" at the first space.
std::pair<std::string, std::string> Split(const std::string& s) {
    const auto space = s.find(' ');
    if (space == std::string::npos) return {s, ""};
    return {s.substr(0, space), s.substr(space + 1)};
}

// The whole trimmed text has to be a number, so "2s" is refused although its 2 has already been
// written to out. A caller may use out only when this returns true.
bool Seconds(const std::string& text, double& out) {
    const auto t = Trim(text);
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), out);
    return error == std::errc() && end == t.data() + t.size() && out >= 0;
}

}  // namespace

ScriptRunner::ScriptRunner(UiDriver& driver, Screenshot screenshot)
    : driver(driver), screenshot(std::move(screenshot)) {
    // Listening starts here rather than at LoadText, so lines logged before the script was loaded
    // can satisfy expect-log too.
    observer = Log::AddObserver([this](LogLevel, const std::string& line) {
        std::lock_guard guard(logLock);
        logLines.push_back(line);
    });
}

ScriptRunner::~ScriptRunner() {
    // The observer captures this, so it has to go before the members it writes to are destroyed.
    Log::RemoveObserver(observer);
}

bool ScriptRunner::LoadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        // Leaves the failure in the state as well, so a caller that ignores the result still gets
        // Failed from Tick.
        state = State::Failed;
        failure = "cannot read script " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    LoadText(text.str());
    return true;
}

void ScriptRunner::LoadText(const std::string& text) {
    lines.clear();
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    current = 0;
    waited = 0;
    state = State::Running;
    failure.clear();
}

bool ScriptRunner::LogSeen(const std::string& text) {
    std::lock_guard guard(logLock);
    for (const auto& line : logLines) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

void ScriptRunner::Fail(const std::string& problem) {
    state = State::Failed;
    failure = fmt::format("line {}: {}: {}", current + 1, Trim(lines[current]), problem);
}

ScriptRunner::Step ScriptRunner::Run(const std::string& line, std::string& problem) {
    const auto [command, rest] = Split(line);
    if (command == "timeout") {
        if (!Seconds(rest, timeout)) return problem = "expected seconds", Step::Fail;
        return Step::Done;
    }
    if (command == "wait") {
        double seconds = 0;
        if (!Seconds(rest, seconds)) return problem = "expected seconds", Step::Fail;
        // waited goes back to 0 after each finished line, so with frames of 0.4 s a "wait 1" is
        // done when the sum reaches 1.2.
        return waited >= seconds ? Step::Done : Step::Wait;
    }
    if (command == "wait-window") {
        const Node* window = driver.Find(rest);
        if (!window) return problem = "no window " + rest, Step::Wait;
        if (!driver.IsVisible(rest) || OpacityGroup::AlphaInHierarchy(*window) < 0.99f) {
            return problem = "window " + rest + " is not shown", Step::Wait;
        }
        return Step::Done;
    }
    if (command == "click") {
        problem = driver.Click(rest);
        // A refused click is tried again next frame, and its reason is reported only if the
        // timeout runs out.
        return problem.empty() ? Step::Done : Step::Wait;
    }
    if (command == "click-text") {
        problem = driver.ClickText(rest);
        return problem.empty() ? Step::Done : Step::Wait;
    }
    if (command == "type-focused") {
        problem = driver.TypeFocused(rest);
        return problem.empty() ? Step::Done : Step::Wait;
    }
    if (command == "key") {
        problem = driver.PressKey(Trim(rest));
        return problem.empty() ? Step::Done : Step::Fail;
    }
    if (command == "wait-text" || command == "expect-text-anywhere") {
        if (rest.empty()) return problem = "expected a text", Step::Fail;
        if (driver.TextShown(rest, command == "expect-text-anywhere")) return Step::Done;
        problem = "no visible text " + std::string(command == "wait-text" ? "reads" : "contains") + " \"" +
                  rest + "\"; shown: " + driver.ShownTextsSummary();
        return Step::Wait;
    }
    if (command == "dump") {
        if (rest.empty()) return problem = "expected a file name", Step::Fail;
        std::ofstream out(rest, std::ios::trunc);
        out << driver.Dump();
        // A file that did not open is caught here too, since the stream stays in its failed state
        // through the write.
        if (!out) return problem = "cannot write " + rest, Step::Fail;
        return Step::Done;
    }
    if (command == "type") {
        const auto [path, text] = Split(rest);
        problem = driver.Type(path, text);
        return problem.empty() ? Step::Done : Step::Wait;
    }
    if (command == "expect-text") {
        const auto [path, text] = Split(rest);
        const auto shown = driver.Text(path);
        // A node without text gives an empty optional, which equals no string, so it does not pass
        // even when TEXT is empty.
        if (shown == text) return Step::Done;
        problem = shown ? "text is \"" + *shown + "\"" : "no text at " + path;
        return Step::Wait;
    }
    if (command == "expect-visible") {
        if (driver.IsVisible(rest)) return Step::Done;
        return problem = driver.Find(rest) ? "not visible" : "not found", Step::Wait;
    }
    if (command == "expect-hidden") {
        if (!driver.IsVisible(rest)) return Step::Done;
        return problem = "still visible", Step::Wait;
    }
    if (command == "expect-log") {
        if (LogSeen(rest)) return Step::Done;
        return problem = "no such log line", Step::Wait;
    }
    if (command == "screenshot") {
        if (rest.empty()) return problem = "expected a name", Step::Fail;
        if (!screenshot) return problem = "screenshots are not available here", Step::Fail;
        return screenshot(rest, problem) ? Step::Done : Step::Fail;
    }
    if (command == "pick-file") {
        if (rest.empty()) return problem = "expected a path", Step::Fail;
        if (!pickFile) return problem = "picking files is not available here", Step::Fail;
        if (pickFile(rest)) return Step::Done;
        return problem = "no picture is being picked", Step::Wait;
    }
    problem = "unknown command \"" + command + "\"";
    return Step::Fail;
}

ScriptRunner::State ScriptRunner::Tick(double realSeconds) {
    if (state != State::Running) return state;
    // Added before any line runs, so this frame's time counts for the line that was waiting.
    waited += realSeconds;
    while (current < lines.size()) {
        const std::string line = Trim(lines[current]);
        if (line.empty() || line.front() == '#') {
            ++current;
            continue;
        }
        std::string problem;
        switch (Run(line, problem)) {
            case Step::Done: {
                ++current;
                waited = 0;
                // Let a frame pass after a tap so its effects are updated and laid out.
                const auto command = Split(line).first;
                if (command == "click" || command == "type" || command == "click-text" ||
                    command == "type-focused" || command == "key" || command == "pick-file")
                    return state;
                continue;
            }
            case Step::Wait:
                // wait is exempt because it measures time itself: under a timeout of 10, "wait 30"
                // would otherwise fail shortly after 10 s.
                if (Split(line).first != "wait" && waited > timeout) {
                    Fail(fmt::format("{} (waited {:.1f} s)", problem, waited));
                }
                return state;
            case Step::Fail:
                Fail(problem);
                return state;
        }
    }
    // Reached only when no line is left, so a script ending in a click passes on the Tick after
    // it.
    state = State::Passed;
    return state;
}

}  // namespace Platform
