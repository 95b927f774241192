/*
 * Checks how the game's lights are evaluated, loaded, chosen and handed to the view. The first
 * tests call CalcLight on hand-built lights. The fixture's tests turn text into the manager's
 * static lightFile with Preload, let AddLights make a slot's light set from it, then call
 * SetLights or LightBegin and read the manager's arrays, a hint or the view's light slots. Because
 * the manager's state is static, lights have to be removed before the pools holding them go. The
 * last test brings up the render modules itself and inspects the draws of a specular map.
 */
#include "game/Props/Lights/GameLightManager.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "IniCompiler.h"
#include "game/AI/PathMap.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/LoadLevel/ChunkManager.h"
#include "platform/GXHost.h"
#include "qv/math/Matrix.h"
#include "qv/render/GP.h"
#include "qv/render/OmniLight.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVView.h"
#include "qv/render/Texture.h"
#include "qv/scene/QVProp.h"

namespace {

// The light has to be enabled by hand for the tests to see anything, since CalcLight returns false
// for a disabled one.
GameLight PointLight(QVVector3 pos, float range) {
    GameLight l;
    GameLight_SetDefaults(&l, GLT_Point);
    l.pos = pos;
    l.SetRadius(range);
    l.color = QVVector4(1, 1, 1, 1);
    l.bEnabled = true;
    return l;
}

TEST(GameLightTest, PointLightFallsOffWithTheSquareOfTheDistance) {
    GameLight l = PointLight(QVVector3(0, 0, 0), 10.0f);
    // The start value lies outside the range of a brightness, so a result that was not written
    // would show.
    float b = -1;
    QVVector3 d;
    // Brightness is 1 - distance² / range²: at 5 units of a range of 10 that is 1 - 25 / 100 =
    // 0.75.
    ASSERT_TRUE(l.CalcLight(QVVector3(5, 0, 0), 0.0f, &b, &d));
    EXPECT_FLOAT_EQ(b, 0.75f);
    EXPECT_FLOAT_EQ(d.x, 1.0f) << "from the light towards the point";
    EXPECT_FALSE(l.CalcLight(QVVector3(10, 0, 0), 0.0f, &b, &d)) << "at range: nothing";
    // The minimum is exclusive. The point's brightness is exactly 0.75, so a minimum of 0.75
    // already rejects it.
    EXPECT_FALSE(l.CalcLight(QVVector3(5, 0, 0), 0.75f, &b, &d)) << "not above the minimum";
    // A point on the light has no direction to normalise. The light still counts at full
    // brightness, and callers get a zero vector.
    ASSERT_TRUE(l.CalcLight(QVVector3(0, 0, 0), 0.0f, &b, &d));
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_EQ(d, QVVector3(0, 0, 0)) << "at the light itself: no direction";
    l.bEnabled = false;
    EXPECT_FALSE(l.CalcLight(QVVector3(1, 0, 0), 0.0f, &b, &d));
}

TEST(GameLightTest, SpotLightConeAndEqualHotspotAndFalloff) {
    GameSpotLight s;
    GameLight_SetDefaults(&s, GLT_Spot);
    s.SetRadius(100.0f);
    s.dir = QVVector3(0, 0, 1);
    // The cone limits are tangents, compared with the distance from the axis divided by the
    // distance along it. A point 1 off the axis at depth 10 has 0.1, well inside 0.25.
    s.hotspotTan = 0.25f;
    s.falloffTan = 0.5f;
    s.bEnabled = true;
    float b;
    QVVector3 d;
    ASSERT_TRUE(s.CalcLight(QVVector3(1, 0, 10), 0.0f, &b, &d)) << "inside the hotspot";
    EXPECT_NEAR(b, 1.0f - 101.0f / 10000.0f, 1e-5f) << "the cone term is capped at 1";
    // 3.75 / 10 = 0.375 lies midway between 0.25 and 0.5, so the cone term is (0.5 - 0.375) / (0.5
    // - 0.25) = 0.5. It multiplies the distance falloff.
    ASSERT_TRUE(s.CalcLight(QVVector3(3.75f, 0, 10), 0.0f, &b, &d)) << "half way through the falloff";
    EXPECT_NEAR(b, 0.5f * (1.0f - (10.0f * 10.0f + 3.75f * 3.75f) / 10000.0f), 1e-5f);
    EXPECT_FALSE(s.CalcLight(QVVector3(5, 0, 10), 0.0f, &b, &d)) << "at the falloff angle";
    EXPECT_FALSE(s.CalcLight(QVVector3(0, 0, -10), 0.0f, &b, &d)) << "behind";
    // With equal tangents the ramp between them has no width, so a plain division by it would be
    // by zero. Points inside the cone, here 4.9 / 10 = 0.49, must get a cone term of 1.
    s.hotspotTan = s.falloffTan = 0.5f;
    ASSERT_TRUE(s.CalcLight(QVVector3(4.9f, 0, 10), 0.0f, &b, &d));
    EXPECT_NEAR(b, 1.0f - (100.0f + 4.9f * 4.9f) / 10000.0f, 1e-5f) << "full cone inside";
}

TEST(GameLightTest, DirectionalBeamFadesAfterRangeStartToItsLength) {
    GameDirectionalLight l;
    GameLight_SetDefaults(&l, GLT_Directional);
    // The fourth component carries the beam length and is no part of the direction. The z of 2 is
    // deliberately not unit length, so that LoadDone has something to normalise while it leaves w
    // at 100.
    l.dir = QVVector3(0, 0, 2, 100.0f);  // length 100
    l.pos = QVVector3(0, 0, 0, 10.0f);   // falloff radius 10
    l.innerRadSq = 25.0f;                 // hotspot radius 5
    l.rangeStart = 60.0f;
    // LoadDone has to follow the field assignments, because it normalises dir and limits
    // rangeStart using the values it finds.
    l.LoadDone();
    l.bEnabled = true;
    EXPECT_FLOAT_EQ(l.dir.z, 1.0f);
    EXPECT_FLOAT_EQ(l.dir.w, 100.0f);
    struct Case {
        QVVector3 p;
        bool lit;
        float b;
    } cases[] = {
        {QVVector3(4, 0, 30), true, 1.0f},       // hotspot before the fade
        {QVVector3(0, 0, 60), true, 1.0f},       // where the fade starts
        {QVVector3(0, 0, 80), true, 0.5f},       // half way through the fade
        {QVVector3(0, 0, 100), false, 0.0f},     // the end of the beam
        {QVVector3(0, 0, -1), false, 0.0f},      // beside the start
        {QVVector3(10, 0, 30), false, 0.0f},     // at the falloff radius
    };
    // Along the beam the brightness is 1 up to rangeStart and then falls linearly to 0 at the
    // length: at 80 it is (100 - 80) / (100 - 60) = 0.5. Both the beam's end and the falloff
    // radius are exclusive.
    for (const Case& c : cases) {
        float b = 0;
        QVVector3 d;
        EXPECT_EQ(l.CalcLight(c.p, 0.0f, &b, &d), c.lit) << c.p.x << " " << c.p.z;
        if (c.lit) {
            EXPECT_NEAR(b, c.b, 1e-5f) << c.p.z;
            EXPECT_FLOAT_EQ(d.z, 1.0f);
        }
    }
    // innerRadSq is a square while the falloff radius in pos.w is not, so 100 here equals the
    // radius of 10. The point 9.9 off the axis then gets full brightness instead of the edge of a
    // ramp.
    l.innerRadSq = 100.0f;  // hotspot = falloff: the whole beam is full
    float b;
    QVVector3 d;
    ASSERT_TRUE(l.CalcLight(QVVector3(9.9f, 0, 30), 0.0f, &b, &d));
    EXPECT_FLOAT_EQ(b, 1.0f);
    // A fade cannot start beyond the end of the beam, so a second LoadDone brings 500 down to the
    // length of 100.
    l.rangeStart = 500.0f;
    l.LoadDone();
    EXPECT_FLOAT_EQ(l.rangeStart, 100.0f) << "cut to the beam length";
}

// The light manager over a chunk slot with its own pool and a light file given as text.
class LightManagerTest : public ::testing::Test {
protected:
    // One slot more than the manager has light sets, so that a test can ask for a fifth set and be
    // refused.
    ChunkSlot slots[5];
    void SetUp() override {
        GameLightManager::InitModule();
        for (ChunkSlot& s : slots) {
            s.msgPool.Init();
            s.msgPool.ReserveSpace(64 * 1024);
        }
        // A known sun for the tests that read view slot 3: grey 0.5, shining straight down.
        GameLightManager::directionalColor = QVVector4(0.5f, 0.5f, 0.5f, 1.0f);
        GameLightManager::directionalDir = QVVector3(0, -1, 0);
    }
    void TearDown() override {
        for (ChunkSlot& s : slots) {
            // The sets point at light records made from the slot's pool, so they are dropped
            // before the pool is released.
            GameLightManager::RemoveLights(&s);
            s.msgPool.Deinit();
        }
        GameLightManager::DeinitModule();
    }
    // Opens the text as the file preloaded for the slot, then adds its lights.
    void Add(ChunkSlot* slot, const std::string& text, const char* chunk = nullptr) {
        Preload(text);
        GameLightManager::AddLights(slot, &slot->msgPool, chunk, nullptr);
    }
    // Compiles the text to a binary ini image and opens it in the manager's static lightFile, as a
    // level load would have done beforehand. The flag at the end tells AddLights that the file is
    // already open.
    void Preload(const std::string& text) {
        std::vector<uint8_t> image;
        std::string err;
        ASSERT_TRUE(Ini_Compile(text, "lights", &image, &err)) << err;
        // The image is copied to the heap because the vector ends with this function, while
        // AddLights reads the file after it.
        void* block = malloc(image.size());
        memcpy(block, image.data(), image.size());
        // Clears whatever an earlier file left in the static object before it is opened again in
        // place.
        memset(&GameLightManager::lightFile, 0, sizeof GameLightManager::lightFile);
        ASSERT_EQ(GameLightManager::lightFile.InitFromImage("lights", block, (int)image.size(), 0, nullptr), 1);
        GameLightManager::bLightFilePreloaded = true;
    }
    // Lights in a row along x, starting at 0. With the default spacing and range their boxes stay
    // apart: the first spans -40 to 40, the second 60 to 140.
    static std::string Points(int n, float spacing = 100.0f, float range = 40.0f) {
        std::string s;
        for (int i = 0; i < n; i++)
            s += "PointLight\n{\n pos = " + std::to_string(i * spacing) + " 0 0\n range = " + std::to_string(range) +
                 "\n color = 1 1 1 1\n}\n";
        return s;
    }
    // Finds a set by the slot that owns it, since AddLights does not say which one it took. Null
    // means the slot got no set.
    GameLightChunkData* SetOf(ChunkSlot* slot) {
        for (GameLightChunkData& d : GameLightManager::lights)
            if (d.pChunkSlot == slot) return &d;
        return nullptr;
    }
};

TEST_F(LightManagerTest, LoadsEachKindAndBuildsTheGridFromFivePointLights) {
    Add(&slots[0], Points(4) +
                       "SpotLight\n{\n pos = 0 0 0\n dir = 0 0 5\n range = 50\n hotspot = 0.1\n falloff = 0.2\n}\n"
                       "DirectionalLight\n{\n pos = 0 10 0\n dir = 0 -2 0\n range = 30\n hotspot = 2\n falloff = 4\n"
                       " rangeStart = 99\n}\n");
    GameLightChunkData* set = SetOf(&slots[0]);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->lightCount, 4);
    EXPECT_EQ(set->spotLightCount, 1);
    EXPECT_EQ(set->directionalLightCount, 1);
    EXPECT_EQ(set->pppLights, nullptr) << "4 point lights: no grid";
    EXPECT_FLOAT_EQ(set->vol.v1.x, -40.0f);
    // v2 is the size of the volume, not its far corner. The four point lights reach from 0 - 40 =
    // -40 to 300 + 40 = 340, which is 380 wide.
    EXPECT_FLOAT_EQ(set->vol.v2.x, 380.0f);
    EXPECT_FLOAT_EQ(set->pSpotLights[0].dir.z, 1.0f);
    // The file gives a spot's angles in radians, and loading stores their tangents.
    EXPECT_NEAR(set->pSpotLights[0].hotspotTan, tanf(0.1f), 1e-6f);
    const GameDirectionalLight& dl = set->pDirectionalLights[0];
    EXPECT_FLOAT_EQ(dl.innerRadSq, 4.0f) << "a directional hotspot is a radius";
    EXPECT_FLOAT_EQ(dl.pos.w, 4.0f);
    // The file asks for a fade start of 99, which is past the beam's length of 30 and so is cut to
    // it.
    EXPECT_FLOAT_EQ(dl.rangeStart, 30.0f);
    EXPECT_FLOAT_EQ(dl.dir.y, -1.0f);
    EXPECT_TRUE(dl.bEnabled);
    EXPECT_EQ(GameLightManager::lightFile.pLines, nullptr) << "the file is closed";
    EXPECT_FALSE(GameLightManager::bLightFilePreloaded);

