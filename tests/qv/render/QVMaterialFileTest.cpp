// Materials as loaded: sharing, parameters, the material-ID table, damaged
// ".min" files and the per-frame texture updaters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "MatIdTool.h"
#include "MaterialFixture.h"
#include "qv/render/MatIdFormat.h"
#include "qv/render/MinFormat.h"
#include "qv/render/QVMat_QV2_Standard.h"

namespace {

// Checks how materials come out of ".min" files and how the material-ID table, the parameters and
// the texture updaters behave afterwards. A test that needs files builds them in memory, mounts
// them as an archive, creates a material or loads the table, and reads the result from the object,
// the look-up functions or captured standard output. The ID table, the updater list and the frame
// time are globals, so order matters: the archive is mounted before the load, and tests that mount
// one per case take it off again before the next.
class MaterialFile : public MaterialFixture {};

// Walks the global updater list and adds 0 or 1 for each node, so updaters of other materials stay
// out of the count.
int UpdatersOf(QVMaterial* m) {
    int n = 0;
    for (QVMaterialUpdater* u = pMaterialUpdaters; u; u = u->next) n += u->material == m;
    return n;
}

TEST_F(MaterialFile, SharedByNameAndParametersReadBack) {
    QVMaterial* a = QVMaterial_Create("Stone");
    ASSERT_NE(a, nullptr);
    // The name is matched without regard to case, so this returns the first object with one more
    // reference instead of a second copy. Both holders then have to release it.
    QVMaterial* b = QVMaterial_Create("STONE");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->referenceCount, 2);

    QVMaterial_SetParameter(a, QVMP_BlendMode, 1234);
    EXPECT_EQ(QVMaterial_GetParameter(a, QVMP_BlendMode), 1234);
    // The stored byte 200 reads as a signed char: 200 - 256 = -56. Values up to 127 come back as
    // they were set.
    QVMaterial_SetParameter(a, QVMP_ClampV, 200);  // a byte field: read back sign-extended
    EXPECT_EQ(QVMaterial_GetParameter(a, QVMP_ClampV), -56);
    QVMaterial_SetParameter(a, QVMP_ZGreater, 1);
    EXPECT_EQ(QVMaterial_GetParameter(a, QVMP_ZGreater), 1);
    QVMaterial_SetParameter(a, (QVMaterialParameter)8, 5);  // ignored
    EXPECT_EQ(QVMaterial_GetParameter(a, (QVMaterialParameter)8), -1);
    EXPECT_EQ(QVMaterial_GetParameter(a, (QVMaterialParameter)-1), -1);
    EXPECT_EQ(QVMaterial_GetParameter(nullptr, QVMP_CullMode), -1);

    // This overload takes the address of the pointer: it drops one of the two references and
    // clears the caller's copy, while the material stays findable for the other holder. The call
    // by value below drops the last reference and leaves its pointer dangling, so only the name is
    // looked up after it.
    QVMaterial_Destroy(&b);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(QVMaterialInternal_Find("stone"), a);
    QVMaterial_Destroy(a);
    EXPECT_EQ(QVMaterialInternal_Find("stone"), nullptr);
}

// Builds one table record, zero-filled so that a shorter name is ended by the bytes after it. At
// most 64 bytes of name are copied: 63 characters leave one zero at the end of the field, while 64
// would leave none.
std::vector<uint8_t> IdRecord(const std::string& name, uint8_t bit) {
    std::vector<uint8_t> r(MATID_RECORD_SIZE, 0);
    memcpy(r.data(), name.data(), std::min<size_t>(name.size(), MATID_NAME_SIZE));
    r[MATID_BIT_OFFSET] = bit;
    return r;
}

