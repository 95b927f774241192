/*
 * Runs a timed aiming game on the HUD, steered by the roll of a player's remote. Init builds the
 * panel, sounds and this console's own ring data once, and Activate then binds an actor and
 * console and starts a round. Update does the rest: it filters the roll, compares it with the
 * angle AimSector asks for, and moves from grabbing the charge to delivering it, then to the next
 * round or the end. A game ends through DoWinGame, BypassGame or ExitGame, which hand the actor
 * back through RestoreActor, or inside Update when the actor has gone. The ordinary and
 * highlighted ring images must be kept in step, since they show the same game in its two phases.
 */
#include "game/Entities/PropertyKinds/Property_ConsoleHack.h"

#include <cmath>

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Brains/PlayerBrain.h"
#include "game/Entities/LevelProps/InteractProp.h"
#include "game/Entities/Core/World.h"
#include "game/GameUser/GameInput.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "game/Messages/GameMessages.h"
#include "game/Messages/MsgListType.h"
#include "game/UI/Hud/PZHud.h"
#include "gameplay/QVSound.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVUtil.h"
#include "qv/input/QVInput.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVFont.h"
#include "qv/text/Translation.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831855f;
// How close (radians) and how long (seconds) the remote must point at the aim.
constexpr float kAimTolerance = 0.15f;
constexpr float kAimHoldTime = 0.1f;
// The remote's B button, and the button that started the game.
constexpr int kLeaveInput = 11;
constexpr int kStartInput = 15;

// Sizes are square here, so a caller wanting another shape changes the height afterwards. A null
// container leaves the element without a parent, as for the two message images.
template <class T>
T* Element(HudContainer* into, T* e, float size, float scale) {
    e->m_width = e->m_height = size;
    e->m_scale = scale;
    if (into) into->AddChild(e);
    return e;
}

// Gives null once the handle no longer holds its actor, so callers need only one test.
Actor* ActorOf(const GameActorHandle& h) { return h.IsValid() ? h.pActor : nullptr; }

// Falls back to device 0 if any link from actor to input is missing.
QVInputDevices DeviceOf(Actor* a) {
    return a && a->pPlayerBrain && a->pPlayerBrain->pInput ? a->pPlayerBrain->pInput->device : (QVInputDevices)0;
}

void SendTo(Actor* a, int id) {
    if (!a) return;
    QVMessage m{id, nullptr};
    a->Message(&m);
}

void PlayActorAnim(Actor* a, QVAnim* anim) {
    if (!a || !anim || !a->pAnimator) return;
    a->pAnimator->PlayAnim(anim, 0.1f, 1.0f, 0.0f, 0.0f);
}

}  // namespace

bool Property_ConsoleHack::CreateReflect() { return MakeReflect<PropertyReflect_ConsoleHack>(); }

