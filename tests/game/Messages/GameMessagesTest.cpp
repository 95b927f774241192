/*
 * Checks how message names resolve to ids and what the message constructors fill in. The name
 * lookups are free functions that depend on a live GameMessageStrings object, which the fixture
 * holds as a member; without one, nothing resolves. The message tests build their objects directly
 * and need no table. One of them also follows a damage velocity as it is reflected off a cylinder.
 */
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Messages/GameMessages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "qv/collision/QVCollisionTypes.h"

namespace {

class GameMessagesTest : public ::testing::Test {
protected:
    // Lives only as long as its test, which the test without the module relies on.
    GameMessageStrings strings;
};

TEST_F(GameMessagesTest, NamesResolveIgnoringCase) {
    struct Case {
        const char* name;
        int id;
    } cases[] = {{"enable", 1},      {"ENABLE", 1},        {"Enable", 1},   {"FunctionOn", 179},
                 {"functionoff", 178}, {"LockOpen", 71},   {"ObjectiveIndicatorOff", 187},
                 {"Damage", 0},      {"Max", 0},           {"", 0},         {"Enabl", 0}};
    // An id of 0 means not found. "Damage" and "Max" have message ids in the code but no name in
    // the table, and the shortened "Enabl" shows that a partial name does not match.
    for (const Case& c : cases) EXPECT_EQ(GameMessages_ResolveMessage(c.name), c.id) << c.name;
    EXPECT_EQ(GameMessages_FindMessage("Damage"), nullptr);
    GameMessageStringLookup* row = GameMessages_FindMessage("trigger");
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->pDescription, "trigger the 'non-persistent' function of this object");
    EXPECT_EQ(row->referenceCount, 1);
}

TEST_F(GameMessagesTest, TableHoldsEveryNamedIdOnceAndEndsWithMax) {
    EXPECT_EQ(strings.pMessageStringHashTable->size, 75);
    EXPECT_EQ(strings.pMessageStringHashTable->buckets, 256);
    EXPECT_STREQ(strings.pMessageStringHashTable->pName, "Message Strings");
    std::set<std::string> names;
    // The last row is left out because it is the end marker: its name is null and could not be put
    // in the set.
    for (int i = 0; i < GAME_STRING_TABLE_SIZE - 1; i++) {
        const GameMessageStringLookup& r = GameStringTable[i];
        ASSERT_NE(r.pName, nullptr);
        // The second value of insert is false for a name already in the set, so a repeated row
        // fails here.
        EXPECT_TRUE(names.insert(r.pName).second) << r.pName;
        EXPECT_EQ(GameMessages_ResolveMessage(r.pName), r.eType) << r.pName;
    }
    const GameMessageStringLookup& end = GameStringTable[GAME_STRING_TABLE_SIZE - 1];
    EXPECT_EQ(end.pName, nullptr);
    EXPECT_EQ(end.eType, MSG_Max);
    EXPECT_STREQ(end.pDescription, "<last message>");
}

TEST(GameMessagesNoModuleTest, NothingResolvesWithoutTheModule) {
    EXPECT_EQ(GameMessages_ResolveMessage("Enable"), 0);
}

TEST(MsgDamageTest, DefaultsAndOwner) {
    // Made-up addresses that are only compared, never followed.
    GameEntity* sender = reinterpret_cast<GameEntity*>(0x1000);
    GameEntity* owner = reinterpret_cast<GameEntity*>(0x2000);
    MsgDamage a(DamageType_Blade, sender, nullptr, nullptr);
    EXPECT_EQ(a.eType, MSG_Damage);
    // MsgDamage has its own pSender, which hides the one in QVMessage; the base's stays null while
    // the derived one holds the sender.
    EXPECT_EQ(a.QVMessage::pSender, nullptr);
    EXPECT_EQ(a.pSender, sender);
    EXPECT_EQ(a.pOwner, sender) << "a null owner credits the sender";
    EXPECT_EQ(a.type, DamageType_Blade);
    EXPECT_EQ(a.fExplosionForce, -1.0f);
    EXPECT_EQ(a.iMekkanType, -1);
    EXPECT_EQ(a.responseType, 0u);
    EXPECT_EQ(a.fDamageValue, 0.0f);
    MsgDamage b(DamageType_None, sender, nullptr, owner);
    EXPECT_EQ(b.pOwner, owner);
}

TEST(MsgDamageTest, ReflectOffCylinder) {
    MsgDamage slow(0, nullptr, nullptr, nullptr);
    slow.m_damageVel = QVVector3(0, 0, 0.05f);
    slow.ReflectOffCylinder(QVVector3(), false);
    EXPECT_EQ(slow.responseType, 0u) << "too slow to deflect";

    MsgDamage back(0, nullptr, nullptr, nullptr);
    back.m_damageVel = QVVector3(3, 0, 4);
    back.ReflectOffCylinder(QVVector3(), false);
    EXPECT_EQ(back.responseType, 1u);
    EXPECT_FLOAT_EQ(back.vReflectVel.x, -3.0f) << "no contact: straight back";
    EXPECT_FLOAT_EQ(back.vReflectVel.z, -4.0f);

    // A shot travelling along -x hitting the cylinder's +x side at 45 degrees
    // of its normal is mirrored about that normal, keeping its speed.
    QVCollisionResult contact{};
    contact.pos = QVVector3(1, 5, 0);
    MsgDamage hit(0, nullptr, &contact, nullptr);
    hit.m_damageVel = QVVector3(-2, 0, -2);
    // The contact's height of 5 is ignored, so the normal is (1, 0, 0). The velocity's part along
    // it is -2, and taking away twice that part turns (-2, 0, -2) into (2, 0, -2).
    hit.ReflectOffCylinder(QVVector3(0, 0, 0), false);
    EXPECT_EQ(hit.responseType, 1u);
    EXPECT_NEAR(hit.vReflectVel.x, 2.0f, 1e-3f);
    EXPECT_NEAR(hit.vReflectVel.z, -2.0f, 1e-3f);
    hit.ReflectOffCylinder(QVVector3(0, 0, 0), true);
    EXPECT_NEAR(hit.vReflectVel.x, 2.0f, 1e-3f);
    EXPECT_NEAR(hit.vReflectVel.z, 2.0f, 1e-3f) << "straight back when asked";
}

TEST(ScriptMessagesTest, ConstructorsSetIdAndNoSender) {
    MsgPlatformRotate rot(MPRT_Roll, 1.0f, 2.0f);
    // The message has an eType of its own for the kind of rotation, so the message id is reached
    // through the base type.
    EXPECT_EQ(static_cast<QVMessage&>(rot).eType, MSG_PlatformRotate);
    EXPECT_EQ(rot.eType, MPRT_Roll);
    MsgRotateBone bone(QVVector3(1, 2, 3, 1));
    EXPECT_EQ(bone.eType, MSG_RotateBone);
    // The vector came in with w = 1, but the message stores 0.
    EXPECT_EQ(bone.m_vPYR.w, 0.0f);
    MsgAreYouAttackable q;
    EXPECT_EQ(q.uAttackTypes, 0x7FFFFFFFu);
    MsgPlayAnimation play("idle", 0.5f, true);
    EXPECT_EQ(play.eType, MSG_PlayAnimation);
    EXPECT_EQ(play.pSender, nullptr);
    EXPECT_STREQ(play.pAnim, "idle");
    EXPECT_EQ(alignof(MsgTeleport), 16u);
}

}  // namespace
