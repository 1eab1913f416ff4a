// FakeSocketFactory: the fake socket records and the client that writes into them.
#include "FakeSocketFactory.h"

namespace Testing {

// Stands in for real WebSocket clients by sharing a record between the test and the connection.
// Create puts the record into the factory's list and gives the same one to a thin client, which
// notes the calls it gets in it. The test drives the record from the other side, and the event
// callbacks run on the thread that calls it. The record's mutex guards its flags and sent texts,
// and is released before a callback runs.
class FakeSocketClient final : public Platform::WebSocketClient {
  public:
    explicit FakeSocketClient(std::shared_ptr<FakeSocket> socket) : socket(std::move(socket)) {}
    ~FakeSocketClient() override { Close(); }

    void Open() override {
        std::lock_guard guard(socket->lock);
        socket->openCalled = true;
    }
    // Raises no onClose event; a close reported to the connection comes from PeerClose.
    void Close() override {
        std::lock_guard guard(socket->lock);
        socket->closed = true;
        socket->open = false;
    }
    void Send(std::string text) override {
        std::lock_guard guard(socket->lock);
        // Checks closed, not open: text sent before the socket opens is still recorded, text sent
        // after Close is dropped.
        if (!socket->closed) socket->sent.push_back(std::move(text));
    }
    bool IsOpen() const override {
        std::lock_guard guard(socket->lock);
        return socket->open;
    }
    bool IsHandshaken() const override {
        std::lock_guard guard(socket->lock);
        return socket->handshaken;
    }

  private:
    std::shared_ptr<FakeSocket> socket;
};

// The inner block frees the mutex before onOpen, whose receiver may call Send or IsOpen on this
// socket; they take the same mutex, which is not recursive.
void FakeSocket::Open(bool withHandshake) {
    {
        std::lock_guard guard(lock);
        open = true;
        handshaken = withHandshake;
    }
    events.onOpen();
}

void FakeSocket::Receive(const std::string& text) {
    // Does not look at the flags, so a test can deliver a frame on a socket that is already
    // closed. No lock is needed because events is const.
    events.onMessage(text);
}

void FakeSocket::Fail(const std::string& message, const std::string& inner) {
    {
        std::lock_guard guard(lock);
        // closed stays false, so Closed still tells whether the client's own side let go.
        open = false;
    }
    events.onError(message, inner);
}

void FakeSocket::PeerClose() {
    {
        std::lock_guard guard(lock);
        open = false;
    }
    events.onClose();
}

// Returns a copy, since other threads may be adding to the list.
std::vector<std::string> FakeSocket::Sent() const {
    std::lock_guard guard(lock);
    return sent;
}

std::size_t FakeSocket::SentCount() const {
    std::lock_guard guard(lock);
    return sent.size();
}

bool FakeSocket::OpenCalled() const {
    std::lock_guard guard(lock);
    return openCalled;
}

bool FakeSocket::Closed() const {
    std::lock_guard guard(lock);
    return closed;
}

std::unique_ptr<Platform::WebSocketClient> FakeSocketFactory::Create(const std::string& uri,
                                                                     Platform::WebSocketEvents events) {
    auto socket = std::make_shared<FakeSocket>(uri, std::move(events));
    {
        std::lock_guard guard(lock);
        // The list keeps its own reference, so the record stays readable after the client is
        // destroyed.
        sockets.push_back(socket);
    }
    return std::make_unique<FakeSocketClient>(socket);
}

std::size_t FakeSocketFactory::Count() const {
    std::lock_guard guard(lock);
    return sockets.size();
}

std::shared_ptr<FakeSocket> FakeSocketFactory::At(std::size_t index) const {
    std::lock_guard guard(lock);
    // Null for an index that no socket has yet.
    return index < sockets.size() ? sockets[index] : nullptr;
}

std::shared_ptr<FakeSocket> FakeSocketFactory::Last() const {
    std::lock_guard guard(lock);
    return sockets.empty() ? nullptr : sockets.back();
}

}  // namespace Testing