void Property_ConsoleHack::Init() {
    PropertyReflect_ConsoleHack* r = Record();
    m_bPlayable = r && r->IsPlayable();
    if (r && !m_bPlayable)
        OSReport("ConsoleHack: %s: the hack record needs a first ring of four segments; the console cannot be hacked\n",
                 QVProp_TypeName(pEntity));
    // This console's own copy of the rings and the target.
    m_ringCount = 0;
    // At most three rings are copied, the size of the arrays. Quadrants past a ring's own segments
    // become black, so a ring with two segments fills entries 0 and 1 and leaves 2 and 3 black.
    for (int k = 0; r && k < r->iRingCount && k < 3; k++) {
        const Ring& ring = r->pRings[k];
        for (int q = 0; q < 4; q++) m_ringColours[k][q] = q < ring.iSegmentCount ? ring.pSegment[q].colour : SC_Black;
        m_ringNums[k] = ring.iRingNum;
        m_ringCount++;
    }
    m_startCharge = r ? r->vStartCharge : QVVector4(1.0f, 0.0f, 0.0f, 1.0f);

    vQuadrantColours[SC_Black] = QVVector4(0.15f, 0.15f, 0.15f, 1.0f);
    vQuadrantColours[SC_Red] = QVVector4(1.0f, 0.0f, 0.0f, 1.0f);
    vQuadrantColours[SC_Green] = QVVector4(0.0f, 1.0f, 0.0f, 1.0f);
    vQuadrantColours[SC_Blue] = QVVector4(0.0f, 0.0f, 1.0f, 1.0f);

    m_messageTimer = 0.0f;
    m_pJoinColourSound = QVSound_Create("HackingConsoleCorrect");
    m_pFailColourSound = QVSound_Create("HackingConsoleFail");
    m_pTurnSound = QVSound_Create("HackingConsoleTurn");
    m_pInstFont = QVFont::Create("UIFont");
    m_netPlayerIndex = 0;
    m_currentRotation = 0.0f;
    m_rotationState = 0;
    m_isControlling = m_hasWonGame = m_bActive = false;
    m_selectedRing = 0;
    m_spamCounter = 0;
    m_spamTimer = 0.0f;
    m_spamWin = false;
    m_triggerButton = 9;
    m_movePrevious = QVVector3::zero;
    m_previousAngle = m_changeRingTimer = 0.0f;
    m_hackPos = QVVector3(-200.0f, -135.0f, 0.0f);
    m_exitTimer = 0.0f;
    m_buttonReleased = false;
    m_console = nullptr;
    m_wiiMoteCloseToSectorTimer = 0.0f;
    m_actorAnimState = 0;
    m_bPulseWiiMote = false;
    m_CurrentTimerValue = 0.0f;
    m_CurrentGameProgress = 0;
    m_LastWinSector = -1;
    m_numGameRepeatsWii = r ? r->iNumRepeatsWii : 3;
    // The count indexes the array of progress lights, so it is held between 1 and
    // CONSOLEHACK_MAX_REPEATS: a record asking for 8 gets 5, and one asking for 0 gets 1.
    if (m_numGameRepeatsWii > CONSOLEHACK_MAX_REPEATS) m_numGameRepeatsWii = CONSOLEHACK_MAX_REPEATS;
    if (m_numGameRepeatsWii < 1) m_numGameRepeatsWii = 1;
    m_TimeLimit = r ? r->fTimeLimitWii : 20.0f;
    m_SectorToIgnore = HS_BottomRight;
    // Tells Update to fill the whole roll filter from its first reading.
    m_bFirstUpdate = true;
    m_wiiMoteFilterIndex = 0;

    // The game panel, in drawing order.
    const float s = fHackScaleFactor;
    m_pContainer = QV_NEW HudContainer(32);
    m_pContainer->m_width = m_pContainer->m_height = 64.0f;
    m_pBackGround = Element(m_pContainer, QV_NEW HudImage("HackBG"), 128.0f, s);
    m_pHackImage = Element(m_pContainer, QV_NEW HackImage("0-25_Segment01"), 128.0f, s);
    m_pHackImage->Init();
    m_pHackImage->m_widthHeightscaleFactor = 1.5f;
    m_pCentreCharge = Element(m_pContainer, QV_NEW HudImage("CentreCharge"), 256.0f, s);
    m_pCentreCharge->m_colour = QVVector4(0.5f, 0.5f, 0.5f, 1.0f);
    m_pWinQuadrant = Element(m_pContainer, QV_NEW WinSector("OuterSegment01"), 64.0f, s);
    m_pWinQuadrant->m_colour = QVVector4(0.0f, 1.0f, 0.0f, 1.0f);
    m_pHackImageHighlighted = Element(m_pContainer, QV_NEW HackImage("0-25_Segment01_Highlighted"), 128.0f, s);
    m_pHackImageHighlighted->Init();
    m_pHackImageHighlighted->m_enabled = false;
    m_pHackImageHighlighted->m_colour = QVVector4(0.0f, 0.0f, 0.0f, 0.0f);
    m_pWiiMoteGhostImage = Element(m_pContainer, QV_NEW HudImage("Wii_Remote_Dimmed"), 128.0f, s);
    m_pWiiMoteImage = Element(m_pContainer, QV_NEW HudImage("Wii_Remote"), 128.0f, s);
    m_pWiiMoteGlowImage = Element(m_pContainer, QV_NEW HudImage("Wii_Remote_Glow"), 128.0f, s);
    m_pWiiMoteGlowImage->m_colour = QVVector4(1.0f, 1.0f, 1.0f, 0.0f);
    m_pWiiTimerImage = Element(m_pContainer, QV_NEW WiiTimerImage("Wii_OuterCircle_Link"), 145.0f, s);
    m_pWiiTimerImage->m_time = 0.0f;
    for (int i = 0; i < m_numGameRepeatsWii; i++) {
        HudImage* light = Element(m_pContainer, QV_NEW HudImage("Wii_Light_Indicator"), 16.0f, s);
        light->m_height = 8.0f;
        // The lights form a column 12 units apart: three repeats put them at -100, -88 and -76.
        light->m_position = QVVector3(92.0f, 12.0f * (float)i - 100.0f, 0.0f);
        light->m_colour = QVVector4(1.0f, 0.0f, 0.0f, 1.0f);
        m_pWiiGameProgressImages[i] = light;
    }
    // The button prompt: B leaves.
    m_pButtonContainer = QV_NEW HudContainer(32);
    m_pButtonContainer->m_width = m_pButtonContainer->m_height = 128.0f;
    m_pButtonContainer->m_position = QVVector3(0.0f, -135.0f, 0.0f);
    m_pButtonBKGnd = Element(m_pButtonContainer, QV_NEW HudImage("WiiConsoleButtonBG"), 64.0f, 2.0f);
    m_pInstructions[1] = Translation_GetString("HUD_HACK_EXIT");
    m_pButton[1] = Element(m_pButtonContainer, QV_NEW HudImage("Wii_B_Button"), 16.0f, 2.0f);
    m_pButton[1]->m_position = QVVector3(-30.0f, 0.0f, 0.0f);
    m_pInstructionText[1] = QV_NEW HudText(32, m_pInstFont, 64.0f, 20.0f, FONTJUSTIFY_CENTRE);
    m_pInstructionText[1]->SetText(m_pInstructions[1]);
    m_pInstructionText[1]->m_width = 64.0f;
    m_pInstructionText[1]->m_height = 20.0f;
    m_pInstructionText[1]->m_scale = 2.0f;
    m_pInstructionText[1]->m_position = QVVector3(-30.0f, 30.0f, 0.0f);
    m_pButtonContainer->AddChild(m_pInstructionText[1]);
    // The message screen.
    m_messageContainer = QV_NEW HudContainer(1);
    // Both message images start without a parent; the success and override screens add the one
    // they need when shown.
    m_pWinImage = Element<HudImage>(nullptr, QV_NEW HudImage("HackSuccess"), 128.0f, s);
    m_pOverrideImage = Element<HudImage>(nullptr, QV_NEW HudImage("HackOverride"), 128.0f, s);
    m_messageContainerIndex = -1;

    // Both panels are on the HUD from the start but stay hidden until Activate enables them.
    m_pContainer->m_enabled = m_pButtonContainer->m_enabled = false;
    if (PZHud* hud = PZHud::Get()) {
        hud->AddObject(m_pContainer, 6);
        hud->AddObject(m_pButtonContainer, 6);
    }
}

