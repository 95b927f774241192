/*
 * Runs the marker that offers an instant challenge and the checkpoints that count goals during
 * one. The marker prepares its scripts, texts, clips and medal materials on load, picks one volume
 * of its region in Resolve, and then each Update turns a player's entry and exit into prompt
 * scripts and animation states. The challenge side reaches it through the ChallengeMarker calls,
 * which hand out the record's data and run its scripts. A checkpoint stays disabled until Reset
 * arms it, offers its goal to InstantChallengeManager when a player is inside, and disables itself
 * after its clip and fade.
 */
#include "game/Entities/Regions/ChallengeTrigger.h"

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/LevelProps/Collectable.h"
#include "game/Entities/Regions/EntityAnim.h"
#include "game/Entities/Core/World.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Script/Language/ScriptManager.h"
#include "game/UI/Hud/PZHud.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVMaterial.h"
#include "qv/text/Translation.h"

#include <algorithm>
#include <cstdlib>

REFLECT_RECORD_REFLECTALL_BASE(ChallengeTriggerReflect, CHALLENGETRIGGERREFLECT_FIELDS, GameEntityReflect)
REFLECT_RECORD_REFLECTALL_BASE(CheckPointReflect, CHECKPOINTREFLECT_FIELDS, GameEntityReflect)

namespace {
// Ordered from bronze to platinum; LoadDone stores each material in m_pMedalTextures under the
// same index.
const char* const kMedals[4] = {"P_MedalBronze_c", "P_MedalSilver_c", "P_MedalGold_c", "P_MedalPlatinum_c"};

// The IsActor test must come before the cast; a null entity counts as not human.
bool IsHuman(const GameEntity* e) { return e && e->IsActor() && static_cast<const Actor*>(e)->IsPlayerBrainActive(); }
GameEntity* Player(int slot) {
    PlayerManager* pm = PlayerManager::Get();
    return pm ? pm->GetPlayerEntity(slot) : nullptr;
}
// Left squared because the callers only compare two distances, which needs no root.
float DistSq(const QVVector3& a, const QVVector3& b) {
    const QVVector3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}
// Starts the animation unless it is the one playing (blend as given).
void PlayOnce(GameEntity* e, QVAnim* anim, float blend) {
    // Update asks for the same clip frame after frame; without the current-clip test it would be
    // started anew each time.
    if (anim && !EntityAnim_IsCurrent(e, anim)) EntityAnim_Play(e, anim, blend);
}
}  // namespace

// ---------------------------------------------------------------------------
// The challenge trigger

ChallengeTrigger::~ChallengeTrigger() {}

bool ChallengeTrigger::CreateReflect() {
    pReflect = QV_NEW ChallengeTriggerReflect;
    return pReflect != nullptr;
}

