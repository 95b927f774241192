/*
 * Drives a challenge as a state machine that Update steps once per call, from prompt through
 * countdown, attempt, win delay and win message to clean-up. Activate opens the prompt, and an
 * accepted prompt leads to a countdown that ends by creating the contest object for the marker's
 * type. During the attempt, goal events reach that object through IncrementGoalCount, while Update
 * copies its scores to the player blocks and runs the clock. SetStateWinDelay then has the contest
 * pick a winner, which calls back into the manager to fill the win screen. Init must have run
 * before any of this, since prompt and win screen share its texts and container.
 */
#include "game/UI/Hud/InstantChallengeManager.h"

#include <cmath>
#include <cstdio>

#include "game/GameInfo/GlobalData.h"
#include "game/GameUser/GameInput.h"
#include "game/GameUser/GameUser.h"
#include "game/GameUser/PlayerActor.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/UI/Hud/HudActor.h"
#include "game/UI/Hud/PZHud.h"
#include "qv/core/FrameGlobals.h"
#include "qv/input/QVInput.h"
#include "qv/render/QVFont.h"
#include "qv/scene/QVProp.h"
#include "qv/sound/Sound.h"
#include "qv/text/Translation.h"

namespace {
// Returns null both when there is no player manager and when the manager has no player for the
// slot, so callers need a single check.
PlayerInfo* Slot(int slot) {
    PlayerManager* pm = PlayerManager::Get();
    return pm ? pm->GetPlayerBySlot(slot) : nullptr;
}
HudActor* SlotActor(int slot) {
    PlayerInfo* info = Slot(slot);
    PlayerActor* a = info ? info->GetPlayerActor() : nullptr;
    return a ? dynamic_cast<HudActor*>(a) : nullptr;
}
// The slot test guards the array access, so a slot such as -1 gives null. The result points into
// the HUD and is not owned by the caller.
PlayerHud* Block(int slot) {
    PZHud* hud = PZHud::Get();
    return hud && (slot == 0 || slot == 1) ? &hud->m_player[slot] : nullptr;
}
void Lock(bool lock) {
    if (PlayerManager* pm = PlayerManager::Get()) lock ? pm->LockPlayerControls() : pm->UnlockPlayerControls();
}
// Falls back to the key itself when there is no translation, and to an empty text for a null key,
// so the result is never null.
const char* Translate(const char* key) {
    const char* t = key ? Translation_GetString(key) : nullptr;
    return t ? t : (key ? key : "");
}
// The caller owns the new image; those made in Init are released with Delete in Deinit.
HudImage* Image(const char* material, float w, float h, float scale, const QVVector3& pos) {
    HudImage* i = QV_NEW HudImage(material);
    i->m_width = w;
    i->m_height = h;
    i->m_scale = scale;
    i->m_position = pos;
    return i;
}
template <class T>
void Delete(T*& p) {
    delete p;
    p = nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------
// Contest kinds

bool InstantChallenge::Init(ChallengeMarker* trigger, int triggeredBy) {
    m_pTrigger = trigger;
    iGoalCount[0] = iGoalCount[1] = 0;
    bIsFinished = true;
    m_challengeType = trigger && trigger->GetChallengeData() ? trigger->GetChallengeData()->eType : (int)CT_None;
    if (!trigger) return false;
    bIsFinished = false;
    m_triggeredBy = triggeredBy;
    // Gives back the controls that AcceptChallenge locked for the length of the countdown.
    Lock(false);
    // The start script runs before a derived Init does its own setup, so CollectionChallenge looks
    // up its collectables after it.
    trigger->RunChallengeScript(CSC_GameStart);
    return true;
}

// Must run before the contest is destroyed, because it is what takes the marker out of minigame
// mode. Clearing the scores here does no harm at the normal end: WinGame has already passed them
// to the win screen.
void InstantChallenge::Reset() {
    bIsFinished = true;
    iGoalCount[0] = iGoalCount[1] = 0;
    Lock(false);
    if (m_pTrigger) m_pTrigger->DisablePlayingMinigame();
    m_triggeredBy = -1;
}

// Turns the two scores into a winner slot plus a higher and a lower score. With 40 against 70 the
// winner is slot 1, hi is 70 and lo is 40. The manager gets these for the screen, and the marker
// then gets the medal of the higher score alone.
void InstantChallenge::WinGame() {
    const int p0 = iGoalCount[0], p1 = iGoalCount[1];
    if (p0 != p1)
        if (PlayerHud* b = Block(p0 > p1 ? 0 : 1)) b->OverrideAvatar(0);
    const int winner = p0 > p1 ? 0 : 1;  // a tie gives slot 1
    const int hi = winner == 0 ? p0 : p1, lo = winner == 0 ? p1 : p0;
    if (InstantChallengeManager* m = InstantChallengeManager::Get()) m->ActivateWinScreen(winner, hi, lo);
    const ChallengeData* d = m_pTrigger ? m_pTrigger->GetChallengeData() : nullptr;
    if (!d) return;
    // The tests run from the highest threshold down, so the first match is the best medal. With
    // thresholds 10, 20 and 30, a score of 25 fails platinum, passes gold and gives 2; a score of
    // 5 gives 0.
    const int medal = hi >= d->iPlatinumPoints ? 3 : hi >= d->iGoldPoints ? 2 : hi >= d->iSilverPoints ? 1 : 0;
    m_pTrigger->SetMedal(medal);
}

// The range test protects iGoalCount. For a slot outside it nothing is added, and swallowOutside
// alone decides whether the caller is told that the event was handled.
bool InstantChallenge::Credit(int slot, int amount, bool swallowOutside) {
    if (slot < 0 || slot >= 2) return swallowOutside;
    iGoalCount[slot] += amount;
    return true;
}

namespace {
HudActor* AsActor(QVProp* entity) { return entity ? dynamic_cast<HudActor*>(entity) : nullptr; }
}  // namespace

// Stricter than the kinds below: any negative slot is reported as not counted, where they refuse
// only -2 and swallow the other outside slots.
bool KillCount::IncrementGoalCount(QVProp* entity) {
    HudActor* a = AsActor(entity);
    if (!a) return false;
    const int slot = a->HudCreditSlot(HCR_LastAttacker);
    if (slot < 0) return false;
    return Credit(slot, a->HudForceAwardedFromDeath(), false);
}

// Puts the marker into minigame mode for the player who accepted; Reset is the counterpart that
// ends it. A missing player skips that step but does not fail the contest.
bool MountedDestroyMekkans::Init(ChallengeMarker* trigger, int triggeredBy) {
    if (!InstantChallenge::Init(trigger, triggeredBy)) return false;
    PlayerInfo* info = Slot(triggeredBy);
    if (info) trigger->EnablePlayingMinigame(info->hEntity);
    return true;
}

bool MountedDestroyMekkans::IncrementGoalCount(QVProp* entity) {
    HudActor* a = AsActor(entity);
    // -2 marks an event that does not count, and an entity that is no HudActor is given the same
    // value. The early return also keeps the null actor from being used in the last line. A slot
    // of -1 goes on to Credit, which adds nothing but returns true.
    const int slot = a ? a->HudCreditSlot(HCR_KillCreditFlag) : -2;
    if (slot == -2) return false;
    return Credit(slot, a->HudForceAwardedFromDeath(), true);
}

bool EnvironmentalDestroyMekkans::IncrementGoalCount(QVProp* entity) {
    HudActor* a = AsActor(entity);
    const int slot = a ? a->HudCreditSlot(HCR_Environment) : -2;
    if (slot == -2) return false;
    return Credit(slot, a->HudForceAwardedFromDeath(), true);
}

bool PropDestroy::IncrementGoalCount(QVProp* entity) {
    HudActor* a = AsActor(entity);
    const int slot = a ? a->HudCreditSlot(HCR_SelfOrDriver) : -2;
    if (slot == -2) return false;
    // A prop is worth a flat 1 point, unlike the kill kinds, which add the amount reported by the
    // destroyed actor.
    return Credit(slot, 1, true);
}

// Takes the force points at the start as a baseline and readies the marker's collectables.
bool CollectionChallenge::Init(ChallengeMarker* trigger, int triggeredBy) {
    if (!InstantChallenge::Init(trigger, triggeredBy)) return false;
    m_startPoints[0] = m_startPoints[1] = 0;
    PlayerInfo* p0 = Slot(0);
    PlayerInfo* p1 = Slot(1);
    if (p0 && p1 && p0->GetPlayerActor() && p1->GetPlayerActor()) {
        m_startPoints[0] = p0->GetPlayerProgressData()->m_currentForcePoints;
        m_startPoints[1] = p1->GetPlayerProgressData()->m_currentForcePoints;
    }
    const ChallengeData* d = trigger->GetChallengeData();
    int found = 0;
    for (int i = 0; i < ChallengeMarker::kMaxCollectables; ++i) {
        m_collectables[i] = nullptr;
        // Entries past the listed count stay null, so the whole array is defined whatever the data
        // holds.
        if (!d || i >= d->iCollectableCount || !d->pChallengeCollectable) continue;
        if (QVProp* c = trigger->ReadyCollectable(d->pChallengeCollectable[i].pCollectableName)) {
            m_collectables[i] = c;
            ++found;
        }
    }
    // All listed collectables must be found: with 5 listed and 4 found this returns false, and
    // CreateChallenge then destroys the contest. A list longer than kMaxCollectables cannot
    // succeed either, as the loop stops there.
    return d && found == d->iCollectableCount;
}

// Scores are recomputed from the force points instead of being added up by goal events. A player
// who started at 500 and now has 620 scores 120.
void CollectionChallenge::Update() {
    InstantChallengeManager* m = InstantChallengeManager::Get();
    // Stops the scores once the clock has run out, so points gained during the win delay do not
    // change the result.
    if (!m || m->m_challengeTimer <= 0.0f) return;
    for (int s = 0; s < 2; ++s)
        if (PlayerInfo* info = Slot(s))
            if (PlayerProgressData* pd = info->GetPlayerProgressData())
                iGoalCount[s] = pd->m_currentForcePoints - m_startPoints[s];
}

// ---------------------------------------------------------------------------
// The manager

GameMedal InstantChallengeManager::MedalFor(const ChallengeData* d, int points) {
    if (points >= d->iPlatinumPoints) return GM_Platinum;
    if (points < d->iGoldPoints) return points < d->iSilverPoints ? GM_Bronze : GM_Silver;
    return GM_Gold;
}

void InstantChallengeManager::Init() {
    m_pInstantChallenge = nullptr;
    m_pTrigger = nullptr;
    m_challengeState = CS_InActive;
    m_selection = 0;
    m_challengeTimer = 0.0f;
    // -1 means no player and no image. The countdown shows its first image only while m_lastImage
    // is -1.
    m_triggeringActorID = m_lastImage = m_hudImageIndex = -1;
    m_pFont = QVFont::Create("UIFont");
    for (int i = 0; i < 3; ++i) {
        char name[32];
        snprintf(name, sizeof name, "CountdownTimer_%d", i + 1);
        m_countDown[i] = Image(name, 256, 256, 0.65f, QVVector3(0, 0, 0));
    }
    m_messageContainer = QV_NEW HudContainer(32);
    // The 6 has to match the one passed to RemoveObject in Deinit.
    if (PZHud* hud = PZHud::Get()) hud->AddObject(m_messageContainer, 6);
    m_backGround = QV_NEW HudMessageBackground("Temp_TextWindow");
    m_backGround->m_width = 512.0f;
    m_backGround->m_height = 256.0f;
    // Two images of each medal are needed because both players can earn the same one, and a single
    // image has only one position.
    for (int p = 0; p < 2; ++p) {
        m_platinumMedal[p] = Image("MedalImg_Platinum", 64, 64, 0.6f, QVVector3(0, 50, 0));
        m_goldMedal[p] = Image("MedalImg_Gold", 64, 64, 0.6f, QVVector3(0, 50, 0));
        m_silverMedal[p] = Image("MedalImg_Silver", 64, 64, 0.6f, QVVector3(150, 50, 0));
        m_bronzeMedal[p] = Image("MedalImg_Bronze", 64, 64, 0.6f, QVVector3(150, 50, 0));
    }
    for (HudText*& t : m_strings) t = QV_NEW HudText(128, m_pFont, 0.0f, 0.0f, FONTJUSTIFY_CENTRE);
    m_pPlayerPointsArray1[0] = m_pPlayerPointsArray2[0] = m_pPlayerTime[0] = 0;
    m_popupSound = Sound_GetID("ChallengePopup");
    m_countdownSound = Sound_GetID("ChallengeCountdown");
    m_startSound = Sound_GetID("ChallengeStart");
    m_tickSound = Sound_GetID("ChallengeTick");
    m_timesupSound = Sound_GetID("ChallengeTimesup");
    bInit = true;
}

// Does nothing unless Init has run, so a second call is harmless.
void InstantChallengeManager::Deinit() {
    if (!bInit) return;
    if (m_pFont) m_pFont->Destroy();
    m_pFont = nullptr;
    for (HudImage*& i : m_countDown) Delete(i);
    if (m_messageContainer) {
        // The container only borrows its children. They are detached before it is deleted, and the
        // manager then deletes medals, texts and background itself.
        m_messageContainer->RemoveAllChildren();
        if (PZHud* hud = PZHud::Get()) hud->RemoveObject(m_messageContainer, 6);
    }
    Delete(m_messageContainer);
    for (int p = 0; p < 2; ++p) {
        Delete(m_platinumMedal[p]);
        Delete(m_goldMedal[p]);
        Delete(m_silverMedal[p]);
        Delete(m_bronzeMedal[p]);
    }
    for (HudText*& t : m_strings) Delete(t);
    Delete(m_backGround);
    DestroyChallenge();
    m_challengeState = CS_InActive;
    bInit = false;
}

// Ids of 0 or below are skipped, which covers the -1 that the sound members hold before Init.
void InstantChallengeManager::PlaySound(int id) {
    if (id > 0) Sound_Play2D(id, 1.0f, 1.0f, 0.0f, nullptr, nullptr, false);
}

// Resets the box and the justification as well, since the same text objects serve both prompt and
// win screen. A caller that wants a box must set it after this call, as ActivatePrompt does.
void InstantChallengeManager::SetString(int i, const char* text, const QVVector3& pos, float height) {
    HudText* t = m_strings[i];
    t->SetText(text);
    t->m_position = pos;
    t->m_height = height;
    t->m_justification = FONTJUSTIFY_CENTRE;
    t->m_boxSize = QVVector3(0, 0, 0);
    // Removing first keeps a text that is already in the container from being added twice.
    m_messageContainer->RemoveChild(t);
    m_messageContainer->AddChild(t);
}

void InstantChallengeManager::Activate(QVProp* entity) {
    // One challenge at a time: while a prompt, contest or win screen is up, the call leaves
    // everything alone, including m_pTrigger, which the running states still use.
    if (!bInit || m_pInstantChallenge || m_challengeState != CS_InActive) return;
    ChallengeMarker* trigger = entity ? dynamic_cast<ChallengeMarker*>(entity) : nullptr;
    m_pTrigger = trigger;
    if (!trigger) return;
    // Only an active player's entry opens the offer: the accept test reads
    // the triggering slot, which must be a real one.
    const GameActorHandle& h = trigger->m_hTriggeredBy;
    int slot = -1;
    for (int s = 0; s < 2; ++s)
        if (PlayerInfo* info = Slot(s))
            if (h.IsValid() && info->hEntity.IsValid() && info->hEntity.pActor == h.pActor) slot = s;
    PlayerInfo* info = slot >= 0 ? Slot(slot) : nullptr;
    PlayerActor* pa = info ? info->GetPlayerActor() : nullptr;
    if (!pa || !pa->ActiveBrainIsPlayers()) return;
    m_challengeState = CS_PromptActive;
    m_selection = 0;
    m_triggeringActorID = slot;
    ActivatePrompt();
    const ChallengeData* d = trigger->GetChallengeData();
    OSReport("challenge offered: %s\n", d && d->pHeading ? d->pHeading : "");
}

void InstantChallengeManager::ActivatePrompt() {
    PlaySound(m_popupSound);
    m_messageContainer->AddChild(m_backGround);
    m_backGround->m_drawHighlightBar = false;
    m_backGround->m_width = 256.0f;
    m_backGround->m_height = 128.0f;
    m_backGround->m_underLineYPos = 25.0f;
    m_backGround->m_underLineWidth = 90.0f;
    const ChallengeData* d = m_pTrigger->GetChallengeData();
    // The heading and the offer text are translated by the marker at load.
    SetString(0, d && d->pHeading ? d->pHeading : "", QVVector3(0, -50, 0), 25.0f);
    SetString(1, d && d->challenge.pOption ? d->challenge.pOption : "", QVVector3(-64, -40, 0), 20.0f);
    // Has to follow SetString, which clears the box.
    m_strings[1]->m_boxSize = QVVector3(256.0f, 128.0f, 0.0f);
    SetString(2, Translate("IC_ACCEPT_BUTTON"), QVVector3(0, 20, 0), 20.0f);
    // Lifts the whole group for the prompt; ActivateWinScreen moves the container back to the
    // origin.
    m_messageContainer->m_position = QVVector3(0, -140, 0);
}

// Leaves the state at CS_InActive, so a caller that wants another state must set it afterwards.
void InstantChallengeManager::DeActivatePrompt() {
    if (m_challengeState != CS_PromptActive) return;
    m_strings[1]->m_boxSize = QVVector3(0, 0, 0);
    m_messageContainer->RemoveAllChildren();
    m_challengeState = CS_InActive;
}

// Only the player who triggered the marker can accept, but the started statistic is added for both
// players. The controls stay locked from here until the contest's Init, or the failure branch of
// the countdown, unlocks them.
bool InstantChallengeManager::AcceptChallenge() {
    HudActor* a = SlotActor(m_triggeringActorID);
    if (!a || !a->HudPopPressed(GIA_AcceptChallenge)) return false;
    for (int s = 0; s < 2; ++s)
        if (PlayerInfo* info = Slot(s)) info->GetPlayerProgressData()->AddIndivualStatistic(STAT_CHALLENGES_STARTED);
    m_pTrigger->RunChallengeScript(CSC_OnTrigger);
    Lock(true);
    return true;
}

// Returns true only with an initialised contest in m_pInstantChallenge. An unknown type or missing
// data creates none, and a contest whose Init fails is destroyed again, so on failure the pointer
// is null.
bool InstantChallengeManager::CreateChallenge() {
    const ChallengeData* d = m_pTrigger ? m_pTrigger->GetChallengeData() : nullptr;
    switch (d ? d->eType : (int)CT_None) {
    case CT_KillCount: m_pInstantChallenge = QV_NEW KillCount; break;
    case CT_MountedDestroy: m_pInstantChallenge = QV_NEW MountedDestroyMekkans; break;
    case CT_EnvironmentalDestroy: m_pInstantChallenge = QV_NEW EnvironmentalDestroyMekkans; break;
    case CT_Collect: m_pInstantChallenge = QV_NEW CollectionChallenge; break;
    case CT_PropDestroy: m_pInstantChallenge = QV_NEW PropDestroy; break;
    default: break;
    }
    if (!m_pInstantChallenge) return false;
    if (m_pInstantChallenge->Init(m_pTrigger, m_triggeringActorID)) {
        // The data cannot be null here, because null data selects no kind and has already returned
        // above. A goal time of 0 or less makes the contest untimed.
        m_challengeTimer = d->challenge.fGoalTime;
        return true;
    }
    DestroyChallenge();
    return false;
}

// May be called with no contest running. Otherwise it hides the score display of both blocks
// before the object goes.
void InstantChallengeManager::DestroyChallenge() {
    if (m_pInstantChallenge) {
        for (int s = 0; s < 2; ++s)
            if (PlayerHud* b = Block(s)) b->DisplayInstantChallengeInfo(false, true);
        m_pInstantChallenge->Deinit();
        delete m_pInstantChallenge;
    }
    m_pInstantChallenge = nullptr;
}

void InstantChallengeManager::SetStateWinDelay() {
    if (!m_pInstantChallenge) return;
    // Set before WinGame so that goal events arriving from now on are refused by
    // IncrementGoalCount and the result cannot shift.
    m_challengeState = CS_WinDelay;
    m_pInstantChallenge->WinGame();
    if (m_pTrigger) m_pTrigger->RunChallengeScript(CSC_GameEnd);
}

bool InstantChallengeManager::IncrementGoalCount(QVProp* entity) {
    if (!m_pInstantChallenge) return false;
    // Events count only during the attempt itself, not in the countdown or after the time is up.
    if (m_challengeState != CS_AttemptingTimedChallenge && m_challengeState != CS_AttemptingNonTimedChallenge)
        return false;
    return m_pInstantChallenge->IncrementGoalCount(entity);
}

void InstantChallengeManager::ShowCountdownImage(int image) {
    // The old image must go first, because m_hudImageIndex can hold just one index and would lose
    // it.
    RemoveCountdownImage();
    if (PZHud* hud = PZHud::Get()) m_hudImageIndex = hud->ShowImage(m_countDown[image], -1.0f);
    // Recorded even without a HUD, so the countdown still moves through its steps.
    m_lastImage = image;
}

void InstantChallengeManager::RemoveCountdownImage() {
    if (m_hudImageIndex != -1)
        if (PZHud* hud = PZHud::Get()) hud->RemoveImage(m_hudImageIndex);
    m_hudImageIndex = -1;
}

void InstantChallengeManager::ActivateAcceptButton() {
    // Uses text 12 because the win screen fills texts 0 to 11.
    SetString(12, Translate("IC_ACCEPT"), QVVector3(0, 75, 0), 25.0f);
}

void InstantChallengeManager::CloseMessageScreen() {
    Lock(false);
    m_messageContainer->RemoveAllChildren();
}

// Builds the screen and also hands out its results: a medal for each player, the force reward for
// the winner and the achievements. It should therefore run once per contest.
void InstantChallengeManager::ActivateWinScreen(int winnerSlot, int winnerPoints, int otherPoints) {
    if (winnerSlot < 0 || winnerSlot > 1 || !m_pTrigger) return;
    const int otherSlot = 1 - winnerSlot;
    HudActor* winner = SlotActor(winnerSlot);
    HudActor* other = SlotActor(otherSlot);
    // A one-player game has no second actor: the win screen shows the winner's column.
    if (!winner) return;
    winner->HudDismountRobot();
    if (other) other->HudDismountRobot();
    Lock(true);
    const ChallengeData* d = m_pTrigger->GetChallengeData();
    m_messageContainer->m_position = QVVector3(0, 0, 0);
    m_messageContainer->AddChild(m_backGround);
    m_backGround->m_width = 512.0f;
    m_backGround->m_height = 256.0f;
    m_backGround->m_drawHighlightBar = true;
    SetString(0, d->pHeading ? d->pHeading : "", QVVector3(0, -95, 0), 35.0f);
    const int levelId = m_pTrigger->LevelId();
    // Medals are stored under index 0 to 2, so a fifth challenge in a level, index 4, shares index
    // 2 with the third.
    const int index = m_pTrigger->ChallengeIndexInLevel() > 2 ? 2 : m_pTrigger->ChallengeIndexInLevel();
    for (int s = 0; s < 2; ++s)
        if (PlayerInfo* info = Slot(s))
            info->GetPlayerProgressData()->SetChallengeMedal(levelId, index,
                                                             MedalFor(d, s == winnerSlot ? winnerPoints : otherPoints));
    // A tie shows one message instead of the columns and gives no force reward; the medals above
    // and the achievements below still apply.
    if (winnerPoints == otherPoints) {
        SetString(1, Translate("IC_TIE_MESSAGE"), QVVector3(0, -65, 0), 25.0f);
    } else {
        HudActorData wd, od;
        winner->GetHudData(&wd);
        if (other) other->GetHudData(&od);
        if (wd.pDisplayName) m_strings[1]->SetText(Translate(wd.pDisplayName));
        if (od.pDisplayName) m_strings[2]->SetText(Translate(od.pDisplayName));
        if (PlayerInfo* info = Slot(winnerSlot))
            info->GetPlayerProgressData()->AdjustForcePoints(d->iForceReward, false, false, false);
        // The buffers hold seven characters and the terminator, so a longer number is cut off.
        snprintf(m_pPlayerPointsArray1, sizeof m_pPlayerPointsArray1, "%d", winnerPoints);
        snprintf(m_pPlayerPointsArray2, sizeof m_pPlayerPointsArray2, "%d", otherPoints);
        struct Column {
            int points;
            float x;
            int nameText;
            bool second;
        };
        // The winner's column comes first because it fills the used flags that the second column
        // reads. Texts 7 and 8 are the two rank cells of the table below.
        const Column cols[2] = {{winnerPoints, -50.0f, 7, false}, {otherPoints, 100.0f, 8, true}};
        bool used[4] = {};
        for (const Column& c : cols) {
            HudImage* const* kinds[4] = {m_bronzeMedal, m_silverMedal, m_goldMedal, m_platinumMedal};
            const char* names[4] = {"IC_BRONZE_MEDAL", "IC_SILVER_MEDAL", c.second ? "IC_GOLD_MEDAL" : "IC_GOLD_Medal",
                                    "IC_PLATINUM_MEDAL"};
            // From silver up the tests overlap. With thresholds 10, 20 and 30, a score of 25
            // passes silver and gold: both images go to the same spot, and the gold name, written
            // last, is the one that stays.
            const bool pass[4] = {c.points < d->iSilverPoints, c.points >= d->iSilverPoints,
                                  c.points >= d->iGoldPoints, c.points >= d->iPlatinumPoints};
            for (int k = 0; k < 4; ++k) {
                if (!pass[k]) continue;
                // If the winner has 25 points and the other player 12, both need a silver image.
                // The first column has marked silver as used, so the second takes the spare
                // instead of moving the winner's.
                HudImage* img = kinds[k][c.second && used[k] ? 1 : 0];
                if (!c.second) used[k] = true;
                img->m_position = QVVector3(c.x, -35.0f, 0.0f);
                m_messageContainer->RemoveChild(img);
                m_messageContainer->AddChild(img);
                m_strings[c.nameText]->SetText(Translate(names[k]));
            }
        }
        // Positions by text index, with 0 left out because it is the heading. Labels stand at x
        // -100, the winner at -50 and the other player at 100; the rows are names, place, rank and
        // score.
        const QVVector3 at[12] = {{},
                                  {-50, -65, 0},  {100, -65, 0}, {-100, -5, 0}, {-50, -5, 0},  {100, -5, 0},
                                  {-100, 20, 0},  {-50, 20, 0},  {100, 20, 0},  {-100, 45, 0}, {-50, 45, 0},
                                  {100, 45, 0}};
        // Null entries get their text elsewhere: 1 and 2 are the names, 7 and 8 the medal names,
        // 10 and 11 the scores.
        const char* keys[12] = {nullptr, nullptr, nullptr, "IC_PLACE_FIELD", "IC_1ST_PLACE", "IC_2ND_PLACE",
                                "IC_RANK", nullptr, nullptr, "IC_SCORE", nullptr, nullptr};
        for (int i = 1; i <= 11; ++i) {
            HudText* t = m_strings[i];
            if (keys[i]) t->SetText(Translate(keys[i]));
            if (i == 10) t->SetText(m_pPlayerPointsArray1);
            if (i == 11) t->SetText(m_pPlayerPointsArray2);
            t->m_position = at[i];
            t->m_height = 25.0f;
            t->m_justification = (i == 3 || i == 6 || i == 9) ? FONTJUSTIFY_CENTRE_RIGHT : FONTJUSTIFY_CENTRE;
            m_messageContainer->RemoveChild(t);
            m_messageContainer->AddChild(t);
        }
    }
    for (int s = 0; s < 2; ++s) {
        const int points = s == winnerSlot ? winnerPoints : otherPoints;
        PlayerInfo* info = Slot(s);
        // Achievements need a score above zero and a human player with a user attached; a losing
        // player can earn them too.
        if (points <= 0 || !info || !info->GetPlayerActor() || info->IsAIControlled() || !info->m_gameUser) continue;
        info->m_gameUser->AwardAchievement((GameUserAchievementID)(ACHIEVE_01 + 14), 1);
        if (points >= d->iGoldPoints || points >= d->iPlatinumPoints) info->m_gameUser->AwardAchievement((GameUserAchievementID)(ACHIEVE_01 + 16), 1);
    }
    OSReport("challenge won: %d points, medal %d\n", winnerPoints, (int)MedalFor(d, winnerPoints));
    Lock(true);
}

void InstantChallengeManager::Update() {
    // Pausing or ending the level stops every timer here, as they advance only in this method.
    if (!bInit || gb.bLevelEnded || bGamePaused) return;
    switch (m_challengeState) {
    case CS_PromptActive:
        if (m_triggeringActorID >= 0 && AcceptChallenge()) {
            m_pTrigger->m_animState = 2;
            // Must come before the state change below: DeActivatePrompt acts only in
            // CS_PromptActive and would otherwise leave the prompt on screen.
            DeActivatePrompt();
            m_messageTimer = 3.0f;
            m_challengeState = CS_CountDown;
            OSReport("challenge accepted\n");
        }
        break;
    case CS_CountDown: {
        if (m_messageTimer <= 0.0f) break;
        bool shown = false;
        // The exact comparison works because the timer was set to this same value on acceptance
        // and nothing is subtracted before the first pass. The m_lastImage tests make each image
        // and its sound appear once.
        if (m_messageTimer == 3.0f && m_lastImage == -1) {
            ShowCountdownImage(2);
            shown = true;
        } else if (m_messageTimer <= 2.0f && m_messageTimer > 1.0f && m_lastImage == 2) {
            ShowCountdownImage(1);
            shown = true;
        } else if (m_messageTimer <= 1.0f && m_lastImage == 1) {
            ShowCountdownImage(0);
            shown = true;
        }
        if (shown) PlaySound(m_countdownSound);
        m_messageTimer -= gUpdateTimeDelta;
        if (m_messageTimer > 0.0f) break;
        RemoveCountdownImage();
        // Without this the next countdown would not show its first image.
        m_lastImage = -1;
        CreateChallenge();
        // Read after CreateChallenge, which loads the timer from the marker's data.
        const bool timed = m_challengeTimer > 0.0f;
        for (int s = 0; s < 2; ++s)
            if (PlayerHud* b = Block(s)) b->DisplayInstantChallengeInfo(true, timed);
        m_challengeState = timed ? CS_AttemptingTimedChallenge : CS_AttemptingNonTimedChallenge;
        if (!m_pInstantChallenge) {
            Lock(false);
            if (m_pTrigger) m_pTrigger->m_animState = 0;
            m_challengeState = CS_InActive;
            OSReport("challenge could not start\n");
        } else {
            PlaySound(m_startSound);
            OSReport("challenge started\n");
        }
        break;
    }
    case CS_AttemptingTimedChallenge:
    case CS_AttemptingNonTimedChallenge: {
        const bool timed = m_challengeState == CS_AttemptingTimedChallenge;
        if (!m_pInstantChallenge) break;
        if (timed)
            if (PlayerHud* b = Block(0)) b->SetTime(m_challengeTimer);
        // Read before the contest's own Update at the end of this method, so a collection score
        // reaches the blocks one call later.
        const int p0 = m_pInstantChallenge->GetPoints(0), p1 = m_pInstantChallenge->GetPoints(1);
        if (PlayerHud* b = Block(0)) b->SetPoints(p0);
        if (PlayerHud* b = Block(1)) b->SetPoints(p1);
        if (p0 != p1)
            if (PlayerHud* b = Block(p0 > p1 ? 0 : 1)) b->OverrideAvatar(0);
        // Untimed contests stop here. Update never ends them; that takes a call to
        // SetStateWinDelay from elsewhere.
        if (!timed || m_challengeTimer <= 0.0f) break;
        const float before = m_challengeTimer;
        m_challengeTimer -= gUpdateTimeDelta;
        // Ticks when the clock passes a whole second, as from 10.01 to 9.99. The step that reaches
        // zero is left to the time-up sound.
        if (floorf(before) != floorf(m_challengeTimer) && m_challengeTimer > 0.0f) PlaySound(m_tickSound);
        if (m_challengeTimer <= 0.0f) {
            PlaySound(m_timesupSound);
            if (m_pTrigger) m_pTrigger->m_animState = 3;
            if (PlayerHud* b = Block(0)) b->SetTime(0.0f);
            SetStateWinDelay();
            m_messageTimer = 3.0f;
        }
        break;
    }
    case CS_WinDelay:
        if (m_pTrigger) m_pTrigger->UpdateMarker();
        // Waits while the marker is still in the state set at time-up; UpdateMarker has to move it
        // on before the screen can be closed.
        if (m_pTrigger && m_pTrigger->m_animState == 3) break;
        ActivateAcceptButton();
        // Reset comes before DestroyChallenge because it still needs the contest and its marker.
        // It also unlocks the controls, which the next state locks again.
        if (m_pInstantChallenge) m_pInstantChallenge->Reset();
        DestroyChallenge();
        m_messageTimer = 0.0f;
        m_challengeState = CS_WinMessage;
        break;
    case CS_WinMessage: {
        Lock(true);
        PlayerInfo* info = Slot(m_triggeringActorID);
        PlayerActor* pa = info ? info->GetPlayerActor() : nullptr;
        GameInput* input = pa ? pa->ActiveInput() : nullptr;
        const QVInputDevices device = input ? input->device : QVIDEV_Max;
        // Only the device of the player who triggered the challenge closes the screen. With no
        // input device the message stays up.
        if (device != QVIDEV_Max && QVInput_Pressed(12, device)) {
            CloseMessageScreen();
            Lock(false);
            if (input) input->bBanterJumpFix = true;
            m_challengeState = CS_CleanUp;
            OSReport("challenge win screen closed\n");
        }
        break;
    }
    case CS_CleanUp:
        for (int s = 0; s < 2; ++s)
            if (PlayerHud* b = Block(s)) b->ResetAvatarOverride();
        m_challengeState = CS_InActive;
        break;
    default:
        break;
    }
    if (m_pInstantChallenge) {
        m_pInstantChallenge->Update();
        // Catches a contest that has flagged itself as finished. On the normal path
        // DestroyChallenge has already cleared the pointer, so nothing is deleted twice.
        if (m_pInstantChallenge->bIsFinished) Delete(m_pInstantChallenge);
    }
}
