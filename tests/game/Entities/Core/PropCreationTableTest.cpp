/*
 * Finds rows of the prop creation table by name, builds descriptors and props through each row's
 * two function pointers, and checks where a new prop's custom data lies and what it holds. In the
 * first test a descriptor is parsed from a section of the loaded text and then handed to the
 * prop's create function. Lookups sort the one global table in place, so its row order changes for
 * whatever runs later. The last test walks the table directly and depends on no order.
 */
#include "game/Entities/Core/PropCreationTable.h"

#include <cstdlib>
#include <set>
#include <string>

#include "game/Entities/EntityFixture.h"
#include "game/Entities/Core/LitGameProp.h"
#include "gameplay/TZSoundProp.h"
#include "qv/core/QVString.h"

namespace {

int Rows() {
    // The table stores no length; a row with a null pName ends it.
    int n = 0;
    while (gCreationTable[n].pName) n++;
    return n;
}

QVPropCreationTable* Lookup(const char* name) {
    const int n = Rows();
    // Sorted and searched as the scene manager does, without letter case.
    auto cmp = [](const void* a, const void* b) {
        return Str_CompareIgnoreCase(((const QVPropCreationTable*)a)->pName, ((const QVPropCreationTable*)b)->pName);
    };
    // bsearch needs the very order qsort made, so both share cmp. Among rows with equal names,
    // either may come back.
    qsort(gCreationTable, (size_t)n, sizeof(QVPropCreationTable), cmp);
    QVPropCreationTable key = {name, nullptr, nullptr};
    return (QVPropCreationTable*)bsearch(&key, gCreationTable, (size_t)n, sizeof(QVPropCreationTable), cmp);
}

class PropCreationTableTest : public EntityTest {
protected:
    QVPropDescriptor* Describe(QVPropCreationTable* row, const char* section) {
        QVPropDescriptor* d = row->pCreateDescFunc();
        d->pName = section;
        d->Init();
        d->ParseGMSection(&ini, Section(section));
        d->LoadDone();
        descs.push_back(d);
        return d;
    }
    QVProp* Create(QVPropCreationTable* row, QVPropDescriptor* d) {
        QVProp* p = row->pCreatePropFunc(d);
        if (!p) return nullptr;
        // Init runs with the descriptor already attached. A null from the create function returns
        // earlier, so props never holds one.
        p->pDescriptor = d;
        p->Init();
        props.push_back(p);
        return p;
    }
};

// ASSERT_NE leaves only this helper: a null prop is reported without being read, and the calling
// test goes on.
void ExpectCleared(QVProp* p, size_t objectSize, const char* what) {
    ASSERT_NE(p, nullptr) << what;
    // The char cast makes the offset count bytes, so the data must start exactly objectSize bytes
    // after p.
    EXPECT_EQ(p->pUserData, (char*)p + objectSize) << what << ": custom data just past the object";
    const PortalChunkCustomPropData* cd = (const PortalChunkCustomPropData*)p->pUserData;
    EXPECT_EQ(cd->pCell, nullptr) << what;
    EXPECT_EQ(cd->pNextCellProp, nullptr) << what;
    EXPECT_EQ(cd->pPrevCellProp, nullptr) << what;
    EXPECT_EQ(cd->customFlags, 0) << what;
    EXPECT_EQ(cd->cameraAlpha, 1.0f) << what;
}

TEST_F(PropCreationTableTest, CreatedPropsCarryClearedCustomDataInTheirOwnBlock) {
    Load("[Crate]\n*Recorder = R\n[Plain]\n");
    struct Case {
        const char* row;
        const char* section;
        size_t size;
        bool ex;
    } cases[] = {
        {"cls_gameentity", "Crate", sizeof(GameEntity), true},
        {"CLS_LITGAMEPROP", "Crate", sizeof(LitGameProp), true},
        {"CLS_TZPropEx", "Crate", sizeof(TZPropEx), true},
        {"CLS_TZProp", "Plain", sizeof(TZProp), false},
    };
    for (const Case& c : cases) {
        QVPropCreationTable* row = Lookup(c.row);
        ASSERT_NE(row, nullptr) << c.row;
        EXPECT_EQ(Str_CompareIgnoreCase(row->pName, c.row), 0) << c.row;
        QVPropDescriptor* d = Describe(row, c.section);
        if (c.ex) {
            TZPropExDescriptor* x = (TZPropExDescriptor*)d;
            EXPECT_EQ(x->classInstanceSize, c.size + sizeof(PortalChunkCustomPropData)) << c.row;
            EXPECT_GE(x->properties.instanceMemSize, x->classInstanceSize) << c.row << ": components follow";
        }
        ExpectCleared(Create(row, d), c.size, c.row);
    }
    EXPECT_STREQ(Lookup("CLS_GameEntity")->pName, "CLS_GameEntity");
}

TEST_F(PropCreationTableTest, PlainRowsCreateTheirClasses) {
    QVPropCreationTable* row = Lookup("CLS_TZSoundProp");
    ASSERT_NE(row, nullptr);
    QVPropDescriptor* d = row->pCreateDescFunc();
    descs.push_back(d);
    EXPECT_NE(dynamic_cast<TZSoundPropDescriptor*>(d), nullptr);
    // Unlike Create, this runs no Init, so the custom data must already be cleared when the create
    // function returns.
    QVProp* p = row->pCreatePropFunc(d);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(dynamic_cast<TZSoundProp*>(p), nullptr);
    ExpectCleared(p, sizeof(TZSoundProp), "CLS_TZSoundProp");
    EXPECT_EQ(Lookup("CLS_NoSuchClass"), nullptr);
}

TEST_F(PropCreationTableTest, EveryClassNameOfTheLevelDataHasItsRow) {
    std::set<std::string> built;
    for (int i = 0; gCreationTable[i].pName; i++) {
        // The second member of insert's result is false for a name already seen, so a repeat fails
        // here. The count below needs 98 distinct names: 98 + 2 = 100.
        EXPECT_TRUE(built.insert(gCreationTable[i].pName).second) << gCreationTable[i].pName;
        EXPECT_NE(gCreationTable[i].pCreateDescFunc, nullptr);
        EXPECT_NE(gCreationTable[i].pCreatePropFunc, nullptr);
    }
    // The second rows of CLS_Brandglow and CLS_Behemoth, which the first ones shadow, are left out.
    EXPECT_EQ((int)built.size() + 2, 100) << "the table's 100 rows, two names twice";
    EXPECT_EQ(built.count("CLS_TutorialProp"), 1u);
}

}  // namespace
