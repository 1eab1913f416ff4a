// The chat rules: what a screen lets out, where pushed lines go and the unread badges they raise.
#include "match/MatchFixture.h"

#include "app/ChatRoutes.h"
#include "locale/Localization.h"
#include "match/screens/GamePreGameWindow.h"
#include "match/screens/GameViewWindow.h"
#include "platform/ui/TextInput.h"
#include "social/ChatObject.h"
#include "social/ChatPace.h"
#include "social/ChatWindow.h"
#include "social/MainMenuWindow.h"
#include "social/TeamManager.h"
#include "social/TeamWindow.h"

#include <functional>
#include <optional>

#include "platform/ui/PooledList.h"
#include "platform/ui/ScrollView.h"

#include <ostream>

namespace {

using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;
using Verdict = ChatPace::Verdict;

// Counts pieces rather than bytes, so 200 repeats of a two-byte character give 400 bytes. The
// length tests rely on that difference. A count of zero or less gives an empty string.
std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// One row of the verdict table. The name becomes the suffix of the generated test's name, so it
// has to be unique in the table and made of letters, digits or underscores.
struct Offered {
    const char* name;
    std::string text;
    Verdict verdict;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Offered. Without it a failing row would be printed as a dump of the struct's bytes.
void PrintTo(const Offered& offered, std::ostream* out) {
    *out << offered.name;
}

class ChatLine : public ::testing::TestWithParam<Offered> {};

// Each row gets a new ChatPace, so the count starts at zero and a verdict cannot depend on the
// rows before it. The second check pins the rule that a refused line uses up none of the period's
// allowance.
TEST_P(ChatLine, GetsItsVerdictAndOnlyAnAcceptedLineCounts) {
    ChatPace pace;
    EXPECT_EQ(pace.Offer(GetParam().text), GetParam().verdict);
    EXPECT_EQ(pace.messagesSent, GetParam().verdict == Verdict::Accepted ? 1 : 0);
}

// The rows sit on the edges of the rules: 200 characters pass and 201 do not, a line of spaces
// counts as empty, and a blocked word is found even inside a longer harmless one. The lambda at
// the end names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Table, ChatLine,
    ::testing::Values(Offered{"Empty", "", Verdict::Empty}, Offered{"OnlySpaces", "    ", Verdict::Empty},
                      Offered{"Plain", "good game!", Verdict::Accepted},
                      Offered{"BlockedWordInsideAWord", "oh shitake", Verdict::BadWords},
                      Offered{"TwoHundredCharacters", Repeat("a", 200), Verdict::Accepted},
                      // 200 two-byte characters are 400 bytes and still one line.
                      Offered{"TwoHundredAccented", Repeat("\xC3\xA9", 200), Verdict::Accepted},
                      Offered{"TwoHundredAndOne", Repeat("a", 201), Verdict::TooLong}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChatPaceTest, CleaningDropsWhatIsNotUtf8AndControlCharactersAndKeepsTheRest) {
    const std::string rlm = "\xE2\x80\x8F", rlo = "\xE2\x80\xAE";
    // Pairs of input and expected output. Some literals are split in two because a hex escape
    // swallows every hex digit after it: "\x85b" would be read as one escape, not as a byte and a
    // letter. The embedded NUL needs the explicit length of 8 (3 + 1 + 4), or the string would end
    // at "nul". Only the control byte goes from an escape sequence, so "[31m" stays as ordinary
    // text.
    const std::pair<std::string, std::string> table[] = {
        {"good game!", "good game!"},
        {"caf\xC3\xA9 \xF0\x9F\x8E\x89", "caf\xC3\xA9 \xF0\x9F\x8E\x89"},  // two- and four-byte characters
        {rlm + "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
         rlm + "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},  // a mark and Hebrew
        {rlo + "olleh", rlo + "olleh"},
        {"hi\x01 there\x7F", "hi there"},
        {"\x1B[31mred", "[31mred"},
        {"a\xC2\x85"
         "b",
         "ab"},  // C1 control
        {"tab\tnew\nline\r", "tabnewline"},
        {"ok\xFF\xFE", "ok"},      // bytes that never start a character
        {"cut \xE2\x82", "cut "},  // cut short at the end
        {"\xE2\x82"
         "A",
         "A"},                             // cut short in the middle: the next character stays
        {"\xC0\xAF\xE0\x80\xAF", ""},      // overlong slashes
        {"\xED\xA0\x80\xED\xBF\xBF", ""},  // surrogates
        {"\xF4\x90\x80\x80", ""},          // past U+10FFFF
        {std::string("nul\0byte", 8), "nulbyte"},
    };
    // The failure text shows the expected output, not the input: several inputs are not valid
    // UTF-8, and dump() throws on those by default. Escaping also makes invisible marks readable.
    for (const auto& [in, out] : table) EXPECT_EQ(ChatPace::Clean(in), out) << nlohmann::json(out).dump();
    // A long line is cleaned whole, in one pass.
    EXPECT_EQ(ChatPace::Clean(Repeat("ab\x01", 4000)), Repeat("ab", 4000));
}

// A refused line leaves the clock alone. The offer at 29.9 is turned down, and the 0.1 after it
// still completes the period of 30, so the next line is accepted. Had the refusal restarted the
// period, that last offer would fail too.
TEST(ChatPaceTest, SixLinesFitAPeriodAndTheClockStartsTheCountOver) {
    ChatPace pace;
    for (int i = 0; i < 6; ++i) ASSERT_EQ(pace.Offer("line"), Verdict::Accepted) << i;
    EXPECT_EQ(pace.Offer("line"), Verdict::Slowdown);
    // This line breaks two rules at once, the pace and the word list. The verdict shows which is
    // tested first, so swapping the two checks in Offer would change the message the player sees.
    EXPECT_EQ(pace.Offer("a bitch of a day"), Verdict::Slowdown) << "the pace is checked first";
    pace.Tick(29.9);
    EXPECT_EQ(pace.Offer("line"), Verdict::Slowdown);
    pace.Tick(0.1);
    EXPECT_EQ(pace.Offer("line"), Verdict::Accepted);
    // The keys name entries in the localization table, which the screen tests below look up
    // through Localized(). An accepted line has an empty key, so there is no error text to show
    // for it.
    EXPECT_EQ(ChatPace::ErrorKey(Verdict::Slowdown), "chatslowdown");
    EXPECT_EQ(ChatPace::ErrorKey(Verdict::BadWords), "badwords");
    EXPECT_EQ(ChatPace::ErrorKey(Verdict::Accepted), "");
}

class Chat : public Testing::MatchFixture {
  public:
    // The base fixture has to be up before chat starts, and the menu is shown last because the
    // badges and unread counts the tests read belong to it. Frames then lets the screens settle
    // before a test begins.
    void SetUp() override {
        MatchFixture::SetUp();
        StartChat();
        UIManager::Instance().ToggleWindow("MainMenu", true, DisableMode::Others, false, 0);
        Frames(0.1);
    }
    // Looks the window up by id on each call. Tests use it while the chat screen is closed as
    // well, since pushed lines are listed whether or not the screen is open.
    static ChatWindow* Window() { return UIManager::Instance().GetWindow<ChatWindow>("Chat"); }
    static MainMenuWindow* Menu() { return UIManager::Instance().GetWindow<MainMenuWindow>("MainMenu"); }
    // Opens the screen through the menu, as a player would, which is also what sets the unread
    // count back to zero. The ASSERT here only leaves this helper; the calling test runs on after
    // a failure.
    void OpenChat() {
        ASSERT_TRUE(Menu()->Open("Chat"));
        Frames(1);
    }
    // The rows in view, top first.
    std::vector<std::pair<std::string, std::string>> Rows() {
        std::vector<std::pair<std::string, std::string>> rows;
        auto* lines = driver.Find("Chat/Panel/List/Lines");
        auto* list = lines ? lines->GetComponent<Platform::PooledList>() : nullptr;
        // A missing node or component gives an empty result instead of a null dereference. Calling
        // back() or front() on that result would be undefined behaviour, so a test that is unsure
        // of the list should check for emptiness first.
        if (!list) return rows;
        // Only the rows the pool is showing at the moment are read, not the whole history. A line
        // that is scrolled out of view is therefore absent here although LineCount() still
        // includes it.
        for (const auto& [row, index] : list->ShownRows()) {
            auto* line = row->GetComponent<ChatObject>();
            rows.emplace_back(line->nameLabel->Text(), line->messageLabel->Text());
        }
        return rows;
    }
    // Dereferences both lookups unchecked, so it may be called only where the chat layout is
    // loaded.
    Platform::ScrollView& View() {
        return *driver.Find("Chat/Panel/List")->GetComponent<Platform::ScrollView>();
    }
    // Reads the expected text from the same table the screen uses, so the tests check which
    // message appears and do not break when its wording changes.
    static std::string Localized(const char* key) {
        return Quarvel::Language::Localization::Instance().GetText(key);
    }
};

// One line plus 99 more make 100 unread. The counter keeps the true number while the badge caps
// its text at "99+", so the two are checked separately.
TEST_F(Chat, LinesPushedWhileClosedAreListedAndCountedUpToNinetyNinePlus) {
    Push("chat/global", {{"sender", 77}, {"name", "Nova"}, {"message", "hi all"}, {"bot", false}}, 0.1);
    EXPECT_TRUE(driver.IsVisible("MainMenu/Nav/Chat/Badge"));
    EXPECT_EQ(driver.Text("MainMenu/Nav/Chat/Badge/Text"), "1");
    for (int i = 0; i < 99; ++i)
        Push("chat/global", {{"sender", 77}, {"name", "Nova"}, {"message", "spam"}}, 0);
    // The 99 pushes above are made with no time in between, so this gives the badge its frames to
    // catch up before its text is read.
    Frames(0.1);
    EXPECT_EQ(Menu()->unreadChats, 100);
    EXPECT_EQ(driver.Text("MainMenu/Nav/Chat/Badge/Text"), "99+");

    OpenChat();
    EXPECT_EQ(Menu()->unreadChats, 0);
    EXPECT_FALSE(driver.IsVisible("MainMenu/Nav/Chat/Badge"));
    ASSERT_EQ(Window()->LineCount(), 100u);
    ASSERT_FALSE(Rows().empty());
    EXPECT_EQ(Rows().back(), (std::pair<std::string, std::string>{"Nova:", "spam"})) << "opens on the newest";
    EXPECT_TRUE(driver.TextShown("spam", true));
    EXPECT_FALSE(driver.TextShown("hi all", true)) << "the first line is far above";
    // A vertical position of 1 is the top of the list and 0 the bottom. The frames that follow let
    // the pool bind its rows to the oldest lines.
    View().SetNormalizedPosition({0, 1});
    Frames(0.1);
    EXPECT_EQ(Rows().front(), (std::pair<std::string, std::string>{"Nova:", "hi all"}));

    Push("chat/global", {{"sender", 78}, {"name", "Pip"}, {"message", "while open"}}, 0.1);
    EXPECT_EQ(Menu()->unreadChats, 0) << "a line read as it arrives raises nothing";
    EXPECT_EQ(Window()->LineCount(), 101u);
}

// Each channel has a counter of its own, so one party line and one game line leave the everyone
// counter at zero. The game line has to appear on two screens, the waiting screen and the lobby,
// though the test itself opens neither.
TEST_F(Chat, TheOtherChannelsRaiseTheirOwnBadgesAndGameLinesReachTheWaitingScreen) {
    Match().SetGame(GameId);
    Push("chat/party", {{"sender", 77}, {"name", "Nova"}, {"message", "ready?"}}, 0.1);
    Push("chat/game", {{"sender", 78}, {"name", "Pip"}, {"message", "good luck"}}, 0.1);
    EXPECT_EQ(Menu()->unreadPartyChats, 1);
    EXPECT_EQ(Menu()->unreadGameChats, 1);
    EXPECT_EQ(Menu()->unreadChats, 0);
    EXPECT_EQ(Window()->LineCount(), 0u) << "team and game lines stay out of the everyone list";
    bool found = false;
    for (const auto& row : driver.Find("GamePreGame/ChatPanel/Lines")->Children()) {
        // Inactive children are not lines, so they are skipped before their body is read. The
        // lobby count below leaves them out for the same reason.
        auto* body = row->ActiveSelf() ? row->Find("Body") : nullptr;
        found = found || (body && body->GetComponent<Platform::Label>()->Text() == "good luck");
    }
    EXPECT_TRUE(found);
    std::size_t lobbyLines = 0;
    for (const auto& row : driver.Find("GameView/Panel/TeamUi/Chat/Lines")->Children())
        lobbyLines += row->ActiveSelf() ? 1 : 0;
    EXPECT_EQ(lobbyLines, 1u) << "the lobby lists the game's lines too";
}

// Two degrees of bad data are told apart. Without a message there is nothing to show, so the push
// is dropped and raises no badge; with a message but an unusable sender or name, the line is kept.
TEST_F(Chat, MalformedPushesAreDroppedOrReadSafely) {
    Push("chat/global", {{"sender", 77}, {"name", "Nova"}}, 0.1);
    Push("chat/global", nullptr, 0.1);
    EXPECT_EQ(Window()->LineCount(), 0u);
    EXPECT_EQ(Menu()->unreadChats, 0);
    // A sender that is no user id keeps the line but opens no profile.
    Push("chat/global", {{"sender", "77"}, {"name", 5}, {"message", "odd"}}, 0.1);
    Push("chat/global", {{"sender", -3}, {"name", "Neg"}, {"message", "odd"}}, 0.1);
    ASSERT_EQ(Window()->LineCount(), 2u);
    for (const auto& row : driver.Find("Chat/Panel/List/Lines")->Children()) {
        if (auto* line = row->ActiveSelf() ? row->GetComponent<ChatObject>() : nullptr) {
            // Zero stands for no player. Both the text "77" and the negative id end up there, and
            // pressing the name of such a line loads no profile, as the next test shows with
            // sender 0.
            EXPECT_EQ(line->playerId, 0u);
        }
    }
}

TEST_F(Chat, PressingANameOpensThatPlayersProfileButNotABotsOrNobodys) {
    std::vector<std::int64_t> loaded;
    // The hook stands in for loading a profile and only records the id. It captures a local by
    // reference, so it has to be cleared before the test returns, or a later press would write to
    // a dead vector.
    MainMenuWindow::Hooks().loadProfile = [&](std::int64_t id) { loaded.push_back(id); };
    Push("chat/global", {{"sender", 77}, {"name", "Nova"}, {"message", "hi"}, {"bot", false}}, 0.1);
    Push("chat/global", {{"sender", 901}, {"name", "Robo"}, {"message", "beep"}, {"bot", true}}, 0.1);
    Push("chat/global", {{"sender", 0}, {"name", "System"}, {"message", "welcome"}}, 0.1);
    OpenChat();
    std::vector<ChatObject*> rows;
    for (const auto& row : driver.Find("Chat/Panel/List/Lines")->Children())
        if (row->ActiveSelf()) rows.push_back(row->GetComponent<ChatObject>());
    ASSERT_EQ(rows.size(), 3u);
    // All three names are pressed, yet only 77 may be recorded: 901 is marked as a bot and 0 is
    // nobody.
    for (auto* row : rows) row->nameButton->onClick.Invoke();
    MainMenuWindow::Hooks().loadProfile = nullptr;
    EXPECT_EQ(loaded, (std::vector<std::int64_t>{77}));
}

TEST_F(Chat, SendingShowsTheOwnLineAtOnceAndRefusalsStayInTheField) {
    OpenChat();
    auto* chat = Window();
    // No frames run between typing and the checks after it, so what the test sees is what SendChat
    // does within the call itself. That is how the own line is shown to appear at once, without
    // waiting for the server.
    auto type = [&](const std::string& text) {
        chat->input->SetText(text);
        chat->SendChat();
    };
    type("a shitty move");
    EXPECT_TRUE(Sent("chat/global").empty());
    EXPECT_EQ(driver.Text("Chat/Panel/Error"), Localized("badwords"));
    EXPECT_EQ(chat->input->Text(), "a shitty move");

    for (int i = 0; i < 6; ++i) type("line " + std::to_string(i));
    ASSERT_EQ(Sent("chat/global").size(), 6u) << "the refused line used up nothing";
    // The frame carries only the message. The sender and the name are not in what the client
    // sends, although its own row shows them.
    EXPECT_EQ(Sent("chat/global").back()["data"], (nlohmann::json{{"message", "line 5"}}));
    EXPECT_EQ(driver.Text("Chat/Panel/Error"), "");
    EXPECT_EQ(chat->input->Text(), "");
    EXPECT_EQ(Rows().back(), (std::pair<std::string, std::string>{"QuizWizard:", "line 5"}));

    type("one too many");
    EXPECT_EQ(Sent("chat/global").size(), 6u);
    EXPECT_EQ(driver.Text("Chat/Panel/Error"), Localized("chatslowdown"));

    // The period's clock stands still while the screen is closed.
    chat->CloseWindow();
    // Forty is longer than the period of 30, so the refusal below proves that time spent with the
    // screen closed is not counted.
    Frames(40);
    OpenChat();
    EXPECT_EQ(driver.Text("Chat/Panel/Error"), "") << "opening clears the last refusal";
    type("still too soon");
    EXPECT_EQ(Sent("chat/global").size(), 6u);
    // This time the screen is open, so a whole period passes on the clock and the count starts
    // over.
    Frames(30);
    type("back again");
    EXPECT_EQ(Sent("chat/global").size(), 7u);
}

// What a player may type on each channel's screen and what goes out: the line as the rules let it
// out, or nothing; the own line shown is the one sent, and nothing crashes.
TEST_F(Chat, BadLinesAreCleanedOrRefusedOnEveryChannel) {
    SignIn();
    Match().SetGame(GameId);
    TeamManager::Instance().teamId = 12;
    // Everything that differs between the four screens, so that one loop can drive them all. The
    // pace pointer may be null, in which case the loop leaves the count alone.
    struct Screen {
        const char* window;
        const char* request;
        const char* input;
        const char* lines;
        std::function<void()> send;
        ChatPace* pace;
    };
    auto* team = UIManager::Instance().GetWindow<TeamWindow>("Team");
    auto* lobby = UIManager::Instance().GetWindow<GameViewWindow>("GameView");
    auto* waiting = UIManager::Instance().GetWindow<GamePreGameWindow>("GamePreGame");
    // The lobby is listed without a pace. Only five of the typed entries go out, which is below
    // the six that a period allows, so its run stays within the pace without a reset.
    const Screen screens[] = {
        {"Chat", "chat/global", "Chat/Panel/InputRow/Input", "Chat/Panel/List/Lines",
         [] { Window()->SendChat(); }, &Window()->pace},
        {"Team", "chat/party", "Team/Panel/TeamUi/Chat/InputRow/Input", "Team/Panel/TeamUi/Chat/Lines",
         [team] { team->SendChat(); }, &team->pace},
        {"GameView", "chat/game", "GameView/Panel/TeamUi/Chat/InputRow/Input",
         "GameView/Panel/TeamUi/Chat/Lines", [lobby] { lobby->SendChat(); }, nullptr},
        {"GamePreGame", "chat/game", "GamePreGame/ChatPanel/InputRow/Input", "GamePreGame/ChatPanel/Lines",
         [waiting] { waiting->SendChat(); }, &waiting->pace},
    };
    const std::string rlm = "\xE2\x80\x8F";
    // The optional keeps "nothing is sent" apart from any text that might be sent, so the loop can
    // check for the absence of a request.
    struct Typed {
        std::string text;
        std::optional<std::string> sent;  // none: nothing goes out
    };
    // Cleaning comes before judging. Entries made only of bad bytes or control characters are left
    // empty and refused, while the blocked word is caught with a control character right behind
    // it.
    const Typed typed[] = {
        {Repeat("a", 10240), Repeat("a", 200)},  // the field takes 200 characters of a 10 kB paste
        {"hi\x01 there\x7F", "hi there"},
        {rlm + "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", rlm + "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
        {"ok\xFF\xC3", "ok"},
        {"\xC0\xAF\xED\xA0\x80", std::nullopt},
        {"\x01\x02\x1B", std::nullopt},
        {"a shitty\x01 move", std::nullopt},
        {"\xE2\x80\xAE"
         "olleh\x1B",
         "\xE2\x80\xAE"
         "olleh"},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.window);
        UIManager::Instance().ToggleWindow(screen.window, true, DisableMode::Others, false, 0);
        Frames(0.5);
        // Only the team screen's party/load is answered by the test. The reply describes a team
        // whose one member is the local player, already accepted.
        if (std::string(screen.window) == "Team")
            Reply("party/load",
                  {{"type", "party/loaded"},
                   {"data",
                    {{"players",
                      {{{"id", LocalId}, {"name", "QuizWizard"}, {"rank", 0}, {"accepted", true}}}}}}});
        for (const auto& [text, sent] : typed) {
            // The typed text may hold invalid bytes, and cutting it at 40 bytes can split a
            // character, so the dump replaces what it cannot encode. With the default handler the
            // trace itself would throw.
            SCOPED_TRACE(nlohmann::json(text.substr(0, 40))
                             .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
            // Starts each entry with a full allowance, so it is judged by its content and not by
            // how many lines went before it.
            if (screen.pace) screen.pace->messagesSent = 0;
            auto* node = driver.Find(screen.input);
            ASSERT_NE(node, nullptr);
            auto* field = node->GetComponent<Platform::TextInput>();
            field->SetText(text);
            // Sent() accumulates over the whole test, and the lobby and waiting screen share one
            // request type. Comparing with the count just before sending keeps earlier lines out
            // of the result.
            const auto before = Sent(screen.request).size();
            screen.send();
            Frames(0.1);
            const auto requests = Sent(screen.request);
            if (!sent) {
                EXPECT_EQ(requests.size(), before) << "nothing the rules refuse goes out";
                continue;
            }
            ASSERT_EQ(requests.size(), before + 1);
            EXPECT_EQ(requests.back()["data"]["message"], *sent);
            const auto& rows = driver.Find(screen.lines)->Children();
            auto* body = rows.back()->Find("Body");
            ASSERT_NE(body, nullptr);
            EXPECT_EQ(body->GetComponent<Platform::Label>()->Text(), *sent) << "the own line is the one sent";
        }
    }
    // Pushed lines of the kinds the rules let through are listed as they come; a frame that is not
    // UTF-8 is dropped by the link.
    const auto listed = Window()->LineCount();
    // Five of the eight entries have something to send, which is where the 5 in the count below
    // comes from. The raw frame after them must add nothing.
    for (const auto& [text, sent] : typed)
        if (sent)
            Push("chat/global", {{"sender", 77}, {"name", "Nova"}, {"message", *sent}, {"bot", false}}, 0.05);
    // Written out as text because a JSON library that checks UTF-8 would refuse to build this
    // frame.
    sockets->Last()->Receive(
        "{\"type\":\"chat/global\",\"data\":{\"sender\":77,\"name\":\"Nova\",\"message\":\"\xFF\"}}");
    Frames(0.05);
    EXPECT_EQ(Window()->LineCount(), listed + 5);

    // Other players' game lines reach the waiting screen and the lobby cleaned as an own line would
    // go out; one with nothing left to show is dropped.
    const std::pair<std::string, std::optional<std::string>> pushed[] = {
        {"hi\x01 there\x7F", "hi there"},
        {"\xE2\x80\xAE"
         "olleh\x1B[0m",
         "\xE2\x80\xAE"
         "olleh[0m"},
        {"\x01\x02\x1B", std::nullopt},
    };
    // The two layouts keep the name label at different paths, so each list is paired with its own.
    const std::pair<const char*, const char*> lists[] = {{"GamePreGame/ChatPanel/Lines", "Name"},
                                                         {"GameView/Panel/TeamUi/Chat/Lines", "Name/Text"}};
    for (const auto& [text, shown] : pushed) {
        SCOPED_TRACE(nlohmann::json(text).dump());
        std::vector<std::size_t> before;
        for (const auto& [lines, name] : lists) before.push_back(driver.Find(lines)->Children().size());
        // The bell character in the name checks that names are cleaned as well as messages.
        Push("chat/game", {{"sender", 78}, {"name", "Pip\x07"}, {"message", text}}, 0.05);
        for (std::size_t i = 0; i < std::size(lists); ++i) {
            SCOPED_TRACE(lists[i].first);
            const auto& rows = driver.Find(lists[i].first)->Children();
            ASSERT_EQ(rows.size(), before[i] + (shown ? 1 : 0));
            if (!shown) continue;
            EXPECT_EQ(rows.back()->Find("Body")->GetComponent<Platform::Label>()->Text(), *shown);
            EXPECT_EQ(
                rows.back()->Find(lists[i].second)->GetComponent<Platform::Label>()->Text().find('\x07'),
                std::string::npos);
        }
    }
}

}  // namespace

TEST_F(Chat, AThousandLinesScrollThroughAFewRowsAndANameOpensItsOwnSender) {
    // Every fourth line a bot's, the rest people's, each with a sender of its own.
    for (int i = 0; i < 1000; ++i) {
        Push("chat/global",
             {{"sender", 100 + i},
              {"name", "P" + std::to_string(i)},
              {"message", "line " + std::to_string(i)},
              {"bot", i % 4 == 0}},
             0);
    }
    OpenChat();
    ASSERT_EQ(Window()->LineCount(), 1000u);
    auto* lines = driver.Find("Chat/Panel/List/Lines");
    EXPECT_LE(lines->ChildCount(), 14u) << "rows for the view (and the template), not for the session";
    EXPECT_EQ(Rows().back(), (std::pair<std::string, std::string>{"P999:", "line 999"}));
    // For each row in view, checks that the text fits the index and that a press opens that
    // index's sender. Index 999 expects 1099, while 996 is a multiple of four, a bot's line, and
    // expects nothing. A recycled row still holding its former sender would put a wrong id in the
    // list. The hook is cleared inside the lambda because it captures the lambda's own locals.
    const auto namesOpenTheirSenders = [&](const char* where) {
        SCOPED_TRACE(where);
        std::vector<std::int64_t> loaded, expected;
        MainMenuWindow::Hooks().loadProfile = [&](std::int64_t id) { loaded.push_back(id); };
        for (const auto& [row, index] : lines->GetComponent<Platform::PooledList>()->ShownRows()) {
            auto* line = row->GetComponent<ChatObject>();
            EXPECT_EQ(line->messageLabel->Text(), "line " + std::to_string(index));
            line->nameButton->onClick.Invoke();
            if (index % 4 != 0) expected.push_back(100 + static_cast<std::int64_t>(index));
        }
        MainMenuWindow::Hooks().loadProfile = nullptr;
        EXPECT_EQ(loaded, expected);
    };
    namesOpenTheirSenders("bottom");
    // Up to the first line, a row's worth at a time: the same rows, shown again.
    for (int step = 0; step < 200 && View().NormalizedPosition().y < 1; ++step) {
        // A negative step moves towards the top. The frames after each step let the pool rebind
        // its rows, and the limit of 200 steps ends the loop even if the top is not reached, so
        // the check below fails instead of the test hanging.
        View().ScrollBy({0, -900});
        Frames(0.02);
    }
    EXPECT_EQ(Rows().front(), (std::pair<std::string, std::string>{"P0:", "line 0"}));
    namesOpenTheirSenders("top");
    EXPECT_LE(lines->ChildCount(), 14u) << "the same few rows all the way up";
    // A line arriving now takes the view back to the newest.
    Push("chat/global", {{"sender", 77}, {"name", "Nova"}, {"message", "still here?"}}, 0.1);
    EXPECT_EQ(Rows().back(), (std::pair<std::string, std::string>{"Nova:", "still here?"}));
}
