/*
 * Holds what entities of one type share: collision and physics settings, shadow and targeting
 * values, type bits, attached props and event scripts. Init sets the defaults, LoadLine overrides
 * them from the type's data, and LoadDone derives the values that depend on the finished data,
 * such as the draw group and the script pointers. GameEntity reads the result in its own Init and
 * LoadDone, so the descriptor has to be loaded before its instances. Deinit frees the record and
 * the attachments.
 */
#include "game/Entities/Core/GameEntityDescriptor.h"

#include "game/Entities/Core/EntityQueries.h"
#include "game/Messages/MsgListType.h"
#include "qv/core/QVString.h"
#include "qv/ini/QVIni.h"
#include "qv/render/QVModel.h"

// Fallback volume shared by types that have none. LoadDone points pVolume here and Deinit drops
// the pointer again, as no type owns it.
BoundingVolume GameEntityDescriptor::vol = {QVVector3(-1.0f, -1.0f, -1.0f), QVVector3(2.0f, 2.0f, 2.0f)};
int GameEntityDescriptor::groundColourTimerSet = 0;
int GameEntityDescriptor::propMaxCoverSize = -1;
float OOT_attractionMultiplier = 0.25f;

// The null row closes the table, since ReflectEnum is given no count.
const EnumReflect GOFlagsTable[] = {
    {"GOFlags_None", GOFlags_None},
    {"GOFlags_Sphere", GOFlags_Sphere},
    {"GOFlags_Box", GOFlags_Box},
    {nullptr, 0},
};

REFLECT_RECORD_REFLECTALL(GameEntityTemplateReflect, GAMEENTITYTEMPLATEREFLECT_FIELDS)

bool GameEntityDescriptor::CreateReflect() {
    // Template() serves this record to the entities as a GameEntityTemplateReflect, so a derived
    // descriptor's own record must build on that class.
    pReflect = QV_NEW GameEntityTemplateReflect;
    return pReflect != nullptr;
}

void GameEntityDescriptor::Init() {
    TZPropExDescriptor::Init();
    pReflect = nullptr;
    // The pointer is nulled first, so a failed creation leaves null and the later steps skip the
    // record.
    CreateReflect();
    ReflectAll(nullptr, RM_Init);
    if (pReflect) pReflect->Init();

    colObjDesc.Init();
    colObjDesc.radius = 50.0f;
    colObjDesc.yOffset = 50.0f;
    colObjDesc.maxTries = 2;
    colObjDesc.ignoreMatID = 4;
    colObjDesc.floor.ratio = 0.8f;

    obstructionType = GOFlags_None;
    radius = 100.0f;
    type = 0;
    // On by default, which lets a model's first reference point replace the collision radius of 50
    // set above when an entity creates its collision data.
    gamePropDescFlags = GPDF_RefPointRadius;
    shadowDropDist = 500.0f;
    maxCoverSize = 0;
    pPropAttachments = nullptr;
    pSecondaryBadfileName = nullptr;
    pOnDetachedScript = pOnDisturbedScript = pOnEnableScript = pOnDisableScript = nullptr;
    targetPriority = 0.0f;
    offsetMultiplier = 0.5f;
    losOffset = 0.0f;
    bAllowMeshCollision = bFrustumCullOnly = bUseBlobShadow = false;
    collisionShape = 1;
    collisionObjectType = 0;
    physicsDescriptor.Init();
    searchMask |= GESM_GameEntity;
}

namespace {

// A bool key: true sets `bit` in `word`, false clears it.
bool LoadBit(QVIniLine* line, const char* key, unsigned int& word, unsigned int bit) {
    bool on;
    // The word is left untouched when the key does not match, as the value is not filled in then.
    if (!line->LoadBool(key, &on)) return false;
    if (on)
        word |= bit;
    else
        word &= ~bit;
    return true;
}

}  // namespace

