// Physics definitions: the input is a compiled ini whose lines are read as an
// entity type's physics keys ("PhysicsBodies", "PhysicsShape", the switches,
// "PhysicsPropAttachments"); the bodies read are then built in the running
// physics world, as a prop and as a character, on a model with physics
// reference points, stepped twice and removed.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "game/QVPhysics/QVPhysicsDescriptor.h"
#include "game/QVPhysics/QVPhysicsInternal.h"
#include "gameplay/TZProp.h"
#include "qv/core/FrameGlobals.h"
#include "qv/ini/QVIni.h"
#include "qv/render/QVModel.h"

namespace {

// A model with one physics point of each shape.
struct PointModel {
    QVModelTemplate tmpl{};
    QVModelInstance inst{};
    RefPoint points[3]{};
    PointModel() {
        const char* names[3] = {"PX_Sphere", "R_PX_Box", "px_cap"};
        for (int i = 0; i < 3; i++) {
            points[i].pName = names[i];
            points[i].type = (u8)(i + 1);
            points[i].orientation = Matrix::identity;
            points[i].orientation.row[0].w = 10.0f + i;
            points[i].orientation.row[1].w = 5.0f;
            points[i].orientation.row[2].w = 7.0f;
            points[i].position = QVVector4(i * 20.0f, 0, 0, 0);
        }
        strcpy(tmpl.name, "fuzz");
        tmpl.nmbrOfRefPoints = 3;
        tmpl.pRefPoints = points;
        inst.pTemplate = &tmpl;
        inst.flags = (u16)(2 << QVMF_TypeShift);
        inst.world = Matrix::identity;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    void* image = malloc(size);
    memcpy(image, data, size);
    QVIni ini;
    memset(&ini, 0, sizeof ini);
    if (ini.InitFromImage("fuzz", image, (int)size, 0, nullptr) != 1) return 0;

    QVPhysicsActor_Descriptor desc;
    QVPhys_AttachedProps attachments{};
    int budget = 2000;
    for (QVIniLine* l = ini.GetFirstLine(); l && budget-- > 0; l = ini.GetNextLine(l)) {
        if (l->IsField("PhysicsPropAttachments") && attachments.numAttachments == 0)
            attachments.ReadAttachments(l);
        else
            desc.LoadLine(l);
    }
    for (int i = -1; i <= attachments.numAttachments; i++) {
        attachments.GetPropName(i);
        attachments.GetRefPointName(i);
    }
    attachments.Deinit();

    gUpdateTimeDelta = 1.0f / 60.0f;
    QVPhysics_InitModule();
    PointModel model;
    TZPropDescriptor propDesc;
    propDesc.flags = 0x1;
    TZProp prop;
    prop.pDescriptor = &propDesc;
    prop.pModel = &model.inst;
    prop.colInfo.Init(&prop);  // the step switches the prop's registration off while it tests
    QVPhysicsActor_Info info;
    QVVector3 one(1, 1, 1);
    info.Init(&prop, nullptr, one, &desc);
    QVPhysicsActor* a = QVPhysics_CreateCompound(info, &desc.physicsBodies, 0.5f, 0, 0);
    QVPhysicsActor* b = QVPhysics_InitCharacter(&info, &desc.physicsBodies, 0.5f, 0, 0, false);
    QVPhysicsActor* c = QVPhysics_CreateCompoundFromModel(&model.inst, false);
    for (int f = 0; f < 2; f++) {
        QVPhysics_UpdateCollisions();
        QVPhysics_UpdatePositions();
    }
    if (a) QVPhysics_EnableKinematic(a, &prop);
    if (a) QVPhysics_DisableKinematic(a, &prop);
    QVPhysics_Remove(a);
    QVPhysics_Remove(b);
    QVPhysics_Remove(c);
    QVPhysics_DeinitModule();
    prop.pModel = nullptr;
    prop.pDescriptor = nullptr;
    desc.Deinit();
    ini.Deinit();
    return 0;
}
