// The programs of others that read what Zarn writes, as the tests run them.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What program printed on standard output, given input; a status other than
// 0 fails the test, with what it printed on standard error.
QByteArray outputof(const QString& program, const QStringList& args, const QByteArray& input = {},
                    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// Intervals as Timewarrior's JSON tracked one by one with `timew track START
// - END TAGS` (Debian 12's timew has no import) into a database of their own,
// and what that database's `timew export` prints then.
QByteArray timewreplay(const QByteArray& intervals);