int GameEntityDescriptor::LoadLine(QVIniLine* line) {
    ReflectOwnerScope owner(pName);
    // A block of the property record list ("*PropertyReflect_<Kind> =
    // ppProperty") belongs to the type's record, not to the gameplay
    // components, whose reader would call its class unknown.
    if (Reflect_ValueIs(line, "ppProperty")) {
        // Both readers get the block and it counts as taken whatever they return, so it cannot
        // reach the component reader below.
        ReflectAll(line, RM_LoadLine);
        if (pReflect) pReflect->LoadLine(line);
        return 1;
    }
    if (TZPropExDescriptor::LoadLine(line)) return 1;

    // Numbers through the reflect readers, so that a malformed one is reported and ignored.
    const ReflectMethod L = RM_LoadLine;
    // The chain stops at the first reader that accepts the line, so one line fills at most one of
    // these fields.
    if (Reflect(line, radius, L, 0.0f, "Radius", 0) || Reflect(line, shadowDropDist, L, 0.0f, "shadowDropDist", 0) ||
        Reflect(line, maxCoverSize, L, 0, "maxCoverSize", 0) ||
        line->LoadBool("bAllowMeshCollision", &bAllowMeshCollision) ||
        Reflect(line, targetPriority, L, 0.0f, "TargetPriority", 0) ||
        Reflect(line, offsetMultiplier, L, 0.0f, "offsetMultiplier", 0) ||
        line->LoadBool("bFrustumCullOnly", &bFrustumCullOnly) || Reflect(line, losOffset, L, 0.0f, "losOffset", 0) ||
        line->LoadBool("bUseBlobShadow", &bUseBlobShadow))
        return 1;
    if (line->IsField("pSecondaryASTName")) {
        pSecondaryBadfileName = line->GetString(0);
        return 1;
    }
    if (colObjDesc.LoadLine(line)) return 1;

    bool b;
    if (line->LoadBool("bIgnoreVisZoneTest", &b) && b) gamePropDescFlags |= GPDF_IgnoreVisZone;
    // The enum reader works on an int, while the field is unsigned. Copying through a local means
    // a line with another key writes the old value back.
    int obst = (int)obstructionType;
    ReflectEnum(line, obst, RM_LoadLine, 0, "obstructionType", "GOFlags", GOFlagsTable, 0);
    obstructionType = (unsigned int)obst;

    if (line->IsField("Shape")) {
        const char* s = line->GetString(0);
        // The shape bits are cleared before the new one is set, so "Box" followed by "Sphere"
        // leaves just the sphere. An unknown word keeps the old shape, yet the line counts as
        // read.
        if (s && QVString_CaseCompare(s, "Sphere") == 0)
            type = (type & ~GEDT_ShapeMask) | GEDT_Sphere;
        else if (s && QVString_CaseCompare(s, "Box") == 0)
            type = (type & ~GEDT_ShapeMask) | GEDT_Box;
        return 1;
    }
    if (LoadBit(line, "Destroyable", type, GEDT_Destroyable) || LoadBit(line, "Cover", type, GEDT_Cover))
        return 1;
    if (line->LoadBool("Throwable", &b)) {
        if (b) {
            type |= GEDT_Throwable;
            // Throwing also exempts the type from vis zones, which GameEntity::Init turns into
            // GPF_NoVisZoneCull. Turning Throwable off leaves this bit alone, as
            // bIgnoreVisZoneTest sets it too.
            gamePropDescFlags |= GPDF_IgnoreVisZone;
        } else {
            type &= ~GEDT_Throwable;
        }
        return 1;
    }
    if (LoadBit(line, "Attractive", type, GEDT_Attractive) || LoadBit(line, "Directional", type, GEDT_Directional) ||
        LoadBit(line, "Placed", type, GEDT_Placed))
        return 1;
    if (line->IsField("GamePropFlags")) {
        static const struct {
            const char* word;
            unsigned int bit;
        } words[] = {{"BladeSlice", GPDF_BladeSlice},
                     {"JumpProp", GPDF_JumpProp},
                     {"ExtendTargetedRange", GPDF_ExtendTargetedRange},
                     {"DisableClothUpdate", GPDF_DisableClothUpdate}};
        // Words here can only add bits; the type's list has no form with a trailing minus as the
        // instance's has.
        for (int i = 0; i < line->dataCount; i++)
            for (const auto& w : words)
                if (const char* s = line->GetString(i))
                    if (QVString_CaseCompare(s, w.word) == 0) gamePropDescFlags |= w.bit;
        return 1;
    }
    if (physicsDescriptor.LoadLine(line)) return 1;
    if (line->IsField("PhysicsPropAttachments")) return GetPhysicsPropAttachments(line);

    ReflectAll(line, RM_LoadLine);
    return pReflect ? pReflect->LoadLine(line) : 0;
}

