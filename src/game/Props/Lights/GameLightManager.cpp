/*
 * Chooses up to four lights for each object about to be drawn and loads them into the view.
 * LightBegin remembers the model and its colour and calls SetLights, which starts from the
 * object's hint, searches the chunk sets when the hint asks for it, adds the dynamic lights and
 * writes the result to the view and back to the hint. LightEnd then restores the colour and the
 * sun. The selection and the current model are shared statics, also read by the map code, so one
 * object is lit at a time and each LightBegin should be ended before the next. InitModule has to
 * run first, and SceneBegin picks the terrain's lights separately.
 */
#include "game/Props/Lights/GameLightManager.h"

#include <cstring>

#include "game/AI/PathMap.h"
#include "game/GameInfo/WorldInfo.h"
#include "gameplay/Tools.h"
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/math/Matrix.h"
#include "qv/render/OmniLight.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVView.h"
#include "qv/scene/QVProp.h"
#include "qv/system/Display.h"

GameLightChunkData GameLightManager::lights[GAMELIGHT_CHUNK_SETS];
ChunkSlot* GameLightManager::pChunkSlot = nullptr;
MemPool* GameLightManager::pChunkPool = nullptr;
// Points into the stack of dynamicBlock at the first light in use; the lights from here to the
// closing null are the active ones.
GameLight** GameLightManager::dynamicList = nullptr;
GameLight* GameLightManager::pLight[4];
float GameLightManager::brightness[4];
QVVector3 GameLightManager::direction[4];
// Index of the chunk set a selected light came from, or -1 for a dynamic light or an empty place.
int GameLightManager::chunkSlot[4];
QVVector4 GameLightManager::directionalColor(0.0f, 0.0f, 0.0f, 1.0f);
QVVector3 GameLightManager::directionalDir;
QVVector4 GameLightManager::ambientColor(0.0f, 0.0f, 0.0f, 1.0f);
// Raised by SetLights once the view holds an object's lights, and lowered by ResetLights, which
// does nothing while it is down.
bool GameLightManager::bResetLights = false;
OmniLight* GameLightManager::pTerrainOmnis[GAMELIGHT_TERRAIN_LIGHTS];
int GameLightManager::terrainOmniCount = 0;
QVIni GameLightManager::lightFile;
bool GameLightManager::bLightFilePreloaded = false;
QVVector4 GameLightManager::oldModelColor;
QVModel* GameLightManager::pModelCur = nullptr;

