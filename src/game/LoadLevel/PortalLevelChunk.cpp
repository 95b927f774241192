/*
 * Builds one level chunk from its level-list entry and its ".LV3" file, and takes it down again.
 * InitChunk and DeinitChunk are stage machines: a call does one stage's work and answers false
 * until the last stage is done, so the caller repeats them, and several stages hand over to the
 * engine's base class. The entry line found first feeds the terrain loader, and the portal
 * descriptor is registered with the scene before any terrain model is placed in a container.
 * Optimise is a further machine that builds a tree for each terrain model, one step per call.
 * Tear-down depends on order: props go before their descriptors, and models leave their containers
 * before they are deleted.
 */
#include "game/LoadLevel/PortalLevelChunk.h"

#include <cctype>
#include <cfloat>
#include <cstring>
#include <initializer_list>

#include "game/AI/PathMap.h"
#include "game/Effects/VISFXManager.h"
#include "game/LoadLevel/ChunkManager.h"
#include "game/QVPhysics/QVPhysics.h"
#include "platform/OS.h"
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "qv/core/Crc.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/file/QVArchive.h"
#include "qv/ini/QVIni.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVSceneManager.h"

namespace {

// Counts beyond these are not a chunk file's.
const int kMaxPortalEntries = 4096;
// Cap on the planes kept for one sector: with 300 plane lines the array gets 256 places and the
// lines left over once it is full are passed by.
const int kMaxPlanes = 256;

// A null on either side is no match, not even against another null, so callers can pass the result
// of GetString unchecked.
bool Same(const char* a, const char* b) { return a && b && Str_CompareIgnoreCase(a, b) == 0; }

// Hash of the lower-case name, so that lookups by nameCRC ignore case. The buffer has no
// terminator because the length is passed along; a name longer than the buffer is hashed by its
// leading part alone.
unsigned int LowerCrc(const char* name) {
    char lower[QVCHUNK_NAME_LENGTH * 2];
    int n = (int)strlen(name);
    if (n > (int)sizeof lower) n = (int)sizeof lower;
    for (int i = 0; i < n; i++) lower[i] = (char)tolower((unsigned char)name[i]);
    return Crc_Calculate(lower, n);
}

// A field name cut at its last '_' ("overlay_03" is an "overlay" line).
bool KeyIs(const QVIniLine* line, const char* key) {
    // For "overlay_03" the cut falls at index 7, which equals the length of "overlay". A name
    // whose last '_' is its first character is compared whole, as is one without any '_'.
    const char* f = line->GetFieldName();
    if (!f) return false;
    const char* cut = strrchr(f, '_');
    const int len = cut && cut != f ? (int)(cut - f) : (int)strlen(f);
    return len == (int)strlen(key) && strnicmp(f, key, len) == 0;
}

// The descriptor outlives the ini it is read from, which is closed straight after reading, so its
// strings have to be copies. A null stays null; the copy is given back through FreeName.
char* CopyName(const char* s) {
    if (!s) return nullptr;
    const int len = (int)strlen(s) + 1;
    char* c = (char*)QV_ALLOC(len);
    memcpy(c, s, (size_t)len);
    return c;
}

// Takes the pointer by reference so that it is null afterwards and a second call does nothing.
void FreeName(char*& s) {
    if (s) QVH_FREE(s, __FILE__, __LINE__);
    s = nullptr;
}

bool ModelOnDisc(const char* name) {
    return QVArchive_Exists(Str_Printf("%s%s", name, ".mdl"), nullptr) || QVModel_IsAvailable(name);
}

// Without a model or a bounding volume the result is the vector as its constructor left it.
QVVector3 ModelCentre(const QVModel* model) {
    QVVector3 c;
    if (const BoundingVolume* v = model ? QVModel_GetBoundingVolume(model, SOT_Mesh, -1) : nullptr) v->GetCentre(&c);
    return c;
}

}  // namespace

// The name plays no part. The sentinels' flags tell the three lists apart and are set once here:
// EmptyPropLists resets links and counts but leaves the flags alone.
QVLevelChunk* PortalLevelChunk::ChunkCreator(const char*) {
    PortalLevelChunk* c = QV_NEW PortalLevelChunk;
    c->staticPropArray.flags = 0;
    c->dynamicPropArray.flags = QVPF_TypeDynamic;
    c->globalPropArray.flags = QVPF_TypeGlobal;
    return c;
}

