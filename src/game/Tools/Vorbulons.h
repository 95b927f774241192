#pragma once
// The "Vorbulons" switch of the command line: the alternative front end and
// data set. Read by the front end, the level list and the shadows, so it sits
// below them all; the game's start-up sets it.

extern bool gVorbulons;
bool IsVorbulons();
