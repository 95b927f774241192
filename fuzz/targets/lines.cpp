// Lines: the input is a compiled ini, then "\n--\n" and reference point names
// (one a line, at most 256). Every section with a "lineData" block (the
// first 64) becomes an authored line of one owner, and the section's
// "properties" block the settings of the model lines that the names build
// on a model made of those points; every line is then asked each query
// at a few points, walked from end to end, moved with its model and torn
// down, all on a heap of its own.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../tests/support/RefPointModel.h"
#include "FuzzSupport.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Reflection/Reflect.h"
#include "game/Tools/LineManager.h"
#include "gameplay/TZPropEx.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"
#include "qv/math/QVFrustum.h"

namespace {

const int kArena = 16 << 20;

QVIniLine* Block(QVIni* ini, QVIniLine* section, const char* key) {
    for (QVIniLine* l = ini->GetSubLine(section); l && !l->GetSectionName(); l = ini->GetNextLine(l))
        if (Reflect_LineIsFieldOrValue(l, key, nullptr)) return l;
    return nullptr;
}

template <class R>
R* Read(QVIniLine* block) {
    R* r = QV_NEW R;
    r->Init();
    for (QVIniLine* sub = Reflect_FirstSubLine(block); sub; sub = Reflect_NextSubLine(sub)) r->LoadLine(sub);
    r->LoadDone();
    return r;
}

void Ask(LineManager& lines) {
    QVFrustum f{};
    f.SetPlane(0, QVVector4(1, 0, 0, 0));
    const QVVector4 spheres[] = {{0, 0, 0, 100}, {50, 10, -20, 500}, {1e6f, 0, 0, 1e7f}, {0, 0, 0, 0},
                                 {-300, 5, 300, 90}};
    for (const QVVector4& s : spheres) {
        LineFindResult r;
        lines.GetClosestLineInSphere(s, r, -1, nullptr);
        lines.GetClosestLineInSphere(s, r, LT_Edge, nullptr);
        for (bool ends : {false, true}) {
            lines.GetClosestLineInSphereDir(s, QVVector3(1, 0, 0), r, LT_WalkLine | LT_WalkSpline, nullptr, ends);
            lines.GetClosestLineInSphereDir(s, QVVector3(0, 0, -1), r, LT_PlaneLine, nullptr, ends);
        }
        lines.PlaneToLineIntersect(QVVector3(s.x, s.y, s.z), QVVector3(s.x + 460, s.y, s.z), 50, 200, r, -1);
        lines.GetClosestLineEndPtInFrustum(s, &f, r, -1);
    }
    for (int i = 0; i < lines.iNumLines; i++)
        for (LineList* chain : {lines.pLines[i].pLinesDynamic, lines.pLines[i].pLinesStatic})
            for (LineList* l = chain; l; l = l->pNext) {
                QVVector3 p, d;
                for (float t : {-0.5f, 0.0f, 0.01f, 0.5f, 0.99f, 1.0f, 1.5f}) {
                    l->GetPositionAndDirection2D(t, p, d);
                    l->GetSegment(t);
                }
                for (int n = 0; n < l->GetNodeCount(); n++) {
                    l->GetNodePos(n);
                    l->GetPlatformPathNodeData(n);
                    l->GetLinePathNodeData(n);
                }
                l->GetNodeIndexFromName("start");
            }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 18)) return 0;
    std::vector<std::vector<uint8_t>> parts = Fuzz_Split(data, size, 2);
    Fuzz_Arena arena(kArena);
    gUpdateTimeDelta = 1.0f / 60.0f;

    // The reference points: one a line, placed along a zig-zag.
    std::vector<std::pair<std::string, QVVector3>> points;
    if (parts.size() > 1) {
        const std::string names(parts[1].begin(), parts[1].end());
        for (size_t at = 0; at <= names.size() && points.size() < 256;) {
            size_t end = names.find('\n', at);
            if (end == std::string::npos) end = names.size();
            const float k = (float)points.size();
            points.push_back({names.substr(at, end - at), QVVector3(k * 37.0f, (float)((int)k % 3) * 5.0f, k * -11.0f)});
            at = end + 1;
        }
    }
    RefPointModel model(points);

    GameEntityDescriptor* d = (GameEntityDescriptor*)TZPropEx_CreateDescriptor<GameEntityDescriptor, GameEntity>();
    d->pName = "LineOwner";
    d->Init();
    d->LoadDone();
    GameEntity* owner = (GameEntity*)TZPropEx_CreateProp<GameEntity>(d);

    LineManager lines;
    lines.Init();
    std::vector<LineData*> datas;
    std::vector<LineProperties*> props;
    void* image = malloc(parts[0].size() + 1);
    if (!parts[0].empty()) memcpy(image, parts[0].data(), parts[0].size());  // an empty part has no data
    QVIni ini;
    memset((void*)&ini, 0, sizeof ini);
    if (ini.InitFromImage("lines", image, (int)parts[0].size(), 0, nullptr) == 1) {
        int sections = 0;
        for (QVIniLine* s = ini.GetFirstLine(); s && sections < 64; s = ini.GetNextLine(s)) {
            if (!s->GetSectionName()) continue;
            sections++;
            if (QVIniLine* b = Block(&ini, s, "lineData")) {
                datas.push_back(Read<LineData>(b));
                lines.CreateLineLists(owner, datas.back());
            }
            if (QVIniLine* b = Block(&ini, s, "properties")) props.push_back(Read<LineProperties>(b));
        }
    }
    if (owner) lines.CreateModelLineLists(owner, model.Model(), props.empty() ? nullptr : props.back());
    Ask(lines);
    model.MoveTo(QVVector3(10, 20, 30));
    lines.Update();
    Ask(lines);
    for (int i = 0; i < lines.iNumLines; i++) lines.pLines[i].Enable(false);
    Ask(lines);
    lines.DestroyLineLists(owner);
    lines.Deinit();
    for (LineData* x : datas) {
        x->Deinit();
        delete x;
    }
    for (LineProperties* x : props) {
        x->Deinit();
        delete x;
    }
    ini.Deinit();
    d->Deinit();
    return 0;
}