    Add(&slots[1], Points(5));
    set = SetOf(&slots[1]);
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->pppLights, nullptr) << "5 point lights: a grid";
    // Four cells along each axis. The cell pointers are indexed x + 4y + 16z; row 1 and layer 1
    // cover y and z from -20 to 0, which the boxes of all five lights include.
    EXPECT_EQ(set->iCellsX * set->iCellsY * set->iCellsZ, 64);
    // Cells are 120 wide from x = -40: the last column [320, 440] holds the
    // boxes of the lights at 300 and 400.
    GameLight** last = set->pppLights[3 + 4 * 1 + 16 * 1];
    ASSERT_NE(last, nullptr);
    // A cell's list keeps the order of the light records and ends with a null pointer, so a reader
    // needs no count.
    EXPECT_EQ(last[0], &set->pLights[3]);
    EXPECT_EQ(last[1], &set->pLights[4]);
    EXPECT_EQ(last[2], nullptr);
}

TEST_F(LightManagerTest, FarFaceOverflowAndPoolFaults) {
    Add(&slots[0], Points(5));
    GameLightChunkData* set = SetOf(&slots[0]);
    ASSERT_NE(set, nullptr);
    // A position on the far face of the volume takes the last cell.
    QVVector3 farFace(440.0f, 0.0f, 0.0f);
    GameLightHint hint;
    hint.Init();
    // 439 is 39 away from the light at 400, just inside its range of 40, so the search of the last
    // column still finds it with a brightness of about 0.05.
    GameLightManager::SetLights(QVVector3(439.0f, 0.0f, 0.0f), QVVector4(1, 1, 1, 1), nullptr, &hint, false);
    EXPECT_EQ(hint.pLight[0], &set->pLights[4]);
    // At 440 the plain division gives (440 + 40) / 120 = 4, one past the last column 3, so the
    // index has to be limited. The light at 400 is then exactly at its range and gives nothing.
    GameLightManager::SetLights(farFace, QVVector4(1, 1, 1, 1), nullptr, nullptr, false);
    EXPECT_EQ(GameLightManager::pLight[0], nullptr) << "at range: no light, but no fault";

    Add(&slots[1], Points(70, 10.0f, 5.0f));
    set = SetOf(&slots[1]);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->lightCount, 64) << "lights past 64 are ignored";

    // A pool that cannot hold the records: those lights are skipped.
    ChunkSlot small;
    small.msgPool.Init();
    // 100 bytes hold neither the three point records nor the spot record. The slot still gets a
    // set, with both counts at 0.
    small.msgPool.ReserveSpace(100);
    Add(&small, Points(3) + "SpotLight\n{\n range = 10\n}\n");
    set = SetOf(&small);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->lightCount, 0);
    EXPECT_EQ(set->spotLightCount, 0);
    // The local slot is unknown to TearDown, so it is cleaned up here. This also returns its set,
    // which leaves two free for slots 2 and 3.
    GameLightManager::RemoveLights(&small);
    small.msgPool.Deinit();

    // Four sets taken: a fifth chunk's preloaded file is closed.
    Add(&slots[2], Points(1));
    Add(&slots[3], Points(1));
    Preload(Points(1));
    GameLightManager::AddLights(&slots[4], &slots[4].msgPool, nullptr, nullptr);
    EXPECT_EQ(SetOf(&slots[4]), nullptr);
    // A refused chunk must still close the file and clear the flag, or the next AddLights would
    // find the wrong file open.
    EXPECT_EQ(GameLightManager::lightFile.pLines, nullptr);
    EXPECT_FALSE(GameLightManager::bLightFilePreloaded);
}

