#pragma once
// A hover boss standing alone: its type's record read from ini text, its own
// state machine started by hand, the actor's machine parked in the override
// state, an AI brain with its move object as its only brain, and a movement
// body whose floor contact the test sets.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "IniCompiler.h"
#include "qv/ini/QVIni.h"

#include "game/AI/AIData.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/BossFight/OrvanDrask.h"
#include "game/Entities/BossFight/OrvanDraskActions.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AIMoveObject.h"
#include "qv/core/FrameGlobals.h"
#include "support/game/TestActor.h"

namespace orvan {

// Reads the template record from the lines of a section.
inline void ReadTemplate(OrvanDraskTemplateReflect& t, QVIni* ini, QVIniLine* section) {
    t.Deinit();
    t.Init();
    for (QVIniLine* l = section ? ini->GetSubLine(section) : nullptr; l && !l->GetSectionName(); l = ini->GetNextLine(l))
        t.LoadLine(l);
    t.LoadDone();
}
// The same from the section [Boss] of ini text (compiled as the tools do).
inline void ReadTemplate(OrvanDraskTemplateReflect& t, const std::string& text) {
    std::vector<uint8_t> image;
    std::string error;
    QVIni ini;
    memset(&ini, 0, sizeof ini);
    void* block = nullptr;
    if (Ini_Compile(text, "boss", &image, &error)) {
        block = malloc(image.size());
        memcpy(block, image.data(), image.size());
    }
    const bool read = block && ini.InitFromImage("boss", block, (int)image.size(), 0, nullptr) == 1;
    ReadTemplate(t, &ini, read ? ini.GotoLine("Boss", nullptr) : nullptr);
    ini.Deinit();
}

// An action of the brain that offers a move position (and no node).
struct MoveTo : AIAction {
    QVVector3 pos;
    bool has = true;
    explicit MoveTo(AIBrain* b) : AIAction(AIACTION_Move, b) {}
    Status Process() override { return m_status; }
    bool GetMovePos(QVVector3& out) const override {
        out = pos;
        return has;
    }
};

struct TestOrvan : OrvanDrask {
    StateMachine sm;
    Matrix m = Matrix::identity;
    MovementObject body;
    AIBrain ai;
    AIBrainData brainData;
    AIMoveObject* move = nullptr;
    OrvanDraskTemplateReflect tmpl;
    OrvanDraskDescriptor desc;

    explicit TestOrvan(const std::string& type = "[Boss]\nmaxHealth = 100\n") {
        ReadTemplate(tmpl, type);
        TestActor_StandAlone(this, &m, &desc, &ai);
        pAnimator = nullptr;  // no animations: every one has finished
        ai.hActor = this;
        ai.pData = &brainData;
        brainData.flags = AIBF_Active;
        pAIBrain = &ai;
        move = new (__FILE__, __LINE__) AIMoveObject(&ai, false);
        pMovementObject = &body;
        body.flags = 0;
        sm.Reset();
        sm.pStates = actorStates;
        sm.pInstance = this;
        sm.iState = ACTORSTATE_Override;
        pSM = &sm;
        m_pSubSM = new (__FILE__, __LINE__) ::StateMachine<OrvanDrask>;
        m_pSubSM->Init();
        m_pSubSM->pInstance = this;
        m_pSubSM->pStates = m_states;
        m_health = tmpl.maxHealth;
        gUpdateTimeDelta = 0.05f;
    }
    ~TestOrvan() override {
        delete m_pSubSM;
        m_pSubSM = nullptr;
        delete move;
        pAIBrain = nullptr;
        pBrain = nullptr;
        pDescriptor = nullptr;
        pMovementObject = nullptr;
        pSM = nullptr;
        tmpl.Deinit();
        gUpdateTimeDelta = 0.0f;
    }
    const ActorTemplateReflect* GetTemplateReflect() const override { return &tmpl; }
    // Puts the boss in its state without running the enter handler.
    void Put(State s) {
        m_pSubSM->iState = s;
        m_pSubSM->fTimeInState = 0.0f;
    }
    void Frames(int n) {
        for (int i = 0; i < n; i++) m_pSubSM->Update();
    }
};

}  // namespace orvan
