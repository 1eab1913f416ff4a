// WindowScene: a live canvas with a main window and its manager, built in code, for the window
// framework's tests. Windows are added under any window; frames run on the fake clock through the
// frame loop, and every window hook is recorded in order.
#pragma once

#include "shell/ShellComponents.h"
#include "shell/UIManager.h"
#include "shell/Window.h"

#include "platform/core/FrameTime.h"
#include "platform/core/Log.h"
#include "platform/render/FrameLoop.h"
#include "platform/render/HeadlessRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/UiDriver.h"
#include "support/FakeTime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace Testing {

// Records "open X" and "close X" for every hook run.
class RecordingWindow : public Platform::Component<RecordingWindow, Quarvel::UI::Window> {
  public:
    // One list shared by all recording windows, so the order of hooks across different windows can
    // be compared directly. It is static and outlives a scene, which is why the WindowScene
    // constructor clears it.
    static std::vector<std::string>& Journal() {
        static std::vector<std::string> journal;
        return journal;
    }
    void OnWindowOpened() override { Journal().push_back("open " + id); }
    void OnWindowClosed() override { Journal().push_back("close " + id); }
};

// Collects log lines from its construction to its destruction, so create it just before the action
// under test. The observer holds a pointer to this object; the mutex member makes the class
// neither copyable nor movable, which keeps that pointer valid.
class LogLines {
  public:
    LogLines() {
        id = Platform::Log::AddObserver([this](Platform::LogLevel level, const std::string& line) {
            std::lock_guard hold(lock);
            lines.push_back({level, line});
        });
    }
    ~LogLines() { Platform::Log::RemoveObserver(id); }
    // Matches any part of a line, but the level must be equal.
    bool Has(Platform::LogLevel level, const std::string& text) const {
        std::lock_guard hold(lock);
        for (const auto& [l, line] : lines) {
            if (l == level && line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    // Counts lines at any level; a line that holds the text twice counts once.
    int Count(const std::string& text) const {
        std::lock_guard hold(lock);
        int n = 0;
        for (const auto& entry : lines) n += entry.second.find(text) != std::string::npos;
        return n;
    }

  private:
    int id = 0;
    mutable std::mutex lock;
    std::vector<std::pair<Platform::LogLevel, std::string>> lines;
};

class WindowScene {
  public:
    // Members are built in declaration order, so canvas and renderer exist before the loop and
    // driver that take them. The lookup asks for the manager each time it is called, so it may be
    // set up here before the manager exists.
    WindowScene()
        : renderer(1080, 1920), loop(canvas, renderer), driver(canvas, [](std::string_view id) {
              auto* window = Quarvel::UI::UIManager::Instance().GetWindow(id);
              return window ? &window->GetNode() : nullptr;
          }) {
        time = FakeTime::Install();
        Quarvel::UI::RegisterShellComponents();
        canvas.SetReferenceResolution({1080, 1920}, 0);
        canvas.SetScreenSize(1080, 1920);
        main = &canvas.Root().CreateChild("Main");
        main->Stretch();
        mainWindow = &main->AddComponent<Quarvel::UI::Window>();
        manager = &main->AddComponent<Quarvel::UI::UIManager>();
        manager->mainWindow = mainWindow;
        RecordingWindow::Journal().clear();
    }

    // The node's name serves as the window's id in lookups. Without a parent the node goes under
    // the main window's node.
    template <typename T = RecordingWindow>
    T& Add(const std::string& name, Platform::Node* under = nullptr) {
        Platform::Node& node = (under ? *under : *main).CreateChild(name);
        node.Stretch();
        return node.AddComponent<T>();
    }
    template <typename T = RecordingWindow>
    T& Add(const std::string& name, Quarvel::UI::Window& under) {
        return Add<T>(name, &under.GetNode());
    }
    // A shipped window layout, added under the main window.
    Platform::Node& LoadShipped(const std::string& file) {
        const std::string path = std::string(VORLO_ASSET_DIR) + "/ui/windows/" + file;
        Platform::LoadedWindow window = Platform::LayoutLoader::LoadWindowFile(path);
        // Layout errors fail the test without stopping it, so all of them are reported.
        for (const auto& e : window.errors) ADD_FAILURE() << e;
        return main->AddChild(std::move(window.root));
    }

    // Frames of the given real length; the game clock is scaled by FrameTime's time scale.
    void Run(double seconds, double frame = 0.125) {
        // The small tolerance keeps rounding errors from adding a frame. A length that is no
        // multiple of the frame is rounded up: 0.3 s at 0.125 s runs three frames, 0.375 s.
        for (double done = 0; done < seconds - 1e-9; done += frame) {
            // The fake clock moves in whole milliseconds, so a 0.0625 s frame advances it by 62 ms
            // while the loop is given the full 0.0625 s.
            time->Advance(std::chrono::milliseconds(static_cast<int>(frame * 1000)));
            loop.RunFrame(frame);
        }
    }

    Quarvel::UI::UIManager& Manager() { return Quarvel::UI::UIManager::Instance(); }
    static std::vector<std::string>& Journal() { return RecordingWindow::Journal(); }

    std::shared_ptr<FakeTime> time;
    Platform::Canvas canvas;
    Platform::HeadlessRenderer renderer;
    Platform::FrameLoop loop;
    Platform::UiDriver driver;
    // These three point into the canvas's tree and do not own anything.
    Platform::Node* main = nullptr;
    Quarvel::UI::Window* mainWindow = nullptr;
    Quarvel::UI::UIManager* manager = nullptr;
};

}  // namespace Testing
