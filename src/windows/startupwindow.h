// The splash window shown while the program starts, and the same window as
// the About window with its Continue button.
#pragma once

#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;

class Startup : public QWidget {
    Q_OBJECT

  public:
    // The splash, shown at once without waiting for it; aboutmode is 0.
    static Startup* showsplash();
    // Sets aboutmode and opens the About window, or brings the open one back in
    // front, restored when it was minimised.
    static void openabout();
    // The grid is ready: the closed picture goes, uncovering the open one.
    void hideclosed();
    // Waits, handling events, until the splash has shown for its minimum time
    // (ZARN_SPLASH_MS, else 5000 ms), then closes it. The window deletes itself.
    void finish();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    Startup();
    void initialise();
    void centre();
    void zoomeffect();
    void zoomstep();
    void popendoubleclicked();
    void aboutcontinue();

    QLabel *splashtitle = nullptr, *pclosed = nullptr, *popen = nullptr, *fileinfo = nullptr,
           *windowsource = nullptr, *awaysource = nullptr;
    QPushButton* bAboutContinue = nullptr;
    QTimer zoom_;
    int zoomed_ = 0;
    QRect target_;
    double shown_ = 0;
    bool about_ = false;
    bool finishing_ = false;

    static QPointer<Startup> aboutwindow_;
};
