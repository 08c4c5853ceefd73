// The printed copy of the task database.
#pragma once

// Prints every entry in the order of the database, on the default printer.
void printdatabase();
// The File menu's Print: asks first; No does nothing.
void printcommand();
