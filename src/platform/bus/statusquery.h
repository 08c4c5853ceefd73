// zarn --status's question to the Zarn that runs: its tracker's properties,
// with one call on the session bus, no display and no event loop.
#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

struct StatusAnswer {
    std::optional<QVariantMap> properties; // by their names on the bus
    bool running = false; // a Zarn holds its name, even where it did not answer
    QString why;          // without properties: the line that says why
};

StatusAnswer askstatus();
