/*
 * Turns a text animation description into two binary images, one holding nodes, tables and key
 * records, the other the packed values those keys point at, and turns such a pair back into text.
 * Anm_Build first parses every line into Node and Channel lists, then checks them as a whole, and
 * only then lays out bytes. Anm_Dump has both images checked before it follows any offset, and
 * prints the directives that Anm_Build reads. AnmToolMain joins the two to files and the command
 * line. Node data is big-endian while blend channel data is little-endian, so the reads in one
 * function must mirror the writes in the other.
 */
#include "AnmTool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "ToolCommands.h"
#include "ToolUtil.h"
#include "qv/render/AnimFormat.h"

namespace {

// Serves both node keys and channel keys: a node key uses pos, rot and scale, a channel key only
// weights. The defaults are the identity transform, so a value left out of a key line is written
// as no move, no turn or unit scale.
struct Key {
    int frame = 0;
    QVVector3 pos{0, 0, 0};
    QVVector4 rot{0, 0, 0, 1};
    QVVector3 scale{1, 1, 1};
    std::vector<int> weights;
};

struct Node {
    std::string name;
    // Index into the node list in file order, or -1 for no parent. While parsing, -2 briefly marks
    // a name that was not found.
    int parent = -1;
    QVVector4 origin{0, 0, 0, 1};
    int kind = ANM_KIND_TRSI;
    std::vector<Key> keys;
};

struct Channel {
    std::string name;
    int range = 1;
    std::vector<Key> keys;
};

// Stops at the first value that does not parse and leaves the stream failed, so later reads on
// that line fail too until someone clears it.
bool ReadFloats(std::istringstream& in, float* out, int n) {
    for (int i = 0; i < n; i++)
        if (!(in >> out[i])) return false;
    return true;
}

// Gives null for a kind without a word of its own; Anm_Dump then prints the number, which the
// "kind" option also accepts.
const char* KindName(int kind) {
    return kind == ANM_KIND_TRSI ? "trsi" : kind == ANM_KIND_RI ? "ri" : kind == ANM_KIND_R3D ? "r3d" : nullptr;
}

// Appends a NUL-terminated name and returns its offset.
uint32_t PutName(std::vector<uint8_t>& img, const std::string& s) {
    uint32_t at = (uint32_t)img.size();
    img.insert(img.end(), s.begin(), s.end());
    img.push_back(0);
    return at;
}

}  // namespace