void ChallengeTrigger::LoadDone() {
    GameEntity::LoadDone();
    m_animState = 0;
    m_animTimer = 0.0f;
    m_triggered = false;
    // Compiled before the record is looked at, so the prompt scripts do not depend on it.
    m_pCompiledScriptOnEnter = ScriptManager::Compile("ActivateChallengePrompt");
    m_pCompiledScriptOnExit = ScriptManager::Compile("DeActivateChallengePrompt");
    ChallengeTriggerReflect* r = Record();
    if (!r) return;
    m_pCompiledScriptOnTrigger = r->pOnTriggerScript ? ScriptManager::Compile(r->pOnTriggerScript) : nullptr;
    // The compiled start and end scripts are kept inside the record, which is why Deinit has to go
    // back through Record() to destroy them.
    ChallengeData& c = r->challengeData;
    if (c.pExecuteOnGameStartScript.pScriptName)
        c.pExecuteOnGameStartScript.pCompiledActivateScript = ScriptManager::Compile(c.pExecuteOnGameStartScript.pScriptName);
    if (c.pExecuteOnGameEndScript.pScriptName)
        c.pExecuteOnGameEndScript.pCompiledDeactivateScript = ScriptManager::Compile(c.pExecuteOnGameEndScript.pScriptName);
    static const struct {
        int type;
        const char* heading;
        const char* description;
    } texts[] = {{CT_MountedDestroy, "IC_SPECIALDEMO", "IC_SPECIALDEMO_DESC"},
                 {CT_KillCount, "IC_DEMOLITION", "IC_DEMOLITION_DESC"},
                 {CT_EnvironmentalDestroy, "IC_ENVIROHAZ", "IC_ENVIROHAZ_DESC"},
                 {CT_PropDestroy, "IC_DAMAGE", "IC_DAMAGE_DESC"},
                 {CT_Collect, "IC_COLLECT", "IC_COLLECTDESC"}};
    // A challenge type with no row in the table keeps this placeholder as both heading and
    // description.
    c.pHeading = c.challenge.pOption = "Empty!!!";
    for (const auto& t : texts) {
        if ((int)c.eType != t.type) continue;
        c.pHeading = Translation_GetString(t.heading);
        c.challenge.pOption = Translation_GetString(t.description);
    }
    // The clip names and the members cross over: "Highlight" is the m_pActive clip shown to a
    // player in the volume, while "Active" is the m_pRunning clip of state 2. Without an animator
    // the clips are not looked up.
    if (pAnimator) {
        m_pIdle = EntityAnim_Find(this, "Idle");
        m_pActive = EntityAnim_Find(this, "Highlight");
        m_pRunning = EntityAnim_Find(this, "Active");
        m_pComplete = EntityAnim_Find(this, "Complete");
    }
    for (int i = 0; i < 4; i++) m_pMedalTextures[i] = QVMaterial_Create(kMedals[i]);
    // Only a default. Resolve replaces it with the kind found in the record, so it has to run
    // after this.
    m_type = CRT_Sphere;
}

// The scripts held by the record are destroyed before the base class is torn down, while the
// record can still be reached. Clearing m_region makes IsInVolume and ReferencePoint answer false
// from then on.
void ChallengeTrigger::Deinit() {
    ScriptManager::Destroy(&m_pCompiledScriptOnEnter);
    ScriptManager::Destroy(&m_pCompiledScriptOnExit);
    ScriptManager::Destroy(&m_pCompiledScriptOnTrigger);
    if (ChallengeTriggerReflect* r = Record()) {
        ScriptManager::Destroy(&r->challengeData.pExecuteOnGameStartScript.pCompiledActivateScript);
        ScriptManager::Destroy(&r->challengeData.pExecuteOnGameEndScript.pCompiledDeactivateScript);
    }
    for (QVMaterial*& m : m_pMedalTextures) {
        if (m) QVMaterial_Destroy(m);
        m = nullptr;
    }
    m_region = nullptr;
    GameEntity::Deinit();
}

void ChallengeTrigger::Resolve() {
    GameEntity::Resolve();
    // A running number handed out in the order the triggers resolve, so it depends on that order
    // and not on the record.
    m_IDWithinLevel = InstantChallengeManager::m_NextID++;
    ChallengeTriggerReflect* r = Record();
    if (!r) return;
    RegionHelper::Resolve(&r->region);
    m_region = &r->region;
    // Boxes win over polygons and polygons over spheres: a region with one box and two spheres is
    // watched through the box alone. A region with no volume ends up as a sphere, and the count
    // tests in the volume methods then reject it.
    m_type = r->region.iBoxDataCount ? CRT_Box : r->region.iPolyDataCount ? CRT_Poly : CRT_Sphere;
    if (gameEntityFlags & GEFLAG_StartDisabled) Disable();
    ChallengeData& c = r->challengeData;
    for (int i = 0; i < c.iCollectableCount; i++) {
        // The collectable's name is read as a decimal entity id, so "12" finds entity 12. Those
        // marked to start disabled are switched off here and stay so until something such as
        // ReadyCollectable enables them.
        const char* id = c.pChallengeCollectable[i].pCollectableName;
        GameEntity* e = id ? World::Find(atoi(id)) : nullptr;
        if (e && (e->gameEntityFlags & GEFLAG_StartDisabled)) e->Disable();
    }
}

