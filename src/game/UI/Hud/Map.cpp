/*
 * Keeps a fixed pool of map models, found by name, and one container for the map's markers.
 * LoadMapChunk and UnLoadMapChunk fill and empty pool slots through MapPiece, with numMapChunks
 * following the slots in use. The container is created and destroyed separately, and its Draw only
 * passes its alpha to the MapDot children.
 */
#include "game/UI/Hud/Map.h"

#include "qv/core/QVString.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"

MapPiece Map::mapPieces[MAP_MAX_PIECES];
int Map::numMapChunks = 0;
MapDotContainer* Map::pMapMarkerContainer = nullptr;

void MapPiece::SetChunk(const char* name) {
    // Overwrites the pointer without releasing a previous model, so call it on an empty piece
    // only. A failed creation leaves null, and the slot still counts as free.
    pMapChunk = QVModel_Create(name, nullptr, 2, nullptr);
    fFadeValue = fFadeTime = 0.0f;
    if (QVMaterial* m = pMapChunk ? QVModel_GetMaterial(pMapChunk, 0, false) : nullptr) {
        QVMaterial_SetParameter(m, QVMP_BlendMode, 1);
        QVMaterial_SetParameter(m, QVMP_ZWrite, 0);
        QVMaterial_SetParameter(m, QVMP_ZRead, 0);
    }
}

void MapPiece::ReleaseChunk() {
    if (pMapChunk) QVModel_Destroy(pMapChunk);
    pMapChunk = nullptr;
}

namespace {
bool Holds(const MapPiece& p, const char* name) {
    // Case is ignored for loading and unloading alike, so "Map_A" and "map_a" are the same piece.
    // An empty piece matches no name.
    return p.pMapChunk && Str_CompareIgnoreCase(QVModel_GetName(p.pMapChunk), name) == 0;
}
}  // namespace

void Map::LoadMapChunk(const char* name) {
    if (!name) return;
    // Pieces are freed out of order, so a loaded name may sit past the
    // first numMapChunks slots: look through all of them.
    for (const MapPiece& p : mapPieces)
        if (Holds(p, name)) return;
    // The first free slot is used; when all 48 are taken the request is dropped silently.
    for (MapPiece& p : mapPieces)
        if (!p.pMapChunk) {
            p.SetChunk(name);
            if (p.pMapChunk) numMapChunks++;
            return;
        }
}

void Map::UnLoadMapChunk(const char* name) {
    if (!name) return;
    for (MapPiece& p : mapPieces)
        if (Holds(p, name)) {
            p.ReleaseChunk();
            numMapChunks--;
            return;
        }
}

void Map::InitMapMarkerContainer() {
    if (pMapMarkerContainer) return;
    pMapMarkerContainer = ui_cast<MapDotContainer*>(MapDotContainer::descriptor.CreateInstance());
    if (!pMapMarkerContainer) return;
    Attributes& a = pMapMarkerContainer->attributes;
    a.mask = 27;
    a.position = QVVector3(0.0f, 0.0f, 0.0f);
    a.width = 640.0f;
    a.height = 512.0f;
    // The attributes are set before this, and LoadDone comes last because it records the alpha the
    // container ends up with.
    pMapMarkerContainer->LoadResources();
    pMapMarkerContainer->LoadDone();
}

void Map::DeinitMapMarkerContainer() {
    if (!pMapMarkerContainer) return;
    pMapMarkerContainer->FreeResources();
    pMapMarkerContainer->Destroy();
    pMapMarkerContainer = nullptr;
}

UI_DEFINE_DESCRIPTOR(MapDotContainer, &UIContainer::descriptor);

void MapDotContainer::Init() {
    UIContainer::Init();
    pMapModel = nullptr;
    origAlpha = attributes.colour.w;
}

void MapDotContainer::LoadDone() { origAlpha = attributes.colour.w; }

void MapDotContainer::Draw(const RenderContext&) {
    // Each marker's alpha is computed from its stored origAlpha, not its current alpha, so
    // repeated draws don't compound: 0.8 under a container at 0.5 gives 0.4 every frame. Children
    // of other types are skipped.
    for (UIObject* c = pChildList; c; c = c->pNext)
        if (MapDot* dot = ui_cast<MapDot*>(c)) dot->attributes.colour.w = dot->origAlpha * attributes.colour.w;
}

UI_DEFINE_DESCRIPTOR(MapDot, &UIImage::descriptor);

void MapDot::Init() {
    UIImage::Init();
    effectTimer = 1.0f;
    effectType = markerType = 0;
    attributes.mask |= 4;
    bDisplay = false;
    origAlpha = attributes.colour.w;
    bClampPos = false;
    worldScale = QVVector3(1.0f, 1.0f, 1.0f);
    flash = 0.0f;
    flashSpeed = 0.05f;
    pOwnerProp = nullptr;
}

void MapDot::LoadResources() {
    // Only a marker without a texture name gets the default, and it must be set before the base
    // class loads the texture.
    if (!pTextureName) SetTextureName("Map_Icons_1");
    UIImage::LoadResources();
    origAlpha = attributes.colour.w;
}
