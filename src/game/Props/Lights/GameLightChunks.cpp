// The chunk half of the light manager: a chunk's light file read into one of
// the four light sets when the chunk comes in, its volume and grid built in
// the chunk's own pool, and the set freed when the chunk goes.
#include <algorithm>
#include <cstring>

#include "game/Props/Lights/GameLightManager.h"
#include "game/Tools/MemPool.h"
#include "platform/OS.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"

namespace {

// Does nothing when the chunk is null or has no file, so callers test lightFile.pLines to learn
// whether a file is open. Any earlier file has to be closed first, because Init writes over the
// one shared record. A chunk "dock" is looked up as "dock_lights.ini".
void OpenLightFile(const char* chunk) {
    if (!chunk) return;
    const char* name = Str_Printf("%s_lights.ini", chunk);
    if (!QVIni::Exists(name)) return;
    // The override surrounds Init alone; left on, later allocations would land in temporary memory
    // too.
    QVHeap::ActivateTempMemOverride();
    GameLightManager::lightFile.Init(name, 0, nullptr);
    QVHeap::DeactivateTempMemOverride();
}

// Can be called with no file open: Deinit runs only when pLines is set, and zeroing the record
// makes pLines null again, which is the mark of "no file" for the rest of the manager.
void CloseLightFile() {
    if (GameLightManager::lightFile.pLines) GameLightManager::lightFile.Deinit();
    memset(&GameLightManager::lightFile, 0, sizeof GameLightManager::lightFile);
}

// Gives -1 for a line that starts no light section, including the lines inside a section, so both
// passes of AddLights skip those.
GameLightType KindOf(QVIniLine* line) {
    if (line->IsField("PointLight")) return GLT_Point;
    if (line->IsField("SpotLight")) return GLT_Spot;
    if (line->IsField("DirectionalLight")) return GLT_Directional;
    return (GameLightType)-1;
}

// Records of one kind from the slot's pool, 16-byte aligned; none when the
// pool cannot give them (those lights are then not loaded).
template <class T>
T* AllocLights(MemPool* pool, int* count, GameLightType type) {
    // The count goes in by pointer so that a failed allocation zeroes the set's own count. Loops
    // over the set then stop at once instead of indexing a null array.
    if (*count == 0) return nullptr;
    T* p = (T*)pool->Alloc(*count * (int)sizeof(T), MEMPOOL_Align16);
    if (!p) {
        *count = 0;
        return nullptr;
    }
    // Defaults come before the file's lines, so a field the file leaves out keeps a known value.
    // LoadLight also branches on the type passed here.
    for (int i = 0; i < *count; i++) GameLight_SetDefaults(&p[i], type);
    return p;
}

// Feeds each line of one section to the loader of the light's own kind. The casts trust
// light->type, so the record must have been allocated as that kind.
void LoadLight(GameLight* light, QVIni* ini, QVIniLine* section) {
    for (QVIniLine* l = ini->GetSubLine(section); l; l = ini->GetNextLine(l)) {
        if (light->type == GLT_Spot)
            static_cast<GameSpotLight*>(light)->LoadLine(l);
        else if (light->type == GLT_Directional)
            static_cast<GameDirectionalLight*>(light)->LoadLine(l);
        else
            light->LoadLine(l);
    }
    // The finishing steps need all of the section's lines: a spot direction can be normalised only
    // once its last component has been read.
    if (light->type == GLT_Directional) static_cast<GameDirectionalLight*>(light)->LoadDone();
    if (light->type == GLT_Spot) {
        GameSpotLight* s = static_cast<GameSpotLight*>(light);
        s->dir = QVMath_Normalize(s->dir);
    }
    light->bEnabled = true;
}

}  // namespace

// The flag is set even when the chunk has no file, so AddLights does not look for it a second
// time. The name is not kept, so the next AddLights call has to be for this same chunk.
void GameLightManager::PreLoadIni(const char* chunkName) {
    CloseLightFile();
    OpenLightFile(chunkName);
    bLightFilePreloaded = true;
}

