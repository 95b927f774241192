/*
 * Runs memory card operations as a state machine polled once per Update. SetState records the
 * device and calls the state's init function, which starts a request; Update waits while the port
 * is busy and then hands the final status to the state's update function. That function ends in
 * idle or error, or enters a further state, as the card check does when it goes on to preparation
 * and then to the file list. Results collect in the device's fields, and dirtyData stays true
 * until a check has run to its end.
 */
#include "gameplay/TZMemoryCard.h"

#include <cstring>

#include "qv/core/QVHeap.h"

TZMemoryCard card;

// Indexed by the state value, so the rows must keep the order of the TZMCState constants.
const TZMemoryCard::StateData TZMemoryCard::stateData[TZMC_NumStates] = {
    {nullptr, nullptr},  // idle
    {nullptr, nullptr},  // error
    {&TZMemoryCard::InitIsAttached, &TZMemoryCard::UpdateIsAttached},
    {&TZMemoryCard::InitCheckCard, &TZMemoryCard::UpdateCheckCard},
    {&TZMemoryCard::InitCheckIsPrepared, &TZMemoryCard::UpdateCheckIsPrepared},
    {&TZMemoryCard::InitCheckFilesExist, &TZMemoryCard::UpdateCheckFilesExist},
    {&TZMemoryCard::InitFormat, &TZMemoryCard::UpdateFormat},
    {&TZMemoryCard::InitPrepare, &TZMemoryCard::UpdatePrepare},
    {&TZMemoryCard::InitDeleteCorrupted, &TZMemoryCard::UpdateDeleteCorrupted},
    {nullptr, &TZMemoryCard::UpdateSaveData},  // started by SaveData
    {nullptr, &TZMemoryCard::UpdateLoadData},  // started by LoadData
};

namespace {
bool NoDevice(int s) { return s == TZMC_STATUS_NOCARD || s == TZMC_STATUS_NOCARD2; }
}  // namespace

void TZMemoryCard::InitModule(int fileCount) {
    if (fileCount < 0) fileCount = 0;
    // The file table and the temporary copy are indexed up to saveFileCount, so it must not exceed
    // QVMC_MAX_FILES.
    if (fileCount > QVMC_MAX_FILES) fileCount = QVMC_MAX_FILES;
    saveFileCount = fileCount;
    state = TZMC_Idle;
    currentCard = nullptr;
    numCardsPresent = 0;
    card.Init(0);
}

void TZMemoryCard::Init(int p) {
    port = p;
    state = TZMC_Idle;
    file = -1;
    // The device lives for the whole run: its table is made once, for the
    // most files the layer knows, and kept.
    if (!fileInfo)
        fileInfo = (QVMemoryCardFileInfo*)QVH_ALLOC(sizeof(QVMemoryCardFileInfo) * QVMC_MAX_FILES, __FILE__, __LINE__);
    // Set directly before Reset, so that Reset sees no change and leaves numCardsPresent at the 0
    // set by InitModule.
    present = false;
    Reset(false);
}

void TZMemoryCard::Reset(bool isPresent) {
    dirtyData = true;
    // Counts only a change of presence, so repeated resets with the same value do not shift the
    // total.
    if (isPresent != present) numCardsPresent += isPresent ? 1 : -1;
    present = isPresent;
    broken = corrupt = unknownDevice = unsupported = false;
    type = freeFiles = freeBlocks = formatted = prepared = numFilesPresent = 0;
    if (fileInfo) memset(fileInfo, 0, sizeof(QVMemoryCardFileInfo) * (size_t)saveFileCount);
}

void TZMemoryCard::SetState(TZMCState s) {
    // Device and state are stored before init runs, because init may change the state itself:
    // InitDeleteCorrupted goes straight to idle when nothing is left to delete.
    currentCard = this;
    state = s;
    void (TZMemoryCard::*init)() = stateData[s].init;
    if (init) (this->*init)();
}

int TZMemoryCard::Update() {
    if (!currentCard || state == TZMC_Idle || state == TZMC_Error) return 0;
    int status = QVMemoryCard_GetStatus(currentCard->port);
    if (status == QVMC_STATUS_BUSY) return 1;
    void (TZMemoryCard::*update)(int) = stateData[state].update;
    if (update) (currentCard->*update)(status);
    // Reads the state again after the update function, which may have started the next step; 1
    // tells the caller to keep polling.
    return state != TZMC_Idle && state != TZMC_Error ? 1 : 0;
}

bool TZMemoryCard::WasErrorDuringLast() { return state == TZMC_Error; }

void TZMemoryCard::SaveData(int f, void* data, int size, const char* name) {
    file = f;
    // This state has no init function, since the request needs the arguments passed here, so it is
    // started below once the state is set.
    SetState(TZMC_SaveData);
    // A file number outside the table gets a null time pointer instead of an address beyond the
    // array.
    TimerInfo* time = fileInfo && f >= 0 && f < saveFileCount ? &fileInfo[f].time : nullptr;
    QVMemoryCard_Save(port, f, data, size, name, time);
}

void TZMemoryCard::LoadData(int f, void* data, int size) {
    file = f;
    SetState(TZMC_LoadData);
    QVMemoryCard_Load(port, f, data, size);
}

