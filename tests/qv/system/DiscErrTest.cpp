/*
 * Checks the disc-error screen at three levels: how a message is broken into centred lines, how
 * glyphs become YCbYCr pixels, and how the running game freezes and resumes with the drive state.
 * The freeze tests steer the emulated drive from update and retrace callbacks, because RunLoop and
 * the idle function do not return while the drive holds them. The callbacks take no user pointer,
 * so what they see is kept in globals that a test resets before it relies on them.
 */
#include "qv/system/DiscErr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/SC.h"
#include "platform/VI.h"
#include "qv/input/QVInput.h"
#include "qv/system/SystemFixture.h"
#include "qv/system/XFont.h"

namespace {

std::string Joined(const DiscErrLine* lines, int n) {
    std::string s;
    for (int i = 0; i < n; i++) {
        if (i) s += ' ';
        s += lines[i].text;
    }
    return s;
}

std::string Upper(const char* text) {
    std::string s = text;
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    return s;
}

// A line breaks before the word that would take it past 24 characters: "PLEASE INSERT THE" has 17,
// and "ALDRAVEL(TM)" would make it 30. The column is 20 minus half the length, rounded down, for a
// screen of 40 cells: 22 characters start at 9, 21 at 10. Rows go up by two because a glyph is
// taller than one row.
TEST(DiscErrLayout, EnglishNoDiscTextIsFourCentredLines) {
    DiscErrLine lines[8];
    int n = DiscErr_LayoutText(DiscErr_Messages[0][1], lines, 8);
    ASSERT_EQ(n, 4);
    EXPECT_STREQ(lines[0].text, "PLEASE INSERT THE");
    EXPECT_STREQ(lines[1].text, "ALDRAVEL(TM) THE");
    EXPECT_STREQ(lines[2].text, "DRELMOOR(TM): SOLMARCH");
    EXPECT_STREQ(lines[3].text, "RUDEZI(TM) GAME DISC.");
    int rows[4] = {11, 13, 15, 17}, cols[4] = {12, 12, 9, 10};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(lines[i].row, rows[i]);
        EXPECT_EQ(lines[i].column, cols[i]);
    }
}

// Joining the lines with single spaces must give back the text in capitals, so a dropped or split
// word shows at once. Codes without a text in a language hold null and are skipped.
TEST(DiscErrLayout, EveryTextBreaksIntoShortLinesWithoutLosingWords) {
    for (int lang = 0; lang < DISCERR_LANGUAGES; lang++) {
        for (int code = 0; code < DISCERR_CODES; code++) {
            const char* text = DiscErr_Messages[lang][code];
            if (!text) continue;
            DiscErrLine lines[16];
            int n = DiscErr_LayoutText(text, lines, 16);
            for (int i = 0; i < n; i++) EXPECT_LE(strlen(lines[i].text), 24u);
            EXPECT_EQ(Joined(lines, n), Upper(text)) << "language " << lang << " code " << code;
        }
    }
}

