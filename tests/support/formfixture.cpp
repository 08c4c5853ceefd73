/*
 * Gives the core a real GridForm as its view, while the form's message boxes are recorded and
 * answered by the recording view's queue.
 */
#include "support/formfixture.h"

#include "core/sorting.h"

void FormTest::SetUp() {
    ZarnTest::SetUp();
    form = std::make_unique<GridForm>();
    svc.view = form.get();
    form->messagehook = [this](const QString& text, const QString& title, Buttons b, Icon i) {
        return view.ask(text, title, b, i);
    };
    form->setupgrid();
    form->fillsortchoices(sortindex());
    form->show();
}

void FormTest::TearDown() {
    // The core must let go of the form before it is destroyed.
    svc.view = &view;
    form.reset();
    ZarnTest::TearDown();
}

QString FormTest::cell(int entry, int column) const {
    // Entries count from 1, grid rows from 0.
    QTableWidgetItem* item = form->Grid1->item(entry - 1, column);
    return item ? item->text() : QString("<none>");
}
