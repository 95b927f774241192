/*
 * Fills the template record of an actor from ini lines. Init sets the defaults, LoadLine takes one
 * line at a time, and Deinit releases what loading allocated. LoadLine first offers a line to
 * ReflectAll, which covers the listed keys and the base class, and then handles
 * defaultAbilitiesClear, hudData and Phrases by hand. The phrase defaults are not part of Init:
 * AdoptTemplate sets them when the record is created. The tables at the top turn the names used in
 * the ini text into enum values.
 */
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/UI/Banter/PhrasePlayer.h"
#include "platform/OS.h"

#include <cstring>

#include "qv/core/QVString.h"

// The row with the null name ends the table, so new rows go before it; a row after it would not be
// found.
const EnumReflect ActorAbilitiesTable[] = {
    {"AA_None", AA_None},
    {"AA_SmoothTransitions", AA_SmoothTransitions},
    {"AA_Jump", AA_Jump},
    {"AA_Ledge", AA_Ledge},
    {"AA_Swing", AA_Swing},
    {"AA_Vault", AA_Vault},
    {"AA_Sprint", AA_Sprint},
    {"AA_Slide", AA_Slide},
    {"AA_Biped", AA_Biped},
    {"AA_Vehicle", AA_Vehicle},
    {"AA_Flinch", AA_Flinch},
    {"AA_Mountable", AA_Mountable},
    {"AA_Strafe", AA_Strafe},
    {"AA_Rail", AA_Rail},
    {"AA_StabFlinch", AA_StabFlinch},
    {"AA_SabotageMekkan", AA_SabotageMekkan},
    {"AA_Turret", AA_Turret},
    {"AA_Sliceable", AA_Sliceable},
    {"AA_RangedAttack", AA_RangedAttack},
    {"AA_BastionMekkan", AA_BastionMekkan},
    {"AA_AutoBlock", AA_AutoBlock},
    {"AA_Secondary", AA_Secondary},
    {"AA_Spawn", AA_Spawn},
    {"AA_SlideAttack", AA_SlideAttack},
    {"AA_SpamButton", AA_SpamButton},
    {"AA_HackConsole", AA_HackConsole},
    {"AA_HVK", AA_HVK},
    {"AA_BasicJump", AA_BasicJump},
    {"AA_IK", AA_IK},
    {"AA_Thrown", AA_Thrown},
    {"AA_Stun", AA_Stun},
    {"AA_ForcePushPull", AA_ForcePushPull},
    {"AA_BigHead", AA_BigHead},
    {nullptr, 0},
};
// Lines add up: AA_Jump on one line and AA_Sprint on the next leave both bits set, together with
// the AA_Biped that Init puts there. Without this flag the second line would replace the first.
const int ActorAbilitiesFlags = REFLECT_ACCUMULATE;

const EnumReflect ActorAbilities2Table[] = {
    {"AA2_None", AA2_None},
    {"AA2_Hover", AA2_Hover},
    {"AA2_Roll", AA2_Roll},
    {"AA2_WallJump", AA2_WallJump},
    {"AA2_WallWalk", AA2_WallWalk},
    {"AA2_HeadLookAt", AA2_HeadLookAt},
    {"AA2_Cloaking", AA2_Cloaking},
    {"AA2_SideStep", AA2_SideStep},
    {"AA2_HarrierMekkan", AA2_HarrierMekkan},
    {"AA2_ArmAiming", AA2_ArmAiming},
    {"AA2_TargetOnWall", AA2_TargetOnWall},
    {"AA2_Shield", AA2_Shield},
    {"AA2_MoveAndFire", AA2_MoveAndFire},
    {"AA2_JumpLaunch", AA2_JumpLaunch},
    {"AA2_ResistForcePush", AA2_ResistForcePush},
    {"AA2_Crouch", AA2_Crouch},
    {"AA2_Lean", AA2_Lean},
    {"AA2_AttackJump", AA2_AttackJump},
    {"AA2_Dance", AA2_Dance},
    {"AA2_ThrowBlade", AA2_ThrowBlade},
    {"AA2_ForceHold", AA2_ForceHold},
    {"AA2_UseChestAndFeetBones", AA2_UseChestAndFeetBones},
    {"AA2_HasOptionalJetpack", AA2_HasOptionalJetpack},
    {"AA2_Use2DNavigationTests", AA2_Use2DNavigationTests},
    {"AA2_TrispindleMekkan", AA2_TrispindleMekkan},
    {"AA2_Reticle", AA2_Reticle},
    {"AA2_Flee", AA2_Flee},
    {"AA2_CausesPanicWhenMounted", AA2_CausesPanicWhenMounted},
    {"AA2_Shimmy", AA2_Shimmy},
    {"AA2_Dash", AA2_Dash},
    {"AA2_FallBack", AA2_FallBack},
    {"AA2_EarthQuake", AA2_EarthQuake},
    {"AA2_Alert", AA2_Alert},
    {nullptr, 0},
};
const int ActorAbilities2Flags = REFLECT_ACCUMULATE;