void Property_ConsoleHack::Deinit() {
    QVSound_Destroy(&m_pJoinColourSound);
    QVSound_Destroy(&m_pFailColourSound);
    QVSound_Destroy(&m_pTurnSound);
    PZHud* hud = PZHud::Get();
    if (hud && m_pContainer) hud->RemoveObject(m_pContainer, 6);
    if (hud && m_pButtonContainer) hud->RemoveObject(m_pButtonContainer, 6);
    // The message container is on the HUD only while its timer runs, unlike the two panels, which
    // stay there from Init on.
    if (hud && m_messageContainer && m_messageTimer > 0.0f) hud->RemoveObject(m_messageContainer, 6);
    // The containers let go of their children before these are deleted, so none is left pointing
    // at a freed element.
    if (m_pContainer) m_pContainer->RemoveAllChildren();
    if (m_pButtonContainer) m_pButtonContainer->RemoveAllChildren();
    if (m_messageContainer) m_messageContainer->RemoveAllChildren();
    delete m_pBackGround;
    delete m_pHackImage;
    delete m_pCentreCharge;
    delete m_pWinQuadrant;
    delete m_pHackImageHighlighted;
    delete m_pWiiMoteGhostImage;
    delete m_pWiiMoteImage;
    delete m_pWiiMoteGlowImage;
    delete m_pWiiTimerImage;
    for (HudImage*& l : m_pWiiGameProgressImages) {
        delete l;
        l = nullptr;
    }
    delete m_pButtonBKGnd;
    // Only entry 1 is ever filled; the others are null, and deleting null does nothing.
    for (int i = 0; i < 4; i++) {
        delete m_pButton[i];
        delete m_pInstructionText[i];
        m_pButton[i] = nullptr;
        m_pInstructionText[i] = nullptr;
    }
    delete m_pWinImage;
    delete m_pOverrideImage;
    delete m_pContainer;
    delete m_pButtonContainer;
    delete m_messageContainer;
    if (m_pInstFont) m_pInstFont->Destroy();
    m_pInstFont = nullptr;
    // Clearing the pointers matters beyond tidiness: Update takes a null m_pContainer as the sign
    // that there is no panel to run.
    m_pBackGround = m_pCentreCharge = m_pWiiMoteGhostImage = m_pWiiMoteImage = m_pWiiMoteGlowImage = nullptr;
    m_pButtonBKGnd = m_pWinImage = m_pOverrideImage = nullptr;
    m_pHackImage = m_pHackImageHighlighted = nullptr;
    m_pWinQuadrant = nullptr;
    m_pWiiTimerImage = nullptr;
    m_pContainer = m_pButtonContainer = m_messageContainer = nullptr;
}

