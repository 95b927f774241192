// qvtool cgr: collision models from OBJ meshes, and their listing.
#include "CgrTool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "MeshImport.h"
#include "ToolCommands.h"
#include "ToolUtil.h"
#include "qv/collision/CgrFormat.h"
#include "qv/collision/QVCollisionModel.h"

namespace {

// Most cells a chosen grid may have (the cell table stays small).
const uint64_t kMaxCells = 65536;
// A chosen grid is refined until a query expects about this many tests.
const double kTargetPerCell = 12.0;
// Beyond this many expected tests a built model is said to be too large, and a
// split into models of at most kSplitTriangles is advised (their records may
// then reach four times their triangles, room for fine cells).
const double kTooManyPerCell = 64.0;
const size_t kSplitTriangles = 16384;

// The collision mesh of an imported OBJ: positions with their colours, and
// each triangle with its material.
void FromImport(const ImportMesh& in, CgrMesh* mesh) {
    *mesh = CgrMesh();
    // Positions are a flat array of x, y, z, so 12 floats make 4 vertices. Colours use the same
    // stride.
    const size_t numVerts = in.positions.size() / 3;
    mesh->vertices.resize(numVerts);
    for (size_t i = 0; i < numVerts; i++) {
        CgrMesh::Vertex& v = mesh->vertices[i];
        for (int k = 0; k < 3; k++) {
            v.pos[k] = in.positions[3 * i + k];
            // Scales a colour from 0..1 to a byte with rounding, so 0.5 gives 127.5 and is stored
            // as 128. The cast doesn't clamp, so the input has to lie within 0..1.
            v.colour[k] = (uint8_t)std::lround(in.colours[3 * i + k] * 255.0f);
        }
        // The import supplies three colour components, so the fourth byte is filled with the full
        // value.
        v.colour[3] = 255;
    }
    mesh->materials = in.materials;
    for (const ImportMesh::Tri& t : in.tris) {
        CgrMesh::Face face;
        // Only the position index of each corner is kept. Faces refer to vertices by the import's
        // own numbering, which is why the vertices above are copied in order and not merged.
        for (int k = 0; k < 3; k++) face.v[k] = t.c[k].v;
        face.material = t.material;
        mesh->faces.push_back(face);
    }
}

// The grid of a build: box, cell counts and sizes, all as the engine reads them.
struct Grid {
    float boxMin[3], boxMax[3];
    // Each count must be at least 1: SetCells divides by it and CellOf uses n - 1 as the last
    // cell.
    uint32_t n[3];
    float cellSize[3];
    // The reciprocal of cellSize. SetCells writes both together, and they must stay in step or
    // ToGrid and CellOrigin would disagree.
    float inv[3];

