#include "platform/printer.h"

#include "platform/fileio.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextLayout>

#include <dlfcn.h>

#include <algorithm>
#include <deque>

QString PrintResult::message() const {
    if (!error.isEmpty()) return error;
    if (!pdf.isEmpty())
        return QCoreApplication::translate(
                   "Printer", "No printer is installed; the printout was saved as\r\n%1")
            .arg(pdf);
    return {};
}

struct QtPrinter::Document {
    // One font at the device's resolution with what the page model asks of it.
    // Layouts made with this font share its resolved font engines, so the font
    // is matched once per document instead of once per text.
    struct Face {
        Face(const QFont& requested, QPaintDevice* device)
            : bold(requested.bold()), points(requested.pointSizeF()), font(requested, device),
              metrics(font, device), lineheight(metrics.lineSpacing()),
              charwidth(metrics.averageCharWidth()) {}
        bool bold;
        double points;
        QFont font;
        QFontMetricsF metrics;
        double lineheight, charwidth;  // device units
        QHash<QString, double> widths; // device units, of texts already measured
    };

    std::unique_ptr<QPrinter> printer;
    QBuffer pdfdata; // before the writer that fills it
    std::unique_ptr<QPdfWriter> pdfwriter;
    QPagedPaintDevice* device = nullptr;
    QPainter painter; // after the devices, so it ends first
    QFont font;       // as asked for
    std::deque<Face> faces;
    Face* face = nullptr; // of font, once one is needed
    double scale = 1;     // device units per twip
    double pagewidth = 0, pageheight = 0;
    double x = 0, y = 0;
    int linewidth = 1;
    QString printername;
    QString error;

    bool failed() const { return !error.isEmpty(); }
    Face& current() {
        if (face) return *face;
        for (Face& f : faces)
            if (f.bold == font.bold() && f.points == font.pointSizeF()) return *(face = &f);
        return *(face = &faces.emplace_back(font, device));
    }
    double lineheight() { return current().lineheight / scale; }
    double advance(const QString& text) {
        Face& f = current();
        auto known = f.widths.constFind(text);
        if (known == f.widths.cend())
            known = f.widths.insert(text, f.metrics.horizontalAdvance(text));
        return *known / scale;
    }
    // A line of this height that would run past the bottom starts a new page.
    void fitline(double height) {
        if (y + height <= pageheight || y <= 0) return;
        if (!device->newPage())
            error = QCoreApplication::translate("Printer",
                                                "The printer \"%1\" could not start a new page.")
                        .arg(printername);
        y = 0;
    }
};

namespace {

// Titles and paths come from other programs: a control character would start
// a line or move the pen, so it prints as a blank.
QString plaintext(const QString& text) {
    const auto control = [](QChar c) {
        const auto cat = c.category();
        return cat == QChar::Other_Control || cat == QChar::Separator_Line ||
               cat == QChar::Separator_Paragraph;
    };
    if (std::none_of(text.cbegin(), text.cend(), control)) return text;
    QString out = text;
    std::replace_if(out.begin(), out.end(), control, u' ');
    return out;
}

// Qt's print engine hands the finished document to CUPS and drops its answer.
// libcups keeps the status of the last request of this thread, so it is read
// back from the library that Qt's print plugin loaded.
QString spoolerfailure() {
    void* cups = ::dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!cups) return {};
    using statusfn = int (*)();
    using textfn = const char* (*)();
    auto status = reinterpret_cast<statusfn>(::dlsym(cups, "cupsLastError"));
    auto text = reinterpret_cast<textfn>(::dlsym(cups, "cupsLastErrorString"));
    QString failure;
    constexpr int lastsuccess = 0x00ff; // IPP status codes up to here are successes
    if (status && status() > lastsuccess) {
        const char* t = text ? text() : nullptr;
        failure = t && *t ? QString::fromLocal8Bit(t) : QString("status %1").arg(status());
    }
    ::dlclose(cups);
    return failure;
}

// Saves the document as a new file: it appears whole or not at all, and an
// earlier printout of the same second keeps its name.
QString savepdf(const QString& dir, const QByteArray& data, QString& path) {
    const QString stem = QDir(dir).filePath(
        "zarn-print-" + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss"));
    path = stem + ".pdf";
    QString tmp;
    int e = preparefile(path, data, tmp);
    if (e == 0) {
        for (int n = 2;; ++n) {
            e = linkorcopy(tmp, path);
            if (e != FileAlreadyExists || n > 999) break;
            path = stem + "-" + QString::number(n) + ".pdf";
        }
        removefile(tmp);
    }
    if (e == 0) return {};
    const FileFailure f = lastfilefailure();
    return QCoreApplication::translate("Printer",
                                       "The printout could not be saved as\r\n%1\r\n(error %2).")
        .arg(path, QString::number(e) + (f.number == e ? ": " + f.reason : QString()));
}

} // namespace

QtPrinter::QtPrinter(std::function<QString()> pdfdirectory)
    : pdfdirectory_(std::move(pdfdirectory)) {}

QtPrinter::~QtPrinter() = default;

