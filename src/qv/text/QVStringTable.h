#pragma once
// String tables (.mst): key = value lines, with lines for single platforms,
// shared by name and reference counted. Used for subtitles and dialogue text.
#include "qv/file/QV3Resource.h"

struct QVStringTableEntry {
    char* pToken;
    char* pValue;
};

class QVStringTable : public QV3Resource {
public:
    char* pTextFile;
    char** ppLines;
    QVStringTableEntry* pHashTable;
    int textFileSize;
    int lineCount;
    int hashTableSize;
    int uid;
    bool bLanguageSpecific;
};

#define QVSTRINGTABLE_BUCKETS 256

extern QVStringTable* QVStringTable_HashTable[QVSTRINGTABLE_BUCKETS];
extern QVStringTable* QVStringTable_pDefault;

QVStringTable* QVStringTable_Create(const char* name, bool languageSpecific);
void QVStringTable_Reload(QVStringTable* table);
// The value for key; the key itself when the table, the file or the key is missing.
const char* QVStringTable_Get(QVStringTable* table, const char* key);
void QVStringTable_Destroy(QVStringTable** table);
