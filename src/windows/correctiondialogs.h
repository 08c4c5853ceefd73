// The dialogs of the timeline's corrections: a task (typed in or picked from
// the shown days' tasks), with a range for a span added; a time to split a
// span at. Opened window-modal without a loop of their own: what they give
// is taken when they are accepted.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <vector>

class QComboBox;
class QDateTimeEdit;
class QDialogButtonBox;
class QLineEdit;

struct TaskText {
    QString program, title, child;
    bool operator==(const TaskText&) const = default;
};

class TaskDialog : public QDialog {
    Q_OBJECT

  public:
    // tasks: the choices of the picker, the first chosen. A range (from
    // before to) asks for one as well: a span added.
    TaskDialog(QWidget* parent, const QString& caption, const std::vector<TaskText>& tasks,
               const TaskText& prefill, const QDateTime& from = {}, const QDateTime& to = {});
    TaskText task() const;
    QDateTime from() const;
    QDateTime to() const;

    QComboBox* cTask = nullptr;
    QLineEdit *eProgram = nullptr, *eTitle = nullptr, *eChild = nullptr;
    QDateTimeEdit *tSpanFrom = nullptr, *tSpanTo = nullptr; // null without a range
    QDialogButtonBox* buttons = nullptr;

  private:
    void check(); // OK only for a task with a name and a range that is one
};

class SplitDialog : public QDialog {
    Q_OBJECT

  public:
    // Between the span's first and last second.
    SplitDialog(QWidget* parent, const QDateTime& start, const QDateTime& end);
    QDateTime at() const;
    QDateTimeEdit* tSplitAt = nullptr;
};
