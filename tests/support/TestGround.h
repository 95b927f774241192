#pragma once
// A disc whose one collision model is a coloured ground (a 200 by 200 floor at
// y = -10, centred on the origin, vertex colour kGroundColour), loaded by a
// started collision module as a level chunk's ground. Header-only.
#include "qv/DiscFixture.h"
#include "qv/collision/CollisionFixture.h"
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "support/TestCollisionManagers.h"

inline const QVVector4 kGroundColour(0.25f, 0.5f, 0.75f, 1.0f);

class GroundDiscFixture : public DiscFixture {
protected:
    QVCollisionManager ground;
    unsigned int groundMaterialFlags = 0;  // material bits of the ground (set before SetUp)

    void SetUp() override {
        DiscFixture::SetUp();
        RkvInputFile f;
        f.name = "Ground_all.cgr";
        f.data = BuildCgr("v -100 -10 -100 0.25 0.5 0.75\nv 100 -10 -100 0.25 0.5 0.75\n"
                          "v 100 -10 100 0.25 0.5 0.75\nv -100 -10 100 0.25 0.5 0.75\nf 1 3 2\nf 1 4 3\n");
        if (groundMaterialFlags) f.data = WithMaterialFlags(f.data, groundMaterialFlags);
        WriteArchive("Data_WI.rkv", {f});
        ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
        QVCollision_Init();
        const char* names[] = {"Ground"};
        ground.Init(names, -1, nullptr, 1);
        QVCollision_AddManager(&ground);
    }
    void TearDown() override {
        TestCollisionManagers_Stop(ground);
        QVArchive_DeregisterArchive("Data_WI.rkv");
        DiscFixture::TearDown();
    }
};
