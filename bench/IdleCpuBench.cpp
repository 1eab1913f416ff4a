// CPU time of the client standing on a still screen in a window: the frame loop at 60 frames a second
// (input, updates, layout, render only on change) showing the shipped Start screen, as process CPU
// time over wall time. The baseline in the same run is the same window with one button pulsing, so
// every frame draws. The window is drawn as the client's --renderer auto draws it (VORLO_BENCH_RENDERER
// names another). Without a display SDL's off-screen video driver stands in (the dummy driver if
// that is missing too); the output line names the driver used. A third run stands on the same screen
// with the audio device open and resting, as the client's is while its music is muted, and counts how
// often the device's thread wakes.
#include "BenchReport.h"
#include "ShippedScreen.h"

#include "platform/audio/SdlAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/render/FrameLoop.h"
#include "platform/render/SdlInput.h"
#include "platform/render/SdlRenderer.h"
#include "platform/tween/TweenScheduler.h"
#include "platform/ui/FontMetrics.h"

#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int frameRate = 60;
constexpr double measuredSeconds = 4.0;
// A 1080 × 2340 phone in a window that fits a desktop screen, as the client opens it.
constexpr int windowWidth = 415, windowHeight = 900;

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Context switches so far of the process's SDL audio threads: each one is a wake-up.
long AudioThreadWakeups() {
    long total = 0;
    std::error_code ignored;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ignored)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("SDLAudio", 0) != 0) continue;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::stol(line.substr(line.find(':') + 1));
        }
    }
    return total;
}

struct Run {
    double cpuPercent = 0;
    long frames = 0;
    long drawn = 0;
};

// The window's renderer, counting the frames the loop draws.
class Counting : public Platform::Renderer {
  public:
    explicit Counting(Platform::SdlRenderer& sdl) : sdl(sdl) {}
    void Render(Platform::Canvas& canvas) override {
        ++drawn;
        sdl.Render(canvas);
    }
    bool Screenshot(Platform::Canvas& canvas, const Platform::Node* node, const std::string& path) override {
        return sdl.Screenshot(canvas, node, path);
    }
    int Width() const override { return sdl.Width(); }
    int Height() const override { return sdl.Height(); }
    long drawn = 0;

  private:
    Platform::SdlRenderer& sdl;
};

// Settles for half a second (first draw, text cached), then measures.
Run Measure(Platform::SdlRenderer& renderer, Platform::Canvas& canvas) {
    Counting counting(renderer);
    Platform::FrameLoop loop(canvas, counting);
    using Clock = std::chrono::steady_clock;
    Clock::time_point start = Clock::now();
    double cpuStart = 0;
    bool measuring = false;
    Run run;
    loop.pollInput = [&] { return Platform::SdlInput::Poll(canvas, renderer.Window()); };
    long drawnBefore = 0;
    loop.onFrame = [&](double) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (!measuring && elapsed >= 0.5) {
            measuring = true;
            start = Clock::now();
            cpuStart = CpuSeconds();
            drawnBefore = counting.drawn;
            return;
        }
        if (!measuring) return;
        ++run.frames;
        if (elapsed >= measuredSeconds) {
            run.cpuPercent = (CpuSeconds() - cpuStart) / elapsed * 100;
            run.drawn = counting.drawn - drawnBefore;
            loop.Quit();
        }
    };
    loop.Run(frameRate);
    return run;
}

}  // namespace

int main() {
    Platform::Log::SetConsoleLevel(Platform::LogLevel::Error);
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!display && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The window drawn as the client draws it by default; VORLO_BENCH_RENDERER=gpu|software for another.
    const char* asked = std::getenv("VORLO_BENCH_RENDERER");
    const auto drawing = Platform::ParseWindowDrawing(asked && *asked ? asked : "auto");
    if (!drawing) {
        std::fprintf(stderr, "idle_cpu: VORLO_BENCH_RENDERER takes auto, gpu or software\n");
        return 1;
    }
    auto renderer =
        Platform::SdlRenderer::CreateWindowed("Vorlo bench", windowWidth, windowHeight, true, *drawing);
    if (!renderer && !display) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        renderer =
            Platform::SdlRenderer::CreateWindowed("Vorlo bench", windowWidth, windowHeight, true, *drawing);
    }
    if (!renderer) return 1;
    Platform::FontMetrics::Install(renderer->Metrics());

    Platform::Canvas canvas;
    Platform::Node* start = Bench::LoadShippedScreen(canvas, "Start", renderer->Width(), renderer->Height());
    if (!start) return 1;
    const Run idle = Measure(*renderer, canvas);

    // The client's audio at rest on a still menu: the device open, a song looping at no volume.
    auto audio = Platform::SdlAudioBackend::Open();
    auto song = audio->CreateSource(false);
    song->SetClip(audio->LoadClip(Bench::SourceFile("assets/audio/music/main_menu_1.ogg")));
    song->SetLoop(true);
    song->SetVolume(0);
    song->Play();
    const long wakeupsBefore = AudioThreadWakeups();
    const Run resting = Measure(*renderer, canvas);
    const double wakeupsPerSecond =
        static_cast<double>(AudioThreadWakeups() - wakeupsBefore) / measuredSeconds;
    const std::string audioName = audio->Name();
    song.reset();
    audio.reset();

    Platform::Node* button = start->Find("Panel/LoginButton");
    Platform::TweenScheduler::Instance()
        .To(Platform::Vec2{1, 1}, Platform::Vec2{1.05f, 1.05f}, 0.6,
            [button](const Platform::Vec2& s) { button->SetScale(s); })
        .SetLoops(-1, Platform::LoopType::Yoyo)
        .Link(button->Lifetime());
    const Run busy = Measure(*renderer, canvas);

    std::printf("idle_cpu: video driver %s, renderer %s, %dx%d window, %d fps cap, %.0f s each\n",
                SDL_GetCurrentVideoDriver(), renderer->Describe().c_str(), renderer->Width(),
                renderer->Height(), frameRate, measuredSeconds);
    std::printf("idle_cpu: still screen drew %ld of %ld frames, pulsing one drew %ld of %ld\n", idle.drawn,
                idle.frames, busy.drawn, busy.frames);
    std::printf("idle_cpu: audio on %s, its threads woke %.0f times a second while resting\n",
                audioName.c_str(), wakeupsPerSecond);
    Bench::Report("idle_cpu.still_screen", idle.cpuPercent, "% of a core", "<= 2");
    Bench::Report("idle_cpu.still_screen_audio_resting", resting.cpuPercent, "% of a core", "<= 0.5");
    Bench::Report("idle_cpu.audio_resting_vs_none", resting.cpuPercent / std::max(1e-9, idle.cpuPercent),
                  "x the still screen without audio", "none; see %");
    Bench::Report("idle_cpu.drawing_every_frame", busy.cpuPercent, "% of a core", "baseline");
    Bench::Report("idle_cpu.still_vs_drawing", idle.cpuPercent / std::max(1e-9, busy.cpuPercent),
                  "x drawing every frame", "none; see %");
    return 0;
}