namespace {

// The dynamic lights and, behind them, their stack: a null, the 32 lights and
// a null. The entries below dynamicList are free.
struct DynamicBlock {
    GameLight lights[GAMELIGHT_DYNAMIC_LIGHTS];
    // The two nulls are stops: AddDynamicLight meets the first when no light is free, and walks
    // over the active lights end at the last.
    GameLight* stack[GAMELIGHT_DYNAMIC_LIGHTS + 2];
};
DynamicBlock* dynamicBlock = nullptr;

const QVVector4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const QVVector4 kBlack(0.0f, 0.0f, 0.0f, 0.0f);

// The weights add up to 1, so white has a luminance of 1.
float Luminance(const QVVector4& c) { return 0.299f * c.x + 0.587f * c.y + 0.114f * c.z; }

void SetViewLight(int i, const QVVector3& dir, const QVVector4& colour) {
    QVView_SetLightDirection(i, dir);
    QVView_SetLightColor(i, colour);
}

void ClearViewLightsAndSetSun() {
    for (int i = 0; i < 3; i++) QVView_SetLightColor(i, kBlack);
    SetViewLight(3, GameLightManager::directionalDir, GameLightManager::directionalColor);
}

// The kept lights fill the omnis from the front, so the first terrainOmniCount are the ones in
// use; the others stay disabled.
void EnableTerrainOmnis(bool on) {
    for (int i = 0; i < GameLightManager::terrainOmniCount; i++)
        if (GameLightManager::pTerrainOmnis[i]) GameLightManager::pTerrainOmnis[i]->Enable(on);
}

void ClearSelection() {
    for (int i = 0; i < 4; i++) {
        GameLightManager::pLight[i] = nullptr;
        GameLightManager::brightness[i] = 0.0f;
        GameLightManager::direction[i] = QVVector3(0.0f, 0.0f, 0.0f);
        GameLightManager::chunkSlot[i] = -1;
    }
}

// Brightest first: an empty slot never wins, ties keep the earlier.
void SortSelection() {
    using M = GameLightManager;
    // The four arrays describe the same places and have to be swapped together.
    for (int i = 0; i < 3; i++) {
        int best = i;
        for (int j = i + 1; j < 4; j++)
            if (M::pLight[j] && (!M::pLight[best] || M::brightness[j] > M::brightness[best])) best = j;
        if (best == i) continue;
        std::swap(M::pLight[i], M::pLight[best]);
        std::swap(M::brightness[i], M::brightness[best]);
        std::swap(M::direction[i], M::direction[best]);
        std::swap(M::chunkSlot[i], M::chunkSlot[best]);
    }
}

// The brightness of the last place goes in as the least to beat. ProcessLight overwrites that
// place without comparing, so this threshold is what keeps a fainter light out.
void TryLight(GameLight* l, const QVVector3& pos, int set) {
    if (GameLightManager::IsLightUsed(l)) return;
    float b;
    QVVector3 d;
    if (l->CalcLightAny(pos, GameLightManager::brightness[3], &b, &d)) GameLightManager::ProcessLight(l, b, d, set);
}

// Tries one set's lights at a position. The volume test spares the point lights when none can
// reach it.
void SearchSet(int s, const QVVector3& pos) {
    GameLightChunkData& set = GameLightManager::lights[s];
    const QVVector3& c = set.vol.v1;
    const QVVector3& size = set.vol.v2;
    bool inside = pos.x >= c.x && pos.y >= c.y && pos.z >= c.z && pos.x <= c.x + size.x && pos.y <= c.y + size.y &&
                  pos.z <= c.z + size.z;
    if (inside) {
        if (set.pppLights) {
            // A position on the far face falls into the last cell.
            int ix = std::min((int)((pos.x - c.x) * set.vDeltaInv.x), set.iCellsX - 1);
            int iy = std::min((int)((pos.y - c.y) * set.vDeltaInv.y), set.iCellsY - 1);
            int iz = std::min((int)((pos.z - c.z) * set.vDeltaInv.z), set.iCellsZ - 1);
            GameLight** cell = set.pppLights[ix + set.iCellsX * (iy + set.iCellsY * iz)];
            for (; cell && *cell; cell++) TryLight(*cell, pos, s);
        } else {
            for (int i = 0; i < set.lightCount; i++) TryLight(&set.pLights[i], pos, s);
        }
    }
    // These are in neither the volume nor the grid, so they are tried for positions outside the
    // volume too.
    for (int i = 0; i < set.spotLightCount; i++) TryLight(&set.pSpotLights[i], pos, s);
    for (int i = 0; i < set.directionalLightCount; i++) TryLight(&set.pDirectionalLights[i], pos, s);
}

// Losing a light leaves a place that a chunk light might fill, so the hint is also marked for a
// full search.
void DropHintLight(GameLightHint* hint, int i) {
    hint->pLight[i] = nullptr;
    hint->brightness[i] = 0.0f;
    hint->bResample = true;
}

}  // namespace

void GameLightManager::InitModule() {
    // A null pLines means that no light file is open, so the record has to be zeroed before
    // anything tests it.
    memset(&lightFile, 0, sizeof lightFile);
    bLightFilePreloaded = false;
    dynamicBlock = (DynamicBlock*)QVH_ALLOC((int)sizeof(DynamicBlock), __FILE__, __LINE__);
    if (dynamicBlock) {
        dynamicBlock->stack[0] = nullptr;
        for (int i = 0; i < GAMELIGHT_DYNAMIC_LIGHTS; i++) {
            dynamicBlock->lights[i].Init();
            dynamicBlock->stack[i + 1] = &dynamicBlock->lights[i];
        }
        dynamicBlock->stack[GAMELIGHT_DYNAMIC_LIGHTS + 1] = nullptr;
        // Starting at the closing null means that no light is in use. If the block could not be
        // allocated, dynamicList stays null and AddDynamicLight returns null.
        dynamicList = &dynamicBlock->stack[GAMELIGHT_DYNAMIC_LIGHTS + 1];
    }
    for (GameLightChunkData& set : lights) set = GameLightChunkData{};
    for (OmniLight*& o : pTerrainOmnis) {
        o = OmniLight_Create();
        if (!o) continue;
        o->Enable(false);
        o->SetRadius(1e9f);
    }
    terrainOmniCount = 0;
    ClearSelection();
    CreateMapResources();
}