TEST_F(LightManagerTest, NoLightsLeavesTheFullSunAndTwoWhiteLightsPutItOut) {
    GameLightManager::SetLights(QVVector3(0, 0, 0), QVVector4(1, 1, 1, 1), nullptr, nullptr, false);
    // View slots 0 to 2 carry the chosen lights and slot 3 the sun. Without lights the first three
    // are black.
    for (int i = 0; i < 3; i++) EXPECT_EQ(QVView_GetLightColor(i)->x, 0.0f) << i;
    EXPECT_FLOAT_EQ(QVView_GetLightColor(3)->x, 0.5f);
    EXPECT_FLOAT_EQ(QVView_GetLightDirection(3)->y, -1.0f);
    EXPECT_TRUE(GameLightManager::bResetLights);

    // Two static white lights of brightness 1 (the point sits on both).
    Add(&slots[0], "PointLight\n{\n pos = 0 0 0\n range = 10\n color = 1 1 1 1\n}\n"
                   "PointLight\n{\n pos = 0 0 0\n range = 20\n color = 1 1 1 1\n}\n");
    GameLightManager::SetLights(QVVector3(0, 0, 0), QVVector4(1, 1, 1, 1), nullptr, nullptr, false);
    EXPECT_NE(GameLightManager::pLight[1], nullptr);
    // A chosen light reaches the view as colour x brightness x 0.75, here 1 x 1 x 0.75. Two of
    // them take the sun factor to -0.5, which must be held at 0 to avoid a negative sun.
    EXPECT_FLOAT_EQ(QVView_GetLightColor(0)->x, 0.75f);
    EXPECT_FLOAT_EQ(QVView_GetLightColor(3)->x, 0.0f) << "sun factor 1 - 2 x 0.75 raised to 0";
}

