// FakeHttpsClient: an HTTPS client that sends nothing. It keeps each request with its completion, and the
// test answers them on the main thread, in any order.
#pragma once

#include "platform/net/HttpsClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Testing {

class FakeHttpsClient final : public Platform::HttpsClient {
  public:
    struct Pending {
        Platform::HttpsRequest request;
        Completion onDone;
        bool answered = false;
    };

    std::vector<Pending> requests;

    void Answer(std::size_t index, Platform::HttpsResponse response) {
        Pending& pending = requests.at(index);
        ASSERT_FALSE(pending.answered) << "request " << index << " answered twice";
        pending.answered = true;
        pending.onDone(response);
    }
    void Succeed(std::size_t index, std::vector<std::uint8_t> body) {
        Answer(index, {200, std::move(body), ""});
    }
    void Fail(std::size_t index, std::string error) { Answer(index, {0, {}, std::move(error)}); }

  protected:
    void Start(Platform::HttpsRequest request, Completion onDone) override {
        requests.push_back({std::move(request), std::move(onDone)});
    }
};

}  // namespace Testing
