// The settings file zarn.ini, the values taken from the system, the
// exclusion test and the sound effect.
#pragma once

#include <QString>

QString inipath(); // windir + "/zarn.ini"
QString logpath(); // logfilepath + "zarn.log"
// A log directory as read or typed: trimmed, absolute (a relative one lies in
// windir), ending in "/"; empty means the default: datadirectory(), or windir while that holds the data.
QString logdirectory(QString dir);
// A lost log directory: the log moves to the default directory, in zarn.ini too.
void movelogtodefault();
// Writes one key of zarn.ini; 0 or the error number.
int writesetting(const QString& section, const QString& key, const QString& value);

void readsystemsettings();
void migratesettings();
void loadsettings();
int savesettings();
// Writes only the ten exclusion keys.
int saveexclusions();
bool isexcluded(const QString& path);
void soundeffect();
