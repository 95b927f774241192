#pragma once
// The end-of-level ratings screen: drawn over the paused game when a level's
// script ends the level, with the level time, both players' points, the
// artefacts found and each human player's medal on a spinning disc. The
// in-game frame runs it through the in-game UI screen calls (PZHud.h).
#include "game/GameUser/SaveGameData.h"
#include "qv/math/QVVector3.h"

class QVFont;
struct QVMaterial;

class RatingsScreen {
public:
    QVMaterial* m_pBackgroundMaterial = nullptr;
    QVMaterial* m_pMedalArray[GM_MaxMedals] = {};
    QVMaterial* m_pMedalSpinner = nullptr;
    QVFont* m_pHeaderFont = nullptr;
    QVFont* m_pUIFont = nullptr;
    bool m_bEnabled = false;
    float m_fSpin = 0.0f;            // radians
    float m_fControlLockOut = 4.0f;  // seconds before the player may continue

    void Init();
    void Deinit();
    // `confirm`: controller 0 or 1 pressed Confirm this frame.
    void Update(bool confirm);
    void Draw();
};

// The one screen, made with the in-game state (null outside it).
extern RatingsScreen* pRatingsScreen;
// The medal of each player slot at the last level end.
extern GameMedal playerMedals[2];
// The player continued from the screen; the next level loads once no save runs.
extern bool bContinuePressed;

// Computes the medal of a player slot from the level's thresholds, keeps it in
// playerMedals and, for a human player, in the player's progress.
void AwardMedals(int slot);
// The text key of the planet of a level code ("NONE" when none is known).
const char* GetPlanetName(const char* levelName);
// One textured quad centred on `position`, turned by `angle` about the view axis.
void DrawImageCentered(QVMaterial* material, QVVector3 position, float width, float height, float angle);
// The level time line: "%s %d:%02d:%02d" from an hour on, else "%s %02d:%02d".
void RatingsScreen_FormatTime(char* out, int size, const char* label, unsigned int seconds);