// The lists are circular, so a sentinel linked to itself is an empty list, and a sentinel's
// uniqueID holds the list's count (see ListCount). Props are unlinked here, not freed; DeinitChunk
// deletes them beforehand.
void PortalLevelChunk::EmptyPropLists() {
    for (QVProp* s : {&staticPropArray, &dynamicPropArray, &globalPropArray}) {
        s->pNext = s->pPrev = s;
        s->uniqueID = 0;
    }
    // The update lists have links of their own, so a prop can be in its type list and in an update
    // list at once.
    for (QVProp& u : updateList) u.pNextUpdated = u.pPrevUpdated = &u;
    currentUpdateList = 0;
}

// Drops the links without freeing anything. Where models may still be linked, FreeTerrainModels
// has to run first.
void PortalLevelChunk::EmptyTerrainLayers() {
    for (PortalTerrainModel& t : terrainModel) {
        t.pNext = &t;
        t.m_portalAwareEntity.Init(nullptr, nullptr);
    }
}

// Puts the chunk in its empty state and loads nothing. The path map pointer is cleared too, so it
// has to be set between this call and the terrain stage if viZone lines are to find their zones.
void PortalLevelChunk::Init(QVLevelChunkInit* init) {
    QVLevelChunk::Init(init);
    pDescriptors = nullptr;
    aboveWaterSortCount = belowWaterSortCount = 0;
    EmptyTerrainLayers();
    pPathMap = nullptr;
    pViZones = nullptr;
    numViZones = 0;
    pChunkParentLine = nullptr;
    EmptyPropLists();
    optimiseInitState = OIS_Begin;
    terrainOptimiseLayer = 0;
    pTerrainOptimiseModel = nullptr;
    ResetActivePoints();
    ppActor = nullptr;
    numBackgroundPhysicsActors = 0;
    m_portalSceneDescriptor = QVPortalSystemSceneDescriptor{};
}

void PortalLevelChunk::Deinit() {
    QVLevelChunk::Deinit();
    EmptyPropLists();
    // The array belongs to the chunk, but the zones it points to come from the path map and are
    // left alone.
    if (pViZones) QVH_FREE(pViZones, __FILE__, __LINE__);
    pViZones = nullptr;
    numViZones = 0;
}

// ---------------------------------------------------------------------------
// Staged set-up and tear-down

bool PortalLevelChunk::InitChunk() {
    // Stages run in the order begin, terrain, collision, water, user. In the last three the base
    // class does the loading and may need many calls, so the stage moves on when it answers true.
    switch (initStage) {
    case IS_Begin:
        EmptyTerrainLayers();
        EmptyPropLists();
        bHasBeenOptimised = false;
        // Bits 0 to 23 start enabled. Bit 31 is the disabled group, the bit that
        // EnableTerrainModel sets in a model's groupMask to switch it off.
        groupsEnabled = 0xFFFFFF;
        groupsDisabled = 0x80000000u;
        // Has to come before the terrain stage, which reads its lines from pChunkParentLine and
        // loads nothing when that is null.
        FindChunkLine();
        initStage = IS_Terrain;
        return false;
    case IS_Terrain:
        // The sectors are registered first, because each terrain model asks the scene for the
        // container at its centre as it is added.
        LoadPortalDescriptor();
        LoadTerrainModels();
        initStage = IS_Collision;
        return false;
    case IS_Collision:
        if (!QVLevelChunk::InitChunk()) return false;
        // Walks the collision manager's model list, so it waits until the base class has finished
        // the collision stage.
        CreateBackgroundActors();
        initStage = IS_Water;
        return false;
    case IS_Water:
        if (!QVLevelChunk::InitChunk()) return false;
        initStage = IS_User;
        return false;
    case IS_User: return QVLevelChunk::InitChunk();
    }
    return false;
}

