// The program's texts in the user's language: Zarn's own and Qt's (the
// buttons of its dialogs), for the application that exists now.
#pragma once

// Installs them into the running QCoreApplication, or its successor: each
// application needs its own, before it makes its first text.
void installtranslations();