// Plays at the console's position, or at the zero vector when there is no console or it has no
// transform.
void Property_ConsoleHack::PlayAt(QVSound* sound) {
    if (!sound) return;
    QVVector3 at = m_console && m_console->pLocalToWorld ? m_console->pLocalToWorld->Translation3() : QVVector3::zero;
    sound->Play(&at);
}

// The lock flag decides the phase. While it is off, the answer is the primary quadrant of the
// selected ring, or the top right one if that ring has none; once it is on, the answer is the
// winning sector.
int Property_ConsoleHack::AimSector() const {
    if (!m_pHackImage) return HS_TopRight;
    if (!m_pHackImage->m_selectionLockedToWiiMote) {
        const int p = m_pHackImage->m_ringData[m_pHackImage->m_selection].primary;
        return p >= 0 ? p : HS_TopRight;
    }
    return m_pHackImage->m_winningSector;
}

// Starts a game for one actor; a record that is not playable, or an entity that is not an Actor,
// leaves everything untouched. With watchOnly the panel is shown and the actor animated, but
// Update reads no input and cannot win, fail or leave.
void Property_ConsoleHack::Activate(GameEntity* actor, InteractProp* console, bool watchOnly) {
    Actor* a = dynamic_cast<Actor*>(actor);
    if (!m_bPlayable || !a) return;
    m_isControlling = !watchOnly;
    m_CurrentTimerValue = 0.0f;
    m_hActor = a;
    if (a->pPlayerBrain) a->pPlayerBrain->PopPressed(GIA_Interact);
    m_console = console;
    if (console) console->m_ignoreTriggerMessage = true;
    // The leave button is ignored until this runs out. A destroyed console sets it back to zero
    // below, as there is no start animation to sit through.
    m_exitTimer = 2.0f;
    const ActorAnims& anims = GroundAnims(a);
    if (!console || !console->bPropDestroyed) {
        PlayActorAnim(a, anims.pHackConsoleStart);
        // Update steps this on as each animation finishes: 1 (start) leads to 2 (crouch), then to
        // 0 (kneel). A destroyed console goes straight to the kneel with 0.
        m_actorAnimState = 1;
    } else {
        PlayActorAnim(a, anims.pHackConsoleKneel);
        m_actorAnimState = 0;
        m_exitTimer = 0.0f;
    }
    // This has to come before the quadrant is set, because it draws the m_startCharge used on the
    // next line.
    RandomizeGame();
    m_pWinQuadrant->SetQuadrant(m_startCharge);
    m_pHackImage->SetupGame(this, m_pWinQuadrant->m_quadrant);
    m_pHackImageHighlighted->SetupGame(this, m_pWinQuadrant->m_quadrant);
    m_CurrentGameProgress = 0;
    SendTo(a, MSG_DisableInput);
    const int slot = a->pPlayerInfo ? a->pPlayerInfo->index : 0;
    if (PZHud* hud = PZHud::Get()) {
        hud->ShowPlayerHud(slot, false);
        // The slot comes from the player's info, so it is checked before it indexes the HUD's
        // player entries.
        if (slot >= 0 && slot < 2) {
            hud->m_player[slot].m_fadeType = 2;
            hud->m_player[slot].m_fadeTimer = 0.0f;
        }
    }
    // Slot 0 plays on the left and any other slot on the right, and the message screen later
    // appears in the same place.
    m_hackPos.x = slot == 0 ? -200.0f : 200.0f;
    m_pContainer->m_position = m_hackPos;
    m_messageContainer->m_position = m_hackPos;
    m_bActive = true;
    m_pContainer->m_enabled = m_pButtonContainer->m_enabled = true;
    m_buttonReleased = false;
    m_netPlayerIndex = slot;
    OSReport("ConsoleHack: %s %d hacks %s %d\n", QVProp_TypeName(a), (int)a->uniqueID, QVProp_TypeName(pEntity),
             pEntity ? (int)pEntity->uniqueID : 0);
}

