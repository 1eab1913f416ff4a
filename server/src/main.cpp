// vorlo-server: the development game server. Prepares the data folder (certificates, database),
// listens on 127.0.0.1, reads console commands from stdin and serves until quit or a signal.
#include "AdSignature.h"
#include "AtomicFile.h"
#include "CertificateAuthority.h"
#include "Console.h"
#include "Credentials.h"
#include "Database.h"
#include "GameServer.h"
#include "NetworkServer.h"
#include "Schema.h"

#include "platform/core/Log.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <random>
#include <thread>

namespace {

struct Flags {
    int port = 9443;
    int imagePort = 8080;
    std::string dataDir;
    std::string certNames = "localhost,127.0.0.1";
    bool fast = false;
    // Overrides of single timings, in milliseconds: a test that drives the real client keeps the
    // fast queue and bots but gives the client's round introduction the time it takes.
    std::int64_t roundIntro = -1;
    std::int64_t answerTime = -1;
    // Where the ad break falls and how long it may last: a test that watches it through the real
    // client puts it after the first round instead of waiting five.
    int adAfterRound = -1;
    std::int64_t adWait = -1;
    std::int64_t grace = -1;
    int rounds = 0;
    bool stageTimes = false;
    int ioThreads = 0;  // 0: by the machine
    std::string contentDir = VORLO_SERVER_CONTENT_DIR;
    std::string storeCatalogue = VORLO_ASSET_DIR "/data/StoreDatabase.json";
};

int Serve(const Flags& flags) {
    using namespace Server;
    std::filesystem::create_directories(flags.dataDir);
    std::string dir = flags.dataDir;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();

    Credentials::Initialise();
    const CertificateFiles certificates =
        CertificateAuthority::Prepare(dir, CertificateAuthority::SplitNames(flags.certNames));
    GameOptions gameOptions;
    gameOptions.timings = flags.fast ? Timings::Fast() : Timings::Normal();
    if (flags.roundIntro >= 0) gameOptions.timings.roundIntro = flags.roundIntro;
    if (flags.answerTime >= 0)
        gameOptions.timings.answerTime = gameOptions.timings.trialAnswerTime = flags.answerTime;
    if (flags.adAfterRound >= 0) gameOptions.timings.adAfterRound = flags.adAfterRound;
    if (flags.adWait >= 0) gameOptions.timings.adWait = flags.adWait;
    if (flags.grace >= 0) gameOptions.timings.grace = flags.grace;
    gameOptions.timings.rounds = flags.rounds;
    gameOptions.bank = QuestionBank::Load(flags.contentDir + "/questions.json");
    gameOptions.seed = std::random_device{}();
    Platform::Log::Info("Question bank: {} questions in {} categories", gameOptions.bank.QuestionCount(),
                        gameOptions.bank.Categories().size());
    gameOptions.catalogue = StoreCatalogue::Load(flags.storeCatalogue);
    gameOptions.codes = CodeDefinition::LoadFile(flags.contentDir + "/codes.json");
    gameOptions.pictures = PictureSet::Load(flags.contentDir, gameOptions.bank);
    gameOptions.adSecret = AdSignature::LoadOrCreate(dir);
    Platform::Log::Info("Store: {} products; {} codes; {} category and {} question pictures",
                        gameOptions.catalogue.Size(), gameOptions.codes.size(),
                        gameOptions.pictures.categories.size(), gameOptions.pictures.questions.size());
    Database db(dir + "/vorlo.db");
    Schema::Migrate(db);
    GameServer game(db, std::move(gameOptions));

    NetworkServer::Options options;
    options.certificateFile = certificates.serverCertificate;
    options.keyFile = certificates.serverKey;
    options.gamePort = static_cast<std::uint16_t>(flags.port);
    options.imagePort = static_cast<std::uint16_t>(flags.imagePort);
    options.stageTimes = flags.stageTimes;
    // TLS and the socket work spread over the I/O threads; the game logic keeps its one strand.
    options.threads = flags.ioThreads > 0
                          ? flags.ioThreads
                          : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 4u));
    NetworkServer network(options, game);
    network.Listen();

    const int gamePort = network.GamePort();
    const int imagePort = network.ImagePort();
    AtomicFile::Write(dir + "/ports.json", "{\"game\":" + std::to_string(gamePort) +
                                               ",\"image\":" + std::to_string(imagePort) + "}\n");
    std::cout << "vorlo-server: listening on wss://127.0.0.1:" << gamePort << "\n"
              << "vorlo-server: pictures on https://127.0.0.1:" << imagePort << "\n"
              << "vorlo-server: CA certificate at " << certificates.caCertificate << std::endl;
    if (flags.fast) Platform::Log::Info("Fast mode: short timings for tests");

    Console console([&](std::string line) {
        network.Post([&game, &network, line = std::move(line)] {
            if (game.RunCommand(line) == GameServer::Outcome::Quit) network.Stop();
        });
    });
    network.Run();
    console.Stop();
    Platform::Log::Info("vorlo-server stopped");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Flags flags;
    CLI::App app{"vorlo-server: the development game server (wss:// and HTTPS on 127.0.0.1)"};
    app.add_option("--port", flags.port, "Game port (wss://), 0 for any free port")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    app.add_option("--image-port", flags.imagePort, "Picture port (HTTPS), 0 for any free port")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    app.add_option("--data-dir", flags.dataDir, "Folder for the database, certificates and ports.json")
        ->required();
    app.add_option("--cert-names", flags.certNames,
                   "Comma-separated DNS names and IP addresses of the certificate")
        ->capture_default_str();
    app.add_flag("--fast", flags.fast, "Short timings for tests");
    app.add_option("--io-threads", flags.ioThreads,
                   "I/O threads for sockets and TLS (0: 2 to 4, by the machine)")
        ->check(CLI::Range(0, 64));
    app.add_flag("--stage-times", flags.stageTimes,
                 "Time the stages of the game traffic; SIGUSR1 logs them and starts over (benchmarks)");
    app.add_option("--round-intro", flags.roundIntro, "Milliseconds for the client's round introduction")
        ->check(CLI::Range(std::int64_t{0}, std::int64_t{60'000}));
    app.add_option("--answer-time", flags.answerTime, "Milliseconds to answer one question")
        ->check(CLI::Range(std::int64_t{100}, std::int64_t{120'000}));
    app.add_option("--ad-after-round", flags.adAfterRound, "The round the ad break follows")
        ->check(CLI::Range(1, 100));
    app.add_option("--ad-wait", flags.adWait, "Milliseconds the ad break waits for the players at most")
        ->check(CLI::Range(std::int64_t{0}, std::int64_t{120'000}));
    app.add_option("--grace", flags.grace, "Milliseconds an answer or skip is taken after the deadline")
        ->check(CLI::Range(std::int64_t{0}, std::int64_t{10'000}));
    app.add_option("--rounds", flags.rounds, "At most this many rounds per match (tests; 0: the mode's own)")
        ->check(CLI::Range(0, 100));
    app.add_option("--content-dir", flags.contentDir,
                   "Folder of the question bank, its pictures and the codes")
        ->capture_default_str();
    app.add_option("--store-catalogue", flags.storeCatalogue, "The store catalogue the client ships")
        ->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    std::signal(SIGPIPE, SIG_IGN);
    try {
        return Serve(flags);
    } catch (const std::exception& failure) {
        Platform::Log::Error("vorlo-server cannot start: {}", failure.what());
        return 1;
    }
}
