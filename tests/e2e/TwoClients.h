// TwoClients: two real clients at once against the fixture's real server, each headless as a 1080 ×
// 2340 phone with an account, a data folder and a UI script of its own. The scripts wait on each
// other through what they show (`wait-text` on the other's effect). Where a client must wait for
// something that nothing on its screen shows (a friend request arriving), the test watches the
// server's store while both run (WaitForStore) and then tells both clients with a server message
// (Signal); the scripts wait for it with the lines of Await().
//
//   const auto a = MakeAccount("Kestrel"), b = MakeAccount("Wren");
//   auto [ra, rb] = RunBoth({a, "a", {...}}, {b, "b", {...}}, [&] {
//       ASSERT_TRUE(WaitForStore("SELECT COUNT(*) FROM friendships"));
//       Signal("request-made");
//   });
#pragma once

#include "integration/ServerLinkFixture.h"
#include "persist/Player.h"
#include "platform/core/Settings.h"
#include "platform/storage/KeyringSecretStore.h"
#include "support/Spawn.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Testing {

class TwoClients : public ServerLinkFixture {
  protected:
    struct Account {
        std::string handle;
        std::int64_t userId = 0;
        std::string token;
        std::string dataDir;
    };
    struct Client {
        Account account;
        std::string name;                    // names the script, log and screenshot folder
        std::vector<std::string> lines;      // the UI script
        std::vector<std::string> extraArgs;  // after the usual ones ("--autoplay", ...)
    };
    struct Result {
        int code = -1;
        std::string output;
        std::string log;
        bool Passed() const { return code == 0 && log.find("Script passed") != std::string::npos; }
    };

    std::string Home() const { return server.DataDir() + "/clients"; }

    // A new guest on the server (made on the fixture's connection, which is closed again so the
    // clients sign in on their own), stored as the signed-in account of a data folder of its own.
    Account MakeAccount(const std::string& handle) {
        if (!API::Instance().IsConnected()) {
            EXPECT_TRUE(Connect());
        }
        const auto guest = CreateGuest(handle);
        API::Instance().Disconnect(false);
        Account account;
        EXPECT_TRUE(guest.contains("userId") && guest.contains("token")) << guest.dump();
        if (!guest.contains("userId") || !guest.contains("token")) return account;
        account.handle = guest.value("name", handle);
        account.userId = guest["userId"].get<std::int64_t>();
        account.token = guest["token"].get<std::string>();
        account.dataDir = Home() + "/" + handle;
        std::filesystem::create_directories(account.dataDir);
        // The secret store keeps one set per data folder.
        Platform::Settings::Instance().Set("dataDir", account.dataDir);
        Platform::SecretStore::SetInstance(std::make_shared<Platform::KeyringSecretStore>(
            account.dataDir, account.dataDir + "/" + Platform::KeyringSecretStore::fallbackFileName));
        Player saved(account.dataDir + "/savedata.qvd");
        saved.database.online.name = account.handle;
        saved.database.online.userId = static_cast<std::uint32_t>(account.userId);
        saved.database.online.token = account.token;
        EXPECT_TRUE(saved.Save());
        Platform::SecretStore::SetInstance(nullptr);
        return account;
    }

    // Makes the two accounts friends on the server (a's request, b's yes) before the clients start.
    void Befriend(const Account& a, const Account& b) {
        SignInAs(a);
        const auto added = Request("friend/add/handle", {{"handle", b.handle}});
        EXPECT_TRUE(added && added->type == "friend/added") << (added ? added->raw : "no reply");
        API::Instance().Disconnect(false);
        SignInAs(b);
        const auto list = Request("friend/list", nlohmann::json::object());
        const auto requests =
            list ? list->json["data"].value("requests", nlohmann::json::array()) : nlohmann::json::array();
        EXPECT_EQ(requests.size(), 1u) << (list ? list->raw : "no reply");
        if (requests.size() == 1) {
            const auto accepted = Request("friend/accept", {{"friendId", requests[0]["id"]}});
            EXPECT_TRUE(accepted && accepted->type == "friend/accepted") << (accepted ? accepted->raw : "");
        }
        API::Instance().Disconnect(false);
    }
    // The fixture's own connection, signed in as the account (Disconnect(false) before the clients
    // start, or the server closes it when that client signs in).
    void SignInAs(const Account& account) {
        if (!API::Instance().IsConnected()) {
            EXPECT_TRUE(Connect());
        }
        const auto auth = Request("account/auth", {{"userId", account.userId}, {"token", account.token}});
        EXPECT_TRUE(auth && !auth->isError) << (auth ? auth->raw : "no reply");
    }