// Pointers handed out by AddDynamicLight die with the block, so their holders must let go of them
// before this runs.
void GameLightManager::DeinitModule() {
    if (dynamicBlock) QVH_FREE(dynamicBlock, __FILE__, __LINE__);
    dynamicBlock = nullptr;
    dynamicList = nullptr;
    for (OmniLight*& o : pTerrainOmnis) {
        if (o) OmniLight_Destroy(o);
        o = nullptr;
    }
    terrainOmniCount = 0;
    if (lightFile.pLines) lightFile.Deinit();
    memset(&lightFile, 0, sizeof lightFile);
    bLightFilePreloaded = false;
    DestroyMapResources();
}

// Takes the free light just below dynamicList by moving the pointer down one; the first call after
// InitModule returns the last of the 32. Returns null when all are in use. Init clears what the
// previous user left in the record.
GameLight* GameLightManager::AddDynamicLight() {
    if (!dynamicList || !dynamicList[-1]) return nullptr;
    dynamicList--;
    GameLight* l = *dynamicList;
    l->Init();
    l->bDynamic = true;
    l->bEnabled = true;
    return l;
}

// Swaps the light into the first active place and moves dynamicList past it, which keeps the
// active lights together and makes this light the next to be handed out. The order of the active
// lights may change. A light already removed is not found again, so a second call does not free it
// twice.
void GameLightManager::RemoveDynamicLight(GameLight* light) {
    if (!light) return;
    light->bEnabled = false;
    if (!dynamicList) return;
    for (GameLight** p = dynamicList; *p; p++) {
        if (*p != light) continue;
        std::swap(*p, *dynamicList);
        dynamicList++;
        return;
    }
}

// A null argument would match an empty place, so callers pass real lights.
bool GameLightManager::IsLightUsed(GameLight* light) {
    for (GameLight* l : pLight)
        if (l == light) return true;
    return false;
}

// Inserts into a selection that must already be sorted, and drops the last place. With 0.9, 0.6,
// 0.4 and 0.2 held, a light of 0.5 goes to place 2, 0.4 moves to place 3 and 0.2 is lost. Equal
// brightness stays behind the light already there.
void GameLightManager::ProcessLight(GameLight* light, float b, QVVector3& dir, int chunk) {
    int at = 3;
    for (int j = 2; j >= 0 && b > brightness[j]; j--) at = j;
    for (int j = 3; j > at; j--) {
        pLight[j] = pLight[j - 1];
        brightness[j] = brightness[j - 1];
        direction[j] = direction[j - 1];
        chunkSlot[j] = chunkSlot[j - 1];
    }
    pLight[at] = light;
    brightness[at] = b;
    direction[at] = dir;
    chunkSlot[at] = chunk;
}