TEST_F(MaterialFile, MaterialIdMasks) {
    EXPECT_EQ(QVMaterial_GetMaterialIDMask("Metal"), 0u) << "no table";
    std::vector<uint8_t> table;
    // The set covers both ends of the mask, bit 31 and bit 0, a name whose bit must not come
    // through (NONE), a second spelling of a name already present, and the longest name that still
    // fits with its end.
    for (auto r : {IdRecord("Metal", 31), IdRecord("Wood", 3), IdRecord("NONE", 1), IdRecord("wood", 5),
                   IdRecord(std::string(63, 'L'), 7), IdRecord("Water", 0)})
        table.insert(table.end(), r.begin(), r.end());
    table[MATID_RECORD_SIZE + 10] = 'x';  // bytes after a name's end are not read
    RkvInputFile f;
    f.name = MATID_FILE_NAME;
    f.data = table;
    Mount({f});
    testing::internal::CaptureStdout();
    QVMaterial_InitMaterialIDs();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a good table loads without a word";
    const struct {
        const char* name;
        unsigned mask;
    } cases[] = {
        {"Metal", 0x80000000u}, {"METAL", 0x80000000u}, {"Wood", 8u},  // the first match in file order
        {"NONE", 0u},           {"none", 0u},           {"Water", 1u}, {"Stone", 0u}, {"", 0u}, {nullptr, 0u},
    };
    for (const auto& c : cases) EXPECT_EQ(QVMaterial_GetMaterialIDMask(c.name), c.mask) << (c.name ? c.name : "null");
    EXPECT_EQ(QVMaterial_GetMaterialIDMask(std::string(63, 'l').c_str()), 0x80u) << "the longest name";
    EXPECT_EQ(QVMaterial_GetMaterialIDMask(std::string(64, 'L').c_str()), 0u);
    QVMaterial_DeinitMaterialIDs();
    EXPECT_EQ(QVMaterial_GetMaterialIDMask("Metal"), 0u);
}

// One good table and the ways it can be damaged: each damaged copy is refused
// whole with a message naming the file and the fault, and the game goes on as
// with no table, every name giving no bits; a good table loaded afterwards
// works again.
TEST_F(MaterialFile, DamagedMaterialIdTablesAreRefused) {
    // Three records of 65 bytes make 195, from which the sizes in the messages follow: 195 + 30 =
    // 225 leaves 30 over after three records, and 195 - 1 = 194 leaves 64 over after two.
    std::vector<uint8_t> good;
    for (auto r : {IdRecord("Metal", 10), IdRecord("Wood", 5), IdRecord("Water", 2)})
        good.insert(good.end(), r.begin(), r.end());
    const size_t second = MATID_RECORD_SIZE;
    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* message;
    } cases[] = {
        {"empty", [](std::vector<uint8_t>& f) { f.clear(); }, "it holds no records"},
        {"shorter than a record", [](std::vector<uint8_t>& f) { f.resize(40); },
         "40 bytes are not whole 65-byte records: it ends in a partial record of 40 bytes"},
        {"a partial record at the end", [](std::vector<uint8_t>& f) { f.resize(f.size() + 30, 'x'); },
         "225 bytes are not whole 65-byte records: it ends in a partial record of 30 bytes"},
        {"truncated by a byte", [](std::vector<uint8_t>& f) { f.pop_back(); },
         "194 bytes are not whole 65-byte records: it ends in a partial record of 64 bytes"},
        {"a name without its end", [&](std::vector<uint8_t>& f) { memset(&f[second], 'A', MATID_NAME_SIZE); },
         "record 2: its name has no end inside 64 bytes"},
        {"a record of zeros", [&](std::vector<uint8_t>& f) { memset(&f[second], 0, MATID_RECORD_SIZE); },
         "record 2 has no name"},
    };
    RkvInputFile goodFile;
    goodFile.name = MATID_FILE_NAME;
    goodFile.data = good;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RkvInputFile f = goodFile;
        c.damage(f.data);
        Mount({f});
        testing::internal::CaptureStdout();
        QVMaterial_InitMaterialIDs();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, std::string("Material IDs: \"[_lastupdate_].tmp\" refused: ") + c.message +
                           "; no material IDs\n");
        for (const char* name : {"Metal", "Wood", "Water", "A", ""}) EXPECT_EQ(QVMaterial_GetMaterialIDMask(name), 0u);
        // The tool's dump refuses it alike.
        std::string text, error;
        EXPECT_FALSE(MatId_Dump(f.data, "t.tmp", &text, &error));
        EXPECT_EQ(error, std::string("t.tmp: ") + c.message);
        QVArchive_DeregisterArchive("Data_WI.rkv");

        Mount({goodFile});
        // A refused load needs no deinit before the next try: this init follows it directly and
        // gives "wood" bit 5, mask 32.
        QVMaterial_InitMaterialIDs();
        EXPECT_EQ(QVMaterial_GetMaterialIDMask("wood"), 1u << 5);
        QVMaterial_DeinitMaterialIDs();
        QVArchive_DeregisterArchive("Data_WI.rkv");
    }
}

