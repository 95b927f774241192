#pragma once
// Flash-memory file library. On the host the program's save directory is a
// folder (gHostOptions.nand). Every asynchronous call is carried out and
// completed on a later pump (NANDHostUpdate), with its callback run under the
// interrupt lock. NANDInit starts an alarm that pumps once per display
// period (1/60 s of the system clock), so completions arrive in a later frame;
// tests that do not move the clock pump by hand. A file opened for writing is written
// back through a temporary file that replaces the old one only when the file
// is closed after complete writes, so an interrupted save leaves either the
// old file or the new one.
#include "platform/OS.h"
#include "platform/Types.h"

// Result codes.
#define NAND_RESULT_OK 0
#define NAND_RESULT_ACCESS (-1)
#define NAND_RESULT_ALLOC_FAILED (-2)
#define NAND_RESULT_BUSY (-3)
#define NAND_RESULT_CORRUPT (-4)
#define NAND_RESULT_EXISTS (-6)
#define NAND_RESULT_INVALID (-8)
#define NAND_RESULT_MAXBLOCKS (-9)
#define NAND_RESULT_MAXFD (-10)
#define NAND_RESULT_MAXFILES (-11)
#define NAND_RESULT_NOEXISTS (-12)
#define NAND_RESULT_NOTEMPTY (-13)
#define NAND_RESULT_OPENFD (-14)
#define NAND_RESULT_UNKNOWN (-64)
#define NAND_RESULT_FATAL_ERROR (-128)

// Access modes of an open.
#define NAND_ACCESS_READ 1
#define NAND_ACCESS_WRITE 2
#define NAND_ACCESS_RW 3

// Permissions of a created file.
#define NAND_PERM_OTHER_READ 0x01
#define NAND_PERM_OTHER_WRITE 0x02
#define NAND_PERM_GROUP_READ 0x04
#define NAND_PERM_GROUP_WRITE 0x08
#define NAND_PERM_OWNER_READ 0x10
#define NAND_PERM_OWNER_WRITE 0x20

// Answers of a type query.
#define NAND_TYPE_NONE 0
#define NAND_TYPE_FILE 1
#define NAND_TYPE_DIR 2

// Longest file name (characters, without the terminating zero).
#define NAND_MAX_NAME 12
#define NAND_FSBLOCK_SIZE 16384
#define NAND_MAX_FD 15

// Bits of a space check's answer (0: the request fits).
#define NAND_CHECK_HOME_NOSPACE 0x01
#define NAND_CHECK_HOME_NOINODE 0x02

struct NANDFileInfo {
    s32 fd;  // host handle number, -1 when closed
    u8 access;
};

struct NANDCommandBlock {
    void* userData;
};

typedef void (*NANDCallback)(s32 result, NANDCommandBlock* block);

// The save banner, byte for byte as stored in "banner.bin". Multi-byte fields
// hold big-endian values (the console's byte order).
#define NAND_BANNER_TITLE_MAX 32
#define NAND_BANNER_ICON_MAX 8
#define NAND_BANNER_TEXTURE_SIZE (192 * 64 * 2)
#define NAND_BANNER_ICON_SIZE (48 * 48 * 2)
#define NAND_BANNER_SIGNATURE 0x5749424Eu  // "WIBN"

struct NANDBanner {
    u8 signature[4];
    u8 flag[4];
    u8 iconSpeed[2];
    u8 reserved[22];
    u8 comment[2][NAND_BANNER_TITLE_MAX * 2];  // title, subtitle: UTF-16 code units
    u8 bannerTexture[NAND_BANNER_TEXTURE_SIZE];
    u8 iconTexture[NAND_BANNER_ICON_MAX][NAND_BANNER_ICON_SIZE];
};
static_assert(sizeof(NANDBanner) == 160 + NAND_BANNER_TEXTURE_SIZE + NAND_BANNER_ICON_MAX * NAND_BANNER_ICON_SIZE,
              "banner layout");
// Bytes of a banner with n icons.
#define NAND_BANNER_SIZE(n) (160 + NAND_BANNER_TEXTURE_SIZE + (n) * NAND_BANNER_ICON_SIZE)

// Fills the header (signature, flag, icon speed 0), the title and subtitle
// (zero-terminated 16-bit strings, cut to 31 units) and clears the images.
void NANDInitBanner(NANDBanner* banner, u32 flag, const u16* title, const u16* comment);
// Icon speed word (two bits per icon) of a banner, in host order.
u16 NANDGetIconSpeed(const NANDBanner* banner);
void NANDSetIconSpeed(NANDBanner* banner, u16 speed);

// Makes the save folder when missing and starts the pump alarm.
s32 NANDInit();

// Paths are names in the program's save directory: no folders, no "." or
// "..", at most NAND_MAX_NAME characters; anything else is NAND_RESULT_INVALID.
s32 NANDOpenAsync(const char* path, NANDFileInfo* info, u8 access, NANDCallback cb, NANDCommandBlock* block);
s32 NANDCloseAsync(NANDFileInfo* info, NANDCallback cb, NANDCommandBlock* block);
// Closes at once (no callback).
s32 NANDClose(NANDFileInfo* info);
// Read and write completions report the number of bytes moved, or a negative code.
s32 NANDReadAsync(NANDFileInfo* info, void* buffer, u32 length, NANDCallback cb, NANDCommandBlock* block);
s32 NANDWriteAsync(NANDFileInfo* info, const void* buffer, u32 length, NANDCallback cb, NANDCommandBlock* block);
s32 NANDGetLengthAsync(NANDFileInfo* info, u32* length, NANDCallback cb, NANDCommandBlock* block);
s32 NANDGetTypeAsync(const char* path, u8* type, NANDCallback cb, NANDCommandBlock* block);
s32 NANDCreateAsync(const char* path, u8 perm, u8 attr, NANDCallback cb, NANDCommandBlock* block);
s32 NANDDeleteAsync(const char* path, NANDCallback cb, NANDCommandBlock* block);
// *answer = 0 when `blocks` more blocks and `files` more files fit, else NAND_CHECK_ bits.
s32 NANDCheckAsync(u32 blocks, u32 files, u32* answer, NANDCallback cb, NANDCommandBlock* block);
s32 NANDGetAvailableAreaAsync(u32* blocks, u32* files, NANDCallback cb, NANDCommandBlock* block);
// When the file was last written (created, or closed after writes), on the
// system clock (the fake clock of a headless run). At once, no callback.
s32 NANDGetFileTime(const char* path, OSTime* time);

// ---- host controls ------------------------------------------------------
// Delivers the completions of every call started before this pump.
void NANDHostUpdate();
// Uses `dir` as the save directory (also sets gHostOptions.nand); forgets open
// files and pending completions. The folder is made when missing.
void NANDHostSetRoot(const char* dir);
// Capacity of the save area; the free space is the capacity less what the
// folder holds (files counted in whole blocks).
void NANDHostSetCapacity(u32 blocks, u32 files);
// Number of asynchronous calls started so far (also counts refused ones).
int NANDHostCallCount();
// Makes call number `call` (as NANDHostCallCount counts) answer `code`: when
// it is started (`onCompletion` false: the call returns the code, nothing
// happens) or in its completion (the operation is not carried out; for a read
// or write a code >= 0 reports that many bytes moved and nothing is written).
void NANDHostInjectResult(int call, s32 code, bool onCompletion);
// Forgets injections, capacity settings, open files and pending completions,
// and stops the pump alarm until the next NANDInit.
void NANDHostReset();
// Completions not yet delivered.
int NANDHostPendingCount();
