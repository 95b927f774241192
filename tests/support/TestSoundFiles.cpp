/*
 * Reads and seeks become jobs in one queue shared by all files, and TestSoundFiles_Complete serves
 * them from the front; outside manual mode Queue drains it at once. Load and Exists bypass the
 * queue. Closing only marks a file, which stays open until its last queued job has been served.
 */
#include "support/TestSoundFiles.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>

namespace {

struct Job {
    s32 file;
    bool seek;
    void* buffer;
    u32 size;
    s32 offset;
};

struct OpenFile {
    FILE* f;
    bool closing;
    long size;
};

std::string sRoot;
bool sManual = false;
std::deque<Job> sJobs;
std::map<s32, OpenFile> sFiles;
// Handles start at 1 and are not reused, even after a reset, so an old handle cannot reach a newer
// file.
s32 sNext = 1;
int sReadsPastEnd = 0;

std::string PathOf(const char* name) { return sRoot + "/" + name; }

void CloseIfDone(s32 file) {
    auto it = sFiles.find(file);
    if (it == sFiles.end() || !it->second.closing) return;
    // Any job still queued for the file keeps it open; Complete tries again after each job it
    // serves.
    for (const Job& j : sJobs)
        if (j.file == file) return;
    fclose(it->second.f);
    sFiles.erase(it);
}

void Serve(const Job& j) {
    auto it = sFiles.find(j.file);
    if (it == sFiles.end()) return;
    FILE* f = it->second.f;
    if (j.seek) {
        // Relative to where the file's earlier jobs left it, so the order of jobs matters.
        fseek(f, j.offset, SEEK_CUR);
    } else {
        long at = ftell(f);
        // In a 100-byte file, an 8-byte read at 96 ends at 104 and is counted; fread then delivers
        // just 4 bytes.
        if (at < 0 || at + (long)j.size > it->second.size) sReadsPastEnd++;
        size_t n = fread(j.buffer, 1, j.size, f);
        (void)n;
    }
}

void Queue(const Job& j) {
    sJobs.push_back(j);
    if (!sManual) TestSoundFiles_Complete();
}

void* Load(const char* name, u32* size) {
    FILE* f = fopen(PathOf(name).c_str(), "rb");
    if (!f) return nullptr;
    fseek(f, 0, SEEK_END);
    long n = ftell(f);
    fseek(f, 0, SEEK_SET);
    // An empty file still gets one byte, so that its result differs from the null of a missing
    // file.
    void* p = malloc(n > 0 ? (size_t)n : 1);
    size_t got = fread(p, 1, (size_t)n, f);
    fclose(f);
    *size = (u32)got;
    return p;
}

void Unload(void* p) { free(p); }

bool Exists(const char* name) {
    FILE* f = fopen(PathOf(name).c_str(), "rb");
    if (f) fclose(f);
    return f != nullptr;
}

s32 Open(const char* name, u32* size) {
    FILE* f = fopen(PathOf(name).c_str(), "rb");
    if (!f) return -1;
    fseek(f, 0, SEEK_END);
    long length = ftell(f);
    *size = (u32)length;
    fseek(f, 0, SEEK_SET);
    s32 h = sNext++;
    sFiles[h] = OpenFile{f, false, length};
    return h;
}

void Close(s32 file) {
    auto it = sFiles.find(file);
    if (it == sFiles.end()) return;
    it->second.closing = true;
    CloseIfDone(file);
}

void Read(s32 file, void* buffer, u32 size) { Queue(Job{file, false, buffer, size, 0}); }
void Seek(s32 file, s32 offset) { Queue(Job{file, true, nullptr, 0, offset}); }

bool IsBusy(s32 file) {
    for (const Job& j : sJobs)
        if (j.file == file) return true;
    return false;
}

const SoundFileOps kOps = {Load, Unload, Exists, Open, Close, Read, Seek, IsBusy};

}  // namespace

const SoundFileOps* TestSoundFiles_Ops() { return &kOps; }
void TestSoundFiles_SetRoot(const std::string& dir) { sRoot = dir; }
void TestSoundFiles_SetManual(bool manual) { sManual = manual; }

int TestSoundFiles_Complete(int count) {
    int done = 0;
    while (!sJobs.empty() && (count < 0 || done < count)) {
        Job j = sJobs.front();
        // Removed before CloseIfDone runs, or the job would hold its own file open.
        sJobs.pop_front();
        Serve(j);
        CloseIfDone(j.file);
        done++;
    }
    return done;
}

int TestSoundFiles_Pending() { return (int)sJobs.size(); }
int TestSoundFiles_OpenFiles() { return (int)sFiles.size(); }
int TestSoundFiles_ReadsPastEnd() { return sReadsPastEnd; }

void TestSoundFiles_Reset() {
    // Jobs are dropped unserved, so their buffers are left untouched. The root folder is kept.
    sJobs.clear();
    sReadsPastEnd = 0;
    for (auto& f : sFiles) fclose(f.second.f);
    sFiles.clear();
    sManual = false;
}
