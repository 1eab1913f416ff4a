// Loading profiles: what a reply fills for the signed-in player and for others, the 900-second cache,
// forced reloads into the same object, waiting for the avatar, and refused or malformed replies.
#include "ProfileFixture.h"

using namespace std::chrono_literals;
using Platform::LogLevel;

namespace {

// Plays the server by hand against the ProfileManager singleton: a test starts a load, then Reply
// or ReplyError answers the last frame sent and drains the main-thread queue. A callback has
// therefore run by the time the answer returns, unless the load is waiting for an avatar, which
// the fake HTTPS client must first fail or complete. Most replies are this record or a changed
// copy of it. Shared pointers are compared to tell a refilled record from a new one, and counts of
// sent frames tell a cached answer from a request.
const nlohmann::json localReply = {
    {"id", 7},
    {"name", "Ada"},
    {"exp", 950},
    {"games", 12},
    {"wins", 3},
    {"totalScore", 4100},
    {"gems", 40},
    {"logic", 900},
    {"tickets", 4},
    {"lastTicket", "2026-12-23T10:00:00Z"},
    {"plusExpiry", "2027-01-05T08:30:15Z"},
    {"skips", 1},
    {"surveys", 2},
    {"reduces", 3},
    {"retries", 4},
    {"onlineFriends", 5},
};

// Adds a time of day to a UTC midnight and casts to milliseconds, which loses nothing: 8h + 30min
// + 15s is 30,615 s after midnight.
Profile::DateTime Utc(std::chrono::sys_days day, std::chrono::seconds time) {
    return std::chrono::time_point_cast<std::chrono::milliseconds>(day + time);
}

class ProfileManagerTest : public Testing::ProfileFixture {
  protected:
    // Loads without waiting for the avatar; returns what onDone got (null when it was not called).
    std::shared_ptr<Profile> Load(std::int64_t id, const nlohmann::json& reply, bool force = false) {
        // The callback writes to this local by reference, so it has to run before Load returns.
        // Use Load only where a request is expected: on a cached answer, Reply would answer an
        // older request again.
        std::shared_ptr<Profile> delivered;
        Manager().GetProfile(
            id, [&](std::shared_ptr<Profile> p) { delivered = std::move(p); }, force, true);
        Reply(reply);
        return delivered;
    }
};

TEST_F(ProfileManagerTest, TheSignedInPlayersLoadFillsEveryFieldAndBecomesTheLocalProfile) {
    const auto profile = Load(LocalId, localReply);

    ASSERT_TRUE(profile);
    const auto request = Sent().back();
    EXPECT_EQ(request["type"], "account/load");
    EXPECT_EQ(request["data"], nlohmann::json({{"accountId", 7}}));
    EXPECT_EQ(Manager().LocalProfile(), profile);
    EXPECT_EQ(profile->name, "Ada");
    // The address stops at the slash; the account id appears only in the download request, as the
    // avatar test shows.
    EXPECT_EQ(profile->imageUrl, "https://localhost:8080/image/avatar/");
    using std::chrono::December, std::chrono::January;
    const std::tuple<std::int64_t, std::int64_t> numbers[] = {
        {profile->id, 7},
        {profile->exp, 950},
        {profile->games, 12},
        {profile->wins, 3},
        {profile->totalScore, 4100},
        {profile->gems, 40},
        {profile->logic, 900},
        {profile->tickets, 4},
        {profile->skips, 1},
        {profile->surveys, 2},
        {profile->reduces, 3},
        {profile->retries, 4},
        {profile->onlineFriends, 5},
    };
    // The index names the failing row, so "field 5" is gems.
    for (std::size_t i = 0; i < std::size(numbers); ++i)
        EXPECT_EQ(std::get<0>(numbers[i]), std::get<1>(numbers[i])) << "field " << i;
    EXPECT_EQ(profile->lastTicket, Utc(2026y / December / 23, 10h));
    EXPECT_EQ(profile->plusExpiry, Utc(2027y / January / 5, 8h + 30min + 15s));
    // The fake wall clock has not moved since the load, so the times can be compared exactly.
    EXPECT_EQ(profile->lastUpdated.time_since_epoch().count(), time->UnixMillis());
    EXPECT_EQ(profile->image, nullptr);
    EXPECT_TRUE(https->requests.empty()) << "skipAvatar fetches no picture";
    EXPECT_TRUE(log.Has(LogLevel::Info, "Cached Profiles: 0"));
    EXPECT_TRUE(log.Has(LogLevel::Info, "Cached a new Profile! Count: 1"));
}

TEST_F(ProfileManagerTest, ACachedProfileIsFreshForUnder900SecondsAndReloadsFillTheSameObject) {
    const auto first = Load(LocalId, localReply);
    const std::size_t sentAfterLoad = Sent().size();

    // One millisecond short of the 900 s limit.
    time->ShiftWallClock(899'999ms);
    std::shared_ptr<Profile> cached;
    // Called directly because no request goes out for Load to answer. Nothing is drained
    // afterwards either, so the cached record must be delivered inside the call.
    Manager().GetProfile(
        LocalId, [&](auto p) { cached = p; }, false, false);
    EXPECT_EQ(cached, first);
    EXPECT_EQ(Sent().size(), sentAfterLoad) << "a fresh record is not asked for";
    EXPECT_TRUE(https->requests.empty()) << "the cached path fetches no avatar";
    EXPECT_TRUE(log.Has(LogLevel::Info, "Found existing profile for user 7"));

    auto changed = localReply;
    changed["exp"] = 1400;
    EXPECT_EQ(Load(LocalId, changed, true), first) << "force reloads into the same record";
    EXPECT_EQ(first->exp, 1400);
    EXPECT_EQ(Sent().size(), sentAfterLoad + 1);

    // Counted from the forced reload, the age is now exactly 900,000 ms, so the limit itself is
    // already stale.
    time->ShiftWallClock(900'000ms);
    changed["wins"] = 9;
    EXPECT_EQ(Load(LocalId, changed), first) << "after 900 s the record is stale";
    EXPECT_EQ(first->wins, 9);
    EXPECT_EQ(Sent().size(), sentAfterLoad + 2);

    // The record's age becomes -60,000 ms, which a bare "less than 900 s" test would accept as
    // fresh.
    time->ShiftWallClock(-60'000ms);
    changed["wins"] = 10;
    EXPECT_EQ(Load(LocalId, changed), first) << "a clock set back does not keep a record fresh";
    EXPECT_EQ(first->wins, 10);
    EXPECT_EQ(Manager().LoadedProfiles().size(), 1u);
}

TEST_F(ProfileManagerTest, AnotherPlayersLoadNeverTouchesBalancesOrTheLocalProfile) {
    const auto local = Load(LocalId, localReply);
    auto other = localReply;
    other["id"] = 8;
    other["name"] = "Bob";

    // The reply still carries the first player's balances, such as 40 gems, so the zeros below
    // show that they were ignored and not merely absent.
    const auto bob = Load(8, other);

    ASSERT_TRUE(bob);
    EXPECT_NE(bob, local);
    EXPECT_EQ(bob->name, "Bob");
    EXPECT_EQ(bob->exp, 950);
    EXPECT_EQ(bob->gems, 0);
    EXPECT_EQ(bob->tickets, 0);
    EXPECT_EQ(bob->onlineFriends, 0);
    EXPECT_EQ(bob->plusExpiry, Profile::DateTime{});
    EXPECT_EQ(Manager().LocalProfile(), local);
    EXPECT_EQ(local->gems, 40);
    EXPECT_EQ(local->name, "Ada");
    EXPECT_EQ(Manager().LoadedProfiles().size(), 2u);
}

TEST_F(ProfileManagerTest, ALoadWaitsForTheAvatarAndStillDeliversWhenItsDownloadFails) {
    int deliveries = 0;
    std::shared_ptr<Profile> delivered;
    Manager().GetProfile(
        LocalId, [&](auto p) { ++deliveries, delivered = p; }, false, false);
    Reply(localReply);

    ASSERT_EQ(https->requests.size(), 1u);
    EXPECT_EQ(https->requests[0].request.url, "https://localhost:8080/image/avatar/7");
    EXPECT_EQ(deliveries, 0) << "the load waits for the picture";
    // The record enters the cache only once the download has ended, one way or the other.
    EXPECT_TRUE(Manager().LoadedProfiles().empty());

    https->Fail(0, "Connection refused");
    EXPECT_EQ(deliveries, 1);
    ASSERT_TRUE(delivered);
    EXPECT_EQ(delivered->image, nullptr);
    EXPECT_EQ(delivered->name, "Ada");
    EXPECT_TRUE(log.Has(LogLevel::Error, "Connection refused"));
    EXPECT_EQ(Manager().LoadedProfiles().size(), 1u);

    // The next load that waits for the avatar tries the download again and keeps the one record.
    Manager().GetProfile(
        LocalId, [&](auto p) { ++deliveries, delivered = p; }, true, false);
    // That load was forced because the record is still fresh: the cache would have delivered it
    // with no new request to answer.
    Reply(localReply);
    ASSERT_EQ(https->requests.size(), 2u);
    // Index 1 is the second download, as the client keeps the failed one in its list.
    https->Succeed(1, Testing::TestPng(3, 2));
    EXPECT_EQ(deliveries, 2);
    ASSERT_TRUE(delivered->image);
    EXPECT_EQ(delivered->image->width, 3);
    EXPECT_EQ(Manager().LoadedProfiles().size(), 1u);
}

TEST_F(ProfileManagerTest, RefusedLoadsDeliverNothingAndOnlyAnUnknownAccountIsLogged) {
    // Shared by both callbacks, so either one running fails the test. The loads are answered one
    // at a time because ReplyError answers the latest request.
    bool delivered = false;
    Manager().GetProfile(
        99, [&](auto) { delivered = true; }, false, false);
    ReplyError("account/invalid");
    Manager().GetProfile(
        98, [&](auto) { delivered = true; }, false, false);
    ReplyError("account/token");

    EXPECT_FALSE(delivered);
    EXPECT_TRUE(Manager().LoadedProfiles().empty());
    EXPECT_TRUE(log.Has(LogLevel::Error,
                        "Failed to Load an account with the UserID of 99 - No account exists with that ID!"));
    EXPECT_FALSE(log.Mentions("UserID of 98"));
    // Neither load skipped the avatar, so the picture is asked for only after the account is
    // accepted.
    EXPECT_TRUE(https->requests.empty());
}

TEST_F(ProfileManagerTest, AbsentOrMistypedMembersKeepWhatTheRecordHeld) {
    const auto profile = Load(LocalId, localReply);
    // Copied, because the second load writes into the same object that profile points to.
    const auto lastTicket = profile->lastTicket;

    // Each member but the id and logic has the wrong kind or cannot be read. The valid logic comes
    // last, so 901 shows that a bad member does not stop the rest from being filled.
    Load(LocalId,
         {{"id", 7},
          {"name", 5},
          {"exp", "lots"},
          {"gems", 1.5},
          {"tickets", nullptr},
          {"lastTicket", "yesterday"},
          {"plusExpiry", 3},
          {"logic", 901}},
         true);

    EXPECT_EQ(profile->name, "Ada");
    EXPECT_EQ(profile->exp, 950);
    // The fraction 1.5 is refused, not cut to 1.
    EXPECT_EQ(profile->gems, 40);
    EXPECT_EQ(profile->tickets, 4);
    EXPECT_EQ(profile->lastTicket, lastTicket);
    EXPECT_EQ(profile->logic, 901);
    EXPECT_EQ(profile->wins, 3) << "absent";
    EXPECT_TRUE(log.Has(LogLevel::Warning, "\"exp\""));
    EXPECT_TRUE(log.Has(LogLevel::Warning, "\"lastTicket\""));

    // A reply without data, or with no id, still fills the record the request was for.
    const auto stranger = Load(12, nlohmann::json::object());
    ASSERT_TRUE(stranger);
    // The reply's data is an empty object, so the 12 can come only from the request.
    EXPECT_EQ(stranger->id, 12);
}

}  // namespace

TEST_F(ProfileManagerTest, DateTimesWithFractionalSecondsOrNoZoneFillTheClocks) {
    auto reply = localReply;
    reply["lastTicket"] = "2026-12-23T10:00:00.123Z";
    reply["plusExpiry"] = "2027-01-05T08:30:15";
    const auto profile = Load(LocalId, reply);
    ASSERT_TRUE(profile);
    using std::chrono::December, std::chrono::January;
    // The fraction is kept to the millisecond.
    EXPECT_EQ(profile->lastTicket, Utc(2026y / December / 23, 10h) + 123ms);
    // A time without a zone is read as UTC, giving the same instant as the text ending in Z.
    EXPECT_EQ(profile->plusExpiry, Utc(2027y / January / 5, 8h + 30min + 15s));
}