TEST_F(LightManagerTest, SpotAndDirectionalLightsReachOutsideTheVolume) {
    // The single point light makes a volume of -40 to 40 in x, while the beam starts at 1000. The
    // sample at 1050 can be lit only if directional lights are tried without the volume test.
    Add(&slots[0], Points(1) + "DirectionalLight\n{\n pos = 1000 0 0\n dir = 1 0 0\n range = 100\n falloff = 10\n"
                               " color = 1 0 0 1\n}\n");
    GameLightManager::SetLights(QVVector3(1050, 0, 0), QVVector4(1, 1, 1, 1), nullptr, nullptr, false);
    ASSERT_NE(GameLightManager::pLight[0], nullptr);
    EXPECT_EQ(GameLightManager::pLight[0]->type, GLT_Directional);
}

TEST_F(LightManagerTest, HintsIntoARemovedSetAreDroppedAndResampled) {
    Add(&slots[0], Points(1));
    GameLightHint hint;
    hint.Init();
    GameLightManager::SetLights(QVVector3(10, 0, 0), QVVector4(1, 1, 1, 1), nullptr, &hint, false);
    ASSERT_NE(hint.pLight[0], nullptr);
    // A completed search clears bResample, so later calls may reuse the lights kept in the hint.
    EXPECT_FALSE(hint.bResample);
    // Another chunk takes the set after this one is removed.
    GameLightManager::RemoveLights(&slots[0]);
    // A range of 30 instead of 40 makes the new light tell itself apart: at distance 10 it gives 1
    // - 100 / 900, about 0.889, where the removed one gave 0.9375.
    Add(&slots[1], Points(1, 0.0f, 30.0f));
    GameLightChunkData* set = SetOf(&slots[1]);
    GameLightManager::SetLights(QVVector3(10, 0, 0), QVVector4(1, 1, 1, 1), nullptr, &hint, false);
    EXPECT_EQ(hint.pLight[0], &set->pLights[0]) << "searched again and found the new light";
    EXPECT_NEAR(hint.brightness[0], 1.0f - 100.0f / 900.0f, 1e-5f);
}

