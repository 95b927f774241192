/*
 * Runs a small state machine that puts a collected item's model and text into a player's HUD
 * block, then takes them out again. AddItem records a request, and Update, called once per frame
 * with the same block, moves through the states. New items wait in a queue, while an already
 * collected item interrupts it to show the tick. The models sit in a static table shared by all
 * windows, and m_containerIndex is -1 while the window is outside the block.
 */
#include "game/UI/Hud/ItemCollectionWindow.h"

#include "qv/core/FrameGlobals.h"

ItemCollectionWindow::ItemCollectionWindow(int capacity, QVFont* font) : HudContainer(capacity) {
    m_pBackGround = QV_NEW HudImage("HUD_ItemCollectionBG");
    m_pBackGround->m_width = m_pBackGround->m_height = 128.0f;
    // Not added as a child here: the tick joins the window only in IWS_AddTick, so the destructor
    // deletes it by its own pointer.
    m_pTick = QV_NEW HudImage("HUD_ItemCollectionTick");
    m_pItemText = QV_NEW HudText(64, font, 0.0f, 0.0f, FONTJUSTIFY_CENTRE);
    m_pItemText->m_height = 20.0f;
    m_pItemText->m_position = QVVector3(0.0f, -30.0f, 0.0f);
    AddChild(m_pBackGround);
    AddChild(m_pItemText);
}

ItemCollectionWindow::~ItemCollectionWindow() {
    delete m_pItemText;
    delete m_pBackGround;
    delete m_pTick;
}

int ItemCollectionWindow::RegisterItemModel(const char* modelName) {
    // Takes the lowest free slot, so a deregistered number is handed out again; the same name
    // registered twice gets two slots.
    for (int i = 0; i < kModels; ++i)
        if (!m_sHudModels[i]) {
            m_sHudModels[i] = QV_NEW HudModel(modelName);
            m_sHudModels[i]->m_position = QVVector3(0.0f, 20.0f, 0.0f);
            return i;
        }
    return -1;
}

void ItemCollectionWindow::DeregisterItemModel(int slot) {
    if (slot < 0 || slot >= kModels) return;
    delete m_sHudModels[slot];
    m_sHudModels[slot] = nullptr;
}

HudModel* ItemCollectionWindow::Model(int slot) { return slot >= 0 && slot < kModels ? m_sHudModels[slot] : nullptr; }

void ItemCollectionWindow::AddItem(PlayerHudContainer* block, ItemCollectedWindowInfo* info, bool alreadyCollected) {
    (void)block;
    if (!info || !Model(info->itemId)) return;
    if (!alreadyCollected) {
        // The queue keeps the pointer, so info must stay valid until its entry has been shown.
        // Slots are reclaimed only when the whole queue has drained, not as each entry ends.
        if (m_numItemsInDisplayQueue < kQueueSize) m_pDisplayQueue[m_numItemsInDisplayQueue++] = info;
        return;
    }
    m_fTimer = 3.0f;
    if (m_modelIndex >= 0 && m_modelIndex != info->itemId) RemoveChild(Model(m_modelIndex));
    m_modelIndex = info->itemId;
    if (m_state < IWS_RemoveWindowContents) m_state = IWS_RemoveWindowContents;
}

void ItemCollectionWindow::ShowEntry(PlayerHudContainer* block) {
    ItemCollectedWindowInfo* e = m_pDisplayQueue[m_queueIndex];
    m_pItemText->SetText(e->pText);
    m_currentModelIndex = e->itemId;
    AddChild(Model(m_currentModelIndex));
    // The window is already in the block when one entry follows another, so it is added only for
    // the first.
    if (m_containerIndex < 0) m_containerIndex = block->AddChild(this);
    m_fTimer = 3.0f;
}

void ItemCollectionWindow::Update(PlayerHudContainer* block) {
    switch (m_state) {
    case IWS_Idle:
        if (m_queueIndex < m_numItemsInDisplayQueue) m_state = IWS_StartQueue;
        break;
    case IWS_StartQueue:
        ShowEntry(block);
        m_state = IWS_DisplayNextInQueue;
        break;
    case IWS_DisplayNextInQueue:
        m_fTimer -= gUpdateTimeDelta;
        if (m_fTimer > 0.0f) break;
        RemoveChild(Model(m_currentModelIndex));
        if (++m_queueIndex < m_numItemsInDisplayQueue) {
            ShowEntry(block);
            break;
        }
        block->RemoveChild(m_containerIndex);
        m_containerIndex = -1;
        // Both counters go back to zero together, which frees all ten places for the next run.
        m_queueIndex = m_numItemsInDisplayQueue = 0;
        m_currentModelIndex = -1;
        m_state = IWS_Idle;
        break;
    case IWS_RemoveWindowContents:
        RemoveChild(m_pItemText);
        if (m_currentModelIndex >= 0) RemoveChild(Model(m_currentModelIndex));
        if (m_containerIndex >= 0) block->RemoveChild(m_containerIndex);
        m_containerIndex = -1;
        m_state = IWS_AddTick;
        break;
    case IWS_AddTick:
        if (m_containerIndex < 0) m_containerIndex = block->AddChild(this);
        AddChild(Model(m_modelIndex));
        AddChild(m_pTick);
        m_fTimer = 3.0f;
        m_state = IWS_DisplayTick;
        break;
    case IWS_DisplayTick:
        m_fTimer -= gUpdateTimeDelta;
        if (m_fTimer > 0.0f) break;
        RemoveChild(Model(m_modelIndex));
        RemoveChild(m_pTick);
        AddChild(m_pItemText);
        block->RemoveChild(m_containerIndex);
        m_containerIndex = -1;
        m_modelIndex = -1;
        // m_queueIndex is untouched: with three entries interrupted at index 1, entry 1 gets a
        // fresh 3 seconds.
        m_currentModelIndex = -1;  // an interrupted queue resumes from its current entry
        m_state = IWS_Idle;
        break;
    default:
        break;
    }
    HudContainer::Update();
}
