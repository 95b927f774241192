#pragma once
// A type 2 model instance made in memory from named reference points (at
// their positions, unrotated), placed by a translation: enough for code that
// reads reference point names and world positions. Header-only.
#include <cstring>
#include <string>
#include <vector>

#include "qv/render/QVModel.h"

struct RefPointModel {
    QVModelTemplate tmpl{};
    QVModelInstance inst{};
    std::vector<RefPoint> points;
    std::vector<std::string> names;

    explicit RefPointModel(const std::vector<std::pair<std::string, QVVector3>>& list) {
        strcpy(tmpl.name, "refpoints");
        names.reserve(list.size());
        for (const auto& p : list) {
            names.push_back(p.first);
            RefPoint r{};
            r.position = QVVector4(p.second.x, p.second.y, p.second.z, 0);
            r.orientation = Matrix::identity;
            r.orientation.SetTranslation(p.second);
            points.push_back(r);
        }
        for (size_t i = 0; i < points.size(); i++) points[i].pName = names[i].c_str();
        tmpl.nmbrOfRefPoints = (int)points.size();
        tmpl.pRefPoints = points.data();
        inst.pTemplate = &tmpl;
        inst.flags = (u16)(2 << QVMF_TypeShift);
        inst.world = Matrix::identity;
        inst.colour = QVVector4(1, 1, 1, 1);
    }
    RefPointModel(const RefPointModel&) = delete;
    void MoveTo(const QVVector3& at) { inst.world.SetTranslation(at); }
    QVModel* Model() { return &inst; }
};
