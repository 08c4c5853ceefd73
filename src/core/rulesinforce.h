// The rules of projects.ini that the tick applies: read at start, and again
// whenever the file may have changed (a watcher, and a slow look now and
// then), on a thread of their own, so a hung history folder never holds a
// tick; the last rules read hold meanwhile. A task is matched once and kept.
#pragma once

#include <QByteArrayView>
#include <QString>

struct RulesText;

struct windowsample;

// Reads the rules of the history folder (the copy in the state directory
// where the folder does not answer soon) and watches the file.
void startrules();
// projects.ini as readrules() reads it, waited for a bounded time: a folder
// that does not answer gives the copy kept in the state directory.
RulesText boundedrules();
// Puts text in force as the rules; every task is matched afresh.
void setrules(QByteArrayView text);
// No rules, and no watch.
void resetrules();

// A sample as it becomes a task: a redacted one's titles replaced, an
// ignored one marked.
void applyrules(windowsample& s);
// The project of a task as the rules give it.
QString projectof(const QString& program, const QString& title, const QString& child);