// Works in three stages: check the lights remembered in the hint, build the selection, then load
// the view. The chunk sets are searched only without a hint or when the hint asks for a resample;
// dynamic lights are tried on each call because they can move or change.
void GameLightManager::SetLights(const QVVector3& pos, QVVector4 colour, Cell* cell, GameLightHint* hint,
                                 bool backlight) {
    ClearSelection();
    bool resort = false;
    if (hint) {
        for (int i = 0; i < 4; i++) {
            GameLight* l = hint->pLight[i];
            if (!l) continue;
            int s = hint->chunkSlot[i];
            if (s >= 0) {
                // The set's generation is checked before the record is read:
                // a removed set's records are gone with its chunk.
                if (s >= GAMELIGHT_CHUNK_SETS || !lights[s].pChunkSlot || lights[s].chunkID != hint->chunkID[i] ||
                    !l->bEnabled)
                    DropHintLight(hint, i);
                continue;
            }
            float b;
            QVVector3 d;
            // Dynamic lights are measured afresh, while chunk lights keep their remembered
            // brightness. A dynamic light that no longer reaches the position is dropped.
            if (l->bEnabled && l->GameLight::CalcLight(pos, 0.0f, &b, &d))
                hint->brightness[i] = b;
            else
                DropHintLight(hint, i);
            resort = true;
        }
    }
    if (hint && !hint->bResample) {
        for (int i = 0; i < 4; i++) {
            GameLight* l = hint->pLight[i];
            if (!l) continue;
            pLight[i] = l;
            chunkSlot[i] = hint->chunkSlot[i];
            brightness[i] = hint->brightness[i];
            if (l->type == GLT_Directional) {
                const QVVector3& d = static_cast<GameDirectionalLight*>(l)->dir;
                direction[i] = QVVector3(d.x, d.y, d.z);
            } else if (l->type == GLT_Spot) {
                // A spot light's brightness depends on where the object stands in its cone, so it
                // is measured again here. Out of the beam it keeps its place with zero brightness.
                float b;
                QVVector3 d;
                if (static_cast<GameSpotLight*>(l)->CalcLight(pos, 0.0f, &b, &d)) {
                    brightness[i] = b;
                    direction[i] = d;
                } else {
                    brightness[i] = 0.0f;
                }
            } else {
                // The direction runs from the light to the object, and is worked out again because
                // the object may have moved.
                direction[i] = QVMath_Normalize(pos - l->pos);
            }
        }
        // A refreshed dynamic light may have passed its neighbours, and ProcessLight below relies
        // on the order.
        if (resort) SortSelection();
    } else {
        if (hint) {
            hint->bShadowDirty = true;
            for (int i = 0; i < 4; i++) {
                GameLight* l = hint->pLight[i];
                float b;
                QVVector3 d;
                // The remembered lights go in first, so brightness[3] is already a useful
                // threshold for the search, and IsLightUsed keeps them from being entered twice.
                if (!l || !l->CalcLightAny(pos, 0.0f, &b, &d)) continue;
                pLight[i] = l;
                brightness[i] = b;
                direction[i] = d;
                chunkSlot[i] = hint->chunkSlot[i];
            }
            SortSelection();
        }
        // A cell whose vis zone names its chunk is lit by that chunk's set alone.
        const ChunkInfo* zoneChunk = cell && cell->pViZone ? cell->pViZone->pChunkInfo : nullptr;
        const char* chunk = zoneChunk ? zoneChunk->pName : nullptr;
        for (int s = 0; s < GAMELIGHT_CHUNK_SETS; s++) {
            const char* name = lights[s].pChunkName;
            // Without a chunk name from the cell, all occupied sets are searched; with one, the
            // first set of that name ends the loop.
            if (!lights[s].pChunkSlot || (chunk && !(name && Str_CompareIgnoreCase(name, chunk) == 0))) continue;
            SearchSet(s, pos);
            if (chunk) break;
        }
    }
    if (dynamicList)
        for (GameLight** p = dynamicList; *p; p++) {
            GameLight* l = *p;
            float b;
            QVVector3 d;
            // The set index -1 tells later calls that this light has no chunk generation to check.
            if (!IsLightUsed(l) && l->GameLight::CalcLight(pos, brightness[3], &b, &d)) ProcessLight(l, b, d, -1);
        }
    if (hint) {
        // Clearing the flag lets the next call reuse this selection until a light is dropped or
        // something else sets it.
        hint->bResample = false;
        for (int i = 0; i < 4; i++) {
            hint->pLight[i] = pLight[i];
            hint->brightness[i] = brightness[i];
            hint->chunkSlot[i] = (signed char)chunkSlot[i];
            hint->chunkID[i] = chunkSlot[i] >= 0 ? lights[chunkSlot[i]].chunkID : 0;
        }
    }
    // The share of sunlight left over. Static lights use it up and dynamic ones do not, so a
    // passing flash leaves the sun as it was. A white static light of brightness 0.2 takes 0.75 *
    // 0.2 = 0.15 and leaves 0.85.
    float sun = 1.0f;
    for (int i = 0; i < 4; i++) {
        if (!pLight[i]) {
            QVView_SetLightColor(i, kBlack);
            continue;
        }
        const QVVector4& c = pLight[i]->color;
        SetViewLight(i, direction[i], c * (brightness[i] * 0.75f));
        if (!pLight[i]->bDynamic) sun -= 0.75f * brightness[i] * Luminance(c);
    }
    if (sun < 0.0f) sun = 0.0f;
    float lum = Luminance(colour);
    // Fill light for dark models that static lights barely reach. It overwrites view lights 1 and
    // 2, so it must come after the loop that loads the selection.
    if (backlight && lum < 0.435f && sun > 0.7f) {
        const Matrix* cam = QVView_GetCameraMatrix();
        QVVector3 X(cam->m[0][0], cam->m[0][1], cam->m[0][2]);
        QVVector3 Y(cam->m[1][0], cam->m[1][1], cam->m[1][2]);
        QVVector3 Z(cam->m[2][0], cam->m[2][1], cam->m[2][2]);
        // Fades in from both limits. A black model with sun at 0.85 gives 1 * (0.15 / 0.3) = 0.5,
        // so s is 0.1875.
        float k = std::min(1.0f, ((0.435f - lum) / 0.435f) * ((sun - 0.7f) / 0.3f));
        float s = 0.375f * k;
        // Dividing by the largest channel keeps the model's hue but not its darkness: (0.2, 0.1,
        // 0) becomes (1, 0.5, 0) times s. A black model has no hue, and the test avoids dividing
        // by zero.
        float top = std::max(colour.x, std::max(colour.y, colour.z));
        QVVector4 tint = top > 0.0f ? QVVector4(colour.x / top * s, colour.y / top * s, colour.z / top * s, 1.0f)
                                    : QVVector4(0.0f, 0.0f, 0.0f, 1.0f);
        SetViewLight(2, (X + Y) * 0.5f, tint);
        SetViewLight(1, (-X - Y - Z * 0.5f) * 0.4f, QVVector4(s, s, s, 1.0f));
    }
    // LightEnd does not put the ambient colour back; that waits for ResetLights.
    QVView_SetAmbientColor(kBlack);
    if (!pLight[3]) SetViewLight(3, directionalDir, directionalColor * sun);
    bResetLights = true;
}

