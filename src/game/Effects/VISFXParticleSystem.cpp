/*
 * Makes particle props by type name, keeps those that answer the particle query, then steps, draws
 * and bursts them. VISFXParticleSystem and GameParticleSystem each pair such an entity with a draw
 * instance built for it, so their Init has to come first; without an entity their updates do no
 * work. The pool runs Init on its records once, lends them through Alloc, and takes back those
 * whose Update finds no live particle.
 */
#include "game/Effects/VISFXParticleSystem.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "game/Messages/GameMessages.h"
#include "gameplay/TZParticleSystem.h"
#include "qv/scene/QVSceneManager.h"

// Two names exist for one message id; the build stops if their numbers drift apart, since the
// query below is sent under the game's name.
static_assert((int)CQVPS_MSG_IsCQVParticleSystem == (int)MSG_IsCQVParticleSystem, "the particle-entity query's id");

CQVParticleSystem* QVParticleSystem_Create(const char* name) {
    if (!name || !gQV) return nullptr;
    char type[2048];
    memset(type, 0, sizeof type);
    snprintf(type, sizeof type, "%s_CQVPS", name);
    QVProp* prop = gQV->CreateProp(type, nullptr, nullptr);
    MsgIsCQVParticleSystem query{};
    query.eType = MSG_IsCQVParticleSystem;
    // Starts at 0 so that a null prop, or one that ignores the message, counts as a refusal. The
    // downcast below relies on a nonzero reply.
    query.reply = 0;
    if (prop) prop->Message(&query);
    return query.reply ? static_cast<CQVParticleSystem*>(prop) : nullptr;
}

bool QVParticleSystem_Update(CQVParticleSystem* s) {
    if (!s) return false;
    s->UpdateSystem();
    bool live = false;
    for (CQVParticleUpdateInstance* u = s->pUpdateInstance; u; u = u->pNextInSystem)
        if (TZParticleSystem* t = u->pTZParticleSystem) {
            t->Update();
            // Read after the step, so the answer is this frame's. The loop does not stop at the
            // first live system, because the later ones still need their Update.
            if (t->numLiveParticles > 0) live = true;
        }
    return live;
}

void QVParticleSystem_KillAllActiveParticles(CQVParticleSystem* s) {
    for (CQVParticleUpdateInstance* u = s ? s->pUpdateInstance : nullptr; u; u = u->pNextInSystem) u->KillAll();
}

CQVParticleExplorer* QVParticle_ExploreBegin(CQVParticleUpdateInstance* ui, int) {
    if (!ui || !ui->pExplorer) return nullptr;
    ui->pExplorer->ExploreBegin();
    return ui->pExplorer;
}

void QVParticleExplorer_SetPosition(CQVParticleExplorer* e, const QVVector3& p) {
    if (e && e->pParticle) QVParticle_SetPos(e->pParticle, p);
}

void QVParticleExplorer_SetVelocity(CQVParticleExplorer* e, const QVVector3& v) {
    // The cast is unchecked: the particle's user data must be a QVParticleSystem::ParticleData.
    if (e && e->pParticle) static_cast<QVParticleSystem::ParticleData*>(e->pParticle->pUserData)->SetVelocity(v);
}

void QVParticleExplorer_SetColor(CQVParticleExplorer* e, const QVVector4& c) {
    if (e && e->pParticle) QVParticle_SetColor(e->pParticle, c.x, c.y, c.z, c.w);
}

// ---- particle types -----------------------------------------------------------------------

void VISFXParticleSystem::Init(const char* entityTypeName) {
    pParticleSystem = QVParticleSystem_Create(entityTypeName);
    if (!pParticleSystem) return;
    // Sets bit 0, clears bit 1 and keeps the rest, so flags of 6 become 5. Only the first update
    // instance is changed here.
    if (CQVParticleUpdateInstance* u = pParticleSystem->pUpdateInstance) u->SetFlags((u->flags | 1) & ~2u);
    iBaseScaleStreamID = -1;
    pParticleDrawInstance = QVParticleDrawInstance_CreateForSystem(pParticleSystem);
    if (pParticleDrawInstance) pParticleDrawInstance->flags |= 2 | 4;
}

void VISFXParticleSystem::Deinit() {
    if (!pParticleSystem) return;
    pParticleSystem = nullptr;
    QVParticleDrawInstance_Destroy(&pParticleDrawInstance);
}

void VISFXParticleSystem::Update() { QVParticleSystem_Update(pParticleSystem); }

void VISFXParticleSystem::Draw() { QVParticleDrawInstance_Draw(pParticleDrawInstance); }