TEST_F(LightManagerTest, DynamicLightPoolOf32) {
    std::vector<GameLight*> taken;
    for (int i = 0; i < 32; i++) {
        GameLight* l = GameLightManager::AddDynamicLight();
        ASSERT_NE(l, nullptr) << i;
        EXPECT_TRUE(l->bDynamic && l->bEnabled);
        taken.push_back(l);
    }
    EXPECT_EQ(GameLightManager::AddDynamicLight(), nullptr) << "the 33rd";
    GameLightManager::RemoveDynamicLight(taken[5]);
    // The freed entry is the one free entry of the pool, so it has to be the one returned.
    EXPECT_EQ(GameLightManager::AddDynamicLight(), taken[5]) << "freed and taken again";
    GameLightManager::RemoveDynamicLight(taken[7]);
    // Removing a light twice must not free two entries. The next two calls show this: the first
    // gets the light back and the second finds the pool full.
    GameLightManager::RemoveDynamicLight(taken[7]);
    EXPECT_FALSE(taken[7]->bEnabled) << "a light not in use is only disabled";
    EXPECT_EQ(GameLightManager::AddDynamicLight(), taken[7]);
    EXPECT_EQ(GameLightManager::AddDynamicLight(), nullptr);
}

TEST_F(LightManagerTest, HintedDynamicLightIsReevaluatedAndResorted) {
    GameLight* a = GameLightManager::AddDynamicLight();
    a->pos = QVVector3(0, 0, 0);
    a->SetRadius(10.0f);
    GameLight* b = GameLightManager::AddDynamicLight();
    b->pos = QVVector3(4, 0, 0);
    b->SetRadius(10.0f);
    GameLightHint hint;
    hint.Init();
    // At x = 1 the first light gives 1 - 1 / 100 = 0.99 and the second, 3 away, gives 0.91, which
    // sets the order in the hint.
    GameLightManager::SetLights(QVVector3(1, 0, 0), QVVector4(1, 1, 1, 1), nullptr, &hint, false);
    EXPECT_EQ(hint.pLight[0], a);
    EXPECT_EQ(hint.pLight[1], b);
    // At x = 4 the order turns round: b gives 1 and a gives 1 - 16 / 100 = 0.84. The hint's lights
    // therefore need fresh brightness values and a new sort.
    GameLightManager::SetLights(QVVector3(4, 0, 0), QVVector4(1, 1, 1, 1), nullptr, &hint, false);
    EXPECT_EQ(GameLightManager::pLight[0], b) << "brighter now: sorted first";
    EXPECT_FLOAT_EQ(GameLightManager::brightness[0], 1.0f);
    // Dynamic lights can move between two calls with the same hint. From 96 units away b no longer
    // reaches the sample, so a moves up and the second entry becomes null.
    b->pos = QVVector3(100, 0, 0);
    GameLightManager::SetLights(QVVector3(4, 0, 0), QVVector4(1, 1, 1, 1), nullptr, &hint, false);
    EXPECT_EQ(hint.pLight[0], a) << "out of reach: dropped";
    EXPECT_EQ(hint.pLight[1], nullptr);
}

