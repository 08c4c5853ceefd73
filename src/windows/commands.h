// The commands that prune and merge the database.
#pragma once

void removetask(int n);
void deletetask();
void excludetask();
void consolidatebyhand();
void consolidatepair(int clickedrow);
void consolidatebytype(char kind); // 'T' task title, 'E' application
void compactdatabase();
void marksource(int row);
void marktarget(int row);
void clearmarker(int row);
// An entry row that a command may act on.
bool isentry(int row);

struct taskrecord;
// Where an entry stands once a command has removed or reordered others: at
// was if it is still there, else wherever it went; 0 when it is gone.
int entrynow(const taskrecord& entry, int was);
