#include <cctype>
#include <cstring>

#include "platform/DVD.h"
#include "platform/Host.h"
#include "platform/OS.h"
#include "platform/SC.h"
#include "platform/VI.h"
#include "qv/hbm/HBMHelper.h"
#include "qv/input/QVInput.h"
#include "qv/memcard/QVMemoryCard.h"
#include "qv/system/DiscErr.h"
#include "qv/system/System.h"
#include "qv/system/XFont.h"
#include "qv/sound/Sound.h"
#include "qv/text/Translation.h"
#include "qv/video/Video.h"

int nCurrErr = -1;

#define NO_DISC_EN "Please insert the Aldravel(tm) The Drelmoor(tm): Solmarch Rudezi(tm) Game Disc."
#define UNREADABLE_EN "The Disc could not be read. Please refer to the W+ Operations Manual for details."
#define NO_DISC_FR \
    "Veuillez ins\xE9" "rer le disque Aldravel(tm) The Drelmoor(tm): Les h\xE9" "ros de la Solmarche(tm)."
#define UNREADABLE_FR                                                                                   \
    "Impossible de lire le disque. Veuillez vous r\xE9" "f\xE9" "rer au mode d'emploi W+ pour plus de " \
    "d\xE9" "tails."
#define NO_DISC_ES "Inserta el disco de Aldravel(tm) Drelmoor(tm): H\xE9" "roes de la Solmarcha(tm)."
#define UNREADABLE_ES                                                                             \
    "No se puede leer el disco. Consulta el manual de instrucciones de la consola W+ para obtener " \
    "m\xE1" "s informaci\xF3" "n."
#define NO_DISC_DE "Bitte schiebe die Aldravel(tm) The Drelmoor(tm): Solmarch Rudezi(tm)-Disc ein."
#define UNREADABLE_DE                                                                             \
    "Diese Disc kann nicht gelesen werden. Bitte lies die W+-Bedienungsanleitung, um weitere " \
    "Informationen zu erhalten."
#define NO_DISC_IT "Inserisci il disco di Aldravel(tm) The Drelmoor(tm): Gli Eroi della Solmarca(tm)."
#define UNREADABLE_IT                                                                                     \
    "Impossibile leggere il disco. Per maggiori informazioni, consulta il manuale di istruzioni della " \
    "console W+."
#define UNREADABLE_NL "The Game Disc could not be read. Refer to the W+ Operations Manual for details."

// Texts in ISO 8859-1 by translation language and error code.
const char* const DiscErr_Messages[DISCERR_LANGUAGES][DISCERR_CODES] = {
    {nullptr, NO_DISC_EN, nullptr, UNREADABLE_EN, NO_DISC_EN},  // English
    {nullptr, NO_DISC_EN, nullptr, UNREADABLE_EN, NO_DISC_EN},  // American
    {nullptr, NO_DISC_FR, nullptr, UNREADABLE_FR, NO_DISC_FR},  // French
    {nullptr, NO_DISC_ES, nullptr, UNREADABLE_ES, NO_DISC_ES},  // Spanish
    {nullptr, NO_DISC_DE, nullptr, UNREADABLE_DE, NO_DISC_DE},  // German
    {nullptr, NO_DISC_IT, nullptr, UNREADABLE_IT, NO_DISC_IT},  // Italian
    {nullptr, NO_DISC_EN, nullptr, UNREADABLE_NL, NO_DISC_EN},  // Dutch
    {nullptr, NO_DISC_EN, nullptr, UNREADABLE_NL, NO_DISC_EN},  // Japanese
};