// Reads the file twice: one pass counts the lights of each kind so each array can be allocated in
// one piece, the second fills the arrays. A set counts as taken once its pChunkSlot is written, so
// the returns before that point leave it free.
void GameLightManager::AddLights(ChunkSlot* slot, MemPool* pool, const char* chunkName, const QVPropDescriptor*) {
    // CreateGrid and CreateLightList take their memory from pChunkPool, so it must be set before
    // CalculateVolume runs.
    pChunkSlot = slot;
    pChunkPool = pool;
    GameLightChunkData* set = nullptr;
    int s = 0;
    for (; s < GAMELIGHT_CHUNK_SETS; s++)
        if (!lights[s].pChunkSlot) {
            set = &lights[s];
            break;
        }
    if (!set || !slot || !pool) {
        // No free set: the chunk goes without its lights, and a file opened
        // ahead for it is closed.
        CloseLightFile();
        bLightFilePreloaded = false;
        return;
    }
    set->lightCount = set->spotLightCount = set->directionalLightCount = 0;
    if (!bLightFilePreloaded) OpenLightFile(chunkName);
    // Cleared before the file is examined, so that a preloaded file serves one chunk and the next
    // one opens its own.
    bLightFilePreloaded = false;
    QVIni* ini = &lightFile;
    if (!ini->pLines) return;
    // The kind is used directly as an index here, so the three GLT values have to stay within 0 to
    // 2.
    int counts[3] = {0, 0, 0};
    for (QVIniLine* l = ini->GetFirstLine(); l; l = ini->GetNextLine(l)) {
        int k = KindOf(l);
        if (k >= 0) counts[k]++;
    }
    // The cap matches the found array in CalculateVolume, which has room for this many pointers.
    // With 70 point lights in the file, the first 64 are loaded and the other 6 skipped.
    if (counts[GLT_Point] > GAMELIGHT_MAX_POINT_LIGHTS) {
        OSReport("GameLightManager: %s has %d point lights; the first %d are used\n", ini->name, counts[GLT_Point],
                 GAMELIGHT_MAX_POINT_LIGHTS);
        counts[GLT_Point] = GAMELIGHT_MAX_POINT_LIGHTS;
    }
    if (counts[0] + counts[1] + counts[2] == 0) {
        CloseLightFile();
        return;
    }
    set->pChunkSlot = slot;
    // The pointer is stored, not the text, so the name must outlive the set; SetLights compares it
    // later.
    set->pChunkName = chunkName;
    set->lightCount = counts[GLT_Point];
    set->spotLightCount = counts[GLT_Spot];
    set->directionalLightCount = counts[GLT_Directional];
    set->pLights = AllocLights<GameLight>(pool, &set->lightCount, GLT_Point);
    set->pSpotLights = AllocLights<GameSpotLight>(pool, &set->spotLightCount, GLT_Spot);
    set->pDirectionalLights = AllocLights<GameDirectionalLight>(pool, &set->directionalLightCount, GLT_Directional);
    int filled[3] = {0, 0, 0};
    for (QVIniLine* l = ini->GetFirstLine(); l; l = ini->GetNextLine(l)) {
        int k = KindOf(l);
        // The bound is the set's count, which may be lower than the number in the file after the
        // cap or a failed allocation.
        if (k == GLT_Point && filled[0] < set->lightCount)
            LoadLight(&set->pLights[filled[0]++], ini, l);
        else if (k == GLT_Spot && filled[1] < set->spotLightCount)
            LoadLight(&set->pSpotLights[filled[1]++], ini, l);
        else if (k == GLT_Directional && filled[2] < set->directionalLightCount)
            LoadLight(&set->pDirectionalLights[filled[2]++], ini, l);
    }
    CloseLightFile();
    CalculateVolume(set);
}

// Frees no memory, since the records, lists and grid belong to the chunk's pool; it only drops the
// pointers. A null slot matches nothing.
void GameLightManager::RemoveLights(ChunkSlot* slot) {
    for (GameLightChunkData& set : lights) {
        if (!set.pChunkSlot || set.pChunkSlot != slot) continue;
        set.pChunkSlot = nullptr;
        set.pChunkName = nullptr;
        set.pLights = nullptr;
        set.pSpotLights = nullptr;
        set.pDirectionalLights = nullptr;
        set.pppLights = nullptr;
        set.lightCount = 0;
        set.spotLightCount = 0;
        set.directionalLightCount = 0;
        // A light hint stores this number with each chunk light. Raising it makes SetLights
        // discard hints that point into the old records, even if another chunk has since taken the
        // set.
        set.chunkID++;
    }
}

