// The default printer as a page of text lines. Positions are in twips
// (1/1440 inch) from the top-left corner of the printable area. A document
// starts with the first call and goes out at enddoc().
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct PrintResult {
    QString pdf;   // the file the document went to when no printer is installed
    QString error; // why the document did not go out; empty when it did

    // What the user is told: where the PDF is, or why printing failed; empty
    // when the document went to the printer.
    QString message() const;
};

class Printer {
  public:
    virtual ~Printer() = default;
    virtual double width() = 0; // of the printable area
    virtual double currentx() = 0;
    virtual double currenty() = 0;
    virtual void setx(double twips) = 0;
    virtual void sety(double twips) = 0;
    virtual void setbold(bool on) = 0;
    virtual double fontsize() = 0; // points
    virtual void setfontsize(double points) = 0;
    virtual double textwidth(const QString& text) = 0;
    // Prints text at the print position; endline moves to the left margin of
    // the next line, otherwise the position stays after the text. Text wider
    // than the rest of the line wraps onto further lines, and a line that
    // would run past the bottom of the page starts the next page.
    virtual void print(const QString& text, bool endline) = 0;
    void endline() { print({}, true); }
    // To column n (1 at the left margin, in average character widths of the
    // current font); from beyond it, to column n of the next line.
    virtual void tab(int column) = 0;
    virtual void setlinewidth(int deviceunits) = 0;
    // A horizontal line at the current y.
    virtual void rule(double fromx, double tox) = 0;
    virtual PrintResult enddoc() = 0;
};

// Draws on the system's default printer without a dialog; with no printer
// installed the document becomes a new PDF file in pdfdirectory(), which
// never replaces an earlier one.
class QtPrinter : public Printer {
  public:
    explicit QtPrinter(std::function<QString()> pdfdirectory);
    ~QtPrinter() override;
    double width() override;
    double currentx() override;
    double currenty() override;
    void setx(double twips) override;
    void sety(double twips) override;
    void setbold(bool on) override;
    double fontsize() override;
    void setfontsize(double points) override;
    double textwidth(const QString& text) override;
    void print(const QString& text, bool endline) override;
    void tab(int column) override;
    void setlinewidth(int deviceunits) override;
    void rule(double fromx, double tox) override;
    PrintResult enddoc() override;

  private:
    struct Document;
    Document& doc();

    std::function<QString()> pdfdirectory_;
    std::unique_ptr<Document> doc_;
};