QtPrinter::Document& QtPrinter::doc() {
    if (doc_) return *doc_;
    doc_ = std::make_unique<Document>();
    Document& d = *doc_;
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull()) {
        d.printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        d.printer->setDocName("Zarn");
        d.printername = info.printerName();
        d.device = d.printer.get();
    } else {
        // The page a printer of Qt's choice would have, so the PDF reads as a printout.
        const QPrinter defaults(QPrinter::HighResolution);
        d.pdfdata.open(QIODevice::WriteOnly);
        d.pdfwriter = std::make_unique<QPdfWriter>(&d.pdfdata);
        d.pdfwriter->setPageLayout(defaults.pageLayout());
        d.pdfwriter->setResolution(defaults.resolution());
        d.pdfwriter->setTitle("Zarn");
        d.pdfwriter->setCreator("Zarn");
        d.device = d.pdfwriter.get();
    }
    if (!d.painter.begin(d.device)) {
        d.error =
            d.printer
                ? QCoreApplication::translate("Printer",
                                              "The printer \"%1\" could not start the printout.")
                      .arg(d.printername)
                : QCoreApplication::translate("Printer", "The printout could not be started.");
        return d;
    }
    d.scale = d.device->logicalDpiX() / 1440.0;
    d.pagewidth = d.device->width() / d.scale;
    d.pageheight = d.device->height() / d.scale;
    d.painter.setPen(Qt::black);
    // No ligatures: a path or title copied out of the PDF reads back letter
    // for letter ("fi" stays two letters). Scripts that need shaping keep it.
    d.font.setStyleStrategy(QFont::PreferNoShaping);
    return d;
}

double QtPrinter::width() {
    return doc().pagewidth;
}
double QtPrinter::currentx() {
    return doc().x;
}
double QtPrinter::currenty() {
    return doc().y;
}
void QtPrinter::setx(double twips) {
    doc().x = twips;
}
void QtPrinter::sety(double twips) {
    doc().y = twips;
}

void QtPrinter::setbold(bool on) {
    Document& d = doc();
    if (d.font.bold() == on) return;
    d.font.setBold(on);
    d.face = nullptr;
}

double QtPrinter::fontsize() {
    return doc().font.pointSizeF();
}

void QtPrinter::setfontsize(double points) {
    Document& d = doc();
    if (d.font.pointSizeF() == points) return;
    d.font.setPointSizeF(points);
    d.face = nullptr;
}

double QtPrinter::textwidth(const QString& text) {
    Document& d = doc();
    return d.failed() ? 0 : d.advance(plaintext(text));
}

void QtPrinter::print(const QString& text, bool endline) {
    Document& d = doc();
    if (d.failed()) return;
    const QString clean = plaintext(text);
    const double line = d.lineheight();
    if (!clean.isEmpty()) {
        QTextLayout layout(clean, d.current().font, d.device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine first = layout.createLine();
        first.setLineWidth((d.pagewidth - d.x) * d.scale);
        // Text that does not fit goes on under its own start, unless that is
        // in the right half of the page: then it starts on the next line.
        const bool fits = first.textLength() == clean.size() &&
                          first.naturalTextWidth() / d.scale <= d.pagewidth - d.x;
        if (!fits && d.x > d.pagewidth / 2) {
            layout.endLayout();
            layout.clearLayout();
            layout.beginLayout();
            first = layout.createLine();
            first.setLineWidth(d.pagewidth * d.scale);
            d.x = 0;
            d.y += line;
        }
        const double left = d.x;
        for (QTextLine l = first; l.isValid(); l = layout.createLine()) {
            if (l.lineNumber() > 0) {
                l.setLineWidth((d.pagewidth - left) * d.scale);
                d.y += line;
            }
            d.fitline(line);
            l.setPosition(QPointF(0, 0));
            l.draw(&d.painter, QPointF(left * d.scale, d.y * d.scale));
            d.x = left + l.horizontalAdvance() / d.scale;
        }
        layout.endLayout();
    }
    if (endline) {
        d.x = 0;
        d.y += line;
    }
}

void QtPrinter::tab(int column) {
    Document& d = doc();
    if (d.failed()) return;
    const double target = (column - 1) * d.current().charwidth / d.scale;
    if (d.x > target) d.y += d.lineheight();
    d.x = target;
}

void QtPrinter::setlinewidth(int deviceunits) {
    doc().linewidth = deviceunits;
}

void QtPrinter::rule(double fromx, double tox) {
    Document& d = doc();
    if (d.failed()) return;
    d.fitline(d.linewidth / d.scale);
    QPen pen(Qt::black);
    pen.setWidth(d.linewidth);
    d.painter.setPen(pen);
    d.painter.drawLine(QPointF(fromx * d.scale, d.y * d.scale),
                       QPointF(tox * d.scale, d.y * d.scale));
    d.painter.setPen(Qt::black);
}

PrintResult QtPrinter::enddoc() {
    if (!doc_) return {};
    const std::unique_ptr<Document> d = std::move(doc_);
    PrintResult result;
    result.error = d->error;
    if (d->painter.isActive() && !d->painter.end() && result.error.isEmpty())
        result.error =
            QCoreApplication::translate("Printer", "The printout could not be finished.");
    if (!result.error.isEmpty()) return result;
    if (d->printer) {
        const QString failure = spoolerfailure();
        if (!failure.isEmpty())
            result.error = QCoreApplication::translate(
                               "Printer", "The printer \"%1\" did not take the printout:\r\n%2")
                               .arg(d->printername, failure);
    } else {
        result.error = savepdf(pdfdirectory_(), d->pdfdata.data(), result.pdf);
        if (!result.error.isEmpty()) result.pdf.clear();
    }
    return result;
}
