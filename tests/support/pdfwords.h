// The words of a printed PDF with their boxes, as pdftotext -bbox reads them:
// in points from the top-left corner of each page.
#pragma once

#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <algorithm>

struct PdfWord {
    int page = 0; // from 0
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    QString text;
};

// When ok is false, error says why and both lists are empty.
struct PdfText {
    bool ok = false;
    QString error;
    QList<QSizeF> pages;
    QList<PdfWord> words;

    // Compares whole words exactly, so a text with a blank in it has to be looked up through
    // lines().
    QList<PdfWord> find(const QString& text) const {
        QList<PdfWord> found;
        for (const PdfWord& w : words)
            if (w.text == text) found << w;
        return found;
    }
    // The words of each printed line, page by page and left to right, joined by blanks.
    QStringList lines() const {
        QList<PdfWord> sorted = words;
        std::stable_sort(sorted.begin(), sorted.end(), [](const PdfWord& a, const PdfWord& b) {
            if (a.page != b.page) return a.page < b.page;
            // Tops less than half a point apart count as one line, so that small differences in
            // height do not break up the order from left to right.
            if (qAbs(a.y0 - b.y0) >= 0.5) return a.y0 < b.y0;
            return a.x0 < b.x0;
        });
        QStringList out;
        const PdfWord* last = nullptr;
        for (const PdfWord& w : sorted) {
            // Compared with the word just before: tops at 100.0 and 100.3 share a line, 100.0 and
            // 100.5 do not.
            if (last && last->page == w.page && qAbs(last->y0 - w.y0) < 0.5)
                out.last() += " " + w.text;
            else
                out << w.text;
            last = &w;
        }
        return out;
    }
    // Pairs of words whose boxes overlap: text printed over other text.
    QStringList overprinted() const {
        QStringList out;
        for (qsizetype i = 0; i < words.size(); ++i)
            for (qsizetype j = i + 1; j < words.size(); ++j) {
                const PdfWord &a = words[i], &b = words[j];
                // Boxes must overlap by more than 0.1 point in both directions, so neighbours that
                // merely touch do not count. A box ending at 20 overlaps one starting at 19.5, but
                // not one starting at 19.95.
                if (a.page == b.page && a.x0 < b.x1 - 0.1 && b.x0 < a.x1 - 0.1 &&
                    a.y0 < b.y1 - 0.1 && b.y0 < a.y1 - 0.1)
                    out << a.text + " / " + b.text;
            }
        return out;
    }
};

inline PdfText readpdf(const QString& file) {
    PdfText result;
    QProcess p;
    p.start("pdftotext", {"-bbox", file, "-"});
    // waitForFinished() is also false when the tool could not be started.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        result.error = "pdftotext failed: " + QString::fromUtf8(p.readAllStandardError());
        return result;
    }
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // One pattern for both tags keeps them in document order: captures 1 and 2 are a page's size,
    // 3 to 7 a word's box and text.
    static const QRegularExpression tag(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" )re"
        R"re(xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty()) {
            result.pages << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
            continue;
        }
        QString text = m.captured(7);
        text.replace("&lt;", "<")
            .replace("&gt;", ">")
            .replace("&quot;", "\"")
            .replace("&apos;", "'");
        // Last, so that an escaped ampersand does not start a second decoding: "&amp;lt;" must end
        // as "&lt;", not as "<".
        text.replace("&amp;", "&");
        // A word belongs to the page tag read last, so the first page gives 0.
        result.words << PdfWord{int(result.pages.size()) - 1, m.captured(3).toDouble(),
                                m.captured(4).toDouble(),     m.captured(5).toDouble(),
                                m.captured(6).toDouble(),     text};
    }
    result.ok = true;
    return result;
}
