/*
 * Turns ini lines into props and the descriptors they share, and gives their resources back. Each
 * class works in the same order: Init sets defaults, LoadLine takes one field at a time, LoadDone
 * builds from what was gathered, and Deinit undoes it. A prop's placing is gathered in the shared
 * loadInfo and becomes its model's world matrix in LoadDone, so one prop must be finished before
 * the next is begun. A descriptor gathers resource names, expands them with its type name and
 * creates the model, animation, script or material they name. Props copy their starting flags from
 * their descriptor.
 */
#include "qv/scene/QVProp.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/OS.h"
#include "qv/core/QVResource.h"
#include "qv/core/QVString.h"
#include "qv/file/QVArchive.h"
#include "qv/ini/QVIni.h"
#include "qv/math/QVFrustum.h"
#include "qv/render/Animation.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVCloth.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVMessage.h"
#include "qv/scene/QVSceneManager.h"

// One record serves all props: QVProp::Init resets it, LoadLine fills it and LoadDone reads it, so
// loads of two props can't be interleaved.
QVPropLoadInfo QVProp::loadInfo;

namespace {

const SubObjectType kWholeModel = (SubObjectType)0;
const SubObjectType kClothObjects = (SubObjectType)2;

// An unsigned 32-bit value of a line (bit masks may use the top bit).
unsigned int LineBits(const QVIniLine* line, int i) {
    // Read with strtoul so that a mask with its top bit set survives: "2147483649" gives
    // 0x80000001. The base is fixed at 10, and a missing value gives 0.
    const char* s = line->GetString(i);
    return s ? (unsigned int)strtoul(s, nullptr, 10) : 0u;
}

bool HasCloth(QVModel* model) { return model && QVModel_GetNmbrOfSubObjects(model, kClothObjects) > 0; }

// Whether the line's n values are all finite; when one is not, says which
// prop of which file gave it (a prop placed at infinity breaks the world's
// queries and its physics' sorted lists alike).
bool PlacingFinite(const QVProp* prop, const QVIniLine* line, const float* values, int n) {
    // All values are checked before the caller stores one, so a single bad number leaves the whole
    // vector or matrix at its default rather than half written.
    for (int i = 0; i < n; i++) {
        if (std::isfinite(values[i])) continue;
        const QVIni* ini = line->GetIni();
        const char* type = QVProp_TypeName(prop);
        const char* text = line->GetString(i);
        char id[16] = "";
        // The id is known only if the pName line came before this one; until then it is 0 and left
        // out of the report.
        if (prop->uniqueID != 0) snprintf(id, sizeof id, " %d", prop->uniqueID);
        OSReport("QVProp: %s: [%s]%s: \"%s\" refused: \"%s\" is not a finite number; the prop keeps its default\n",
                 ini ? ini->name : "?", type, id, line->GetFieldName(), text ? text : "");
        return false;
    }
    return true;
}

}  // namespace

// The identity matrix also serves as a mark: LoadDone takes it to mean that no worldMatrix was
// given and builds the matrix from pos, rot and scale.
void QVPropLoadInfo::Init() {
    localToWorld = Matrix::identity;
    pos = QVVector3::zero;
    rot = QVVector3::zero;
    scale = QVVector3(1.0f, 1.0f, 1.0f);
    color = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
}

// ---------------------------------------------------------------------------
// QVProp

void QVProp::Init() {
    visibility = 0;
    uniqueID = 0;
    bHasBeenSwappedIn = false;
    parentChunkID = QVResource::sWorkingChunkIndex;
    pNext = pPrev = nullptr;
    pPrevUpdated = pNextUpdated = nullptr;
    pNextOfThisType = nullptr;
    pNextDraw = nullptr;
    groupMask = 1;
    pModel = nullptr;
    pLocalToWorld = nullptr;
    pInstanceVolume = nullptr;
    flags = pDescriptor ? pDescriptor->flags : 0;
    alpha = 1.0f;
    distSquared = 0.0f;
    overrideAlpha = false;
    loadInfo.Init();
}

