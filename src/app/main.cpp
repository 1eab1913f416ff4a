// The game client's entry point and composition root: settings and command line, the save file, the
// layouts' components, the renderer (a window, an off-screen surface or none), the scenes, start-up,
// and the frame loop, optionally driven by a UI script.
#include "app/AutoplayBot.h"
#include "app/DailyQuestionScreens.h"
#include "app/FriendLinks.h"
#include "app/GameComponents.h"
#include "app/SceneLoader.h"
#include "app/SessionCapture.h"
#include "app/Startup.h"
#include "app/WindowScreenshots.h"

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "persist/Player.h"
#include "platform/audio/AudioBackend.h"
#include "platform/core/CommandLine.h"
#include "platform/core/FrameTime.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/MotionPreference.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "platform/device/GalleryPicker.h"
#include "platform/device/PortalGalleryPicker.h"
#include "platform/device/ShareSheet.h"
#include "platform/device/UrlOpener.h"
#include "platform/net/TrustStore.h"
#include "platform/render/FrameLoop.h"
#include "platform/render/HeadlessRenderer.h"
#include "platform/render/SdlInput.h"
#include "platform/render/SdlRenderer.h"
#include "platform/tween/TweenScheduler.h"
#include "platform/ui/FontMetrics.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/UiScene.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

using Platform::Log;