// The hint is required here, unlike in the model version, and is read without a test after
// SetLights.
void GameLightManager::LightBegin(QVProp* prop, const QVVector3& pos, Cell* cell, GameLightHint* hint, bool backlight) {
    if (!prop) return;
    QV_ASSERT(hint != nullptr, "a lit prop has a light hint");
    pModelCur = prop->pModel;
    oldModelColor = pModelCur ? *QVModel_GetColor(pModelCur) : kWhite;
    // Such a prop skips the selection and is drawn with the sun and the level's ambient colour.
    // The model is already recorded, so LightEnd still works for it.
    if (prop->flags & 0x40) {
        ResetLights();
        return;
    }
    // The terrain's point lights stand for dynamic lights that SetLights may pick for the object
    // itself; LightEnd enables them again.
    EnableTerrainOmnis(false);
    SetLights(pos, oldModelColor, cell, hint, backlight);
    // The tint reads the selection and both maps read the view's lights, so all of this follows
    // SetLights.
    if (hint->bTintSpec) TintSpecular(pModelCur, hint->bGenerateSpecMap);
    if (hint->bGenerateSpecMap) GenerateSpecMap(pos);
    if (hint->bGenerateDiffuseMap) {
        GenerateDiffuseMap(pos);
        // The diffuse map now holds the shading, so the lights go black and the ambient white to
        // avoid lighting the model twice. The spec map needs the light colours and has to be made
        // before this.
        for (int i = 0; i < 4; i++) QVView_SetLightColor(i, kBlack);
        QVView_SetAmbientColor(kWhite);
    }
}

