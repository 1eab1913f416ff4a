// Requests built and sent from several threads while replies arrive on the socket's thread and the
// main thread drains: ids stay unique and every reply reaches its own callback.
#include "ServerLinkFixture.h"

#include <atomic>
#include <set>
#include <thread>

using Quarvel::API::APIMessage;
using Quarvel::API::APIResponse;

namespace {

class APIThreadingTest : public Testing::ServerLinkFixture {};

TEST_F(APIThreadingTest, SendsFromManyThreadsWhileTheMainThreadDispatches) {
    constexpr int Senders = 4;
    constexpr int PerSender = 150;
    constexpr std::size_t Total = Senders * PerSender;
    auto socket = ConnectAndOpen();

    // Touched on the main thread only, inside callbacks.
    std::set<std::int32_t> answered;
    int mismatched = 0;

    std::vector<std::thread> senders;
    for (int s = 0; s < Senders; ++s) {
        senders.emplace_back([&] {
            for (int i = 0; i < PerSender; ++i) {
                APIMessage request("lifeline/survey", {{"game", 1}});
                request.Send([&, id = request.Id()](const APIResponse& r) {
                    if (r.id != id) ++mismatched;
                    answered.insert(r.id);
                });
            }
        });
    }
    // The socket's thread: answers every frame as it shows up.
    std::thread server([&] {
        std::size_t next = 0;
        while (next < Total) {
            const auto sent = socket->Sent();
            for (; next < sent.size(); ++next) {
                const auto id = nlohmann::json::parse(sent[next])["id"].get<int>();
                socket->Receive(R"({"id":)" + std::to_string(id) +
                                R"(,"type":"lifeline/survey","data":{"survey":[]}})");
            }
            std::this_thread::yield();
        }
    });

    // The frame loop, bounded by the test's timeout rather than a clock.
    while (answered.size() < Total) {
        Platform::MainThreadQueue::Instance().Drain();
        std::this_thread::yield();
    }
    for (auto& t : senders) t.join();
    server.join();

    EXPECT_EQ(mismatched, 0);
    EXPECT_EQ(*answered.begin(), 1);
    EXPECT_EQ(*answered.rbegin(), static_cast<std::int32_t>(Total));
    EXPECT_EQ(Api().MessageCount(), static_cast<std::int32_t>(Total));
}

}  // namespace
