#pragma once
// The level-availability table ("levelavailability.ini"): which level a new
// game starts in, by the state of the missions it names.
class QVIni;
struct Mission;

struct SelectInfo {
    char name[24];
    Mission* pMission;
    // Bits 1, 2, 4, 8, 16, 32: unavailable, available, incomplete, active,
    // fulfilled, completed.
    int statusCheck;
};

class LevelSelector {
public:
    SelectInfo* pSelectInfo;
    int numSelectInfo;
    SelectInfo* pDefaultLevel;

    // Reads the compiled file of that name; a missing file leaves the table empty.
    void Init(const char* fileName);
    // The same from a file already open (the caller closes it).
    void InitFrom(QVIni* ini);
    void Deinit();
    // The name of the level a new game starts in.
    const char* GetStartLevel();
};

// The status bits of a "status" word, 0 for a word that is none of them.
int LevelSelector_StatusBit(const char* word);