const EnumReflect ActorAbilities3Table[] = {
    {"AA3_None", AA3_None},
    {"AA3_NoUpperBodyAnim", AA3_NoUpperBodyAnim},
    {"AA3_ForcePower", AA3_ForcePower},
    {"AA3_IgnoreForcePush", AA3_IgnoreForcePush},
    {"AA3_SimpleIdleFire", AA3_SimpleIdleFire},
    {"AA3_Respawnable", AA3_Respawnable},
    {"AA3_Stomp", AA3_Stomp},
    {nullptr, 0},
};
const int ActorAbilities3Flags = REFLECT_ACCUMULATE;

const EnumReflect GameActorTypeTable[] = {
    {"GAT_Unknown", GAT_Unknown},
    {"GAT_MiteMekkan", GAT_MiteMekkan},
    {"GAT_WeaverMekkan", GAT_WeaverMekkan},
    {"GAT_Glyd", GAT_Glyd},
    {"GAT_BastionMekkan", GAT_BastionMekkan},
    {"GAT_ChameleonMekkan", GAT_ChameleonMekkan},
    {"GAT_SabotageMekkan", GAT_SabotageMekkan},
    {"GAT_PravikGuardMekkan", GAT_PravikGuardMekkan},
    {"GAT_HarrierMekkan", GAT_HarrierMekkan},
    {"GAT_HVKMekkan", GAT_HVKMekkan},
    {"GAT_RWLK", GAT_RWLK},
    {"GAT_BruteMekkan", GAT_BruteMekkan},
    {"GAT_GruntMekkan", GAT_GruntMekkan},
    {"GAT_Trispindle", GAT_Trispindle},
    {"GAT_Vardan", GAT_Vardan},
    {"GAT_Vexan", GAT_Vexan},
    {"GAT_Max", GAT_Max},
    {nullptr, 0},
};
// No accumulation, because the types are alternatives and not bits: mixing two of them would give
// the number of a third or of none.
const int GameActorTypeFlags = 0;

const EnumReflect eActorDeathCapabilityTable[] = {
    {"eActorDeathCapability_Animated", eActorDeathCapability_Animated},
    {"eActorDeathCapability_SwitchAnimated", eActorDeathCapability_SwitchAnimated},
    {"eActorDeathCapability_RagdollFromAttack", eActorDeathCapability_RagdollFromAttack},
    {"eActorDeathCapability_RagdollFromWorld", eActorDeathCapability_RagdollFromWorld},
    {nullptr, 0},
};
const int eActorDeathCapabilityFlags = REFLECT_ACCUMULATE;

const EnumReflect MekkanTypeTable[] = {
    {"MekkanType_None", MekkanType_None},
    {"MekkanType_Sabotage", MekkanType_Sabotage},
    {"MekkanType_PravikGuard", MekkanType_PravikGuard},
    {nullptr, 0},
};
const int MekkanTypeFlags = 0;

const EnumReflect EnemyTypeTable[] = {
    {"EnemyType_Normal", EnemyType_Normal},
    {"EnemyType_Massive", EnemyType_Massive},
    {nullptr, 0},
};
const int EnemyTypeFlags = 0;

