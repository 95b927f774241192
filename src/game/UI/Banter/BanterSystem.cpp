/*
 * Queues banter lines and plays them one at a time with voice, subtitle, portrait and tutorial
 * pictures. The play calls only add requests; Update drives a state machine that moves the first
 * request into `current`, starts its sound and then watches m_phraseStatus, which the phrase
 * player sets through a callback. Draw shows what `current` and the state hold. Init must have
 * loaded the level's list before a request is accepted, and requests and actors point into the
 * loaded records, so these are released together in Deinit.
 */
#include "game/UI/Banter/BanterSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/GameInfo/GlobalData.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/GameInfo/WorldLevel.h"
#include "game/GameUser/GameInput.h"
#include "game/GameUser/PlayerActor.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/UI/Banter/PhrasePlayer.h"
#include "game/UI/Hud/HudObject.h"
#include "game/UI/Hud/PZHud.h"
#include "gameplay/TZMusic.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"
#include "qv/file/QVArchive.h"
#include "qv/file/QVPackage.h"
#include "qv/ini/QVIni.h"
#include "qv/input/QVInput.h"
#include "qv/render/QVFont.h"
#include "qv/render/OmniLight.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVView.h"
#include "qv/render/Texture.h"
#include "qv/text/QVStringTable.h"
#include "qv/text/Translation.h"

// The null name ends the table; a new enum value needs its row here to be readable by name.
const EnumReflect BanterTypeTable[] = {
    {"BANTER_BGBanter", BANTER_BGBanter},
    {"BANTER_EventBanter", BANTER_EventBanter},
    {"BANTER_MissionTalk", BANTER_MissionTalk},
    {"BANTER_Tutorial", BANTER_Tutorial},
    {nullptr, 0},
};
const int BanterTypeFlags = 0;
const EnumReflect TutorialLinkTable[] = {
    {"TUTORIAL_None", TUTORIAL_None},
    {"TUTORIAL_Plus", TUTORIAL_Plus},
    {"TUTORIAL_Comma", TUTORIAL_Comma},
    {nullptr, 0},
};
const int TutorialLinkFlags = 0;

// These expand the field lists into the ReflectAll bodies, so a field added to a list is picked up
// here without further edits.
REFLECT_RECORD_REFLECTALL(BanterSceneData, BANTERSCENEDATA_FIELDS)
REFLECT_RECORD_REFLECTALL(BanterActorReflect, BANTERACTORREFLECT_FIELDS)
REFLECT_RECORD_REFLECTALL(BanterActors, BANTERACTORS_FIELDS)
REFLECT_RECORD_REFLECTALL(BanterPhraseReflect, BANTERPHRASEREFLECT_FIELDS)
REFLECT_RECORD_REFLECTALL(BanterReflect, BANTERREFLECT_FIELDS)
REFLECT_RECORD_REFLECTALL(BanterList, BANTERLIST_FIELDS)

namespace {
constexpr int kSkipControl = 12;  // the confirm control
// The portrait model's turn (radians; half of it in the left window) and its camera's field of view.
constexpr float kPortraitYaw = 0.4817f;
// In radians: a quarter of pi, which is 45 degrees.
constexpr float kPortraitFov = 0.78539816f;

const char* LevelName() {
    WorldLevel* w = WorldLevel::pLive;
    return w && w->pCurrLevel ? w->pCurrLevel->pName : nullptr;
}

template <class F>
void ForEachActivePlayer(F f) {
    // Visits the two player slots and passes over an empty slot, a player without an actor and an
    // actor whose active brain is not the player's.
    PlayerManager* pm = PlayerManager::Get();
    for (int s = 0; pm && s < 2; ++s) {
        PlayerInfo* info = pm->GetPlayerBySlot(s);
        PlayerActor* a = info ? info->GetPlayerActor() : nullptr;
        if (a && a->ActiveBrainIsPlayers()) f(a);
    }
}

// Takes the pointer by reference and clears it, so a second call on the same material does
// nothing.
void DestroyMaterial(QVMaterial*& m) {
    if (m) QVMaterial_Destroy(m);
    m = nullptr;
}
}  // namespace

void Banter_DrawBox(QVMaterial* material, const QVRect& r, bool mirror, float depth, float alpha) {
    QVMaterial_SetMaterial(material);
    QVPrimitive(12, 1);
    QVSetMatrix(Matrix::identity);
    QVBegin(4);
    QVSetColorV(QVVector4(1.0f, 1.0f, 1.0f, alpha));
    // Mirroring swaps the u coordinates only, so one picture serves both the left and the right
    // window while the corners stay in the same order.
    const float u0 = mirror ? 1.0f : 0.0f, u1 = mirror ? 0.0f : 1.0f;
    QVSetTexCoord1F(u0, 0.0f);
    QVSetPositionV(QVVector3(r.x, r.y, depth));
    QVSetTexCoord1F(u1, 0.0f);
    QVSetPositionV(QVVector3(r.x + r.width, r.y, depth));
    QVSetTexCoord1F(u0, 1.0f);
    QVSetPositionV(QVVector3(r.x, r.y + r.height, depth));
    QVSetTexCoord1F(u1, 1.0f);
    QVSetPositionV(QVVector3(r.x + r.width, r.y + r.height, depth));
    QVEnd();
    QVEndPrimitive();
}

