#pragma once
// Packages: lists of files needed together ("%s.pkg"), each with an optional
// archive of its own ("%s.bpk"). Loading a package reads all its files ahead
// of use, in disc order and in large combined reads; later whole-file loads
// are served from that memory through the archive load intercept. Packages
// load one at a time through a queue.

class QVHeap;

#define MAX_PACKAGE_ENTRIES 1024
#define PACKAGE_QUEUE_SIZE 8
#define PACKAGE_NAME_LENGTH 32
#define PACKAGE_DYNAMIC_LENGTH 256
#define PACKAGE_RUN_LIMIT 0x100000
#define PACKAGE_GAP_LIMIT 0x10000
#define PACKAGE_RUN_SLACK 8192

struct PackageEntry {
    const char* name;  // into the list text
    int offset;        // absolute offset in the package's .bpk, else -1
    int size;
    void* data;        // the loaded copy, until handed out
    bool temp;
    bool mem2;
};

struct PackageQEntry {
    int handle;
    char name[PACKAGE_NAME_LENGTH];
    char dynamicList[PACKAGE_DYNAMIC_LENGTH];  // empty for a file package
    QVHeap* heap;
    bool tempOverride;
};

enum { PACKAGE_STATE_NONE = 0, PACKAGE_STATE_READING_LIST = 1, PACKAGE_STATE_LOADING = 2 };

void QVPackage_InitModule();
void QVPackage_DeinitModule();
void QVPackage_UseQ();
int QVPackage_QLoad(const char* name, int unused);
int QVPackage_QLoadDynamic(const char* listText, int unused, const char* name = nullptr);
bool QVPackage_QIsLoaded(int handle, float* progress, int* bytes);
int QVPackage_QFree(int handle);
void QVPackage_Update();
void QVPackage_Load(char* name, bool async);
int QVPackage_Free();
void QVPackage_ShowStatus(int);
void* PackageIntercept(const char* name, int* size, void* buffer, int capacity, int* flags);

// Inspection (tests and the status bar).
int QVPackage_GetMissCount();
int QVPackage_GetState();
int QVPackage_GetEntryCount();
const PackageEntry* QVPackage_GetEntry(int index);
int QVPackage_GetActiveHandle();