// The order has to match the AP_ constants, because LoadPhrases uses one index for this array and
// for phrases. Swapping two names would silently load one kind of phrase into the other's slot,
// and leaving one out would leave a null name at the end.
const char* const ActorPhraseNames[AP_Count] = {
    "IdlePhrase", "AlertPhrase", "AttackPhrase", "LoseArmPhrase", "FallingPhrase", "LoseLegPhrase", "PulledPhrase",
};

// The same key lists serve RM_Init, RM_LoadLine and RM_Deinit, so a key added to them is covered
// in all three. The base class comes last, and a result other than 0 tells LoadLine that the line
// was taken.
int ActorTemplateReflect::ReflectAll(QVIniLine* line, ReflectMethod m) {
    ACTOR_TEMPLATE_KEYS(REFLECT_CALL)
    ACTOR_TEMPLATE_ANIM_KEYS(REFLECT_CALL)
    return GameEntityTemplateReflect::ReflectAll(line, m);
}

// The values set by hand follow the RM_Init pass, so that the pass cannot overwrite them.
// pAvatarName is set to null without being freed, so a record that has been loaded needs Deinit
// before it can go through here again.
void ActorTemplateReflect::Init() {
    pName = nullptr;
    ReflectAll(nullptr, RM_Init);
    hudData.eType = 0;
    hudData.pAvatarName = nullptr;
    hudData.pDisplayName = nullptr;
    hudData.pJumpTargetName = nullptr;
    hudData.iDrawAtFeet = 0;
    hudData.fInitialFlashSpeed = 30.0f;
    hudData.fForceStartFlash = 0.25f;
    hudData.fForceSwitchAvatar = 0.0f;
    // The first two sets start from real values, so that every line of them
    // adds to (or takes from) what the set holds; the third starts unset.
    defaultAbilities = AA_Biped;
    defaultAbilities2 = 0;
    ParticleEvent = nullptr;
    iTotalParticleEvents = 0;
}

// Sets every kind of phrase alike. LoadPhrases has no key for playChance, so the 50.0 given here
// is what it leaves in place, while pauseTime can be changed by the key TimeBetweenPhrases.
void ActorTemplateReflect::SetPhraseDefaults() {
    for (ChatterDescriptor& d : phrases) {
        d.pMask = nullptr;
        d.pActorCode = nullptr;
        d.count = 0;
        d.playRandom = true;
        d.baseIndex = 0;
        d.pauseTime = 5.0f;
        d.playChance = 50.0f;
    }
}

int ActorTemplateReflect::LoadLine(QVIniLine* line) {
    if (ReflectAll(line, RM_LoadLine)) return 1;
    // The order of lines matters. This key followed by AA_Jump leaves AA_Jump alone, without the
    // default AA_Biped; AA_Jump followed by this key leaves 0. The second and third sets are not
    // touched.
    if (line->IsField("defaultAbilitiesClear")) {
        defaultAbilities = 0;
        return 1;
    }
    if (line->IsField("hudData"))
        LoadHudData(line);
    else if (line->IsField("Phrases"))
        LoadPhrases(line);
    // Also reached after hudData and Phrases have been loaded, so a result of 0 does not mean that
    // the line had no effect.
    return 0;
}

