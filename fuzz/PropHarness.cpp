/*
 * Loads a prop from its ini section, then sends it messages and runs one update and one draw. The
 * prop is deinitialised but not deleted, so its memory stays with the caller.
 */
#include "PropHarness.h"

#include <initializer_list>

#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "qv/ini/QVIni.h"

void Fuzz_LoadProp(QVProp* p, QVPropDescriptor* d, QVIni* ini, QVIniLine* section) {
    p->pDescriptor = d;
    p->Init();
    int budget = 4096;
    // Stops at the next line that names a section, so a neighbour's lines stay out.
    for (QVIniLine* l = ini->GetSubLine(section); l && !l->GetSectionName() && budget-- > 0; l = ini->GetNextLine(l))
        p->LoadLine(l);
    p->LoadDone();
    p->Resolve();
    p->Reset();
}

void Fuzz_RunProp(QVProp* p, QVPropDescriptor* d, QVIni* ini, QVIniLine* section) {
    Fuzz_LoadProp(p, d, ini, section);
    for (int id : {(int)MSG_Disable, (int)MSG_Enable, (int)MSG_Trigger, -3, -4}) {
        QVMessage m = {id, nullptr};
        p->Message(&m);
    }
    MsgFindAttackTarget q = {};
    q.eType = MSG_FindAttackTarget;
    q.fMaxDist = 1000.0f;
    q.fBestWeight = 1e9f;
    p->Message(&q);
    p->Update();
    p->Draw();
    p->Deinit();
}
