// A test client for the compositors: native Qt windows whose titles the test
// sets. Each argument opens a window with that title; lines on standard input
// then change them:
//   dialog PARENT TITLE   a dialog transient for the window titled PARENT
//   rename OLD NEW        the window titled OLD is titled NEW
// It prints "shown TITLE" once a window is on the screen.
#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

QWidget* find(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == title) return w;
    return nullptr;
}

void show(QWidget* w) {
    w->resize(320, 200);
    w->show();
    std::printf("shown %s\n", qPrintable(w->windowTitle()));
    std::fflush(stdout);
}

void command(const QString& line) {
    const QStringList words = line.split('\t');
    if (words.size() != 3) return;
    if (words[0] == "dialog") {
        auto* d = new QDialog(find(words[1]));
        d->setWindowTitle(words[2]);
        show(d);
    } else if (words[0] == "rename") {
        if (QWidget* w = find(words[1])) w->setWindowTitle(words[2]);
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    for (const QString& title : app.arguments().mid(1)) {
        auto* w = new QWidget;
        w->setWindowTitle(title);
        show(w);
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buf[4096];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            QApplication::quit();
            return;
        }
        pending.append(buf, n);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1))
            command(QString::fromUtf8(pending.left(end)));
    });
    return app.exec();
}