TZMemoryCard* TZMemoryCard::GetCard(int i) { return i == 0 ? &card : nullptr; }

TZMemoryCard* TZMemoryCard::GetNextCard() {
    // The devices are an array of one: no device follows another, so callers
    // that walk the devices go back to device 0.
    return nullptr;
}

TZMemoryCard* TZMemoryCard::GetFirstAvailable() { return card.present ? &card : nullptr; }

// ---- states ------------------------------------------------------------------

void TZMemoryCard::InitIsAttached() { QVMemoryCard_IsAttached(port); }

void TZMemoryCard::UpdateIsAttached(int s) {
    if (NoDevice(s))
        Reset(false);
    else if (!present || s == TZMC_STATUS_CHANGED)
        Reset(true);
    state = TZMC_Idle;
}

void TZMemoryCard::InitCheckCard() {
    // Assumes the card is present and clears the old results before the new request fills them;
    // UpdateCheckCard takes the presence back if there is no device.
    Reset(true);
    QVMemoryCard_GetInfo(port, &freeBlocks, &freeFiles, &type, &formatted);
}

void TZMemoryCard::UpdateCheckCard(int s) {
    if (NoDevice(s)) {
        Reset(false);
        state = TZMC_Idle;
    } else if (s == QVMC_STATUS_FAILED) {
        state = TZMC_Error;
    } else if (!formatted) {
        // An unformatted card has nothing further to read, so the check counts as complete here.
        dirtyData = false;
        state = TZMC_Idle;
    } else {
        SetState(TZMC_CheckIsPrepared);
    }
}

void TZMemoryCard::InitCheckIsPrepared() { QVMemoryCard_IsPrepared(port); }

void TZMemoryCard::UpdateCheckIsPrepared(int s) {
    if (NoDevice(s)) {
        Reset(false);
        state = TZMC_Idle;
        return;
    }
    prepared = s == QVMC_STATUS_OK;
    corrupt = s == TZMC_STATUS_CORRUPTFS;
    if (prepared) {
        SetState(TZMC_CheckFilesExist);
    } else {
        dirtyData = false;
        state = TZMC_Idle;
    }
}

void TZMemoryCard::InitCheckFilesExist() {
    // The listing goes into a temporary table and is copied over only if the device is still
    // there, so fileInfo never receives the listing of a removed card.
    memset(tmpfileInfo, 0, sizeof tmpfileInfo);
    QVMemoryCard_GetDirInfo(port, tmpfileInfo);
}

void TZMemoryCard::UpdateCheckFilesExist(int s) {
    if (NoDevice(s)) {
        Reset(false);
    } else {
        numFilesPresent = 0;
        for (int i = 0; i < saveFileCount; i++) {
            fileInfo[i] = tmpfileInfo[i];
            if (fileInfo[i].exists) numFilesPresent++;
        }
        dirtyData = false;
    }
    state = TZMC_Idle;
}

void TZMemoryCard::InitFormat() { QVMemoryCard_Format(port); }

void TZMemoryCard::UpdateFormat(int s) {
    if (s == QVMC_STATUS_OK) {
        formatted = 1;
        state = TZMC_Idle;
    } else {
        state = TZMC_Error;
    }
}

void TZMemoryCard::InitPrepare() { QVMemoryCard_Prepare(port); }

void TZMemoryCard::UpdatePrepare(int s) {
    if (s == QVMC_STATUS_OK) {
        prepared = 1;
        state = TZMC_Idle;
    } else {
        state = TZMC_Error;
    }
}

// Deletes one corrupt file per pass. With files 1 and 3 corrupt, the first pass removes 1,
// UpdateDeleteCorrupted enters the state again and removes 3, and the third search finds none and
// ends in idle.
void TZMemoryCard::InitDeleteCorrupted() {
    file = -1;
    for (int i = 0; i < saveFileCount; i++) {
        if (fileInfo[i].exists && fileInfo[i].corrupt) {
            file = i;
            break;
        }
    }
    if (file < 0) {
        state = TZMC_Idle;
        return;
    }
    QVMemoryCard_Delete(port, file);
}

void TZMemoryCard::UpdateDeleteCorrupted(int s) {
    if (s != QVMC_STATUS_OK) {
        state = TZMC_Error;
        return;
    }
    // The flags must be cleared before the state is entered again, or the search would find the
    // same file each time.
    fileInfo[file].exists = 0;
    fileInfo[file].corrupt = 0;
    numFilesPresent--;
    SetState(TZMC_DeleteCorrupted);
}

void TZMemoryCard::UpdateSaveData(int s) {
    if (s == QVMC_STATUS_OK) {
        if (file >= 0 && file < saveFileCount) fileInfo[file].exists = 1;
        state = TZMC_Idle;
    } else {
        // A missing device is an error for a save or load, while the check states take it as an
        // ordinary answer and end in idle. Reset does not touch the state, so the error set next
        // remains for WasErrorDuringLast.
        if (NoDevice(s)) Reset(false);
        state = TZMC_Error;
    }
    file = -1;
}

void TZMemoryCard::UpdateLoadData(int s) {
    if (s == QVMC_STATUS_OK) {
        state = TZMC_Idle;
    } else {
        if (NoDevice(s)) Reset(false);
        state = TZMC_Error;
    }
}
