/*
 * Drives a particle system through its pool, its update and its drawing, and checks the chunk
 * lists, counters and logged vertices that result. Particles live in chunks of twelve that are
 * taken from a module-wide pool and given back, so each fixture starts the module before the
 * system and shuts it down after the system's Deinit. The ParticlePool tests look at the chunk
 * list directly, because its order decides where the next particle goes. The ParticleDraw tests
 * use an identity camera and read back the vertices of the last draw.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "qv/render/MaterialFixture.h"
#include "qv/render/QVPrimitive.h"
#include "qv/scene/QVBaseParticleSystem.h"
#include "qv/scene/QVMessage.h"

namespace {

// A system whose particles die when their scale turns negative; counts updates.
class Sparks : public QVBaseParticleSystem {
public:
    // Goes up only when Update reaches UpdateParticles, so a test can tell a skipped update from
    // one that ran.
    int updates = 0;
    const char* GetName() override { return "Sparks"; }
    // The loop header has no step, because both calls move the cursor on. DestroyParticle returns
    // the particle that now stands at the cursor, which may be one just moved into the hole.
    // Calling GetNextParticle after it would skip that particle.
    void UpdateParticles() override {
        updates++;
        ParticleRec rec;
        for (QVParticle* p = GetFirstParticle(&rec); p;)
            p = p->scale < 0.0f ? DestroyParticle(&rec) : GetNextParticle(&rec);
    }
};

// Packs the bytes in memory order r, g, b, a. Going through memcpy keeps that layout on any byte
// order, though the value of the unsigned differs.
unsigned Rgba(int r, int g, int b, int a) {
    unsigned char bytes[4] = {(unsigned char)r, (unsigned char)g, (unsigned char)b, (unsigned char)a};
    unsigned v;
    memcpy(&v, bytes, 4);
    return v;
}

class ParticlePool : public ::testing::Test {
protected:
    void SetUp() override {
        // 48 particles make four chunks of twelve; the free-chunk counts expected in the tests
        // rest on this.
        QVParticleSystem_InitModule(48);
        desc.Init();
        sys.pDescriptor = &desc;
        sys.Init();
        sys.bLive = true;
    }
    void TearDown() override {
        // Deinit comes first so that the system's chunks are back before the free count is
        // compared with the total, and both are read before the module goes.
        sys.Deinit();
        EXPECT_EQ(QVParticleSystem_GetNumFreeChunks(), gTotalNumChunks) << "a chunk was not given back";
        QVParticleSystem_DeinitModule();
    }
    // Particles numbered by posX.
    void Make(int n) {
        for (int i = 0; i < n; i++) {
            QVParticle* p = sys.CreateParticle();
            ASSERT_NE(p, nullptr);
            // The new particle is already counted, so the first gets 0. Numbering follows the live
            // count across calls: after Make(12), Make(1) yields 12, and after everything is
            // destroyed it starts at 0 again.
            p->posX = (float)sys.numLiveParticles - 1;
        }
    }
    // Live counts in list order, the first chunk first.
    std::vector<int> ChunkCounts() const {
        std::vector<int> out;
        for (QVParticleChunk* c = sys.pFirstChunk; c; c = c->pNext) out.push_back(c->numLiveParticles);
        return out;
    }
    QVBaseParticleSystemDescriptor desc;
    Sparks sys;
};

TEST(ParticlePoolModule, ChunksOfTwelve) {
    // The chunk count rounds up, so 13 particles need two chunks. With 0 there is no chunk, and
    // the array is expected to be in its shared state.
    for (auto [particles, chunks] : {std::pair{2304, 192}, {13, 2}, {12, 1}, {0, 0}}) {
        QVParticleSystem_InitModule(particles);
        EXPECT_EQ(gTotalNumChunks, chunks) << particles;
        EXPECT_EQ(QVParticleSystem_GetNumFreeChunks(), chunks) << particles;
        EXPECT_EQ(gParticleChunks.IsShared(), chunks == 0);
        QVParticleSystem_DeinitModule();
        EXPECT_EQ(gParticleChunks.list, nullptr);
    }
}

TEST_F(ParticlePool, DefaultsOfTheSystemAndItsDescriptor) {
    EXPECT_EQ(desc.updatePriority, -10000);
    EXPECT_EQ(desc.pVolume, &desc.volume);
    EXPECT_EQ(desc.volume.v2.x, -100000.0f);
    EXPECT_TRUE(desc.bPremultiplyAlpha);
    EXPECT_EQ(sys.pLocalToWorld, &sys.localToWorldMatrix);
    EXPECT_EQ(sys.halfWidth, 500.0f);
    EXPECT_EQ(sys.userDataSize, -1);
    QVParticle* p = sys.CreateParticle();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->color, 0xFFFFFFFFu);
    EXPECT_EQ(p->scale, 1.0f);
    QVVector3 linked(1, 2, 3);
    // With a linked position set, a new particle starts there: posY takes the 2 of (1, 2, 3).
    sys.pLinkedPos = &linked;
    p = sys.CreateParticle();
    EXPECT_EQ(p->posY, 2.0f);
}

TEST_F(ParticlePool, TheThirteenthParticleTakesASecondChunkAndFullChunksGoLast) {
    Make(12);
    EXPECT_EQ(sys.numChunks, 1);
    Make(1);
    EXPECT_EQ(sys.numChunks, 2);
    // The new chunk goes in at the front, where free slots are looked for, and the full one stays
    // behind it.
    EXPECT_EQ(ChunkCounts(), (std::vector<int>{1, 12}));
    Make(11);  // the first chunk fills and moves behind the other full one
    EXPECT_EQ(ChunkCounts(), (std::vector<int>{12, 12}));
    Make(1);
    EXPECT_EQ(ChunkCounts(), (std::vector<int>{1, 12, 12}));
    EXPECT_EQ(QVParticleSystem_GetNumFreeChunks(), 1);
    // Every slot of a chunk has a user-data block of its own inside the chunk.
    std::set<void*> blocks;
    for (QVParticleChunk* c = sys.pFirstChunk; c; c = c->pNext)
        for (QVParticle& p : c->particles) {
            // The pointer difference is the particle's index in the chunk; slots from the live
            // count onwards are left out.
            if (&p - c->particles >= c->numLiveParticles) break;
            EXPECT_GE((unsigned char*)p.pUserData, c->userData);
            EXPECT_LT((unsigned char*)p.pUserData, c->userData + sizeof c->userData);
            blocks.insert(p.pUserData);
        }
    // The set keeps each address once, so 25 entries for 1 + 12 + 12 live particles mean that no
    // two share a block.
    EXPECT_EQ(blocks.size(), 25u);
}

TEST_F(ParticlePool, DestroyingMovesTheLastLiveParticleIntoTheHole) {
    Make(5);
    QVBaseParticleSystem::ParticleRec rec;
    // First and two steps on put the cursor at index 2 of five. Both block addresses are noted
    // before the destroy, which exchanges them.
    sys.GetFirstParticle(&rec);
    sys.GetNextParticle(&rec);
    sys.GetNextParticle(&rec);
    void* movedBlock = rec.pChunk->particles[4].pUserData;
    void* holeBlock = rec.pParticle->pUserData;
    QVParticle* next = sys.DestroyParticle(&rec);
    ASSERT_EQ(next, &sys.pFirstChunk->particles[2]);
    EXPECT_EQ(next->posX, 4.0f) << "particle 4 moved into the slot";
    EXPECT_EQ(next->pUserData, movedBlock);
    // Without the trade, slots 2 and 4 would point at the same block, and the next particle made
    // in slot 4 would share its user data with a live one.
    EXPECT_EQ(sys.pFirstChunk->particles[4].pUserData, holeBlock) << "the blocks trade places";
    EXPECT_EQ(sys.numLiveParticles, 4);

    // The last one of a chunk: the cursor goes on to the next chunk.
    sys.DestroyAllParticles();
    Make(13);  // chunks [1, 12]
    sys.GetFirstParticle(&rec);
    // Particles 0 to 11 fill the chunk that is now second, so the walk starts with number 12,
    // alone in the front chunk.
    EXPECT_EQ(rec.pParticle->posX, 12.0f);
    next = sys.DestroyParticle(&rec);  // the chunk's only one: back to the pool
    EXPECT_EQ(sys.numChunks, 1);
    EXPECT_EQ(QVParticleSystem_GetNumFreeChunks(), 3);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->posX, 0.0f);
    // Ten steps from particle 0 reach number 10 and one more reaches 11. Nothing follows it in the
    // chunk and no chunk comes after, so the destroy returns null.
    for (int i = 0; i < 10; i++) sys.GetNextParticle(&rec);
    EXPECT_EQ(rec.pParticle->posX, 10.0f);
    sys.GetNextParticle(&rec);
    EXPECT_EQ(sys.DestroyParticle(&rec), nullptr) << "the last live particle of the last chunk";
    EXPECT_EQ(ChunkCounts(), (std::vector<int>{11}));
}

TEST_F(ParticlePool, UpdateDestroysAndReordersChunksWithFreeSlotsToTheFront) {
    Make(25);  // chunks [1, 12, 12]
    // The pointer stays good across the update, since chunks are relinked and not copied.
    QVParticleChunk* last = sys.pFirstChunk->pNext->pNext;
    last->particles[3].scale = -1.0f;
    sys.Update();
    EXPECT_EQ(sys.updates, 1);
    EXPECT_EQ(sys.pFirstChunk, last);
    // The destroy leaves 11 live in the last chunk. Having a free slot again, it goes ahead of the
    // chunk of 1, while the full chunk stays at the end.
    EXPECT_EQ(ChunkCounts(), (std::vector<int>{11, 1, 12}));
    // Killing every particle gives every chunk back.
    for (QVParticleChunk* c = sys.pFirstChunk; c; c = c->pNext)
        for (int i = 0; i < c->numLiveParticles; i++) c->particles[i].scale = -1.0f;
    sys.Update();
    EXPECT_EQ(sys.numChunks, 0);
    EXPECT_EQ(sys.numLiveParticles, 0);
    EXPECT_EQ(QVParticleSystem_GetNumFreeChunks(), 4);
}

TEST_F(ParticlePool, AnEmptyPoolRefusesAndRaisesTheFlag) {
    bAssertTriggered = false;
    // Uses up all four chunks, so the next request finds neither a free slot nor a free chunk; it
    // must leave the live count alone.
    Make(48);
    EXPECT_EQ(sys.AllocateParticle(), nullptr);
    EXPECT_TRUE(bAssertTriggered);
    EXPECT_EQ(sys.numLiveParticles, 48);
}

TEST_F(ParticlePool, LiveStateMessagesTimeOutAndTemplates) {
    sys.bLive = false;
    EXPECT_EQ(sys.AllocateParticle(), nullptr) << "not live";
    sys.Update();
    EXPECT_EQ(sys.updates, 0);
    QVMessage start{QVMSG_JoinedUpdate, nullptr};
    sys.Message(&start);
    EXPECT_TRUE(sys.bLive);
    Make(14);
    QVMessage stop{QVMSG_LeftUpdate, nullptr};
    // Leaving does more than clear bLive: the two chunks that held the 14 particles return to the
    // pool, making four free again.
    sys.Message(&stop);
    EXPECT_FALSE(sys.bLive);
    EXPECT_EQ(sys.numChunks, 0);
    EXPECT_EQ(QVParticleSystem_GetNumFreeChunks(), 4);

    // Instance flag 0x2 makes a system live at load.
    Sparks loaded;
    loaded.pDescriptor = &desc;
    loaded.Init();
    // The flag has to be set before LoadDone, which acts on it.
    loaded.flags |= 0x2;
    loaded.LoadDone();
    EXPECT_TRUE(loaded.bLive);
    loaded.Deinit();

    // A time-out counts down with the frame time, then disables the prop.
    sys.bLive = true;
    // The first update leaves 0.05 - 0.03 = 0.02 and the second uses that up, yet the prop stays
    // enabled until the third update finds the time gone.
    gUpdateTimeDelta = 0.03f;
    sys.bTimeOutActive = true;
    sys.timeOut = 0.05f;
    sys.Update();
    sys.Update();
    EXPECT_TRUE(sys.IsEnabled());
    EXPECT_TRUE(sys.bTimeOutActive);
    sys.Update();
    EXPECT_FALSE(sys.IsEnabled());
    EXPECT_FALSE(sys.bTimeOutActive);
    EXPECT_EQ(sys.timeOut, 0.0f);
    EXPECT_EQ(sys.updates, 3) << "the default time-out lets the update run";

    // An instance of a template neither updates nor allocates.
    Sparks instance;
    instance.pDescriptor = &desc;
    instance.Init();
    // The instance is live itself, so the refusals below come from pTemplate alone.
    instance.bLive = true;
    instance.pTemplate = &sys;
    EXPECT_EQ(instance.AllocateParticle(), nullptr);
    instance.Update();
    EXPECT_EQ(instance.updates, 0);
    instance.Deinit();
}

// ---- drawing ----

class ParticleDraw : public MaterialFixture {
protected:
    void SetUp() override {
        MaterialFixture::SetUp();
        QVParticleSystem_InitModule(24);
        desc.Init();
        sys.pDescriptor = &desc;
        sys.Init();
        sys.bLive = true;
        // With half sizes of 1, a corner's offset from the particle's centre equals the particle's
        // scale.
        sys.halfWidth = sys.halfHeight = 1.0f;
        QVView_SetCameraMatrix(Matrix::identity);
    }
    void TearDown() override {
        sys.Deinit();
        // The tests that set a material leave it to be destroyed here, after the system that draws
        // with it.
        if (desc.pMaterial) QVMaterial_Destroy(desc.pMaterial);
        QVParticleSystem_DeinitModule();
        MaterialFixture::TearDown();
    }
    QVParticle* At(float x, float y, float z) {
        QVParticle* p = sys.CreateParticle();
        p->posX = x, p->posY = y, p->posZ = z;
        return p;
    }
    // The vertices of the last draw.
    static std::vector<GXHostVertex> Drawn() {
        // Calling back() on an empty log would be undefined, so no draw gives an empty list.
        if (GXHostDraws().size() == 0) return {};
        return GXHostDraws().back().vertices;
    }
    QVBaseParticleSystemDescriptor desc;
    Sparks sys;
};

TEST_F(ParticleDraw, CameraFacingQuadsWithFramesAndRotation) {
    desc.numSubTextures = 4;
    desc.uStep = 0.25f;
    QVParticle* p = At(10, 0, 5);
    p->textureIndex = 5.7f;
    p->scale = 2.0f;
    sys.Draw();
    std::vector<GXHostVertex> v = Drawn();
    ASSERT_EQ(v.size(), 4u);
    // Each row is u, v, x, y. Texture index 5.7 is cut to 5, and 5 & 3 = 1 gives u from 0.25 to
    // 0.5. Scale 2 puts the corners 2 away from the centre (10, 0), so x runs from 8 to 12.
    const float expect[4][4] = {{0.25f, 0, 8, 2}, {0.5f, 0, 12, 2}, {0.5f, 1, 12, -2}, {0.25f, 1, 8, -2}};
    for (int i = 0; i < 4; i++) {
        EXPECT_FLOAT_EQ(v[i].tex[0][0], expect[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].tex[0][1], expect[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].pos[0], expect[i][2]) << i;
        EXPECT_FLOAT_EQ(v[i].pos[1], expect[i][3]) << i;
        EXPECT_FLOAT_EQ(v[i].pos[2], 5.0f) << i;
    }
    // A quarter turn: the first corner (up - right) becomes (-right - up).
    p->rotAngle = 1.5707964f;
    sys.textureIndexOffset = 1.0f;  // frame 6 & 3 = 2
    // The old draw must go, or its vertices would pass for the new ones if nothing were drawn.
    GXHostClearLog();
    sys.Draw();
    v = Drawn();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(v[0].pos[0], 8.0f, 1e-4f);
    EXPECT_NEAR(v[0].pos[1], -2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(v[0].tex[0][0], 0.5f);
}

TEST_F(ParticleDraw, PremultipliedAlpha) {
    QVParticle* p = At(0, 0, 5);
    // Vertex colours go out at the back end's scale: full colour is its byte for 1.0.
    auto draw = [&](float systemAlpha, bool premultiply) {
        p->color = Rgba(255, 255, 255, 255);
        sys.color = QVVector4(1, 1, 1, systemAlpha);
        desc.bPremultiplyAlpha = premultiply;
        GXHostClearLog();
        sys.Draw();
        std::vector<GXHostVertex> v = Drawn();
        // A draw without exactly one quad gives zero colour, which the check on full below
        // catches.
        return v.size() == 4 ? v[0].clr[0] : GXColor{0, 0, 0, 0};
    };
    const float full = draw(1.0f, false).r;
    ASSERT_GT(full, 0.0f);
    struct Case {
        float systemAlpha;
        bool premultiply;
        float rgb;  // of full colour
        int a;      // byte
    } cases[] = {{0.5f, true, 0.5f, 127}, {0.8f, true, 0.8f, 255}, {0.5f, false, 1.0f, 127}};
    for (const Case& c : cases) {
        GXColor got = draw(c.systemAlpha, c.premultiply);
        EXPECT_NEAR(got.r, c.rgb * full, 1.0f) << c.systemAlpha;
        EXPECT_NEAR(got.a, c.a, 1) << c.systemAlpha;
    }
}

TEST_F(ParticleDraw, BlendModeThreeSortsEachChunkBackToFront) {
    // All three share one chunk, in the order 1, 5, 3, so a sorted draw is easy to tell from an
    // unsorted one.
    for (float z : {1.0f, 5.0f, 3.0f}) At(0, 0, z);
    sys.Draw();
    EXPECT_EQ(sys.pFirstChunk->particles[0].posZ, 1.0f) << "no sorting without blend mode 3";
    desc.pMaterial = QVMaterial_Create("Smoke");
    QVMaterial_SetParameter(desc.pMaterial, QVMP_BlendMode, 3);
    GXHostClearLog();
    sys.Draw();
    std::vector<GXHostVertex> v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    // Each quad has four vertices, so 0, 4 and 8 are the first corners of the quads in draw order,
    // the farthest first.
    EXPECT_FLOAT_EQ(v[0].pos[2], 5.0f);
    EXPECT_FLOAT_EQ(v[4].pos[2], 3.0f);
    EXPECT_FLOAT_EQ(v[8].pos[2], 1.0f);
    // Sorting swaps the records in the chunk, so a particle pointer kept from before the draw may
    // now show another particle.
    EXPECT_EQ(sys.pFirstChunk->particles[0].posZ, 5.0f) << "the records move";
}

TEST_F(ParticleDraw, AnInstanceDrawsTheTemplatesParticlesAtItsOwnMatrix) {
    At(1, 0, 5);
    Sparks instance;
    instance.pDescriptor = &desc;
    instance.Init();
    instance.pTemplate = &sys;
    instance.localToWorldMatrix.SetTranslation(QVVector3(100, 0, 0));
    instance.Draw();
    std::vector<GXHostVertex> v = Drawn();
    ASSERT_EQ(v.size(), 4u);
    // The size is the template's too: the instance still has its default half width of 500, which
    // would put the corner at -399.
    EXPECT_FLOAT_EQ(v[0].pos[0], 100.0f);  // 101 - halfWidth
    GXHostClearLog();
    sys.bLive = false;
    instance.Draw();
    EXPECT_TRUE(Drawn().empty()) << "nothing while the template is not live";
    instance.Deinit();
}

}  // namespace