// Sets up a new round: unlocks both images, shows the ordinary one, and draws a charge and a
// target quadrant. The clock and the count of rounds won are left alone, so both carry over from
// round to round.
void Property_ConsoleHack::RandomizeGame() {
    for (HackImage* h : {m_pHackImage, m_pHackImageHighlighted}) h->m_selectionLockedToWiiMote = false;
    m_pHackImage->m_enabled = true;
    m_pHackImage->m_colour = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    m_pHackImageHighlighted->m_enabled = false;
    m_pHackImageHighlighted->m_colour = QVVector4(0.0f, 0.0f, 0.0f, 0.0f);
    int charge;
    // The charge may not start on the previous target, where the remote is still pointing after a
    // win, nor in the ignored sector. In the first round m_LastWinSector is -1 and rules nothing
    // out.
    do charge = QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, 4);
    while (charge == m_LastWinSector || charge == m_SectorToIgnore);
    int target;
    do {
        target = QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, 4);
        float c[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // The target is passed as a vector with a single 1, so target 1 gives (0, 1, 0, 0).
        // ResetGame later feeds the same vector back to restore this target.
        c[target] = 1.0f;
        m_startCharge = QVVector4(c[0], c[1], c[2], c[3]);
        // Runs again on each draw, so the win quadrant ends up on the target that was accepted.
        m_pWinQuadrant->SetQuadrant(m_startCharge);
    } while (target == charge || target == m_SectorToIgnore);
    m_ringCount = 1;
    m_LastWinSector = target;
    // Only ring 0 is used from here on, with one green quadrant for the charge and three black
    // ones, replacing the colours Init copied from the record.
    for (int q = 0; q < 4; q++) m_ringColours[0][q] = q == charge ? SC_Green : SC_Black;
    m_pHackImage->SetupGame(this, (HackSector)target);
    m_pHackImageHighlighted->SetupGame(this, (HackSector)target);
}

// Starts the count again after the time has run out. Nothing is drawn anew: the charge and target
// of the current round stay, but it is back in the grabbing phase with no rounds won and a fresh
// clock.
void Property_ConsoleHack::ResetGame() {
    m_bPulseWiiMote = false;
    m_pWiiMoteGlowImage->m_colour = QVVector4(1.0f, 1.0f, 1.0f, 0.0f);
    m_CurrentTimerValue = 0.0f;
    m_pWinQuadrant->SetQuadrant(m_startCharge);
    m_pHackImage->SetupGame(this, m_pWinQuadrant->m_quadrant);
    m_pHackImageHighlighted->SetupGame(this, m_pWinQuadrant->m_quadrant);
    for (HackImage* h : {m_pHackImage, m_pHackImageHighlighted}) h->m_selectionLockedToWiiMote = false;
    m_pHackImage->m_enabled = true;
    m_pHackImage->m_colour = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    m_pHackImageHighlighted->m_enabled = false;
    m_pHackImageHighlighted->m_colour = QVVector4(0.0f, 0.0f, 0.0f, 0.0f);
    m_CurrentGameProgress = 0;
}

