// What the client costs a player's machine, measured from outside on the real program against a
// local vorlo-server, beside a bare SDL2 program (bench/BareSdlWindow.cpp) measured in the same run:
//   - cold start, exec to a screen that takes a click: the start screen with no account, the main
//     menu signed in; with and without reduced motion; headless, the splash wait at 0;
//   - memory (PSS) at the main menu in a window, beside the bare window, and headless;
//   - CPU of a still main menu in a window over a few seconds, the main thread and the whole
//     process, music muted, beside the bare window.
// The window is a real X server's: $DISPLAY, else an Xvfb this bench starts, else SDL's off-screen
// driver (said in the output). VORLO_BENCH_CLIENT names another client binary to measure.
#include "BenchReport.h"

#include "support/ServerProcess.h"
#include "support/Spawn.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int startRounds = 5;
constexpr auto settle = 2500ms;  // fades, the avatar, the first clock tick
// The client keeps unused font sizes and text pictures 10 s: memory is read again this long after the
// menu's last sign-in request, once that time and the sweep after the next frame have passed.
constexpr auto cacheSwept = 11500ms;
// Idle CPU is measured over this long; VORLO_BENCH_IDLE_SECONDS sets another.
std::chrono::milliseconds CpuWindow() {
    const char* seconds = std::getenv("VORLO_BENCH_IDLE_SECONDS");
    const double value = seconds && *seconds ? std::atof(seconds) : 5;
    return std::chrono::milliseconds(static_cast<long long>(std::clamp(value, 1.0, 600.0) * 1000));
}
constexpr auto startTimeout = 30s;

std::string BuildDir() {
    const char* dir = std::getenv("VORLO_BUILD_DIR");
    return dir && *dir ? dir : "build-bench";
}

std::string ClientBinary() {
    if (const char* path = std::getenv("VORLO_BENCH_CLIENT"); path && *path) return path;
    return BuildDir() + "/src/app/vorlo";
}

std::string BareBinary() {
    return BuildDir() + "/bench/bare_sdl_window";
}

// A program whose output the bench reads line by line.
class Child {
  public:
    explicit Child(std::vector<std::string> args) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        started = Clock::now();
        pid = Testing::Spawn(std::move(args), fds[1]);
        close(fds[1]);
        out = fds[0];
    }
    ~Child() {
        Stop();
        if (out >= 0) close(out);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Reads until a line containing `marker` arrives: when it did, or none on timeout or exit.
    std::optional<Clock::time_point> WaitFor(const std::string& marker, std::chrono::milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            if (const auto at = buffer.find(marker); at != std::string::npos) {
                buffer.erase(0, at + marker.size());
                return seenAt;
            }
            if (!ReadSome(deadline)) return std::nullopt;
        }
        return std::nullopt;
    }

    // Keeps reading (so the program never blocks on a full pipe) for that long.
    void Drain(std::chrono::milliseconds duration) {
        const auto until = Clock::now() + duration;
        while (Clock::now() < until) {
            if (!ReadSome(until)) std::this_thread::sleep_until(until);
            if (buffer.size() > 1 << 20) buffer.erase(0, buffer.size() - 4096);
        }
    }

    void Stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        for (int i = 0; i < 500; ++i) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                return;
            }
            Drain(10ms);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

    pid_t Pid() const { return pid; }
    Clock::time_point Started() const { return started; }

  private:
    bool ReadSome(Clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{out, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count()))) <= 0) return true;
        char chunk[4096];
        const ssize_t n = read(out, chunk, sizeof chunk);
        if (n <= 0) return false;
        seenAt = Clock::now();
        buffer.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid = -1;
    int out = -1;
    std::string buffer;
    Clock::time_point started;
    Clock::time_point seenAt;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Milliseconds from exec to the marker, the median of `startRounds` runs of what args() gives.