// Makes a physics body for each collision model whose render model has local reference points. The
// first pass counts them and the second creates them: with five templates of which two qualify,
// ppActor gets two places. When none qualify, it stays null and the count stays 0.
void PortalLevelChunk::CreateBackgroundActors() {
    int count = 0;
    for (int pass = 0; pass < 2; pass++) {
        int made = 0;
        for (ColMdlTemplate* t = pColMan ? pColMan->pCollisionModels : nullptr; t; t = t->pNext) {
            char name[QVCOLLISION_NAME_LENGTH];
            QVCollision_DemangleName(t->name, name);
            if (!ModelOnDisc(name)) continue;  // a collision model without a model of its name
            if (pass == 0) {
                // The counting pass needs the model for this one test, so it is created in
                // temporary memory and destroyed at once.
                QVHeap::ActivateTempMemOverride();
                QVModel* model = QVModel_Create(name, nullptr, 0, nullptr);
                QVHeap::DeactivateTempMemOverride();
                if (model && QVPhysics_hasLocalRefPoints(model)) count++;
                if (model) QVModel_Destroy(model);
            } else if (made < count) {
                QVModel* model = QVModel_Create(name, nullptr, 0, nullptr);
                if (!model) continue;
                if (!QVPhysics_hasLocalRefPoints(model)) {
                    QVModel_Destroy(model);
                    continue;
                }
                QVPhysicsActor* actor = QVPhysics_CreateCompoundFromModel(model, true);
                if (actor) QVPhysicsActor_SetName(actor, t->name);
                // A body that could not be made still takes its place as a null, which is why
                // RemoveBackgroundActors tests each entry.
                ppActor[made++] = actor;
                // The body keeps its shapes and drops the model, which nothing
                // else holds: it goes now rather than outliving the level.
                QVModel_Destroy(model);
            }
        }
        if (pass == 0) {
            if (count == 0) return;
            ppActor = (QVPhysicsActor**)QV_ALLOC(sizeof(QVPhysicsActor*) * count);
            memset(ppActor, 0, sizeof(QVPhysicsActor*) * count);
        } else {
            numBackgroundPhysicsActors = made;
        }
    }
}

// Leaves a null array and a zero count, so running it again, or on a chunk without bodies, has no
// effect.
void PortalLevelChunk::RemoveBackgroundActors() {
    for (int i = 0; i < numBackgroundPhysicsActors; i++)
        if (ppActor[i]) QVPhysics_Remove(ppActor[i]);
    if (ppActor) QVH_FREE(ppActor, __FILE__, __LINE__);
    ppActor = nullptr;
    numBackgroundPhysicsActors = 0;
}

bool PortalLevelChunk::DeinitChunk() {
    // Stages run in the order begin, descriptors, static props, water, user, terrain, collision,
    // ini. Any other stage value is sent to the ini stage, whose answer from the base class ends
    // the tear-down.
    switch (deinitStage) {
    case DS_Begin:
        if (QVLevelChunk::DeinitChunk()) deinitStage = DS_Descriptors;
        return false;
    case DS_Descriptors:
        if (privateFlags & QVCHUNK_PROPS_CREATED) {
            // Every prop is released before the first one is deleted, so Release runs while all
            // the chunk's other props still exist. Merging the two sweeps would lose that.
            for (QVPropDescriptor* d = pDescriptors; d; d = d->pNext)
                for (QVProp* p = d->pInstances; p; p = p->pNextOfThisType) p->Release();
            for (QVPropDescriptor* d = pDescriptors; d;) {
                QVPropDescriptor* next = d->pNext;
                for (QVProp* p = d->pInstances; p;) {
                    // The next pointer lives in the prop, so it is read before the delete.
                    QVProp* n = p->pNextOfThisType;
                    p->Deinit();
                    delete p;
                    p = n;
                }
                // Cleared before the descriptor's Deinit, which would otherwise find pointers to
                // deleted props.
                d->pInstances = nullptr;
                d->Deinit();  // its memory goes with the chunk's heap
                d = next;
            }
            pDescriptors = nullptr;
        }
        // The sentinels may still link to the props just deleted, so the lists are reset before
        // anything walks them again.
        EmptyPropLists();
        deinitStage = DS_StaticProps;
        return false;
    case DS_StaticProps: deinitStage = DS_Water; return false;
    case DS_Water:
        if (QVLevelChunk::DeinitChunk()) deinitStage = DS_User;
        return false;
    case DS_User:
        if (!QVLevelChunk::DeinitChunk()) return false;
        // Runs once the user stage is finished; the descriptor leaves the scene before its arrays
        // are freed.
        UnLoadPortalDescriptor();
        deinitStage = DS_Terrain;
        return false;
    case DS_Terrain:
        // The flag is set by LoadTerrainModels when the chunk's entry named zones or models;
        // without it there is nothing to free.
        if (privateFlags & QVCHUNK_TERRAIN_ADDED) FreeTerrainModels();
        EmptyTerrainLayers();
        if (GameSceneManager* scene = GameSceneManager::Get()) scene->pOutsideWorldContainer->Clear();
        privateFlags &= ~QVCHUNK_TERRAIN_ADDED;
        deinitStage = DS_Collision;
        return false;
    case DS_Collision:
        RemoveBackgroundActors();
        if (QVLevelChunk::DeinitChunk()) deinitStage = DS_Ini;
        return false;
    case DS_Ini: return QVLevelChunk::DeinitChunk();
    default: deinitStage = DS_Ini; return false;
    }
}

