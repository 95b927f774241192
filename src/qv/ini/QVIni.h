#pragma once
// Reader of compiled ini files (.bni). A QVIni is one loaded file; a QVIniLine
// is one 16-byte line record inside its image. The image is stored big-endian
// on the disc; the loader checks it, turns it to host order once, and then
// every line is used in place until Deinit.
#include <cstdint>

#include "qv/ini/BniFormat.h"

class QVVector3;
class QVVector4;
class Matrix;
class QVIni;

#define QVINI_NAME_SIZE 32

// QVIni flags: 2 turns mask filtering off; other bits are kept for the caller.
#define QVINI_FLAG_NOMASK 2

// Platform bits of mask text.
enum {
    QVINI_PLATFORM_P2 = 1,
    QVINI_PLATFORM_P3 = 2,
    QVINI_PLATFORM_XB = 4,
    QVINI_PLATFORM_X3 = 8,
    QVINI_PLATFORM_GC = 16,
    QVINI_PLATFORM_WI = 32,  // this console
    QVINI_PLATFORM_PC = 64,
    QVINI_PLATFORM_ED = 64,
    QVINI_PLATFORM_PP = 128,
};

class QVIniLine {
public:
    short dataCount;  // -1: a terminator record that ends a block
    unsigned short sectionNameOffset;
    unsigned short fieldNameOffset;
    unsigned short dataEntriesOffset;
    unsigned short subLineIdx;
    unsigned short maskNameOffset;
    // The owning QVIni, as a handle (the console keeps a 4-byte pointer here).
    uint32_t iniHandle;

    QVIni* GetIni() const;

    const char* GetSectionName() const;
    const char* GetFieldName() const;
    const char* GetMaskName() const;
    bool IsSection(const char* name) const;
    bool IsField(const char* name) const;
    bool IsTerminator() const { return dataCount == -1; }
    int GetNmbrOfSubLines();

    const char* GetString(int i) const;
    bool GetBool(int i) const;
    int GetInt(int i) const;
    float GetFloat(int i) const;
    QVVector3 GetVector3(int i) const;
    QVVector4 GetVector4(int i) const;

    bool AsFlag(int i, int* out) const;
    bool AsBool(int i, bool* out) const;
    bool AsInt(int i, int* out) const;
    bool AsString(int i, const char** out) const;
    bool AsFloat(int i, float* out) const;
    bool AsVector3(int i, QVVector3* out) const;
    bool AsVector4(int i, QVVector4* out) const;

    bool LoadBool(const char* field, bool* out, int i = 0) const;
    bool LoadInt(const char* field, int* out, int i = 0) const;
    bool LoadFloat(const char* field, float* out, int i = 0) const;
    bool LoadString(const char* field, const char** out, int i = 0) const;
    bool LoadVector3(const char* field, QVVector3* out, int i = 0) const;
    bool LoadVector4(const char* field, QVVector4* out, int i = 0) const;
    bool LoadMatrix(const char* field, Matrix* out, int i = 0) const;
};
static_assert(sizeof(QVIniLine) == QVINI_LINE_SIZE, "line records are 16 bytes");

// A loaded QVIni stays where it is until Deinit: its lines find it through
// the handle they hold, which names this object.
class QVIni {
public:
    char* pStrCache;
    unsigned short* pDataEntries;
    unsigned short* pSectionHashTable;
    unsigned int sectionHashTableSize;
    QVIniLine* pLines;
    void* pBaseMemory;
    unsigned int flags;
    char name[QVINI_NAME_SIZE];
    int nmbrOfLines;
    int memSize;
    char* pMask;
    unsigned short* pSortedSectionIndices;
    int sectionCount;
    uint32_t handle;  // what the lines hold in place of a pointer to this ini

    // Loads "<name>.bni" from the archives; 1 when loaded, 0 otherwise
    // (missing or damaged file: nothing loaded, every lookup gives null).
    int Init(const char* name, int flags, const char* mask);
    void ReadBinary(const char* fileName);
    // Host tools: takes over an image already in memory (from the C library
    // or a heap) as if it had been read from the archives; 1 when it is a
    // sound image, else 0 and the image is freed.
    int InitFromImage(const char* name, void* image, int size, int flags, const char* mask);
    void Deinit();
    static bool Exists(const char* name);

    QVIniLine* GetFirstLine();
    QVIniLine* GetNextLine(QVIniLine* line);
    QVIniLine* PeekNextLine(QVIniLine* line);
    QVIniLine* GetSubLine(QVIniLine* line);
    QVIniLine* GotoLine(const char* section, const char* field);
    bool IsMaskedOut(QVIniLine* line);
    void Warning(const char* text);

    // Host: the ini a line handle stands for (null for a stale handle).
    static QVIni* FromHandle(uint32_t handle);

private:
    QVIniLine* FirstVisibleFrom(int index);
    bool AttachImage(void* image, int size, const char* fileName);
    void LinkCollidedSections();
    void Register();
    void Unregister();
};

// The line array searched by iniSectionCompare while a section search runs.
extern QVIniLine* pIni_CurrentLineArray;
int iniSectionCompare(const void* name, const void* entry);

// Hash of section names: h = h * 17 + (c | 0x20) over the bytes as signed values.
unsigned int QVIni_SectionHash(const char* name);