// ---------------------------------------------------------------------------
// Portrait actors

void BanterActor::Init(const char* code, BanterActors* actors) {
    *this = BanterActor{};
    QVString_CopySafe(pName, code ? code : "", sizeof pName);
    // The search does not stop at a match, so of two entries with the same code the later one is
    // used.
    for (int i = 0; actors && i < actors->iActorCount; ++i)
        if (actors->pActor[i].pActorName && code && !Str_CompareIgnoreCase(actors->pActor[i].pActorName, code))
            pReflect = &actors->pActor[i];
    // An unknown code keeps its pName but gets no portrait; phrases still resolve to this actor,
    // and Draw leaves the windows out for it.
    if (!pReflect) return;
    vOffset = pReflect->vOffset;
    ambientColor = pReflect->ambientColor;
    const char* name = pReflect->pModelName;
    if (!name) return;
    if (!QVArchive_Exists(Str_Printf("%s.mdl", name), nullptr)) {
        // No model of that name: the portrait is drawn flat from the material.
        pMaterial = QVMaterial_Create(name);
        return;
    }
    // The model's animation script has its name and names the skeleton it moves.
    animScr.Init(name, nullptr);
    pModel = QVModel_Create(name, animScr.pTemplate ? animScr.GetAnimName() : nullptr, 2, nullptr);
    if (!pModel) {
        OSReport("Banter: the portrait model \"%s\" of %s does not load: %s\n", name, pName, QVModel_GetLastLoadError());
        // Without a model the script has nothing to move, so it is released here and the actor
        // ends up with neither a model nor a flat material.
        if (animScr.pTemplate) animScr.Deinit();
        return;
    }
    if (animScr.pTemplate) {
        animScr.pModel = pModel;
        animScr.CalculateSubObjectIndices();
        animScr.SetAnimation(QVModel_GetAnimation(pModel));
        pAnim = animScr.GetAnim(pReflect->pAnimName);
    }
    if (!pAnim && pReflect->pAnimName)
        OSReport("Banter: the portrait \"%s\" of %s has no animation script with the talk \"%s\"; it does not talk\n",
                 name, pName, pReflect->pAnimName);
}

// Covers each way Init can end: a model with or without a script, a flat material, or nothing at
// all.
void BanterActor::Deinit() {
    if (pModel) QVModel_Destroy(pModel);
    pModel = nullptr;
    if (animScr.pTemplate) animScr.Deinit();
    animScr.pModel = nullptr;
    animScr.SetAnimation(nullptr);
    pAnim = nullptr;
    DestroyMaterial(pMaterial);
    pReflect = nullptr;
}

void BanterActor::Talk() {
    if (!pModel || !pAnim) return;
    const QVAnimScript_AnimInfo& now = animScr.currAnim;
    // Restarts the talk when none is set or the last one has finished, so the portrait keeps
    // talking for as long as this is called each frame.
    if (!now.pQVAnim || (now.flags & QVAnimScript_AnimInfo::AF_Finished)) animScr.SetAnim(pAnim, 1.0f, 0.0f, 0, -1);
    animScr.Animate(QVModel_GetAnimation(pModel), -1, nullptr);
}

// ---------------------------------------------------------------------------
// Set-up

BanterSystem::~BanterSystem() {
    // Leaving the state first undoes its effects, such as ducked music and locked players; the
    // plain reset below runs no exit step.
    if (fsm.current != STATE_Off) StateExit(fsm.current);
    fsm = Fsm{};
    if (pInstance == this) pInstance = nullptr;
}

