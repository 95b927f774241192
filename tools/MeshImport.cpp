// OBJ meshes for the data tools: the packaged reader, our polygon splitting
// and normals.
#include "MeshImport.h"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <tuple>

#include "ToolUtil.h"

namespace {

// Distinct corners a polygon may have: splitting takes time of their square or more.
const size_t kMaxCorners = 4096;
// Corners once those lying on other corners' edges are put in there too.
const size_t kMaxWalk = 2 * kMaxCorners;
// How near a corner must lie to an edge's line to split it, relative to the
// polygon's size: about the precision of the file's float coordinates.
const double kOnEdge = 1e-6;

struct V2 {
    double x, y;
};

double Orient(const V2& a, const V2& b, const V2& c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Proper crossing of segments ab and cd (touching at an end does not count).
bool Cross(const V2& a, const V2& b, const V2& c, const V2& d, double eps) {
    double d1 = Orient(a, b, c), d2 = Orient(a, b, d), d3 = Orient(c, d, a), d4 = Orient(c, d, b);
    return ((d1 > eps && d2 < -eps) || (d1 < -eps && d2 > eps)) && ((d3 > eps && d4 < -eps) || (d3 < -eps && d4 > eps));
}

// What the first pass over the text finds: per face its line, corner count
// and material name, and what the file holds besides faces.
struct Scan {
    std::vector<int> faceLines;
    std::vector<size_t> faceCorners;
    std::vector<std::string> faceMaterials;
    std::string mtllib;
    bool pointsOrLines = false;
};

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

bool ScanText(const std::string& name, const std::string& text, Scan* scan, std::string* error) {
    std::istringstream in(text);
    std::string line, material;
    int lineNo = 0;
    while (std::getline(in, line)) {
        lineNo++;
        std::istringstream ls(line);
        std::string kw;
        if (!(ls >> kw) || kw[0] == '#') continue;
        auto fail = [&](const std::string& why) {
            *error = name + ":" + std::to_string(lineNo) + ": " + why;
            return false;
        };
        if (kw == "v" || kw == "vt" || kw == "vn") {
            const size_t need = kw == "vt" ? 1 : 3;
            std::string tok;
            size_t count = 0;
            while (ls >> tok) {
                char* end = nullptr;
                double d = strtod(tok.c_str(), &end);
                if (*end || !std::isfinite(d)) return fail("\"" + tok + "\" is not a number");
                count++;
            }
            if (count < need) return fail("\"" + kw + "\" needs " + std::to_string(need) + " numbers");
        } else if (kw == "f") {
            std::string tok;
            int corners = 0;
            while (ls >> tok) corners++;
            if (corners < 3) return fail("a face needs at least three corners, this one has " + std::to_string(corners));
            scan->faceLines.push_back(lineNo);
            scan->faceCorners.push_back((size_t)corners);
            scan->faceMaterials.push_back(material);
        } else if (kw == "usemtl") {
            material = Trim(line.substr(line.find("usemtl") + 6));
        } else if (kw == "mtllib") {
            if (scan->mtllib.empty()) ls >> scan->mtllib;  // the first, the one the file reader loads
        } else if (kw == "p" || kw == "l") {
            scan->pointsOrLines = true;
        }
    }
    return true;
}

uint32_t IndexOf(std::vector<std::string>* names, const std::string& n) {
    auto it = std::find(names->begin(), names->end(), n);
    if (it != names->end()) return (uint32_t)(it - names->begin());
    names->push_back(n);
    return (uint32_t)names->size() - 1;
}

// Smooth normals for the corners without one: each corner's normal is the
// area-weighted sum of the normals of the faces at its position that share
// its smoothing group and meet it at no sharper angle than the limit.
void ComputeNormals(ImportMesh* m, const std::vector<uint32_t>& smoothing, bool groups, float angle) {
    const size_t nt = m->tris.size();
    std::vector<std::array<double, 3>> fn(nt);
    std::vector<std::vector<uint32_t>> at(m->positions.size() / 3);
    for (size_t i = 0; i < nt; i++) {
        const float* p[3];
        for (int k = 0; k < 3; k++) p[k] = &m->positions[3 * m->tris[i].c[k].v];
        double e1[3], e2[3];
        for (int a = 0; a < 3; a++) e1[a] = p[1][a] - p[0][a], e2[a] = p[2][a] - p[0][a];
        fn[i] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        for (int k = 0; k < 3; k++) at[m->tris[i].c[k].v].push_back((uint32_t)i);
    }
    auto unit = [](const std::array<double, 3>& v) {
        double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        return l > 0 ? std::array<double, 3>{v[0] / l, v[1] / l, v[2] / l} : std::array<double, 3>{0, 0, 1};
    };
    const double cosLimit = std::cos((double)angle * M_PI / 180.0) - 1e-9;
    std::map<std::tuple<float, float, float>, int32_t> known;
    for (size_t i = 0; i < nt; i++) {
        const std::array<double, 3> fi = unit(fn[i]);
        for (int k = 0; k < 3; k++) {
            ImportMesh::Corner& c = m->tris[i].c[k];
            if (c.n >= 0) continue;
            std::array<double, 3> sum = {0, 0, 0};
            for (uint32_t j : at[c.v]) {
                if (j != i) {
                    // Group 0 of a file with smoothing groups is flat.
                    if (smoothing[j] != smoothing[i] || (groups && smoothing[i] == 0)) continue;
                    const std::array<double, 3> fj = unit(fn[j]);
                    if (fi[0] * fj[0] + fi[1] * fj[1] + fi[2] * fj[2] < cosLimit) continue;
                }
                for (int a = 0; a < 3; a++) sum[a] += fn[j][a];
            }
            std::array<double, 3> n = unit(sum);
            if (sum[0] == 0 && sum[1] == 0 && sum[2] == 0) n = fi;
            std::tuple<float, float, float> key((float)n[0], (float)n[1], (float)n[2]);
            auto it = known.find(key);
            if (it == known.end()) {
                it = known.emplace(key, (int32_t)(m->normals.size() / 3)).first;
                m->normals.insert(m->normals.end(), {(float)n[0], (float)n[1], (float)n[2]});
            }
            c.n = it->second;
        }
    }
}

}  // namespace

bool MeshImport_Triangulate(const std::vector<float>& pos, float tolerance, std::vector<uint32_t>* out,
                            MeshImportCounts* counts, std::string* why) {
    const size_t n = pos.size() / 3;
    auto same = [&](uint32_t i, uint32_t j) {
        return pos[3 * i] == pos[3 * j] && pos[3 * i + 1] == pos[3 * j + 1] && pos[3 * i + 2] == pos[3 * j + 2];
    };
    // A corner that repeats the one before it (the last one repeating the
    // first too) is dropped. A position met again further on stays: that is
    // how a polygon reaches round a hole, by a bridge walked there and back.
    std::vector<uint32_t> keep;
    for (uint32_t i = 0; i < n; i++) {
        if (!keep.empty() && same(i, keep.back())) {
            counts->repeated++;
        } else if (keep.size() == kMaxCorners) {
            *why = "has more than " + std::to_string(kMaxCorners) + " corners";
            return false;
        } else {
            keep.push_back(i);
        }
    }
    while (keep.size() > 1 && same(keep.back(), keep.front())) {
        keep.pop_back();
        counts->repeated++;
    }
    // A polygon that walks its own corner cycle round several times traces
    // no more than that cycle once: it is split as the cycle.
    for (size_t period = 3; period <= keep.size() / 2; period++) {
        if (keep.size() % period) continue;
        size_t i = period;
        while (i < keep.size() && same(keep[i], keep[i % period])) i++;
        if (i < keep.size()) continue;
        counts->repeated += (int)(keep.size() - period);
        keep.resize(period);
        break;
    }
    const size_t k = keep.size();
    if (k < 3) {
        counts->degenerate++;
        return true;
    }
    // The plane by Newell's method: its normal follows the winding.
    double nrm[3] = {0, 0, 0}, lo[3], hi[3], centre[3] = {0, 0, 0};
    for (int a = 0; a < 3; a++) lo[a] = hi[a] = pos[3 * keep[0] + a];
    for (size_t i = 0; i < k; i++) {
        const float* p = &pos[3 * keep[i]];
        const float* q = &pos[3 * keep[(i + 1) % k]];
        nrm[0] += ((double)p[1] - q[1]) * ((double)p[2] + q[2]);
        nrm[1] += ((double)p[2] - q[2]) * ((double)p[0] + q[0]);
        nrm[2] += ((double)p[0] - q[0]) * ((double)p[1] + q[1]);
        for (int a = 0; a < 3; a++) {
            lo[a] = std::min(lo[a], (double)p[a]);
            hi[a] = std::max(hi[a], (double)p[a]);
            centre[a] += p[a] / (double)k;
        }
    }
    const double size = std::max(hi[0] - lo[0], std::max(hi[1] - lo[1], hi[2] - lo[2]));
    const double len = std::sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
    const double eps = 1e-12 * size * size;
    if (size == 0 || len <= 1e-9 * size * size) {
        counts->degenerate += (int)k - 2;
        return true;
    }
    for (double& c : nrm) c /= len;
    // A warped polygon (a quad of a curved surface, say) is split all the
    // same, in the plane that fits it best; the caller notes it.
    double offPlane = 0;
    for (size_t i = 0; i < k; i++) {
        const float* p = &pos[3 * keep[i]];
        double d = (p[0] - centre[0]) * nrm[0] + (p[1] - centre[1]) * nrm[1] + (p[2] - centre[2]) * nrm[2];
        offPlane = std::max(offPlane, std::fabs(d));
    }
    if (offPlane > tolerance * size) {
        counts->warped++;
        counts->worstOffPlane = std::max(counts->worstOffPlane, offPlane);
    }
    // A basis of the plane with u x v = normal, so the polygon runs counter-clockwise in it.
    double u[3];
    if (std::fabs(nrm[0]) < 0.6)
        u[0] = 0, u[1] = nrm[2], u[2] = -nrm[1];
    else
        u[0] = -nrm[2], u[1] = 0, u[2] = nrm[0];
    double ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (double& c : u) c /= ul;
    const double v[3] = {nrm[1] * u[2] - nrm[2] * u[1], nrm[2] * u[0] - nrm[0] * u[2], nrm[0] * u[1] - nrm[1] * u[0]};
    std::vector<V2> p2(k);
    for (size_t i = 0; i < k; i++) {
        const float* p = &pos[3 * keep[i]];
        double d[3] = {p[0] - centre[0], p[1] - centre[1], p[2] - centre[2]};
        p2[i] = {d[0] * u[0] + d[1] * u[1] + d[2] * u[2], d[0] * v[0] + d[1] * v[1] + d[2] * v[2]};
    }
    // A corner lying on another corner's edge splits that edge there, so
    // edges that share a stretch of line (a bridge running along a hole's
    // side, or past another bridge's end) meet corner to corner.
    std::vector<uint32_t> walk;  // indices into keep, the inserted corners included
    std::vector<bool> inserted;
    {
        std::vector<std::pair<double, uint32_t>> on;
        for (size_t i = 0; i < k; i++) {
            const V2 &a = p2[i], &b = p2[(i + 1) % k];
            const double tx = b.x - a.x, ty = b.y - a.y, tt = tx * tx + ty * ty;
            on.clear();
            for (size_t j = 0; j < k && tt > 0; j++) {
                if (same(keep[j], keep[i]) || same(keep[j], keep[(i + 1) % k])) continue;
                const V2& c = p2[j];
                const double t = ((c.x - a.x) * tx + (c.y - a.y) * ty) / tt;
                // Within a millionth of the polygon's size of the line, strictly between the ends.
                if (t <= 0 || t >= 1 || std::fabs(Orient(a, b, c)) > kOnEdge * size * std::sqrt(tt)) continue;
                on.push_back({t, (uint32_t)j});
            }
            std::sort(on.begin(), on.end());
            walk.push_back((uint32_t)i);
            inserted.push_back(false);
            for (size_t q = 0; q < on.size(); q++) {
                if (q > 0 && same(keep[on[q].second], keep[walk.back()])) continue;
                walk.push_back(on[q].second);
                inserted.push_back(true);
            }
            if (walk.size() > kMaxWalk) {
                *why = "has more than " + std::to_string(kMaxWalk) + " corners once those lying on its edges are counted";
                return false;
            }
        }
    }
    const size_t w = walk.size();
    // The file's corner (counted from 1) that begins the edge holding walk step `at`.
    auto from = [&](size_t at) {
        while (inserted[at]) at = (at + w - 1) % w;
        return std::to_string(keep[walk[at]] + 1);
    };
    // Where the polygon touches itself along a stretch, its walks there must
    // cancel but for one at most (a bridge is walked there and back, and may
    // run along a hole's side as well); two walks left the same way cover the
    // ground beside them twice.
    {
        std::vector<uint32_t> first(k);  // each corner's first corner at the same place
        std::map<std::tuple<float, float, float>, uint32_t> place;
        for (uint32_t i = 0; i < k; i++) {
            const float* p = &pos[3 * keep[i]];
            first[i] = place.emplace(std::make_tuple(p[0], p[1], p[2]), i).first->second;
        }
        struct Run {
            int net = 0;
            size_t walks[2][2] = {};  // the first two walks each way: their steps in `walk`
            int count[2] = {0, 0};
        };
        std::map<std::pair<uint32_t, uint32_t>, Run> runs;
        for (size_t e = 0; e < w; e++) {
            const uint32_t a = first[walk[e]], b = first[walk[(e + 1) % w]];
            if (a == b) continue;
            const int way = a < b ? 0 : 1;
            Run& r = runs[{std::min(a, b), std::max(a, b)}];
            r.net += way == 0 ? 1 : -1;
            if (r.count[way] < 2) r.walks[way][r.count[way]] = e;
            r.count[way]++;
        }
        for (const auto& [ends, r] : runs)
            if (r.net > 1 || r.net < -1) {
                const int way = r.net > 0 ? 0 : 1;
                *why = "overlaps itself (its edges from corners " + from(r.walks[way][0]) + " and " +
                       from(r.walks[way][1]) + ")";
                return false;
            }
    }
    for (size_t i = 0; i < w; i++)
        for (size_t j = i + 2; j < w; j++) {
            if (i == 0 && j == w - 1) continue;
            const V2 &a = p2[walk[i]], &b = p2[walk[(i + 1) % w]], &c = p2[walk[j]], &d = p2[walk[(j + 1) % w]];
            if (Cross(a, b, c, d, eps)) {
                *why = "crosses itself (its edges from corners " + from(i) + " and " +
                       from(j) + ")";
                return false;
            }
        }
    // Ear clipping, over the walk.
    std::vector<uint32_t> ring(w);
    for (uint32_t i = 0; i < w; i++) ring[i] = i;
    auto P = [&](uint32_t r) -> const V2& { return p2[walk[r]]; };
    auto K = [&](uint32_t r) { return keep[walk[r]]; };
    size_t at = 0, tries = 0;
    while (ring.size() > 3) {
        const size_t m = ring.size();
        at %= m;
        const uint32_t a = ring[(at + m - 1) % m], b = ring[at], c = ring[(at + 1) % m];
        const double o = Orient(P(a), P(b), P(c));
        bool ear = false;
        if (std::fabs(o) <= eps) {
            // A corner on the line of its neighbours: no triangle (not counted
            // for a corner put in where it lay on an edge).
            if (!inserted[b]) counts->degenerate++;
            ring.erase(ring.begin() + (long)at);
            tries = 0;
            continue;
        }
        if (o > 0) {
            ear = true;
            for (uint32_t r : ring) {
                // The other visit of a bridge's end lies on the ear's corner
                // but opens away from it.
                if (same(K(r), K(a)) || same(K(r), K(b)) || same(K(r), K(c))) continue;
                if (Orient(P(a), P(b), P(r)) >= -eps && Orient(P(b), P(c), P(r)) >= -eps &&
                    Orient(P(c), P(a), P(r)) >= -eps) {
                    ear = false;
                    break;
                }
            }
        }
        if (ear) {
            out->insert(out->end(), {K(a), K(b), K(c)});
            ring.erase(ring.begin() + (long)at);
            tries = 0;
        } else {
            at++;
            if (++tries > m) {
                *why = "cannot be split into triangles";
                return false;
            }
        }
    }
    const double last = Orient(P(ring[0]), P(ring[1]), P(ring[2]));
    if (last < -eps) {
        // Every ear turns the polygon's way; a last triangle turning the
        // other would cover some of its area twice.
        *why = "cannot be split into triangles";
        return false;
    }
    if (last <= eps)
        counts->degenerate++;
    else
        out->insert(out->end(), {K(ring[0]), K(ring[1]), K(ring[2])});
    return true;
}

bool MeshImport_ReadText(const std::string& name, const std::string& objText, const std::string* mtlText,
                         const MeshImportOptions& options, ImportMesh* mesh, std::vector<std::string>* notes,
                         std::string* error) {
    *mesh = ImportMesh();
    if (objText.size() >= 2 && (uint8_t)objText[0] + (uint8_t)objText[1] == 0xFF + 0xFE &&
        ((uint8_t)objText[0] == 0xFF || (uint8_t)objText[0] == 0xFE)) {
        *error = name + ": not a text file but UTF-16; save it as ASCII or UTF-8";
        return false;
    }
    if (objText.find('\0') != std::string::npos) {
        *error = name + ": not a text file (it holds NUL bytes)";
        return false;
    }
    std::string text = objText;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    Scan scan;
    if (!ScanText(name, text, &scan, error)) return false;
    if (scan.faceLines.empty()) {
        *error = name + (scan.pointsOrLines ? ": points or lines only, no faces" : ": no faces");
        return false;
    }
    tinyobj::ObjReaderConfig config;
    config.triangulate = false;
    config.vertex_color = true;
    tinyobj::ObjReader reader;
    reader.ParseFromString(text, mtlText ? *mtlText : std::string(), config);
    if (!reader.Valid()) {
        std::string why = reader.Error().empty() ? "cannot read the mesh" : reader.Error();
        while (!why.empty() && (why.back() == '\n' || why.back() == '.')) why.pop_back();
        *error = name + ": " + why;
        return false;
    }
    const tinyobj::attrib_t& attrib = reader.GetAttrib();
    const size_t nv = attrib.vertices.size() / 3, nt = attrib.texcoords.size() / 2, nn = attrib.normals.size() / 3;
    mesh->positions.assign(attrib.vertices.begin(), attrib.vertices.end());
    mesh->colours.assign(nv * 3, 1.0f);
    for (size_t i = 0; i < attrib.colors.size() && i < nv * 3; i++)
        mesh->colours[i] = std::min(1.0f, std::max(0.0f, (float)attrib.colors[i]));
    mesh->texcoords.assign(attrib.texcoords.begin(), attrib.texcoords.end());
    // The file's normals, made unit length; zero ones count as missing.
    std::vector<int32_t> normalMap(nn, -1);
    for (size_t i = 0; i < nn; i++) {
        const float* n = &attrib.normals[3 * i];
        double l = std::sqrt((double)n[0] * n[0] + (double)n[1] * n[1] + (double)n[2] * n[2]);
        if (l <= 0) continue;
        normalMap[i] = (int32_t)(mesh->normals.size() / 3);
        for (int a = 0; a < 3; a++) mesh->normals.push_back((float)(n[a] / l));
    }
    // The library keeps a face's corner count in a byte: a face of more than
    // 255 corners has its count cut short, though all its corners are there.
    // Our scan's counts stand where they add up to the library's corners.
    size_t faces = 0, corners = 0, scanned = 0;
    for (const tinyobj::shape_t& s : reader.GetShapes()) {
        faces += s.mesh.num_face_vertices.size();
        corners += s.mesh.indices.size();
    }
    for (size_t c : scan.faceCorners) scanned += c;
    const bool lined = faces == scan.faceLines.size() && corners == scanned;
    const std::vector<tinyobj::material_t>& mats = reader.GetMaterials();
    std::vector<uint32_t> smoothing;
    std::vector<std::string> unknown;  // usemtl names the library lacks
    MeshImportCounts counts;
    std::string firstWarped;  // where the first warped polygon is
    bool computed = false, smoothingGroups = false;
    size_t f = 0;
    for (const tinyobj::shape_t& s : reader.GetShapes()) {
        const uint32_t group = IndexOf(&mesh->groups, s.name);
        size_t at = 0;
        for (size_t i = 0; i < s.mesh.num_face_vertices.size(); i++, f++) {
            const size_t count = lined ? scan.faceCorners[f] : s.mesh.num_face_vertices[i];
            if (at + count > s.mesh.indices.size()) {
                *error = name + ": face " + std::to_string(f + 1) + " has more corners than the reader kept";
                return false;
            }
            const std::string where = lined ? name + ":" + std::to_string(scan.faceLines[f]) + ": "
                                            : name + ": face " + std::to_string(f + 1) + ": ";
            // The face's "usemtl" name, where the library (if the file names one) has it;
            // else its group's name, else "default".
            std::string material;
            if (lined)
                material = scan.faceMaterials[f];
            else if (i < s.mesh.material_ids.size() && s.mesh.material_ids[i] >= 0 &&
                     (size_t)s.mesh.material_ids[i] < mats.size())
                material = mats[(size_t)s.mesh.material_ids[i]].name;
            if (!material.empty() && !scan.mtllib.empty()) {
                bool inLibrary = false;
                for (const tinyobj::material_t& m : mats) inLibrary |= m.name == material;
                if (!inLibrary) {
                    if (mtlText && std::find(unknown.begin(), unknown.end(), material) == unknown.end())
                        unknown.push_back(material);
                    material.clear();
                }
            }
            if (material.empty()) material = s.name.empty() ? "default" : s.name;
            const uint32_t sg = i < s.mesh.smoothing_group_ids.size() ? s.mesh.smoothing_group_ids[i] : 0;
            smoothingGroups |= sg != 0;
            std::vector<ImportMesh::Corner> corners(count);
            std::vector<float> pos(count * 3);
            for (size_t k = 0; k < count; k++) {
                const tinyobj::index_t& x = s.mesh.indices[at + k];
                if (x.vertex_index < 0 || (size_t)x.vertex_index >= nv) {
                    *error = where + "the face names vertex " + std::to_string(x.vertex_index + 1) + ", the file has " +
                             std::to_string(nv);
                    return false;
                }
                if (x.texcoord_index >= 0 && (size_t)x.texcoord_index >= nt) {
                    *error = where + "the face names texture coordinate " + std::to_string(x.texcoord_index + 1) +
                             ", the file has " + std::to_string(nt);
                    return false;
                }
                if (x.normal_index >= 0 && (size_t)x.normal_index >= nn) {
                    *error = where + "the face names normal " + std::to_string(x.normal_index + 1) + ", the file has " +
                             std::to_string(nn);
                    return false;
                }
                corners[k] = {(uint32_t)x.vertex_index, x.texcoord_index,
                              x.normal_index >= 0 ? normalMap[(size_t)x.normal_index] : -1};
                computed |= corners[k].n < 0;
                for (int a = 0; a < 3; a++) pos[3 * k + a] = mesh->positions[3 * (size_t)x.vertex_index + a];
            }
            at += count;
            std::vector<uint32_t> split;
            std::string why;
            const int warped = counts.warped;
            if (!MeshImport_Triangulate(pos, options.planarTolerance, &split, &counts, &why)) {
                *error = where + "the polygon of " + std::to_string(count) + " corners " + why;
                return false;
            }
            if (counts.warped > warped && firstWarped.empty())
                firstWarped = lined ? "line " + std::to_string(scan.faceLines[f]) : "face " + std::to_string(f + 1);
            const uint32_t mat = IndexOf(&mesh->materials, material);
            for (size_t t = 0; t + 2 < split.size(); t += 3) {
                ImportMesh::Tri tri;
                for (int k = 0; k < 3; k++) tri.c[k] = corners[split[t + k]];
                tri.material = mat;
                tri.group = group;
                tri.line = lined ? scan.faceLines[f] : 0;
                mesh->tris.push_back(tri);
                smoothing.push_back(sg);
            }
        }
    }
    if (mesh->tris.empty()) {
        *error = name + ": every face has zero area";
        return false;
    }
    if (counts.repeated || counts.degenerate)
        notes->push_back(name + ": dropped " + std::to_string(counts.repeated) + " repeated corners and " +
                         std::to_string(counts.degenerate) + " zero-area triangles");
    if (counts.warped) {
        char off[32];
        snprintf(off, sizeof off, "%.3g", counts.worstOffPlane);
        notes->push_back(name + ": split " + std::to_string(counts.warped) +
                         (counts.warped == 1 ? " polygon that is" : " polygons that are") +
                         " not flat into triangles (corners up to " + off + " off the plane; the first at " +
                         firstWarped + ")");
    }
    if (!scan.mtllib.empty() && !mtlText)
        notes->push_back(name + ": material library \"" + scan.mtllib +
                         "\" is missing; faces are named by their groups (else \"default\") instead of their "
                         "\"usemtl\" names");
    for (const std::string& u : unknown)
        notes->push_back(name + ": material \"" + u + "\" is not in \"" + scan.mtllib +
                         "\"; its faces are named by their groups (else \"default\")");
    if (computed && options.normals) {
        ComputeNormals(mesh, smoothing, smoothingGroups, options.smoothAngle);
        char buf[96];
        snprintf(buf, sizeof buf, "%g degrees", (double)options.smoothAngle);
        notes->push_back(name + ": faces without normals get smooth normals, split at " + buf +
                         (smoothingGroups ? " and at smoothing groups" : ""));
    }
    return true;
}

bool MeshImport_ReadFile(const std::string& path, const MeshImportOptions& options, ImportMesh* mesh,
                         std::vector<std::string>* notes, std::string* error) {
    std::string text;
    if (!Tool_ReadTextFile(path, &text, error)) return false;
    // The material library named by the file, looked for beside it.
    std::string mtl;
    bool haveMtl = false;
    {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream ls(line);
            std::string kw, lib;
            if (!(ls >> kw) || kw != "mtllib" || !(ls >> lib)) continue;
            std::filesystem::path p = std::filesystem::path(path).parent_path() / lib;
            std::string ignored;
            haveMtl = std::filesystem::is_regular_file(p) && Tool_ReadTextFile(p.string(), &mtl, &ignored);
            break;
        }
    }
    return MeshImport_ReadText(path, text, haveMtl ? &mtl : nullptr, options, mesh, notes, error);
}
