#include "windows/preferences.h"

#include "core/away.h"
#include "core/busy.h"
#include "core/sampling.h"
#include "core/services.h"
#include "core/sorting.h"
#include "core/state.h"
#include "core/view.h"
#include "settings/autoload.h"
#include "settings/settings.h"
#include "windows/widgets.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <map>

QPointer<fConfig> fConfig::current_;

namespace {

QLabel* fieldlabel(QWidget* parent, const char* name, const QString& caption, const QRect& at,
                   Qt::Alignment align = Qt::AlignLeft, bool bold = true) {
    QLabel* l = label(parent, name, caption, at);
    l->setAlignment(align | Qt::AlignTop);
    if (bold) l->setFont(sansfont(9.75, true));
    return l;
}

QLineEdit* field(QWidget* parent, const QString& name, const QRect& at) {
    return placed(new QLineEdit(parent), name, at);
}

QCheckBox* checkbox(QWidget* parent, const char* name, const QString& caption, const QRect& at) {
    return placed(new QCheckBox(caption, parent), name, at);
}

QPushButton* dialogbutton(QWidget* parent, const char* name, const QString& caption,
                          const QRect& at) {
    QPushButton* b = button(parent, name, caption, at);
    // Enter on a button that has the focus presses that button, as on any dialog.
    b->setAutoDefault(true);
    return b;
}

// The number a field's text begins with (blanks, a sign, digits, a fraction),
// rounded half to even and limited to 16 bits; 0 when there is none.
int16_t fieldnumber(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    auto digit = [&](qsizetype k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
    bool any = false;
    int64_t value = 0;
    for (; digit(i); ++i) {
        any = true;
        // Beyond the range every further digit changes nothing.
        value = std::min<int64_t>(value * 10 + (text[i].unicode() - '0'), 100000);
    }
    if (i < text.size() && text[i] == '.') {
        int first = -1;
        bool rest = false;
        for (++i; digit(i); ++i) {
            any = true;
            const int d = text[i].unicode() - '0';
            if (first < 0)
                first = d;
            else
                rest = rest || d != 0;
        }
        if (first > 5 || (first == 5 && (rest || value % 2 == 1))) ++value;
    }
    if (!any) return 0;
    return int16_t(std::clamp<int64_t>(negative ? -value : value, -32768, 32767));
}

// The boxes were measured for a narrower face than the desktop's. A control
// too narrow for its text grows instead (a right-aligned caption to its
// left) and what stands to its right moves along: the space is put in at the
// grown control's edge, across the whole window, so columns stay aligned.
const int gap = 60, margin = 120; // twips kept between controls and at the edges

// A number field holds its widest value, a sign and five digits.
int numberwidth(const QLineEdit* e) {
    const QFontMetrics fm(e->font());
    // Qt sizes a field for 17 "x"; the rest is its frame and margins.
    const int around = e->sizeHint().width() - 17 * fm.horizontalAdvance(u'x');
    return fm.horizontalAdvance("-32768") + around + 1; // and the cursor after it
}

int fitcontrols(QWidget* parent);

// The width a control needs to show its text whole; a panel, that of its controls.
int neededwidth(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return numberwidth(e);
    if (qobject_cast<QFrame*>(w) && !qobject_cast<QLabel*>(w)) return w->width() + fitcontrols(w);
    return w->sizeHint().width();
}

bool rightaligned(const QWidget* w) {
    const auto* l = qobject_cast<const QLabel*>(w);
    return l && (l->alignment() & Qt::AlignRight);
}

// Lays out the controls of parent so that each holds its text; how much
// wider parent must become.
int fitcontrols(QWidget* parent) {
    struct Control {
        QWidget* w;
        QRect base;
        int need;
    };
    QList<Control> controls;
    for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        controls.append({w, w->geometry(), 0});
    for (Control& c : controls)
        c.need = std::max(neededwidth(c.w), c.base.width());
    const auto beside = [](const QRect& a, const QRect& b) {
        return a.top() <= b.bottom() && b.top() <= a.bottom();
    };
    // Space put in at a place of the original layout; one place, one amount.
    std::map<int, int> extra;
    for (const Control& c : controls) {
        const int grow = c.need - c.base.width();
        if (grow <= 0) continue;
        const int at = c.base.left() + c.base.width();
        int room = 0;
        if (rightaligned(c.w)) {
            room = c.base.left() - std::min(c.base.left(), twips(margin));
        } else {
            room = parent->width() - twips(margin) - at;
            for (const Control& o : controls)
                if (o.w != c.w && beside(o.base, c.base) && o.base.left() >= at)
                    room = std::min(room, o.base.left() - twips(gap) - at);
        }
        if (grow > room) extra[at] = std::max(extra[at], grow - std::max(room, 0));
    }
    const auto moved = [&extra](int x) {
        int by = 0;
        for (auto it = extra.begin(); it != extra.end() && it->first <= x; ++it)
            by += it->second;
        return x + by;
    };
    for (const Control& c : controls) {
        const int right = moved(c.base.left() + c.base.width());
        const int left = rightaligned(c.w) ? right - c.need : moved(c.base.left());
        c.w->setGeometry(left, c.base.top(), c.need, c.base.height());
    }
    return moved(parent->width()) - parent->width();
}

int16_t recordlimit(const QString& text) {
    return std::clamp<int16_t>(fieldnumber(text), 1, maxtasks);
}

int16_t boxvalue(const QCheckBox* box) {
    return box->isChecked() ? 1 : 0;
}

} // namespace

fConfig* fConfig::instance() {
    return current_;
}

void fConfig::openpreferences() {
    if (current_) {
        bringtofront(current_);
        return;
    }
    current_ = new fConfig();
    current_->initialise();
    current_->show();
}

void fConfig::exclusionschanged() {
    if (!current_) return;
    for (int k = 1; k <= exclusioncount; ++k)
        if (!current_->exclusionname[k]->isModified())
            current_->exclusionname[k]->setText(exclusions[k]);
}

fConfig::fConfig() {
    setObjectName("fConfig");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowTitle(tr("Zarn Preferences"));
    greybackground(this);
    resize(twips(11325), twips(6375));
    buildcontrols();
    buildawaycontrols();
}

void fConfig::buildcontrols() {
    const auto right = Qt::AlignRight;
    fieldlabel(this, "Label1", tr("&Logfile location:"), twipsrect(315, 240, 1695, 255), right);
    Picture1 = new QFrame(this);
    Picture1->setObjectName("Picture1");
    Picture1->setFrameShape(QFrame::Box);
    Picture1->setGeometry(twipsrect(180, 2580, 4455, 3675));
    tLogfilepath = field(this, "tLogfilepath", twipsrect(2145, 120, 4035, 375));
    tdaystokeep = field(this, "tdaystokeep", twipsrect(2160, 600, 495, 375));
    tautosave = field(this, "tautosave", twipsrect(2160, 1080, 495, 375));
    tmintime = field(this, "tmintime", twipsrect(2160, 1560, 495, 375));
    fieldlabel(this, "Label3", tr("&Keep logfile for"), twipsrect(360, 720, 1575, 255), right);
    fieldlabel(this, "Label4", tr("Autosa&ve every"), twipsrect(360, 1200, 1575, 255), right);
    fieldlabel(this, "Label5", tr("&Minimum task duration"), twipsrect(120, 1560, 1815, 255),
               right);
    fieldlabel(this, "Label6", tr("days"), twipsrect(2760, 720, 735, 255));
    fieldlabel(this, "Label7", tr("minutes"), twipsrect(2760, 1200, 855, 255));
    tmakebackup =
        checkbox(this, "tmakebackup", tr("Make &backup file"), twipsrect(3840, 720, 1815, 255));
    tsoundon = checkbox(this, "tsoundon", tr("&Sound effects"), twipsrect(3840, 1200, 1695, 255));
    bsaveconfig =
        dialogbutton(this, "bsaveconfig", tr("&Accept"), twipsrect(5040, 5865, 1095, 375));
    bsaveconfig->setDefault(true);
    bcancelconfig =
        dialogbutton(this, "bcancelconfig", tr("&Cancel"), twipsrect(5040, 5445, 1095, 375));
    popen = new QLabel(this);
    popen->setObjectName("popen");
    popen->setGeometry(twipsrect(5775, 2010, 480, 480));
    popen->setPixmap(QIcon(":/zarn/zarn-open.svg").pixmap(twips(480), twips(480)));
    fieldlabel(this, "Label8", tr("to save in logfile"), twipsrect(0, 1800, 1815, 255), right);
    fieldlabel(this, "Label9", tr("minutes"), twipsrect(2760, 1680, 855, 255));
    fieldlabel(Picture1, "Label2", tr("Programs to &ignore (specify full path)"),
               twipsrect(360, 120, 3975, 255));
    for (int k = 1; k <= exclusioncount; ++k) {
        const int top = 480 + (k - 1) * 300;
        fieldlabel(Picture1, QString("exenumber%1").arg(k).toLatin1(), QString::number(k),
                   twipsrect(60, top, 255, 255), right, false);
        exclusionname[k] =
            field(Picture1, QString("exclusionname%1").arg(k), twipsrect(360, top, 3975, 285));
    }
    bAutoload = dialogbutton(this, "bAutoload", tr("Aut&oload"), twipsrect(3840, 1545, 1035, 375));
    tmaxrecs = field(this, "tmaxrecs", twipsrect(2160, 2040, 495, 375));
    fieldlabel(this, "Label11", tr("Ma&ximum tasks"), twipsrect(120, 2160, 1695, 255), right);
    tExpertmode =
        checkbox(this, "tExpertmode", tr("&Expert mode"), twipsrect(3840, 2130, 1500, 255));
    cPrefSortOrder = new QComboBox(this);
    cPrefSortOrder->setObjectName("cPrefSortOrder");
    cPrefSortOrder->setGeometry(twipsrect(4815, 2955, 1470, 300));
    fieldlabel(this, "Label10", tr("&Default sort order"), twipsrect(4785, 2700, 1545, 285),
               Qt::AlignLeft, false);

    for (QLineEdit* e : {tLogfilepath, tdaystokeep, tautosave, tmintime, tmaxrecs})
        e->setFont(sansfont(9.75));
    // A caption's access key takes the focus to its field.
    const std::pair<const char*, QWidget*> captions[] = {
        {"Label1", tLogfilepath},    {"Label3", tdaystokeep}, {"Label4", tautosave},
        {"Label5", tmintime},        {"Label11", tmaxrecs},   {"Label10", cPrefSortOrder},
        {"Label2", exclusionname[1]}};
    for (const auto& [caption, field] : captions)
        findChild<QLabel*>(caption)->setBuddy(field);
    for (int k = 1; k <= exclusioncount; ++k)
        exclusionname[k]->setAccessibleName(tr("Program to ignore %1").arg(k));

    QList<QWidget*> order = {tLogfilepath, tdaystokeep, tautosave,   tmintime,
                             tmakebackup,  tsoundon,    bsaveconfig, bcancelconfig};
    for (int k = 1; k <= exclusioncount; ++k)
        order << exclusionname[k];
    order << bAutoload << tmaxrecs << tExpertmode << cPrefSortOrder;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    for (QObject* o : {static_cast<QObject*>(tLogfilepath), static_cast<QObject*>(tmaxrecs),
                       static_cast<QObject*>(tsoundon), static_cast<QObject*>(cPrefSortOrder),
                       static_cast<QObject*>(popen)})
        o->installEventFilter(this);
    for (int k = 1; k <= exclusioncount; ++k)
        exclusionname[k]->installEventFilter(this);

    connect(bsaveconfig, &QPushButton::clicked, this, &fConfig::accept);
    connect(bcancelconfig, &QPushButton::clicked, this, &QWidget::close);
    connect(bAutoload, &QPushButton::clicked, this, [this] {
        if (addautoload()) bAutoload->hide();
    });
}

// The away settings, in a column of their own to the right of the others,
// which keep their places.
void fConfig::buildawaycontrols() {
    fieldlabel(this, "Label12", tr("A&way after"), twipsrect(6690, 240, 1095, 255), Qt::AlignRight);
    tawayminutes = field(this, "tawayminutes", twipsrect(7860, 120, 495, 375));
    tawayminutes->setFont(sansfont(9.75));
    fieldlabel(this, "Label13", tr("minutes without input"), twipsrect(8460, 240, 2535, 255));
    fieldlabel(this, "Label14", tr("0: only a locked screen or sleep"),
               twipsrect(7860, 600, 3135, 255), Qt::AlignLeft, false);
    fieldlabel(this, "Label16", tr("Ask a&fter"), twipsrect(6690, 1200, 1095, 255), Qt::AlignRight);
    taskafter = field(this, "taskafter", twipsrect(7860, 1080, 495, 375));
    taskafter->setFont(sansfont(9.75));
    fieldlabel(this, "Label17", tr("minutes away what it was"), twipsrect(8460, 1200, 2535, 255));
    fieldlabel(this, "Label18", tr("0: never"), twipsrect(7860, 1560, 3135, 255), Qt::AlignLeft,
               false);
    Picture2 = new QFrame(this);
    Picture2->setObjectName("Picture2");
    Picture2->setFrameShape(QFrame::Box);
    Picture2->setGeometry(twipsrect(6690, 2580, 4455, 3675));
    fieldlabel(Picture2, "Label15", tr("&Present without input in (specify full path)"),
               twipsrect(360, 120, 3975, 255));
    for (int k = 1; k <= presentcount; ++k) {
        const int top = 480 + (k - 1) * 300;
        fieldlabel(Picture2, QString("presentnumber%1").arg(k).toLatin1(), QString::number(k),
                   twipsrect(60, top, 255, 255), Qt::AlignRight, false);
        presentname[k] =
            field(Picture2, QString("presentname%1").arg(k), twipsrect(360, top, 3975, 285));
    }
    findChild<QLabel*>("Label12")->setBuddy(tawayminutes);
    findChild<QLabel*>("Label16")->setBuddy(taskafter);
    findChild<QLabel*>("Label15")->setBuddy(presentname[1]);
    for (int k = 1; k <= presentcount; ++k)
        presentname[k]->setAccessibleName(tr("Present without input in %1").arg(k));
    setTabOrder(cPrefSortOrder, tawayminutes);
    setTabOrder(tawayminutes, taskafter);
    setTabOrder(taskafter, presentname[1]);
    for (int k = 2; k <= presentcount; ++k)
        setTabOrder(presentname[k - 1], presentname[k]);
}

void fConfig::initialise() {
    for (int i = 0; i < sortletters.size(); ++i)
        cPrefSortOrder->addItem(sortcaption(int(i)));
    cPrefSortOrder->setCurrentIndex(sortindex());
    svc.view->fillsortchoices(sortindex());

    const AutoloadButton autoload = detectautoload();
    bAutoload->setVisible(autoload != AutoloadButton::Hidden);
    bAutoload->setEnabled(autoload == AutoloadButton::Shown);

    tLogfilepath->setText(logfilepath.trimmed());
    tdaystokeep->setText(QString::number(daystokeep));
    tmintime->setText(QString::number(mintime));
    tautosave->setText(QString::number(autosavetime));
    tmaxrecs->setText(QString::number(maxrecords));
    // A value other than 0 or 1 (an edited settings file) shows ticked.
    tsoundon->setChecked(soundon != 0);
    tmakebackup->setChecked(makebackup != 0);
    tExpertmode->setChecked(expertmode != 0);
    resize(width() + fitcontrols(this), height());
    centre();
    for (int k = 1; k <= exclusioncount; ++k)
        exclusionname[k]->setText(exclusions[k]);
    tawayminutes->setText(QString::number(awayminutes));
    taskafter->setText(QString::number(askafter));
    for (int k = 1; k <= presentcount; ++k)
        presentname[k]->setText(presentprograms[k]);
    openingsortorder_ = sortorder;
    openingexclusions_ = exclusions;
}

void fConfig::centre() {
    move(centred(size()).topLeft());
}

void fConfig::accept() {
    // The question's message box runs its own event loop: no tick meanwhile.
    BusyGuard guard;
    // What the user typed counts even when Enter came before the field was left.
    applyfield(focusWidget());
    daystokeep = fieldnumber(tdaystokeep->text());
    autosavetime = fieldnumber(tautosave->text());
    mintime = fieldnumber(tmintime->text());
    maxrecords = recordlimit(tmaxrecs->text());
    makebackup = boxvalue(tmakebackup);
    soundon = boxvalue(tsoundon);
    expertmode = boxvalue(tExpertmode);
    takeexclusions();
    awayminutes = std::max<int16_t>(0, fieldnumber(tawayminutes->text()));
    askafter = std::max<int16_t>(0, fieldnumber(taskafter->text()));
    for (int k = 1; k <= presentcount; ++k)
        presentprograms[k] = cleantitle(presentname[k]->text());
    awaysettingschanged();
    if (svc.view->message(tr("Make these settings permanent?"), tr("Zarn Configuration"),
                          Buttons::YesNo, Icon::Question) == Answer::Yes)
        savesettings();
    close();
}

void fConfig::takeexclusions() {
    // Paths keep their case here; blanks typed are part of the entry. A slot
    // that Exclude task filled while its field was being typed in keeps the
    // new exclusion, and the typed text takes the next slot free in both.
    QStringList displaced;
    for (int k = 1; k <= exclusioncount; ++k) {
        if (!exclusionname[k]->isModified()) continue;
        const QString typed = cleantitle(exclusionname[k]->text());
        if (exclusions[k] == openingexclusions_[k])
            exclusions[k] = typed;
        else if (!typed.isEmpty())
            displaced << typed;
    }
    for (int k = 1; k <= exclusioncount && !displaced.isEmpty(); ++k)
        if (exclusions[k].isEmpty() && !exclusionname[k]->isModified())
            exclusions[k] = displaced.takeFirst();
}

void fConfig::closeEvent(QCloseEvent* event) {
    if (!closing_) {
        // A field left by the closing itself changes nothing any more.
        closing_ = true;
        if (sortorder != openingsortorder_) setsortstate(Unsorted);
    }
    // Deleted later: a Preferences command meanwhile opens a new dialog.
    if (current_ == this) current_ = nullptr;
    event->accept();
}

void fConfig::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool fConfig::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusOut:
        // A popup (the list's own, a context menu) leaves the focus where it is.
        // Nor does switching to another window: a half-typed number must not apply.
        if (!closing_ && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
            applyfield(watched);
        break;
    case QEvent::FocusIn:
        for (int k = 1; k <= exclusioncount; ++k)
            if (watched == exclusionname[k])
                // After the click that brought the focus, which places the cursor.
                QTimer::singleShot(0, exclusionname[k], &QLineEdit::selectAll);
        break;
    case QEvent::MouseButtonDblClick:
        if (watched == popen) soundeffect();
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void fConfig::applyfield(QObject* field) {
    if (field == tLogfilepath)
        logfilepathleft();
    else if (field == tmaxrecs)
        maxrecsleft();
    else if (field == tsoundon)
        soundleft();
    else if (field == cPrefSortOrder)
        sortorderleft();
}

void fConfig::logfilepathleft() {
    logfilepath = logdirectory(cleantitle(tLogfilepath->text()));
    tLogfilepath->setText(logfilepath);
}

void fConfig::maxrecsleft() {
    maxrecords = recordlimit(tmaxrecs->text());
    tmaxrecs->setText(QString::number(maxrecords));
}

void fConfig::soundleft() {
    soundon = boxvalue(tsoundon);
}

void fConfig::sortorderleft() {
    const int index = cPrefSortOrder->currentIndex();
    if (index < 0) return; // nothing chosen: an order from an edited settings file stays
    svc.view->selectsortchoice(index);
    sortorder = sortletters.at(index);
}