void BanterSystem::Init() {
    Deinit();  // the game's start and each world load both set it up: the second drops what the first took
    const char* level = LevelName();
    QVHeap* mainHeap = QVHeap::Main();
    // Paired with the Pop at the end, which depends on the same pointer; an early return in
    // between would leave the heap pushed.
    if (mainHeap) mainHeap->Push();
    int package = -1;
    if (level) {
        char name[64];
        snprintf(name, sizeof name, "%s_Banter", level);
        char pkg[72];
        snprintf(pkg, sizeof pkg, "%s.pkg", name);
        if (QVArchive_Exists(pkg, nullptr)) {
            package = QVPackage_QLoad(name, 0);
            // The round limit keeps a package that never reports itself loaded from hanging the
            // world load.
            for (int i = 0; package >= 0 && i < 100000 && !QVPackage_QIsLoaded(package, nullptr, nullptr); ++i)
                QVPackage_Update();
        }
    }
    ClearCurrent();
    fsm = Fsm{};
    SetState(STATE_None);
    // Empty codes match no phrase, so a level without a banter list has no playable speakers.
    m_playerOneCode[0] = m_playerTwoCode[0] = 0;
    queue.Init(kQueueSize);
    pBackgroundMaterial = QVMaterial_Create("BanterWindow");
    pBackgroundLeftMaterial = QVMaterial_Create("BanterWindow_AvatarBG");
    pPlayerZMaskMaterial = QVMaterial_Create("Banter_ZMask");
    pZClear = QVMaterial_Create("Banter_ZMask8");
    // The target first: the material's texture of that name is the target.
    pCaptureTexture = Texture::CreateRenderTarget("BanterCapture", kCaptureSize, kCaptureSize, 0, false, false, 0);
    pCaptureMaterial = QVMaterial_Create("BanterCapture");
    pBanterActors = PlayerManager_LoadNew<BanterActors>("Banter_Actors.ini", "BanterActors");
    pCommonStringTable = QVStringTable_Create("Banter_Common.mst", false);
    if (level) {
        char table[32];
        // Only the first three letters of the level name count: a level "ABCdef" reads
        // "Banter_ABC.mst".
        snprintf(table, sizeof table, "Banter_%.3s.mst", level);
        pLevelStringTable = QVStringTable_Create(table, false);
        char list[64], compiled[72];
        snprintf(list, sizeof list, "Banter_%s.ini", level);
        // The test is for the compiled file, such as "Banter_X.ini.bni", but the loader gets the
        // plain name. With no such file pBanterList stays null and both play calls return at once.
        snprintf(compiled, sizeof compiled, "%s.bni", list);
        if (QVArchive_Exists(compiled, nullptr)) InitObjects(list);
    }
    ClearCurrent();
    uiSubState = UISubState_Off;
    noSoundTimer = 0.0f;
    // -1 stands for no report yet; PlayingBanterUpdate does nothing while it lasts.
    m_phraseStatus = -1;
    m_pFont = QVFont::Create("UIFont");
    m_pContinueText = QV_NEW HudText(128, m_pFont, 0.0f, 0.0f, FONTJUSTIFY_CENTRE);
    m_pContinueText->m_position = QVVector3(320.0f, 250.0f, 0.0f);
    m_pContinueText->m_height = 30.0f;
    m_pContinueText->m_width = 15.0f;
    const char* cont = Translation_GetString("TEXT_ENTERACTION");
    m_pContinueText->SetText(cont ? cont : "");
    m_pSkipMaterial = QVMaterial_Create("A");
    tutorialState = 0;
    // Released last, after the materials, tables and lists that may come out of the package have
    // been created.
    if (package >= 0) QVPackage_QFree(package);
    if (mainHeap) QVHeap::Pop();
}

bool BanterSystem::InitObjects(const char* file) {
    pBanterList = PlayerManager_LoadNew<BanterList>(file, "BanterList");
    if (!pBanterList) return false;
    // Actors beyond kActors are left out; their phrases then find no portrait.
    numBanterActors = std::min(pBanterList->iActorCount, kActors);
    for (int i = 0; i < numBanterActors; ++i) banterActorList[i].Init(pBanterList->ppActors[i], pBanterActors);
    DeleteTutorialImages();
    // Has to come before the loop below, which compares each phrase with these two codes.
    SetPlayableCharacterCodes(pBanterList->iActorCount > 0 ? pBanterList->ppActors[0] : nullptr,
                              pBanterList->iActorCount > 1 ? pBanterList->ppActors[1] : nullptr);
    for (int b = 0; b < pBanterList->iBanterCount; ++b) {
        BanterReflect& banter = pBanterList->pBanter[b];
        for (int p = 0; p < banter.iPhraseCount; ++p) {
            BanterPhraseReflect& ph = banter.pPhrase[p];
            // One phrase by a playable character marks the whole banter, since PlayBanter drops or
            // queues a banter as a whole.
            if (ph.pPhraseName && PhraseContainsPlayableCharacter(ph.pPhraseName)) banter.bIsPlayerPhrase = true;
            LoadTutorialImages(ph.pTutorialImage1, ph.pTutorialImage2, ph.pTutorialImage3);
        }
    }
    // The two link signs and both button pictures are loaded for every list, because
    // SetTutorialImages asks for the signs by name and FindTutorialImage may exchange B and Z.
    LoadTutorialImages("Comma", "Plus", "B");
    LoadTutorialImages("Z", nullptr, nullptr);
    return true;
}

void BanterSystem::Deinit() {
    if (m_pFont) m_pFont->Destroy();
    m_pFont = nullptr;
    // The material goes before the render target it draws from.
    DestroyMaterial(pCaptureMaterial);
    if (pCaptureTexture) pCaptureTexture->Destroy();
    pCaptureTexture = nullptr;
    DestroyMaterial(pBackgroundMaterial);
    DestroyMaterial(pBackgroundLeftMaterial);
    DestroyMaterial(pPlayerZMaskMaterial);
    DestroyMaterial(pZClear);
    DestroyMaterial(m_pSkipMaterial);
    delete m_pContinueText;
    m_pContinueText = nullptr;
    DeleteTutorialImages();
    // The actors hold pointers into pBanterActors, so they are closed before that record is
    // destroyed below.
    for (int i = 0; i < numBanterActors; ++i) banterActorList[i].Deinit();
    numBanterActors = 0;
    if (pCommonStringTable) QVStringTable_Destroy(&pCommonStringTable);
    if (pLevelStringTable) QVStringTable_Destroy(&pLevelStringTable);
    PlayerManager_DestroyRecord(pBanterList);
    PlayerManager_DestroyRecord(pBanterActors);
    pBanterList = nullptr;
    pBanterActors = nullptr;
    // Players must not stay locked when the banter that locked them goes away; the jump flag is
    // not set on this path.
    if (m_bLocked) UnlockPlayers(false);
    queue.Deinit();
    fsm = Fsm{};
}

