// The main window: the grid of the task database, the status lines, the sort
// controls, Suspend and Continue, the menus, and the view the core draws on.
#pragma once

#include "core/view.h"

#include <QIcon>
#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QSystemTrayIcon;
class QTableWidget;
class QTableWidgetItem;
class Startup;
class WindowShelf;

class GridForm : public QMainWindow, public View {
    Q_OBJECT

  public:
    GridForm();
    ~GridForm() override;

    // Start-up of the only copy; false when the program ended meanwhile.
    bool load();

    // View
    void refreshgrid() override;
    void refreshentry(int entry) override;
    void refreshtimecell(int entry) override;
    void showsortstate(SortState state) override;
    void updatestatus() override;
    void setcaption(const QString& caption) override;
    void setreloadenabled(bool enabled) override;
    void setundo(const QString& caption, bool enabled) override;
    void fillsortchoices(int index) override;
    void selectsortchoice(int index) override;
    void setmarker(int entry, Marker marker) override;
    void setdragpointer(bool on) override;
    void setgridvisible(bool visible) override;
    Answer message(const QString& text, const QString& title, Buttons buttons, Icon icon) override;
    void endprogram(int status) override;
    int endstatus() const { return endstatus_; }
    bool ownswindow(uint32_t window) const override;

    // Tests answer message boxes here instead of a real box.
    std::function<Answer(const QString&, const QString&, Buttons, Icon)> messagehook;

    void setupgrid();
    void togglesuspend();
    void timertick();
    void ontimer(); // the timer's expiry: a tick now, or its sample for when the command ends
    bool suspended() const { return suspended_; }
    void updatemenus(); // the enabled items of the Task Management menu
    int interval() const { return timer_.interval(); }

    QTableWidget* Grid1 = nullptr;
    QLabel *tlastsaved = nullptr, *text2 = nullptr, *sortmessage = nullptr;
    QLabel *popen = nullptr, *pclosed = nullptr;
    QPushButton *bSort = nullptr, *bSuspend = nullptr, *bContinue = nullptr;
    QComboBox* cSortOrder = nullptr;
    QMenu *mFile = nullptr, *mTasks = nullptr, *mConsolidate = nullptr;
    QAction *mReload = nullptr, *mCompact = nullptr, *mSave = nullptr, *mPrint = nullptr,
            *mPreferences = nullptr, *msuspend = nullptr, *mQuit = nullptr, *mDeltask = nullptr,
            *mExclude = nullptr, *mAssign = nullptr, *mByHand = nullptr, *mByTitle = nullptr,
            *mByApp = nullptr, *mUndo = nullptr, *mAbout = nullptr;
    // blankicon: the closed picture's blink phase while minimised. An empty
    // QIcon would not do: the window system then shows the application's icon.
    QIcon openicon, closedicon, blankicon, sourceicon, dropicon;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildcontrols();
    void buildmenus();
    void buildtray();
    // A native Wayland window cannot learn whether it is minimised: there,
    // where the desktop has a tray, the window is hidden with the tray icon
    // in place of a minimise, so a click on the icon knows what to undo.
    static bool nativewayland();
    bool hidestotray() const;
    // Where the desktop minimises nothing (sway): its shelf, while that works.
    WindowShelf* shelf() const;
    void openshelf();
    void startminimised();
    void putaway(); // minimised, hidden with the tray icon, or on the shelf
    void restore();
    bool outofsight() const; // minimised, hidden or on the shelf
    void blink();
    void describeclock(); // the clock pictures tell a screen reader whether recording runs
    void blinkicon(); // the blink's picture of iconblank_, in the task bar and the tray
    void blinkrestored(); // the window manager restored the window while its icon blinked
    void seticon(const QIcon& icon);      // in the task bar and the tray
    // The tray's tooltip: the caption, since when the user is away, and while
    // saves cannot write the log, that.
    void settooltip(const QString& away);
    void showstatusline(const QString& line); // elided to the status label's width
    void sortchosen(int index);
    void sortleft();
    void reloadcommand();
    // Runs a user command whole: no tick acts on the database until it ends.
    void command(const std::function<void()>& fn);
    void setgridheight(int rows);
    // Minimised or put away hidden: the grid is drawn when it is shown again.
    bool unseen() const;
    void fillrow(int entry);
    void setelided(QTableWidgetItem* item, const QString& text); // column 0's cell
    int columnpixels(int column) const;
    void routecommands();
    QString elidelines(const QString& text, int width) const;
    // The grid's mouse and keys (gridinput.cpp).
    int entryat(const QPoint& viewportpos) const; // 0 where no entry stands
    void selectrow(int entry);
    void currentcellchanged(int row);
    bool gridmouse(QObject* watched, QEvent* event);
    bool gridkey(QKeyEvent* event);
    void popupat(int entry, const QPoint& globalpos);

    QTimer timer_;
    QSystemTrayIcon* tray_ = nullptr;
    QAction* traysuspend_ = nullptr;
    bool suspended_ = false;
    bool minimisepending_ = false; // the start-up's minimise has not taken effect yet
    bool iconblank_ = false;
    bool blinkthread_ = false; // a thread of the desktop's blinks the icon, the timer stopped
    QString statusline_; // the status line's whole text, as last shown
    int statuswidth_ = -1;
    bool stale_ = false; // the grid has not been drawn since it changed out of sight
    int endstatus_ = 0;
    bool selecting_ = false; // the program itself moves the selection
    int rememberedsort_ = -1;
    Startup* splash_ = nullptr;
    std::unique_ptr<WindowShelf> shelf_;
    QList<uint32_t> closedx11_, blankx11_; // the blink's pictures as an X11 window takes them
};