// Returns 1 for pName, zone and groupMask only. The other fields handled here return 0 just as an
// unknown field does, so 0 doesn't tell a caller that the line was ignored.
int QVProp::LoadLine(QVIniLine* line) {
    if (line->IsField("pName")) {
        uniqueID = line->GetInt(0);
        if (uniqueID != 0) {
            // A line with only an id registers the prop under its descriptor's type name; a second
            // value replaces that name. An id of 0 means the prop isn't registered at all.
            const char* name = line->dataCount > 1 ? line->GetString(1) : (pDescriptor ? pDescriptor->pName : nullptr);
            QVSceneManager::PropResolver_Add(this, name);
        }
        return 1;
    }
    if (line->IsField("zone")) {
        groupMask = LineBits(line, 0);
        // A zone of 0 becomes group 1, the default from Init, whereas a groupMask line stores 0 as
        // given.
        if (groupMask == 0) groupMask = 1;
        return 1;
    }
    // The disabled state is one bit of groupMask, so a zone or groupMask line that follows this
    // one overwrites it along with the groups.
    if (line->IsField("bEnabled")) {
        if (line->GetBool(0))
            groupMask &= ~QVPROP_DISABLED;
        else
            groupMask |= QVPROP_DISABLED;
        return 0;
    }
    // The flag holds the opposite of the field: a true value clears the no-collision bit.
    if (line->IsField("collide")) {
        if (line->GetBool(0))
            flags &= ~QVPF_NoCollision;
        else
            flags |= QVPF_NoCollision;
        return 0;
    }
    if (line->IsField("groupMask")) {
        groupMask = LineBits(line, 0);
        return 1;
    }
    if (line->IsField("worldMatrix")) {
        float m[16];
        for (int i = 0; i < 16; i++) m[i] = line->GetFloat(i);
        // The 16 values are in row order with the translation in the last row, where GetPos reads
        // it: value 13 goes to m[3][1], the y position.
        if (PlacingFinite(this, line, m, 16))
            for (int i = 0; i < 16; i++) loadInfo.localToWorld.m[i / 4][i % 4] = m[i];
        return 0;
    }
    QVVector3* v = line->IsField("pos") ? &loadInfo.pos
                   : line->IsField("rot") ? &loadInfo.rot
                   : line->IsField("scale") ? &loadInfo.scale
                   : nullptr;
    if (v) {
        const float xyz[3] = {line->GetFloat(0), line->GetFloat(1), line->GetFloat(2)};
        if (PlacingFinite(this, line, xyz, 3)) v->Set(xyz[0], xyz[1], xyz[2]);
        return 0;
    }
    if (line->IsField("color")) {
        loadInfo.color = QVVector4(line->GetFloat(0), line->GetFloat(1), line->GetFloat(2), line->GetFloat(3));
        return 0;
    }
    return 0;
}

void QVProp::LoadDone() {
    Matrix& m = loadInfo.localToWorld;
    // A worldMatrix other than the identity wins, and pos, rot and scale are then ignored.
    if (MatrixCompare(&m, &Matrix::identity) == 0) {
        m.SetRotationPYR(loadInfo.rot);
        m.Scale3x3(&m, loadInfo.scale);
        m.SetTranslation(loadInfo.pos);
    }
    if (pModel) {
        QVModel_SetWorldMatrix(pModel, m);
        // The pointer comes from the model, so it lasts no longer than the model does. A prop
        // without a model keeps it null and its placing stays in loadInfo, which the next prop's
        // Init resets.
        pLocalToWorld = QVModel_GetWorldMatrix(pModel);
        if (HasCloth(pModel)) {
            // Cloth stays still until the prop is first updated.
            pInstanceVolume = QVModel_GetBoundingVolume(pModel, kWholeModel, -1);
            QVModel_EnableClothUpdate(pModel, false);
        }
    }
}

// The resolver entry is removed first, while the prop is still whole. pLocalToWorld is cleared
// together with the model it was taken from.
void QVProp::Deinit() {
    if (uniqueID > 0) QVSceneManager::PropResolver_Remove(this);
    if (pModel) QVModel_Destroy(pModel);
    pModel = nullptr;
    pLocalToWorld = nullptr;
}

// Cloth is simulated only between the joined and left messages, which matches LoadDone switching
// it off at the start. Other message ids are ignored here.
void QVProp::Message(QVMessage* msg) {
    if (!msg) return;
    if (msg->eType == QVMSG_JoinedUpdate) {
        if (HasCloth(pModel)) QVModel_EnableClothUpdate(pModel, true);
        // Only a prop with a type bit set is marked; the word "static" leaves those bits clear.
        if (flags & QVPF_TypeMask) flags |= QVPF_CellDirty | QVPF_CellDirty2;
    } else if (msg->eType == QVMSG_LeftUpdate) {
        if (HasCloth(pModel)) QVModel_EnableClothUpdate(pModel, false);
    }
}