// ---------------------------------------------------------------------------
// Requests

void BanterSystem::PlayBanter(const char* name) {
    if (!pBanterList || !name) return;
    WorldInfo* wi = WorldInfo::Get();
    for (int b = 0; b < pBanterList->iBanterCount; ++b) {
        BanterReflect& banter = pBanterList->pBanter[b];
        if (!banter.pName || Str_CompareIgnoreCase(banter.pName, name)) continue;
        // A level with overridden characters may lack the expected speakers, so such a banter is
        // dropped whole, not phrase by phrase.
        if (wi && wi->bOverrideLevelChars && banter.bIsPlayerPhrase) return;
        int side = 0;
        const char* lastCode = nullptr;
        for (int p = 0; p < banter.iPhraseCount; ++p) {
            const char* code = GetActorCodeFromPhraseName(banter.pPhrase[p].pPhraseName);
            // The window changes sides when the speaker does: speakers AA, AA, BB, AA give sides
            // 0, 0, 1, 0. A phrase without a readable code counts as a change.
            if (p > 0 && !(code && lastCode && !Str_CompareIgnoreCase(code, lastCode))) side = 1 - side;
            lastCode = code;
            BanterRequest r;
            r.bIsSingleLine = false;
            // The request keeps pointers into pBanterList, so the list has to outlive the queue's
            // entries.
            r.conversation = Conversation{side, &banter, &banter.pPhrase[p]};
            queue.Add(r);
        }
        // Only the first banter of that name is queued; an unknown name queues nothing.
        return;
    }
}

void BanterSystem::PlayBanterLine(const char* phraseId, BanterType type, float delay, bool holographic) {
    if (!pBanterList || !phraseId) return;
    WorldInfo* wi = WorldInfo::Get();
    // A single line has no entry with bIsPlayerPhrase to look up, so its speaker is checked from
    // the phrase name itself.
    if (wi && wi->bOverrideLevelChars && PhraseContainsPlayableCharacter(phraseId)) return;
    BanterRequest r;
    r.bIsSingleLine = true;
    r.singleLine = BanterLine{type, phraseId, holographic, delay};
    queue.Add(r);
}

bool BanterSystem::IsActive() {
    // A request leaves the queue as soon as its line starts, so the states must be asked too;
    // otherwise the last line would count as idle while it is heard.
    return !queue.IsEmpty() || fsm.current == STATE_UIPlaying || fsm.current == STATE_UIWaitForSkip ||
           fsm.current == STATE_BGPlaying;
}

void BanterSystem::SetPlayableCharacterCodes(const char* one, const char* two) {
    QVString_CopySafe(m_playerOneCode, one ? one : "", sizeof m_playerOneCode);
    QVString_CopySafe(m_playerTwoCode, two ? two : "", sizeof m_playerTwoCode);
}

// The speaker's code is the last two characters: "CB012RA" gives "RA". The result points into the
// phrase and is no copy; a shorter or null phrase gives null.
const char* BanterSystem::GetActorCodeFromPhraseName(const char* phrase) {
    const size_t n = phrase ? strlen(phrase) : 0;
    return n >= 2 ? phrase + n - 2 : nullptr;
}

bool BanterSystem::PhraseContainsPlayableCharacter(const char* phrase) const {
    const char* code = GetActorCodeFromPhraseName(phrase);
    if (!code) return false;
    // The test for an empty code comes first, so an unset player never matches.
    return (m_playerOneCode[0] && !Str_CompareIgnoreCase(code, m_playerOneCode)) ||
           (m_playerTwoCode[0] && !Str_CompareIgnoreCase(code, m_playerTwoCode));
}

void BanterSystem::AnalysePhraseName(const char* phrase, QVStringTable** table, BanterActor** actor) {
    if (!phrase) return;
    // Phrases starting with "CB", in either case, have their text in the common table and all
    // others in the level's. The actor output is written only on a match, so the caller has to
    // clear it beforehand, as ProcessQueue does.
    const bool common = strlen(phrase) >= 2 && (phrase[0] == 'C' || phrase[0] == 'c') && (phrase[1] == 'B' || phrase[1] == 'b');
    *table = common ? pCommonStringTable : pLevelStringTable;
    const char* code = GetActorCodeFromPhraseName(phrase);
    for (int i = 0; code && i < numBanterActors; ++i)
        if (!Str_CompareIgnoreCase(banterActorList[i].pName, code)) *actor = &banterActorList[i];
}

// The phrase player gets a plain function, so the running system is looked up here and a late
// report is dropped when there is none.
void BanterSystem::BanterPhraseCallback(int status) {
    if (BanterSystem* b = Get()) b->m_phraseStatus = status;
}

const char* BanterSystem::SubtitleText() const {
    // The table hands back the key itself for a line it lacks: a key is never shown.
    const char* key = current.pPhraseName;
    const char* t = key && current.pLanguageTable ? QVStringTable_Get(current.pLanguageTable, key) : nullptr;
    return t && t != key ? t : "<Missing text>";
}

