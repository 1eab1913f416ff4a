// The avatar upload on the shipped profile screen and picture prompt: the level gate, the pick, the
// prepared picture's form, and what the server's answer leaves on screen. The picture is prepared in
// place and the upload answered by the fake HTTPS client.
#include "social/FriendFixture.h"

#include "social/AvatarComponents.h"
#include "social/AvatarUpload.h"
#include "social/PickPictureWindow.h"
#include "social/ProfileScreens.h"

#include "platform/device/GalleryPicker.h"
#include "platform/net/PictureDecoder.h"
#include "shell/MessageWindow.h"

#include <fstream>

using Quarvel::UI::DisableMode;
using Testing::FriendFixture;

namespace {

// Drives the avatar upload from the button press to the server's answer and checks what the
// windows, the request and the shared profile record hold at each stage. A press opens the prompt,
// an answer to the picker prepares the picture, a drain delivers the result, and a short run of
// frames lets the windows follow. The record in local is the one the screens show, so tests
// compare picture pointers to tell a kept avatar from a replaced one. A second fixture checks when
// reloading another player's record downloads the picture again.
class AvatarUploads : public FriendFixture {
  protected:
    void SetUp() override {
        FriendFixture::SetUp();
        // Registered before the two windows load, since loading them needs their component types
        // to be known.
        RegisterAvatarComponents();
        AvatarUpload::Instance().SetRunner([](std::function<void()> task) { task(); });
        scene->LoadShipped("Profile.json");
        scene->LoadShipped("PickPicture.json");
        Player::Instance().database.online.token = "secret-token";
        std::ofstream(folder.File("cat.png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        // The name ends in .png but the content is text, so a refusal of this file has to come
        // from reading it and not from its extension.
        std::ofstream(folder.File("notes.png")) << "not a picture";
    }
    void TearDown() override {
        // A test may end with a pick still waiting, as the level test does after its unlocked
        // case. The picker outlives the test, so the pick is cancelled here before the base
        // fixture is taken down.
        Platform::GalleryPicker::Instance().Cancel();
        AvatarUpload::Instance().SetRunner(nullptr);
        FriendFixture::TearDown();
    }

    // The own profile at that experience, on screen.
    ProfileWindow& OwnProfile(std::int32_t exp) {
        // Signs in afresh with this experience and replaces local, so a test that sets an image on
        // the record must do so after this call.
        local = SignIn({{"exp", exp}});
        // Answered already: a second answer would reach its callback again.
        for (const auto& frame : SentOfType("account/load")) answered.insert(frame["id"].get<int>());
        auto& ui = scene->Manager();
        ui.ToggleWindow("Profile", true, DisableMode::None, false, 0);
        auto* window = ui.GetWindow<ProfileWindow>("Profile");
        window->LoadProfile(LocalId);
        AnswerProfiles();
        Run(0.5);
        return *window;
    }
    bool Shown(const char* window) {
        // False also when a parent node is hidden. The window must be loaded, as the result of the
        // lookup is used unchecked.
        return scene->Manager().GetWindow(window)->GetNode().ActiveInHierarchy();
    }
    Quarvel::UI::MessageWindow& Box() {
        return *scene->Manager().GetWindow<Quarvel::UI::MessageWindow>("Message");
    }

    // Wider than tall, so the crop to a square can be seen in the size of what is sent.
    std::vector<std::uint8_t> png = Testing::TestPng(400, 300);
    // Null until OwnProfile has run.
    std::shared_ptr<Profile> local;
};

}  // namespace

TEST_F(AvatarUploads, BelowLevelFiveTheButtonSaysWhatUnlocksItAndNoPickOpens) {
    // 1399 is the last experience value below level 5 and 1400 the first at it, so an error of one
    // in the gate fails a case.
    const struct {
        std::int32_t exp;
        const char* label;
        bool locked;
    } cases[] = {{1399, "Custom Avatar at Level 5", true}, {1400, "Change Avatar", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exp);
        auto& window = OwnProfile(c.exp);
        ASSERT_TRUE(window.changeAvatarButton->GetNode().ActiveSelf());
        EXPECT_EQ(window.changeAvatarLabel->text, c.label);
        EXPECT_EQ(window.avatarLock->ActiveSelf(), c.locked);
        window.changeAvatarButton->onClick.Invoke();
        Run(0.5);
        EXPECT_EQ(Platform::GalleryPicker::Instance().Pending(), !c.locked);
        EXPECT_EQ(Shown("PickPicture"), !c.locked);
        if (c.locked) {
            EXPECT_EQ(Box().headerLabel->text, "Insufficient Level");
            EXPECT_EQ(Box().contentLabel->text,
                      "You need to be Level 5 before you can upload a custom avatar!");
            // Closes the box so that it is not still up when the unlocked case runs.
            Box().okayButton->onClick.Invoke();
            Run(0.5);
        }
    }
    // Another player's profile has no avatar button.
    auto& window = *scene->Manager().GetWindow<ProfileWindow>("Profile");
    window.LoadProfile(50);
    AnswerProfiles();
    EXPECT_FALSE(window.changeAvatarButton->GetNode().ActiveSelf());
}

TEST_F(AvatarUploads, AChosenPictureIsSentAsAPngFormAndShowsAtOnce) {
    auto& window = OwnProfile(1400);
    // An empty picture that serves only as a marker: it is never drawn from a file, and the checks
    // below compare its pointer.
    const auto old = std::make_shared<const Platform::Picture>();
    local->image = old;
    int changed = 0;
    Manager().OnAvatarChanged.Subscribe([&] { ++changed; });
    // Counted after the profile has loaded, so avatar downloads made on the way are left out and
    // the difference is the upload alone.
    const auto before = https->requests.size();

    window.changeAvatarButton->onClick.Invoke();
    Run(0.5);
    auto* prompt = scene->Manager().GetWindow<PickPictureWindow>("PickPicture");
    EXPECT_EQ(prompt->contentLabel->text, PickPictureWindow::DropText);
    // Pressed again while the pick waits: that pick goes on and the prompt stays.
    window.changeAvatarButton->onClick.Invoke();
    Run(0.5);
    EXPECT_TRUE(Shown("PickPicture"));
    EXPECT_TRUE(Platform::GalleryPicker::Instance().Pending());
    ASSERT_TRUE(Platform::GalleryPicker::Instance().Answer(folder.File("cat.png")));
    Drain();
    Run(0.5);
    EXPECT_FALSE(Shown("PickPicture"));
    EXPECT_TRUE(window.uploading->ActiveSelf()) << "the indicator shows while the picture is on its way";

    // Exactly one request although the button was pressed twice: the second press neither started
    // another pick nor sent anything.
    ASSERT_EQ(https->requests.size(), before + 1);
    const auto& request = https->requests.back().request;
    EXPECT_EQ(request.method, Platform::HttpsRequest::Method::PostMultipart);
    // Only the end of the address is checked, which leaves the host to the configuration.
    EXPECT_TRUE(request.url.ends_with(":8080/image/avatar/upload")) << request.url;
    ASSERT_EQ(request.parts.size(), 3u);
    // The parts are checked by position, so a change in their order fails here even if the names
    // and values stay the same.
    EXPECT_EQ(request.parts[0].name, "user");
    EXPECT_EQ(request.parts[0].value, "7");
    EXPECT_EQ(request.parts[1].name, "token");
    EXPECT_EQ(request.parts[1].value, "secret-token");
    EXPECT_EQ(request.parts[2].name, "avatar");
    EXPECT_EQ(request.parts[2].fileName, "image.png");
    EXPECT_EQ(request.parts[2].contentType, "image/png");
    // Decodes the bytes that were really sent, which proves both that the part holds a readable
    // picture and what size it has. The span only views the request's string, so it is used before
    // the request is answered.
    const auto sent = Platform::PictureDecoder::Decode(std::span(
        reinterpret_cast<const std::uint8_t*>(request.parts[2].value.data()), request.parts[2].value.size()));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->width, 256);  // the middle 300 × 300 of 400 × 300, scaled down
    EXPECT_EQ(sent->height, 256);
    EXPECT_FALSE(log.Mentions("secret-token")) << "the token is never logged";

