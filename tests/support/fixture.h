// Every test starts from the program's start-up state, on fake services, in
// a temporary directory of its own that it leaves behind empty.
#pragma once

#include "core/services.h"
#include "core/state.h"
#include "support/fakes.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Readable texts in the failure messages of tests.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// Runs the tests of this test program that filter names as the user nobody,
// with ZARN_ASNOBODY set to value; their exit code, -1 when they did not end,
// ran no test or skipped one. Such a test skips itself when it is run on its
// own, without that variable.
int runasnobody(const QString& filter, const QString& value);
inline constexpr const char* asnobody = "ZARN_ASNOBODY";

class ZarnTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // The program's state as at its start, its files still in the test's
    // directory.
    void freshstate();

    QString path(const QString& name) const { return dir.path() + "/" + name; }
    QByteArray readall(const QString& name) const;
    void writeall(const QString& name, const QByteArray& data) const;
    // Adds a live entry with the given titles, program and ticks.
    int addentry(const QString& title, int16_t ticks, const QString& exe = "/usr/bin/prog",
                 const QString& child = {}, const QString& startcode = "202612221045");

    QTemporaryDir dir;
    FakeClock clock;
    FakeWindowSystem windows;
    FakeSound sound;
    RecordingView view;
    FakePrinter fakeprinter; // so a state dump never meets a missing printer
    FakeAbsence absence;     // the user is there unless a test says otherwise
};
