// The grid's mouse and keys (the main window's, in gridinput.cpp) and the
// merge by hand they drive: a merge marks its source, and the next left
// click, or the release of a Ctrl drag, names its target.
#pragma once

// Menu: the selected entry becomes the source; the next click picks the target.
void consolidatebyhand();
// The target is chosen (clickedrow for a merge by hand; targetrow for a
// drag): asks, merges the source's time into it and removes the source.
void consolidatepair(int clickedrow);
void marksource(int row);
void marktarget(int row);
void clearmarker(int row);
