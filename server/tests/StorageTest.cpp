// Storage: the schema on a real file across reopenings, values that look like SQL, a file that is
// not a database, and the avatar PNGs decoded by a real PNG reader.
#include "AccountStore.h"
#include "AvatarPainter.h"
#include "Database.h"
#include "DatabaseError.h"
#include "PngEncoder.h"
#include "Schema.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>

namespace ServerTesting {
namespace {

// Exercises the storage classes directly, without a server: accounts on a database, and pictures
// through the PNG encoder. The database tests use a file in a temporary folder or one in memory,
// and run Schema::Migrate before an AccountStore touches it. The folder object is declared first
// in its test, so it is destroyed last, after the databases in it are closed. The picture tests
// encode pixels and read them back with SDL_image, so the encoder is checked by an independent
// decoder.
class TemporaryDir {
  public:
    TemporaryDir() {
        // mkdtemp replaces the six X characters in this very string, so pattern holds the real
        // name afterwards. If it fails, path stays empty.
        std::string pattern = (std::filesystem::temp_directory_path() / "vorlo-storage-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TemporaryDir() { std::filesystem::remove_all(path); }
    std::string path;
};

TEST(StorageTest, SchemaMigratesOnceAndDataSurvivesReopening) {
    TemporaryDir dir;
    const std::string file = dir.path + "/vorlo.db";
    // Holds both kinds of quote and a whole statement. The accounts read after reopening show that
    // it was stored as text and not run.
    const std::string hostile = "O'Brien\"; DROP TABLE accounts;--";
    std::uint32_t id = 0;
    {
        // The inner block closes this connection, so what is read below must come from the file.
        Server::Database db(file);
        Server::Schema::Migrate(db);
        EXPECT_EQ(db.UserVersion(), Server::Schema::Latest());
        Server::AccountStore accounts(db);
        id = accounts.CreateGuest("Keeper", 1000);
        accounts.Register(id, {hostile, "Last", "keeper@example.com", "hash", "1990-01-01 00:00:00"});
        accounts.AddToken(id, "tokenhash", 1000);
    }
    Server::Database db(file);
    // The second run finds the schema already up to date and must leave the stored rows alone.
    Server::Schema::Migrate(db);
    Server::AccountStore accounts(db);
    const auto account = accounts.Find(id);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->handle, "Keeper");
    // The address was stored in lower case; finding it in capitals shows that case is ignored.
    EXPECT_EQ(accounts.FindByEmail("KEEPER@example.com")->id, id);
    EXPECT_EQ(accounts.TokenOwner("tokenhash"), id);
    accounts.RemoveToken("tokenhash");
    EXPECT_FALSE(accounts.TokenOwner("tokenhash"));
    // The file holds one account, so id + 1 matches none and SetBanned reports that nothing was
    // changed.
    EXPECT_FALSE(accounts.SetBanned(id + 1, true));
}

TEST(StorageTest, WritesOfAnotherConnectionAreSeenAfterMigrating) {
    TemporaryDir dir;
    const std::string file = dir.path + "/vorlo.db";
    // Stays open during the whole test. If Migrate left its read of the version unfinished, the
    // connection would keep its old view and miss the write made below.
    Server::Database served(file);
    Server::Schema::Migrate(served);  // reads the schema version on the way
    Server::AccountStore accounts(served);
    const auto id = accounts.CreateGuest("Keeper", 1000);

    Server::Database outside(file);
    outside.Script("UPDATE accounts SET exp = 1400 WHERE id = " + std::to_string(id));
    EXPECT_EQ(accounts.Find(id)->exp, 1400) << "the store stayed at an old snapshot";
}

TEST(StorageTest, TransactionsCommitTogetherRollBackOnTheWayOutAndNest) {
    Server::Database db(":memory:");
    Server::Schema::Migrate(db);
    Server::AccountStore accounts(db);
    const std::uint32_t id = accounts.CreateGuest("Settler", 1000);
    // Asks the store anew at each call, so each check sees what the database holds at that moment.
    const auto gems = [&] { return accounts.Find(id)->gems; };
    const std::int64_t start = gems();
    {
        Server::Transaction kept(db);
        accounts.Credit(id, {.gems = 5});
        kept.Commit();
    }
    EXPECT_EQ(gems(), start + 5);
    // The exception destroys the transaction without a Commit, which rolls it back: the balance
    // stays at start + 5 and does not become start + 12.
    EXPECT_THROW(
        {
            Server::Transaction failed(db);
            accounts.Credit(id, {.gems = 7});
            throw std::runtime_error("settling failed");
        },
        std::runtime_error);
    EXPECT_EQ(gems(), start + 5);
    EXPECT_FALSE(db.InTransaction());
    // Inside an open transaction an inner one neither commits nor rolls back: the outer decides.
    db.Script("BEGIN IMMEDIATE");
    {
        Server::Transaction inner(db);
        accounts.Credit(id, {.gems = 11});
    }
    // Had the inner object rolled back as it went, no transaction would be open now. The 11 gems
    // vanish only with the outer ROLLBACK.
    EXPECT_TRUE(db.InTransaction());
    db.Script("ROLLBACK");
    EXPECT_EQ(gems(), start + 5);
}

TEST(StorageTest, AFileThatIsNotADatabaseIsRefusedAndLeftAlone) {
    TemporaryDir dir;
    const std::string file = dir.path + "/vorlo.db";
    const std::string garbage(4096, 'x');
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the database opens it.
    std::ofstream(file) << garbage;
    // SQLite does not read a file's header just by opening it, so the refusal requires the
    // constructor to access the content.
    EXPECT_THROW(Server::Database{file}, Server::DatabaseError);
    std::ifstream in(file);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, garbage);
}

// The stream reads png in place, so the string must outlive the call; the 1 makes SDL_image free
// the stream. The caller frees the surface, which is null when decoding fails.
SDL_Surface* Decode(const std::string& png) {
    SDL_RWops* stream = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
    return IMG_Load_RW(stream, 1);
}

// Pictures whose rows suit each filter, and noise that suits none: each decodes to its own pixels.
TEST(StorageTest, EncodedPicturesDecodeToTheirPixels) {
    struct Case {
        const char* name;
        std::uint32_t width, height;
        std::function<std::uint8_t(std::uint32_t x, std::uint32_t y, std::uint32_t channel)> value;
    };
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<std::uint8_t> noise(64 * 48 * 4);
    for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
    // The ramps wrap at 256: in "across", x = 100 and channel 2 give 300, stored as 44.
    const std::vector<Case> cases{
        {"one pixel", 1, 1, [](auto, auto, auto c) { return static_cast<std::uint8_t>(40 * c + 3); }},
        {"across", 300, 2, [](auto x, auto, auto c) { return static_cast<std::uint8_t>(x * (c + 1)); }},
        {"down", 3, 300, [](auto, auto y, auto c) { return static_cast<std::uint8_t>(y * (c + 2)); }},
        {"stripes", 37, 29,
         [](auto x, auto y, auto c) { return static_cast<std::uint8_t>(((x / 3 + y) % 2) * 200 + c); }},
        {"noise", 64, 48, [&](auto x, auto y, auto c) { return noise[(y * 64 + x) * 4 + c]; }},
    };
    for (const auto& test : cases) {
        std::vector<std::uint8_t> pixels(std::size_t{test.width} * test.height * 4);
        for (std::uint32_t y = 0; y < test.height; ++y)
            for (std::uint32_t x = 0; x < test.width; ++x)
                for (std::uint32_t c = 0; c < 4; ++c)
                    pixels[(y * test.width + x) * 4 + c] = test.value(x, y, c);
        SDL_Surface* decoded = Decode(Server::PngEncoder::Encode(test.width, test.height, pixels));
        ASSERT_NE(decoded, nullptr) << test.name << ": " << IMG_GetError();
        // The decoder picks its own pixel format; RGBA32 puts the bytes in the order R, G, B, A on
        // any machine, as in pixels.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(decoded);
        ASSERT_NE(rgba, nullptr) << test.name;
        ASSERT_EQ(rgba->w, static_cast<int>(test.width)) << test.name;
        ASSERT_EQ(rgba->h, static_cast<int>(test.height)) << test.name;
        std::size_t wrong = 0;
        for (std::uint32_t y = 0; y < test.height; ++y) {
            // Rows are found by pitch because SDL may pad them beyond width * 4 bytes.
            const auto* row =
                static_cast<const std::uint8_t*>(rgba->pixels) + y * static_cast<std::size_t>(rgba->pitch);
            for (std::size_t i = 0; i < std::size_t{test.width} * 4; ++i)
                wrong += row[i] != pixels[y * test.width * 4 + i];
        }
        SDL_FreeSurface(rgba);
        EXPECT_EQ(wrong, 0u) << test.name;
    }
}

TEST(StorageTest, AvatarsAreValidPngsOnePerPlayer) {
    auto decode = Decode;
    const std::string first = Server::AvatarPainter::Paint(1);
    // Compressed: a fraction of the 64 KiB its pixels take.
    EXPECT_LT(first.size(), Server::AvatarPainter::kSize * Server::AvatarPainter::kSize * 4 / 16);
    SDL_Surface* picture = decode(first);
    ASSERT_NE(picture, nullptr) << IMG_GetError();
    EXPECT_EQ(picture->w, static_cast<int>(Server::AvatarPainter::kSize));
    EXPECT_EQ(picture->h, static_cast<int>(Server::AvatarPainter::kSize));
    SDL_FreeSurface(picture);

    // Painting depends on the id alone: the same id gives identical bytes, another id a different
    // picture.
    EXPECT_EQ(Server::AvatarPainter::Paint(1), first);
    EXPECT_NE(Server::AvatarPainter::Paint(2), first);
}

}  // namespace
}  // namespace ServerTesting