// A record whose bit does not fit the 32-bit mask gives no mask, with a
// message naming it; the table stays and every other record keeps its mask.
// The tool's dump shows the record as it is.
TEST_F(MaterialFile, ABitPastTheMaskLosesOnlyItsRecord) {
    const struct {
        unsigned char bit;
        const char* message;
    } cases[] = {
        {32, "record 2 (\"Wood\"): bit 32 is past 31"},
        {40, "record 2 (\"Wood\"): bit 40 is past 31"},
        {69, "record 2 (\"Wood\"): bit 69 is past 31"},  // would wrap to 5 if taken modulo 64
        {255, "record 2 (\"Wood\"): bit 255 is past 31"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<uint8_t> table;
        // The last record repeats the name with a good bit. A loader that dropped the bad record
        // would find this one and give 1 << 5 = 32 instead of 0, as would one that cut 69 down to
        // 5.
        for (auto r : {IdRecord("Metal", 10), IdRecord("Wood", c.bit), IdRecord("Water", 2), IdRecord("wood", 5)})
            table.insert(table.end(), r.begin(), r.end());
        RkvInputFile f;
        f.name = MATID_FILE_NAME;
        f.data = table;
        Mount({f});
        testing::internal::CaptureStdout();
        QVMaterial_InitMaterialIDs();
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string("Material IDs: \"[_lastupdate_].tmp\": ") + c.message + "; it gives no mask\n");
        EXPECT_EQ(QVMaterial_GetMaterialIDMask("Metal"), 1u << 10);
        EXPECT_EQ(QVMaterial_GetMaterialIDMask("Water"), 1u << 2);
        EXPECT_EQ(QVMaterial_GetMaterialIDMask("WOOD"), 0u) << "the first record of the name still wins";
        QVMaterial_DeinitMaterialIDs();
        QVArchive_DeregisterArchive("Data_WI.rkv");
        std::string text, error;
        ASSERT_TRUE(MatId_Dump(table, "t.tmp", &text, &error)) << error;
        EXPECT_EQ(text, "Metal 10\nWood " + std::to_string(c.bit) + "\nWater 2\nwood 5\n");
    }
}

