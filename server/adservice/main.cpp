// vorlo-adservice: the development advertisement service. It runs beside vorlo-server and reads
// what it shares with it from the server's data folder: the certificate it serves with, the CA
// that checks the game server, the advertisement secret and the game server's ports.
#include "AdService.h"
#include "AdSignature.h"
#include "Json.h"
#include "NetworkServer.h"

#include "platform/core/Log.h"

#include <curl/curl.h>
#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace {

// Runs the ad service as a process: main reads the options, builds the AdService and the HTTPS
// server around it, and links the two both ways, the server passing requests in and the service
// posting late answers back. Each confirmation gets a thread of its own, which finds the game
// server's current port, sends the signed body with libcurl and hands status and reply to the
// service. Append is the libcurl write callback that gathers the reply; returning less than it was
// given would abort the transfer.
std::size_t Append(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// The game server's picture port, read anew each time: it may have been restarted on another.
int ImagePort(const std::string& serverDir) {
    // A missing file leaves the text empty, which the non-throwing parse turns into a discarded
    // value, so the result is 0, as it is for broken JSON or a port that is not an integer.
    std::ifstream in(serverDir + "/ports.json");
    std::stringstream text;
    text << in.rdbuf();
    const auto ports = Server::Json::parse(text.str(), nullptr, false);
    return ports.is_object() && ports.contains("image") && ports["image"].is_number_integer()
               ? ports["image"].get<int>()
               : 0;
}

// One signed POST /ad/rewarded; status 0 when the game server could not be reached.
std::pair<long, std::string> PostConfirmation(const std::string& serverDir,
                                              const Server::AdService::Confirmation& c) {
    const int port = ImagePort(serverDir);
    // No usable port counts as unreachable, and AdService turns status 0 into a 502.
    if (port <= 0) return {0, ""};
    const std::string url =
        "https://127.0.0.1:" + std::to_string(port) + "/ad/rewarded?signature=" + c.signature;
    const std::string caFile = serverDir + "/ca.pem";
    std::string body;
    long status = 0;
    CURL* curl = curl_easy_init();
    if (!curl) return {0, ""};
    // Replaces the form type libcurl would otherwise send with POSTFIELDS. The list must live
    // until the transfer is over, so it is freed only after the perform.
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Checks the game server against the CA in its data folder; the host check below also requires
    // the certificate to name 127.0.0.1.
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 5L);
    // Bounds the whole transfer, including the up to 5 seconds for connecting.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    // Keeps libcurl from using signals for its timeouts, which matters because this runs on a
    // thread beside others.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // libcurl keeps only the pointer, so c.body must stay unchanged until the perform returns. The
    // size is given so that libcurl does not measure the body itself.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, c.body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(c.body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const CURLcode result = curl_easy_perform(curl);
    // Any HTTP status counts as success here, a 403 too, and goes back to the client as it is.
    // Only a failed transfer leaves status at 0.
    if (result == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    else
        Platform::Log::Warning("The game server did not take the confirmation: {}",
                               curl_easy_strerror(result));
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return {status, body};
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"vorlo-adservice: the development advertisement service"};
    std::string serverDir;
    int port = 8090;
    float seconds = 5;
    bool noFill = false;
    std::string appId = "vorlo-dev-ads";
    app.add_option("--server-dir", serverDir, "vorlo-server's --data-dir")->required();
    app.add_option("--port", port, "HTTPS port on 127.0.0.1 (0: any free port)")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    // With 0, AdService accepts a watched report at once.
    app.add_option("--seconds", seconds, "Length of every ad")
        ->check(CLI::Range(0.0f, 60.0f))
        ->capture_default_str();
    app.add_flag("--no-fill", noFill, "Answer every ad request with no fill");
    app.add_option("--app-id", appId, "The app whose ads this service serves (the client's adServiceId)")
        ->capture_default_str();
    // Leaves main with CLI11's exit code after a bad option or --help, before anything is set up.
    CLI11_PARSE(app, argc, argv);

    try {
        // Done while there is still one thread; otherwise the first curl_easy_init would do it on
        // a confirmation thread.
        curl_global_init(CURL_GLOBAL_DEFAULT);
        Server::AdService::Options options;
        options.secret = Server::AdSignature::LoadOrCreate(serverDir);
        options.seconds = seconds;
        options.noFill = noFill;
        options.appId = appId;
        // Declared before the server, which uses it by reference, so it is destroyed after it. The
        // callback copies serverDir and moves the rest into the thread, which therefore borrows
        // nothing from this call.
        Server::AdService service(
            std::move(options), [serverDir](Server::AdService::Confirmation confirmation,
                                            std::function<void(long, std::string)> done) {
                // Off the service's thread: a slow game server must not hold up the ads.
                std::thread([serverDir, confirmation = std::move(confirmation), done = std::move(done)] {
                    auto [status, body] = PostConfirmation(serverDir, confirmation);
                    done(status, std::move(body));
                }).detach();
            });
        Server::NetworkServer::Options network;
        network.certificateFile = serverDir + "/server.pem";
        network.keyFile = serverDir + "/server-key.pem";
        network.gamePort = 0;  // unused: the service speaks HTTPS only
        // The range check on --port guarantees that the value fits 16 bits.
        network.imagePort = static_cast<std::uint16_t>(port);
        Server::NetworkServer server(network, service);
        // Can only be set once the server exists, and must be set before Run, or early answers
        // would run on the confirmation's thread.
        service.SetPoster([&server](std::function<void()> task) { server.Post(std::move(task)); });
        server.Listen();
        // Asks the server for the port after Listen, so that --port 0 prints the one really taken.
        std::cout << "vorlo-adservice: ads on https://127.0.0.1:" << server.ImagePort() << std::endl;
        server.Run();
    } catch (const std::exception& error) {
        std::cerr << "vorlo-adservice: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}
