#include "platform/xconnection.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdlib>

#include <poll.h>

std::shared_ptr<XConnection> XConnection::open(const QByteArray& display) {
    int screen = 0;
    xcb_connection_t* c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screen);
    std::shared_ptr<XConnection> x(new XConnection(c, display));
    if (x->broken()) return nullptr;
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem && i < screen; ++i)
        xcb_screen_next(&it);
    if (!it.rem) return nullptr;
    x->root_ = it.data->root;
    // Events are read as they come in the event loop, when there is one, so
    // that none wait in the socket until the next sample.
    if (QCoreApplication::instance()) {
        x->notifier_ = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, x.get());
        connect(x->notifier_, &QSocketNotifier::activated, x.get(), &XConnection::readevents);
    }
    return x;
}

XConnection::XConnection(xcb_connection_t* c, const QByteArray& display)
    : c_(c), display_(display) {}

XConnection::~XConnection() {
    delete notifier_;
    xcb_disconnect(c_);
}

void XConnection::readevents() {
    // Read only while the socket has something: a read would not wait, but
    // nor is it asked for in vain.
    pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
    while (!broken() && ::poll(&p, 1, 0) > 0) {
        if (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            emit event(e);
            std::free(e);
        }
    }
    while (xcb_generic_event_t* e = xcb_poll_for_queued_event(c_)) {
        emit event(e);
        std::free(e);
    }
    // A closed socket stays readable.
    if (broken() && notifier_) notifier_->setEnabled(false);
    emit read();
}