// One good file and the ways it can be damaged: each damaged copy is refused
// with a message naming it, and its material keeps every default.
TEST_F(MaterialFile, DamagedFilesAreRefusedAndLeaveTheDefaults) {
    const std::string good = "color = 1 0 0 0.5\nblendMode = 3\nalias = Brick\ncullMode = 2\n";
    const size_t rec = MIN_RECORD_OFFSET(MIN_PLATFORM_RECORD);
    // Makes a damage function that overwrites one string field of the platform record with 'A',
    // leaving no zero inside it. The inner lambda copies the offset because it runs after this
    // call's parameter is gone.
    auto unterminated = [&](unsigned offset) {
        return [=](std::vector<uint8_t>& f) { memset(&f[rec + offset], 'A', MIN_STRING_SIZE); };
    };
    const struct {
        const char* what;
        std::string text;  // the file before damage
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"empty", good, [](std::vector<uint8_t>& f) { f.clear(); }},
        {"header only", good, [](std::vector<uint8_t>& f) { f.resize(MIN_HEADER_SIZE); }},
        {"five records", good, [](std::vector<uint8_t>& f) { f.resize(MIN_RECORD_OFFSET(5)); }},
        {"truncated by a byte", good, [](std::vector<uint8_t>& f) { f.pop_back(); }},
        {"unterminated name", good, unterminated(0)},
        {"unterminated type", good, unterminated(32)},
        {"unterminated alias", good, unterminated(96)},
        {"unterminated overlay", good, unterminated(128)},
        {"unterminated sub-effect", good, unterminated(224)},
        {"its own overlay", good + "overlay = CASE\n", nullptr},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::string name = "Bad" + std::to_string(i);
        std::string text = c.text;
        // The overlay must name the very file it stands in, and that name is only made up in this
        // loop: for the last case, index 9, CASE becomes Bad9.
        if (size_t at = text.find("CASE"); at != std::string::npos) text.replace(at, 4, name);
        RkvInputFile f = Min(name, text);
        if (c.damage) c.damage(f.data);
        Mount({f, Min("Good", good)});

        testing::internal::CaptureStdout();
        QVMaterial* m = QVMaterial_Create(name.c_str());
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_NE(m, nullptr);
        EXPECT_NE(out.find("\"" + name + ".min\""), std::string::npos) << out;
        MatInfo defaults;
        // The expected values come from the initialiser itself, so the test holds no copy of the
        // defaults. The name matters because the default alias is the material's own name.
        QVMatInfo_Init(&defaults, name.c_str());
        const MatInfo* p = m->pParams;
        EXPECT_EQ(memcmp(p->color, defaults.color, sizeof p->color), 0);
        EXPECT_EQ(p->blendMode, defaults.blendMode);
        EXPECT_EQ(p->cullMode, defaults.cullMode);
        EXPECT_STREQ(p->alias, name.c_str());
        EXPECT_STREQ(p->overlay, "");
        EXPECT_EQ(p->parameterFlags, 0ull);
        EXPECT_EQ(QVMat_QV2_GetOverlay(m), nullptr);
        QVMaterial_Destroy(m);

        // The undamaged file beside it still loads.
        testing::internal::CaptureStdout();
        QVMaterial* g = QVMaterial_Create("Good");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->pParams->color[1], 0.0f);
        EXPECT_EQ(g->pParams->blendMode, 3);
        EXPECT_STREQ(g->pParams->alias, "Brick");
        QVMaterial_Destroy(g);
        QVArchive_DeregisterArchive("Data_WI.rkv");
    }
}

// ---- updaters ----------------------------------------------------------------
float U(QVMaterial* m) { return m->pParams->textureMatrix[12]; }

