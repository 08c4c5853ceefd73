// The start of the program before its main window.
#pragma once

// Whether this copy of the program is the one that runs on its Windows
// directory (also where no lock can be made there). A second copy has said
// that another one runs, and ends; asked before the program opens anything
// of the session, so the second copy changes nothing of it, and nothing of
// it acts on the second copy's message.
bool onlycopy();