// Common end of a game: settles the points, gives the actor its input back and hides both panels.
// A reward of 0 skips the points and a negative one is passed on as it is. The player HUD is not
// brought back here; ExitGame does that at once, while a win or bypass leaves it to
// CloseMessageScreen.
void Property_ConsoleHack::RestoreActor(int forceReward, bool keepState) {
    Actor* a = ActorOf(m_hActor);
    if (a && forceReward && a->pPlayerInfo)
        if (PlayerProgressData* p = a->pPlayerInfo->GetPlayerProgressData())
            p->AdjustForcePoints(forceReward, false, false, false);
    if (a && a->pPlayerBrain) a->pPlayerBrain->PopPressed(GIA_Interact);
    if (a && !keepState) a->SetState_IdleWalkRunJumpAttackFall();
    SendTo(a, MSG_EnableInput);
    m_pContainer->m_enabled = m_pButtonContainer->m_enabled = false;
}

void Property_ConsoleHack::DoWinGame() {
    if (m_console) m_console->m_ignoreTriggerMessage = false;
    m_bActive = false;
    m_pCentreCharge->m_colour = QVVector4(0.0f, 1.0f, 0.0f, 1.0f);
    ActivateSuccessScreen();
    // Without a record the reward is 100 points.
    const int reward = Record() ? Record()->iForceReward : 100;
    OSReport("ConsoleHack: %s %d hacked: %d force points\n", QVProp_TypeName(pEntity), pEntity ? (int)pEntity->uniqueID : 0,
             reward);
    RestoreActor(reward, false);
}

void Property_ConsoleHack::BypassGame() {
    if (m_console) m_console->m_ignoreTriggerMessage = false;
    m_bActive = false;
    m_pCentreCharge->m_colour = QVVector4(0.0f, 1.0f, 0.0f, 1.0f);
    ActivateOverrideScreen();
    // Forcing the console costs the player: the adjustment is -1000 points, where a normal win
    // pays.
    RestoreActor(-1000, false);
}

void Property_ConsoleHack::ExitGame(bool keepState) {
    Actor* a = ActorOf(m_hActor);
    // With no actor left there is nobody to restore; Update shuts the panel down itself in that
    // case.
    if (!a) return;
    const int slot = a->pPlayerInfo ? a->pPlayerInfo->index : 0;
    if (PZHud* hud = PZHud::Get()) {
        hud->ShowPlayerHud(slot, true);
        if (slot >= 0 && slot < 2) {
            hud->m_player[slot].m_fadeType = 1;
            hud->m_player[slot].m_fadeTimer = 0.0f;
        }
    }
    m_bActive = false;
    // Someone who only watched does not touch the console's state.
    if (m_console && m_isControlling) {
        if (World* w = World::Get()) w->BroadcastListAdd(m_console, MLT_InteractTargets);
        m_console->m_ignoreTriggerMessage = true;
    }
    RestoreActor(0, keepState);
}

void Property_ConsoleHack::ActivateSuccessScreen() {
    // The screen stays up for three seconds, counted down in Update even though the game itself is
    // already inactive.
    m_messageTimer = 3.0f;
    m_messageContainerIndex = m_messageContainer->AddChild(m_pWinImage);
    if (PZHud* hud = PZHud::Get()) hud->AddObject(m_messageContainer, 6);
}

void Property_ConsoleHack::ActivateOverrideScreen() {
    m_messageTimer = 3.0f;
    m_messageContainerIndex = m_messageContainer->AddChild(m_pOverrideImage);
    if (PZHud* hud = PZHud::Get()) hud->AddObject(m_messageContainer, 6);
}

// Takes the message down and brings the player's HUD back, using the slot stored by Activate so
// that it works even if the actor has since gone.
void Property_ConsoleHack::CloseMessageScreen() {
    m_messageTimer = 3.0f;
    m_messageContainer->RemoveAllChildren();
    m_messageContainerIndex = -1;
    if (PZHud* hud = PZHud::Get()) {
        hud->RemoveObject(m_messageContainer, 6);
        hud->ShowPlayerHud(m_netPlayerIndex, true);
        if (m_netPlayerIndex >= 0 && m_netPlayerIndex < 2) hud->m_player[m_netPlayerIndex].m_fadeType = 1;
    }
}

