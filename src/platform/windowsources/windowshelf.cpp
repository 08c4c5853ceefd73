#include "platform/windowsources/windowshelf.h"

#include "platform/fileio.h"
#include "platform/windowsources/swayipc.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

namespace {

// The tick another start sends to every client of sway's IPC: only the copy
// that runs on the same settings takes it as meant for itself.
QByteArray showrequest(const QString& windir) {
    const QString canonical = QFileInfo(windir).canonicalFilePath();
    return "zarn: show the window of " + QFile::encodeName(canonical.isEmpty() ? windir : canonical);
}

// The program's window in sway's scratchpad. sway knows of a window only
// once it is mapped, tiled on screen: it goes into the scratchpad as soon
// as sway says it is there.
class SwayShelf : public WindowShelf {
  public:
    SwayShelf(const QByteArray& socket, const QString& windir, std::function<OwnWindow()> window)
        : ipc_(socket), request_(QString::fromUtf8(showrequest(windir))),
          window_(std::move(window)) {
        ipc_.handler = [this](uint32_t type, const QJsonObject& message) {
            handle(type, message);
        };
        if (ipc_.send(SwayIpc::subscribe, R"(["window","workspace","tick"])") &&
            ipc_.waituntil([this] { return subscribed_; }))
            ipc_.listen();
        else
            ipc_.close();
    }

    bool working() const override { return ipc_.connected(); }

    void shelve() override {
        wanted_ = Wanted::Shelved;
        if (con_ == 0) return;
        command("[con_id=%1] move scratchpad");
        visible_ = false;
    }

    void bringout() override {
        wanted_ = Wanted::Out;
        if (con_ == 0) return;
        // Focus alone would take the user to a workspace the window was
        // left on: the window comes to the user instead.
        command("[con_id=%1] move workspace current; [con_id=%1] focus");
        visible_ = true;
    }

    bool onscreen() const override { return con_ != 0 ? visible_ : wanted_ != Wanted::Shelved; }

  private:
    enum class Wanted { Nothing, Shelved, Out };

    // pattern: the command with %1 for the window's id.
    void command(const char* pattern) {
        ipc_.send(SwayIpc::runcommand, QString(pattern).arg(con_).toUtf8());
    }

    bool isown(const QJsonObject& window) const {
        const OwnWindow own = window_();
        if (own.x11 != 0) return window["window"].toInteger() == own.x11;
        return window["shell"] == "xdg_shell" && window["pid"].toInteger() == ownpid() &&
               window["name"].toString() == own.title;
    }

    void handle(uint32_t type, const QJsonObject& message) {
        if (type == SwayIpc::subscribe) {
            subscribed_ = true;
        } else if (type == SwayIpc::tickevent) {
            if (!message["first"].toBool() && message["payload"].toString() == request_ &&
                showasked)
                showasked();
        } else if (type == SwayIpc::windowevent) {
            windowchanged(message["change"].toString(), message["container"].toObject());
        } else if (type == SwayIpc::workspaceevent && message["change"] == "focus") {
            workspacechanged(message["current"].toObject(), message["old"].toObject());
        }
    }

    void windowchanged(const QString& change, const QJsonObject& window) {
        const qint64 id = window["id"].toInteger();
        if (con_ == 0 && (change == "new" || change == "title") && isown(window)) {
            con_ = id;
            visible_ = window["visible"].toBool();
            if (wanted_ == Wanted::Shelved) shelve();
        } else if (id == con_ && con_ != 0) {
            // Closed, it is found again when it comes back.
            if (change == "close") con_ = 0;
            visible_ = window["visible"].toBool();
        }
    }

    // A workspace shown or left takes its windows with it, without an event
    // of theirs.
    void workspacechanged(const QJsonObject& current, const QJsonObject& old) {
        if (con_ == 0) return;
        const auto isit = [this](const QJsonObject& n) { return n["id"].toInteger() == con_; };
        if (!swaynode(current, isit).isEmpty())
            visible_ = true;
        else if (!swaynode(old, isit).isEmpty())
            visible_ = old["visible"].toBool();
    }

    SwayIpc ipc_;
    bool subscribed_ = false;
    QString request_;
    std::function<OwnWindow()> window_;
    Wanted wanted_ = Wanted::Nothing;
    qint64 con_ = 0; // sway's id of the window; 0 until sway has shown it
    bool visible_ = true; // on a workspace that is shown
};

} // namespace

std::unique_ptr<WindowShelf> openwindowshelf(const QString& windir,
                                             std::function<OwnWindow()> window) {
    const QByteArray socket = qgetenv("SWAYSOCK");
    if (socket.isEmpty()) return nullptr;
    auto shelf = std::make_unique<SwayShelf>(socket, windir, std::move(window));
    if (!shelf->working()) return nullptr;
    return shelf;
}

bool askforwindow(const QString& windir) {
    SwayIpc ipc(qgetenv("SWAYSOCK"));
    bool answered = false, sent = false;
    ipc.handler = [&](uint32_t type, const QJsonObject& message) {
        if (type != SwayIpc::sendtick) return;
        answered = true;
        sent = message["success"].toBool();
    };
    return ipc.send(SwayIpc::sendtick, showrequest(windir)) &&
           ipc.waituntil([&] { return answered; }) && sent;
}