VISFXParticleSystem* CreateVISFXParticleSystem(const char* name) {
    if (!name || strcasecmp(name, "VISFXParticleSystem")) return nullptr;
    VISFXParticleSystem* s = new VISFXParticleSystem;
    s->pParticleSystem = nullptr;
    s->pParticleDrawInstance = nullptr;
    return s;
}

// ---- pooled systems -----------------------------------------------------------------------

void GameParticleSystem::Init(const char* name) {
    pParticleSystem = QVParticleSystem_Create(name);
    if (pParticleSystem) {
        for (CQVParticleUpdateInstance* u = pParticleSystem->pUpdateInstance; u; u = u->pNextInSystem)
            u->SetFlags((u->flags | 1) & ~2u);
        pParticleDrawInstance = QVParticleDrawInstance_CreateForSystem(pParticleSystem);
        if (pParticleDrawInstance) pParticleDrawInstance->flags |= 2 | 4;
    }
    pExplorer = nullptr;
    bRunning = false;
}

void GameParticleSystem::Deinit() {
    if (!pParticleSystem) return;
    pParticleSystem = nullptr;
    QVParticleDrawInstance_Destroy(&pParticleDrawInstance);
}

bool GameParticleSystem::Update() {
    // False also for a record without an entity, so the pool takes it back at its next Update.
    if (!pParticleSystem) return false;
    bRunning = QVParticleSystem_Update(pParticleSystem);
    return bRunning;
}

void GameParticleSystem::Draw() { QVParticleDrawInstance_Draw(pParticleDrawInstance); }

void GameParticleSystem::Burst(int n) {
    if (!pParticleSystem) return;
    const QVVector3 zero(0.0f, 0.0f, 0.0f);
    // Each emitter gets the full n, not a share: n = 5 on two update instances of three emitters
    // makes six calls with 5.
    for (CQVParticleUpdateInstance* u = pParticleSystem->pUpdateInstance; u; u = u->pNextInSystem)
        for (CQVEmitter* e = u->pEmitters; e; e = e->pNext) QVEmitter_Burst(u, e, n, -1, zero, false);
}

void GameParticleSystem::SetLTW(const Matrix* m, bool local) {
    if (!pParticleSystem || !m) return;
    for (CQVParticleUpdateInstance* u = pParticleSystem->pUpdateInstance; u; u = u->pNextInSystem) {
        // The matrix goes either to the simulation's group or to the draw instance, and the other
        // gets identity, so it is not applied twice.
        u->groupMatrix = local ? Matrix::identity : *m;
        if (pParticleDrawInstance) pParticleDrawInstance->localToWorld = local ? *m : Matrix::identity;
    }
}

void GameParticleSystem::SetEnabled(bool on) {
    if (!pParticleSystem) return;
    for (CQVParticleUpdateInstance* u = pParticleSystem->pUpdateInstance; u; u = u->pNextInSystem) {
        if (on) {
            u->SetFlags(u->flags | 2);
        } else {
            // Living particles are not left to run out; they are killed along with clearing the
            // bit that Init also clears.
            u->KillAll();
            u->SetFlags(u->flags & ~2u);
        }
    }
}

void GameParticleSystemPool::Init(const char* name, int size) {
    systemList.InitPool(size);
    // Free slots lie below Begin() and end at a null. Right after InitPool no record is lent, so
    // walking down reaches them all.
    for (GameParticleSystem** s = systemList.Begin() - 1; *s; s--) (*s)->Init(name);
}

void GameParticleSystemPool::Deinit() {
    if (!systemList.list) return;
    systemList.DestroyAll();
    // DestroyAll has just made the lent records free again, so this downward walk meets them too.
    // It must finish before DeinitPool gives up the list.
    for (GameParticleSystem** s = systemList.Begin() - 1; *s; s--) (*s)->Deinit();
    systemList.DeinitPool();
}

GameParticleSystem* GameParticleSystemPool::Alloc() { return systemList.list ? systemList.Take() : nullptr; }

void GameParticleSystemPool::Update() {
    if (!systemList.list) return;
    // Destroy moves the first used slot into the emptied one. That system was already updated, so
    // stepping on skips nobody. A system taken but still without live particles here goes straight
    // back.
    for (GameParticleSystem** s = systemList.Begin(); *s; s++)
        if (!(*s)->Update()) systemList.Destroy(s);
}

void GameParticleSystemPool::Draw() {
    if (!systemList.list) return;
    for (GameParticleSystem** s = systemList.Begin(); *s; s++) (*s)->Draw();
}