TEST_F(MaterialFile, ScrollWrapsThenHoldsForItsPause) {
    // The file asks for half a texture a second and a pause of two seconds. Both signs run because
    // the wrap has to work at +1 and at -1.
    for (float speed : {0.5f, -0.5f}) {
        SCOPED_TRACE(speed);
        const std::string name = speed > 0 ? "Fwd" : "Back";
        Mount({Min(name, "scroll = " + std::to_string(speed) + " 0 2 0\nrotate = 0 0 90\n")});
        QVMaterial* m = QVMaterial_Create(name.c_str());
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(UpdatersOf(m), 1) << "scroll and rotate: only the scroll runs";
        EXPECT_EQ(pMaterialUpdaters->function, Updater_Scroll);
        gUpdateTimeDelta = 0.1f;
        std::vector<float> u;
        // Sixty frames of 0.1 s are six seconds: about two moving, two held, and the rest to see
        // the movement start again.
        for (int f = 0; f < 60; f++) {
            QVMaterialInternal_Update();
            u.push_back(U(m));
            EXPECT_EQ(m->pParams->textureMatrix[13], 0.0f);
            EXPECT_EQ(m->pParams->textureMatrix[0], 1.0f);
        }
        // Two seconds of movement at 0.05 a frame, then the wrap.
        EXPECT_NEAR(u[9], speed, 1e-4);
        // Finds the first frame whose offset is smaller in size than the one before, which is the
        // wrap for either sign. At 0.05 a frame, 1.0 is reached on frame 20, or on frame 21 if the
        // rounded sum falls just short.
        size_t wrap = 1;
        while (wrap < u.size() && std::fabs(u[wrap]) >= std::fabs(u[wrap - 1])) wrap++;
        ASSERT_GE(wrap + 1, 20u);
        ASSERT_LE(wrap + 1, 21u);
        EXPECT_NEAR(u[wrap], 0.0f, 1e-4);
        for (float v : u) EXPECT_TRUE(speed > 0 ? (v >= 0.0f && v < 1.0f) : (v <= 0.0f && v > -1.0f)) << v;
        // Two seconds still, then on again.
        size_t held = 0;
        while (wrap + held + 1 < u.size() && u[wrap + held + 1] == u[wrap]) held++;
        // Two seconds are 20 frames of 0.1, with one more allowed for rounding. The equality above
        // is exact because a held offset must not change at all.
        EXPECT_GE(held, 20u);
        EXPECT_LE(held, 21u);
        // Movement resumes from zero by one ordinary step, 0.05, without catching up on the time
        // spent waiting.
        EXPECT_NEAR(u[wrap + held + 1], speed * 0.1f, 1e-4);
        QVMaterial_Destroy(m);
        EXPECT_EQ(pMaterialUpdaters, nullptr) << "the updater goes with its material";
        QVArchive_DeregisterArchive("Data_WI.rkv");
    }
}

TEST_F(MaterialFile, FlipBookStepsAndWrapsAboveNinetyNineHundredths) {
    Mount({Min("Flip", "animate = 0.25 0 0.1\n"), Min("Still", "sinScroll = 0.5 0 0 0\n")});
    QVMaterial* still = QVMaterial_Create("Still");
    EXPECT_EQ(UpdatersOf(still), 0) << "an amplitude without a frequency does not move";
    QVMaterial* m = QVMaterial_Create("Flip");
    ASSERT_EQ(UpdatersOf(m), 1);
    gUpdateTimeDelta = 0.1f;
    // The frame time equals the file's interval of 0.1 s, so an update makes one step of 0.25,
    // except that the first still shows 0. After 0.75 the next sum is 1.0, above 0.99, so the
    // offset returns to 0.
    const float expected[] = {0.0f, 0.25f, 0.5f, 0.75f, 0.0f, 0.25f};
    for (float e : expected) {
        QVMaterialInternal_Update();
        EXPECT_FLOAT_EQ(U(m), e);
    }
    QVMaterial_Destroy(m);
    QVMaterial_Destroy(still);
}

TEST_F(MaterialFile, ColourPulseFollowsTheSine) {
    Mount({Min("Pulse", "colorPulse = 0 0 0 1 1 1 1 1 1\n")});
    QVMaterial* m = QVMaterial_Create("Pulse");
    ASSERT_EQ(UpdatersOf(m), 1);
    // The pulse runs between black and white once a second, so the grey is 0.5 + 0.5 * sin(2 * pi
    // * phase). The time steps add up: phase 0 gives 0.5, 0.25 gives 1, 0.75 gives 0, and the full
    // turn brings 0.5 back.
    const struct {
        float dt, grey;
    } steps[] = {{0.0f, 0.5f}, {0.25f, 1.0f}, {0.5f, 0.0f}, {0.25f, 0.5f}};  // phases 0, 0.25, 0.75, 0
    for (const auto& s : steps) {
        gUpdateTimeDelta = s.dt;
        QVMaterialInternal_Update();
        for (int c = 0; c < 3; c++) EXPECT_NEAR(m->pParams->color[c], s.grey, 2e-3) << s.dt;
        EXPECT_FLOAT_EQ(m->pParams->color[3], 1.0f);
    }
    QVMaterial_Destroy(m);
}

}  // namespace
