#include "windows/startupwindow.h"

#include "core/datefmt.h"
#include "core/services.h"
#include "core/state.h"
#include "platform/away/absence.h"
#include "platform/clock.h"
#include "platform/fileio.h"
#include "platform/windowsources/windowsystem.h"
#include "settings/settings.h"
#include "windows/widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

QPointer<Startup> Startup::aboutwindow_;

namespace {

const int windowwidth = 3930, windowheight = 5820;
const int zoomsteps = 40;
const int zoomstepms = 6;

QFont serif(double points) {
    QFont f(QStringLiteral("serif"));
    f.setStyleHint(QFont::Serif);
    f.setPointSizeF(points);
    return f;
}

QLabel* picture(QWidget* parent, const char* name, const QString& image, const QRect& at) {
    QLabel* p = placed(new QLabel(parent), name, at);
    p->setPixmap(QIcon(image).pixmap(at.size()));
    return p;
}

int splashms() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("ZARN_SPLASH_MS", &ok);
    return ok && ms >= 0 ? ms : 5000;
}

} // namespace

Startup::Startup() {
    setObjectName("Startup");
    setAttribute(Qt::WA_DeleteOnClose);
    // A title bar without system menu, minimise or maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle("Zarn");
    greybackground(this);
    setFont(sansfont(9.75, true));
    resize(twips(windowwidth), twips(windowheight));

    splashtitle = label(this, "splashtitle", {}, twipsrect(105, 105, 3735, 855));
    splashtitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    splashtitle->setFont(sansfont(18, true));
    // Red on the light grey; on a dark window as much lighter as it takes to read.
    followpalette(splashtitle, [this] {
        const QColor red = lightpalette(QApplication::palette(this))
                               ? QColor(255, 0, 0)
                               : readableon(QColor(255, 0, 0), palette().color(QPalette::Window));
        setcolour(splashtitle, QPalette::WindowText, red);
    });
    // The open picture lies under the closed one, one pixel lower.
    popen = picture(this, "popen", ":/zarn/zarn-open.svg", twipsrect(1755, 960, 480, 480));
    pclosed = picture(this, "pclosed", ":/zarn/zarn-closed.svg", twipsrect(1755, 945, 480, 480));
    fileinfo = label(this, "fileinfo", {}, twipsrect(1470, 5640, 990, 165));
    fileinfo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    fileinfo->setFont(serif(6));
    // The About window's word on where the active window comes from and what
    // that source cannot see.
    windowsource = label(this, "windowsource", {}, twipsrect(225, 3900, 3480, 1290));
    windowsource->setWordWrap(true);
    windowsource->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    windowsource->setFont(sansfont(8.25));
    windowsource->hide();
    // The About window's word on whether away time can be told, and by what.
    awaysource = label(this, "awaysource", {}, twipsrect(225, 2520, 3480, 1290));
    awaysource->setWordWrap(true);
    awaysource->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    awaysource->setFont(sansfont(8.25));
    awaysource->hide();
    bAboutContinue =
        button(this, "bAboutContinue", tr("Continue"), twipsrect(2520, 5280, 1215, 375));
    bAboutContinue->setAutoDefault(true); // Enter presses it: this window is no dialog
    bAboutContinue->hide();

    popen->installEventFilter(this);
    connect(bAboutContinue, &QPushButton::clicked, this, &Startup::aboutcontinue);
    zoom_.setInterval(zoomstepms);
    connect(&zoom_, &QTimer::timeout, this, &Startup::zoomstep);
}

Startup* Startup::showsplash() {
    auto* splash = new Startup();
    splash->initialise();
    splash->shown_ = svc.clock->monotonic();
    return splash;
}

void Startup::openabout() {
    if (aboutwindow_) {
        bringtofront(aboutwindow_);
        return;
    }
    aboutmode = 1;
    aboutwindow_ = new Startup();
    aboutwindow_->setWindowTitle(tr("About Zarn"));
    aboutwindow_->initialise();
}

void Startup::initialise() {
    centre();
    const std::optional<QDateTime> modified = filemodified(ownexe);
    fileinfo->setText(modified ? formatstamp(*modified) : QString());
    zoomeffect();
    about_ = aboutmode == 1;
    if (about_) {
        bAboutContinue->show();
        pclosed->hide();
        windowsource->setText(svc.windows->status());
        windowsource->setVisible(!windowsource->text().isEmpty());
        awaysource->setText(absencesummary(*svc.absence));
        awaysource->show();
    }
    centre();
    splashtitle->setText("ZARN\n1.2\n");
    QCoreApplication::processEvents();
}

void Startup::centre() {
    target_ = centred({twips(windowwidth), twips(windowheight)});
    if (!zoom_.isActive()) move(target_.topLeft());
}

// The window grows from its centre to its size: the desktop's compositor
// owns the screen, so nothing is drawn outside the window.
void Startup::zoomeffect() {
    setMinimumSize(1, 1);
    zoomed_ = 0;
    zoomstep();
    show();
    zoom_.start();
}

void Startup::zoomstep() {
    ++zoomed_;
    const int W = target_.width(), H = target_.height();
    // Halves round to the even neighbour.
    const int w = int(std::nearbyint(double(W) * zoomed_ / zoomsteps));
    const int h = int(std::nearbyint(double(H) * zoomed_ / zoomsteps));
    setGeometry(target_.left() + (W - w) / 2, target_.top() + (H - h) / 2, std::max(w, 1),
                std::max(h, 1));
    if (zoomed_ < zoomsteps) return;
    zoom_.stop();
    setFixedSize(W, H);
}

void Startup::hideclosed() {
    pclosed->hide();
}

void Startup::finish() {
    update();
    const double minimum = splashms() / 1000.0;
    for (;;) {
        const double left = minimum - (svc.clock->monotonic() - shown_);
        if (left <= 0 || quitting) break;
        // Events run meanwhile; the clock is looked at again at least every 50 ms.
        QEventLoop wait;
        QTimer::singleShot(std::clamp(int(std::ceil(left * 1000)), 1, 50), &wait,
                           &QEventLoop::quit);
        wait.exec();
    }
    finishing_ = true;
    close();
}

void Startup::closeEvent(QCloseEvent* event) {
    // The splash has no Continue: only the end of the start-up closes it.
    if (!about_ && !finishing_) {
        event->ignore();
        return;
    }
    zoom_.stop();
    // Deleted later: an About command meanwhile opens a new window.
    if (aboutwindow_ == this) aboutwindow_ = nullptr;
    event->accept();
}

bool Startup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == popen && event->type() == QEvent::MouseButtonDblClick) popendoubleclicked();
    return QWidget::eventFilter(watched, event);
}

// The sound plays here even with sound effects off; the closed picture shows
// while it plays.
void Startup::popendoubleclicked() {
    const int16_t saved = soundon;
    const bool closedshown = !pclosed->isHidden();
    soundon = 1;
    pclosed->show();
    pclosed->repaint();
    soundeffect();
    pclosed->setVisible(closedshown);
    soundon = saved;
}

void Startup::aboutcontinue() {
    pclosed->show();
    close();
}
