#pragma once
// An entity's shadow (projected, or a blob), as the effects module draws it;
// here only what entities switch.
class GameEntity;
struct QVModel;

class Shadow {
public:
    QVModel* pModel = nullptr;
    GameEntity* pEntity = nullptr;
    float dropDist = 0.0f;
    bool bBlob = false;
    bool bVisible = false;
    bool bInitialised = false;

    void Init(QVModel* model, GameEntity* entity, float drop, bool blob);
    void Deinit();
    void Show(bool on) { bVisible = on; }
    bool IsVisible() const { return bVisible; }
};

// Draws the shadows queued this frame.
void Shadow_Draw();
