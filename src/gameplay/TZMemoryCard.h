#pragma once
// One save device as the game sees it: runs the save layer's requests (attach
// check, device information, prepared check, directory, format, prepare,
// delete, save, load) one at a time through a small state machine and keeps
// what it learned about the device. Callers start a request with SetState,
// SaveData or LoadData only while Update() returns 0, and poll Update() every
// frame until it does again.
#include "qv/memcard/QVMemoryCard.h"

enum TZMCState {
    TZMC_Idle = 0,
    TZMC_Error = 1,
    TZMC_IsAttached = 2,
    TZMC_CheckCard = 3,
    TZMC_CheckIsPrepared = 4,
    TZMC_CheckFilesExist = 5,
    TZMC_Format = 6,
    TZMC_Prepare = 7,
    TZMC_DeleteCorrupted = 8,
    TZMC_SaveData = 9,
    TZMC_LoadData = 10,
    TZMC_NumStates
};

// Status values of the save layer beyond its own: a device that is gone, one
// that was exchanged, a corrupt file system on the prepared check.
enum {
    TZMC_STATUS_NOCARD = -2,
    TZMC_STATUS_NOCARD2 = -3,
    TZMC_STATUS_CHANGED = -12,
    TZMC_STATUS_CORRUPTFS = -13,
};

class TZMemoryCard {
public:
    int port = 0;
    int file = -1;
    bool dirtyData = true;
    bool present = false;
    bool broken = false;
    bool corrupt = false;
    bool unknownDevice = false;
    bool unsupported = false;
    int type = 0;
    int freeFiles = 0;
    int freeBlocks = 0;
    int formatted = 0;
    int prepared = 0;
    int numFilesPresent = 0;
    QVMemoryCardFileInfo* fileInfo = nullptr;

    static void InitModule(int fileCount);
    void Init(int port);
    void Reset(bool present);
    void SetState(TZMCState state);
    // 1 while a request runs; 0 when none does (idle or error).
    static int Update();
    static bool WasErrorDuringLast();
    void SaveData(int file, void* data, int size, const char* name);
    void LoadData(int file, void* data, int size);

    static TZMemoryCard* GetCard(int i);
    static TZMemoryCard* GetNextCard();
    static TZMemoryCard* GetFirstAvailable();

    static inline int saveFileCount = 0;
    static inline TZMCState state = TZMC_Idle;
    static inline TZMemoryCard* currentCard = nullptr;
    static inline int numCardsPresent = 0;
    static inline QVMemoryCardFileInfo tmpfileInfo[QVMC_MAX_FILES] = {};

    // Per-state steps: Init starts the request, Update takes the layer's status.
    void InitIsAttached();
    void InitCheckCard();
    void InitCheckIsPrepared();
    void InitCheckFilesExist();
    void InitFormat();
    void InitPrepare();
    void InitDeleteCorrupted();
    void UpdateIsAttached(int status);
    void UpdateCheckCard(int status);
    void UpdateCheckIsPrepared(int status);
    void UpdateCheckFilesExist(int status);
    void UpdateFormat(int status);
    void UpdatePrepare(int status);
    void UpdateDeleteCorrupted(int status);
    void UpdateSaveData(int status);
    void UpdateLoadData(int status);

    struct StateData {
        void (TZMemoryCard::*init)();
        void (TZMemoryCard::*update)(int status);
    };
    static const StateData stateData[TZMC_NumStates];
};

// The program's one device (port 0).
extern TZMemoryCard card;