// Used to decide which player is nearer. For a box it is the translation of its matrix, for a
// polygon its first point and not its middle, for a sphere its centre. On false, out is left
// untouched.
bool ChallengeTrigger::ReferencePoint(QVVector3* out) {
    RegionReflect* r = m_region;
    if (!r) return false;
    if (m_type == CRT_Box && r->iBoxDataCount) {
        const QVVector3& t = r->pBoxData[0].mLocalToWorld.Translation3();
        *out = QVVector3(t.x, t.y, t.z);
    } else if (m_type == CRT_Poly && r->iPolyDataCount && r->pPolyData[0].iPointCount) {
        *out = r->pPolyData[0].pPoints[0];
    } else if (m_type == CRT_Sphere && r->iSphereDataCount) {
        const QVVector3& c = r->pSphereData[0].vSphere;
        *out = QVVector3(c.x, c.y, c.z);
    } else {
        return false;
    }
    return true;
}

// Each count is tested before element 0 is read, so an empty list means outside.
bool ChallengeTrigger::IsInVolume(const QVVector3& p) {
    RegionReflect* r = m_region;
    if (!r) return false;
    switch (m_type) {
    case CRT_Box: return r->iBoxDataCount && RegionHelper::IsTargetInside(&r->pBoxData[0], p, nullptr, nullptr);
    case CRT_Poly: return r->iPolyDataCount && RegionHelper::IsTargetInside(&r->pPolyData[0], p);
    default: return r->iSphereDataCount && RegionHelper::IsTargetInside(&r->pSphereData[0], p, nullptr, nullptr);
    }
}

void ChallengeTrigger::Update() {
    GameEntity::Update();
    // Missing any of these three clips, or the first player, stops the whole step, including the
    // volume test and the prompt scripts. The idle clip is not required, as PlayOnce ignores a
    // null one.
    if (!pAnimator || !m_pActive || !m_pRunning || !m_pComplete || !Player(0)) return;
    GameEntity* p1 = Player(0);
    GameEntity* p2 = Player(1);
    QVVector3 ref;
    if (p1 && p2 && ReferencePoint(&ref)) {
        // The nearer player is the candidate, with a tie going to the first. Unless both are
        // human, distance is overruled: with a human in slot 0 at distance 5 and a computer-driven
        // partner at distance 2, the human is still chosen.
        GameEntity* candidate = DistSq(p2->GetPos(), ref) < DistSq(p1->GetPos(), ref) ? p2 : p1;
        if (!IsHuman(p1) || !IsHuman(p2)) candidate = IsHuman(p1) ? p1 : p2;
        const bool in = IsInVolume(candidate->GetPos());
        // The handle doubles as the record that someone is inside, so each prompt script runs once
        // per crossing and not every frame. If the other player becomes the candidate while also
        // inside, the first one stays recorded and neither script runs.
        if (!m_hTriggeredBy.IsValid() && in) {
            m_hTriggeredBy = candidate;
            if (m_pCompiledScriptOnEnter) ScriptManager::Run(m_pCompiledScriptOnEnter, this);
        } else if (m_hTriggeredBy.IsValid() && !in) {
            // The exit script is run before the handle is cleared, so the triggering actor is
            // still set at the time of the call.
            if (m_pCompiledScriptOnExit) ScriptManager::Run(m_pCompiledScriptOnExit, this);
            m_hTriggeredBy = GameActorHandle();
        }
    }
    // States 0 and 1 follow the player in and out of the volume. State 2 holds the running clip,
    // and nothing in this switch leaves it; state 3 plays the completion clip once and falls back
    // to 0.
    switch (m_animState) {
    case 0:
        PlayOnce(this, m_pIdle, 0.5f);
        if (m_hTriggeredBy.IsValid() && !EntityAnim_IsCurrent(this, m_pActive)) {
            PlayOnce(this, m_pActive, 0.5f);
            m_animState = 1;
        }
        break;
    case 1:
        if (!m_hTriggeredBy.IsValid() && !EntityAnim_IsCurrent(this, m_pIdle)) m_animState = 0;
        break;
    case 2: PlayOnce(this, m_pRunning, 0.5f); break;
    case 3:
        PlayOnce(this, m_pComplete, 0.5f);
        // The current-clip test comes first so that the end of some other clip is not taken for
        // the end of the completion.
        if (EntityAnim_IsCurrent(this, m_pComplete) && EntityAnim_PlayedThrough(this)) m_animState = 0;
        break;
    default: break;
    }
}

