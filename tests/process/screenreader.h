// What a screen reader reads of the real program: the texts of its windows
// through the accessibility bus, as assistive technology reads them. A
// private session bus names a private accessibility bus, where a stand-in
// registry learns the program's name when the program joins.
#pragma once

#include "dbus/privatebus.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class ScreenReader {
  public:
    // One object of the program's windows: a label's name is its text, its
    // description its tooltip.
    struct Shown {
        QString name, description;
    };

    ScreenReader();
    bool ok() const { return session_.ok() && bus_.ok(); }
    // Program's extraenv: the session bus, and accessibility turned on.
    QStringList environment() const;
    // Every object of every window of the program, depth first; none before
    // the program has joined. pid: of the copy of that process, where
    // several have joined; else the last that joined.
    QList<Shown> objects(qint64 pid = 0);
    // The first object whose name begins so; an empty one when none does.
    Shown find(const QString& start, qint64 pid = 0);

  private:
    // The connection of the copy that joined (of process pid), or none.
    QString joined(qint64 pid);
    void walk(const QString& program, const QString& path, int depth, QList<Shown>& out);

    PrivateBus session_, bus_;
    std::unique_ptr<StandIn> launcher_, registry_;
    QDBusConnection reader_;
};