// ---------------------------------------------------------------------------
// The state machine

bool BanterSystem::ProcessQueue() {
    // Makes the first request the current line. On an empty queue it returns before touching
    // `current`, so the line that has just ended keeps its data for the exit steps and for
    // drawing.
    BanterRequest* r = queue.First();
    if (!r) return false;
    ClearCurrent();
    if (r->bIsSingleLine) {
        current.banterType = r->singleLine.banterType;
        current.pPhraseName = r->singleLine.pBanterPhraseID;
        current.bHolographic = r->singleLine.bIsHolographic;
        current.fDelay = r->singleLine.delay;
    } else {
        const BanterPhraseReflect* ph = r->conversation.pBanterPhraseReflect;
        current.side = r->conversation.side;
        current.banterType = r->conversation.pBanterReflect->type;
        current.pPhraseName = ph->pPhraseName;
        current.bHolographic = ph->bHolographic;
        current.fDelay = ph->fDelay;
        // Only phrases of a banter name pictures; a single line has none to set.
        SetTutorialImages(ph->pTutorialImage1, ph->pTutorialImage2, ph->pTutorialImage3, ph->tutorialLink);
    }
    AnalysePhraseName(current.pPhraseName, &current.pLanguageTable, &current.pBanterActor);
    const char* language = Translation_GetLanguageCode(Translation_GetLanguage());
    char sound[64];
    // The voice is named after the phrase with the language code appended: "CB012RA" and "en" give
    // "CB012RAen".
    snprintf(sound, sizeof sound, "%s%s", current.pPhraseName ? current.pPhraseName : "", language ? language : "");
    // Reset before the sound starts: the previous line may have left 5 here, which would end the
    // new line at once, and a report made during PlayBanter must not be overwritten.
    m_phraseStatus = -1;
    OSReport("banter line \"%s\": %s\n", current.pPhraseName ? current.pPhraseName : "", SubtitleText());
    if (PhrasePlayer* pp = PhrasePlayer::Get()) pp->PlayBanter(sound, BanterPhraseCallback);
    // r points at the queue's own entry, so the entry is deleted only after its last use.
    queue.DeleteFirst();
    return true;
}

void BanterSystem::SetState(int s) {
    // The exit step runs while fsm.current still names the old state, and the enter step after it
    // names the new one, because SetUISubState looks at fsm.current. Setting the same state again
    // runs both steps.
    if (fsm.current != STATE_Off) StateExit(fsm.current);
    fsm.last = fsm.current;
    fsm.current = s;
    fsm.secondsInState = 0.0f;
    StateEnter(s);
}

// Transitions take no time: both are turned into their end value in the same call. Reaching Off
// also leaves the playing state. A tutorial that ended without a skip goes to STATE_UIWaitForSkip,
// while a mission talk, which never sets m_bWaitForSkip, goes to STATE_None.
void BanterSystem::SetUISubState(UISubState s) {
    uiSubState = s;
    if (s == UISubState_TransitionOn) uiSubState = UISubState_On;
    if (s == UISubState_TransitionOff) uiSubState = UISubState_Off;
    if (uiSubState == UISubState_Off && fsm.current == STATE_UIPlaying)
        SetState(m_bWaitForSkip && !m_bSkipWasPressed ? STATE_UIWaitForSkip : STATE_None);
    else if (uiSubState == UISubState_Off && fsm.current == STATE_UIWaitForSkip)
        SetState(STATE_None);
}

bool BanterSystem::SkipPressed() const {
    bool pressed = false;
    ForEachActivePlayer([&](PlayerActor* a) {
        GameInput* in = a->ActiveInput();
        // QVIDEV_Max means the player has no device. A press by either player is enough.
        if (in && in->device != QVIDEV_Max && QVInput_Pressed(kSkipControl, in->device)) pressed = true;
    });
    return pressed;
}

void BanterSystem::UnlockPlayers(bool jumpFix) {
    ForEachActivePlayer([&](PlayerActor* a) {
        a->LockPlayerInput(false);
        if (GameInput* in = a->ActiveInput(); in && jumpFix) in->bBanterJumpFix = true;
    });
    m_bLocked = false;
}

void BanterSystem::StateEnter(int s) {
    switch (s) {
    case STATE_UIPlaying:
        // Cleared first, so an event banter, which is neither of the two types below, starts
        // without leftovers from the line before it.
        m_skipDelay = 0.0f;
        m_bWaitForSkip = false;
        if (current.banterType == BANTER_Tutorial) {
            // For the first half second a press is ignored, so one made for the game does not
            // dismiss the popup unseen.
            m_skipDelay = 0.5f;
            m_bSkipWasPressed = false;
            m_bWaitForSkip = true;
            m_bPopupActive = true;
        } else if (current.banterType == BANTER_MissionTalk) {
            m_skipDelay = 0.5f;
        }
        TZMusic_Duck(0.5f, 0.5f);
        SetUISubState(UISubState_TransitionOn);
        break;
    case STATE_BGPlaying:
        TZMusic_Duck(0.5f, 0.5f);
        break;
    default:
        break;
    }
}