// A prop whose type is prelit (flag 0x40, the default of every type until its
// section says "Lit = 1") gets only the level's sun and ambient, however near
// the chunk's lights are; without the flag it gets the lights reaching its
// centre, and LightEnd gives the next draw the sun back.
TEST_F(LightManagerTest, APrelitPropGetsOnlyTheSunAndAmbient) {
    Add(&slots[0], "PointLight\n{\n pos = 0 10 0\n range = 100\n color = 1 0.5 0.25 1\n}\n");
    GameLightManager::ambientColor = QVVector4(0.25f, 0.25f, 0.25f, 1.0f);
    QVProp prop;
    prop.pModel = nullptr;
    prop.flags = 0x40;
    GameLightHint hint;
    hint.Init();
    GameLightManager::bResetLights = true;
    GameLightManager::LightBegin(&prop, QVVector3(0, 0, 0), nullptr, &hint, false);
    for (int i = 0; i < 3; i++) EXPECT_EQ(QVView_GetLightColor(i)->x, 0.0f) << i;
    EXPECT_FLOAT_EQ(QVView_GetLightColor(3)->x, 0.5f) << "the sun";
    EXPECT_FLOAT_EQ(QVView_GetAmbientColor()->x, 0.25f);
    EXPECT_EQ(hint.pLight[0], nullptr) << "no light chosen";
    GameLightManager::LightEnd();

    prop.flags = 0;
    GameLightManager::LightBegin(&prop, QVVector3(0, 0, 0), nullptr, &hint, false);
    ASSERT_NE(hint.pLight[0], nullptr);
    // The light is 10 above the centre with a range of 100, so its brightness is 1 - 100 / 10000 =
    // 0.99.
    EXPECT_FLOAT_EQ(QVView_GetLightColor(0)->x, 0.75f * 0.99f) << "colour x brightness x 0.75";
    EXPECT_FLOAT_EQ(QVView_GetLightDirection(0)->y, -1.0f) << "from the light towards the centre";
    // The level's ambient of 0.25 set above does not reach a prop that takes the chunk's lights.
    EXPECT_FLOAT_EQ(QVView_GetAmbientColor()->x, 0.0f);
    GameLightManager::LightEnd();
    EXPECT_EQ(QVView_GetLightColor(0)->x, 0.0f);
    EXPECT_FLOAT_EQ(QVView_GetLightColor(3)->x, 0.5f);
}

