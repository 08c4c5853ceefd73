// Renders the program's SVG icon to a PNG of one size, for the icon theme's
// fixed-size folders: rendericon icon.svg out.png size
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen"); // runs in the build, without a display
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int size = args.size() == 4 ? args[3].toInt() : 0;
    if (size <= 0) {
        std::fprintf(stderr, "usage: rendericon icon.svg out.png size\n");
        return 2;
    }
    QImageReader reader(args[1]);
    reader.setScaledSize(QSize(size, size));
    const QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "rendericon: %s: %s\n", qPrintable(args[1]),
                     qPrintable(reader.errorString()));
        return 1;
    }
    if (!QDir().mkpath(QFileInfo(args[2]).absolutePath()) || !image.save(args[2], "PNG")) {
        std::fprintf(stderr, "rendericon: cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