// Errors read "source:line: why". The output vectors stay untouched until parsing and the
// whole-file checks have passed, but a failure of the final image check leaves them filled.
bool Anm_Build(const std::string& text, const std::string& source, std::vector<uint8_t>* anm, std::vector<uint8_t>* ang,
               std::string* error) {
    int frames = 0;
    uint32_t id = 0;
    std::vector<Node> nodes;
    std::vector<Channel> channels;
    // A "key" line belongs to the latest "node" or "blend" line; this says which of the two lists
    // that line went to.
    bool lastIsChannel = false;
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    // Captures lineNo by reference, so each message carries the line being read at that moment.
    auto fail = [&](const std::string& why) {
        *error = source + ":" + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        lineNo++;
        size_t c = line.find("//");
        if (c != std::string::npos) line.erase(c);
        std::istringstream in(line);
        std::string word;
        if (!(in >> word)) continue;
        if (word == "frames") {
            if (!(in >> frames) || frames < 1 || frames > 65535) return fail("frames needs a count of 1 to 65535");
        } else if (word == "id") {
            // Read wider than 32 bits so that both signed and unsigned spellings fit: -1 is stored
            // as 4294967295, which is how the dump prints it.
            long long v;
            if (!(in >> v)) return fail("id needs a number");
            id = (uint32_t)v;
        } else if (word == "node") {
            Node n;
            if (!(in >> n.name)) return fail("node needs a name");
            std::string opt;
            while (in >> opt) {
                if (opt == "parent") {
                    std::string p;
                    if (!(in >> p)) return fail("parent needs a node");
                    n.parent = -2;
                    // Names are tried before "none" and before numbers, so a node called "none" or
                    // "2" can be a parent by name. There is no early exit: among nodes with equal
                    // names the last one wins.
                    for (size_t i = 0; i < nodes.size(); i++)
                        if (Tool_CompareNoCase(nodes[i].name, p) == 0) n.parent = (int)i;
                    if (n.parent == -2 && p == "none") n.parent = -1;
                    if (n.parent == -2 && !p.empty() && (isdigit((unsigned char)p[0]) || p[0] == '-'))
                        n.parent = atoi(p.c_str());
                    // Catches a leftover -2 as well as a forward or self reference. With three
                    // nodes read, the new one will be index 3 and may name 0 to 2, so parents
                    // always come before their children.
                    if (n.parent < -1 || n.parent >= (int)nodes.size())
                        return fail("parent '" + p + "' is not a node before this one");
                } else if (opt == "origin") {
                    float v[3];
                    if (!ReadFloats(in, v, 3)) return fail("origin needs X Y Z");
                    n.origin = QVVector4(v[0], v[1], v[2], 1.0f);
                    // The fourth number is optional. In "origin 0 1 0 kind ri" reading w runs into
                    // "kind" and fails; without the clear and the seek back, the option loop would
                    // end there and drop the kind. W then keeps its 1.
                    std::streampos at = in.tellg();
                    float w;
                    if (in >> w)
                        n.origin.w = w;
                    else {
                        in.clear();
                        in.seekg(at);
                    }
                } else if (opt == "kind") {
                    std::string k;
                    in >> k;
                    n.kind = k == "trsi" ? 0 : k == "ri" ? 1 : k == "r3d" ? 2 : -1;
                    // Any other kind is taken as a plain number that fits the record's single
                    // byte. The end pointer check refuses trailing text such as "7x", and a
                    // missing value fails as an empty string.
                    if (n.kind < 0) {
                        char* end;
                        long v = strtol(k.c_str(), &end, 10);
                        if (k.empty() || *end || v < 0 || v > 255) return fail("unknown key kind '" + k + "'");
                        n.kind = (int)v;
                    }
                } else {
                    return fail("unknown node option '" + opt + "'");
                }
            }
            nodes.push_back(n);
            lastIsChannel = false;
        } else if (word == "blend") {
            Channel ch;
            if (!(in >> ch.name)) return fail("blend needs a name");
            std::string opt;
            while (in >> opt) {
                if (opt != "range" || !(in >> ch.range) || ch.range < 0 || ch.range > 255)
                    return fail("blend takes 'range R' with R from 0 to 255");
            }
            channels.push_back(ch);
            lastIsChannel = true;
        } else if (word == "key") {
            Key k;
            // The limit comes from the 16-bit frame field in the key records.
            if (!(in >> k.frame) || k.frame < 0 || k.frame > 65535) return fail("key needs a frame of 0 to 65535");
            if (lastIsChannel) {
                int b;
                while (in >> b) {
                    if (b < 0 || b > 255) return fail("blend weights are bytes");
                    k.weights.push_back(b);
                }
                // The loop ends on a non-number as well as at the end of the line. Only the latter
                // sets eof, so "10 20 x" is refused instead of losing its tail.
                if (!in.eof()) return fail("blend weights are bytes");
                Channel& ch = channels.back();
                // One cache record holds a single row size for the whole channel, so all rows must
                // be as long as the first key's.
                if (!ch.keys.empty() && ch.keys[0].weights.size() != k.weights.size())
                    return fail("every key of a channel has the same number of weights");
                if (k.weights.size() > ANM_MAX_BLEND_TARGETS) return fail("a channel has at most 16 targets");
                ch.keys.push_back(k);
                continue;
            }
            if (nodes.empty()) return fail("key before any node");
            Node& n = nodes.back();
            std::string opt;
            // A short value list falls through to the error: the failed read leaves the stream
            // failed, so the four-number "rot" branch cannot succeed after the three-number one.
            // Values are accepted for any kind, but the writer below stores pos and scale for trsi
            // nodes alone.
            while (in >> opt) {
                float v[4];
                if (opt == "pos" && ReadFloats(in, v, 3))
                    k.pos = QVVector3(v[0], v[1], v[2]);
                else if (opt == "scale" && ReadFloats(in, v, 3))
                    k.scale = QVVector3(v[0], v[1], v[2]);
                else if (opt == "rot" && n.kind == ANM_KIND_R3D && ReadFloats(in, v, 3))
                    k.rot = QVVector4(v[0], v[1], v[2], 0.0f);
                else if (opt == "rot" && ReadFloats(in, v, 4))
                    k.rot = QVVector4(v[0], v[1], v[2], v[3]);
                else
                    return fail("bad key value '" + opt + "'");
                // An r3d rotation has three components. A fourth number is read and dropped if
                // present; otherwise the stream is rewound so the next option word is still found.
                if (n.kind == ANM_KIND_R3D && opt == "rot") {
                    std::streampos at = in.tellg();
                    float w;
                    if (!(in >> w)) {
                        in.clear();
                        in.seekg(at);
                    }
                }
            }
            n.keys.push_back(k);
        } else {
            return fail("unknown item '" + word + "'");
        }
    }
    lineNo = 0;
    if (frames < 1) return fail("no frames line");
    if (nodes.size() > ANM_MAX_NODES) return fail("more than 127 nodes");
    // The count of cache records must be known before the image is allocated, because their table
    // sits ahead of all key data. A trsi or ri node takes one and so does each channel; an r3d
    // node takes none, as its rotations lie in the key records themselves.
    int caches = 0;
    for (const Node& n : nodes) {
        if (Anm_KeySize(n.kind) && n.keys.size() < 2) return fail("node " + n.name + " needs at least two keys");
        // Frames must rise strictly, so two keys on the same frame are refused too. Starting at 1
        // lets an empty key list through.
        for (size_t i = 1; i < n.keys.size(); i++)
            if (n.keys[i].frame <= n.keys[i - 1].frame) return fail("keys of node " + n.name + " must increase");
        if (n.kind == ANM_KIND_TRSI || n.kind == ANM_KIND_RI) caches++;
    }
    for (const Channel& ch : channels) {
        if (ch.keys.size() < 2) return fail("channel " + ch.name + " needs at least two keys");
        for (size_t i = 1; i < ch.keys.size(); i++)
            if (ch.keys[i].frame <= ch.keys[i - 1].frame) return fail("keys of channel " + ch.name + " must increase");
    }
    caches += (int)channels.size();
    // The dump reads these counts as signed bytes, so 127 is the largest that comes back positive.
    if (caches > 127 || channels.size() > 127) return fail("more than 127 value caches or channels");

    std::vector<uint8_t>& img = *anm;
    // Reserves the fixed part: header, node records, cache records. Node keys, the blend table,
    // blend keys and names are appended after it in that order, so offsets into the fixed part
    // never change.
    img.assign(ANM_HEADER_SIZE + nodes.size() * ANM_NODE_SIZE + caches * ANM_CACHE_SIZE, 0);
    ang->clear();
    WriteBE32(&img[ANM_H_ID], id);
    img[ANM_H_NODES] = (uint8_t)nodes.size();
    img[ANM_H_CACHES] = (uint8_t)caches;
    WriteBE16(&img[ANM_H_FRAMES], (uint16_t)frames);
    img[ANM_H_BLENDSHAPES] = (uint8_t)channels.size();
    const uint32_t cacheTable = ANM_HEADER_SIZE + (uint32_t)nodes.size() * ANM_NODE_SIZE;
    WriteBE32(&img[ANM_H_VECTORCACHES], caches ? cacheTable : 0);
    int cache = 0;
    // Works out the record's address on each call, since img grows between calls and its storage
    // may move.
    auto putCache = [&](int c, uint32_t offset, int count, int dataSize) {
        uint8_t* r = &img[cacheTable + c * ANM_CACHE_SIZE];
        WriteBE32(r + ANM_C_OFFSET, offset);
        WriteBE16(r + ANM_C_COUNT, (uint16_t)count);
        WriteBE16(r + ANM_C_DATASIZE, (uint16_t)dataSize);
    };
    for (size_t i = 0; i < nodes.size(); i++) {
        const Node& n = nodes[i];
        int keySize = Anm_KeySize(n.kind);
        uint32_t keysAt = (uint32_t)img.size();
        // Grow the image before taking rec. Nothing else in this loop resizes img, so rec and the
        // key pointers below stay valid for the rest of the pass.
        img.resize(img.size() + n.keys.size() * keySize, 0);
        uint8_t* rec = &img[ANM_HEADER_SIZE + i * ANM_NODE_SIZE];
        WriteBEF32(rec + 0, n.origin.x);
        WriteBEF32(rec + 4, n.origin.y);
        WriteBEF32(rec + 8, n.origin.z);
        WriteBEF32(rec + 12, n.origin.w);
        WriteBE16(rec + ANM_N_NKEYS, (uint16_t)n.keys.size());
        // No parent, -1, becomes the byte 0xFF, which the dump reads back as a signed -1.
        rec[ANM_N_PARENT] = (uint8_t)(int8_t)n.parent;
        rec[ANM_N_KIND] = (uint8_t)n.kind;
        WriteBE16(rec + ANM_N_BLENDLINKED, 0xFFFF);
        WriteBE32(rec + ANM_N_KEYS, keySize ? keysAt : 0);
        bool cached = n.kind == ANM_KIND_TRSI || n.kind == ANM_KIND_RI;
        // Start of this node's entries in the key file. The key records hold entry numbers counted
        // from here, not from the start of the file.
        uint32_t cacheAt = (uint32_t)ang->size();
        int entries = 0;
        for (size_t k = 0; k < n.keys.size() && keySize; k++) {
            const Key& key = n.keys[k];
            uint8_t* kr = &img[keysAt + k * keySize];
            WriteBE16(kr, (uint16_t)key.frame);
            // Appends one packed entry (0 position, 1 rotation, 2 scale) and returns its number
            // within the node. For a trsi node the first key gets 0, 1, 2 and the second 3, 4, 5;
            // an ri node uses one per key. The entry pointer is taken after the resize because
            // that may move the buffer.
            auto entry = [&](int kindOfEntry) {
                ang->resize(ang->size() + ANG_ENTRY_SIZE, 0);
                uint8_t* e = &(*ang)[ang->size() - ANG_ENTRY_SIZE];
                if (kindOfEntry == 0) Anm_EncodePackedVector(e, key.pos);
                if (kindOfEntry == 2) Anm_EncodePackedVector(e, key.scale);
                if (kindOfEntry == 1) {
                    const float r[4] = {key.rot.x, key.rot.y, key.rot.z, key.rot.w};
                    for (int j = 0; j < 4; j++) WriteBE16(e + 2 * j, (uint16_t)Anm_EncodeRotationComponent(r[j]));
                }
                return (uint16_t)entries++;
            };
            if (n.kind == ANM_KIND_TRSI) {
                WriteBE16(kr + 2, entry(0));
                WriteBE16(kr + 4, entry(1));
                WriteBE16(kr + 6, entry(2));
            } else if (n.kind == ANM_KIND_RI) {
                WriteBE16(kr + 2, entry(1));
            } else {
                // No cache here: the three encoded components go straight into the key record,
                // where the other kinds keep entry numbers.
                WriteBE16(kr + 2, (uint16_t)Anm_EncodeRotationComponent(key.rot.x));
                WriteBE16(kr + 4, (uint16_t)Anm_EncodeRotationComponent(key.rot.y));
                WriteBE16(kr + 6, (uint16_t)Anm_EncodeRotationComponent(key.rot.z));
            }
        }
        if (cached) {
            // Cache numbers are handed out in node order and the channels carry on from there, so
            // after two trsi nodes the first channel gets cache 2.
            img[ANM_HEADER_SIZE + i * ANM_NODE_SIZE + ANM_N_CACHE] = (uint8_t)cache;
            putCache(cache++, cacheAt, entries, ANG_ENTRY_SIZE);
        }
    }
    if (!channels.empty()) {
        uint32_t table = (uint32_t)img.size();
        // The header's blend fields differ in byte order: this offset is little-endian, though the
        // header's other multi-byte fields are big-endian.
        WriteLE32(&img[ANM_H_BLENDSHAPETABLE], table);
        img.resize(img.size() + channels.size() * ANM_BLEND_SIZE, 0);
        for (size_t b = 0; b < channels.size(); b++) {
            const Channel& ch = channels[b];
            // Parsing made all keys of the channel equally long, and at least two exist by now, so
            // the first key speaks for all.
            int targets = (int)ch.keys[0].weights.size();
            uint32_t keysAt = (uint32_t)img.size();
            img.resize(img.size() + ch.keys.size() * ANM_BLENDKEY_SIZE, 0);
            uint32_t cacheAt = (uint32_t)ang->size();
            for (size_t k = 0; k < ch.keys.size(); k++) {
                WriteLE16(&img[keysAt + k * ANM_BLENDKEY_SIZE], (uint16_t)ch.keys[k].frame);
                // The key's second field is its weight row. Row k begins k * targets bytes after
                // cacheAt, so with 3 targets key 2 owns bytes 6 to 8.
                WriteLE16(&img[keysAt + k * ANM_BLENDKEY_SIZE + 2], (uint16_t)k);
                for (int w : ch.keys[k].weights) ang->push_back((uint8_t)w);
            }
            // Taken only after the resize for this channel's keys, which may have moved the image.
            uint8_t* r = &img[table + b * ANM_BLEND_SIZE];
            WriteLE16(r + ANM_B_NKEYS, (uint16_t)ch.keys.size());
            r[ANM_B_CACHE] = (uint8_t)cache;
            r[ANM_B_RANGE] = (uint8_t)ch.range;
            WriteLE32(r + ANM_B_KEYS, keysAt);
            putCache(cache++, cacheAt, (int)ch.keys.size(), targets);
        }
    }
    // Names last, so that the records above keep their places.
    for (size_t i = 0; i < nodes.size(); i++) {
        // PutName can reallocate img, so it runs in its own statement before the address of the
        // record's name field is taken.
        uint32_t at = PutName(img, nodes[i].name);
        WriteBE32(&img[ANM_HEADER_SIZE + i * ANM_NODE_SIZE + ANM_N_NAME], at);
    }
    if (!channels.empty()) {
        uint32_t table = ReadLE32(&img[ANM_H_BLENDSHAPETABLE]);
        for (size_t b = 0; b < channels.size(); b++) {
            uint32_t at = PutName(img, channels[b].name);
            WriteLE32(&img[table + b * ANM_BLEND_SIZE + ANM_B_NAME], at);
        }
    }
    // The finished image must pass the same structural check that the dump applies to its input.
    if (const char* why = Anm_CheckImage(img.data(), (int)img.size())) return fail(std::string("built a bad image: ") + why);
    return true;
}

