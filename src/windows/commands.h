// The commands that prune and merge the database.
#pragma once

#include <QString>

void removetask(int n);
void deletetask();
void excludetask();
void consolidatebytype(char kind); // 'T' task title, 'E' application
void compactdatabase();
// An entry row that a command may act on.
bool isentry(int row);
// An entry as the messages name it: its program and its two titles, a line each.
QString description(int entry);

struct taskrecord;
// Where an entry stands once a command has removed or reordered others: at
// was if it is still there, else wherever it went; 0 when it is gone.
int entrynow(const taskrecord& entry, int was);