// Walks the lines nested under hudData. The chain of Reflect calls stops at the first key that
// takes the line, and its body is empty because the calls do the storing. A line that matches no
// key is passed over.
void ActorTemplateReflect::LoadHudData(QVIniLine* line) {
    const ReflectMethod L = RM_LoadLine;
    for (QVIniLine* sub = Reflect_FirstSubLine(line); sub; sub = Reflect_NextSubLine(sub)) {
        if (sub->IsField("pAvatarName")) {
            // The first name read along the alias chain is kept.
            const char* v = sub->dataCount > 0 ? sub->GetString(0) : nullptr;
            if (hudData.pAvatarName || !v) continue;
            // "HUD_" replaces the name's first five characters; the buffer is
            // as long as the name (a name shorter than that gives "HUD_").
            const int len = (int)strlen(v);
            // The new name has 4 + (len - 5) characters and a closing zero, which is len bytes in
            // all: "ICON_Rex" has 8 characters and becomes "HUD_Rex", 7 and the zero. The minimum
            // of 5 leaves room for "HUD_" and its zero.
            const int size = len > 5 ? len : 5;
            char* buf = (char*)Reflect_AllocArray(size);
            // Neither copy below brings a closing zero, so the cleared buffer supplies it.
            memset(buf, 0, (size_t)size);
            memcpy(buf, "HUD_", 4);
            if (len > 5) memcpy(buf + 4, v + 5, (size_t)(len - 5));
            // The record owns this buffer from here on, and Deinit gives it back with
            // Reflect_FreeArray, the counterpart of the allocation above.
            hudData.pAvatarName = buf;
        } else if (sub->IsField("eType")) {
            const char* v = sub->dataCount > 0 ? sub->GetString(0) : nullptr;
            // Case is ignored. A text that is neither of the two names leaves eType as it was,
            // which is 0 after Init.
            if (v && QVString_CaseCompare(v, "HT_Vardan") == 0)
                hudData.eType = 0;
            else if (v && QVString_CaseCompare(v, "HT_Vexan") == 0)
                hudData.eType = 1;
        } else if (Reflect(sub, hudData.pDisplayName, L, nullptr, "pDisplayName", 0) ||
                   Reflect(sub, hudData.pJumpTargetName, L, nullptr, "pJumpTargetName", 0) ||
                   Reflect(sub, hudData.iDrawAtFeet, L, 0, "iDrawAtFeet", 0) ||
                   Reflect(sub, hudData.fInitialFlashSpeed, L, 0.0f, "fInitialFlashSpeed", 0) ||
                   Reflect(sub, hudData.fForceStartFlash, L, 0.0f, "fForceStartFlash", 0) ||
                   Reflect(sub, hudData.fForceSwitchAvatar, L, 0.0f, "fForceSwitchAvatar", 0)) {
        }
    }
}

// Reads two levels of nesting: the kinds of phrase under the Phrases line, and the settings under
// each kind. A kind that appears twice writes to the same descriptor, so the later block changes
// only the settings it names.
void ActorTemplateReflect::LoadPhrases(QVIniLine* line) {
    const ReflectMethod L = RM_LoadLine;
    for (QVIniLine* kind = Reflect_FirstSubLine(line); kind; kind = Reflect_NextSubLine(kind)) {
        // A block of an unknown kind is skipped whole.
        ChatterDescriptor* d = nullptr;
        for (int i = 0; i < AP_Count && !d; i++)
            if (kind->IsField(ActorPhraseNames[i])) d = &phrases[i];
        if (!d) continue;
        for (QVIniLine* sub = Reflect_FirstSubLine(kind); sub; sub = Reflect_NextSubLine(sub)) {
            if (Reflect(sub, d->pMask, L, nullptr, "mask", 0) || Reflect(sub, d->pActorCode, L, nullptr, "actorCode", 0) ||
                Reflect(sub, d->count, L, 0, "count", 0) || Reflect(sub, d->playRandom, L, true, "playRandom", 0) ||
                Reflect(sub, d->baseIndex, L, 0, "baseIndex", 0) ||
                Reflect(sub, d->pauseTime, L, 0.0f, "TimeBetweenPhrases", 0)) {
            }
        }
        // The mask is a format: one whose conversions do not match what it is given is refused.
        if (!PhrasePlayer::ChatterMaskValid(d->pMask, d->pActorCode != nullptr)) {
            OSReport("%s: chatter mask \"%s\" refused: it takes an index and %s\n", pName ? pName : "template",
                     d->pMask, d->pActorCode ? "two texts" : "one text");
            // Only the mask is dropped; the count, the timing and the other settings of the block
            // stay.
            d->pMask = nullptr;
        }
    }
}

// Frees the avatar name by hand, since hudData is not in the key lists, and then lets the
// RM_Deinit pass handle the listed members. Setting the pointer to null keeps a second call from
// freeing the buffer twice.
void ActorTemplateReflect::Deinit() {
    if (hudData.pAvatarName) {
        Reflect_FreeArray(hudData.pAvatarName);
        hudData.pAvatarName = nullptr;
    }
    ReflectAll(nullptr, RM_Deinit);
}
