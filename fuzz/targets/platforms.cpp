// Moving platforms: the input is a compiled ini. Each section with a
// "lineData" block (the first 16) becomes a path of a stand-in line prop of
// unique id 100 plus its number; every other section (the first 8) is read
// as a platform type and as the instance lines of one platform of it, which
// is loaded (its "pPathName" may name those paths), given two riders, and
// lives 600 frames of MSG_PlatformMove, MSG_PlatformRotate, force, switch,
// attach and detach messages chosen from the input's bytes before it is torn
// down, on a heap of its own.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "PropHarness.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/LevelProps/PlatformEntity.h"
#include "game/Messages/GameMessages.h"
#include "game/Reflection/Reflect.h"
#include "game/Tools/LineList.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"
#include "qv/scene/QVSceneManager.h"

namespace {
const int kArena = 16 << 20;
const int kFrames = 600;
const int kMaxPaths = 16;
const char* const kNodeNames[] = {"A", "b", "Top", "nosuch", nullptr};

// A line prop's stand-in: it answers MSG_GetLineList with its path.
struct PathHolder : public GameEntity {
    LineList* list = nullptr;
    void Message(QVMessage* m) override {
        if (m->eType == MSG_GetLineList) static_cast<MsgGetLineList*>(m)->pLineList = list;
    }
};

// A rider that takes whatever the platform sends it.
struct Rider : public GameEntity {
    Matrix at = Matrix::identity;
    Rider() { pLocalToWorld = &at; }
    void Message(QVMessage*) override {}
};

QVIniLine* LineDataBlock(QVIni* ini, QVIniLine* section) {
    for (QVIniLine* l = ini->GetSubLine(section); l && !l->GetSectionName(); l = ini->GetNextLine(l))
        if (Reflect_LineIsFieldOrValue(l, "lineData", nullptr)) return l;
    return nullptr;
}

LineData* ReadLineData(QVIniLine* block) {
    LineData* r = QV_NEW LineData;
    r->Init();
    for (QVIniLine* sub = Reflect_FirstSubLine(block); sub; sub = Reflect_NextSubLine(sub)) r->LoadLine(sub);
    r->LoadDone();
    return r;
}

float Pick(uint8_t b) {
    const float values[] = {0.0f, 1.0f, -1.0f, 3.14159265f, 1e30f, -7.5f, 0.001f, 100.0f};
    return values[b & 7];
}

void Live(PlatformEntity* p, Rider* riders, const uint8_t* data, size_t size) {
    gUpdateTimeDelta = 1.0f / 60.0f;
    for (int f = 0; f < kFrames; f++) {
        gFrameCounter++;
        const uint8_t b = data[(f * 7) % size], c = data[(f * 13 + 1) % size];
        switch (b % 8) {
            case 0: {
                MsgPlatformMove m(c % 6 - 1, (c & 0x40) ? kNodeNames[c % 5] : nullptr, (c & 1) != 0, (c & 2) != 0);
                p->Message(&m);
                break;
            }
            case 1: {
                MsgPlatformRotate m((MsgPlatformRotateType)(c % 4), Pick(c >> 2), Pick(c >> 5));
                p->Message(&m);
                break;
            }
            case 2: {
                MsgForceApplied m(nullptr);
                p->Message(&m);
                break;
            }
            case 3: {
                QVMessage m{(c & 1) ? MSG_On : MSG_Off, nullptr};
                p->Message(&m);
                break;
            }
            case 4: {
                MsgEntity m((c & 1) ? MSG_Attach : MSG_Detach, &riders[(c >> 1) & 1]);
                p->Message(&m);
                break;
            }
            case 5: {
                QVMessage m{(c & 1) ? MSG_Enable : MSG_Disable, nullptr};
                p->Message(&m);
                break;
            }
            default:
                break;
        }
        p->Update();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 20)) return 0;
    Fuzz_Arena arena(kArena);
    QVIni ini;
    QVSceneManager::PropResolver_Init();
    if (Fuzz_InitIni(&ini, data, size)) {
        std::vector<LineData*> records;
        std::vector<PathHolder*> holders;
        std::vector<QVIniLine*> platforms;
        for (QVIniLine* s = ini.GetFirstLine(); s; s = ini.GetNextLine(s)) {
            if (!s->GetSectionName()) continue;
            QVIniLine* block = LineDataBlock(&ini, s);
            if (!block) {
                if (platforms.size() < 8) platforms.push_back(s);
                continue;
            }
            if (holders.size() >= (size_t)kMaxPaths) continue;
            LineData* r = ReadLineData(block);
            records.push_back(r);
            PathHolder* h = new PathHolder;
            h->uniqueID = 100 + (int)holders.size();
            std::vector<QVVector3> points;
            for (int i = 0; i < r->iLineNodeCount; i++)
                points.push_back(r->ppLineNode[i] ? r->ppLineNode[i]->vPos : QVVector3::zero);
            if (!points.empty() && LineData_IsLineType(r->iLineType) && r->iLineType != 0)
                h->list = QV_NEW LineList((LineType)r->iLineType, -1, points.data(), (int)points.size(), r);
            QVSceneManager::PropResolver_Add(h, "path");
            holders.push_back(h);
        }
        Rider riders[2];
        riders[0].uniqueID = 90;
        riders[1].uniqueID = 91;
        for (QVIniLine* s : platforms) {
            auto* d = (PlatformEntityDescriptor*)TZPropEx_CreateDescriptor<PlatformEntityDescriptor, PlatformEntity>();
            d->pName = s->GetSectionName();
            d->Init();
            d->ParseGMSection(&ini, s);
            d->LoadDone();
            if (PlatformEntity* p = Fuzz_PlaceProp<PlatformEntity>(d, &ini, s)) {
                Live(p, riders, data, size);
                p->Deinit();
            }
            d->Deinit();
        }
        for (PathHolder* h : holders) {
            delete h->list;
            delete h;
        }
        for (LineData* r : records) {
            r->Deinit();
            delete r;
        }
    }
    QVSceneManager::PropResolver_Deinit();
    ini.Deinit();
    return 0;
}