    // A second press while the first is on its way starts nothing.
    window.changeAvatarButton->onClick.Invoke();
    // The upload is still unanswered at this point, so the press must not leave a new pick
    // waiting.
    EXPECT_FALSE(Platform::GalleryPicker::Instance().Pending());

    https->Succeed(https->requests.size() - 1, {'O', 'K'});
    Drain();
    Run(0.5);
    EXPECT_FALSE(window.uploading->ActiveSelf());
    EXPECT_EQ(changed, 1);
    ASSERT_NE(local->image, old);
    EXPECT_EQ(local->image->width, 256);
    // Pointer equality: the window shows the very picture object held by the record, not another
    // copy with the same pixels.
    EXPECT_EQ(window.avatar->picture, local->image) << "the profile shows it at once";
    EXPECT_EQ(menu->avatar->picture, local->image) << "and so does the main menu";
    EXPECT_FALSE(Shown("Message"));
}

TEST_F(AvatarUploads, ARefusedFileAFailedUploadOrACancelKeepTheOldAvatar) {
    auto& window = OwnProfile(1400);
    const auto old = std::make_shared<const Platform::Picture>();
    local->image = old;
    // A status of -1 means that no request may be sent, and 0 that one is sent but gets no HTTP
    // answer. The three cat.png cases use a good file, so only the status decides their message.
    const struct {
        const char* name;
        std::string file;     // empty: cancelled on the prompt
        long status;          // the upload's answer, when one is sent
        std::string message;  // empty: none
    } cases[] = {
        {"not a picture", folder.File("notes.png"), -1,
         "That file is not a picture. Please choose a PNG or JPEG image."},
        {"no such file", folder.File("gone.png"), -1,
         "That file could not be opened. Please choose another picture."},
        {"refused by the server", folder.File("cat.png"), 413,
         "The server refused that picture. Please choose another."},
        {"server busy", folder.File("cat.png"), 503, "The server is busy. Please try again in a moment."},
        {"unreachable", folder.File("cat.png"), 0,
         "Your avatar could not be uploaded: the server could not be reached."},
        {"cancelled", "", -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests pile up across the cases, so the count is taken anew for each one.
        const auto before = https->requests.size();
        window.changeAvatarButton->onClick.Invoke();
        Run(0.5);
        ASSERT_TRUE(Shown("PickPicture"));
        if (c.file.empty()) {
            scene->Manager().GetWindow<PickPictureWindow>("PickPicture")->cancelButton->onClick.Invoke();
        } else {
            Platform::GalleryPicker::Instance().Answer(c.file);
        }
        Drain();
        // Zero belongs on this side: the unreachable case does send its request, and only the
        // connection fails.
        if (c.status >= 0) {
            ASSERT_EQ(https->requests.size(), before + 1);
            https->Answer(
                https->requests.size() - 1,
                {c.status, {}, c.status ? "HTTP status " + std::to_string(c.status) : "Connection refused"});
            Drain();
        } else {
            EXPECT_EQ(https->requests.size(), before) << "nothing is sent";
        }
        Run(0.5);
        EXPECT_FALSE(Shown("PickPicture"));
        EXPECT_FALSE(window.uploading->ActiveSelf());
        // Not being busy matters for the next case too, since a press during an upload opens no
        // prompt.
        EXPECT_FALSE(AvatarUpload::Instance().Busy());
        EXPECT_EQ(local->image, old);
        EXPECT_EQ(Shown("Message"), !c.message.empty());
        if (!c.message.empty()) {
            EXPECT_EQ(Box().headerLabel->text, "Change Avatar");
            EXPECT_EQ(Box().contentLabel->text, c.message);
            // Closes the message, so that the cancelled case at the end can show that it raises
            // none.
            Box().okayButton->onClick.Invoke();
            Run(0.5);
        }
    }
}

namespace {

// Needs only the profile fixture, as these checks read records and requests and open no window.
class AvatarVersions : public Testing::ProfileFixture {};

}  // namespace

// Another player's new avatar shows once their record is reloaded (at most 900 s later), not only
// after a restart: a changed version, or a server that tells none, fetches the picture again.
TEST_F(AvatarVersions, AReloadFetchesTheAvatarAgainOnlyWhenItMayHaveChanged) {
    const auto load = [&](const nlohmann::json& reply) {
        // The callback writes to this local by reference, so it has to run before the lambda
        // returns; the reply and the downloads are therefore answered right here.
        std::shared_ptr<Profile> delivered;
        Manager().GetProfile(
            8, [&](std::shared_ptr<Profile> p) { delivered = std::move(p); }, true, false);
        Reply(reply);
        // Each answer is decoded into a new picture object, so a fetched avatar differs by pointer
        // even though the bytes are the same every time.
        for (std::size_t i = 0; i < https->requests.size(); ++i)
            if (!https->requests[i].answered) https->Succeed(i, Testing::TestPng(4, 4));
        return delivered;
    };
    const nlohmann::json bob = {{"id", 8}, {"name", "Bob"}, {"exp", 0}};
    auto versioned = bob;
    // Too large for 32 bits, so the address checked below also shows that the version is not cut
    // short.
    versioned["avatarVersion"] = 1700000000000;
    const auto first = load(versioned);
    ASSERT_TRUE(first && first->image);
    ASSERT_EQ(https->requests.size(), 1u);
    EXPECT_EQ(https->requests[0].request.url, "https://localhost:8080/image/avatar/8?v=1700000000000");

    // The order of the rows matters, because they all reload one record. The second row moves it
    // to 1700000009999, and the last two, which bring no usable version, expect that number to be
    // kept in the address while the picture is fetched again.
    const struct {
        const char* name;
        nlohmann::json reply;
        const char* fetched;  // the download asked for; null when the picture is kept
    } cases[] = {
        {"the same version", versioned, nullptr},
        {"a new upload",
         [&] {
             // Changes a copy, so bob itself stays without a version for the row that needs it so.
             auto r = bob;
             r["avatarVersion"] = 1700000009999;
             return r;
         }(),
         "https://localhost:8080/image/avatar/8?v=1700000009999"},
        {"no version said", bob, "https://localhost:8080/image/avatar/8?v=1700000009999"},
        {"a version that is not a number",
         [&] {
             auto r = bob;
             r["avatarVersion"] = "new";
             return r;
         }(),
         "https://localhost:8080/image/avatar/8?v=1700000009999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = https->requests.size();
        // Holding the old picture keeps it alive, so a new one cannot land at the same address and
        // pass for it in the comparisons below.
        const auto shown = first->image;
        // A reload must update the existing record and hand back the same object, so that screens
        // already holding it see the change.
        EXPECT_EQ(load(c.reply), first);
        ASSERT_TRUE(first->image);
        if (!c.fetched) {
            EXPECT_EQ(https->requests.size(), before);
            EXPECT_EQ(first->image, shown);
            continue;
        }
        ASSERT_EQ(https->requests.size(), before + 1);
        EXPECT_EQ(https->requests.back().request.url, c.fetched);
        EXPECT_NE(first->image, shown);
    }
}
