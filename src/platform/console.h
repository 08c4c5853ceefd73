// Standard error: the one place a failure can still be told when neither a
// file nor the screen takes it; standard output for the command line.
#pragma once

#include <QByteArray>
#include <QString>

void writestderr(const QString& text); // the text and a line end; CR LF becomes LF
// Writes the bytes as they are.
void writestdout(const QByteArray& data);