    // Turns a world coordinate into cell units: with the box starting at 10 and cells of size 2,
    // position 15 becomes 2.5, halfway through cell 2.
    float ToGrid(float p, int k) const { return (p - boxMin[k]) * inv[k]; }
    // Clamps to 0..n-1, so a point on or past the upper edge falls in the last cell. With 4 cells,
    // 2.9 gives 2, and 3.0 or 7.5 gives 3. The negated test also sends NaN to cell 0, and both
    // tests come before the cast because converting an out-of-range float to int is undefined.
    int CellOf(float p, int k) const {
        float g = ToGrid(p, k);
        if (!(g >= 0.0f)) return 0;
        if (g >= (float)(n[k] - 1)) return (int)n[k] - 1;
        return (int)g;
    }
    float CellOrigin(int idx, int k) const { return boxMin[k] + cellSize[k] * (float)idx; }
};

struct TriBox {
    float lo[3], hi[3];
};

// Fills only the counts and sizes. The box is left alone, so a trial grid must be copied from one
// whose box is already set.
void SetCells(Grid* g, const float ext[3], const uint32_t n[3]) {
    for (int k = 0; k < 3; k++) {
        g->n[k] = n[k];
        g->cellSize[k] = ext[k] / (float)n[k];
        g->inv[k] = 1.0f / g->cellSize[k];
    }
}

// Records a grid needs, and the tests a query expects: the records of the
// cell it lands in, a cell being as likely as the records it holds (queries
// happen where the surfaces are).
uint64_t CountRecords(const Grid& g, const std::vector<TriBox>& boxes, double* expectedTests) {
    // The expected tests are the sum of squared cell counts divided by the records. Two cells
    // holding 1 and 3 records give (1 + 9) / 4 = 2.5, more than the plain average of 2, because a
    // query lands in the fuller cell more often.
    uint64_t records = 0;
    std::vector<uint32_t> perCell((size_t)g.n[0] * g.n[1] * g.n[2], 0);
    for (const TriBox& b : boxes) {
        int lo[3], hi[3];
        for (int k = 0; k < 3; k++) {
            lo[k] = g.CellOf(b.lo[k], k);
            hi[k] = g.CellOf(b.hi[k], k);
        }
        // The first factor is widened so that the whole product is computed in 64 bits.
        records += (uint64_t)(hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1);
        // Cells are numbered with x running fastest, then z, then y. Cgr_Build and Cgr_Dump use
        // the same formula, so a change here must be made in all three.
        for (int y = lo[1]; y <= hi[1]; y++)
            for (int z = lo[2]; z <= hi[2]; z++)
                for (int x = lo[0]; x <= hi[0]; x++) perCell[x + g.n[0] * (z + g.n[2] * (size_t)y)]++;
    }
    double squares = 0.0;
    for (uint32_t r : perCell) squares += (double)r * r;
    *expectedTests = records ? squares / (double)records : 0.0;
    return records;
}

// The grid with the fewest expected tests per query whose records fit the
// format: the finest near-cubic grid that fits (refined no further than about
// kTargetPerCell records per cell), then each axis made finer or coarser on
// its own while that lowers the expected tests.
bool ChooseGrid(Grid* g, const float ext[3], const std::vector<TriBox>& boxes, double* expected,
                std::string* error) {
    const float longest = std::max(ext[0], std::max(ext[1], ext[2]));
    bool found = false;
    Grid best = *g;
    double bestTests = 0.0;
    // Steps by 1 while d is small and by 15 percent once that is the larger step: 6, 7, 8.05,
    // 9.2575 and so on.
    for (double d = 1.0; d <= 4096.0; d = std::max(d + 1.0, d * 1.15)) {
        uint32_t n[3];
        uint64_t total = 1;
        for (int k = 0; k < 3; k++) {
            // d is the cell count along the longest axis, and the others get a proportional share,
            // rounded up. Extents of 100, 50 and 5 with d = 10 give 10, 5 and 1 cells. The small
            // subtraction keeps a rounding error from turning an exact 5 into 6.
            n[k] = (uint32_t)std::max(1.0, std::ceil(ext[k] / longest * d - 1e-6));
            total *= n[k];
        }
        if (total > kMaxCells) break;
        Grid trial = *g;
        SetCells(&trial, ext, n);
        double tests = 0.0;
        uint64_t records = CountRecords(trial, boxes, &tests);
        if (records > CGR_MAX_TRI_RECORDS) break;  // finer grids only need more
        // Holds the last grid that fitted, which a break on too many cells or records leaves in
        // place.
        best = trial;
        bestTests = tests;
        found = true;
        if (tests <= kTargetPerCell) break;
    }
    // With d = 1 each axis has one cell, so the first trial needs exactly one record per triangle.
    // This is therefore reached only when the mesh has more triangles than CGR_MAX_TRI_RECORDS.
    if (!found) {
        *error = "the mesh is too large for the format: " + std::to_string(boxes.size()) +
                 " triangles need more than " + std::to_string(CGR_MAX_TRI_RECORDS) + " cell records";
        return false;
    }
    // Skipped when the first search already met the target. Otherwise it ends after 32 rounds, on
    // reaching the target, or after a round in which no axis helped.
    for (int round = 0; round < 32 && bestTests > kTargetPerCell; round++) {
        bool improved = false;
        for (int k = 0; k < 3; k++)
            for (double f : {2.0, 1.5, 1.25, 1.1, 0.9, 0.8, 0.5}) {
                // Read from best for each factor, so an improvement just accepted is the starting
                // point of the next try.
                uint32_t n[3] = {best.n[0], best.n[1], best.n[2]};
                n[k] = (uint32_t)std::min(4096.0, std::max(1.0, std::round(n[k] * f)));
                // Rounding can leave a small count unchanged, as 1 times 1.25 rounds back to 1.
                // Such a trial would only repeat the current grid.
                if (n[k] == best.n[k] || (uint64_t)n[0] * n[1] * n[2] > kMaxCells) continue;
                Grid trial = *g;
                SetCells(&trial, ext, n);
                double tests = 0.0;
                // A change must lower the expected tests by at least 1 percent, so the search
                // doesn't spend rounds on tiny gains.
                if (CountRecords(trial, boxes, &tests) > CGR_MAX_TRI_RECORDS || tests > 0.99 * bestTests) continue;
                best = trial;
                bestTests = tests;
                improved = true;
            }
        if (!improved) break;
    }
    *g = best;
    *expected = bestTests;
    return true;
}

// One triangle as stored in one cell. The box is relative to that cell in steps of 1/255, so the
// same triangle has different box bytes in each cell it touches.
struct Record {
    uint8_t bmin[3], bmax[3];
    uint16_t v[3];
    uint8_t material, flags;
};

// Rounds the lower edge down, as QuantiseUp rounds the upper edge up, so that the stored box
// encloses the real one: 0.5 becomes 127 here and 128 there. Clamping cuts a box that reaches
// beyond its cell to 0 or 255.
uint8_t QuantiseDown(float v) {
    v = std::min(std::max(v, 0.0f), 1.0f);
    return (uint8_t)std::floor(255.0f * v);
}
uint8_t QuantiseUp(float v) {
    v = std::min(std::max(v, 0.0f), 1.0f);
    return (uint8_t)std::ceil(255.0f * v);
}

}  // namespace