// Gives zero for a prop without a model, since the position is read from the model's matrix.
QVVector3 QVProp::GetPos() const { return pLocalToWorld ? pLocalToWorld->row[3] : QVVector3::zero; }

// ---------------------------------------------------------------------------
// QVPropDescriptor

namespace {

// A word's clear bits are removed before its set bits are added, so one entry can replace a whole
// group of bits.
struct TypeWord {
    const char* word;
    unsigned int clear;
    unsigned int set;
};

// "Type" words in the order they are tested; a word that matches none is ignored.
const TypeWord kTypeWords[] = {
    {"static", 0x3, 0},
    {"dynamic", 0x7, 0x1},
    {"global", 0x7, 0x2},
    {"alpha", 0, 0x80},
    {"alpha+", 0, 0x80},
    {"alpha-", 0x80, 0},
    {"drawlast", 0, 0x100},
    {"drawlast+", 0, 0x100},
    {"drawlast-", 0x100, 0},
    {"update", 0x4, 0},
    {"update+", 0x4, 0},
    {"update-", 0, 0x4},
    {"draw", 0x8, 0},
    {"draw+", 0x8, 0},
    {"draw-", 0, 0x8},
    {"belowwater", 0, 0x200},
    {"belowwater+", 0, 0x200},
    {"belowwater-", 0x200, 0},
    {"sortableGlobal", 0, 0x800},
    {"sortableGlobal+", 0, 0x800},
    {"sortableGlobal-", 0x800, 0},
    {"drawbeforewater", 0, 0x1000},
    {"drawbeforewater+", 0, 0x1000},
    {"drawbeforewater-", 0x1000, 0},
    {"prelit", 0, 0x40},
    {"prelit+", 0, 0x40},
    {"prelit-", 0x40, 0},
    {"capture", 0, 0x400},
    {"capture+", 0, 0x400},
    {"capture-", 0x400, 0},
    {"descCreateModelMatrices", 0x2000, 0},
    {"descCreateModelMatrices+", 0x2000, 0},
    {"CreateDescModelMatrices", 0x2000, 0},
    {"CreateDescModelMatrices+", 0x2000, 0},
    {"DontCreateDescModelMatrices-", 0x2000, 0},
    {"descCreateModelMatrices-", 0, 0x2000},
    {"CreateDescModelMatrices-", 0, 0x2000},
    {"DontCreateDescModelMatrices", 0, 0x2000},
    {"DontCreateDescModelMatrices+", 0, 0x2000},
    {"scissor", 0, 0x8000},
    {"scissor+", 0, 0x8000},
    {"scissor-", 0x8000, 0},
    {"drawDistanceCull", 0, 0x20000},
    {"drawDistanceCull+", 0, 0x20000},
    {"drawDistanceCull-", 0x20000, 0},
    {"fog-", 0x200000, 0},
};

// Other bits of flags are left as they are, whichever way the bit goes.
void SetFlag(unsigned int& flags, unsigned int bit, bool on) {
    if (on)
        flags |= bit;
    else
        flags &= ~bit;
}

// Resource names hold at most 31 characters, as resource records do.
const int kResourceNameSize = 32;

}  // namespace

// Gives "?" rather than null, so the result can go straight into a formatted message even for a
// null prop or one without a descriptor.
const char* QVProp_TypeName(const QVProp* prop) {
    return prop && prop->pDescriptor && prop->pDescriptor->pName ? prop->pDescriptor->pName : "?";
}

// Replaces %s with the type name and %% with a single percent sign; a percent sign before anything
// else is copied as it stands. The format must not be null. Output is cut to fit: "%s_lod" with
// type "rock" and size 8 gives "rock_lo" and its terminator.
void QVPropDescriptor_ExpandName(const char* format, const char* typeName, char* out, int size) {
    int n = 0;
    auto put = [&](char c) {
        // The test keeps one byte free for the terminator, and characters beyond it are dropped.
        if (n + 1 < size) out[n++] = c;
    };
    for (const char* p = format; *p; p++) {
        if (p[0] == '%' && p[1] == 's') {
            for (const char* t = typeName ? typeName : ""; *t; t++) put(*t);
            p++;
        } else if (p[0] == '%' && p[1] == '%') {
            put('%');
            p++;
        } else {
            put(*p);
        }
    }
    if (size > 0) out[n] = 0;
}

