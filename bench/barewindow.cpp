// The yardstick for the program's memory: a bare Qt window holding a table
// of 255 rows of five two-line cells.
#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTableWidget table(255, 5);
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.verticalHeader()->setDefaultSectionSize(30);
    for (int r = 0; r < 255; ++r)
        for (int c = 0; c < 5; ++c)
            table.setItem(r, c, new QTableWidgetItem(QString("Document %1\nline two").arg(r)));
    table.resize(640, 446);
    table.show();
    return app.exec();
}