void ChallengeTrigger::Draw() {
    // In state 2 the marker is not drawn, though Update keeps its animation going.
    if (m_animState != 2) GameEntity::Draw();
}

// MSG_EndChallenge is consumed here, even when there is no manager, and does not reach GameEntity;
// other messages are passed on.
void ChallengeTrigger::Message(QVMessage* msg) {
    if (!msg) return;
    if (msg->eType == MSG_EndChallenge) {
        if (InstantChallengeManager* ic = InstantChallengeManager::Get()) ic->SetStateWinDelay();
        return;
    }
    GameEntity::Message(msg);
}

const ChallengeData* ChallengeTrigger::GetChallengeData() const {
    const ChallengeTriggerReflect* r = Record();
    return r ? &r->challengeData : nullptr;
}

// Returns true only if a script was handed to the script manager. The trigger script runs with
// this marker as its entity, while the start and end scripts run with none.
bool ChallengeTrigger::RunChallengeScript(ChallengeScript which) {
    ChallengeTriggerReflect* r = Record();
    Script* script = nullptr;
    GameEntity* entity = nullptr;
    switch (which) {
    case CSC_OnTrigger:
        script = m_pCompiledScriptOnTrigger;
        entity = this;
        break;
    case CSC_GameStart:
        if (r && r->challengeData.pExecuteOnGameStartScript.pScriptName)
            script = r->challengeData.pExecuteOnGameStartScript.pCompiledActivateScript;
        break;
    case CSC_GameEnd:
        if (r && r->challengeData.pExecuteOnGameEndScript.pScriptName)
            script = r->challengeData.pExecuteOnGameEndScript.pCompiledDeactivateScript;
        break;
    }
    if (!script) return false;
    ScriptManager::Run(script, entity);
    return true;
}

void ChallengeTrigger::DisablePlayingMinigame() {
    QVMessage m{MSG_DisablePlayingMinigame, nullptr};
    Message(&m);
}

void ChallengeTrigger::EnablePlayingMinigame(const GameActorHandle& actor) {
    if (!actor.IsValid()) return;
    QVMessage m{MSG_EnablePlayingMinigame, nullptr};
    actor.pActor->Message(&m);
}

// Enables the entity before respawning it. An entity that is not a Collectable is only enabled,
// yet still returned; null means the id was not found.
QVProp* ChallengeTrigger::ReadyCollectable(const char* id) {
    GameEntity* e = World::Find(id);
    if (!e) return nullptr;
    e->Enable();
    if (Collectable* c = dynamic_cast<Collectable*>(e)) c->Respawn();  // back at its start, shown again
    return e;
}

int ChallengeTrigger::LevelId() const {
    World* w = World::Get();
    return w ? w->GetCurrentLevelID() : -1;
}

// Translates the record's challenge id into its index within the current level; without a record
// the answer is 0.
int ChallengeTrigger::ChallengeIndexInLevel() const {
    const ChallengeData* d = GetChallengeData();
    return d ? World::GetLevelChallengeIDFromID(LevelId(), (unsigned)d->iChallengeID) : 0;
}

// ---------------------------------------------------------------------------
// The challenge checkpoint

CheckPoint::~CheckPoint() {}

bool CheckPoint::CreateReflect() {
    pReflect = QV_NEW CheckPointReflect;
    return pReflect != nullptr;
}