std::optional<double> StartTime(const std::string& name,
                                const std::function<std::vector<std::string>()>& args,
                                const std::string& marker) {
    std::vector<double> runs;
    for (int round = 0; round < startRounds; ++round) {
        Child child(args());
        const auto at = child.WaitFor(marker, startTimeout);
        if (!at) {
            std::fprintf(stderr, "client_cost: %s never reached \"%s\"\n", name.c_str(), marker.c_str());
            return std::nullopt;
        }
        runs.push_back(std::chrono::duration<double, std::milli>(*at - child.Started()).count());
    }
    std::sort(runs.begin(), runs.end());
    std::printf("client_cost: %s: %.0f / %.0f / %.0f ms (fastest / median / slowest of %d)\n", name.c_str(),
                runs.front(), Median(runs), runs.back(), startRounds);
    return Median(runs);
}

// Resident memory shared fairly between processes, in MB, and its anonymous part.
std::pair<double, double> Pss(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    double pss = 0, anon = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Pss:", 0) == 0) pss = std::stod(line.substr(4)) / 1024;
        if (line.rfind("Pss_Anon:", 0) == 0) anon = std::stod(line.substr(9)) / 1024;
    }
    return {pss, anon};
}

// Nanoseconds on a CPU so far: the main thread's and the whole process's (its live threads).
std::pair<double, double> CpuNanos(pid_t pid) {
    const auto read = [](const fs::path& file) {
        std::ifstream in(file);
        double ns = 0;
        in >> ns;
        return ns;
    };
    const fs::path proc = "/proc/" + std::to_string(pid);
    double all = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(proc / "task", ec)) all += read(task.path() / "schedstat");
    return {read(proc / "task" / std::to_string(pid) / "schedstat"), all};
}

// Each live thread's name and nanoseconds on a CPU so far.
std::map<std::string, double> ThreadNanos(pid_t pid) {
    std::map<std::string, double> threads;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(fs::path("/proc/" + std::to_string(pid)) / "task", ec)) {
        std::ifstream comm(task.path() / "comm"), stat(task.path() / "schedstat");
        std::string name;
        std::getline(comm, name);
        double ns = 0;
        stat >> ns;
        threads[name + " (" + task.path().filename().string() + ")"] = ns;
    }
    return threads;
}

// The mappings holding the most PSS, in MB, largest first.
std::vector<std::pair<double, std::string>> LargestMappings(pid_t pid, std::size_t count) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    std::map<std::string, double> byName;
    std::string current;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
            line.find('-') < line.find(' ')) {
            // "start-end perms offset dev inode [name]"
            std::istringstream fields(line);
            std::string range, perms, offset, dev, inode, name;
            fields >> range >> perms >> offset >> dev >> inode;
            std::getline(fields, name);
            name.erase(0, name.find_first_not_of(' '));
            current = name.empty() ? "[anonymous]" : name;
        } else if (line.rfind("Pss:", 0) == 0) {
            byName[current] += std::stod(line.substr(4)) / 1024;
        }
    }
    std::vector<std::pair<double, std::string>> largest;
    for (const auto& [name, mb] : byName) largest.emplace_back(mb, name);
    std::sort(largest.rbegin(), largest.rend());
    if (largest.size() > count) largest.resize(count);
    return largest;
}

struct Idle {
    double pssMb = 0, anonMb = 0, mainPercent = 0, processPercent = 0;
    double beforeSweepPssMb = 0;  // the PSS read first, before the caches' keep time had passed
    Clock::time_point seenAt;     // when the marker came
    std::vector<std::pair<double, std::string>> mappings;        // MB, name
    std::vector<std::pair<double, std::string>> threadPercents;  // % of a core, name
};