// Two chunks light the same spot; a cell whose vis zone names one of them is
// lit by that chunk's lights alone, a cell without a chunk by both.
TEST_F(LightManagerTest, ACellNamingItsChunkIsLitByThatChunksSetOnly) {
    // The second name differs in case from the "t1_b" its lights are added under, so the match
    // between a cell's chunk and a light set must ignore case.
    char firstName[] = "t1_a", secondName[] = "T1_B";
    ChunkInfo first{}, second{};
    first.pName = firstName;
    second.pName = secondName;
    Add(&slots[0], "PointLight\n{\n pos = 0 0 0\n range = 100\n color = 1 0 0 1\n}\n", "t1_a");
    Add(&slots[1], "PointLight\n{\n pos = 0 0 0\n range = 50\n color = 0 1 0 1\n}\n", "t1_b");
    ViZoneData zone{};
    Cell cell{};
    cell.pViZone = &zone;
    // Both lights reach this point, with 0.99 for the first and 1 - 100 / 2500 = 0.96 for the
    // second. The first case expects the weaker one alone, so brightness cannot explain the
    // choice.
    const QVVector3 at(10, 0, 0);
    struct Case {
        const ChunkInfo* chunk;
        const GameLight* only;  // null: both lights
    } const cases[] = {
        {&second, &SetOf(&slots[1])->pLights[0]},
        {&first, &SetOf(&slots[0])->pLights[0]},
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        zone.pChunkInfo = const_cast<ChunkInfo*>(c.chunk);
        GameLightManager::SetLights(at, QVVector4(1, 1, 1, 1), &cell, nullptr, false);
        if (c.only) {
            EXPECT_EQ(GameLightManager::pLight[0], c.only);
            EXPECT_EQ(GameLightManager::pLight[1], nullptr);
        } else {
            EXPECT_NE(GameLightManager::pLight[1], nullptr) << "no chunk named: every set is searched";
        }
    }
}

