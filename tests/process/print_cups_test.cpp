// Printing through a real print server: a private cupsd in a temporary
// directory, with a queue that writes what it prints to a PDF file. The
// printing itself runs in a child process that finds the server through
// CUPS_SERVER from its first query on, as the program would.
#include "platform/printer.h"
#include "support/fixture.h"
#include "support/pdfwords.h"
#include "support/processes.h"
#include "windows/printing.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibraryInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

#include <unistd.h>

namespace {

const QString queue = "zarntest";
const QString ppd = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

// A print server of the test's own: its configuration, spool, state and log
// live in a temporary directory, and it listens only on a socket there.
class PrivateCups {
  public:
    PrivateCups() {
        if (!dir.isValid()) return;
        // Filters run as the server's user and read the spool below this directory.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadGroup | QFile::ExeGroup |
                                              QFile::ReadOther | QFile::ExeOther);
        for (const char* sub : {"etc", "spool", "cache", "state", "log", "tmp", "out", "client"})
            QDir(dir.path()).mkpath(sub);
        socket = dir.filePath("cups.sock");
        output = dir.filePath("out/out.pdf");
        write("cupsd.conf", "Listen " + socket +
                                "\nLogLevel info\nBrowsing No\nWebInterface No\n"
                                "DefaultAuthType None\n"
                                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                "<Policy default>\n  <Limit All>\n    Order allow,deny\n"
                                "    Allow all\n  </Limit>\n</Policy>\n");
        // As root the server refuses to run its filters as root: they run as lp.
        const QString user = ::geteuid() == 0 ? "User lp\nGroup lp\n" : "";
        write("cups-files.conf",
              "FileDevice Yes\nServerRoot " + dir.filePath("etc") + "\nRequestRoot " +
                  dir.filePath("spool") + "\nCacheDir " + dir.filePath("cache") + "\nStateDir " +
                  dir.filePath("state") + "\nTempDir " + dir.filePath("tmp") + "\nErrorLog " +
                  dir.filePath("log/error_log") + "\nAccessLog " + dir.filePath("log/access_log") +
                  "\nPageLog " + dir.filePath("log/page_log") + "\nPrintcap " +
                  dir.filePath("state/printcap") + "\n" + user);
        env = QProcessEnvironment::systemEnvironment();
        env.insert("CUPS_SERVER", socket);
        // Neither the machine's nor the user's client settings may name another printer.
        env.insert("CUPS_SERVERROOT", dir.filePath("client"));
        env.insert("HOME", dir.filePath("client"));
        env.remove("PRINTER");
        env.remove("LPDEST");

        cupsd.setProcessChannelMode(QProcess::MergedChannels);
        endswithtest(cupsd);
        // A loaded machine now and then has the server or the queue late:
        // asked again, a few times, before the test gives up.
        for (int attempt = 0; attempt < 3 && !ok; ++attempt)
            ok = startserver();
    }

    bool startserver() {
        if (cupsd.state() != QProcess::Running) {
            cupsd.start("/usr/sbin/cupsd", {"-f", "-c", dir.filePath("cupsd.conf"), "-s",
                                            dir.filePath("cups-files.conf")});
            if (!cupsd.waitForStarted(10000)) return false;
        }
        QElapsedTimer t;
        t.start();
        while (run("lpstat", {"-r"}) != 0) {
            if (t.elapsed() > 30000 || cupsd.state() != QProcess::Running) return false;
            QThread::msleep(100);
        }
        return run("lpadmin", {"-p", queue, "-E", "-v", "file://" + output, "-P", ppd}) == 0 &&
               run("lpadmin", {"-d", queue}) == 0;
    }

    ~PrivateCups() {
        if (cupsd.state() == QProcess::NotRunning) return;
        cupsd.terminate();
        if (!cupsd.waitForFinished(10000)) {
            cupsd.kill();
            cupsd.waitForFinished(5000);
        }
    }

    int run(const QString& program, const QStringList& args, QString* out = nullptr) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        if (out) *out = QString::fromLocal8Bit(p.readAll());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // Waits until the queue holds no job that has not completed.
    bool idle() {
        QElapsedTimer t;
        t.start();
        QString jobs;
        while (run("lpstat", {"-o", queue}, &jobs) != 0 || !jobs.trimmed().isEmpty()) {
            if (t.elapsed() > 60000) return false;
            QThread::msleep(200);
        }
        return true;
    }

    QString log() const {
        QFile f(dir.filePath("log/error_log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(4000)) : "";
    }

    QTemporaryDir dir;
    QString socket, output;
    QProcessEnvironment env;
    QProcess cupsd;
    bool ok = false;

  private:
    void write(const QString& name, const QString& text) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::WriteOnly)) f.write(text.toUtf8());
    }
};