// Waits for the marker, lets the screen settle, then reads memory and the CPU over `CpuWindow()`.
std::optional<Idle> MeasureIdle(Child& child, const std::string& marker, bool cpu) {
    const auto seen = child.WaitFor(marker, startTimeout);
    if (!seen) return std::nullopt;
    child.Drain(settle);
    Idle idle;
    idle.seenAt = *seen;
    std::tie(idle.pssMb, idle.anonMb) = Pss(child.Pid());
    idle.mappings = LargestMappings(child.Pid(), 8);
    if (!cpu) return idle;
    const auto [main0, all0] = CpuNanos(child.Pid());
    const auto threads0 = ThreadNanos(child.Pid());
    const auto t0 = Clock::now();
    child.Drain(CpuWindow());
    const auto [main1, all1] = CpuNanos(child.Pid());
    const auto threads1 = ThreadNanos(child.Pid());
    const double wall = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    idle.mainPercent = (main1 - main0) / wall * 100;
    idle.processPercent = (all1 - all0) / wall * 100;
    for (const auto& [name, ns] : threads1) {
        const auto before = threads0.find(name);
        const double spent = ns - (before == threads0.end() ? 0 : before->second);
        if (spent > 0) idle.threadPercents.emplace_back(spent / wall * 100, name);
    }
    std::sort(idle.threadPercents.rbegin(), idle.threadPercents.rend());
    return idle;
}

// A display for the window figures: $DISPLAY, or an Xvfb of our own; none means off-screen.
struct Display {
    std::string description;
    std::unique_ptr<Child> xvfb;
};

// Reads the memory again once what the client keeps unused has been let go.
void ReadSettled(Child& child, Idle& idle) {
    idle.beforeSweepPssMb = idle.pssMb;
    const auto left = idle.seenAt + cacheSwept - Clock::now();
    if (left > 0ms) child.Drain(std::chrono::duration_cast<std::chrono::milliseconds>(left));
    std::tie(idle.pssMb, idle.anonMb) = Pss(child.Pid());
}

Display FindDisplay() {
    Display display;
    if (const char* d = std::getenv("DISPLAY"); d && *d) {
        display.description = std::string("the display ") + d;
        return display;
    }
    std::string xvfb;
    for (std::string_view path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin"; !path.empty();) {
        const auto colon = std::min(path.find(':'), path.size());
        const fs::path candidate = fs::path(path.substr(0, colon)) / "Xvfb";
        if (xvfb.empty() && access(candidate.c_str(), X_OK) == 0) xvfb = candidate.string();
        path.remove_prefix(std::min(path.size(), colon + 1));
    }
    int fds[2];
    if (!xvfb.empty() && pipe(fds) == 0) {
        // -displayfd: the server picks a free display and writes its number here.
        display.xvfb = std::make_unique<Child>(std::vector<std::string>{
            xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        char number[16] = {};
        if (poll(&p, 1, 10000) > 0 && read(fds[0], number, sizeof number - 1) > 0) {
            const std::string name = ":" + std::string(number).substr(0, std::string(number).find('\n'));
            setenv("DISPLAY", name.c_str(), 1);
            display.description = "an Xvfb of this bench's on " + name;
        } else {
            display.xvfb.reset();
        }
        close(fds[0]);
    }
    if (display.description.empty()) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        display.description = "no X server (no Xvfb installed): SDL's off-screen driver, not a real window";
    }
    return display;
}

}  // namespace