// The specular map's blob of a point light falls where the light's unit
// direction puts it: a light 50 units off, 40 of them behind the object
// (k = -0.8), sits 32 x 1.8 from the map centre, with its rims drawn.
TEST(GameLightMaps, APointLightsSpecularBlobLiesOnTheMap) {
    // The modules are started in this order and the light manager last; the end of the test takes
    // them down in reverse.
    GPInit(nullptr);
    GXHostReset();
    QVView_InitModule();
    Texture::InitModule();
    QVMaterial_InitModule();
    OmniLight_InitModule();
    // Keeps the earlier suspend state so that it can be put back after the test.
    const bool omnisSuspended = OmniLight_SuspendAll(false);
    GameLightManager::InitModule();
    QVView_SetCameraMatrix(Matrix::identity);
    // Black view lights add nothing to the map, which leaves the omni light as its one source.
    for (int i = 0; i < 4; i++) QVView_SetLightColor(i, QVVector4(0, 0, 0, 0));
    OmniLight* omni = OmniLight_Create();
    ASSERT_NE(omni, nullptr);
    // Relative to the object at z = 100 the light is at (0, 30, 40): 50 units away, with unit
    // direction (0, 0.6, 0.8), and within the radius of 100.
    omni->position = QVVector3(0, 30, 140);
    omni->color = QVVector4(1, 1, 1, 1);
    omni->SetRadius(100.0f);
    omni->Enable(true);
    GXHostClearLog();
    GameLightManager::GenerateSpecMap(QVVector3(0, 0, 100));
    // The draws are copied because GXHostReset below clears the host's log before they are
    // checked.
    std::vector<GXHostDraw> draws(GXHostDraws().begin(), GXHostDraws().end());
    OmniLight_Destroy(omni);
    OmniLight_SuspendAll(omnisSuspended);
    GameLightManager::DeinitModule();
    OmniLight_DeinitModule();
    QVMaterial_DeinitModule();
    QVView_InitModule();
    GXHostReset();
    // The map's own draws: the two rim runs, then the blob's square.
    ASSERT_GE(draws.size(), 3u);
    EXPECT_EQ(draws[0].vertices.size(), 34u) << "the outer rim";
    EXPECT_EQ(draws[1].vertices.size(), 34u) << "the inner rim";
    const GXHostDraw& blob = draws[2];
    ASSERT_EQ(blob.vertices.size(), 4u);
    // The mean of the square's four corners is the centre of the blob.
    float x = 0.0f, y = 0.0f;
    for (const GXHostVertex& v : blob.vertices) {
        x += v.pos[0] / 4.0f;
        y += v.pos[1] / 4.0f;
    }
    // 32 x 1.8 = 57.6. The length is compared rather than y, so the check does not depend on which
    // way the map's vertical points.
    EXPECT_NEAR(std::sqrt(x * x + y * y), 57.6f, 0.1f);
    EXPECT_NEAR(x, 0.0f, 0.1f) << "straight above the object: the blob moves along the map's vertical";
}

}  // namespace