// Copies the list because the caller reuses its array for the next cell. Three lights take four
// pointers, the last one null to end the walk in SearchSet.
GameLight** GameLightManager::CreateLightList(GameLight** list, int n) {
    if (!pChunkPool) return nullptr;
    GameLight** out = (GameLight**)pChunkPool->Alloc((n + 1) * (int)sizeof(GameLight*), MEMPOOL_Align4);
    if (!out) return nullptr;
    for (int i = 0; i < n; i++) out[i] = list[i];
    out[n] = nullptr;
    return out;
}

// Needs vol.v2 filled in already. A size of 40 over 4 cells gives a vDelta of 10 and an inverse of
// 0.1, which SearchSet uses to turn an offset into a cell index without dividing.
void GameLightManager::CreateGrid(GameLightChunkData* set, int nx, int ny, int nz) {
    set->pppLights = pChunkPool ? (GameLight***)pChunkPool->Alloc(nx * ny * nz * (int)sizeof(GameLight**),
                                                                  MEMPOOL_Align4)
                                : nullptr;
    set->iCellsX = nx;
    set->iCellsY = ny;
    set->iCellsZ = nz;
    const QVVector3& size = set->vol.v2;
    set->vDelta = QVVector3(size.x / nx, size.y / ny, size.z / nz);
    // A flat volume has one cell across on that axis.
    set->vDeltaInv = QVVector3(set->vDelta.x > 0.0f ? 1.0f / set->vDelta.x : 0.0f,
                               set->vDelta.y > 0.0f ? 1.0f / set->vDelta.y : 0.0f,
                               set->vDelta.z > 0.0f ? 1.0f / set->vDelta.z : 0.0f);
}

// Bounds the point lights alone, each taken as a box of its radius, pos.w, around its position.
// Lights at x 0 with radius 10 and x 30 with radius 5 span -10 to 35, so the size is 45 and a cell
// is 11.25 wide. Spot and directional lights stay outside the volume and are tried everywhere.
void GameLightManager::CalculateVolume(GameLightChunkData* set) {
    set->pppLights = nullptr;
    set->vol.v1 = QVVector3(0.0f, 0.0f, 0.0f);
    set->vol.v2 = QVVector3(0.0f, 0.0f, 0.0f);
    if (set->lightCount == 0) return;
    QVVector3 lo, hi;
    for (int i = 0; i < set->lightCount; i++) {
        const GameLight& l = set->pLights[i];
        float r = l.pos.w;
        QVVector3 a(l.pos.x - r, l.pos.y - r, l.pos.z - r), b(l.pos.x + r, l.pos.y + r, l.pos.z + r);
        // The first light starts the bounds; starting from zero would stretch the volume to the
        // world origin.
        if (i == 0) {
            lo = a;
            hi = b;
            continue;
        }
        lo = QVVector3(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z));
        hi = QVVector3(std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z));
    }
    set->vol.v1 = lo;
    set->vol.v2 = hi - lo;
    // With so few lights SearchSet walks the whole array, which it also does when the pool had no
    // room for the grid.
    if (set->lightCount < 5) return;
    const int n = GAMELIGHT_GRID_CELLS;
    CreateGrid(set, n, n, n);
    if (!set->pppLights) return;
    GameLight* found[GAMELIGHT_MAX_POINT_LIGHTS];
    for (int z = 0; z < n; z++)
        for (int y = 0; y < n; y++)
            for (int x = 0; x < n; x++) {
                QVVector3 c0 = lo + QVVector3(x * set->vDelta.x, y * set->vDelta.y, z * set->vDelta.z);
                QVVector3 c1 = c0 + set->vDelta;
                int count = 0;
                for (int i = 0; i < set->lightCount && count < GAMELIGHT_MAX_POINT_LIGHTS; i++) {
                    GameLight* l = &set->pLights[i];
                    float r = l->pos.w;
                    // Compares the light's box with the cell's box, edges included, so a light is
                    // listed in each cell it may reach. The lists can hold more lights than light
                    // the cell, and CalcLightAny decides per position.
                    if (l->pos.x - r <= c1.x && l->pos.x + r >= c0.x && l->pos.y - r <= c1.y &&
                        l->pos.y + r >= c0.y && l->pos.z - r <= c1.z && l->pos.z + r >= c0.z)
                        found[count++] = l;
                }
                // SearchSet computes the same index, so both must change together: cell (1, 2, 3)
                // is 1 + 4 * (2 + 4 * 3) = 57.
                set->pppLights[x + n * (y + n * z)] = count ? CreateLightList(found, count) : nullptr;
            }
}