int main() {
    const std::string client = ClientBinary();
    if (!fs::exists(client) || !fs::exists(BareBinary())) {
        std::fprintf(stderr, "client_cost: %s or %s is missing\n", client.c_str(), BareBinary().c_str());
        return 1;
    }
    Testing::ServerProcess server;
    if (!server.Start()) {
        std::fprintf(stderr, "client_cost: the server did not start\n");
        return 1;
    }
    const fs::path home = fs::path(server.DataDir()) / "client-cost";
    fs::create_directories(home);
    const auto script = [&](const std::string& name, const std::vector<std::string>& lines) {
        const std::string path = (home / (name + ".script")).string();
        std::ofstream out(path);
        for (const auto& line : lines) out << line << "\n";
        return path;
    };
    const std::vector<std::string> common = {"--server",      server.Uri(),
                                             "--ca-file",     server.CaFile(),
                                             "--image-port",  std::to_string(server.ImagePort()),
                                             "--splash-wait", "0"};
    const auto clientArgs = [&](const fs::path& dataDir, std::vector<std::string> extra) {
        std::vector<std::string> args{client, "--data-dir", dataDir.string()};
        args.insert(args.end(), common.begin(), common.end());
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };

    // The signed-in player: an account made through the start screen, as a player makes one.
    const fs::path account = home / "account";
    const std::string create =
        script("create", {"timeout 30", "wait-window Start", "click-text Create Account",
                          "wait-window Create", "click-text 3 to 20 letters or digits",
                          "type-focused Kestrel", "key Return", "wait-window RegisterPrompt"});
    if (Testing::RunToExit(clientArgs(account, {"--headless", "--reduce-motion", "--script", create}),
                           (home / "create.out").string(), 60s) != 0) {
        std::fprintf(stderr, "client_cost: no account could be made\n%s\n",
                     Testing::ReadWholeFile(home / "create.out").c_str());
        return 1;
    }

    // Cold starts. A window "takes a click" when the script's click on it lands; the script then
    // passes on the next frame, which is when the log says so.
    const std::string startClick =
        script("start", {"timeout 30", "wait-window Start", "click Start/Panel/LoginButton"});
    const std::string menuClick =
        script("menu", {"timeout 30", "wait-window MainMenu", "click MainMenu/TopBar/Settings"});
    int fresh = 0;
    const auto startScreen = [&](bool reduced) {
        std::vector<std::string> extra{"--headless", "--script", startClick};
        if (reduced) extra.push_back("--reduce-motion");
        return clientArgs(home / ("fresh-" + std::to_string(++fresh)), extra);
    };
    const auto mainMenu = [&](bool reduced) {
        std::vector<std::string> extra{"--headless", "--script", menuClick};
        if (reduced) extra.push_back("--reduce-motion");
        return clientArgs(account, extra);
    };
    const auto bare = StartTime(
        "bare SDL2 program, one frame in memory",
        [] {
            return std::vector<std::string>{BareBinary(), "--headless"};
        },
        "ready");
    // Mostly the dynamic loader's work: the libraries the program is linked with.
    const auto firstLine = StartTime(
        "exec to the client's first log line", [&] { return startScreen(true); }, "[info]");
    const auto start = StartTime(
        "start screen, no account, reduced motion", [&] { return startScreen(true); }, "Script passed");
    const auto startFull = StartTime(
        "start screen, no account, full motion", [&] { return startScreen(false); }, "Script passed");
    const auto menu = StartTime(
        "main menu, signed in, reduced motion", [&] { return mainMenu(true); }, "Script passed");
    const auto menuFull = StartTime(
        "main menu, signed in, full motion", [&] { return mainMenu(false); }, "Script passed");
    if (!bare || !firstLine || !start || !startFull || !menu || !menuFull) return 1;

    // Memory and CPU at a still main menu, music muted, beside a bare window.
    {
        const std::string file = (account / "savedata.qvd").string();
        auto save = nlohmann::ordered_json::parse(Testing::ReadWholeFile(file), nullptr, false);
        if (save.is_object()) {
            save["musicVolume"] = 0.0;
            std::ofstream(file) << save.dump(4);
        }
    }
    const Display display = FindDisplay();
    std::optional<Idle> bareWindow, bareSurface, menuWindow, menuHeadless;
    {
        Child child({BareBinary(), "--stay"});
        bareWindow = MeasureIdle(child, "ready", true);
    }
    {
        Child child({BareBinary(), "--stay", "--surface"});
        bareSurface = MeasureIdle(child, "ready", false);
    }
    {
        // Signed in: the last request of the sign-in is the daily question's.
        Child child(clientArgs(account, {}));
        menuWindow = MeasureIdle(child, "\"type\":\"question/daily\"", true);
        if (menuWindow) ReadSettled(child, *menuWindow);
    }
    {
        Child child(clientArgs(account, {"--headless"}));
        menuHeadless = MeasureIdle(child, "\"type\":\"question/daily\"", false);
        if (menuHeadless) ReadSettled(child, *menuHeadless);
    }
    if (!bareWindow || !bareSurface || !menuWindow || !menuHeadless) {
        std::fprintf(stderr, "client_cost: a window run never reached its screen\n");
        return 1;
    }

    std::printf("client_cost: %s; starts headless with --splash-wait 0, median of %d\n", client.c_str(),
                startRounds);
    Bench::Report("client_cost.bare_sdl_start", *bare, "ms", "baseline");
    Bench::Report("client_cost.first_log_line", *firstLine, "ms", "none; see the bare start");
    Bench::Report("client_cost.start_screen_reduced_motion", *start, "ms", "<= 250");
    Bench::Report("client_cost.start_screen_reduced_motion_vs_bare", *start / *bare, "x bare start",
                  "none; see ms");
    Bench::Report("client_cost.start_screen_full_motion", *startFull, "ms", "none");
    Bench::Report("client_cost.main_menu_reduced_motion", *menu, "ms", "<= 250");
    Bench::Report("client_cost.main_menu_reduced_motion_vs_bare", *menu / *bare, "x bare start",
                  "none; see ms");
    Bench::Report("client_cost.main_menu_full_motion", *menuFull, "ms", "none");

    std::printf(
        "client_cost: window on %s; menu PSS %.1f s after the last sign-in request, once the client's "
        "caches have let go of what it left unused for 10 s; the bare window's %.1f s after it is up\n",
        display.description.c_str(), std::chrono::duration<double>(cacheSwept).count(),
        std::chrono::duration<double>(settle).count());
    Bench::Report("client_cost.main_menu_window_pss_before_sweep", menuWindow->beforeSweepPssMb, "MB",
                  "none; read 2.5 s after sign-in");
    Bench::Report("client_cost.bare_window_pss", bareWindow->pssMb, "MB", "baseline");
    Bench::Report("client_cost.main_menu_window_pss", menuWindow->pssMb, "MB", "none; see above bare");
    Bench::Report("client_cost.main_menu_window_pss_above_bare", menuWindow->pssMb - bareWindow->pssMb, "MB",
                  "<= 10");
    Bench::Report("client_cost.main_menu_window_anon_above_bare", menuWindow->anonMb - bareWindow->anonMb,
                  "MB", "none; part of the above");
    // The bare window drawn without GL, as the client's software window is.
    Bench::Report("client_cost.bare_surface_window_pss", bareSurface->pssMb, "MB", "baseline");
    Bench::Report("client_cost.main_menu_window_pss_above_bare_surface",
                  menuWindow->pssMb - bareSurface->pssMb, "MB", "none; see above bare");
    Bench::Report("client_cost.main_menu_headless_pss", menuHeadless->pssMb, "MB", "<= 22.1, as before");
    for (const auto& [mb, name] : menuWindow->mappings)
        std::printf("client_cost: menu window PSS %6.2f MB %s\n", mb, name.c_str());
    for (const auto& [mb, name] : bareWindow->mappings)
        std::printf("client_cost: bare window PSS %6.2f MB %s\n", mb, name.c_str());

    std::printf("client_cost: idle CPU over %.0f s, music muted\n",
                std::chrono::duration<double>(CpuWindow()).count());
    for (const auto& [percent, name] : menuWindow->threadPercents)
        std::printf("client_cost: menu window thread %-24s %.3f %% of a core\n", name.c_str(), percent);
    Bench::Report("client_cost.bare_window_idle_process", bareWindow->processPercent, "% of a core",
                  "baseline");
    Bench::Report("client_cost.main_menu_idle_main_thread", menuWindow->mainPercent, "% of a core", "<= 0.1");
    Bench::Report("client_cost.main_menu_idle_process", menuWindow->processPercent, "% of a core", "<= 0.5");
    Bench::Report("client_cost.main_menu_idle_process_minus_bare",
                  menuWindow->processPercent - bareWindow->processPercent, "% of a core", "none; see %");
    return 0;
}
