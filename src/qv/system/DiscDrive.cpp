#include "qv/system/DiscDrive.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/Host.h"

// Stands in for the disc library until it joins: the drive is ready when the
// disc folder exists and empty otherwise (said once on stderr).
namespace {

s32 sForced = -2;
bool sChecked = false;
bool sDiscPresent = true;

bool DiscPresent() {
    if (!sChecked) {
        sChecked = true;
        struct stat st;
        const std::string& dir = gHostOptions.disc;
        sDiscPresent = dir.empty() || (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
        if (!sDiscPresent) fprintf(stderr, "host: disc folder %s not found; the drive is empty\n", dir.c_str());
    }
    return sDiscPresent;
}

}  // namespace

s32 DiscDrive_GetStatus() {
    if (sForced >= -1) return sForced;
    return DiscPresent() ? DISCDRIVE_READY : DISCDRIVE_NO_DISK;
}

bool DiscDrive_CheckDiskAsync(DiscDriveCallback callback) {
    s32 status = DiscDrive_GetStatus();
    // The drive takes no command while it has no usable disc.
    if (status == DISCDRIVE_NO_DISK || status == DISCDRIVE_WRONG_DISK || status == DISCDRIVE_RETRY ||
        status == DISCDRIVE_FATAL_ERROR)
        return false;
    if (callback) callback(status == DISCDRIVE_READY ? 0 : -1);
    return true;
}

bool DiscDrive_SeekAsync(DiscDriveCallback callback) {
    if (callback) callback(0);
    return true;
}

void DiscDrive_SetAutoFatalMessaging(bool) {}

void DiscDrive_HostSetStatus(s32 status) { sForced = status; }
