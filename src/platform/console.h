// Standard error: the one place a failure can still be told when neither a
// file nor the screen takes it.
#pragma once

#include <QString>

void writestderr(const QString& text); // the text and a line end; CR LF becomes LF
