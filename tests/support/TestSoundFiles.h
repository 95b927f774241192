#pragma once
// A stand-in for the archives and the file job layer under the sound
// module: files come from a host folder; reads and seeks are queued per file
// and served in order, at once or (manual mode) only when the test says.
#include <string>

#include "qv/sound/SoundFile.h"

// Hand to SoundFile_SetOps.
const SoundFileOps* TestSoundFiles_Ops();
void TestSoundFiles_SetRoot(const std::string& dir);
// In manual mode jobs wait for TestSoundFiles_Complete.
void TestSoundFiles_SetManual(bool manual);
// Serves up to `count` queued jobs (all when negative); returns how many.
int TestSoundFiles_Complete(int count = -1);
int TestSoundFiles_Pending();
int TestSoundFiles_OpenFiles();
// Reads served since the last reset that ran past the end of their file.
int TestSoundFiles_ReadsPastEnd();
// Closes everything and forgets queued jobs.
void TestSoundFiles_Reset();
