// The real main window under the offscreen platform, as the view of the
// core; its message boxes are those of the fixture's answer queue.
#pragma once

#include "support/fixture.h"
#include "windows/gridform.h"

#include <QTableWidget>

class FormTest : public ZarnTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    QString cell(int entry, int column) const;
    void answer(std::initializer_list<Answer> list) { answers = list; }

    std::unique_ptr<GridForm> form;
    QList<AnswerQueue::Box>& boxes = view.boxes;
    QList<Answer>& answers = view.answers;
};
