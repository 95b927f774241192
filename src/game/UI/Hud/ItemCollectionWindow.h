#pragma once
// The window below a player's portrait that shows a collected artefact's
// name and model for 3 seconds (queued), or the model with a tick when it
// was collected before.
#include "game/UI/Hud/HudObject.h"

struct ItemCollectedWindowInfo {
    const char* pText;
    int itemId;  // model slot (RegisterItemModel)
};

enum ItemWindowState {
    IWS_Idle = 0,
    IWS_StartQueue = 1,
    IWS_DisplayCurrent = 2,
    IWS_DisplayNextInQueue = 3,
    IWS_RemoveWindowContents = 4,
    IWS_AddTick = 5,
    IWS_DisplayTick = 6,
};

class ItemCollectionWindow : public HudContainer {
public:
    static constexpr int kQueueSize = 10;
    static constexpr int kModels = 10;
    static inline HudModel* m_sHudModels[kModels] = {};

    ItemWindowState m_state = IWS_Idle;
    int m_containerIndex = -1;
    HudImage* m_pBackGround = nullptr;
    HudImage* m_pTick = nullptr;
    HudText* m_pItemText = nullptr;
    ItemCollectedWindowInfo* m_pDisplayQueue[kQueueSize] = {};
    float m_fTimer = 0.0f;
    int m_currentModelIndex = -1;
    int m_modelIndex = -1;
    int m_queueIndex = 0;
    int m_numItemsInDisplayQueue = 0;

    ItemCollectionWindow(int capacity, QVFont* font);
    ~ItemCollectionWindow();
    // The slot of a new model of that name; -1 when all ten are taken.
    static int RegisterItemModel(const char* modelName);
    static void DeregisterItemModel(int slot);
    // Queues the item (a full queue or an item without a model is refused).
    void AddItem(PlayerHudContainer* block, ItemCollectedWindowInfo* info, bool alreadyCollected);
    void Update(PlayerHudContainer* block);

private:
    static HudModel* Model(int slot);
    void ShowEntry(PlayerHudContainer* block);
};