// Shortens the name in place by six characters: "prop_staticTree" becomes "prop_Tree". The match
// ignores case, and other names are left alone.
void QVPropDescriptor_MapStaticName(char* name) {
    const int prefix = 11;  // "prop_static"
    if (strnicmp(name, "prop_static", prefix) != 0) return;
    // The two ranges can overlap, hence memmove; the extra byte carries the terminator along.
    memmove(name + 5, name + prefix, strlen(name + prefix) + 1);
    memcpy(name, "prop_", 5);
}

// Leaves pName alone, so whoever sets up the descriptor must supply it before LoadDone expands
// names with it.
void QVPropDescriptor::Init() {
    maxUpdateDist = 1000.0f;
    maxDrawDist = 1000.0f;
    searchMask = 0;
    layer = 0;
    flags = QVPROPDESC_DEFAULT_FLAGS;
    updatePriority = 0;
    cacheMatricesMode = 0;
    pVolume = nullptr;
    maxScissorDist = 0.0f;
    pModel = nullptr;
    pAnimation = nullptr;
    pAnimScr = nullptr;
    pMaterial = nullptr;
    pModelName = pAnimationName = pAnimScrName = pMaterialName = nullptr;
}

// Returns 1 for a field it knows and 0 for others. Resource names are only noted here, and nothing
// is created until LoadDone, so their lines may come in any order.
int QVPropDescriptor::LoadLine(QVIniLine* line) {
    if (line->IsField("UpdatePriority")) {
        updatePriority = line->GetInt(0);
    } else if (line->IsField("MaxDrawDist")) {
        maxDrawDist = line->GetFloat(0);
    } else if (line->IsField("MaxUpdateDist")) {
        maxUpdateDist = line->GetFloat(0);
    } else if (line->IsField("maxScissorDist")) {
        maxScissorDist = line->GetFloat(0);
    } else if (line->IsField("CanHandleMissingFiles")) {
        SetFlag(flags, QVPF_CanHandleMissingFiles, line->GetBool(0));
    } else if (line->IsField("Type")) {
        for (int i = 0; i < line->dataCount; i++) {
            const char* word = line->GetString(i);
            for (const TypeWord& t : kTypeWords) {
                if (Str_CompareIgnoreCase(word, t.word) != 0) continue;
                // Words apply from left to right, so order matters: "dynamic update-" ends with
                // type bits 0x5, while "update- dynamic" ends with 0x1, because "dynamic" also
                // clears 0x4.
                flags = (flags & ~t.clear) | t.set;
                break;
            }
        }
    } else if (line->IsField("BadFile") || line->IsField("pASTName")) {
        pAnimScrName = line->GetString(0);
    } else if (line->IsField("Animation")) {
        pAnimationName = line->GetString(0);
    } else if (line->IsField("Model") || line->IsField("pModelName")) {
        pModelName = line->GetString(0);
    } else if (line->IsField("Material")) {
        pMaterialName = line->GetString(0);
    } else if (line->IsField("Lit")) {
        // Stored the other way round: a lit descriptor has its prelit bit clear.
        SetFlag(flags, QVPF_Prelit, !line->GetBool(0));
    } else if (line->IsField("cacheWorldspace")) {
        cacheMatricesMode = line->GetBool(0) ? 1 : 0;
    } else {
        return 0;
    }
    return 1;
}

