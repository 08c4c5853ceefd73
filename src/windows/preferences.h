// The preferences dialog: edits the settings, applies four of them as soon as
// their field is left, and offers to make the rest permanent on Accept. Not
// modal: the main window and the sampling timer run on while it is open.
#pragma once

#include "core/state.h"

#include <array>

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class fConfig : public QWidget {
    Q_OBJECT

  public:
    // Opens the dialog, or brings it to the front when it is open.
    static void openpreferences();
    // The exclusion list changed meanwhile: the fields the user has not
    // edited show it at once, so Accept never takes the change back.
    static void exclusionschanged();
    static fConfig* instance(); // the open dialog, or null

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    fConfig();
    void buildcontrols();
    void buildawaycontrols();
    void initialise();
    void centre();
    void accept();
    void takeexclusions();
    // The handlers of the fields that apply when they lose the focus.
    void applyfield(QObject* field);
    void logfilepathleft();
    void maxrecsleft();
    void soundleft();
    void sortorderleft();

    QLineEdit *tLogfilepath = nullptr, *tdaystokeep = nullptr, *tautosave = nullptr,
              *tmintime = nullptr, *tmaxrecs = nullptr;
    QCheckBox *tmakebackup = nullptr, *tsoundon = nullptr, *tExpertmode = nullptr;
    QPushButton *bsaveconfig = nullptr, *bcancelconfig = nullptr, *bAutoload = nullptr;
    QLabel* popen = nullptr;
    QFrame* Picture1 = nullptr;
    QComboBox* cPrefSortOrder = nullptr;
    std::array<QLineEdit*, 11> exclusionname{}; // 1..10
    QLineEdit* tawayminutes = nullptr;
    QLineEdit* taskafter = nullptr; // minutes away after which the user is asked what it was
    QFrame* Picture2 = nullptr;
    std::array<QLineEdit*, presentcount + 1> presentname{}; // 1..10

    QString openingsortorder_;
    std::array<QString, exclusioncount + 1> openingexclusions_;
    bool closing_ = false;

    static QPointer<fConfig> current_;
};
