// The processes a test starts: signalled only while they run, and the files
// another user must run or read put where that user may reach them.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <functional>

// Sends sig to p while it runs. Once p has ended QProcess names it 0, and
// kill(0, sig) would signal the test's own process group with its callers.
bool signalprocess(QProcess& p, int sig);

// Asks p to end (SIGTERM), then kills it after gracems; waits for either.
void endprocess(QProcess& p, int gracems = 5000);

// The path under which another user (nobody, the compositors' user) reaches
// file: the file itself linked or copied into a folder of this test program
// that everyone may enter, as the checkout may lie in a private folder. The
// copy keeps the file's mode and is removed when the test program ends.
QString foreveryone(const QString& file);

// Passes this process's sanitizer options on to env, for a process of
// another user: a suppressions file named in them is given as foreveryone's.
void passsanitizeroptions(QProcessEnvironment& env);

// Ends p's process when the test program ends, a crash included: a server
// left behind would hold the test's output open, and CTest waits for its end
// past any time limit. then: what the child does first (a change of user,
// which would clear the signal).
void endswithtest(QProcess& p, const std::function<void()>& then = {});

// p runs as the user uid of the group gid, and ends with the test program.
void runasuser(QProcess& p, uint uid, uint gid);

// The connections process pid holds to the Unix socket a server listens on
// at path (by that path or the abstract name of it), matched by the
// sockets' peers.
int connectionsto(qint64 pid, const QString& path);
