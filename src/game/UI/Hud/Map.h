#pragma once
// The pieces of a level's pause map, one model per level chunk that names
// one, loaded and released as the chunks stream, and the container of the
// map's markers, made with the in-game globals. No view draws them.
#include "qv/math/Matrix.h"
#include "ui/UIWidgets.h"

class QVModel;
class QVProp;

#define MAP_MAX_PIECES 48

struct MapPiece {
    QVModel* pMapChunk = nullptr;
    float fFadeValue = 0.0f;
    float fFadeTime = 0.0f;

    // Creates the piece's model (its first material blended, no depth test or write).
    void SetChunk(const char* name);
    void ReleaseChunk();
};

class MapDotContainer : public UIContainer {
public:
    UI_DESCRIPTOR();
    QVModel* pMapModel = nullptr;
    float origAlpha = 1.0f;

    void Init() override;
    void LoadDone() override;
    // Draws nothing: hands its alpha on to its markers.
    void Draw(const RenderContext& context) override;
};

class MapDot : public UIImage {
public:
    UI_DESCRIPTOR();
    QVProp* pOwnerProp = nullptr;
    Matrix markerMatrix;
    int markerType = 0;
    int effectType = 0;
    float effectTimer = 1.0f;
    float origAlpha = 1.0f;
    float flash = 0.0f;
    float flashSpeed = 0.05f;
    bool bDisplay = false;
    bool bDisableWithOwner = false;
    QVVector3 worldScale;
    bool bClampPos = false;

    void Init() override;
    void LoadResources() override;
};

class Map {
public:
    static MapPiece mapPieces[MAP_MAX_PIECES];
    static int numMapChunks;
    static MapDotContainer* pMapMarkerContainer;

    // A chunk's map model as the chunk loads (null: nothing); a name already loaded is kept once.
    static void LoadMapChunk(const char* name);
    // Releases the piece of that name as its chunk goes.
    static void UnLoadMapChunk(const char* name);
    static void InitMapMarkerContainer();
    static void DeinitMapMarkerContainer();
};