// Prints the values as stored, so numbers that were packed may differ slightly from the text they
// were built from. On failure only error is set; text is assigned at the very end.
bool Anm_Dump(const std::vector<uint8_t>& anm, const std::vector<uint8_t>& ang, std::string* text, std::string* error) {
    const u8* img = anm.data();
    if (const char* why = Anm_CheckImage(img, (int)anm.size())) {
        *error = why;
        return false;
    }
    // The code below follows offsets, counts and entry numbers without testing them again, so both
    // checks must come first.
    if (const char* why = Anm_CheckKeyImage(img, (int)anm.size(), ang.data(), (int)ang.size())) {
        *error = why;
        return false;
    }
    std::string out;
    char buf[256];
    auto put = [&](const char* fmt, auto... args) {
        snprintf(buf, sizeof buf, fmt, args...);
        out += buf;
    };
    // An offset below 1 cannot be a name, since the header starts at 0; it prints as "?".
    auto name = [&](s32 at) { return at < 1 ? std::string("?") : std::string((const char*)img + at); };
    put("frames %d\n", ReadBE16(img + ANM_H_FRAMES));
    put("id %u\n", ReadBE32(img + ANM_H_ID));
    s32 cacheTable = (s32)ReadBE32(img + ANM_H_VECTORCACHES);
    int nodes = (s8)img[ANM_H_NODES];
    for (int i = 0; i < nodes; i++) {
        const u8* n = img + ANM_HEADER_SIZE + i * ANM_NODE_SIZE;
        int kind = n[ANM_N_KIND];
        put("node %s", name((s32)ReadBE32(n + ANM_N_NAME)).c_str());
        // Parents are printed by index, which still picks the right node when names repeat. A root
        // prints nothing, matching the parser's default.
        if ((s8)n[ANM_N_PARENT] >= 0) put(" parent %d", (s8)n[ANM_N_PARENT]);
        put(" origin %g %g %g %g", ReadBEF32(n), ReadBEF32(n + 4), ReadBEF32(n + 8), ReadBEF32(n + 12));
        if (KindName(kind))
            put(" kind %s\n", KindName(kind));
        else
            put(" kind %d\n", kind);
        int keySize = Anm_KeySize(kind);
        // A kind with no key size has no key records to walk, so its node line stands alone.
        if (!keySize) continue;
        const u8* keys = img + ReadBE32(n + ANM_N_KEYS);
        // The cache record's first word is the offset of the node's entries in the key file; the
        // entry numbers in the keys count from there.
        const u8* entries = kind == ANM_KIND_R3D ? nullptr : ang.data() + ReadBE32(img + cacheTable + (s8)n[ANM_N_CACHE] * ANM_CACHE_SIZE);
        for (int k = 0; k < ReadBE16(n + ANM_N_NKEYS); k++) {
            const u8* key = keys + k * keySize;
            put("key %d", ReadBE16(key));
            if (kind == ANM_KIND_TRSI) {
                QVVector3 p = Anm_DecodePackedVector(entries + ReadBE16(key + 2) * ANG_ENTRY_SIZE);
                QVVector4 r = Anm_DecodeRotation(entries + ReadBE16(key + 4) * ANG_ENTRY_SIZE);
                QVVector3 s = Anm_DecodePackedVector(entries + ReadBE16(key + 6) * ANG_ENTRY_SIZE);
                put(" pos %g %g %g rot %g %g %g %g scale %g %g %g\n", p.x, p.y, p.z, r.x, r.y, r.z, r.w, s.x, s.y, s.z);
            } else if (kind == ANM_KIND_RI) {
                QVVector4 r = Anm_DecodeRotation(entries + ReadBE16(key + 2) * ANG_ENTRY_SIZE);
                put(" rot %g %g %g %g\n", r.x, r.y, r.z, r.w);
            } else {
                // The cast to a signed 16-bit value comes before scaling: 0xFFFF must count as -1,
                // not 65535.
                put(" rot %g %g %g\n", (s16)ReadBE16(key + 2) * kAnmRotationScale, (s16)ReadBE16(key + 4) * kAnmRotationScale,
                    (s16)ReadBE16(key + 6) * kAnmRotationScale);
            }
        }
    }
    int blends = (s8)img[ANM_H_BLENDSHAPES];
    for (int b = 0; b < blends; b++) {
        const u8* ch = img + ReadLE32(img + ANM_H_BLENDSHAPETABLE) + b * ANM_BLEND_SIZE;
        put("blend %s range %d\n", name((s32)ReadLE32(ch + ANM_B_NAME)).c_str(), ch[ANM_B_RANGE]);
        // A channel's cache gives the start of its weight rows and, as its data size, the number
        // of one-byte weights in a row.
        const u8* c = img + cacheTable + ch[ANM_B_CACHE] * ANM_CACHE_SIZE;
        int targets = ReadBE16(c + ANM_C_DATASIZE);
        const u8* keys = img + ReadLE32(ch + ANM_B_KEYS);
        for (int k = 0; k < ReadLE16(ch + ANM_B_NKEYS); k++) {
            put("key %d", ReadLE16(keys + k * ANM_BLENDKEY_SIZE));
            const u8* w = ang.data() + ReadBE32(c + ANM_C_OFFSET) + ReadLE16(keys + k * ANM_BLENDKEY_SIZE + 2) * targets;
            for (int i = 0; i < targets; i++) put(" %d", w[i]);
            out += "\n";
        }
    }
    *text = out;
    return true;
}