// The mesh is replaced only after a successful import. When the caller passes no notes, the
// importer still gets a vector to write to, which is then dropped.
bool Cgr_ReadObjFile(const std::string& path, CgrMesh* mesh, std::string* error, std::vector<std::string>* notes) {
    ImportMesh in;
    std::vector<std::string> ignored;
    MeshImportOptions options;
    options.normals = false;
    if (!MeshImport_ReadFile(path, options, &in, notes ? notes : &ignored, error)) return false;
    FromImport(in, mesh);
    return true;
}

bool Cgr_ReadObjText(const std::string& objText, const std::string& mtlText, CgrMesh* mesh, std::string* error,
                     std::vector<std::string>* notes) {
    ImportMesh in;
    std::vector<std::string> ignored;
    MeshImportOptions options;
    options.normals = false;
    if (!MeshImport_ReadText("OBJ", objText, &mtlText, options, &in, notes ? notes : &ignored, error))
        return false;
    FromImport(in, mesh);
    return true;
}

// Checks the mesh, fixes the grid, sorts triangles into cells and then writes the image. The image
// is first touched after the last failure exit, so a failed build leaves the caller's bytes as
// they were. The warning is optional and doesn't make the build fail.
bool Cgr_Build(const CgrMesh& mesh, const CgrBuildOptions& options, std::vector<uint8_t>* image,
               std::string* error, std::string* warning) {
    if (warning) warning->clear();
    if (mesh.faces.empty()) {
        *error = "the mesh has no triangles";
        return false;
    }
    // Records store vertex indices in 16 bits, so larger meshes can't be expressed.
    if (mesh.vertices.size() > CGR_MAX_VERTS) {
        *error = "the mesh is too large for the format: " + std::to_string(mesh.vertices.size()) +
                 " vertices, at most " + std::to_string(CGR_MAX_VERTS);
        return false;
    }
    if (mesh.materials.empty() || mesh.materials.size() > CGR_MAX_MATERIALS) {
        *error = "a model needs 1 to 32 materials, this one has " + std::to_string(mesh.materials.size());
        return false;
    }
    for (size_t i = 0; i < mesh.vertices.size(); i++)
        for (float c : mesh.vertices[i].pos)
            if (!std::isfinite(c) || std::fabs(c) > 1.0e30f) {
                *error = "vertex " + std::to_string(i + 1) + " is not a finite position";
                return false;
            }
    // Must run before the boxes are computed, because that code indexes the vertices with these
    // numbers unchecked.
    for (size_t f = 0; f < mesh.faces.size(); f++) {
        const CgrMesh::Face& face = mesh.faces[f];
        if (face.material >= mesh.materials.size()) {
            *error = "face " + std::to_string(f + 1) + " names a missing material";
            return false;
        }
        for (uint32_t v : face.v)
            if (v >= mesh.vertices.size()) {
                *error = "face " + std::to_string(f + 1) + " names a missing vertex";
                return false;
            }
    }

    // The box, padded so that the surfaces lie strictly inside the grid.
    float lo[3], hi[3];
    // Starts from a vertex that a face uses and grows by face corners only. A stray vertex that no
    // face names is still written out but doesn't stretch the grid.
    for (int k = 0; k < 3; k++) lo[k] = hi[k] = mesh.vertices[mesh.faces[0].v[0]].pos[k];
    std::vector<TriBox> boxes(mesh.faces.size());
    for (size_t f = 0; f < mesh.faces.size(); f++)
        for (int k = 0; k < 3; k++) {
            TriBox& b = boxes[f];
            b.lo[k] = b.hi[k] = mesh.vertices[mesh.faces[f].v[0]].pos[k];
            for (int c = 1; c < 3; c++) {
                b.lo[k] = std::min(b.lo[k], mesh.vertices[mesh.faces[f].v[c]].pos[k]);
                b.hi[k] = std::max(b.hi[k], mesh.vertices[mesh.faces[f].v[c]].pos[k]);
            }
            lo[k] = std::min(lo[k], b.lo[k]);
            hi[k] = std::max(hi[k], b.hi[k]);
        }
    float longest = 0.0f;
    for (int k = 0; k < 3; k++) longest = std::max(longest, hi[k] - lo[k]);
    // The padding is a thousandth of the longest side, but at least 0.001: 0.2 for a side of 200.
    // It gives a flat floor some height, without which the cell size on that axis would be zero
    // and its reciprocal infinite.
    const float margin = std::max(1.0e-3f, longest * 1.0e-3f);
    Grid grid;
    float ext[3];
    for (int k = 0; k < 3; k++) {
        grid.boxMin[k] = lo[k] - margin;
        grid.boxMax[k] = hi[k] + margin;
        ext[k] = grid.boxMax[k] - grid.boxMin[k];
    }
    // One nonzero count selects the caller's grid, and then all three must be valid: 8, 0, 8 is
    // refused by the range check.
    if (options.cells[0] || options.cells[1] || options.cells[2]) {
        uint32_t n[3];
        for (int k = 0; k < 3; k++) {
            if (options.cells[k] < 1 || options.cells[k] > 4096) {
                *error = "cell counts must lie in 1..4096";
                return false;
            }
            n[k] = (uint32_t)options.cells[k];
        }
        // A grid asked for by hand may have 16 times the cells of a chosen one, 1048576 in all. So
        // 1024 x 1 x 1024 just fits. The product needs 64 bits, as three counts of 4096 would
        // overflow 32.
        if ((uint64_t)n[0] * n[1] * n[2] > kMaxCells * 16) {
            *error = "too many cells";
            return false;
        }
        SetCells(&grid, ext, n);
    } else {
        double expected = 0.0;
        if (!ChooseGrid(&grid, ext, boxes, &expected, error)) return false;
        if (expected > kTooManyPerCell && warning) {
            // Division rounded up: 16384 triangles make one part and 40000 make three.
            const size_t parts = (mesh.faces.size() + kSplitTriangles - 1) / kSplitTriangles;
            *warning = "the mesh is too large for good cells: a query tests about " +
                       std::to_string((long)std::lround(expected)) + " triangle records (cells " +
                       std::to_string(grid.n[0]) + " x " + std::to_string(grid.n[1]) + " x " +
                       std::to_string(grid.n[2]) + "); split its " + std::to_string(mesh.faces.size()) +
                       " triangles into at least " + std::to_string(parts) + " models of at most " +
                       std::to_string(kSplitTriangles) + " triangles each, by regions of x and z";
        }
    }

    // Each triangle into every cell its box touches.
    const size_t numCells = (size_t)grid.n[0] * grid.n[1] * grid.n[2];
    std::vector<std::vector<Record>> cells(numCells);
    uint64_t total = 0;
    for (size_t f = 0; f < mesh.faces.size(); f++) {
        const CgrMesh::Face& face = mesh.faces[f];
        const TriBox& b = boxes[f];
        int clo[3], chi[3];
        for (int k = 0; k < 3; k++) {
            // Uses the same CellOf as CountRecords, so a chosen grid yields exactly the number of
            // records counted for it.
            clo[k] = grid.CellOf(b.lo[k], k);
            chi[k] = grid.CellOf(b.hi[k], k);
        }
        for (int y = clo[1]; y <= chi[1]; y++)
            for (int z = clo[2]; z <= chi[2]; z++)
                for (int x = clo[0]; x <= chi[0]; x++) {
                    Record r;
                    const int idx[3] = {x, y, z};
                    for (int k = 0; k < 3; k++) {
                        // The box is moved into the cell's own units before rounding. With cells
                        // of size 2 from 0, a triangle spanning x 1.5 to 3.5 is stored as 191..255
                        // in cell 0 and as 0..192 in cell 1.
                        float origin = grid.CellOrigin(idx[k], k);
                        r.bmin[k] = QuantiseDown((b.lo[k] - origin) * grid.inv[k]);
                        r.bmax[k] = QuantiseUp((b.hi[k] - origin) * grid.inv[k]);
                    }
                    // Engine winding: the reverse of the OBJ's counter-clockwise order.
                    r.v[0] = (uint16_t)face.v[0];
                    r.v[1] = (uint16_t)face.v[2];
                    r.v[2] = (uint16_t)face.v[1];
                    r.material = (uint8_t)face.material;
                    // Marks, per axis, that the neighbouring cell before this one holds the
                    // triangle too. For a triangle across x cells 2 to 4 the X flag is set in 3
                    // and 4 but not in 2.
                    r.flags = (uint8_t)((x > clo[0] ? ColTri_AlsoInPrevX : 0) | (y > clo[1] ? ColTri_AlsoInPrevY : 0) |
                                        (z > clo[2] ? ColTri_AlsoInPrevZ : 0));
                    cells[x + grid.n[0] * (z + grid.n[2] * (size_t)y)].push_back(r);
                    total++;
                }
    }
    // ChooseGrid already keeps to this limit, so the check matters for cell counts given by the
    // caller. It also makes the 16-bit record numbers below sufficient.
    if (total > CGR_MAX_TRI_RECORDS) {
        *error = "the mesh is too large for the format with this grid: " + std::to_string(total) +
                 " cell records, at most " + std::to_string(CGR_MAX_TRI_RECORDS);
        return false;
    }

    // The image is laid out as header, cell table, triangle records, vertices, then material
    // names. The names are appended last because their length isn't part of the sizes computed
    // here.
    const size_t cellBytes = numCells * CGR_CELL_BYTES;
    const size_t trisStart = CGR_HEADER_SIZE + cellBytes;
    const size_t vertsStart = trisStart + (size_t)total * CGR_TRI_BYTES;
    const size_t namesStart = vertsStart + mesh.vertices.size() * CGR_VERT_BYTES;
    std::vector<uint8_t>& out = *image;
    out.assign(namesStart, 0);
    Tool_PutBe32(out, CGR_OFS_VERSION, CGR_VERSION_NAMED);
    for (int k = 0; k < 3; k++) {
        Tool_PutBe32(out, CGR_OFS_NUM_CELLS + 4 * k, grid.n[k]);
        WriteBEF32(&out[CGR_OFS_CELL_SIZE + 4 * k], grid.cellSize[k]);
        WriteBEF32(&out[CGR_OFS_AABB_MIN + 4 * k], grid.boxMin[k]);
        WriteBEF32(&out[CGR_OFS_AABB_MAX + 4 * k], grid.boxMax[k]);
    }
    Tool_PutBe32(out, CGR_OFS_NUM_MATERIALS, (uint32_t)mesh.materials.size());
    // The two offsets have different bases: the triangles' counts from the end of the header, the
    // vertices' from the start of the triangles. Cgr_Dump relies on the second to derive the
    // number of records.
    Tool_PutBe32(out, CGR_OFS_TRIS, (uint32_t)cellBytes);
    Tool_PutBe32(out, CGR_OFS_VERTS, (uint32_t)(vertsStart - trisStart));
    // Runs on across all cells, so each cell's records are contiguous and a first index with a
    // count describes them.
    uint32_t next = 0;
    for (size_t c = 0; c < numCells; c++) {
        std::vector<Record>& run = cells[c];
        // Orders a cell's records by upper y edge, highest first. The stable sort keeps face order
        // among equals, so the same mesh gives the same bytes.
        std::stable_sort(run.begin(), run.end(), [](const Record& a, const Record& b) { return a.bmax[1] > b.bmax[1]; });
        uint8_t* cell = &out[CGR_HEADER_SIZE + c * CGR_CELL_BYTES];
        // An empty cell gets 0 because next could otherwise equal the total and point past the
        // last record.
        WriteBE16(cell + CGR_CELL_FIRST, run.empty() ? 0 : (uint16_t)next);
        WriteBE16(cell + CGR_CELL_COUNT, (uint16_t)run.size());
        for (const Record& r : run) {
            uint8_t* t = &out[trisStart + (size_t)next * CGR_TRI_BYTES];
            memcpy(t + CGR_TRI_BOX_MIN, r.bmin, 3);
            memcpy(t + CGR_TRI_BOX_MAX, r.bmax, 3);
            for (int k = 0; k < 3; k++) WriteBE16(t + CGR_TRI_VERTS + 2 * k, r.v[k]);
            t[CGR_TRI_MATERIAL] = r.material;
            t[CGR_TRI_FLAGS] = r.flags;
            next++;
        }
    }
    for (size_t i = 0; i < mesh.vertices.size(); i++) {
        uint8_t* v = &out[vertsStart + i * CGR_VERT_BYTES];
        for (int k = 0; k < 3; k++) WriteBEF32(v + 4 * k, mesh.vertices[i].pos[k]);
        memcpy(v + CGR_VERT_COLOUR, mesh.vertices[i].colour, 4);
    }
    for (size_t m = 0; m < mesh.materials.size(); m++) {
        // The offset is taken before the name is appended and counts from the start of the
        // vertices. If the first name is "rock", the second lies 5 bytes further on, after its
        // terminating zero. Appending may move the buffer, so no pointer into it is kept.
        Tool_PutBe32(out, CGR_OFS_MATERIAL_IDS + 4 * m, (uint32_t)(out.size() - vertsStart));
        const std::string& name = mesh.materials[m];
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(0);
    }
    return true;
}

