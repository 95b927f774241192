/*
 * Builds, animates and tears down one player's on-screen HUD. Init creates the widgets and hangs
 * them on m_pPLayerMeter, the container that the other methods attach children to and detach them
 * from. Update is the per-frame step: it reads the player, actor and challenge state afresh and
 * pushes it into the texts, rings, meters and avatars, with helpers for the larger parts. Button
 * blocks live in a second container that is registered with PZHud, and DrawTargets projects the
 * hold target to the screen by itself. Stored child indices use -1 for "not attached". Deinit
 * empties both containers before it frees their children.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/Camera/Camera.h"
#include "game/Camera/CameraManager.h"
#include "game/Effects/VISFXManager.h"
#include "game/GameUser/PlayerActor.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/UI/Hud/HudActor.h"
#include "game/UI/Hud/PZHud.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVFont.h"
#include "qv/render/QVView.h"
#include "qv/text/Translation.h"

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831853f;
// Indexed by the CB_ button values, so the order here must follow that enumeration.
const char* const kPromptMaterials[CB_NumConsoleButtons] = {"A",          "B",         "C",          "Z",
                                                            "WiimoteArc", "Wii_Mote_UpDown", "Both_UpDown"};
const char* const kCollectables[3] = {"HUD_LaserCannon", "HUD_Rocket", "HUD_Pyrolobe"};

HudImage* MakeImage(const char* material, float w, float h, const QVVector3& pos = QVVector3(0, 0, 0)) {
    HudImage* i = QV_NEW HudImage(material);
    i->m_width = w;
    i->m_height = h;
    i->m_position = pos;
    return i;
}

HudText* MakeText(int size, QVFont* font, float w, float h, const QVVector3& pos) {
    HudText* t = QV_NEW HudText(size, font, 0.0f, 0.0f, FONTJUSTIFY_CENTRE);
    t->m_width = w;
    t->m_height = h;
    t->m_position = pos;
    return t;
}

// Nulls the caller's pointer as well, so later null tests hold and a second call does nothing.
template <class T>
void Delete(T*& p) {
    delete p;
    p = nullptr;
}

// Falls back to the key itself, so a non-null key gives a non-null result that can go straight
// into %s.
const char* Translate(const char* key) {
    const char* t = Translation_GetString(key);
    return t ? t : key;
}
}  // namespace

// Puts the request in its empty state: -1 marks a button that isn't wanted, and a null text one
// without a caption. fHeightOffset is left as it was, so callers set it themselves.
void ButtonInfo::Reset() {
    buttonToSpam = CB_None;
    pAttachedTo = nullptr;
    for (int i = 0; i < 7; ++i) {
        pInstructionText[i] = nullptr;
        activeButtons[i] = -1;
    }
    vPos = QVVector3(0.0f, 0.0f, 0.0f);
    fScaleFactor = 1.0f;
    bDraw3D = false;
    bShowBackground = true;
}

PlayerInfo* PlayerHud::Player() const {
    PlayerManager* pm = PlayerManager::Get();
    return pm ? pm->GetPlayerBySlot(m_playerIndex) : nullptr;
}

// Null when the manager, the player or the actor is missing, or when the actor isn't a HudActor,
// which the dynamic_cast detects. Callers must test the result.
HudActor* PlayerHud::Actor() const {
    PlayerInfo* info = Player();
    PlayerActor* a = info ? info->GetPlayerActor() : nullptr;
    return a ? dynamic_cast<HudActor*>(a) : nullptr;
}

// Makes three images from a base name: "Hero" gives the materials Hero01, Hero02 and Hero03,
// stored at 0, 1 and 2. Old pointers are overwritten, not freed, so DeleteAvatars has to run first
// when images exist. A null name leaves the entries empty, which ShowAvatar skips.
void PlayerHud::BuildAvatars(const char* name) {
    for (int n = 1; n <= 3; ++n) {
        Avatar& a = m_avatar[n - 1];
        a.index = -1;
        a.pImage = nullptr;
        if (!name) continue;
        char material[64];
        snprintf(material, sizeof material, "%s0%d", name, n);
        a.pImage = MakeImage(material, 42.0f, 42.0f);
    }
}

void PlayerHud::DeleteAvatars() {
    for (Avatar& a : m_avatar) {
        if (a.index >= 0 && m_pPLayerMeter) m_pPLayerMeter->RemoveChild(a.index);
        a.index = -1;
        Delete(a.pImage);
    }
}

// Sets the starting state, then builds the widget tree for one slot. Expects earlier widgets to be
// gone, as the pointers are assigned without freeing what they held.
void PlayerHud::Init(int slot) {
    bInit = true;
    // Must come before Actor() below, which looks the player up by m_playerIndex.
    m_playerIndex = slot;
    m_pAmmoTextBuffer[0] = m_pTimeBuffer[0] = m_pPointsBuffer[0] = 0;
    m_fadeType = 0;
    m_promptButton = -1;
    m_bAvatarOverride = false;
    m_usedType = -1;
    m_statusIndicatorIndex = m_statusIndicatorDeathIndex = -1;
    m_SITransitionState = 0;
    m_modelColour = QVVector4(1, 1, 1, 1);
    m_joinTimer = 0.0f;
    m_joinState = 1;
    m_bShowingJoinText = false;
    m_currentForcePoints = 0;
    HudActorData data;
    if (HudActor* a = Actor()) a->GetHudData(&data);
    m_hudType = data.eType;
    m_flashSpeed = data.fInitialFlashSpeed;
    m_forceStartFlash = data.fForceStartFlash;
    m_forceSwitchAvatar = data.fForceSwitchAvatar;
    // Mirrors x offsets for the second player: the meter lands at x = -330 for slot 0 and at 330
    // for slot 1.
    const float side = slot == 0 ? 1.0f : -1.0f;
    m_playerHudPosition = QVVector3(-330.0f * side, -150.0f, 0.0f);
    m_pFont = QVFont::Create("UIFont");
    m_pPLayerMeter = QV_NEW PlayerHudContainer(16);
    m_pPLayerMeter->m_width = m_pPLayerMeter->m_height = 128.0f;
    m_pPLayerMeter->m_position = m_playerHudPosition;
    m_pPLayerMeter->m_playerHudFadeValue = 1.0f;
    const float ring = slot == 0 ? 0.0f : 1.75f;
    m_pStatusIndicator = MakeImage("si_Default", 128, 128);
    m_pStatusIndicatorDying = MakeImage("si_Dying", 128, 128);
    m_pPowerupStatusIndicator = QV_NEW PowerupComboIndicator("si_powerup");
    m_pPowerupStatusIndicator->m_width = m_pPowerupStatusIndicator->m_height = 128.0f;
    for (HudImage* i : {m_pStatusIndicator, m_pStatusIndicatorDying, (HudImage*)m_pPowerupStatusIndicator})
        i->m_rotation.z = ring;
    SegmentData force;
    force.pSegmentName = "ForceMeter_Fill";
    force.pSegmentBorderName = "ForceMeter_Stroke";
    force.pFont = m_pFont;
    force.playerIndex = slot;
    force.numSegments = 8;
    force.radius = 32.0f;
    force.segmentWidth = force.segmentHeight = 20.0f;
    force.segmentGap = 0.5585f;
    m_pForceMeter = QV_NEW ForceMeter(force);
    m_pForcePointsText = MakeText(kForceTextSize, m_pFont, 10.0f, 20.0f,
                                  QVVector3(0.0f, m_hudType == HT_Vexan ? 68.0f : 85.0f, 0.0f));
    // The two types attach their parts in a different order: here the ring, fence and force meter
    // go in before the points text, while for HT_Vexan the text goes in first. Another type starts
    // with no ring, and UpdateStatusIndicators attaches one later.
    if (m_hudType == HT_Vardan) {
        m_pFence = QV_NEW HudFence;
        m_statusIndicatorIndex = m_pPLayerMeter->AddChild(m_pStatusIndicator);
        m_pPLayerMeter->AddChild(m_pFence);
        m_pPLayerMeter->AddChild(m_pForceMeter);
    }
    m_pPLayerMeter->AddChild(m_pForcePointsText);
    if (m_hudType == HT_Vexan) {
        m_statusIndicatorIndex = m_pPLayerMeter->AddChild(m_pStatusIndicator);
        m_pPLayerMeter->AddChild(m_pForceMeter);
    }
    BuildAvatars(data.pAvatarName);
    if (m_avatar[1].pImage) m_avatar[1].index = m_pPLayerMeter->AddChild(m_avatar[1].pImage);
    SegmentData combo;
    combo.pSegmentName = "ComboMeter_Fill";
    combo.pSegmentBorderName = "ComboMeter_Stroke";
    combo.pFont = m_pFont;
    combo.playerIndex = slot;
    combo.numSegments = 5;
    combo.radius = 55.0f;
    combo.segmentWidth = combo.segmentHeight = 16.0f;
    combo.segmentGap = 0.261f;
    combo.segmentRotation = 1.3963f;
    m_pComboMeter = QV_NEW ComboMeter(combo);
    m_pComboMeter->m_position = QVVector3(2.0f * side, 2.0f, 0.0f);
    m_pComboMeter->SetProgress(0.0f);
    m_pPLayerMeter->AddChild(m_pComboMeter);
    ConsoleButtons& cb = m_consoleButtons;
    cb.pConsoleButtonsContainer = QV_NEW HudContainer(15);
    cb.pConsoleButtonsBKGND = MakeImage("WiiConsoleButtonBG", 64, 64);
    cb.pConsoleButtonsContainer->AddChild(cb.pConsoleButtonsBKGND);
    for (int i = 0; i < CB_NumConsoleButtons; ++i) {
        m_pButtonPrompt[i] = MakeImage(kPromptMaterials[i], 32, 32, QVVector3(65.0f * side, -30.0f, 0.0f));
        if (i == 5 || i == 6) m_pButtonPrompt[i]->m_u2 = 0.5f;
        cb.pConsoleButtonsContainer->AddChild(m_pButtonPrompt[i]);
    }
    for (int i = 0; i < 7; ++i) {
        cb.pInstructions[i] = MakeText(256, m_pFont, 10.0f, 10.0f, QVVector3(0, 0, 0));
        cb.pConsoleButtonsContainer->AddChild(cb.pInstructions[i]);
    }
    cb.buttonInfo.Reset();
    cb.consoleButtonsIndex = -1;
    for (int i = 0; i < 3; ++i) m_pCollectable[i] = MakeImage(kCollectables[i], 64, 32, QVVector3(0, 105, 0));
    m_pAmmoText = MakeText(sizeof m_pAmmoTextBuffer, m_pFont, 15.0f, 20.0f, QVVector3(30, 115, 0));
    if (data.pJumpTargetName) m_pJumpTarget = MakeImage(data.pJumpTargetName, 25, 25);
    if (m_pJumpTarget)
        m_pJumpTarget->m_colour = slot == 0 ? QVVector4(0.0f, 0.847f, 0.3803f, 1.0f) : QVVector4(0.0588f, 0.3882f, 1.0f, 1.0f);
    m_pInfoBracket = MakeImage("InfoBracket", 256, 32, QVVector3(220.0f * side, -20.0f, 0.0f));
    m_pInfoBracket->m_scale = 0.75f;
    // Swapping the left and right texture coordinates mirrors the bracket for the second player.
    if (slot == 1) {
        m_pInfoBracket->m_u1 = 1.0f;
        m_pInfoBracket->m_u2 = 0.0f;
    }
    m_pPositionText = MakeText(4, m_pFont, 10.0f, 40.0f, QVVector3(70.0f * side, -40.0f, 0.0f));
    m_pTimer = MakeText(16, m_pFont, 10.0f, 30.0f, QVVector3(330.0f, -30.0f, 0.0f));
    m_pTimer->SetText("Timer");
    m_pPoints = MakeText(32, m_pFont, 10.0f, 20.0f, QVVector3(150.0f * side, -35.0f, 0.0f));
    SetPoints(0);
    m_pPoints->SetText(m_pPointsBuffer);
    m_pItemCollectionWindow = QV_NEW ItemCollectionWindow(16, m_pFont);
    m_pItemCollectionWindow->m_position = QVVector3(0.0f, 200.0f, 0.0f);
}

// Swaps in the avatars of whoever now holds the slot and keeps the rest of the tree, including
// positions and m_hudType, as Init built it. Does nothing before Init has made the meter.
void PlayerHud::Reinit(int slot) {
    if (!m_pPLayerMeter) return;
    m_playerIndex = slot;
    HudActorData data;
    if (HudActor* a = Actor()) a->GetHudData(&data);
    DeleteAvatars();
    BuildAvatars(data.pAvatarName);
    if (m_avatar[1].pImage) m_avatar[1].index = m_pPLayerMeter->AddChild(m_avatar[1].pImage);
    if (!m_pJumpTarget && data.pJumpTargetName) m_pJumpTarget = MakeImage(data.pJumpTargetName, 25, 25);
}

// The order matters: the prompt is withdrawn from PZHud and both containers are emptied before
// their children are freed, so neither is left holding a dead pointer. The bInit test turns a
// second call into a no-op.
void PlayerHud::Deinit() {
    if (!bInit) return;
    if (m_consoleButtons.consoleButtonsIndex >= 0) ShowConsoleButtons(false, nullptr);
    if (m_pPLayerMeter) m_pPLayerMeter->RemoveAllChildren();
    Delete(m_pPowerupStatusIndicator);
    Delete(m_pItemCollectionWindow);
    if (PZHud* hud = PZHud::Get()) hud->RemoveObject3D(m_pJumpTarget);
    Delete(m_pJumpTarget);
    Delete(m_pAmmoText);
    for (HudImage*& c : m_pCollectable) Delete(c);
    Delete(m_pForcePointsText);
    Delete(m_pForceMeter);
    Delete(m_pComboMeter);
    Delete(m_pStatusIndicator);
    Delete(m_pStatusIndicatorDying);
    DeleteAvatars();
    if (m_consoleButtons.pConsoleButtonsContainer) m_consoleButtons.pConsoleButtonsContainer->RemoveAllChildren();
    for (HudImage*& p : m_pButtonPrompt) Delete(p);
    Delete(m_pInfoBracket);
    Delete(m_pPoints);
    Delete(m_pPositionText);
    Delete(m_pTimer);
    Delete(m_pPLayerMeter);
    if (m_pFont) m_pFont->Destroy();
    m_pFont = nullptr;
    Delete(m_consoleButtons.pConsoleButtonsBKGND);
    Delete(m_consoleButtons.pConsoleButtonsContainer);
    Delete(m_pFence);
    for (HudText*& t : m_consoleButtons.pInstructions) Delete(t);
    m_pActivePowerupIndicator = nullptr;
    m_promptButton = -1;
    m_usedType = -1;
    bInit = false;
}

void PlayerHud::HideAvatars() {
    for (Avatar& a : m_avatar)
        if (a.index >= 0) {
            m_pPLayerMeter->RemoveChild(a.index);
            a.index = -1;
        }
}

// Does nothing if the image is missing or already attached, so it can't be added twice. The other
// avatars stay as they are; callers run HideAvatars first.
void PlayerHud::ShowAvatar(int i) {
    Avatar& a = m_avatar[i];
    if (!a.pImage || a.index >= 0) return;
    a.pImage->m_colour = QVVector4(1, 1, 1, 1);
    a.index = m_pPLayerMeter->AddChild(a.pImage);
}

void PlayerHud::OverrideAvatar(int i) {
    if (i < 0 || i > 2 || !m_pPLayerMeter || m_avatar[i].index >= 0) return;
    HideAvatars();
    ShowAvatar(i);
    m_bAvatarOverride = true;
}

// Detaching the pinned avatar sets the indices back to -1, so the next Update finds its own choice
// missing and attaches it.
void PlayerHud::ResetAvatarOverride() {
    if (!m_pPLayerMeter) return;
    HideAvatars();
    m_bAvatarOverride = false;
}

// Shows one collectable together with the shared ammo text. The previous one comes off first, so
// at most one is attached, and m_usedType says which to remove later.
void PlayerHud::AddCollectable(int kind) {
    if (!m_pPLayerMeter || kind < 0 || kind > 2) return;
    RemoveCollectable();
    m_pPLayerMeter->AddChild(m_pCollectable[kind]);
    m_pPLayerMeter->AddChild(m_pAmmoText);
    m_usedType = kind;
}

void PlayerHud::RemoveCollectable() {
    if (m_usedType < 0 || !m_pPLayerMeter) return;
    m_pPLayerMeter->RemoveChild(m_pCollectable[m_usedType]);
    m_pPLayerMeter->RemoveChild(m_pAmmoText);
    m_usedType = -1;
}

void PlayerHud::SetCollectableText(const char* text) {
    // The text is copied as it is (never read as a format), cut to the buffer.
    snprintf(m_pAmmoTextBuffer, sizeof m_pAmmoTextBuffer, "%s", text ? text : "");
    if (m_pAmmoText) m_pAmmoText->SetText(m_pAmmoTextBuffer);
}

// While one prompt is up, further calls are ignored until ClosePrompt. The images are shared with
// ShowConsoleButtons, which moves, resizes and hides them, so size, alpha, scale and position are
// set again here.
void PlayerHud::ShowButtonPrompt(int button) {
    if (m_promptButton != -1 || !m_pPLayerMeter || button < 0 || button >= CB_NumConsoleButtons) return;
    HudImage* i = m_pButtonPrompt[button];
    i->m_width = i->m_height = 32.0f;
    i->m_colour.w = 1.0f;
    i->m_scale = 1.0f;
    i->m_position = QVVector3(m_playerIndex == 0 ? 65.0f : -65.0f, -30.0f, 0.0f);
    m_pPLayerMeter->AddChild(i);
    m_promptButton = button;
}

void PlayerHud::ClosePrompt() {
    if (m_promptButton < 0 || !m_pPLayerMeter) return;
    m_pPLayerMeter->RemoveChild(m_pButtonPrompt[m_promptButton]);
    m_promptButton = -1;
}

void PlayerHud::DisplayInstantChallengeInfo(bool show, bool showTimer) {
    if (!m_pPLayerMeter) return;
    HudObject* panel[3] = {m_pInfoBracket, m_pPoints, m_pPositionText};
    // Removing before adding lets the panel be shown twice in a row without attaching a widget
    // twice.
    for (HudObject* o : panel) {
        m_pPLayerMeter->RemoveChild(o);
        if (show) m_pPLayerMeter->AddChild(o);
    }
    if (m_playerIndex == 0) {
        m_pPLayerMeter->RemoveChild(m_pTimer);
        if (show && showTimer) m_pPLayerMeter->AddChild(m_pTimer);
    }
}

// Writes the buffer alone; Update passes it on to m_pTimer. 83.456 becomes 83.46.
void PlayerHud::SetTime(float seconds) { snprintf(m_pTimeBuffer, sizeof m_pTimeBuffer, "%.2f", seconds); }

void PlayerHud::SetPoints(int points) {
    snprintf(m_pPointsBuffer, sizeof m_pPointsBuffer, "%d %s", points, Translate("POINTS"));
}

void PlayerHud::DisplayItemCollectedWindow(ItemCollectedWindowInfo* info, bool alreadyCollected) {
    if (m_pItemCollectionWindow) m_pItemCollectionWindow->AddItem(m_pPLayerMeter, info, alreadyCollected);
}

// Opens or closes the button block. A null info closes it and any other opens it; show is ignored.
// Returns the PZHud index of the opened block, or -1 when closing, when a block is already
// registered, or when the container or PZHud is missing.
int PlayerHud::ShowConsoleButtons(bool show, ButtonInfo* info) {
    ConsoleButtons& cb = m_consoleButtons;
    PZHud* hud = PZHud::Get();
    if (!cb.pConsoleButtonsContainer || !hud) return -1;
    if (!info) {
        (void)show;
        if (cb.consoleButtonsIndex >= 0) {
            if (cb.buttonInfo.bDraw3D) {
                hud->RemoveObject3D(cb.consoleButtonsIndex);
            } else {
                // A flat prompt leaves its slot and hard point 6, so the next one can show.
                hud->RemoveContainer(cb.consoleButtonsIndex);
                hud->RemoveObject(cb.pConsoleButtonsContainer, 6);
                cb.consoleButtonsIndex = -1;
            }
        }
        cb.buttonInfo.Reset();
        cb.pAttachedActor = nullptr;
        return -1;
    }
    if (cb.consoleButtonsIndex != -1) return -1;
    const float f = info->fScaleFactor;
    const float z = info->bDraw3D ? 1.0f : 0.0f;
    // Four places around the centre, 15 units out before scaling. For the force-hold prompt, with
    // f = 2.5 and 3D drawing, place 0 is (0, 37.5, 1) and its button is 16 * 5 = 80 units wide.
    const QVVector3 corner[4] = {QVVector3(0, 15 * f, z), QVVector3(15 * f, 0, z), QVVector3(-15 * f, 0, z),
                                 QVVector3(0, -15 * f, z)};
    cb.pConsoleButtonsBKGND->m_scale = f;
    for (int& a : cb.buttonInfo.activeButtons) a = -1;
    int n = 0;
    for (int i = 0; i < 7; ++i) n += info->activeButtons[i] != -1;
    // A pair starts at place 1, so its buttons take (15f, 0) and (-15f, 0) and sit side by side.
    // Other counts start at place 0, and a fifth button finds no place left and is hidden.
    int k = n == 2 ? 1 : 0;
    for (int i = 0; i < 7; ++i) {
        HudImage* b = m_pButtonPrompt[i];
        HudText* t = cb.pInstructions[i];
        t->SetText("");
        if (info->activeButtons[i] != -1 && k < 4) {
            b->m_position = corner[k++];
            b->m_width = b->m_height = 16.0f;
            b->m_scale = 2.0f * f;
            b->m_colour.w = 1.0f;
            cb.buttonInfo.activeButtons[i] = 1;
        } else {
            b->m_colour.w = 0.0f;
        }
        if (info->pInstructionText[i]) {
            // The text has to be set before TextWidth measures it, since the width goes into the
            // offsets below.
            t->SetText(info->pInstructionText[i]);
            t->m_height = 10.0f * f;
            t->m_width = t->TextWidth();
            t->m_scale = f;
            const float bh = b->m_height * b->m_scale, bw = b->m_width;
            QVVector3 p = corner[std::min(i, 3)];
            switch (i) {
            case 0: p.y += bh; break;
            case 2: p.y -= bh; break;
            case 1: p.x -= 0.5f * f * bw + t->m_width; break;
            case 3: p.x += t->m_width + bw; break;
            default: p.y += bh * (float)(i - 3); break;  // below the bottom button, one row each
            }
            t->m_position = p;
        }
    }
    cb.pConsoleButtonsContainer->m_position = QVVector3(info->vPos.x, info->vPos.y + info->fHeightOffset, info->vPos.z);
    // The block keeps the request in force, with the buttons it placed marked 1.
    int placed[7];
    for (int i = 0; i < 7; ++i) placed[i] = cb.buttonInfo.activeButtons[i];
    cb.buttonInfo = *info;
    for (int i = 0; i < 7; ++i) cb.buttonInfo.activeButtons[i] = placed[i];
    cb.pConsoleButtonsBKGND->m_enabled = info->bShowBackground;
    cb.pConsoleButtonsBKGND->m_colour.w = info->bShowBackground ? 1.0f : 0.0f;
    // Cleared for each new block. A caller that wants the block to follow an actor sets the
    // pointer after this call returns, as SetForceHoldStatus does.
    cb.pAttachedActor = nullptr;
    // The index comes from one of two PZHud lists, so buttonInfo.bDraw3D must keep its value while
    // the block is open: closing uses it to pick the matching remove call.
    cb.consoleButtonsIndex = info->bDraw3D ? hud->AddObject3D(cb.pConsoleButtonsContainer)
                                           : hud->AddContainer(cb.pConsoleButtonsContainer, 0.0f, -1);
    return cb.consoleButtonsIndex;
}

// Stores the hold state and target that DrawTargets reads, and touches the prompt when the state
// flips. With no actor, or a type other than HT_Vardan, nothing changes, not even the flag. A null
// target keeps the previous point.
void PlayerHud::SetForceHoldStatus(bool on, const QVVector3* target) {
    HudActorData data;
    HudActor* a = Actor();
    if (!a) return;
    a->GetHudData(&data);
    if (data.eType != HT_Vardan) return;
    if (on != m_bForceHoldEvent) {
        PlayerInfo* info = Player();
        PlayerActor* pa = info ? info->GetPlayerActor() : nullptr;
        ShowConsoleButtons(false, nullptr);
        if (on && pa && pa->ActiveBrainIsPlayers()) {
            ButtonInfo b{};
            // The braces zero the fields, then Reset puts in the -1 marks; without it the zeros in
            // activeButtons would count as wanted buttons.
            b.Reset();
            const PlayerSettings* s = PlayerInfo::GetPlayerSettings();
            const int button = s && s->bWiiBlaster[m_playerIndex] ? CB_SquareOrX : CB_CircleOrB;
            b.activeButtons[button] = 1;
            b.buttonToSpam = button;
            b.fScaleFactor = 2.5f;
            b.fHeightOffset = 260.0f;
            b.bDraw3D = true;
            b.bShowBackground = false;
            b.vPos = a->HudWorldPosition();
            ShowConsoleButtons(true, &b);
            m_consoleButtons.pAttachedActor = a;
        }
    }
    m_bForceHoldEvent = on;
    if (target) m_vForceHoldTarget = *target;
}

void PlayerHud::UpdateConsoleButtons() {
    ConsoleButtons& cb = m_consoleButtons;
    if (cb.consoleButtonsIndex < 0) return;
    HudContainer* c = cb.pConsoleButtonsContainer;
    // An attached block follows its actor and turns with the camera. Others stay where
    // ShowConsoleButtons put them, though their button can still pulse.
    if (cb.pAttachedActor) {
        QVVector3 p = cb.pAttachedActor->HudWorldPosition();
        p.y += cb.buttonInfo.fHeightOffset;
        c->m_position = p;
        CameraManager* cams = CameraManager::Get();
        if (Camera* cam = cams ? cams->GetActiveCamera() : nullptr) {
            const Matrix& m = cam->m_cameraDataVisual.matrix;
            QVVector3 pyr = m.GetRotationPYR();
            // Half a turn from the camera's yaw and a negated pitch make the block face the
            // viewer; zero roll keeps it upright.
            c->m_rotation = QVVector3(-pyr.x, pyr.y - kPi, 0.0f);
            PlayerManager* pm = PlayerManager::Get();
            const PlayerGlobals* g = pm ? pm->m_pPlayerGlobals : nullptr;
            // The rate divides below, so zero must be kept out. With a rate of 500 and a distance
            // of 1000 the scale is 2 before the clamp, whose minimum must not exceed its maximum.
            if (g && g->ButtonPrompt_fScaleRate > 0.0f) {
                const float d = (p - m.Translation3()).Magnitude();
                c->m_scale = std::clamp(d / g->ButtonPrompt_fScaleRate, g->ButtonPrompt_fMinScale, g->ButtonPrompt_fMaxScale);
            }
        }
    }
    const int spam = cb.buttonInfo.buttonToSpam;
    if (spam >= 0 && spam < CB_NumConsoleButtons) {
        // Gives five pulses a second. |sin| repeats after kPi, so wrapping there causes no jump in
        // alpha, and the button goes from invisible to opaque in 0.1 s.
        cb.sinValue += 5.0f * kPi * gUpdateTimeDelta;
        if (cb.sinValue >= kPi) cb.sinValue -= kPi;
        m_pButtonPrompt[spam]->m_colour.w = fabsf(sinf(cb.sinValue));
    }
}

// One widget shows either the points count or a message. A player-driven actor without the join
// flag gets the steady count; otherwise the two take turns, fading in and out.
void PlayerHud::UpdateForcePointsText(HudActor* actor, PlayerInfo* info) {
    PlayerActor* pa = info ? info->GetPlayerActor() : nullptr;
    const bool playerDriven = pa && pa->ActiveBrainIsPlayers();
    if (playerDriven && !(actor && actor->HudJoinFlag())) {
        m_bShowingJoinText = false;
        m_pForcePointsText->m_fadeValue = 1.0f;
    } else {
        // The timer runs backwards in the fade-out, so timer / 0.25 is the alpha in both fades.
        // One turn lasts 0.25 + 2 + 0.25 = 2.5 seconds.
        m_joinTimer += m_joinState == 2 ? -gUpdateTimeDelta : gUpdateTimeDelta;
        switch (m_joinState) {
        case 0:
            m_pForcePointsText->m_fadeValue = std::min(m_joinTimer / 0.25f, 1.0f);
            if (m_joinTimer >= 0.25f) {
                m_joinState = 1;
                m_joinTimer = 0.0f;
            }
            break;
        case 1:
            m_pForcePointsText->m_fadeValue = 1.0f;
            if (m_joinTimer >= 2.0f) {
                m_joinState = 2;
                m_joinTimer = 0.25f;
            }
            break;
        default:
            m_pForcePointsText->m_fadeValue = std::max(m_joinTimer / 0.25f, 0.0f);
            if (m_joinTimer <= 0.0f) {
                m_joinState = 0;
                m_joinTimer = 0.0f;
                // The switch falls where alpha has reached zero, so the change of text isn't
                // visible.
                m_bShowingJoinText = !m_bShowingJoinText;
            }
            break;
        }
        if (m_bShowingJoinText)
            m_pForcePointsText->SetText(Translate(playerDriven ? "TEXT_UI_CHECKPOINT" : "TEXT_HUD_JOIN"));
    }
    // The widget holds the message now. The count pauses too, and later goes on from where it
    // stopped.
    if (m_bShowingJoinText) return;
    PlayerProgressData* progress = info ? info->GetPlayerProgressData() : nullptr;
    const int target = progress ? progress->m_currentForcePoints : 0;
    // The shown number rolls toward the real one, at 1000 a second while the gap is above 250 and
    // at 100 otherwise. At 1/60 s, with 0 shown and a target of 300, it adds 16 a frame up to 64,
    // then 1 a frame. min and max stop it at the target.
    const int d = target - m_currentForcePoints;
    if (d > 250)
        m_currentForcePoints = std::min(m_currentForcePoints + (int)(1000.0f * gUpdateTimeDelta), target);
    else if (d > 0)
        m_currentForcePoints = std::min(m_currentForcePoints + (int)(100.0f * gUpdateTimeDelta), target);
    else if (d == 0)
        m_currentForcePoints = target;
    else
        m_currentForcePoints = std::max(m_currentForcePoints - (int)(100.0f * gUpdateTimeDelta), target);
    char text[kForceTextSize];
    snprintf(text, sizeof text, "%d %s", m_currentForcePoints, Translate("POINTS"));
    m_pForcePointsText->SetText(text);
}

// Feeds the force meter and runs a cross-fade between the status ring and the power-up ring in
// four states: 0 idle, 1 power-up fading in, 2 held, 3 fading out.
void PlayerHud::UpdateStatusIndicators(HudActor* actor, PlayerInfo* info) {
    PlayerProgressData* progress = info ? info->GetPlayerProgressData() : nullptr;
    // Power-ups are looked for in state 0 alone, so one that begins during a fade or the hold
    // waits for the cycle to finish. If several run, the lowest type number wins.
    if (m_SITransitionState == 0 && progress) {
        for (int t = PUT_DoubleDamage; t <= PUT_Speed; ++t)
            if (progress->IsPowerupActive((PowerUpType)t)) {
                m_SITransitionState = 1;
                m_pActivePowerup = progress->GetPowerUp((PowerUpType)t);
                m_SIFadeTimer = 0.0f;
                // The effect database's record of the kind; a kind it lacks keeps the defaults.
                static const PowerupFXData sDefaults;
                const PowerupFXData* fx = VISFXManager::Get() ? VISFXManager::Get()->GetPowerupData(t) : nullptr;
                m_pPowerupStatusIndicator->SetPowerupData(fx ? fx : &sDefaults);
                m_pActivePowerupIndicator = m_pPowerupStatusIndicator;
                m_pPLayerMeter->AddChild(m_pPowerupStatusIndicator);
                break;
            }
    }
    const float r = actor ? actor->HudForceRatio() : 0.0f;
    m_pForceMeter->SetProgress(r);
    // In state 0 the ring fades as force drops: a ratio of 1 gives 1, 0.625 gives 0.5 and 0.25
    // gives 0. Lower ratios go negative and are clamped at the end. The other states replace this
    // value.
    float ringAlpha = 1.0f - (1.0f - r) / 0.75f;
    switch (m_SITransitionState) {
    case 1:
        m_SIFadeTimer += gUpdateTimeDelta;
        // The two rings cross over in two seconds: after one second each is at 0.5.
        m_modelColour.w = m_SIFadeTimer * 0.5f;
        ringAlpha = 1.0f - m_SIFadeTimer * 0.5f;
        if (m_SIFadeTimer >= 2.0f) {
            m_SITransitionState = 2;
            m_modelColour.w = 1.0f;
            ringAlpha = 0.0f;
        }
        break;
    case 2:
        ringAlpha = 0.0f;
        // Losing the progress data ends the hold just as expiry does. m_SIFadeTimer still holds
        // the two seconds or slightly more that state 1 reached, and state 3 counts down from
        // there.
        if (!m_pActivePowerup || !progress || !progress->IsPowerupActive((PowerUpType)m_pActivePowerup->eType))
            m_SITransitionState = 3;
        break;
    case 3:
        m_SIFadeTimer -= gUpdateTimeDelta;
        m_modelColour.w = std::max(m_SIFadeTimer * 0.5f, 0.0f);
        ringAlpha = 1.0f - m_SIFadeTimer * 0.5f;
        if (m_SIFadeTimer <= 0.0f) {
            m_SITransitionState = 0;
            m_modelColour.w = 0.0f;
            m_pPLayerMeter->RemoveChild(m_pPowerupStatusIndicator);
            m_pActivePowerupIndicator = nullptr;
            m_pActivePowerup = nullptr;
            ringAlpha = 1.0f;
        }
        break;
    default:
        if (r < m_forceStartFlash) {
            // At most one of the two indices is set, so the ring and its dying version replace
            // each other and don't stack. The index tests make the swap happen once per crossing
            // of the threshold.
            if (m_statusIndicatorDeathIndex < 0) {
                if (m_statusIndicatorIndex >= 0) m_pPLayerMeter->RemoveChild(m_statusIndicatorIndex);
                m_statusIndicatorIndex = -1;
                m_statusIndicatorDeathIndex = m_pPLayerMeter->AddChild(m_pStatusIndicatorDying);
            }
            m_pStatusIndicatorDying->m_colour.w = 0.5f + 0.5f * sinf(m_pSinValue);
            // The flash quickens as force runs out: at a ratio of 0.125 the phase advances at half
            // of m_flashSpeed, and at 0 at the full speed.
            const float k = r > 0.0f ? 1.0f - r / 0.25f : 1.0f;
            m_pSinValue += k * m_flashSpeed * gUpdateTimeDelta;
            if (m_pSinValue > kTwoPi) m_pSinValue -= kTwoPi;
        } else if (m_statusIndicatorIndex < 0) {
            if (m_statusIndicatorDeathIndex >= 0) m_pPLayerMeter->RemoveChild(m_statusIndicatorDeathIndex);
            m_statusIndicatorDeathIndex = -1;
            m_statusIndicatorIndex = m_pPLayerMeter->AddChild(m_pStatusIndicator);
            m_pSinValue = 0.0f;
            m_pStatusIndicatorDying->m_colour.w = 1.0f;
        }
        break;
    }
    m_pStatusIndicator->m_colour.w = std::clamp(ringAlpha, 0.0f, 1.0f);
    if (m_pActivePowerupIndicator) m_pActivePowerupIndicator->m_fadeValue = m_modelColour.w;
}

void PlayerHud::UpdateShake() {
    Shaker& s = m_shaker;
    HudObject* c = m_pPLayerMeter;
    if (s.fShakeTimer > 0.0f) {
        // A zero direction means no jolt is under way. Cosine and sine are never both zero, so a
        // chosen direction can't be taken for that mark. The frame that chooses doesn't move the
        // meter.
        if (s.vDirNorm.x == 0.0f && s.vDirNorm.y == 0.0f) {
            s.fAngle = QVRand_Float(&gViewSeed, -kPi, kPi);
            s.fShakeDistance = QVRand_Float(&gViewSeed, 1.0f, 100.0f);
            s.vDirNorm = QVVector3(cosf(s.fAngle), -sinf(s.fAngle), 0.0f);
        } else {
            c->m_position = c->m_position + s.vDirNorm * (s.fShakeSpeed * gUpdateTimeDelta);
            const QVVector3 d = c->m_position - m_playerHudPosition;
            // The squared offset is compared, so a random value of 1 to 100 lets a jolt travel 1
            // to 10 units: with 49 the meter snaps home once it is 7 units away.
            if (d.x * d.x + d.y * d.y >= s.fShakeDistance) {
                c->m_position = m_playerHudPosition;
                s.vDirNorm = QVVector3(0.0f, 0.0f, 0.0f);
            }
        }
        s.fShakeTimer = std::max(s.fShakeTimer - gUpdateTimeDelta, 0.0f);
    } else {
        c->m_position = m_playerHudPosition;
        s.fAngle = 0.0f;
        s.vDirNorm = QVVector3(0.0f, 0.0f, 0.0f);
    }
}

// The meter test stands for the whole tree: the other widgets used here are made by the same Init,
// so they aren't tested one by one.
void PlayerHud::Update() {
    if (!m_pPLayerMeter) return;
    PlayerInfo* info = Player();
    HudActor* actor = Actor();
    m_pItemCollectionWindow->Update(m_pPLayerMeter);
    UpdateConsoleButtons();
    m_pAmmoText->m_position = QVVector3(30.0f - m_pAmmoText->TextWidth() * 0.5f, 115.0f, 0.0f);
    if (m_fadeType != 0) {
        // Type 1 fades in and any other non-zero type fades out, over three seconds: after 0.75 s
        // the values are 0.25 and 0.75. The timer isn't rewound at the end, so whoever sets
        // m_fadeType must also zero m_fadeTimer.
        m_fadeTimer = std::min(m_fadeTimer + gUpdateTimeDelta, 3.0f);
        const float t = m_fadeTimer / 3.0f;
        m_pPLayerMeter->m_playerHudFadeValue = m_fadeType == 1 ? t : 1.0f - t;
        if (m_fadeTimer >= 3.0f) {
            m_pPLayerMeter->m_playerHudFadeValue = m_fadeType == 1 ? 1.0f : 0.0f;
            m_fadeType = 0;
        }
    }
    // Until SetTime has filled the buffer, the placeholder text from Init stays.
    if (m_playerIndex == 0 && m_pTimeBuffer[0]) m_pTimer->SetText(m_pTimeBuffer);
    if (m_pPointsBuffer[0]) m_pPoints->SetText(m_pPointsBuffer);
    InstantChallengeManager* icm = InstantChallengeManager::Get();
    const int points = icm && icm->m_pInstantChallenge ? icm->m_pInstantChallenge->GetPoints(m_playerIndex) : 0;
    // Compares with the score that the previous update left in s_otherPoints, which is why it is
    // read before being overwritten below. 300 against a stored 200 shows first place, and equal
    // scores show nothing.
    m_pPositionText->SetText(points > s_otherPoints   ? Translate("IC_1ST_PLACE")
                             : points < s_otherPoints ? Translate("IC_2ND_PLACE")
                                                      : "");
    s_otherPoints = points;
    m_pForcePointsText->m_position.y = m_hudType == HT_Vexan ? 68.0f : 85.0f;
    UpdateForcePointsText(actor, info);
    UpdateStatusIndicators(actor, info);
    float t = 0.0f, total = 0.0f;
    bool scoring = false;
    float progress = 0.0f;
    PlayerManager* pm = PlayerManager::Get();
    if (actor && actor->HudCombo(&t, &total, &scoring) && scoring && pm && info) {
        // A multiplier of 3 gives 0.6, three of the meter's five segments; from 5 upward the meter
        // is full. Without a scoring combo the progress stays 0.
        const float m = pm->ComboPointsToMultiplier(info->m_gameData.comboPoints);
        progress = m >= 5.0f ? 1.0f : 0.2f * m;
    }
    m_pComboMeter->m_pActor = actor;
    m_pComboMeter->m_comboPoints = info ? info->m_gameData.comboPoints : 0;
    m_pComboMeter->SetProgress(progress);
    if (!m_bAvatarOverride) {
        PlayerProgressData* pd = info ? info->GetPlayerProgressData() : nullptr;
        bool powered = false;
        for (int k = PUT_DoubleDamage; pd && k <= PUT_Speed; ++k) powered |= pd->IsPowerupActive((PowerUpType)k);
        // Avatar 0 is for a running power-up, 2 for low force and 1 otherwise. The index tests
        // leave an avatar that is already attached alone.
        if (powered) {
            if (m_avatar[0].index < 0) {
                HideAvatars();
                ShowAvatar(0);
            }
        } else {
            // A missing actor counts as full force here, while UpdateStatusIndicators takes it as
            // none.
            const float r = actor ? actor->HudForceRatio() : 1.0f;
            const int chosen = r <= m_forceSwitchAvatar ? 2 : 1;
            if (m_avatar[chosen].index < 0) {
                HideAvatars();
                ShowAvatar(chosen);
            }
        }
    }
    // The combo meter stays attached whatever the type, and is hidden through its fade value
    // unless the type is HT_Vardan.
    m_pComboMeter->m_fadeValue = m_hudType == HT_Vardan ? 1.0f : 0.0f;
    UpdateShake();
}

// Draws the marker from the target's world position, outside the meter, so the meter's fades and
// shakes don't touch it. Nothing appears unless a hold is on and a camera is active.
void PlayerHud::DrawTargets(const Matrix& m) {
    if (!m_pJumpTarget || !m_bForceHoldEvent) return;
    CameraManager* cams = CameraManager::Get();
    Camera* cam = cams ? cams->GetActiveCamera() : nullptr;
    if (!cam) return;
    const Matrix& view = cam->m_cameraDataVisual.matrix;
    const float dist = (m_vForceHoldTarget - view.Translation3()).Magnitude();
    // The camera matrix places the camera in the world, so its inverse carries the target into
    // view space.
    Matrix worldToView;
    worldToView.Inverse(&view);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    QVView_TransformPoint3Dto2D(m_vForceHoldTarget, worldToView, &x, &y, &z);
    m_pJumpTarget->m_position = QVVector3(x, y, 0.0f);
    // Shrinks with distance like an object in the world: 2 at 500 units, 1 at 1000 and 0.5 at
    // 2000. The test avoids dividing by zero.
    m_pJumpTarget->m_scale = dist > 0.0f ? 1000.0f / dist : 1.0f;
    m_pJumpTarget->Draw(m);
}