// Destroys each layer's models and leaves the layers empty. The entity is a member of the model,
// so it must leave its container before the delete, or the container would keep a pointer into
// freed memory. The trees are torn down when the chunk is flagged as optimised.
void PortalLevelChunk::FreeTerrainModels() {
    for (PortalTerrainModel& layer : terrainModel) {
        for (PortalTerrainModel* t = layer.pNext; t != &layer;) {
            PortalTerrainModel* next = t->pNext;
            if (privateFlags & QVCHUNK_OPTIMISED) t->tree.Deinit();
            t->m_portalAwareEntity.RemoveFromCurrentContainer();
            if (t->pModel) QVModel_Destroy(t->pModel);
            delete t;
            t = next;
        }
        layer.pNext = &layer;
    }
}

// ---------------------------------------------------------------------------
// The level-list entry and the chunk file

QVIniLine* PortalLevelChunk::FindChunkLine() {
    // Finds the first line of the chunk's entry, which may be written in two ways: as a "chunk"
    // line under the matching "level" line, where the entry is its sub-lines, or as a section
    // bearing the chunk's name, where the entry is the lines after it. Despite its name,
    // pChunkParentLine marks the entry's first line, not the parent, and is null when neither form
    // is found.
    pChunkParentLine = nullptr;
    QVIni* ini = gQV ? gQV->pGlobalLevelIni : nullptr;
    if (!ini) return nullptr;
    const char* chunk = loadQ.loadingChunkName;
    for (QVIniLine* l = ini->GetFirstLine(); l;) {
        // Steps into the matching level; other levels are passed over by GetNextLine at the foot
        // of the loop.
        if (l->IsField("level") && Same(l->GetString(0), loadQ.loadingLevelName)) {
            l = ini->GetSubLine(l);
            continue;
        }
        if (l->IsField("chunk") && Same(l->GetString(0), chunk)) {
            pChunkParentLine = ini->GetSubLine(l);
            break;
        }
        if (!l->GetFieldName() && Same(l->GetSectionName(), chunk)) {
            pChunkParentLine = ini->GetNextLine(l);
            break;
        }
        l = ini->GetNextLine(l);
    }
    return pChunkParentLine;
}

// A chunk without a ".LV3" file is normal and leaves the descriptor empty.
void PortalLevelChunk::LoadPortalDescriptor() {
    m_portalSceneDescriptor = QVPortalSystemSceneDescriptor{};
    const char* chunk = loadQ.loadingChunkName;
    if (!chunk[0] || !QVArchive_Exists(Str_Printf("%s.LV3.bni", chunk), nullptr)) return;
    QVIni ini{};
    // Only the ini is opened in temporary memory. The override is off again before reading,
    // because the arrays and names allocated there have to last as long as the chunk.
    QVHeap::ActivateTempMemOverride();
    const int opened = ini.Init(Str_Printf("%s.LV3", chunk), 0, nullptr);
    QVHeap::DeactivateTempMemOverride();
    if (!opened) return;
    // The scene is given the address of this member, so UnLoadPortalDescriptor has to remove it
    // before freeing what it points to.
    if (ReadPortalDescriptor(&ini))
        if (GameSceneManager* scene = GameSceneManager::Get()) scene->AddSceneDescriptor(&m_portalSceneDescriptor);
    ini.Deinit();
}