void GameLightManager::LightBegin(QVModel* model, const QVVector3& pos, Cell* cell, GameLightHint* hint,
                                  bool backlight) {
    if (!model) return;
    pModelCur = model;
    oldModelColor = *QVModel_GetColor(model);
    EnableTerrainOmnis(false);
    SetLights(pos, oldModelColor, cell, hint, backlight);
    // Without a hint nothing is remembered, so each call searches the sets again and no map or
    // tint is made.
    if (!hint) return;
    if (hint->bTintSpec) TintSpecular(model, hint->bGenerateSpecMap);
    if (hint->bGenerateSpecMap) GenerateSpecMap(pos);
    if (hint->bGenerateDiffuseMap) {
        GenerateDiffuseMap(pos);
        for (int i = 0; i < 4; i++) QVView_SetLightColor(i, kBlack);
        QVView_SetAmbientColor(kWhite);
    }
}

void GameLightManager::LightEnd() {
    if (pModelCur) QVModel_SetColor(pModelCur, oldModelColor);
    pModelCur = nullptr;
    EnableTerrainOmnis(true);
    ClearViewLightsAndSetSun();
}

// Brings back the plain view state, ambient colour included, if an object has been lit since the
// last reset.
void GameLightManager::ResetLights() {
    if (!bResetLights) return;
    bResetLights = false;
    ClearViewLightsAndSetSun();
    QVView_SetAmbientColor(ambientColor);
}

void GameLightManager::SceneBegin() { CalcTerrainLights(); }

void GameLightManager::SceneEnd() { EnableTerrainOmnis(false); }

// Keeps the nearest visible dynamic lights that are marked for terrain, sorted by distance, and
// copies them into the point lights.
void GameLightManager::CalcTerrainLights() {
    const Matrix* cam = QVView_GetCameraMatrix();
    float fov = 0.0f, nearZ = 0.0f, farZ = 0.0f;
    QVView_GetProjection(&fov, &nearZ, &farZ);
    FrustumInfo info;
    CalcFustumInfo(&info, cam, fov * (System_IsWideScreenEnabled() ? 16.0f / 9.0f : 4.0f / 3.0f), fov);
    QVVector3 eye(cam->m[3][0], cam->m[3][1], cam->m[3][2]);
    GameLight* kept[GAMELIGHT_TERRAIN_LIGHTS];
    float keptDist[GAMELIGHT_TERRAIN_LIGHTS];
    int n = 0;
    for (GameLight** p = dynamicList; p && *p; p++) {
        GameLight* l = *p;
        if (!l->bEnabled || !l->bLightTerrain) continue;
        QVVector3 centre(l->pos.x, l->pos.y, l->pos.z);
        if (!SphereVisibilityTest(cam, nearZ, &info, centre, l->pos.w)) continue;
        // Squared distance gives the same order without a square root.
        float d = (centre - eye).MagSquared();
        // If no kept light is farther, the new one goes at the end, which is past the array when
        // four are already kept, so it is skipped.
        int at = n;
        for (int i = 0; i < n; i++)
            if (keptDist[i] > d) {
                at = i;
                break;
            }
        if (at >= GAMELIGHT_TERRAIN_LIGHTS) continue;
        // With squared distances 4, 9, 25 and 36 kept, a light at 16 goes to place 2, 25 moves to
        // place 3 and 36 drops out.
        for (int i = std::min(n, GAMELIGHT_TERRAIN_LIGHTS - 1); i > at; i--) {
            kept[i] = kept[i - 1];
            keptDist[i] = keptDist[i - 1];
        }
        kept[at] = l;
        keptDist[at] = d;
        if (n < GAMELIGHT_TERRAIN_LIGHTS) n++;
    }
    for (int i = 0; i < GAMELIGHT_TERRAIN_LIGHTS; i++) {
        OmniLight* o = pTerrainOmnis[i];
        if (!o) continue;
        if (i >= n) {
            o->Enable(false);
            continue;
        }
        o->Enable(true);
        o->SetRadius(kept[i]->pos.w);
        o->color = kept[i]->color;
        o->position = QVVector3(kept[i]->pos.x, kept[i]->pos.y, kept[i]->pos.z);
    }
    terrainOmniCount = n;
}