TEST(DiscErrLayout, NewlinesAndOverlongWords) {
    DiscErrLine lines[8];
    int n = DiscErr_LayoutText("ab\ncd", lines, 8);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(lines[0].text, "AB");
    EXPECT_STREQ(lines[1].text, "CD");
    // A word longer than a line is cut rather than looping for ever.
    n = DiscErr_LayoutText("abcdefghijklmnopqrstuvwxyz0123456789", lines, 8);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(lines[0].text, "ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_STREQ(lines[1].text, "YZ0123456789");
    EXPECT_EQ(DiscErr_LayoutText("", lines, 8), 0);
}

TEST(XFont, TextWritesYCbYCrWordsAndStopsAtTheBufferEdges) {
    const unsigned long width = 640, lines = 40;
    std::vector<u8> fb(width * 2 * lines, 0);
    XFONTInit(width, fb.size());
    XFONTSetFrameBuffer(fb.data());
    XFONTClearScreen(7);
    EXPECT_EQ(fb[0], 16);
    EXPECT_EQ(fb[1], 128);
    XFONTSetFgColor(5);  // red: Y 65, Cb 100, Cr 212
    // '-' lights row 5 of its glyph, bits 27 to 11: pixels 1 to 5.
    short column = 39, row = 0;
    XFONTputString(&column, &row, "--", XFontBitmap);
    EXPECT_EQ(column, 41);
    const size_t lineBytes = width * 2;
    size_t word = 5 * 2 * lineBytes + 39 * 32 + 1 * 4;
    EXPECT_EQ(fb[word], 65);
    EXPECT_EQ(fb[word + 1], 100);
    EXPECT_EQ(fb[word + 2], 65);
    EXPECT_EQ(fb[word + 3], 212);
    EXPECT_EQ(fb[word + lineBytes + 3], 212);  // each glyph row is two lines
    // The second '-' lies past the right edge and does not wrap onto the
    // next lines' left side.
    for (size_t y = 0; y < lines; y++) EXPECT_EQ(fb[y * lineBytes], 16) << "line " << y;
    // A row below the buffer writes nothing.
    column = 0;
    row = 3;
    XFONTputString(&column, &row, "-", XFontBitmap);
    // The buffer ends with this test, so XFONT must not keep a pointer to it.
    XFONTSetFrameBuffer(nullptr);
}

// Whether any pixel of the cell (column, row) is lit (white text). A glyph
// is 20 lines high, so the first lines of a cell may belong to the row above;
// `firstLine` skips them.
bool CellLit(int column, int row, int firstLine = 0) {
    for (int y = row * 16 + firstLine; y < row * 16 + 16; y++)
        for (int x = column * 16; x < column * 16 + 16; x++)
            if (VIHostFrameBufferLuma((u32)x, (u32)y) == 180) return true;
    return false;
}

class DiscWatch : public StartedSystem {};

TEST_F(DiscWatch, DrawnTextLightsItsCellsOnly) {
    DiscErr_DrawString(DiscErr_Messages[0][1]);
    EXPECT_TRUE(CellLit(12, 11));   // "P" of the first line
    EXPECT_FALSE(CellLit(11, 11));  // left of it
    EXPECT_TRUE(CellLit(10, 17));   // "R" of the last line
    EXPECT_FALSE(CellLit(12, 12, 4));  // between lines
    EXPECT_EQ(VIHostFrameBufferLuma(0, 0), 16);  // black
}

struct FreezeLog {
    int retraces = 0;
    int framesAtFreeze = -1;
    bool framesMovedWhileFrozen = false;
    bool englishDrawn = false;
    bool germanDrawn = false;
};
FreezeLog gFreeze;

// The frame number stands still while the loop is frozen, so the power press at frame 8 comes only
// after the disc is back, and then ends the run.
int EjectAtFrame3(int frame) {
    if (frame == 3) DVDHostSetDriveStatus(DVD_STATE_NO_DISK);
    if (frame == 8) OSHostRaisePower();
    return 0;
}

void WhileFrozen(u32) {
    if (!DiscErr_IsError()) return;
    if (gFreeze.framesAtFreeze < 0) gFreeze.framesAtFreeze = gFrameCounter;
    if (gFrameCounter != gFreeze.framesAtFreeze) gFreeze.framesMovedWhileFrozen = true;
    // The text is drawn after this retrace; look at the last drawing.
    if (++gFreeze.retraces == 10) {
        gFreeze.englishDrawn = CellLit(12, 11) && !CellLit(11, 11);
        // Making the drive ready is what ends the freeze; without it RunLoop would stay frozen.
        DVDHostSetDriveStatus(DVD_STATE_END);
    }
}

TEST_F(DiscWatch, NoDiscFreezesTheLoopShowsTheTextAndReadyResumes) {
    gFreeze = FreezeLog();
    sOnUpdate = EjectAtFrame3;
    VISetPostRetraceCallback(WhileFrozen);
    // Rumble is switched on so that the test can see the freeze switch it off.
    QVInput_Vibrate(QVIDEV_JoyAll, 1.0f, 0.0f);
    EXPECT_EQ(RunLoop(), 0);
    EXPECT_EQ(gFreeze.framesAtFreeze, 3);
    EXPECT_FALSE(gFreeze.framesMovedWhileFrozen);
    EXPECT_GE(gFreeze.retraces, 10);
    EXPECT_TRUE(gFreeze.englishDrawn);
    EXPECT_FALSE(DiscErr_IsError());
    EXPECT_FALSE(bMainThreadSuspended);
    EXPECT_EQ(gFrameCounter, 8);  // the game went on after the disc came back
    EXPECT_EQ(QVInput_HostVibrationAmount(0), 0.0f);  // rumble stopped
}

int EjectAtFrame2(int frame) {
    if (frame == 2) DVDHostSetDriveStatus(DVD_STATE_NO_DISK);
    return 0;
}

// Nothing here brings the disc back or presses power, so the limit of 20 has to end the run. The
// frame counter stays at 2, which shows that frozen retraces count towards the limit.
TEST_F(DiscWatch, FrozenRetracesCountAsFramesSoAHeadlessRunEnds) {
    sOnUpdate = EjectAtFrame2;
    gHostOptions.frames = 20;
    // Power with no disc: at once, the exit saying the disc could not be read.
    EXPECT_EQ(RunLoop(), HOST_EXIT_DISC);
    EXPECT_EQ(gFrameCounter, 2);
    EXPECT_TRUE(DiscErr_IsError());
}

TEST_F(DiscWatch, TextFollowsTheConsoleLanguageBeforeOneIsChosen) {
    SCHostSetLanguage(SC_LANG_GERMAN);
    DiscErr_SetError(1);
    DiscErr_DrawErrorString();
    DiscErrLine lines[8];
    DiscErr_LayoutText(DiscErr_Messages[4][1], lines, 8);
    EXPECT_STREQ(lines[0].text, "BITTE SCHIEBE DIE");
    EXPECT_TRUE(CellLit(lines[0].column, lines[0].row));
    EXPECT_FALSE(CellLit(lines[0].column - 1, lines[0].row));
    // A language without texts of its own shows English.
    SCHostSetLanguage(SC_LANG_JAPANESE);
    DiscErr_DrawErrorString();
    EXPECT_TRUE(CellLit(12, 11));
    DiscErr_ClearError();
}

void ResetWhileFrozen(u32) {
    if (DiscErr_IsError() && ++gFreeze.retraces == 3) OSHostRaiseReset();
}

TEST_F(DiscWatch, ResetDuringTheTextGoesToTheConsoleMenu) {
    gFreeze = FreezeLog();
    sOnUpdate = EjectAtFrame3;
    VISetPostRetraceCallback(ResetWhileFrozen);
    EXPECT_EQ(RunLoop(), OSHOST_EXIT_MENU);
}

// Before start-up completes, a power press only marks the main thread as suspended. The shutdown
// happens in the next VIWaitForRetrace, where the host's exit arrives as an ExitCode exception; a
// code still at -1 would mean that none was thrown.
TEST_F(DiscWatch, PowerBeforeStartUpCompletesIsCarriedOutByTheWatch) {
    initialisationComplete = false;
    OSHostRaisePower();
    EXPECT_TRUE(bMainThreadSuspended);
    int code = -1;
    try {
        VIWaitForRetrace();
    } catch (const ExitCode& e) {
        code = e.code;
    }
    EXPECT_EQ(code, OSHOST_EXIT_SHUTDOWN);
    EXPECT_TRUE(VIHostGetState()->black);
}

struct StateCase {
    s32 state;
    int code;
};

void PrintTo(const StateCase& c, std::ostream* os) { *os << "drive state " << c.state; }

// -2 means that no retrace has been seen yet. Only the first code is kept, since making the drive
// ready clears the error and lets System_IdleFunction return.
int gSeenCode = -2;
void SeeCodeThenReady(u32) {
    if (gSeenCode == -2) gSeenCode = nCurrErr;
    DVDHostSetDriveStatus(DVD_STATE_END);
}

class DiscWatchState : public StartedSystem, public ::testing::WithParamInterface<StateCase> {};

TEST_P(DiscWatchState, DriveStateGivesItsErrorCode) {
    gSeenCode = -2;
    DVDHostSetDriveStatus(GetParam().state);
    VISetPostRetraceCallback(SeeCodeThenReady);
    System_IdleFunction(nullptr);
    EXPECT_EQ(gSeenCode, GetParam().code);
    EXPECT_FALSE(bMainThreadSuspended);
    EXPECT_FALSE(DiscErr_IsError());
}

INSTANTIATE_TEST_SUITE_P(Cases, DiscWatchState,
                         ::testing::Values(StateCase{DVD_STATE_NO_DISK, 1}, StateCase{DVD_STATE_WRONG_DISK, 4},
                                           StateCase{DVD_STATE_RETRY, 3}));

// An open cover raises no error, so the idle function returns without a retrace callback to
// release it.
TEST_F(DiscWatch, OtherDriveStatesChangeNothing) {
    DVDHostSetDriveStatus(DVD_STATE_COVER_OPEN);
    System_IdleFunction(nullptr);
    EXPECT_FALSE(DiscErr_IsError());
    EXPECT_FALSE(bMainThreadSuspended);
    DVDHostSetDriveStatus(DVD_STATE_END);
}

}  // namespace