void CheckPoint::Init() {
    GameEntity::Init();
    pTriggeringActor = GameActorHandle();
    iCheckpointNumber = -1;
    m_triggered = false;
    // Two units of timer go with the factor 0.5 in Update, so the fade starts at exactly 1. Reset
    // has to restore the same pair.
    m_fadeTimer = 2.0f;
    m_fadeAlpha = 1.0f;
    m_region = nullptr;
}

void CheckPoint::Resolve() {
    GameEntity::Resolve();
    m_pCompleteAnim = EntityAnim_Find(this, "Complete");
    m_pIdleAnim = EntityAnim_Find(this, "Idle");
    if (CheckPointReflect* r = Record()) {
        RegionHelper::Resolve(&r->region);
        iCheckpointNumber = r->iCheckPointNumber;
        m_region = &r->region;
    }
    Disable();  // waits for the challenge to reset or enable it
}

// Arms the checkpoint again for a new run, undoing both the Disable in Resolve and the one that
// ends the fade.
void CheckPoint::Reset() {
    m_fadeTimer = 2.0f;
    m_fadeAlpha = 1.0f;
    m_triggered = false;
    m_refusedInside = false;
    EntityAnim_Play(this, m_pIdleAnim, 0.1f);
    Enable();
    OSReport("CheckPoint: checkpoint %d (number %d) waits for a player\n", uniqueID, iCheckpointNumber);
}

void CheckPoint::Update() {
    GameEntity::Update();
    // Only the region's first sphere counts; without one it is never reached.
    SphereData* sphere = m_region && m_region->iSphereDataCount ? &m_region->pSphereData[0] : nullptr;
    if (!m_triggered && sphere) {
        const QVVector3 c(sphere->vSphere.x, sphere->vSphere.y, sphere->vSphere.z);
        GameEntity* p1 = Player(0);
        GameEntity* p2 = Player(1);
        // Either player will do here, human or not, and one alone is enough; with no player at
        // all, nearest is null and counts as outside.
        GameEntity* nearest = p1 && p2 ? (DistSq(p2->GetPos(), c) < DistSq(p1->GetPos(), c) ? p2 : p1) : p1 ? p1 : p2;
        const bool inside = nearest && RegionHelper::IsTargetInside(sphere, nearest->GetPos(), nullptr, nullptr);
        if (inside) {
            pTriggeringActor = nearest;
            InstantChallengeManager* ic = InstantChallengeManager::Get();
            // The manager decides whether the goal counts. If it declines, the checkpoint stays
            // armed and asks again next frame, so a player already waiting inside is counted once
            // the manager accepts.
            if (ic && ic->IncrementGoalCount(this)) {
                m_triggered = true;
                EntityAnim_Play(this, m_pCompleteAnim, 0.1f);
                OSReport("CheckPoint: checkpoint %d (number %d) reached by %s %d: one goal\n", uniqueID,
                         iCheckpointNumber, QVProp_TypeName(nearest), nearest->uniqueID);
            } else if (!m_refusedInside) {
                // Tested again every frame; said once per entry.
                OSReport("CheckPoint: checkpoint %d (number %d) reached by %s %d with no challenge running\n",
                         uniqueID, iCheckpointNumber, QVProp_TypeName(nearest), nearest->uniqueID);
            }
        }
        // Falls back to false when the nearest player is outside, which lets the next entry be
        // reported again.
        m_refusedInside = inside && !m_triggered;
    }
    if (!m_triggered) return;
    // Fades only after the goal was taken: a timer of 1.5 gives an alpha of 0.75, and 0.5 gives
    // 0.25. The clamp at zero keeps a long frame from making the alpha negative.
    m_fadeTimer = std::max(m_fadeTimer - gUpdateTimeDelta, 0.0f);
    m_fadeAlpha = m_fadeTimer == 0.0f ? 0.0f : m_fadeTimer * 0.5f;
    // Waits for both the clip and the fade, so whichever takes longer decides when the checkpoint
    // goes.
    if (EntityAnim_PlayedThrough(this) && m_fadeAlpha <= 0.0f) Disable();
}