void BanterSystem::StateExit(int s) {
    switch (s) {
    case STATE_UIPlaying:
        UnlockPlayers(true);
        // A skipped tutorial closes its popup here. One that was not skipped moves on to
        // STATE_UIWaitForSkip, which closes it on the press.
        if (m_bSkipWasPressed && current.banterType == BANTER_Tutorial) m_bPopupActive = false;
        // Matches the duck in StateEnter; each state that ducks the music has to release it here.
        TZMusic_UnDuck(0.5f);
        break;
    case STATE_BGPlaying:
        TZMusic_UnDuck(0.5f);
        break;
    default:
        break;
    }
}

void BanterSystem::StateUpdate(int s) {
    switch (s) {
    case STATE_None:
        // ProcessQueue runs first because the new state is chosen from the type it puts into
        // `current`.
        if (ProcessQueue()) SetState(current.banterType == BANTER_BGBanter ? STATE_BGPlaying : STATE_UIPlaying);
        break;
    case STATE_UIPlaying:
        // Locked here and not on entry, because a mission talk can follow another line without a
        // change of state. m_bLocked keeps it to one lock until UnlockPlayers clears it.
        if (uiSubState == UISubState_On && current.banterType == BANTER_MissionTalk && !m_bLocked) {
            ForEachActivePlayer([](PlayerActor* a) { a->LockPlayerInput(true); });
            m_bLocked = true;
        }
        if (PlayingBanterUpdate()) SetUISubState(UISubState_TransitionOff);
        break;
    case STATE_UIWaitForSkip:
        // No skip delay applies here: the line is over, and the screen stays up until somebody
        // presses.
        if (SkipPressed()) {
            m_bPopupActive = false;
            m_bSkipWasPressed = true;
            UnlockPlayers(true);
            SetUISubState(UISubState_TransitionOff);
        }
        break;
    case STATE_BGPlaying:
        if (PlayingBanterUpdate()) SetState(STATE_None);
        break;
    default:
        break;
    }
}

// Status 5 marks a line that is over while the delay after it runs: the
// line's own steps are not taken again (no second no-sound wait), the delay
// runs down each frame and a skip still cuts it short.
int BanterSystem::PlayingBanterUpdate() {
    const bool over = m_phraseStatus == 5;
    // Status 4 has no sound to wait for, so the line is given three seconds on screen instead.
    if (m_phraseStatus == 4 && noSoundTimer == 0.0f) noSoundTimer = 3.0f;
    // Status 2 lasts until a skip or a new report, 3 ends the line once no wait is left and 4 ends
    // it after the timer. With any other value but 5 nothing moves, not even the skip delay.
    if (!over && m_phraseStatus != 2 && m_phraseStatus != 3 && m_phraseStatus != 4) return 0;
    if (!over && current.banterType != BANTER_BGBanter && current.pBanterActor) current.pBanterActor->Talk();
    // The clamp lands on exactly zero, which is what makes the equality test below it work; the
    // no-sound timer relies on the same.
    m_skipDelay = std::max(m_skipDelay - gUpdateTimeDelta, 0.0f);
    bool skipped = false;
    if (m_skipDelay == 0.0f && (current.banterType == BANTER_MissionTalk || current.banterType == BANTER_Tutorial))
        skipped = SkipPressed();
    bool done = skipped || over;
    if (!done && (m_phraseStatus == 3 || m_phraseStatus == 4)) {
        if (noSoundTimer > 0.0f) noSoundTimer = std::max(noSoundTimer - gUpdateTimeDelta, 0.0f);
        done = noSoundTimer == 0.0f;
    }
    if (!done) return 0;
    if (!over) {  // the line itself is over: the delay after it runs
        noSoundTimer = 0.0f;
        m_skipDelay = 0.5f;
        // The voice is stopped only while it is still playing; with 3 or 4 there is nothing to
        // stop.
        if (skipped && m_phraseStatus == 2)
            if (PhrasePlayer* pp = PhrasePlayer::Get()) pp->m_bStop = true;
        // Recorded after the test above, which needs the old status. From the next frame on only
        // the delay part of this method has an effect.
        m_phraseStatus = 5;
    }
    current.fDelay -= gUpdateTimeDelta;
    // The delay starts in the frame that ends the line: with fDelay 0 the value drops below zero
    // at once and the next line follows immediately, while 1.0 holds for a second unless skipped.
    if (current.fDelay > 0.0f && !skipped) return 0;
    // A queued line starts inside the same state, without exit or enter steps, so the music stays
    // ducked through a conversation. What is left of the half-second skip delay carries over and
    // guards the new line from the press that ended this one.
    if (ProcessQueue()) return 0;
    // Set before returning 1, because the caller's SetUISubState and StateExit both decide by it.
    m_bSkipWasPressed = skipped;
    m_skipDelay = 0.0f;
    return 1;
}

void BanterSystem::Update() {
    // While paused or behind the ratings screen no timer moves, so a line's delay and skip guard
    // resume where they stopped.
    if (displayRatingsScreen || bGamePaused || fsm.current == STATE_Off) return;
    StateUpdate(fsm.current);
    fsm.secondsInState += gUpdateTimeDelta;
    // Tested after StateUpdate, so it goes by the state and the line reached in this very frame.
    if (fsm.current != STATE_None && (current.banterType == BANTER_Tutorial || fsm.current == STATE_UIWaitForSkip)) {
        ForEachActivePlayer([](PlayerActor* a) {
            if (GameInput* in = a->ActiveInput()) in->Update();
        });
        GameInput::UpdateActiveDevices();
    }
}

