// The programs' colours, one choice for the Reports window's chart and the
// timeline, so a program has the same colour in both.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

// The colour of a place among the chart's names; past the named programs
// (or -1, none of them) the grey of the rest.
QColor chartcolour(int place);
// A program's colour: its place among the chart's names.
QColor programcolour(const QStringList& chartnames, const QString& program);
