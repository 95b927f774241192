#pragma once
// A fake animation set for actor tests: named anims with their frame counts
// and the root motion each plays over its whole length, behind a real
// animation script (so that name lookups and lengths go through the engine).
#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "qv/render/QVAnimScript.h"

class TestAnimSet {
public:
    struct Entry {
        std::string name;
        int frames = 30;
        QVVector3 rootMotion;  // travel of the motion node over the anim, cm
        int cycleType = 0;     // 0 stop, 1 loop, 2 rebound
    };

    TestAnimSet(std::initializer_list<Entry> entries) : entries(entries) {
        anims.resize(this->entries.size());
        for (size_t i = 0; i < this->entries.size(); i++) {
            QVAnim& a = anims[i];
            memset(&a, 0, sizeof a);
            a.pName = this->entries[i].name.c_str();
            a.totalFrames = (s16)this->entries[i].frames;
            a.cycleType = (u8)this->entries[i].cycleType;
            a.from = 0;
            a.to = (s16)(this->entries[i].frames - 1);
        }
        data.pMeshName = "TestMesh";
        data.pAnimName = "TestAnims";
        data.nmbrOfAnims = (int)anims.size();
        data.pAnims = anims.data();
        memset(tmpl.name, 0, sizeof tmpl.name);
        strncpy(tmpl.name, "TestAnimSet", sizeof tmpl.name - 1);
        tmpl.sectionID = -1;
        tmpl.referenceCount = 1;
        tmpl.templateSize = 0;
        tmpl.pAnimScriptData = &data;
        script.pTemplate = &tmpl;
        // The play state a loaded script starts with, so that tests may play anims.
        script.prevAnim = {nullptr, 0.0f, 0.0f, 0};
        script.currAnim = {nullptr, 0.0f, 0.0f, QVAnimScript_AnimInfo::AF_Finished};
        script.currentMix = script.mixSpeed = 0.0f;
        script.speedMultiplier = 1.0f;
        script.startEventFrame = -1;
        script.endEventFrame = script.loopCount = script.onEnterFrame = 0;
        script.eventMask = 0;
        script.subObjectMask = 0;
    }
    TestAnimSet(const TestAnimSet&) = delete;
    TestAnimSet& operator=(const TestAnimSet&) = delete;

    QVAnimScript* Script() { return &script; }
    QVAnim* Find(const char* name) { return script.GetAnim(name); }
    // The root motion from the start of the anim to the relative position (0 to 1).
    QVVector3 RootMotion(const QVAnim* anim, float relPos) const {
        for (size_t i = 0; i < anims.size(); i++)
            if (&anims[i] == anim) return entries[i].rootMotion * relPos;
        return QVVector3::zero;
    }

private:
    std::vector<Entry> entries;
    std::vector<QVAnim> anims;
    QVAnimScriptData data{};
    QVAnimScriptTemplate tmpl;
    QVAnimScript script;
};