// Creates the resources named by the lines. A script takes precedence over a model, and a model
// over a lone animation; the material is created in addition to whichever was chosen.
void QVPropDescriptor::LoadDone() {
    char model[kResourceNameSize] = "", anim[kResourceNameSize] = "", script[kResourceNameSize] = "",
         material[kResourceNameSize] = "";
    // Returns false when no line gave the name, which keeps an absent name apart from one that
    // expands to nothing. Script names are the only ones not put through the static-name mapping.
    auto expand = [&](const char* format, char* out, bool map) {
        if (!format) return false;
        QVPropDescriptor_ExpandName(format, pName, out, kResourceNameSize);
        if (map) QVPropDescriptor_MapStaticName(out);
        return true;
    };
    const bool hasModel = expand(pModelName, model, true);
    const bool hasAnim = expand(pAnimationName, anim, true);
    const bool hasScript = expand(pAnimScrName, script, false);
    const bool hasMaterial = expand(pMaterialName, material, true);
    // From here on the expanded local copies are used, and the descriptor keeps no pointers to
    // text obtained from the ini lines.
    pModelName = pAnimationName = pAnimScrName = pMaterialName = nullptr;
    auto makeGlobal = [&] { flags = (flags & ~QVPF_TypeMask) | QVPF_TypeGlobal; };

    // This switch is global and is undone after the material is made. A return added in between
    // would leave cloth creation off for everything created later.
    QVCloth::DisableClothCreate(true);
    if (hasScript) {
        pAnimScr = QVAnimScript_Exists(script) ? QVAnimScript::Create(script, cacheMatricesMode, true) : nullptr;
        // The model and its animation belong to the script here and are only borrowed, which is
        // why Deinit destroys the script alone.
        pModel = pAnimScr ? pAnimScr->pModel : nullptr;
        pAnimation = pModel ? QVModel_GetAnimation(pModel) : nullptr;
        pVolume = pModel ? QVModel_GetBoundingVolume(pModel, kWholeModel, -1) : nullptr;
    } else if (hasModel) {
        // A model counts as present if its file is in an archive or it is available already. When
        // it is neither, loading goes on without a model and the descriptor's type becomes global;
        // a missing lone animation is treated the same way below.
        if (QVArchive_Exists(Str_Printf("%s.mdl", model), nullptr) || QVModel_IsAvailable(model)) {
            pModel = QVModel_Create(model, hasAnim ? anim : nullptr, 2, nullptr);
            pAnimation = hasAnim && pModel ? QVModel_GetAnimation(pModel) : nullptr;
            pVolume = pModel ? QVModel_GetBoundingVolume(pModel, kWholeModel, -1) : nullptr;
        } else {
            pModel = nullptr;
            pAnimation = nullptr;
            makeGlobal();
        }
    } else if (hasAnim) {
        if (QVArchive_Exists(Str_Printf("%s.anm", anim), nullptr) || QVAnimation_IsAvailable(anim)) {
            pAnimation = Animation::Create(anim, cacheMatricesMode);
        } else {
            pAnimation = nullptr;
            makeGlobal();
        }
    }
    if (hasMaterial) pMaterial = QVMaterial_Create(material);
    QVCloth::DisableClothCreate(false);

    if (pModel) {
        const int n = QVModel_GetNmbrOfMaterials(pModel);
        for (int i = 0; i < n; i++) {
            QVMaterial* mat = QVModel_GetMaterial(pModel, i, false);
            if (!mat) continue;
            const char* texture = QVMat_QV2_GetBaseTexture(mat);
            // A base texture named "capture" turns the flag on even when no Type word asked for
            // it.
            if (texture && Str_CompareIgnoreCase(texture, "capture") == 0) flags |= QVPF_Capture;
            MatInfo* info = QVMaterial_GetMatInfo(mat);
            // Unless the descriptor is prelit, each material's type is reset to 0, except where
            // its parameter bit 0x4 is set.
            if (!(flags & QVPF_Prelit) && info && !(info->parameterFlags & 0x4)) info->materialType = 0;
        }
    }
    // A distance of 0 counts as not given, even if a line said so. With v2 of (30, 40, 0) the
    // length is 50 and the distance becomes 250. Descriptors with a script or without a volume
    // keep 0.
    if (maxScissorDist == 0.0f && pVolume && !pAnimScr) maxScissorDist = 200.0f + sqrtf(pVolume->v2.MagSquared());
}

void QVPropDescriptor::Deinit() {
    // Only the outermost owner is destroyed. Destroying the model or animation as well would free
    // twice what the script or model has already released.
    if (pAnimScr)
        pAnimScr->Destroy();  // with its model and animation
    else if (pModel)
        QVModel_Destroy(pModel);  // with its animation
    else if (pAnimation)
        pAnimation->Destroy();
    pAnimScr = nullptr;
    pModel = nullptr;
    pAnimation = nullptr;
    if (pMaterial) QVMaterial_Destroy(pMaterial);
    pMaterial = nullptr;
    // The name is freed only if this descriptor owns it, and clearing the flag keeps a second
    // Deinit from freeing it again.
    if (flags & QVPF_OwnsName) {
        QVArchive_FreeBuffer((void*)pName);
        pName = nullptr;
        flags &= ~QVPF_OwnsName;
    }
}

// Feeds LoadLine with the lines below the section line, up to the next section or the end of the
// ini. Unknown fields are passed over because the result isn't checked. Init must have run before,
// and LoadDone is left to the caller.
void QVPropDescriptor::ParseGMSection(QVIni* ini, QVIniLine* sectionLine) {
    if (!ini || !sectionLine) return;
    for (QVIniLine* l = ini->GetSubLine(sectionLine); l && !l->GetSectionName(); l = ini->GetNextLine(l)) {
        if (!l->GetFieldName() || l->IsField("alias")) continue;
        LoadLine(l);
    }
}