// Runs the child below in a process of its own; its output.
int child(PrivateCups& cups, const QString& expect, QString& out) {
    QProcess p;
    QProcessEnvironment env = cups.env;
    env.insert("ZARN_CUPS_CHILD", expect);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(),
            {"--gtest_filter=CupsChild.PrintsOnTheDefaultPrinter"});
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
    }
    out = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString entryname(int k) {
    return "Task" + QString::number(k).rightJustified(3, '0');
}

} // namespace

class CupsChild : public ZarnTest {};

// Only as the child of CupsPrinting: prints the database through the real
// printer and checks what the user was told.
TEST_F(CupsChild, PrintsOnTheDefaultPrinter) {
    const QString expect = qEnvironmentVariable("ZARN_CUPS_CHILD");
    if (expect.isEmpty()) GTEST_SKIP() << "runs as the child of CupsPrinting";
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    ASSERT_EQ(info.printerName(), queue);
    const QRectF area =
        QPrinter(info, QPrinter::HighResolution).pageLayout().paintRect(QPageLayout::Point);
    printf("AREA %f %f %f %f\n", area.left(), area.top(), area.right(), area.bottom());

    for (int k = 1; k <= 60; ++k)
        addentry(entryname(k), int16_t(k * 7), "/usr/bin/prog" + QString::number(k),
                 k % 4 ? QString() : "Dialog" + QString::number(k));
    QtPrinter printer([this] { return logfilepath; });
    svc.printer = &printer;
    printdatabase();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << "no PDF of its own";
    if (expect == "printed") {
        EXPECT_TRUE(view.boxes.isEmpty()) << view.boxes.value(0).text.toStdString();
    } else {
        ASSERT_EQ(view.boxes.size(), 1);
        EXPECT_TRUE(view.boxes[0].text.startsWith("The printer \"" + queue +
                                                  "\" did not take the printout:\r\n"))
            << view.boxes[0].text.toStdString();
        EXPECT_EQ(view.boxes[0].icon, Icon::Exclamation);
    }
}

TEST(CupsPrinting, DefaultQueuePrintsTheDatabaseAndARefusalIsReported) {
    for (const char* tool : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/bin/lpstat"})
        ASSERT_TRUE(QFile::exists(tool)) << tool << ": install cups";
    ASSERT_TRUE(QFile::exists(ppd)) << ppd.toStdString() << ": install cups-filters";
    const QString plugin =
        QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/printsupport/libcupsprintersupport.so";
    ASSERT_TRUE(QFile::exists(plugin)) << plugin.toStdString() << ": install libqt6printsupport6";

    PrivateCups cups;
    ASSERT_TRUE(cups.ok) << cups.log().toStdString();

    QString out;
    ASSERT_EQ(child(cups, "printed", out), 0) << out.toStdString();
    ASSERT_TRUE(cups.idle()) << cups.log().toStdString();
    const QRegularExpression arealine(R"(AREA ([\d.]+) ([\d.]+) ([\d.]+) ([\d.]+))");
    const auto m = arealine.match(out);
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    const double left = m.captured(1).toDouble(), top = m.captured(2).toDouble();
    const double right = m.captured(3).toDouble(), bottom = m.captured(4).toDouble();

    const PdfText text = readpdf(cups.output);
    ASSERT_TRUE(text.ok) << text.error.toStdString() << cups.log().toStdString();
    EXPECT_GE(text.pages.size(), 2);
    EXPECT_EQ(text.lines().value(0), "Zarn Database");
    ASSERT_EQ(text.find("Zarn").size(), 1);
    EXPECT_NEAR((text.find("Zarn")[0].x0 + text.find("Database")[0].x1) / 2, (left + right) / 2,
                1.0);
    for (int k = 1; k <= 60; ++k) {
        ASSERT_EQ(text.find(entryname(k)).size(), 1) << k;
        EXPECT_GT(text.find("/usr/bin/prog" + QString::number(k))[0].x0,
                  text.find(entryname(k))[0].x0 + 20)
            << k;
    }
    QList<double> timeends;
    for (const PdfWord& w : text.words) {
        EXPECT_GE(w.y0, top - 0.5) << w.text.toStdString();
        EXPECT_LE(w.y1, bottom + 0.5) << w.text.toStdString();
        if (w.text.endsWith("mins") || w.text == "min") timeends << w.x1;
    }
    ASSERT_EQ(timeends.size(), 60);
    for (double x : timeends) {
        EXPECT_NEAR(x, timeends[0], 0.2);
        EXPECT_LE(x, right - 25 + 0.2);
        EXPECT_GE(x, right - 25 - 4);
    }
    EXPECT_EQ(text.overprinted(), QStringList()) << text.overprinted().join(", ").toStdString();

    // A queue that takes no jobs: the child is told, and nothing comes out.
    ASSERT_TRUE(QFile::remove(cups.output));
    ASSERT_EQ(cups.run("cupsreject", {queue}), 0);
    ASSERT_EQ(child(cups, "refused", out), 0) << out.toStdString();
    EXPECT_TRUE(cups.idle());
    EXPECT_FALSE(QFile::exists(cups.output));
}