// ---------------------------------------------------------------------------
// Drawing

void BanterSystem::DrawSubtitles() {
    // Without the UI font an already loaded one is looked up by name; with neither, the subtitle
    // is left out.
    QVFont* font = m_pFont ? m_pFont : QVFont::Find("CourierNew20");
    if (!font) return;
    font->DrawString2dWrapped(SubtitleText(), 320.0f, 420.0f, 385.0f, 72.0f, 0.5f, FONTJUSTIFY_CENTRE, 0x80808080u);
}

void BanterSystem::DrawTutorialImages() {
    QVMaterial* img[3] = {pTutorialMat1, pTutorialMat2, pTutorialMat3};
    // The rows are centred on x = 320: two pictures span 240 to 400 and three span 192 to 448.
    // Even entries hold pictures and odd ones the smaller link sign, so entry 2 shows img[1]; y =
    // 144 centres a sign of 32 on a picture of 64.
    static const QVRect one[1] = {{288, 128, 64, 64}};
    static const QVRect two[3] = {{240, 128, 64, 64}, {304, 144, 32, 32}, {336, 128, 64, 64}};
    static const QVRect three[5] = {
        {192, 128, 64, 64}, {256, 144, 32, 32}, {288, 128, 64, 64}, {352, 144, 32, 32}, {384, 128, 64, 64}};
    if (tutorialState == 1) Banter_DrawBox(img[0], one[0], false, 0.0f, 1.0f);
    if (tutorialState == 2)
        for (int i = 0; i < 3; ++i) Banter_DrawBox(i % 2 ? pTutorialLinkMat : img[i / 2], two[i], false, 0.0f, 1.0f);
    if (tutorialState == 3)
        for (int i = 0; i < 5; ++i) Banter_DrawBox(i % 2 ? pTutorialLinkMat : img[i / 2], three[i], false, 0.0f, 1.0f);
    if (current.banterType == BANTER_Tutorial && m_pContinueText) {
        // The prompt appears as the skip opens: a delay of 0.5 clamps to 0, 1/32 s gives 0.5 and
        // zero gives full strength.
        m_pContinueText->m_fadeValue = std::clamp(1.0f - 16.0f * m_skipDelay, 0.0f, 1.0f);
        m_pContinueText->Draw(Matrix::identity);
    }
}

