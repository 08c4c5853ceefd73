#include "platform/windowsources/windowsources.h"

#include "platform/windowsources/gnomewindowsystem.h"
#include "platform/windowsources/kwinwindowsystem.h"
#include "platform/windowsources/swaywindowsystem.h"
#include "platform/windowsources/wlrwindowsystem.h"
#include "platform/windowsources/x11windowsystem.h"

#include <algorithm>

#include <QCoreApplication>

namespace {

// The X11 source; in a Wayland session it sees the programs that run
// through Xwayland only.
class X11Source : public WindowSource {
  public:
    X11Source(int titlelength, Desktop& desktop)
        : x_(titlelength, [&desktop] { return desktop.x11(); }),
          wayland_(desktop.offers().wayland()) {}
    ActiveWindow sample() override { return x_.sample(); }
    void rest() override { x_.rest(); }
    bool working() const override { return x_.connected(); }
    QString status() const override {
        return wayland_
                   ? QCoreApplication::translate("WindowSources",
                                                 "X11 through Xwayland: only programs that run "
                                                 "through X11 are seen, no native Wayland window")
                   : QCoreApplication::translate("WindowSources", "X11: every window is seen");
    }

  private:
    X11WindowSystem x_;
    bool wayland_;
};

} // namespace

void AwaitedAnswer::asked() {
    using namespace std::chrono_literals;
    waiting_ = true;
    deadline_ = std::chrono::steady_clock::now() + 1s;
}

const WindowSourceTable& windowsourcetable() {
    // Where a compositor names no window's parent, a native dialog looks like
    // a main window. The rows hold the English words, translated as shown.
    static const WindowSourceTable table = {
        {"gnome", [](const DesktopOffers& o) { return o.wayland() && o.gnomeshell; },
         [](Desktop& d, const SourceSettings& s) -> std::unique_ptr<WindowSource> {
             if (ZarnBus* z = d.zarnbus()) return std::make_unique<GnomeWindowSystem>(s, *z);
             return nullptr;
         }},
        {"kwin", [](const DesktopOffers& o) { return o.wayland() && o.kwin; },
         [](Desktop& d, const SourceSettings& s) -> std::unique_ptr<WindowSource> {
             if (ZarnBus* z = d.zarnbus()) return std::make_unique<KWinWindowSystem>(s, *z);
             return nullptr;
         }},
        {"sway", [](const DesktopOffers& o) { return o.wayland() && o.swaysock; },
         [](Desktop&, const SourceSettings& s) {
             return std::make_unique<SwayWindowSystem>(qgetenv("SWAYSOCK"), s);
         },
         QT_TRANSLATE_NOOP("WindowSources",
                           "the dialog of a native Wayland window is credited as a main window "
                           "with no child title, since sway names no window's parent")},
        {"wlr", [](const DesktopOffers& o) { return o.wayland() && o.wlrmanager; },
         [](Desktop& d, const SourceSettings& s) {
             return std::make_unique<WlrWindowSystem>(s, d.wayland());
         },
         QT_TRANSLATE_NOOP("WindowSources",
                           "native windows name no process: their program comes from the app's "
                           "desktop entry, and stays empty without one; the dialog of a native "
                           "Wayland window is credited as a main window with no child title, "
                           "since a compositor such as sway names no window's parent")},
        {"x11", [](const DesktopOffers& o) { return o.x11display; },
         [](Desktop& d, const SourceSettings& s) {
             return std::make_unique<X11Source>(s.titlelength, d);
         }},
    };
    return table;
}

std::vector<const WindowSourceRow*> windowsourceorder(const WindowSourceTable& table,
                                                      const DesktopOffers& offers) {
    std::vector<const WindowSourceRow*> order;
    for (const WindowSourceRow& row : table)
        if (offers.forced.compare(row.name.toUtf8(), Qt::CaseInsensitive) == 0) return {&row};
    for (const WindowSourceRow& row : table)
        if (row.offered(offers)) order.push_back(&row);
    return order;
}

ChosenWindowSystem::ChosenWindowSystem(Desktop& desktop, const SourceSettings& settings,
                                       const WindowSourceTable& table)
    : desktop_(desktop), settings_(settings), table_(table) {
    settings_.x11 = [&desktop] { return desktop.x11(); };
    choose();
}

bool ChosenWindowSystem::betteroffered() {
    if (desktop_.generation() == generation_) return false;
    generation_ = desktop_.generation();
    const auto order = windowsourceorder(table_, desktop_.offers());
    return !order.empty() && order.front() != row_;
}

void ChosenWindowSystem::choose(const WindowSourceRow* from) {
    generation_ = desktop_.generation();
    source_.reset();
    row_ = nullptr;
    const auto order = windowsourceorder(table_, desktop_.offers());
    auto it = std::find(order.begin(), order.end(), from);
    for (it = it == order.end() ? order.begin() : it + 1; it != order.end(); ++it) {
        std::unique_ptr<WindowSource> source = (*it)->make(desktop_, settings_);
        if (source && source->working()) {
            // What the source tells the user reaches whoever listens now.
            source->tell = [this](const QString& text) {
                if (tell) tell(text);
            };
            source_ = std::move(source);
            row_ = *it;
            answered_ = false;
            return;
        }
    }
    retry_.failed();
}

ActiveWindow ChosenWindowSystem::sample() {
    if (working() && !answered_ && source_->settled()) {
        answered_ = true;
        retry_.succeeded();
    }
    if (source_ && !working() && !answered_)
        choose(row_);
    else if ((!working() && retry_.due()) || betteroffered())
        choose();
    return working() ? source_->sample() : ActiveWindow{};
}

// Another program that holds Zarn's name is said by the compositor's source,
// which loses its reports by it; where none of those is in use, here.
bool ChosenWindowSystem::nametaken() const {
    const ZarnBus* z = desktop_.zarnbus();
    return z && z->name() == ZarnBus::Name::Taken && !(working() && source_->saysname());
}

QString ChosenWindowSystem::status() const {
    const QString name =
        nametaken() ? "; " + QCoreApplication::translate("WindowSources",
                                                         "%1, so panels and scripts reach it in "
                                                         "Zarn's place until it lets the name go")
                                 .arg(nametakentext(desktop_.zarnbus()->holder()))
                    : QString();
    if (!working())
        return QCoreApplication::translate(
                   "WindowSources",
                   "No window can be seen in this session, so nothing is recorded") +
               name;
    return limited(source_->status(), row_->cannotsee, "WindowSources") + name;
}

QString ChosenWindowSystem::shortfall() const {
    if (nametaken())
        return QCoreApplication::translate("WindowSources",
                                           "Bus name taken: no panel reaches Zarn");
    return working() ? source_->shortfall() : QString();
}

void ChosenWindowSystem::rest() {
    if (working()) source_->rest();
}

bool ChosenWindowSystem::settled() const {
    const ZarnBus* z = desktop_.zarnbus();
    return (!working() || source_->settled()) && (!z || z->name() != ZarnBus::Name::Pending);
}

QString ChosenWindowSystem::sourcename() const {
    return working() ? row_->name : QString("none");
}
