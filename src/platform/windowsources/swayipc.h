// A connection to sway's IPC socket: messages in the i3 framing sway
// speaks, and each whole message that comes back handed to a handler.
#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <cstdint>
#include <functional>
#include <memory>

class QSocketNotifier;

class SwayIpc {
  public:
    // Message and event types.
    static constexpr uint32_t runcommand = 0, subscribe = 2, gettree = 4, sendtick = 10;
    static constexpr uint32_t workspaceevent = 0x80000000u, windowevent = 0x80000003u,
                              tickevent = 0x80000007u;

    // socket: the path $SWAYSOCK names. Not connected where it cannot be.
    explicit SwayIpc(const QByteArray& socket);
    ~SwayIpc();
    SwayIpc(const SwayIpc&) = delete;
    SwayIpc& operator=(const SwayIpc&) = delete;

    bool connected() const { return fd_ >= 0; }
    bool send(uint32_t type, const QByteArray& payload);
    // Handles what comes in until done() holds; closes the connection and
    // returns false when sway has not got there within a second.
    bool waituntil(const std::function<bool()>& done);
    // From now on the event loop hands on what comes in.
    void listen();
    void close();

    // A reply that is a list (run_command's) comes as an empty object.
    std::function<void(uint32_t type, const QJsonObject& message)> handler;
    // Once the connection closed or failed.
    std::function<void()> closed;

  private:
    // Reads what the socket holds and handles every whole message in it;
    // false when it is closed or failed.
    bool readsocket();

    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    QByteArray buffer_;
};

// The first node of a tree (or of a workspace) that match holds for,
// depth first through tiled and floating ones; empty when none does.
QJsonObject swaynode(const QJsonObject& node, const std::function<bool(const QJsonObject&)>& match);