void Property_ConsoleHack::Update() {
    if (!IsEnabled() || !m_pContainer) return;
    // This stands before the active test because the message is shown after the game has ended;
    // behind that test it would never close.
    if (m_messageTimer > 0.0f) {
        m_messageTimer -= gUpdateTimeDelta;
        if (m_messageTimer < 0.0f) {
            CloseMessageScreen();
            // CloseMessageScreen sets the timer to 3 again, so it must be zeroed after the call or
            // the screen would be closed a second time.
            m_messageTimer = 0.0f;
        }
    }
    if (!m_bActive) return;
    Actor* a = ActorOf(m_hActor);
    // The player's actor is gone: the game ends without it.
    if (!a) {
        m_bActive = false;
        m_pContainer->m_enabled = m_pButtonContainer->m_enabled = false;
        return;
    }
    if (m_bPulseWiiMote) {
        // The glow fades by a fixed step per update, not by time: from full it is gone after about
        // ten updates.
        m_pWiiMoteGlowImage->m_colour.w -= 0.1f;
        if (m_pWiiMoteGlowImage->m_colour.w < 0.0f) {
            m_bPulseWiiMote = false;
            m_pWiiMoteGlowImage->m_colour = QVVector4(1.0f, 1.0f, 1.0f, 0.0f);
        }
    }
    if (a->pAnimator && m_actorAnimState != 0 && a->pAnimator->IsFinished()) {
        const ActorAnims& anims = GroundAnims(a);
        PlayActorAnim(a, m_actorAnimState == 1 ? anims.pHackConsoleCrouch : anims.pHackConsoleKneel);
        m_actorAnimState = m_actorAnimState == 1 ? 2 : 0;
    }
    m_changeRingTimer = fmaxf(0.0f, m_changeRingTimer - gUpdateTimeDelta);
    m_exitTimer = fmaxf(0.0f, m_exitTimer - gUpdateTimeDelta);

    if (m_isControlling) {
        const QVInputDevices device = DeviceOf(a);
        QVVector3 acc;
        // If no reading is available the last rotation stays in use, and the aim test and the
        // clock below carry on.
        if (QVInput_GetAcceleration(device, &acc)) {
            // Brings the roll into the range from 0 up to 2 pi. With x at 0 and z at 1 the
            // arctangent is 0 and the roll is pi.
            const float roll = fmodf(kPi - atan2f(acc.x, acc.z), kTwoPi);
            if (m_bFirstUpdate) {
                // Filling every slot with the first reading keeps the average from being pulled
                // towards the zeros the filter starts with.
                for (float& f : m_wiiMoteRotationFilter) f = roll;
                m_bFirstUpdate = false;
            } else {
                m_wiiMoteRotationFilter[m_wiiMoteFilterIndex] = roll;
                m_wiiMoteFilterIndex = (m_wiiMoteFilterIndex + 1) % 3;
            }
            float sum = 0.0f;
            for (float s : m_wiiMoteRotationFilter) {
                // Angles cannot be averaged directly across the 0 to 2 pi seam, so each sample is
                // taken as its shortest difference from the newest one. With a roll of 0.1, a
                // stored 6.2 differs by 6.1, which becomes about -0.18, so it counts as -0.08 and
                // not as 6.2.
                float d = s - roll;
                if (d > kPi) d -= kTwoPi;
                if (d < -kPi) d += kTwoPi;
                sum += roll + d;
            }
            const float filtered = sum / 3.0f;
            m_pWiiMoteImage->m_rotation.z = m_pWiiMoteGlowImage->m_rotation.z = filtered;
            m_pHackImage->m_wiiMoteRotation = m_pHackImageHighlighted->m_wiiMoteRotation = filtered;
        }
        const float aim = kHackSectorAngle[AimSector()];
        m_pWiiMoteGhostImage->m_rotation.z = aim;
        // The tolerance is about 8.6 degrees either way, and one update outside it starts the hold
        // time from zero.
        if (fabsf(m_pWiiMoteImage->m_rotation.z - aim) < kAimTolerance)
            m_wiiMoteCloseToSectorTimer += gUpdateTimeDelta;
        else
            m_wiiMoteCloseToSectorTimer = 0.0f;
        if (m_wiiMoteCloseToSectorTimer > kAimHoldTime) {
            m_wiiMoteCloseToSectorTimer = 0.0f;
            // The first completed hold grabs the charge: the highlighted image takes over, and
            // locking makes AimSector return the target from the next update. The timer was
            // cleared just above, so the target needs a full hold of its own.
            if (!m_pHackImage->m_selectionLockedToWiiMote) {
                m_pHackImage->m_selectionLockedToWiiMote = m_pHackImageHighlighted->m_selectionLockedToWiiMote = true;
                m_pHackImage->m_enabled = false;
                m_pHackImageHighlighted->m_enabled = true;
                m_pHackImageHighlighted->m_colour = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
                PlayAt(m_pJoinColourSound);
                m_bPulseWiiMote = true;
                m_pWiiMoteGlowImage->m_colour = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
            } else {
                // A hold made while locked is a delivery. With three repeats, the first two
                // deliveries lead to new rounds and the third wins.
                m_CurrentGameProgress++;
                if (m_CurrentGameProgress >= m_numGameRepeatsWii) {
                    m_hasWonGame = true;
                    DoWinGame();
                    // The game is over and its panel hidden, so the clock, button and override
                    // steps below must not run in this update.
                    return;
                }
                RandomizeGame();
                PlayAt(m_pJoinColourSound);
                m_bPulseWiiMote = true;
                m_pWiiMoteGlowImage->m_colour = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
            }
        }
        // The clock is not cleared when a round is won, so the limit covers all the repeats
        // together: with 20 seconds and three rounds, the third must be finished before those 20
        // seconds are up.
        m_CurrentTimerValue += gUpdateTimeDelta;
        if (m_CurrentTimerValue > m_TimeLimit) {
            PlayAt(m_pFailColourSound);
            ResetGame();
        }
        // The dial takes the used share of the limit, so 5 seconds out of 20 gives 0.25. A limit
        // of zero or less shows it full and avoids the division.
        m_pWiiTimerImage->m_time = m_TimeLimit > 0.0f ? m_CurrentTimerValue / m_TimeLimit : 1.0f;
        for (int i = 0; i < m_numGameRepeatsWii; i++)
            m_pWiiGameProgressImages[i]->m_colour =
                i < m_CurrentGameProgress ? QVVector4(0.0f, 1.0f, 0.0f, 1.0f) : QVVector4(1.0f, 0.0f, 0.0f, 1.0f);
        // ExitGame clears m_bActive, which also keeps the win checks at the end of this update
        // from running.
        if (m_exitTimer <= 0.0f && QVInput_Pressed(kLeaveInput, device)) {
            m_pHackImage->Reset();
            m_pHackImageHighlighted->Reset();
            ExitGame(false);
            m_selectedRing = 0;
            OSReport("ConsoleHack: %s left without a win\n", QVProp_TypeName(pEntity));
        }
        // The first release of the button that started the game begins the two seconds of grace
        // afresh, so the wait counts from letting go and not from the press. Later releases change
        // nothing.
        if (!m_buttonReleased && QVInput_Released(kStartInput, device)) {
            m_buttonReleased = true;
            m_exitTimer = 2.0f;
        }
        // Every press of the trigger button (the remote's 2) counts towards
        // the override: enough of them within one window bypass the hack.
        if (QVInput_Pressed(m_triggerButton, device)) m_spamCounter++;
    }
    m_pHackImage->SelectRing(m_selectedRing);
    m_pHackImageHighlighted->SelectRing(m_selectedRing);
    m_spamTimer += gUpdateTimeDelta;
    // The windows are fixed and do not slide: at the end of each one the presses are judged and
    // cleared. Twelve within one window succeed, while six at the end of one and six at the start
    // of the next do not.
    if (m_spamTimer > 4.0f) {
        m_spamWin = m_spamCounter >= 12;
        m_spamCounter = 0;
        m_spamTimer = 0.0f;
    }
    // The active flag is tested again because the player may have left earlier in this same
    // update, and a game that was left must not pay out. A win on the ring image goes before the
    // override, so the player is not charged when both come together.
    if (m_isControlling && m_bActive) {
        if (m_pHackImage->m_hasWon) {
            m_hasWonGame = true;
            DoWinGame();
        } else if (m_spamWin) {
            BypassGame();
        }
        m_rotationState = m_pHackImage->m_rotationState;
    }
}