// Reads the sub-lines of the "descriptor" line up to the next section. A count line sizes its
// array and must come before the blocks that fill it. With a portalCount of 2, a third portal
// block is reported as "beyond" and skipped; a block with no count ahead of it is reported as
// "before". Bad lines are reported and ignored, and the rest is still read.
bool PortalLevelChunk::ReadPortalDescriptor(QVIni* ini) {
    QVPortalSystemSceneDescriptor& d = m_portalSceneDescriptor;
    d = QVPortalSystemSceneDescriptor{};
    const char* chunk = loadQ.loadingChunkName[0] ? loadQ.loadingChunkName : "(none)";
    QVIniLine* top = ini->GotoLine("QVPortalSceneEntityData", nullptr);
    QVIniLine* desc = top ? ini->GetSubLine(top) : nullptr;
    if (!desc || !desc->IsField("descriptor")) return false;
    int portalsDeclared = 0, sectorsDeclared = 0;
    for (QVIniLine* l = ini->GetSubLine(desc); l && !l->GetSectionName(); l = ini->GetNextLine(l)) {
        if (l->IsField("portalCount") || l->IsField("sectorCount")) {
            const bool portals = l->IsField("portalCount");
            int n = 0;
            // An array that exists means its count was already taken. A count of 0 allocates
            // nothing, so a later count line is still accepted.
            if ((portals ? d.pPortals != nullptr : d.pSectors != nullptr) || !l->AsInt(0, &n) || n < 0 ||
                n > kMaxPortalEntries) {
                OSReport("PortalLevelChunk: %s.LV3: line %s: a second count or a count outside 0 to %d; ignored\n",
                         chunk, l->GetFieldName(), kMaxPortalEntries);
                continue;
            }
            if (n == 0) continue;
            if (portals) {
                d.pPortals = (QVPortalSystemPortalDescriptor*)QV_ALLOC(sizeof(QVPortalSystemPortalDescriptor) * n);
                // The zeroes matter: the null names let the first name line win below, and let the
                // unload pass over names that were not given.
                memset((void*)d.pPortals, 0, sizeof(QVPortalSystemPortalDescriptor) * n);
                portalsDeclared = n;
            } else {
                d.pSectors = (QVPortalSystemSectorDescriptor*)QV_ALLOC(sizeof(QVPortalSystemSectorDescriptor) * n);
                memset((void*)d.pSectors, 0, sizeof(QVPortalSystemSectorDescriptor) * n);
                sectorsDeclared = n;
            }
        } else if (l->IsField("ppSectors")) {
            if (d.sectorCount >= sectorsDeclared) {
                OSReport("PortalLevelChunk: %s.LV3: a sector block %s its count (%d); ignored\n", chunk,
                         d.pSectors ? "beyond" : "before", sectorsDeclared);
                continue;
            }
            QVPortalSystemSectorDescriptor& s = d.pSectors[d.sectorCount];
            int planes = 0;
            // A first walk counts the plane lines so that the array can be allocated in one piece;
            // the second walk fills it.
            for (QVIniLine* p = ini->GetSubLine(l); p; p = ini->GetNextLine(p))
                if (p->IsField("pPlanes")) planes++;
            if (planes > kMaxPlanes) planes = kMaxPlanes;
            s.pPlanes = planes ? (QVVector4*)QV_ALLOC(sizeof(QVVector4) * planes) : nullptr;
            s.maxPortalCount = 100;
            for (QVIniLine* p = ini->GetSubLine(l); p; p = ini->GetNextLine(p)) {
                if (p->IsField("pPlanes") && s.planeCount < planes) {
                    // Read into a local first: a plane short of a number does not advance
                    // planeCount, and the next good one takes its place.
                    QVVector4 v;
                    if (p->AsFloat(0, &v.x) && p->AsFloat(1, &v.y) && p->AsFloat(2, &v.z) && p->AsFloat(3, &v.w))
                        s.pPlanes[s.planeCount++] = v;
                    else
                        OSReport("PortalLevelChunk: %s.LV3: a plane without four numbers; ignored\n", chunk);
                } else if (p->IsField("pName") && !s.pName) {
                    // A sector's name is the second value on its line, while the portal names
                    // below are the first.
                    s.pName = CopyName(p->GetString(1));
                }
            }
            d.sectorCount++;
        } else if (l->IsField("ppPortals")) {
            if (d.portalCount >= portalsDeclared) {
                OSReport("PortalLevelChunk: %s.LV3: a portal block %s its count (%d); ignored\n", chunk,
                         d.pPortals ? "beyond" : "before", portalsDeclared);
                continue;
            }
            QVPortalSystemPortalDescriptor& p = d.pPortals[d.portalCount];
            // Stands when the block has no orientation line or a bad one.
            p.orientation = Matrix::identity;
            for (QVIniLine* s = ini->GetSubLine(l); s; s = ini->GetNextLine(s)) {
                if (s->IsField("pName") && !p.pName) {
                    p.pName = CopyName(s->GetString(0));
                } else if (s->IsField("orientation")) {
                    Matrix m;
                    bool ok = true;
                    // Numbers fill the matrix row by row: number 6 goes to m[1][2]. The local
                    // matrix keeps a line that breaks off early from leaving a half-written
                    // orientation.
                    for (int i = 0; i < 16 && ok; i++) ok = s->AsFloat(i, &m.m[i / 4][i % 4]);
                    if (ok)
                        p.orientation = m;
                    else
                        OSReport("PortalLevelChunk: %s.LV3: an orientation without 16 numbers; ignored\n", chunk);
                } else if (s->IsField("pSectorName0") && !p.pSectorName0) {
                    p.pSectorName0 = CopyName(s->GetString(0));
                } else if (s->IsField("pSectorName1") && !p.pSectorName1) {
                    p.pSectorName1 = CopyName(s->GetString(0));
                }
            }
            d.portalCount++;
        }
    }
    // An array is enough for true, even if no block filled it, so that the descriptor gets
    // registered and is later unloaded.
    return d.pSectors || d.pPortals;
}