namespace {

// Swaps the extension for ".ang", or adds it when there is none. A dot before the last slash
// belongs to a directory: "a.b/walk" gives "a.b/walk.ang", and "out/walk.anm" gives
// "out/walk.ang".
std::string KeyFileName(const std::string& anmPath) {
    std::string s = anmPath;
    size_t dot = s.rfind('.');
    size_t slash = s.find_last_of('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) s.erase(dot);
    return s + ".ang";
}

// Here argv[0] is the word "build" or "dump", and argc counts it. Returns 0 on success, 1 when
// reading, converting or writing fails, and 2 for wrong usage.
int AnmToolMain(int argc, char** argv) {
    std::string error;
    if (argc == 3 && strcmp(argv[0], "build") == 0) {
        std::string text;
        std::vector<uint8_t> anm, ang;
        // The chain stops at the first failure, so no file is written unless the whole build
        // succeeded, and error holds that step's message.
        if (!Tool_ReadTextFile(argv[1], &text, &error) || !Anm_Build(text, argv[1], &anm, &ang, &error) ||
            !Tool_WriteFileAtomic(argv[2], anm, &error) || !Tool_WriteFileAtomic(KeyFileName(argv[2]), ang, &error)) {
            fprintf(stderr, "qvtool anm: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if ((argc == 2 || argc == 3) && strcmp(argv[0], "dump") == 0) {
        std::vector<uint8_t> anm, ang;
        std::string angPath = argc == 3 ? argv[2] : KeyFileName(argv[1]);
        std::string text;
        if (!Tool_ReadFile(argv[1], &anm, &error) || !Tool_ReadFile(angPath, &ang, &error)) {
            fprintf(stderr, "qvtool anm: %s\n", error.c_str());
            return 1;
        }
        // Anm_Dump's messages name no file, so the path is added here; build errors already carry
        // it from the source argument.
        if (!Anm_Dump(anm, ang, &text, &error)) {
            fprintf(stderr, "qvtool anm: %s: %s\n", argv[1], error.c_str());
            return 1;
        }
        fputs(text.c_str(), stdout);
        return 0;
    }
    fprintf(stderr, "usage: qvtool anm build IN.txt OUT.anm | dump IN.anm [IN.ang]\n");
    return 2;
}

// AnmToolMain is local to this file, so other code reaches it through the pointer handed over
// here.
QVToolCommand sAnmCommand("anm", "build IN.txt OUT.anm (writes OUT.ang beside it) | dump IN.anm [IN.ang]", AnmToolMain,
                          "  IN.txt: an animation description (nodes, frames and keys, one directive a line; see\n"
                          "          tools/AnmTool.h). OUT.anm: the animation; OUT.ang (its keys) is written beside it.\n"
                          "  dump IN.anm [IN.ang]: the animation's header, nodes and keys as the engine reads them.\n");

}  // namespace