bool Cgr_Dump(const std::vector<uint8_t>& image, std::string* text, std::string* error) {
    // CheckImage takes the size as an int, so a larger one must be refused before the cast.
    if (image.size() > 0x7FFFFFFF) {
        *error = "file too large";
        return false;
    }
    // Returns a reason, or null when the image is acceptable. It has to come first, as the reads
    // below do no bounds checks of their own.
    if (const char* why = QVCollisionModel::CheckImage(image.data(), (int)image.size())) {
        *error = why;
        return false;
    }
    const ColGridData* g = (const ColGridData*)image.data();
    char line[256];
    std::string& s = *text;
    s.clear();
    // Formats through the shared 256-byte line buffer, and snprintf cuts anything longer.
    auto put = [&](const char* fmt, auto... args) {
        snprintf(line, sizeof line, fmt, args...);
        s += line;
    };
    const uint32_t nx = g->NumCells(0), ny = g->NumCells(1), nz = g->NumCells(2);
    // The vertices start right after the records, so their offset divided by the record size gives
    // the record count.
    const uint32_t numRecords = g->VertsOffset() / CGR_TRI_BYTES;
    put("file %zu bytes, version %u\n", image.size(), g->Version());
    put("cells %u %u %u (%llu cells)\n", nx, ny, nz, (unsigned long long)nx * ny * nz);
    put("cell size %g %g %g (world units)\n", g->CellSize(0), g->CellSize(1), g->CellSize(2));
    put("box %g %g %g .. %g %g %g (world units)\n", g->BoxMin(0), g->BoxMin(1), g->BoxMin(2), g->BoxMax(0),
        g->BoxMax(1), g->BoxMax(2));
    put("materials %u\n", g->NumMaterials());
    for (uint32_t i = 0; i < g->NumMaterials(); i++) {
        // In the named version the id is an offset from the vertices to a string. Otherwise it is
        // printed as a plain number.
        if (g->Version() == CGR_VERSION_NAMED)
            put("  %u \"%s\"\n", i, (const char*)g->Verts() + g->MaterialID((int)i));
        else
            put("  %u 0x%08x\n", i, g->MaterialID((int)i));
    }
    // Each triangle once (a triangle is stored in every cell its box touches), then the
    // cell records that refer to them.
    std::map<uint64_t, uint32_t> distinct;
    std::vector<uint32_t> triOfRecord(numRecords);
    std::string tris;
    for (uint32_t i = 0; i < numRecords; i++) {
        const u8* t = g->Tris() + (size_t)i * CGR_TRI_BYTES;
        // Packs three 16-bit vertex indices and the 8-bit material into 56 bits without overlap.
        // Corner order is part of the key, so 1 2 3 and 2 3 1 count as different triangles, while
        // two identical faces of a mesh count as one.
        const uint64_t key = (uint64_t)ColGridTri_Vert(t, 0) << 40 | (uint64_t)ColGridTri_Vert(t, 1) << 24 |
                             (uint64_t)ColGridTri_Vert(t, 2) << 8 | t[CGR_TRI_MATERIAL];
        auto it = distinct.find(key);
        if (it == distinct.end()) {
            // The map's size before insertion serves as the number, so triangles are numbered 0,
            // 1, 2 in the order first met. The lines are gathered in tris because the total has to
            // be printed ahead of them.
            it = distinct.emplace(key, (uint32_t)distinct.size()).first;
            snprintf(line, sizeof line, "  tri %u verts %u %u %u material %u\n", it->second, ColGridTri_Vert(t, 0),
                     ColGridTri_Vert(t, 1), ColGridTri_Vert(t, 2), t[CGR_TRI_MATERIAL]);
            tris += line;
        }
        triOfRecord[i] = it->second;
    }
    put("triangles %zu\n", distinct.size());
    s += tris;
    put("cell records %u\n", numRecords);
    // Walks y, then z, then x, the order in which Cgr_Build numbers the cells, so record numbers
    // rise through the listing of an image it built.
    for (uint32_t y = 0; y < ny; y++)
        for (uint32_t z = 0; z < nz; z++)
            for (uint32_t x = 0; x < nx; x++) {
                const u8* cell = g->Cells() + CGR_CELL_BYTES * ((size_t)x + nx * ((size_t)z + (size_t)nz * y));
                uint32_t first = ColGridCell_FirstTri(cell), count = ColGridCell_NumTris(cell);
                if (!count) continue;
                put("cell %u %u %u: %u records from %u\n", x, y, z, count, first);
                for (uint32_t i = first; i < first + count; i++) {
                    const u8* t = g->Tris() + (size_t)i * CGR_TRI_BYTES;
                    const u8 f = t[CGR_TRI_FLAGS];
                    put("  record %u: tri %u box %u %u %u .. %u %u %u (1/255 of the cell)%s%s%s\n", i, triOfRecord[i],
                        t[0], t[1], t[2], t[3], t[4], t[5], (f & ColTri_AlsoInPrevX) ? " prevX" : "",
                        (f & ColTri_AlsoInPrevY) ? " prevY" : "", (f & ColTri_AlsoInPrevZ) ? " prevZ" : "");
                }
            }
    // The vertex count is derived as the highest index used by a record plus one: a highest index
    // of 11 lists 12 vertices. Vertices after the last one used don't appear.
    uint32_t numVerts = 0;
    for (uint32_t i = 0; i < numRecords; i++)
        for (int k = 0; k < 3; k++)
            numVerts = std::max<uint32_t>(numVerts, ColGridTri_Vert(g->Tris() + (size_t)i * CGR_TRI_BYTES, k) + 1u);
    put("vertices %u\n", numVerts);
    for (uint32_t i = 0; i < numVerts; i++) {
        // Three 4-byte floats fill bytes 0 to 11, and the four colour bytes follow.
        const u8* v = g->Verts() + (size_t)i * CGR_VERT_BYTES;
        put("  %u %g %g %g colour %u %u %u %u\n", i, ReadBEF32(v), ReadBEF32(v + 4), ReadBEF32(v + 8),
            v[12], v[13], v[14], v[15]);
    }
    return true;
}

