// The gallery picker's pick under way: each pick ends once, on the main thread, with a path, a cancel
// or an error; late reports of an older pick and dropped files nobody asked for are dropped.
#include "platform/device/GalleryPicker.h"

#include "platform/core/MainThreadQueue.h"
#include "support/LogCapture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

using Platform::GalleryPicker;
using Platform::PickResult;
using Outcome = PickResult::Outcome;

namespace {

// A picker with a dialog of its own that the test answers.
class DialogPicker : public GalleryPicker {
  public:
    bool ShowsDialog() const override { return true; }
    // Passes a result to the base's Finish under whichever serial the test names, so a test can
    // play a dialog that reports late or twice.
    void Report(std::uint64_t serial, PickResult result) { Finish(serial, std::move(result)); }

    // Serials in the order Open and Close received them. opened[i] and titles[i] belong to the
    // same pick, which lets a test report for one particular dialog.
    std::vector<std::uint64_t> opened, closed;
    std::vector<std::string> titles;

  protected:
    // Only records, so the pick stays pending until the test reports, answers, cancels or picks
    // again.
    void Open(std::uint64_t serial, const Request& request) override {
        opened.push_back(serial);
        titles.push_back(request.title);
    }
    void Close(std::uint64_t serial) override { closed.push_back(serial); }
};

// Keeps each result a pick delivers. The completion captures this object's address, so a Recorder
// must stay in place for as long as a pick may still call it.
struct Recorder {
    std::vector<PickResult> results;
    GalleryPicker::Completion Completion() {
        return [this](const PickResult& result) { results.push_back(result); };
    }
};

// Repeats until a pass has nothing left to do, so that work queued during one pass runs as well.
void Drain() {
    while (Platform::MainThreadQueue::Instance().Drain() > 0) {
    }
}

}  // namespace

TEST(GalleryPicker, APickEndsOnceWithTheAnswerACancelOrTheNextPick) {
    GalleryPicker picker;
    Recorder first, second;
    EXPECT_FALSE(picker.Answer("/tmp/early.png")) << "no pick was waiting";
    EXPECT_FALSE(picker.Pending());

    picker.Pick({"Select a PNG image", "image/png"}, first.Completion());
    EXPECT_TRUE(picker.Pending());
    EXPECT_TRUE(first.results.empty()) << "nothing ends inside Pick";
    EXPECT_TRUE(picker.Answer("/home/ada/cat.png"));
    // The first answer already ended the pick, so this one is refused and the cancel below finds
    // nothing to end. The result count staying at 1 proves both.
    EXPECT_FALSE(picker.Answer("/home/ada/dog.png"));
    picker.Cancel();
    ASSERT_EQ(first.results.size(), 1u);
    EXPECT_EQ(first.results[0].outcome, Outcome::Chosen);
    EXPECT_EQ(first.results[0].path, "/home/ada/cat.png");

    // A new pick ends the one waiting as cancelled; a cancel ends the new one.
    picker.Pick({"Select a PNG image", "image/png"}, first.Completion());
    picker.Pick({"Select a PNG image", "image/png"}, second.Completion());
    ASSERT_EQ(first.results.size(), 2u);
    EXPECT_EQ(first.results[1].outcome, Outcome::Cancelled);
    EXPECT_TRUE(second.results.empty());
    picker.Cancel();
    ASSERT_EQ(second.results.size(), 1u);
    EXPECT_EQ(second.results[0].outcome, Outcome::Cancelled);
    EXPECT_FALSE(picker.Pending());

    // A completion may start the next pick at once.
    Recorder again;
    // The picker must let go of the finished pick before it calls the completion. If it cleared
    // its state afterwards, the pick started in here would be wiped and Pending() below would be
    // false.
    picker.Pick({"Select a PNG image", "image/png"}, [&](const PickResult&) {
        picker.Pick({"Select a PNG image", "image/png"}, again.Completion());
    });
    picker.Answer("/a.png");
    EXPECT_TRUE(picker.Pending());
    picker.Answer("/b.png");
    ASSERT_EQ(again.results.size(), 1u);
    EXPECT_EQ(again.results[0].path, "/b.png");
}

TEST(GalleryPicker, ADialogsLateReportOfAnOlderPickIsDropped) {
    DialogPicker picker;
    Recorder first, second;
    picker.Pick({"Select a PNG image", "image/png"}, first.Completion());
    picker.Pick({"Select a PNG image", "image/png"}, second.Completion());
    ASSERT_EQ(picker.opened.size(), 2u);
    EXPECT_EQ(picker.titles[0], "Select a PNG image");
    EXPECT_EQ(picker.closed, std::vector<std::uint64_t>{picker.opened[0]}) << "the first dialog is closed";

    // This serial belongs to the replaced pick, so the report must not reach the second one, which
    // is still waiting.
    picker.Report(picker.opened[0], PickResult::Chosen("/late.png"));
    EXPECT_TRUE(second.results.empty());
    picker.Report(picker.opened[1], PickResult::Failed("the portal went away"));
    // The serial is right this time, but the failure above has ended its pick, so the result stays
    // Failed.
    picker.Report(picker.opened[1], PickResult::Chosen("/twice.png"));
    ASSERT_EQ(second.results.size(), 1u);
    EXPECT_EQ(second.results[0].outcome, Outcome::Failed);
    EXPECT_EQ(second.results[0].error, "the portal went away");

    // A drop (or a script) answers while the dialog is open, and closes it.
    Recorder third;
    picker.Pick({"Select a PNG image", "image/png"}, third.Completion());
    EXPECT_TRUE(picker.Answer("/dropped.png"));
    // The answer did not come from the dialog, so the picker has to close that dialog itself,
    // under the serial of the newest pick.
    EXPECT_EQ(picker.closed.back(), picker.opened.back());
    ASSERT_EQ(third.results.size(), 1u);
    EXPECT_EQ(third.results[0].path, "/dropped.png");
}

TEST(GalleryPicker, AFileDroppedOnTheWindowAnswersThePickAndIsFreed) {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    Platform::DropFiles::Install();
    Testing::LogCapture log;
    const auto drop = [](const char* name) {
        SDL_Event event{};
        event.type = SDL_DROPFILE;
        event.drop.file = SDL_strdup(name);  // the taker frees it, as SDL's own drops
        SDL_PushEvent(&event);
    };

    drop("/home/ada/unasked.png");
    Drain();
    EXPECT_TRUE(log.Mentions("Dropped file ignored, no picture was asked for: /home/ada/unasked.png"));

    Recorder picked;
    // A drop event names no picker, so this pick goes to the shared instance instead of a local
    // one as in the tests above.
    GalleryPicker::Instance().Pick({"Select a PNG image", "image/png"}, picked.Completion());
    drop("/home/ada/Pictures/cat 1.png");
    // Text dropped after the file must neither end a pick nor stay in SDL's queue. The single
    // result and the empty poll below check both.
    SDL_Event text{};
    text.type = SDL_DROPTEXT;
    text.drop.file = SDL_strdup("some words");
    SDL_PushEvent(&text);
    Drain();
    ASSERT_EQ(picked.results.size(), 1u);
    EXPECT_EQ(picked.results[0].path, "/home/ada/Pictures/cat 1.png");
    SDL_Event left;
    EXPECT_EQ(SDL_PollEvent(&left), 0) << "drops are taken, not queued";
    SDL_Quit();
}