// Mirrors the test that decided on registering: no arrays, nothing to undo. The reset at the end
// makes a second call return at once.
void PortalLevelChunk::UnLoadPortalDescriptor() {
    QVPortalSystemSceneDescriptor& d = m_portalSceneDescriptor;
    if (!d.pSectors && !d.pPortals) return;
    if (GameSceneManager* scene = GameSceneManager::Get()) scene->RemoveSceneDescriptor(&d);
    for (int i = 0; i < d.sectorCount; i++) {
        FreeName(d.pSectors[i].pName);
        if (d.pSectors[i].pPlanes) QVH_FREE(d.pSectors[i].pPlanes, __FILE__, __LINE__);
    }
    for (int i = 0; i < d.portalCount; i++) {
        FreeName(d.pPortals[i].pName);
        FreeName(d.pPortals[i].pSectorName0);
        FreeName(d.pPortals[i].pSectorName1);
    }
    if (d.pSectors) QVH_FREE(d.pSectors, __FILE__, __LINE__);
    if (d.pPortals) QVH_FREE(d.pPortals, __FILE__, __LINE__);
    d = QVPortalSystemSceneDescriptor{};
}

// ---------------------------------------------------------------------------
// Terrain

bool PortalLevelChunk::LoadTerrainModels() {
    // Loads the models named in the chunk's entry, in two walks: one to size the zone array, one
    // to load. A missing level list or entry counts as a chunk without terrain, not as a failure.
    QVIni* ini = gQV ? gQV->pGlobalLevelIni : nullptr;
    if (!ini || !pChunkParentLine) return true;
    int zones = 0, models = 0;
    for (QVIniLine* l = pChunkParentLine; l && !l->GetSectionName(); l = ini->GetNextLine(l)) {
        if (KeyIs(l, "viZone")) zones++;
        if (KeyIs(l, "overlay") || KeyIs(l, "envDome")) models++;
    }
    numViZones = 0;
    // One place per viZone line is an upper bound. A zone the path map does not know is skipped,
    // so three lines with one unknown name give numViZones 2.
    if (zones > 0) pViZones = (ViZoneData**)QV_ALLOC(sizeof(ViZoneData*) * zones);
    const char* chunk = loadQ.loadingChunkName;
    for (QVIniLine* l = pChunkParentLine; l && !l->GetSectionName(); l = ini->GetNextLine(l)) {
        const char* name = l->GetString(0);
        if (!name) continue;
        if (KeyIs(l, "viZone")) {
            ViZoneData* zone = pPathMap ? pPathMap->GetViZone(name) : nullptr;
            if (!zone) continue;
            pViZones[numViZones++] = zone;
            // Overlays that come with a zone go to layer 0; an overlay line names its own layer.
            for (int i = 0; i < zone->numOverlays; i++)
                if (zone->pOverlays[i] && ModelOnDisc(zone->pOverlays[i])) AddTerrainModel(zone->pOverlays[i], 0);
        } else if (KeyIs(l, "overlay")) {
            int layer = 0;
            const char* second = l->GetString(1);
            // "alpha" gives layer 6 and a number from 0 to 5 gives that layer. A missing value, or
            // a number such as 7, is reported and the overlay skipped, so the environment layer
            // cannot be reached from here.
            if (second && Str_CompareIgnoreCase(second, "alpha") == 0) {
                layer = PORTALCHUNK_ALPHA_LAYER;
            } else if (!l->AsInt(1, &layer) || layer < 0 || layer >= PORTALCHUNK_OVERLAY_LAYERS) {
                OSReport("PortalLevelChunk: chunk %s: overlay %s: layer %s is not 0 to 5 or \"alpha\"; ignored\n",
                         chunk, name, second ? second : "(none)");
                continue;
            }
            if (ModelOnDisc(name)) AddTerrainModel(name, layer);
        } else if (KeyIs(l, "envDome")) {
            if (ModelOnDisc(name)) AddEnvironmentModel(name);
        }
    }
    // Set even when no named model was found on disc; freeing empty layers does no harm.
    if (zones || models) privateFlags |= QVCHUNK_TERRAIN_ADDED;
    return true;
}