namespace {

// A simulated phone keeps its proportions in a window that fits a desktop screen.
std::pair<int, int> WindowSize(const Quarvel::Scenes::DeviceInfo& device) {
    constexpr int maxHeight = 900;
    if (device.height <= maxHeight) return {device.width, device.height};
    return {std::max(1, device.width * maxHeight / device.height), maxHeight};
}

// SIGTERM and SIGINT end the frame loop like closing the window. Installed before SDL starts, which
// then leaves them to us; a second signal ends the process at once.
std::atomic<int> stopSignal{0};

void InstallStopSignals() {
    struct sigaction action {};
    action.sa_handler = [](int signal) { stopSignal = signal; };
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (int signal : {SIGTERM, SIGINT}) sigaction(signal, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    InstallStopSignals();
    auto& settings = Platform::Settings::Instance();
    settings.LoadDefaults();
    if (auto exitCode = Platform::CommandLine::Parse(argc, argv, settings)) return *exitCode;
    if (auto logFile = settings.GetString("logFile"); !logFile.empty()) Platform::Log::SetFile(logFile);
    // The trusted certificates take tens of milliseconds to parse: done beside the start-up, ready
    // for the first connection.
    std::jthread trustStore(
        [caFile = settings.GetString("caFile")] { Platform::TrustStore::Prepare(caFile); });

    SessionCapture capture;
    if (!capture.Prepare(settings)) return 1;

    RegisterGameComponents();
    InstallDailyQuestionScreens();
    InstallFriendLinks();
    Player::Instance();
    capture.Install(settings);
    // Reduced motion: the flag, else the player's switch once touched, else the desktop's preference,
    // which a worker asks for while the scenes load and which applies when it comes.
    const bool motionFlag = settings.GetBool("reduceMotion", false);
    const auto playerMotion = []() -> std::optional<bool> {
        const auto& database = Player::Instance().database;
        if (!database.reduceMotionChosen) return std::nullopt;
        return database.reduceMotion;
    };
    Platform::TweenScheduler::Instance().SetReduceMotion(
        Platform::MotionPreference::Decide(motionFlag, playerMotion(), std::nullopt));
    std::jthread desktopMotion;
    if (!motionFlag && !playerMotion()) {
        desktopMotion = std::jthread([playerMotion] {
            const auto desktop = Platform::MotionPreference::ReadDesktop();
            if (!desktop) return;
            Platform::MainThreadQueue::Instance().Post([playerMotion, desktop] {
                Platform::TweenScheduler::Instance().SetReduceMotion(
                    Platform::MotionPreference::Decide(false, playerMotion(), desktop));
            });
        });
    }

    const auto device = Quarvel::Scenes::DeviceInfo::FromSettings();
    const bool headless = settings.GetBool("headless", false);
    const std::string screenshotDir = settings.GetString("screenshot");
    std::unique_ptr<Platform::Renderer> renderer;
    Platform::SdlRenderer* sdl = nullptr;
    const std::string drawingName = settings.GetString("renderer", "auto");
    const auto drawing = Platform::ParseWindowDrawing(drawingName.empty() ? "auto" : drawingName);
    if (!drawing) {
        std::fprintf(stderr, "--renderer takes auto, gpu or software, not \"%s\"\n", drawingName.c_str());
        return 2;
    }
    if (!headless) {
        const auto [w, h] = WindowSize(device);
        auto windowed = Platform::SdlRenderer::CreateWindowed("Vorlo Trivia", w, h, true, *drawing);
        if (!windowed) Log::Warning("No window could be opened, running headless");
        sdl = windowed.get();
        renderer = std::move(windowed);
    }
    // Frame times headless: each frame drawn by the software renderer, as a phone without a GPU would.
    const std::string frameTimesFile = settings.GetString("frameTimes");
    if (!renderer && (!screenshotDir.empty() || !frameTimesFile.empty())) {
        auto offscreen = Platform::SdlRenderer::CreateOffscreen(device.width, device.height);
        sdl = offscreen.get();
        renderer = std::move(offscreen);
    }
    if (!renderer) renderer = std::make_unique<Platform::HeadlessRenderer>(device.width, device.height);
    const std::string scriptFile = settings.GetString("script");
    // A headless script still takes screenshots: frames stay undrawn, but a "screenshot" line draws
    // the screen once with the software renderer, whose fonts also measure the text for layout.
    std::unique_ptr<Platform::SdlRenderer> scriptShots;
    if (!sdl && !scriptFile.empty()) {
        scriptShots = Platform::SdlRenderer::CreateOffscreen(renderer->Width(), renderer->Height());
        sdl = scriptShots.get();
    }
    if (sdl) Platform::FontMetrics::Install(sdl->Metrics());
    if (sdl && settings.Has("cacheKeep")) {
        const double keep = std::max(0.0, settings.GetFloat("cacheKeep", 10));
        sdl->textKeepSeconds = keep;
        sdl->Metrics()->fontKeepSeconds = keep;
    }
    // The sound device opens on a thread of its own while the scenes load; a short run waits for it
    // before it ends.
    Platform::AudioBackend::Instance();
    struct AudioOpened {
        ~AudioOpened() { Platform::AudioBackend::FinishOpening(); }
    } audioOpened;
    // A windowed run hands links to the desktop; headless runs only log them.
    if (sdl && !headless) Platform::UrlOpener::Set(std::make_shared<Platform::SdlUrlOpener>());
    if (sdl && !headless) Platform::ShareSheet::Set(std::make_shared<Platform::ClipboardShareSheet>());
    // A window takes dropped pictures, and the desktop's file dialog where the session offers it;
    // headless runs answer picks from their script.
    if (sdl && !headless) {
        Platform::DropFiles::Install();
        Platform::GalleryPicker::Set(std::make_shared<Platform::PortalGalleryPicker>());
    }

    Platform::UiScene scene;
    auto& canvas = scene.GetCanvas();
    canvas.SetScreenSize(renderer->Width(), renderer->Height());
    if (device.IsMobile()) SceneLoader::SimulatePhoneBars(canvas);
    SceneLoader loader(scene,
                       {{"mobile", "mobile.json"}, {"tablet", "tablet.json"}, {"desktop", "desktop.json"}});
    loader.Install();

    Platform::FrameLoop loop(canvas, *renderer);
    int exitCode = 0;
    int frameRate = static_cast<int>(settings.GetInt("targetFrameRate", 60));

    Startup startup;
    startup.api = settings.GetString("server");
    startup.device = device;
    startup.waitTime = static_cast<float>(settings.GetFloat("splashWait", 5));
    startup.targetFrameRate = frameRate;
    if (const std::string forced = settings.GetString("uiScene"); !forced.empty()) {
        startup.desktopUIScene = startup.tabletUIScene = startup.mobileUIScene = forced;
    }
    startup.setTargetFrameRate = [&frameRate](int fps) { frameRate = fps; };
    startup.quit = [&loop] { loop.Quit(); };
    startup.subscribeTopic = [](const std::string& topic) {
        Log::Info("Subscribed to push topic {}", topic);
    };

    if (!screenshotDir.empty() && scriptFile.empty()) {
        // Pictures of every window of the UI scene this device gets, then exit.
        if (!scene.Load(Platform::Paths::Asset("ui/scenes/" + startup.ChooseUIScene() + ".json"))) {
            for (const auto& error : scene.Errors()) Log::Error("{}", error);
            return 1;
        }
        const auto failed = WriteWindowScreenshots(scene, loop, *renderer, screenshotDir);
        for (const auto& file : failed) Log::Error("Screenshot not written: {}", file);
        return failed.empty() ? 0 : 1;
    }

    Platform::UiDriver driver(scene);
    std::unique_ptr<AutoplayBot> bot;
    if (const std::string mode = settings.GetString("autoplay"); !mode.empty()) {
        const auto parsedMode = AutoplayBot::ParseMode(mode);
        const auto answers = AutoplayBot::ParseAnswers(settings.GetString("autoplayAnswers"));
        if (!parsedMode || !answers) {
            std::fprintf(stderr,
                         "--autoplay takes battle, versus, timetrial or category; --autoplay-answers takes "
                         "right, wrong or random\n");
            return 2;
        }
        AutoplayBot::Options options;
        options.mode = *parsedMode;
        options.answers = *answers;
        options.games = static_cast<int>(std::max<std::int64_t>(1, settings.GetInt("autoplayGames", 1)));
        bot = std::make_unique<AutoplayBot>(driver, options);
    }
    std::unique_ptr<Platform::ScriptRunner> script;
    if (const std::string& file = scriptFile; !file.empty()) {
        script = std::make_unique<Platform::ScriptRunner>(
            driver, [&](const std::string& name, std::string& problem) {
                const auto dir = std::filesystem::path(screenshotDir.empty() ? "." : screenshotDir);
                std::error_code ignored;
                std::filesystem::create_directories(dir, ignored);
                Platform::Renderer& shooter = scriptShots ? *scriptShots : *renderer;
                if (shooter.Screenshot(canvas, nullptr, (dir / (name + ".png")).string())) return true;
                problem = "the renderer could not write it";
                return false;
            });
        script->SetPickFile(
            [](const std::string& path) { return Platform::GalleryPicker::Instance().Answer(path); });
        if (!script->LoadFile(file)) {
            std::fprintf(stderr, "Cannot read the script %s\n", file.c_str());
            return 1;
        }
    }

    if (sdl && !headless && !scriptShots) {
        loop.pollInput = [&] { return Platform::SdlInput::Poll(canvas, sdl->Window()); };
        Platform::SdlInput::InstallIdleWait(loop);
    }
    const double exitAfter = settings.GetFloat("exitAfter", 0);
    double total = 0;
    loop.onFrame = [&](double seconds) {
        if (const int signal = stopSignal.exchange(0)) {
            Log::Info("Stopping on {}", signal == SIGTERM ? "SIGTERM" : "SIGINT");
            loop.Quit();
        }
        startup.Update(seconds);
        Quarvel::Audio::Sounds::SoundManager::Instance().Update(seconds);
        Quarvel::Audio::Music::MusicManager::Instance().Update(seconds);
        total += seconds;
        if (script) {
            const auto state = script->Tick(seconds);
            if (state == Platform::ScriptRunner::State::Passed) {
                Log::Info("Script passed");
                loop.Quit();
            } else if (state == Platform::ScriptRunner::State::Failed) {
                std::fprintf(stderr, "Script failed: %s\n", script->Failure().c_str());
                Log::Error("Script failed: {}", script->Failure());
                exitCode = 1;
                loop.Quit();
            }
        }
        if (bot) {
            const auto state = bot->Tick(seconds);
            if (state == AutoplayBot::State::Passed) {
                Log::Info("Autoplay played {} matches", bot->GamesPlayed());
                loop.Quit();
            } else if (state == AutoplayBot::State::Failed) {
                std::fprintf(stderr, "Autoplay failed: %s\n", bot->Failure().c_str());
                Log::Error("Autoplay failed: {}", bot->Failure());
                exitCode = 1;
                loop.Quit();
            }
        }
        if (exitAfter > 0 && total >= exitAfter) {
            Log::Info("Exiting after {} s", exitAfter);
            loop.Quit();
        }
        // What counts frame time without drawing keeps the loop awake: a script or the bot checks the
        // screen every frame, the splash screen's wait and --exit-after end on time.
        auto& frameTime = Platform::FrameTime::Instance();
        if (script || bot) frameTime.RequestFrameWithin(0);
        if (exitAfter > 0) frameTime.RequestFrameWithin(exitAfter - total);
        if (const auto splash = startup.SecondsUntilMenu()) frameTime.RequestFrameWithin(*splash);
    };

    std::ofstream frameTimes;
    if (!frameTimesFile.empty()) {
        frameTimes.open(frameTimesFile, std::ios::trunc);
        if (!frameTimes) {
            Log::Error("Frame times not written: {} cannot be opened", frameTimesFile);
        } else {
            frameTimes << "# milliseconds drew\n";
            loop.onFrameDone = [&frameTimes](double seconds, bool drew) {
                frameTimes << fmt::format("{:.3f} {}\n", seconds * 1e3, drew ? 1 : 0);
            };
        }
    }

    startup.Start();
    loop.Run(frameRate);
    loop.onFrameDone = nullptr;
    frameTimes.close();
    Player::Instance().Save();
    return exitCode;
}
