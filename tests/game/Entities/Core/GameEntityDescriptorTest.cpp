/*
 * Feeds small ini texts through the reading of entity types and checks what ends up in the
 * descriptor, what ends up in its template record, and what stays at a default. One descriptor can
 * read several sections in turn, base first, so later keys add to, remove from or replace what
 * earlier ones left. The last test calls the line reader directly to see its return value and its
 * report of a malformed number.
 */
#include "game/Entities/Core/GameEntityDescriptor.h"

#include "game/Entities/EntityFixture.h"
#include "support/TestIni.h"

namespace {

// Reads the sections base first as an alias chain is read.
GameEntityDescriptor* Chain(GameplayTest* t, QVIni& ini, std::initializer_list<const char*> sections,
                            std::vector<QVPropDescriptor*>& descs) {
    GameEntityDescriptor* d = (GameEntityDescriptor*)TZPropEx_CreateDescriptor<GameEntityDescriptor, GameEntity>();
    d->pName = *(sections.end() - 1);
    // The last section is the most derived one and gives the type its name, so the list must not
    // be empty.
    d->Init();
    // One descriptor reads every section, so the order of the list decides which value wins.
    // LoadDone follows once, after the last section.
    for (const char* s : sections) d->ParseGMSection(&ini, ini.GotoLine(s, nullptr));
    d->LoadDone();
    descs.push_back(d);
    return d;
}

TEST_F(EntityTest, DescriptorDefaultsAndKeys) {
    Load(R"([Plain]
[Base]
gameEntityFlags = "GEFLAG_Mekkan|GEFLAG_ValidAttackTarget"
iBroadcastCategories = MLT_Actors
Radius = 12.5
losOffset = 3
Shape = Sphere
Throwable = 1
GamePropFlags = BladeSlice DisableClothUpdate Other
obstructionType = GOFlags_Box
pSecondaryASTName = extra
targetingFOV = 0.5
[Derived]
gameEntityFlags = "-GEFLAG_Mekkan"
iBroadcastCategories = "+MLT_Explosion"
Shape = Cone
Throwable = 0
)");
    // No key is set here, so each value checked below is a default.
    GameEntityDescriptor* plain = Type("Plain");
    EXPECT_EQ(plain->radius, 100.0f);
    EXPECT_EQ(plain->shadowDropDist, 500.0f);
    EXPECT_EQ(plain->gamePropDescFlags, (unsigned)GPDF_RefPointRadius);
    EXPECT_EQ(plain->colObjDesc.radius, 50.0f);
    EXPECT_EQ(plain->colObjDesc.ignoreMatID, 4u);
    EXPECT_EQ(plain->colObjDesc.floor.ratio, 0.8f);
    EXPECT_EQ(plain->pVolume, &GameEntityDescriptor::vol) << "no bounding volume of its own";
    EXPECT_EQ(plain->Template()->gameEntityFlags, 0);
    EXPECT_EQ(plain->Template()->losOffset, 150.0f);

    GameEntityDescriptor* d = Chain(this, ini, {"Base", "Derived"}, descs);
    // Derived does not mention Radius, so the value read from Base survives the second section.
    EXPECT_EQ(d->radius, 12.5f);
    EXPECT_EQ(d->losOffset, 3.0f);
    EXPECT_EQ(d->Template()->losOffset, 150.0f) << "the descriptor takes the key first";
    EXPECT_EQ(d->Template()->targetingFOV, 0.5f);
    EXPECT_EQ(d->Template()->gameEntityFlags, (int)GEFLAG_ValidAttackTarget) << "the derived minus word removes";
    // The plus word adds to the inherited value: MLT_Actors from Base and MLT_Explosion from
    // Derived give the same 0x110 as both words in a single key.
    EXPECT_EQ(d->Template()->iBroadcastCategories, 0x110);
    EXPECT_EQ(d->type & GEDT_ShapeMask, GEDT_Sphere) << "an unknown shape word changes nothing";
    EXPECT_EQ(d->type & GEDT_DrawGroupMask, 0x8u);
    EXPECT_EQ(d->type & GEDT_Throwable, 0u);
    EXPECT_NE(d->gamePropDescFlags & GPDF_IgnoreVisZone, 0u) << "left by the first Throwable";
    EXPECT_NE(d->gamePropDescFlags & GPDF_BladeSlice, 0u);
    EXPECT_NE(d->gamePropDescFlags & GPDF_DisableClothUpdate, 0u);
    // The BladeSlice word acts in two places, the descriptor's flags and its search mask.
    EXPECT_NE(d->searchMask & GESM_BladeSlice, 0u);
    EXPECT_EQ(d->obstructionType, GOFlags_Box);
    EXPECT_STREQ(d->pSecondaryBadfileName, "extra");
    EXPECT_STREQ(d->Template()->pName, "Derived");
}

TEST_F(EntityTest, AttachmentsAreReadOnceAndBadNumbersAreReported) {
    Load("[T]\nPhysicsPropAttachments\n{\n}\nPhysicsPropAttachments\n{\n}\n");
    GameEntityDescriptor* d = (GameEntityDescriptor*)TZPropEx_CreateDescriptor<GameEntityDescriptor, GameEntity>();
    d->pName = "T";
    d->Init();
    descs.push_back(d);
    std::vector<int> results;
    // Steps over whole entries until the next section header or the end of the text. A braced
    // block belongs to the line before it, which is why two attachments give two results.
    for (QVIniLine* l = ini.GetSubLine(Section("T")); l && !l->GetSectionName(); l = ini.GetNextLine(l))
        results.push_back(d->LoadLine(l));
    // The first block is taken and returns 1. The repeated one is turned down with 0.
    EXPECT_EQ(results, (std::vector<int>{1, 0}));
    testing::internal::CaptureStdout();
    TestIni bad("[T]\nRadius = 3..5\n");
    // The line comes from a second ini but goes to the same descriptor, whose radius is still the
    // default 100.
    d->LoadLine(bad.Lines("T")[0]);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(d->radius, 100.0f) << "a malformed number leaves the default";
    EXPECT_NE(out.find("3..5"), std::string::npos) << out;
    EXPECT_NE(d->pPropAttachments, nullptr);
    d->LoadDone();
}

}  // namespace