// Wraps a loaded model, which the layer owns from here on and FreeTerrainModels destroys. New
// models go in behind the sentinel, so a layer lists its models in reverse order of loading. The
// entity goes to the container at the model's centre, or to the outside-world container when no
// sector is found there.
static PortalTerrainModel* NewTerrainModel(PortalLevelChunk* c, QVModel* model, const char* name, int layer) {
    PortalTerrainModel* t = QV_NEW PortalTerrainModel;
    t->pModel = model;
    t->m_portalAwareEntity.Init(model, nullptr);
    t->pNext = c->terrainModel[layer].pNext;
    c->terrainModel[layer].pNext = t;
    t->pNextDraw = nullptr;
    t->nameCRC = LowerCrc(name);
    // Group bit 0 lies within the groups InitChunk enables, so a new model starts switched on.
    t->groupMask = 1;
    t->drawDist = c->maxTerrainDrawDist;
    t->pViZone = c->pPathMap ? c->pPathMap->FindViZoneByOverlay(name) : nullptr;
    if (GameSceneManager* scene = GameSceneManager::Get()) {
        EntityContainer* at = scene->FindContainer(ModelCentre(model));
        (at ? at : scene->pOutsideWorldContainer)->AddEntity(&t->m_portalAwareEntity);
    }
    return t;
}

// The environment layer takes only environment models (AddEnvironmentModel).
void PortalLevelChunk::AddTerrainModel(const char* name, int layer) {
    if (!name || layer < 0 || layer >= PORTALCHUNK_ENV_LAYER) return;
    QVModel* model = QVModel_Create(name, nullptr, 1, nullptr);
    if (!model) return;
    QVModel_EnableScissoring(model, true);
    NewTerrainModel(this, model, name, layer);
}

// Environment models get no scissoring. They sit in the last layer, which EnableTerrainModel and
// GetDistanceFromPoint leave out, so a sky dome cannot be switched off by name or affect the
// chunk's distance.
void PortalLevelChunk::AddEnvironmentModel(const char* name) {
    if (!name) return;
    QVModel* model = QVModel_Create(name, nullptr, 2, nullptr);
    if (!model) return;
    NewTerrainModel(this, model, name, PORTALCHUNK_ENV_LAYER);
}