    // The lines that wait for the test's Signal(text) and dismiss its message.
    static std::vector<std::string> Await(const std::string& text) {
        return {"wait-text " + text, "click Message/Panel/Buttons/Okay"};
    }
    // A server message to every signed-in client; the scripts wait for it with Await(text).
    void Signal(const std::string& text) { server.Console("message " + text); }

    // The first column of the first row of a query on the server's store, read on a connection of
    // the test's own (read-only), or -1 when it cannot be read.
    std::int64_t StoreValue(const std::string& sql) {
        sqlite3* db = nullptr;
        const std::string path = server.DataDir() + "/vorlo.db";
        std::int64_t value = -1;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 2000);
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW)
                value = sqlite3_column_int64(statement, 0);
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return value;
    }
    // Polls the store until the query's value is above 0 (or the timeout passes, or a client ended).
    bool WaitForStore(const std::string& sql, std::chrono::seconds timeout = std::chrono::seconds(40)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (StoreValue(sql) > 0) return true;
            if (AnyEnded()) return StoreValue(sql) > 0;
            Pause(50);
        }
        return false;
    }

    // Starts both clients at once, runs `during` in the test while they run, then waits for both
    // (killing what is still running after `timeout`). Each must pass its script; the results come
    // back for the test's own checks of the logs.
    std::pair<Result, Result> RunBoth(const Client& a, const Client& b,
                                      const std::function<void()>& during = {},
                                      std::chrono::seconds timeout = std::chrono::seconds(90)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        running.clear();
        for (const Client* client : {&a, &b}) running.push_back(Start(*client));
        if (during) during();
        std::pair<Result, Result> results;
        Result* slots[] = {&results.first, &results.second};
        for (std::size_t i = 0; i < running.size(); ++i) {
            auto& run = running[i];
            slots[i]->code = Finish(run, deadline);
            slots[i]->output = ReadWholeFile(run.output);
            slots[i]->log = ReadWholeFile(run.log);
        }
        running.clear();
        for (const auto& [client, result] : {std::pair{&a, &results.first}, std::pair{&b, &results.second}}) {
            EXPECT_TRUE(result->Passed()) << client->name << " (exit " << result->code << ")\n"
                                          << result->output << "\n--- client log ---\n"
                                          << result->log;
        }
        return results;
    }

  private:
    struct Running {
        pid_t pid = -1;
        int status = 0;
        bool ended = false;
        std::string log;
        std::string output;
    };

    Running Start(const Client& client) {
        const std::string dir = Home() + "/" + client.name;
        std::filesystem::create_directories(dir);
        const std::string script = dir + "/" + client.name + ".script";
        {
            std::ofstream out(script);
            for (const auto& line : client.lines) out << line << "\n";
        }
        Running run;
        run.log = dir + "/client.log";
        run.output = dir + "/client.out";
        std::vector<std::string> args{VORLO_CLIENT_BINARY, "--headless",
                                      "--script",          script,
                                      "--server",          server.Uri(),
                                      "--ca-file",         server.CaFile(),
                                      "--data-dir",        client.account.dataDir,
                                      "--image-port",      std::to_string(server.ImagePort()),
                                      "--splash-wait",     "1",
                                      "--device",          "android",
                                      "--screen",          "1080x2340",
                                      "--screenshot",      dir + "/shots",
                                      "--log-file",        run.log};
        args.insert(args.end(), client.extraArgs.begin(), client.extraArgs.end());
        const int out = open(run.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        run.pid = out >= 0 ? Spawn(std::move(args), out) : -1;
        if (out >= 0) close(out);
        run.ended = run.pid < 0;
        return run;
    }

    bool AnyEnded() {
        for (auto& run : running) {
            if (!run.ended && waitpid(run.pid, &run.status, WNOHANG) == run.pid) run.ended = true;
            if (run.ended) return true;
        }
        return false;
    }

    static int Finish(Running& run, std::chrono::steady_clock::time_point deadline) {
        if (run.pid < 0) return -1;
        while (!run.ended) {
            if (waitpid(run.pid, &run.status, WNOHANG) == run.pid) {
                run.ended = true;
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                kill(run.pid, SIGKILL);
                waitpid(run.pid, &run.status, 0);
                return -1;
            }
            Pause(50);
        }
        return WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
    }

    static void Pause(int milliseconds) {
        // Real processes on real sockets: give them real time.
        pollfd none{-1, 0, 0};
        poll(&none, 0, milliseconds);
    }

    std::vector<Running> running;
};

}  // namespace Testing