// Draw calls this only for a speaker with a model; actor and pModel are used unchecked.
void BanterSystem::DrawActor() {
    BanterActor* actor = current.pBanterActor;
    const BoundingVolume* volume = QVModel_GetBoundingVolume(actor->pModel, SOT_Mesh, -1);
    const bool right = current.side == 1;
    const QVRect& window = right ? rightWindow : leftWindow;
    if (!pCaptureTexture || !volume) return;
    // The camera looks along +z at the head: the volume's centre at 0.85 of
    // its height, and the actor's offset; the model is turned a little
    // towards the middle of the screen and brought to the target's x and z.
    QVVector3 target = volume->v1 + volume->v2 * 0.5f;
    // v2 is the volume's size, not its far corner: with v1.y 0 and v2.y 180 the camera aims at
    // 153, before the actor's offset.
    target.y = volume->v1.y + 0.85f * volume->v2.y;
    target = target + actor->vOffset;
    const float distance = std::max(volume->v2.x, volume->v2.z);
    Matrix world = Matrix::identity;
    world.SetRotationYaw(right ? -kPortraitYaw : 0.5f * kPortraitYaw);
    world.SetTranslation(right ? target.x : -target.x, 0.0f, -target.z, 1.0f);
    QVModel_SetWorldMatrix(actor->pModel, world);

    QVView_Push();
    QVView_SetViewport(&window);
    QVView_SetAspectRatio(1.0f);
    QVView_SetCameraLookAt(QVVector3(0.0f, target.y, -distance), QVVector3(0.0f, target.y, 0.0f), 0.0f);
    QVView_SetProjection(kPortraitFov, 10.0f, 100000.0f);
    QVView_SetRenderTarget(pCaptureTexture, nullptr);
    // Has to follow SetRenderTarget, or it would clear the screen's target. Zero alpha leaves the
    // area around the figure empty in the capture.
    QVView_Clear(7, QVVector4(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    // Lit by the actor's ambient colour alone.
    const bool omniSuspended = OmniLight_SuspendAll(true);
    // Lights, ambient and model colour are copied by value, since the getters return pointers, and
    // are put back by hand after the draw so that the rest of the scene keeps its lighting.
    QVVector4 lights[3];
    for (int i = 0; i < 3; ++i) {
        lights[i] = *QVView_GetLightColor(i);
        QVView_SetLightColor(i, QVVector4(0.0f, 0.0f, 0.0f, 1.0f));
    }
    const QVVector4 ambient = *QVView_GetAmbientColor();
    QVView_SetAmbientColor(actor->ambientColor);
    const QVVector4 colour = *QVModel_GetColor(actor->pModel);
    QVModel_SetColor(actor->pModel, QVVector4::Grey);
    QVModel_Draw(actor->pModel, nullptr);
    QVModel_SetColor(actor->pModel, colour);
    QVView_SetAmbientColor(ambient);
    for (int i = 0; i < 3; ++i) QVView_SetLightColor(i, lights[i]);
    OmniLight_SuspendAll(omniSuspended);
    QVView_Pop();

    // Drawn after the pop, so it uses the ortho view set by Draw and not the portrait's camera.
    Banter_DrawBox(pCaptureMaterial, window, false, 0.5f, 1.0f);
}

void BanterSystem::Draw() {
    if (fsm.current == STATE_Off || fsm.current == STATE_None) return;
    QVView_Push();
    QVView_SetOrtho(&banterOrtho);
    // Background banter shows its text alone; a waiting tutorial keeps its pictures and prompt but
    // loses portrait and subtitle.
    if (fsm.current == STATE_BGPlaying) {
        DrawSubtitles();
    } else if (fsm.current == STATE_UIWaitForSkip) {
        DrawTutorialImages();
    } else if (BanterActor* speaker = current.pBanterActor; speaker && (speaker->pModel || speaker->pMaterial)) {
        const bool right = current.side == 1;
        // Both windows are masked before anything is put into them. The portrait and the window
        // art share depth 0.5, so depth does not rank them and the order of these calls matters.
        Banter_DrawBox(pZClear, leftWindow, false, 0.0f, 1.0f);
        Banter_DrawBox(pZClear, rightWindow, true, 0.0f, 1.0f);
        Banter_DrawBox(pPlayerZMaskMaterial, leftWindow, false, 0.9f, 1.0f);
        Banter_DrawBox(pPlayerZMaskMaterial, rightWindow, true, 0.9f, 1.0f);
        if (speaker->pModel)
            DrawActor();
        else
            Banter_DrawBox(speaker->pMaterial, right ? rightWindow : leftWindow, right, 0.5f, 1.0f);
        Banter_DrawBox(pBackgroundLeftMaterial, leftWindow, false, 0.5f, 1.0f);
        Banter_DrawBox(pBackgroundLeftMaterial, rightWindow, true, 0.5f, 1.0f);
        Banter_DrawBox(pBackgroundMaterial, middleWindow, false, 0.5f, 1.0f);
        // Shown only for mission talk, since a tutorial has its own prompt; it fades in by the
        // same formula over the last 1/16 s of the skip delay.
        if (current.banterType == BANTER_MissionTalk)
            Banter_DrawBox(m_pSkipMaterial, skipWindow, false, 0.5f, std::clamp(1.0f - 16.0f * m_skipDelay, 0.0f, 1.0f));
        DrawSubtitles();
        DrawTutorialImages();
    }
    QVView_Pop();
}

// ---------------------------------------------------------------------------
// Tutorial images

void BanterSystem::LoadTutorialImages(const char* a, const char* b, const char* c) {
    for (const char* name : {a, b, c}) {
        if (!name || FindTutorialImage(name)) continue;
        // Takes the first slot without a material; when all are taken, the picture is not loaded
        // and later lookups return null.
        for (TutorialImage& t : tutorialImages)
            if (!t.pMaterial) {
                QVString_CopySafe(t.pName, name, sizeof t.pName);
                t.pMaterial = QVMaterial_Create(name);
                break;
            }
    }
}

QVMaterial* BanterSystem::FindTutorialImage(const char* name) {
    if (!name) return nullptr;
    const PlayerSettings* s = PlayerInfo::GetPlayerSettings();
    // With this setting the two buttons trade pictures: asking for "B" returns the one stored as
    // "Z" and the reverse. The else matters, because a second plain test would turn the new "Z"
    // back into "B".
    if (s && s->bWiiBlaster[0]) {
        if (!Str_CompareIgnoreCase(name, "B")) name = "Z";
        else if (!Str_CompareIgnoreCase(name, "Z")) name = "B";
    }
    for (TutorialImage& t : tutorialImages)
        if (t.pMaterial && !Str_CompareIgnoreCase(t.pName, name)) return t.pMaterial;
    return nullptr;
}

void BanterSystem::DeleteTutorialImages() {
    // A null material is what marks a slot as free for LoadTutorialImages.
    for (TutorialImage& t : tutorialImages) {
        DestroyMaterial(t.pMaterial);
        t.pName[0] = 0;
    }
}

void BanterSystem::SetTutorialImages(const char* a, const char* b, const char* c, int link) {
    pTutorialMat1 = FindTutorialImage(a);
    pTutorialMat2 = FindTutorialImage(b);
    pTutorialMat3 = FindTutorialImage(c);
    pTutorialLinkMat = link == TUTORIAL_Plus ? FindTutorialImage("Plus") : link == TUTORIAL_Comma ? FindTutorialImage("Comma") : nullptr;
    // The last picture found sets the layout: with the first two found and no third the state is
    // 2, which draws two pictures and a sign.
    tutorialState = pTutorialMat3 ? 3 : pTutorialMat2 ? 2 : pTutorialMat1 ? 1 : 0;
}