void PortalLevelChunk::EnableTerrainModel(const char* name, bool enable) {
    if (!name) return;
    const unsigned int crc = LowerCrc(name);
    for (int layer = 0; layer < PORTALCHUNK_ENV_LAYER; layer++)
        for (PortalTerrainModel* t = terrainModel[layer].pNext; t != &terrainModel[layer]; t = t->pNext)
            if (t->nameCRC == crc) {
                // Only bit 31 changes, so the other groups survive: a mask of 1 becomes 0x80000001
                // when disabled and 1 again when enabled.
                t->groupMask = enable ? t->groupMask & ~0x80000000u : t->groupMask | 0x80000000u;
                // Stops at the first match, lowest layer first; a model of the same name further
                // on keeps its state.
                return;
            }
}

// The result is squared and measured to the nearest model's centre, not its surface: a centre
// offset by (3, 4, 0) gives 25. A chunk without terrain models answers FLT_MAX, so it loses any
// search for the nearest.
float PortalLevelChunk::GetDistanceFromPoint(const QVVector3& p) {
    float best = FLT_MAX;
    for (int layer = 0; layer < PORTALCHUNK_ENV_LAYER; layer++)
        for (PortalTerrainModel* t = terrainModel[layer].pNext; t != &terrainModel[layer]; t = t->pNext) {
            const float d = (ModelCentre(t->pModel) - p).MagSquared();
            if (d < best) best = d;
        }
    return best;
}

// The zone is not consulted: the fog comes from the effects manager, and without one, or with its
// fog off, fog is disabled.
void PortalLevelChunk::SetupFog(ViZoneData*) {
    VISFXManager* fx = VISFXManager::Get();
    if (fx && fx->fogEnabled) {
        QVMaterial_SetFogPlanes(fx->actualFog.nearPlane, fx->actualFog.farPlane);
        QVMaterial_SetFogColor(fx->actualFog.colour);
        QVMaterial_EnableFog(true);
    } else {
        QVMaterial_EnableFog(false);
    }
}

bool PortalLevelChunk::Optimise() {
    // Terrain and build states alternate, one model at a time, until the layers are used up. Init
    // sets the begin state; the states not handled here answer false and make no progress.
    switch (optimiseInitState) {
    case OIS_Begin:
        terrainOptimiseLayer = 0;
        pTerrainOptimiseModel = terrainModel[0].pNext;
        optimiseInitState = OIS_Terrain;
        return false;
    case OIS_Terrain:
        // Reaching the sentinel means the layer is finished, so an empty layer costs one call.
        if (pTerrainOptimiseModel != &terrainModel[terrainOptimiseLayer]) {
            pTerrainOptimiseModel->tree.Reset();
            pTerrainOptimiseModel->tree.Init(pTerrainOptimiseModel->pModel, pTerrainOptimiseModel->drawDist);
            optimiseInitState = OIS_TerrainBuild;
        } else if (++terrainOptimiseLayer < PORTALCHUNK_TERRAIN_LAYERS) {
            pTerrainOptimiseModel = terrainModel[terrainOptimiseLayer].pNext;
        } else {
            optimiseInitState = OIS_LanguagePackages;
        }
        return false;
    case OIS_TerrainBuild:
        pTerrainOptimiseModel->tree.Update();
        // The build is spread over calls; the walk moves to the next model once the tree reports
        // ready.
        if (pTerrainOptimiseModel->tree.treeState != TS_Ready) return false;
        pTerrainOptimiseModel = pTerrainOptimiseModel->pNext;
        optimiseInitState = OIS_Terrain;
        return false;
    case OIS_LanguagePackages: {
        ChunkManager* cm = ChunkManager::Get();
        ChunkSlot* slot = cm ? cm->GetChunkSlot(this) : nullptr;
        // Holds the chunk in this state until its slot's load is complete. A chunk that has no
        // slot does not wait.
        if (slot && !slot->LoadSK2()) return false;
        bHasBeenOptimised = true;
        return true;
    }
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// Descriptors

void PortalLevelChunk::AddDescriptor(QVPropDescriptor* d) {
    // Links through the descriptor's own pNext, so a descriptor can be in one such list at a time.
    // From here DeinitChunk takes care of it and its instances.
    d->pNext = pDescriptors;
    pDescriptors = d;
}

// Ignores case. Descriptors are added at the head, so of two with the same name the later one is
// found.
QVPropDescriptor* PortalLevelChunk::FindDescriptor(const char* name) {
    for (QVPropDescriptor* d = pDescriptors; d; d = d->pNext)
        if (Same(d->pName, name)) return d;
    return nullptr;
}