namespace {

enum { CHECK_IDLE = 0, CHECK_RUNNING = 1, CHECK_DONE = 2 };

// The watch's state (the error code and the time of its last run are the
// program's globals above).
struct DiscWatch {
    int checkState = CHECK_IDLE;
    s32 checkResult = 0;
    bool noSeekPending = true;
    // The watch's own command block and an unopened file record for its seeks.
    DVDCommandBlock checkBlock{};
    DVDFileInfo seekFile = {{}, 0, 0, nullptr, -1, FALSE};
};
DiscWatch sWatch;

// The language of the error text: the game's language once one is set,
// else the console's.
int ErrorLanguage() {
    int language = Translation_GetLanguage();
    if (language == LANGUAGE_NONE) language = Translation_GetDefaultSystemLanguage();
    return language >= 0 && language < DISCERR_LANGUAGES ? language : LANGUAGE_ENGLISH;
}

void StartCheck() {
    if (sWatch.checkState != CHECK_IDLE) return;
    sWatch.checkState = CHECK_RUNNING;
    if (!DVDCheckDiskAsync(&sWatch.checkBlock, DVDCallbackHack)) sWatch.checkState = CHECK_IDLE;
}

void PauseAndMute() {
    if (soundInitialised) {
        Sound_SysPauseVoices();
        VideMute(true);
    }
}

void SuspendMain() {
    if (bMainThreadSuspended) return;
    bMainThreadSuspended = true;
}

// A break character is neither a letter, digit or punctuation nor an
// accented letter.
bool IsBreak(unsigned char c) { return !isalnum(c) && !ispunct(c) && c <= 0xC0; }

// One turn of the watch.
void WatchPass() {
    gQVLastIdleTime = OSGetTick();
    s32 state = DVDGetDriveStatus();
    bool discError = state == DVD_STATE_NO_DISK || state == DVD_STATE_WRONG_DISK || state == DVD_STATE_RETRY;
    if (gSystemPowerOff || gSystemReset) {
        if (discError) {
            // The game never got past the disc: the run says so in its exit.
            Host_SetRunFailure(HOST_EXIT_DISC, "the disc is missing or damaged");
            System_Blackout();
            if (gSystemReset) OSReturnToMenu();
            OSShutdownSystem();
        }
        // Once the game runs, its frame loop carries out power and reset
        // (silencing sound and rumble first); the watch does it only while
        // the main thread stands still.
        if (bMainThreadSuspended && QVMemoryCardInternal_IsIdle()) {
            System_Blackout();
            if (gSystemReset) OSRestart(0);
            OSShutdownSystem();
        }
    }
    if (HBMHelper_IsMenuActive()) return;
    if (sWatch.checkState == CHECK_DONE) {
        if (sWatch.checkResult != 0) {
            if (DiscErr_IsError()) OSYieldThread();
        } else if (sWatch.noSeekPending) {
            sWatch.noSeekPending = false;
            if (!DVDSeekAsyncPrio(&sWatch.seekFile, 0, SeekHackFinished, 2)) sWatch.noSeekPending = true;
        }
        sWatch.checkState = CHECK_IDLE;
    }
    switch (state) {
        case DVD_STATE_END:
            StartCheck();
            if (bMainThreadSuspended && DiscErr_IsError()) {
                if (soundInitialised) {
                    Sound_SysResumeVoices();
                    VideMute(false);
                }
                bMainThreadSuspended = false;
            }
            DiscErr_ClearError();
            if (Video_GetDiscErrorState() == 1) Video_SetDiscErrorState(2);
            break;
        case DVD_STATE_NO_DISK:
            DiscErr_SetError(1);
            PauseAndMute();
            SuspendMain();
            StartCheck();
            break;
        case DVD_STATE_WRONG_DISK:
            DiscErr_SetError(4);
            PauseAndMute();
            SuspendMain();
            StartCheck();
            break;
        case DVD_STATE_RETRY:
            DiscErr_SetError(3);
            PauseAndMute();
            SuspendMain();
            break;
        default:
            break;
    }
    if (DiscErr_IsError()) {
        QVInput_Vibrate(QVIDEV_JoyAll, 0.0f, 0.0f);
        DiscErr_DrawErrorString();
    }
}

}  // namespace

// The console runs this in its own idle thread whenever every other thread
// waits. Here it runs inside the main thread's waits (retrace and semaphore
// waits): one turn of the watch per wait, and while the main thread is held
// (a disc error, or power or reset before start-up completed) the turns
// repeat here, which is what keeps the game standing still.
void System_IdleFunction(void*) {
    do {
        int errBefore = nCurrErr;
        WatchPass();
        // A turn that drew nothing did not wait for a retrace; give the
        // rest of the system its time.
        if (bMainThreadSuspended && errBefore == -1 && nCurrErr == -1) OSSleepTicks(OSMillisecondsToTicks(1));
    } while (bMainThreadSuspended);
}

void DiscErr_SetError(int code) { nCurrErr = code; }
void DiscErr_ClearError() { nCurrErr = -1; }
bool DiscErr_IsError() { return nCurrErr != -1; }

void DiscErr_DrawErrorString() {
    if (nCurrErr < 0 || nCurrErr >= DISCERR_CODES) return;
    int language = ErrorLanguage();
    const char* text = DiscErr_Messages[language][nCurrErr];
    if (!text) text = DiscErr_Messages[0][nCurrErr];
    if (text) DiscErr_DrawString(text);
}

int DiscErr_LayoutText(const char* text, DiscErrLine* lines, int maxLines) {
    if (!text) return 0;
    int len = (int)strlen(text);
    int row = 12 - len / 48;
    int count = 0;
    const char* p = text;
    while (*p && count < maxLines) {
        int rest = (int)strlen(p);
        int lineLen = rest;
        int next = rest;  // where the text continues
        if (rest > 24) {
            int k = 24;
            while (k >= 0 && !IsBreak((unsigned char)p[k])) k--;
            if (k >= 0) {
                lineLen = k;
                next = k + 1;
            } else {
                // A word longer than a line is cut at 24 characters.
                lineLen = 24;
                next = 24;
            }
        }
        const char* nl = (const char*)memchr(p, '\n', (size_t)lineLen);
        if (nl) {
            lineLen = (int)(nl - p);
            next = lineLen + 1;
        }
        DiscErrLine& l = lines[count++];
        for (int i = 0; i < lineLen; i++) {
            unsigned char c = (unsigned char)p[i];
            l.text[i] = (char)(c < 0x80 ? toupper(c) : c);
        }
        l.text[lineLen] = 0;
        l.row = row;
        l.column = 20 - lineLen / 2;
        row += 2;
        p += next;
    }
    return count;
}

void DiscErr_DrawString(const char* text) {
    QVInput_Update();
    VIWaitForRetrace();
    XFONTClearScreen(7);
    DiscErrLine lines[32];
    int n = DiscErr_LayoutText(text, lines, 32);
    for (int i = 0; i < n; i++) {
        short col = (short)lines[i].column;
        short row = (short)lines[i].row;
        XFONTputString(&col, &row, lines[i].text, XFontBitmap);
    }
    // The frame buffer would be flushed from the data cache here; the host
    // has no cache to flush.
}

void DVDCallbackHack(s32 result, DVDCommandBlock*) {
    sWatch.checkResult = result;
    sWatch.checkState = CHECK_DONE;
}

void SeekHackFinished(s32, DVDFileInfo*) { sWatch.noSeekPending = true; }

void DiscErr_HostReset() {
    nCurrErr = -1;
    sWatch.checkState = CHECK_IDLE;
    sWatch.checkResult = 0;
    sWatch.noSeekPending = true;
}
