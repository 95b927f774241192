#pragma once
// The two-player HUD, the instant challenges and the end of a level as the
// rest of the game reaches them.
class GameEntity;

class PZHud {
public:
    int m_fadeType = 0;  // 1 fade in, 2 fade out
    float m_fadeTimer = 0.0f;
    static PZHud* Get();
};

class InstantChallengeManager {
public:
    static InstantChallengeManager* Get();
    void Activate(GameEntity* entity);
    void DeActivatePrompt();
    void SetStateWinDelay();
};

// Set while the end-of-level ratings screen shows.
extern bool displayRatingsScreen;
void EndLevelAndDisplayRatingsScreen();
