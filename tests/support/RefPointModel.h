#pragma once
// A type 2 model instance made in memory from named reference points (at
// their positions, unrotated, of a type and sizes when given), placed by a
// translation: enough for code that reads reference point names and world
// positions. Header-only.
#include <cstring>
#include <string>
#include <vector>

#include "qv/render/QVModel.h"

struct RefPointModel {
    // A reference point with its type and the sizes its orientation's rows
    // carry in w.
    struct Point {
        std::string name;
        int type = 0;
        float sizes[3] = {0, 0, 0};
        QVVector3 pos;
    };
    QVModelTemplate tmpl{};
    QVModelInstance inst{};
    std::vector<RefPoint> points;
    std::vector<std::string> names;

    explicit RefPointModel(const std::vector<std::pair<std::string, QVVector3>>& list)
        : RefPointModel(Plain(list), "refpoints") {}
    RefPointModel(const std::vector<Point>& list, const char* name) {
        strcpy(tmpl.name, name);
        names.reserve(list.size());
        for (const Point& p : list) {
            names.push_back(p.name);
            RefPoint r{};
            r.position = QVVector4(p.pos.x, p.pos.y, p.pos.z, 0);
            r.type = (u8)p.type;
            r.orientation = Matrix::identity;
            for (int k = 0; k < 3; k++) r.orientation.row[k].w = p.sizes[k];
            r.orientation.SetTranslation(p.pos);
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

private:
    static std::vector<Point> Plain(const std::vector<std::pair<std::string, QVVector3>>& list) {
        std::vector<Point> out;
        for (const auto& p : list) {
            Point q;
            q.name = p.first;
            q.pos = p.second;
            out.push_back(q);
        }
        return out;
    }
};
