/*
 * Turns argv into settings in two passes. Tables of flag, setting key and help text first register
 * the options with CLI11, which parses into local maps; once the whole line has parsed, the same
 * tables are walked again and the values of the flags that were given are copied into the
 * settings. A setting whose flag is absent keeps the value it had, and a command line that fails
 * to parse changes no setting.
 */
#include "platform/core/CommandLine.h"

#include "platform/core/Settings.h"

#include <CLI/CLI.hpp>

#include <map>
#include <string>

namespace Platform {

std::optional<int> CommandLine::Parse(int argc, const char* const* argv, Settings& settings) {
    CLI::App app{"Vorlo Trivia"};
    // CLI11 keeps references to these values and fills them during parse, so they must stay put
    // while more keys are added. Nodes of a std::map do not move on insertion; a vector would
    // leave earlier references dangling.
    std::map<std::string, std::string> texts;
    std::map<std::string, double> numbers;
    std::map<std::string, bool> flags;

    struct TextFlag {
        const char* flag;
        const char* key;
        const char* help;
    };
    const TextFlag textFlags[] = {
        {"--server", "server", "game server address, wss://host:port"},
        {"--ca-file", "caFile", "an extra CA certificate (PEM) to trust, such as the development server's"},
        {"--data-dir", "dataDir", "the app's data folder (default $XDG_DATA_HOME/vorlo)"},
        {"--ui-scene", "uiScene", "force a UI scene: mobile, tablet or desktop"},
        {"--screen", "screen", "simulated screen size WxH in pixels"},
        {"--device", "device", "simulated device: android, iphone or desktop"},
        {"--screenshot", "screenshot", "write a PNG of each window into DIR"},
        {"--renderer", "renderer",
         "how the window is drawn: auto (default; software where the only GL is software), gpu or software"},
        {"--script", "script", "run a UI driver script and exit with its result"},
        {"--image-host", "imageHost", "host of the picture service"},
        {"--ad-service", "adServiceUrl", "the advertisement service, https://host:port"},
        {"--log-file", "logFile", "also write the log to this file"},
        {"--record", "record",
         "write every frame of the session, secrets masked, to FILE (for a bug report)"},
        {"--replay", "replay",
         "play a recorded session against a built-in fake server instead of the network"},
        {"--autoplay-answers", "autoplayAnswers",
         "the bot's answers: right, wrong or random (default random)"},
        {"--frame-times", "frameTimes",
         "write each frame's milliseconds (updates, layout, drawing) to FILE; headless, frames are drawn in "
         "software"},
    };
    for (const auto& f : textFlags) app.add_option(f.flag, texts[f.key], f.help);
    // The mode may be left out: "--autoplay" alone plays Battle.
    app.add_option("--autoplay", texts["autoplay"],
                   "let the built-in bot play matches of MODE: battle (default), versus, timetrial, category")
        ->expected(0, 1);

    // Values are parsed as double, ports and counts included, so text that is not a number fails
    // in parse and ends in the catch below.
    const TextFlag numberFlags[] = {
        {"--dpi", "dpi", "simulated screen density"},
        {"--splash-wait", "splashWait", "seconds the splash screen stays"},
        {"--exit-after", "exitAfter", "quit after this many seconds"},
        {"--image-port", "imagePort", "port of the picture service"},
        {"--autoplay-games", "autoplayGames", "matches the bot plays before the client exits (default 1)"},
        {"--cache-keep", "cacheKeep",
         "seconds unused font sizes and text pictures are kept (default 10); benchmarks shorten it"},
    };
    for (const auto& f : numberFlags) app.add_option(f.flag, numbers[f.key], f.help);

    const TextFlag boolFlags[] = {
        {"--headless", "headless", "run without a window"},
        {"--reduce-motion", "reduceMotion", "end UI animations at once; fades become cuts"},
    };
    for (const auto& f : boolFlags) app.add_flag(f.flag, flags[f.key], f.help);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Prints the help or the error and gives the exit code: 0 for --help, nonzero for a bad
        // flag.
        return app.exit(e);
    }

    for (const auto& f : textFlags)
        if (app.count(f.flag)) settings.Set(f.key, texts[f.key]);
    // Handled apart from the table because an empty mode has a meaning here: it becomes battle,
    // while "--autoplay versus" stores versus.
    if (app.count("--autoplay"))
        settings.Set("autoplay", texts["autoplay"].empty() ? "battle" : texts["autoplay"]);
    // The count tells a flag that was given from one left at its map default, so "--dpi 0" is
    // stored and an absent --dpi is not.
    for (const auto& f : numberFlags)
        if (app.count(f.flag)) settings.Set(f.key, numbers[f.key]);
    for (const auto& f : boolFlags)
        if (app.count(f.flag)) settings.Set(f.key, flags[f.key]);
    return std::nullopt;
}

}  // namespace Platform
