/*
 * Loads key = value text files into open-addressed hash tables and shares each table by name.
 * QVStringTable_Create returns a registered table with one more reference, or builds a new one
 * through QVStringTable_Reload and chains it into its name's bucket. Reload cuts the lines up in
 * place, so entries point into the line text and last until the next reload or the final
 * QVStringTable_Destroy. QVStringTable_Get probes in the same order as Insert and falls back to
 * the key.
 */
#include "qv/text/QVStringTable.h"

#include <cstring>

#include "qv/core/QVString.h"
#include "qv/core/QVTypes.h"
#include "qv/core/QVUtil.h"
#include "qv/file/QVArchive.h"

QVStringTable* QVStringTable_HashTable[QVSTRINGTABLE_BUCKETS];
QVStringTable* QVStringTable_pDefault = nullptr;

namespace {

int sNextUid = 1;

// \t, \n and \r become their characters; any other backslash pair stays.
void ResolveEscapes(char* s) {
    char* out = s;
    for (char* p = s; *p; p++) {
        if (p[0] == '\\' && (p[1] == 't' || p[1] == 'n' || p[1] == 'r')) {
            *out++ = p[1] == 't' ? '\t' : p[1] == 'n' ? '\n' : '\r';
            p++;
        } else {
            *out++ = *p;
        }
    }
    *out = '\0';
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void FreeContents(QVStringTable* t) {
    if (t->pHashTable) QVHeap_FreeAny(t->pHashTable);
    if (t->ppLines) QVHeap_FreeAny(t->ppLines);
    if (t->pTextFile) QVHeap_FreeAny(t->pTextFile);
    t->pHashTable = nullptr;
    t->ppLines = nullptr;
    t->pTextFile = nullptr;
    t->hashTableSize = 0;
    t->lineCount = 0;
    t->textFileSize = 0;
}

// Linear probing from the key's hash, where a null pToken marks a free slot. Equal keys aren't
// merged: the later one lands further along the probe path, so Get finds the first line of the
// file.
void Insert(QVStringTable* t, char* key, char* value) {
    int b = (int)QVUtil_StringHash(key, t->hashTableSize);
    for (int n = 0; n < t->hashTableSize; n++) {
        QVStringTableEntry& e = t->pHashTable[b];
        if (!e.pToken) {
            e.pToken = key;
            e.pValue = value;
            return;
        }
        b = (b + 1) % t->hashTableSize;
    }
}

}  // namespace

QVStringTable* QVStringTable_Create(const char* name, bool languageSpecific) {
    if (!name) return nullptr;
    // Tables are registered, found and removed under the name they keep (its
    // first 63 characters), so a longer name cannot leave a freed table behind.
    char kept[QV3RESOURCE_NAME_LENGTH];
    QVString_CopySafe(kept, name, sizeof kept);
    const unsigned bucket = QVUtil_StringHash(kept, QVSTRINGTABLE_BUCKETS);
    for (QVStringTable* t = QVStringTable_HashTable[bucket]; t; t = (QVStringTable*)t->pNextInResourceHashTable) {
        if (Str_CompareIgnoreCase(t->name, kept) == 0) {
            // The first caller's languageSpecific stays in force; the argument is ignored for a
            // table that already exists.
            QVResource_AddRef(t);
            return t;
        }
    }
    // The memory must be zeroed, because Reload begins by freeing whatever content pointers it
    // finds in the table.
    QVStringTable* t = (QVStringTable*)QVHeap_AllocAndZero(sizeof(QVStringTable));
    if (!t) return nullptr;
    QVResource_Create(t, name, nullptr);
    t->bLanguageSpecific = languageSpecific;
    QVStringTable_Reload(t);
    // The table is registered even if its file didn't load; Get then hands back the keys.
    t->pNextInResourceHashTable = QVStringTable_HashTable[bucket];
    QVStringTable_HashTable[bucket] = t;
    return t;
}

void QVStringTable_Reload(QVStringTable* t) {
    if (!t) return;
    FreeContents(t);
    const char* base = t->bLanguageSpecific ? Str_Printf("%s", t->name) : t->name;
    char fileName[QV3RESOURCE_NAME_LENGTH + 8];
    // A name with a dot is taken as a full file name, otherwise .mst is added: "menu" becomes
    // "menu.mst", "menu.txt" stays.
    QVString_CopySafe(fileName, strchr(base, '.') ? base : Str_Printf("%s.mst", base), sizeof fileName);
    // Drawn before the load, so the uid changes on every reload, even a failed one.
    t->uid = sNextUid++;
    int size = 0;
    t->pTextFile = (char*)QVArchive_Load(fileName, &size, nullptr, 0);
    if (!t->pTextFile) return;
    t->textFileSize = size;
    int count = 0;
    t->ppLines = QVUtil_LineBreakTextFile(t->pTextFile, size, &count);
    t->lineCount = t->ppLines ? count : 0;
    if (t->lineCount == 0) return;
    // Three slots per line keep the table at most a third full: 10 lines give 30 slots. Insert
    // therefore finds room, and a search for a missing key soon meets an empty slot.
    t->hashTableSize = 3 * t->lineCount;
    t->pHashTable = (QVStringTableEntry*)QVHeap_AllocAndZero(sizeof(QVStringTableEntry) * (unsigned)t->hashTableSize);
    if (!t->pHashTable) {
        t->hashTableSize = 0;
        return;
    }
    for (int i = 0; i < t->lineCount; i++) {
        char* p = t->ppLines[i];
        // Escapes are resolved before blanks are skipped, so a \t right after the equals sign is
        // dropped as a blank; inside quotes it is kept.
        ResolveEscapes(p);
        while (IsBlank(*p)) p++;
        // A leading <platform> limits the line to that platform. A line for another one, or with
        // no closing bracket, is skipped.
        if (*p == '<') {
            char* close = strchr(p, '>');
            if (!close) continue;
            *close = '\0';
            if (QVTypes_PlatformFromString(p + 1) != QVP_Current) continue;
            p = close + 1;
            while (IsBlank(*p)) p++;
        }
        char* eq = strchr(p, '=');
        if (!eq) continue;
        char* key = p;
        // The key ends at the first blank or equals sign, so "MY KEY = x" is stored under "MY".
        char* keyEnd = key;
        while (*keyEnd && *keyEnd != '=' && !IsBlank(*keyEnd)) keyEnd++;
        if (keyEnd == key) continue;
        char* value = eq + 1;
        while (IsBlank(*value)) value++;
        if (*value == '"') {
            value++;
            // Cutting at the last quote keeps inner ones: "say "hi"" gives say "hi". Without a
            // closing quote the rest of the line is the value.
            char* last = strrchr(value, '"');
            if (last) *last = '\0';
        }
        *keyEnd = '\0';
        Insert(t, key, value);
    }
}

const char* QVStringTable_Get(QVStringTable* table, const char* key) {
    if (!table) table = QVStringTable_pDefault;
    // The size test also protects the hash and the modulo below from a size of zero.
    if (!table || table->hashTableSize == 0 || !key) return key;
    int b = (int)QVUtil_StringHash(key, table->hashTableSize);
    for (int n = 0; n < table->hashTableSize; n++) {
        const QVStringTableEntry& e = table->pHashTable[b];
        // Entries are never removed singly, so an empty slot proves that the key is absent.
        if (!e.pToken) return key;
        if (Str_CompareIgnoreCase(e.pToken, key) == 0) return e.pValue;
        b = (b + 1) % table->hashTableSize;
    }
    return key;
}

void QVStringTable_Destroy(QVStringTable** table) {
    if (!table || !*table) return;
    QVStringTable* t = *table;
    *table = nullptr;
    // The caller's pointer is already cleared here, even when other holders keep the table alive.
    if (!QVResource_Destroy(t)) return;
    if (QVStringTable_pDefault == t) QVStringTable_pDefault = nullptr;
    const unsigned bucket = QVUtil_StringHash(t->name, QVSTRINGTABLE_BUCKETS);
    // Unlinked before the memory goes, or a later Create would walk into a freed table.
    for (QVStringTable** p = &QVStringTable_HashTable[bucket]; *p;
         p = (QVStringTable**)&(*p)->pNextInResourceHashTable) {
        if (*p == t) {
            *p = (QVStringTable*)t->pNextInResourceHashTable;
            break;
        }
    }
    FreeContents(t);
    QVHeap_FreeAny(t);
}