namespace {

const char* const kCgrUsage = "build IN.obj OUT.cgr [--cells X Y Z] | dump IN.cgr";

// Returns the exit code for a wrong call, 2, so callers can return its result directly. Failures
// on the files themselves return 1.
int CgrUsageError(const std::string& why) {
    fprintf(stderr, "qvtool cgr: %s\nusage: qvtool cgr %s\n", why.c_str(), kCgrUsage);
    return 2;
}

int CgrToolMain(int argc, char** argv) {
    std::string error;
    if (argc >= 1 && strcmp(argv[0], "build") == 0) {
        CgrBuildOptions options;
        std::vector<const char*> files;
        for (int i = 1; i < argc; i++) {
            if (strcmp(argv[i], "--cells") == 0) {
                // All three counts must exist: with the option at index 1, argc has to be at least
                // 5.
                if (i + 3 >= argc) return CgrUsageError("--cells needs three counts");
                for (int k = 0; k < 3; k++)
                    if (!Tool_ParseInt(argv[i + 1 + k], 1, 4096, &options.cells[k]))
                        return CgrUsageError(std::string("--cells: \"") + argv[i + 1 + k] +
                                             "\" is not a cell count in 1..4096");
                // Skips the three counts, and the loop's own increment then passes the option.
                i += 3;
            } else if (argv[i][0] == '-' && argv[i][1]) {
                return CgrUsageError(std::string("unknown option ") + argv[i]);
            } else {
                files.push_back(argv[i]);
            }
        }
        if (files.size() != 2) return CgrUsageError("build takes IN.obj and OUT.cgr");
        CgrMesh mesh;
        std::vector<uint8_t> image;
        std::vector<std::string> notes;
        if (!Cgr_ReadObjFile(files[0], &mesh, &error, &notes)) {
            fprintf(stderr, "qvtool cgr: %s\n", error.c_str());
            return 1;
        }
        Tool_PrintNotes("cgr", notes);
        std::string warning;
        if (!Cgr_Build(mesh, options, &image, &error, &warning)) {
            fprintf(stderr, "qvtool cgr: %s: %s\n", files[0], error.c_str());
            return 1;
        }
        // A warning goes to stderr, but the model is still written and the exit code stays 0.
        if (!warning.empty()) fprintf(stderr, "qvtool cgr: %s: warning: %s\n", files[0], warning.c_str());
        if (!Tool_WriteFileAtomic(files[1], image, &error)) {
            fprintf(stderr, "qvtool cgr: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (argc == 2 && strcmp(argv[0], "dump") == 0) {
        std::vector<uint8_t> image;
        std::string text;
        if (!Tool_ReadFile(argv[1], &image, &error)) {
            fprintf(stderr, "qvtool cgr: %s\n", error.c_str());
            return 1;
        }
        if (!Cgr_Dump(image, &text, &error)) {
            fprintf(stderr, "qvtool cgr: %s: %s\n", argv[1], error.c_str());
            return 1;
        }
        // Written by length and not as a format string, since material names in the text may
        // contain a percent sign.
        fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    // Also reached when dump has the wrong number of arguments.
    return CgrUsageError("expected build or dump");
}

QVToolCommand sCgrCommand("cgr", kCgrUsage, CgrToolMain,
                          "  IN.obj: a Wavefront OBJ mesh (v, f, g/o, usemtl, mtllib), read like mdl build's:\n"
                          "          polygons (concave, warped or bridged round holes too, up to 4096 corners) are\n"
                          "          split into triangles;\n"
                          "          faces wind counter-clockwise seen from their front.\n"
                          "  OUT.cgr: a collision model; a face's material is its usemtl name, else its group,\n"
                          "          else \"default\"; at most 32 materials, 65535 vertices, 65535 cell records.\n"
                          "  --cells X Y Z: the grid's cell counts, each 1..4096 (default: chosen from the mesh).\n"
                          "  dump IN.cgr: header, grid, materials, the distinct triangles, then the cell records.\n");

}  // namespace
