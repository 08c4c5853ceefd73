// projects.ini where the machines that share a history folder keep it, and
// this machine's copy of the rules last read, so that a rule that redacts or
// ignores holds while the folder is out of reach. The one file in the
// history folder every machine may write: a save replaces it whole, and
// refuses when it changed since it was read.
#pragma once

#include <QByteArray>
#include <QString>

// A redacted task's child title: its main title is then its project's name.
inline constexpr char redactedmark[] = "[redacted]";

inline const QString rulesfilename = QStringLiteral("projects.ini");

struct RulesText {
    QByteArray text;
    QByteArray version; // what the text was read as: a save compares it
    int error = 0;      // errno; ENOENT: no rules yet
    bool fromcopy = false; // the folder was out of reach: the copy's text
};

// The rules in folder, no link followed; when they cannot be read there, the
// copy in statefolder (missing: none). A good read refreshes the copy unless
// keep is false (a report, which writes nothing).
RulesText readrules(const QString& folder, const QString& statefolder, bool keep = true);
// The copy alone, for when the folder does not answer.
RulesText readkeptrules(const QString& statefolder);

// Replaces folder's rules with text when they are still those read as
// version (empty: there were none); ESTALE when another save or a hand came
// first, and nothing is written. version becomes the text's on success.
int saverules(const QString& folder, const QString& statefolder, const QByteArray& text,
              QByteArray& version);