int GameEntityDescriptor::GetPhysicsPropAttachments(QVIniLine* line) {
    // A type holds a single attachments record, so a further block is not read into it.
    if (pPropAttachments) return 0;
    pPropAttachments = (QVPhys_AttachedProps*)QV_ALLOC(sizeof(QVPhys_AttachedProps));
    *pPropAttachments = QVPhys_AttachedProps{};
    return pPropAttachments->ReadAttachments(line);
}

bool GameEntityDescriptor::HasPhysicsRefPoints() {
    if (!pModel) return false;
    int i;
    return EntityModel_FindRefPointPrefix(pModel, "PX_", &i) || EntityModel_FindRefPointPrefix(pModel, "R_PX", &i);
}

// Depends on the loaded bodies and on the model, so the answer is settled only once both are in.
// Entities use it to choose between dynamic and static collision data.
bool GameEntityDescriptor::HasCollision() { return physicsDescriptor.physicsBodies.numberOfBodies > 0 || HasPhysicsRefPoints(); }

void GameEntityDescriptor::LoadDone() {
    // A type with a shape gets its draw group bits replaced: 0x10 if any type-mask flag is set,
    // otherwise 0x8. Types without a shape keep theirs.
    if (type & GEDT_ShapeMask)
        type = (type & ~GEDT_DrawGroupMask) | ((flags & QVPF_TypeMask) ? 0x10u : 0x8u);
    TZPropExDescriptor::LoadDone();
    ReflectAll(nullptr, RM_LoadDone);
    if (pReflect) {
        pReflect->LoadDone();
        if (!pReflect->pName) pReflect->pName = pName;
    }
    if (!pVolume) pVolume = &vol;
    if (pModel && QVModel_GetNmbrOfSubObjects(pModel, (SubObjectType)1) > 0) flags |= 0x1000;
    if (gamePropDescFlags & GPDF_BladeSlice) searchMask |= GESM_BladeSlice;

    struct {
        const char* name;
        TZScriptProperty** slot;
    } scripts[] = {{"OnDetached", &pOnDetachedScript},
                   {"OnDisturbed", &pOnDisturbedScript},
                   {"OnEnable", &pOnEnableScript},
                   {"OnDisable", &pOnDisableScript}};
    // Looked up once by name after the base has finished loading. The scripts belong to the
    // property list, so Deinit just nulls these pointers.
    for (auto& s : scripts) *s.slot = property_cast<TZScriptProperty>(properties.Find(s.name));

    // Copied after loading, so the bodies ignore the same material ID as the collision object: 4
    // unless the data changed it.
    physicsDescriptor.physicsBodies.ignoreMatID = colObjDesc.ignoreMatID;
    if (pPropAttachments) pPropAttachments->LoadDetachedChildScripts(this);
}

void GameEntityDescriptor::Deinit() {
    // The reflected fields are released before the record is deleted, and both before the base is
    // torn down.
    ReflectAll(nullptr, RM_Deinit);
    if (pReflect) {
        pReflect->Deinit();
        delete pReflect;
        pReflect = nullptr;
    }
    TZPropExDescriptor::Deinit();
    physicsDescriptor.Deinit();
    if (pPropAttachments) {
        // The attachments release their own contents first, then the block goes back the way
        // QV_ALLOC memory is freed.
        pPropAttachments->Deinit();
        Reflect_FreeArray(pPropAttachments);
        pPropAttachments = nullptr;
    }
    pOnDetachedScript = pOnDisturbedScript = pOnEnableScript = pOnDisableScript = nullptr;
    if (pVolume == &vol) pVolume = nullptr;
}
