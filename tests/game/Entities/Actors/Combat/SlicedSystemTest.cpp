// The slicing system: the slicing file's records, the conditions of a cut,
// the kill after enough pieces and the reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Entities/Actors/Combat/SlicedSystem.h"
#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVRand.h"
#include "support/TestIni.h"
#include "support/game/StateTestActor.h"

namespace {

// An actor of a type whose slicing file is the given text; the damage it
// sends itself is kept.
struct SliceActor : public StateTestActor {
    // A member and not a local, so the parsed text lives as long as the definition read from it;
    // members go only after the destructor body has freed that definition.
    TestIni ini;
    ActorSliceableDataDefinition* def = nullptr;
    std::vector<float> damage;

    // The definition has to hang on the descriptor before the actor is resolved, since the
    // resolving call is given only the actor. Idle is entered last and is the state the later
    // checks start from. If the text does not load, the actor is left without slicing data.
    explicit SliceActor(const std::string& text) : StateTestActor(AA_Biped, {{"Idle", 40, {}, 1}}) {
        if (!ini.Load(text)) return;
        def = SliceableData_Read(&ini.ini);
        desc.pSliceableData = def;
        SliceSystem_ResolveActor(this);
        Enter(ACTORSTATE_Idle);
    }
    // The status list and the definition are released here by hand. The pointers in the actor and
    // its descriptor are cleared as well, so the base destructor finds nothing that has already
    // been freed.
    ~SliceActor() override {
        delete[] pSlicedPieceStatusList;
        pSlicedPieceStatusList = nullptr;
        desc.pSliceableData = nullptr;
        if (def) {
            def->Deinit();
            delete def;
        }
    }
    // The damage is noted and not applied, so an actor that has been "killed" can still be
    // examined. The cast is valid only because the type was checked first.
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_Damage) damage.push_back(static_cast<MsgDamage*>(msg)->fDamageValue);
    }
    // Piece -1 stands for no particular piece and tries the whole list; type -1 stands for no
    // damage type. The result is 0 when the call did its work and 1 when the actor has no slicing
    // data.
    int Cut(int piece, int type) { return SliceSystem_SlicePieceOff(piece, type, false, nullptr, nullptr, false, nullptr); }
};

// The extra lines belong to the section itself, so they go before the first block.
std::string SliceFile(const std::string& pieces, const std::string& extra = "") {
    return "[ActorSliceableDataDefinition]\n" + extra + pieces;
}

// A seed whose next QVUtil_RandomInt(0, 100) draw is `want`.
int SeedDrawing(int want) {
    // Tries seeds from 1 upwards until one gives the wanted draw. It does not end if none does, so
    // the wanted number must lie in the drawn range.
    for (int seed = 1;; seed++) {
        // The draw changes the seed it is given, so it works on a copy and the untouched seed is
        // returned.
        int s = seed;
        if (QVUtil_RandomInt(&s, 0, 100) == want) return seed;
    }
}

}  // namespace

TEST(SlicedSystem, BlocksOfBothNamesAreReadInOrderWithTheirDefaults) {
    SliceActor a(SliceFile("SlicePiece\n{\n    pSubObjectName = ArmL\n}\n"
                      "SlicePieces\n{\n    iDamageTypes = DamageTypeBit_Blaster\n    iDamageTypes = DamageTypeBit_Blade\n"
                      "    iRandomWeighting = 99\n}\nFraggedPiece\n{\n}\n",
                      "iDestroyActorWhenTotalPiecesRemoved = 2\n"));
    ASSERT_NE(a.def, nullptr);
    // "SlicePiece" and "SlicePieces" blocks share one list, in file order, while the fragged piece
    // is counted apart.
    ASSERT_EQ(a.def->iSlicePieceCount, 2);
    EXPECT_EQ(a.def->iFragPieceCount, 1);
    EXPECT_EQ(a.def->iDestroyActorWhenTotalPiecesRemoved, 2);
    const SlicePiece& first = a.def->SlicePieces[0];
    EXPECT_STREQ(first.pSubObjectName[0], "ArmL");
    // The first block names only a sub-object, so this value and the three below are the defaults
    // of an empty piece; -1 stands for no state to enter.
    EXPECT_EQ(first.iDamageTypes, (unsigned)DamageTypeBit_Blade);
    EXPECT_EQ(first.iRandomWeighting, 50);
    EXPECT_EQ(first.ActorState, -1);
    EXPECT_EQ(first.bUseForActorDeath, 1);
    EXPECT_EQ(a.def->SlicePieces[1].iDamageTypes, (unsigned)(DamageTypeBit_Blaster | DamageTypeBit_Blade))
        << "repeated lines accumulate";
    ASSERT_NE(a.pSlicedPieceStatusList, nullptr);
    EXPECT_TRUE(a.pSlicedPieceStatusList[0] && a.pSlicedPieceStatusList[1]) << "all attached after load";
    EXPECT_EQ(a.m_SliceableSystem_iLastPieceSliced, -1);
}

// A piece goes when the draw is not above its weighting. With 50, a draw of 50 cuts and 51 does
// not; with 0, a draw of 0 still cuts.
TEST(SlicedSystem, TheRandomWeightingIsAPercentChance) {
    struct Case {
        int weighting, draw;
        bool cut;
    } cases[] = {{99, 99, true}, {99, 0, true}, {0, 0, true}, {0, 1, false}, {50, 50, true}, {50, 51, false}};
    for (const Case& c : cases) {
        SliceActor a(SliceFile("SlicePiece\n{\n    iRandomWeighting = " + std::to_string(c.weighting) + "\n}\n"));
        // Set directly before the cut, after the actor has been made, so that the roll inside the
        // cut is the very next draw.
        QVUtil_gRandomSeed = SeedDrawing(c.draw);
        a.Cut(-1, DamageType_Blade);
        EXPECT_EQ(a.SlicedSystem_IsPieceRemoved(0), c.cut) << "weighting " << c.weighting << ", draw " << c.draw;
    }
}

// Naming a type replaces the default and does not add to it: a piece that lists only the blaster
// is not cut by a blade, though a piece without a type line would be.
TEST(SlicedSystem, OnlyTheListedDamageTypesOfOneToTwelveCut) {
    struct Case {
        const char* types;
        int damageType;
        bool cut;
    } cases[] = {
        {"DamageTypeBit_Blaster", DamageType_Blaster, true},
        {"DamageTypeBit_Blaster", DamageType_Blade, false},
        {"DamageTypeBit_Blade", DamageType_Blaster, false},
        {"DamageTypeBit_Physical", DamageType_Physical, true},
        {"DamageTypeBit_VarkosBeam", DamageType_VarkosBeam, false},  // 13 and up never cut
        {"DamageTypeBit_All", DamageType_All, false},
        {"DamageTypeBit_None", DamageType_None, false},  // nor does type 0
        {"DamageTypeBit_Blaster", -1, true},             // no damage type: no type check
    };
    for (const Case& c : cases) {
        SliceActor a(SliceFile(std::string("SlicePiece\n{\n    iRandomWeighting = 99\n    iDamageTypes = ") + c.types + "\n}\n"));
        a.Cut(-1, c.damageType);
        EXPECT_EQ(a.SlicedSystem_IsPieceRemoved(0), c.cut) << c.types << " hit by type " << c.damageType;
    }
}

TEST(SlicedSystem, EnoughPiecesGoneKillTheActorInTheCallThatCutsTheLast) {
    SliceActor a(SliceFile("SlicePiece\n{\n    iRandomWeighting = 99\n}\nSlicePiece\n{\n    iRandomWeighting = 99\n}\n"
                      "SlicePiece\n{\n    iRandomWeighting = 99\n}\n",
                      "iDestroyActorWhenTotalPiecesRemoved = 2\n"));
    // Two of the three pieces have to go. This cut brings the total to 1, which is still below the
    // limit.
    EXPECT_EQ(a.Cut(0, DamageType_Blade), 0);
    EXPECT_TRUE(a.damage.empty()) << "one piece gone: alive";
    // The total reaches 2 and the damage is sent within this same call, exactly once. The third
    // piece stays on the actor.
    a.Cut(1, DamageType_Blade);
    ASSERT_EQ(a.damage.size(), 1u) << "the second cut kills at once";
    EXPECT_EQ(a.damage[0], 100000.0f);
    EXPECT_EQ(SliceSystem_GetTotalPiecesRemoved(&a), 2);

    // No limit is given in this file, so losing both pieces sends no damage at all.
    SliceActor all(SliceFile("SlicePiece\n{\n    iRandomWeighting = 99\n}\nSlicePiece\n{\n    iRandomWeighting = 99\n}\n"));
    all.Cut(-1, DamageType_Blade);
    EXPECT_EQ(SliceSystem_GetTotalPiecesRemoved(&all), 2) << "piece -1 may cut several in one call";
    EXPECT_TRUE(all.damage.empty()) << "without a count nothing dies";
}

// The two links read the same fact in opposite ways. A disable link forbids the cut once the
// linked piece is gone; a shield link, while the shield is up, forbids it until the linked piece
// is gone. A number outside the list is treated as a piece still attached, so the first allows the
// cut and the second refuses it.
TEST(SlicedSystem, ALinkOutsideThePieceListCountsAsAttached) {
    struct Case {
        const char* what;
        std::string piece;
        bool shield;
        bool cut;
    } cases[] = {
        {"disable link past the list", "iDisableLink = 7", false, true},
        {"disable link below zero", "iDisableLink = -5", false, true},
        {"disable link to an attached piece", "iDisableLink = 1", false, true},
        {"shield link past the list", "bVardanShieldActive = True\n    iVardanShield_LinkCondition = 9", true, false},
        {"shield link to an attached piece", "bVardanShieldActive = True\n    iVardanShield_LinkCondition = 1", true,
         false},
        {"shield link without a shield up", "bVardanShieldActive = True\n    iVardanShield_LinkCondition = 9", false,
         true},
    };
    for (const Case& c : cases) {
        // The second piece is there only to be linked to, as number 1. The cut names piece 0, so
        // the second one stays attached.
        SliceActor a(SliceFile("SlicePiece\n{\n    iRandomWeighting = 99\n    " + c.piece +
                          "\n}\nSlicePiece\n{\n    iRandomWeighting = 0\n}\n"));
        a.m_bVardanCombat_ShieldActive = c.shield;
        a.Cut(0, DamageType_Blade);
        EXPECT_EQ(a.SlicedSystem_IsPieceRemoved(0), c.cut) << c.what;
    }
    // Once the linked piece is gone, the disable link stops the cut and the shield link allows it.
    SliceActor a(SliceFile("SlicePiece\n{\n    iRandomWeighting = 99\n}\nSlicePiece\n{\n    iRandomWeighting = 99\n"
                      "    iDisableLink = 0\n}\nSlicePiece\n{\n    iRandomWeighting = 99\n    bVardanShieldActive = True\n"
                      "    iVardanShield_LinkCondition = 0\n}\n"));
    a.m_bVardanCombat_ShieldActive = true;
    // Piece 0 has to go first, since the other two link to it. After that piece 1 is blocked by
    // its disable link, and piece 2 may go even though the shield is up.
    a.Cut(0, DamageType_Blade);
    a.Cut(1, DamageType_Blade);
    a.Cut(2, DamageType_Blade);
    EXPECT_FALSE(a.SlicedSystem_IsPieceRemoved(1));
    EXPECT_TRUE(a.SlicedSystem_IsPieceRemoved(2));
}

TEST(SlicedSystem, QueriesFollowTheMissingPiecesAndAResetBringsThemBack) {
    SliceActor a(SliceFile("SlicePiece\n{\n    iRandomWeighting = 99\n    bHeadRemoved = True\n}\n"
                      "SlicePiece\n{\n    iRandomWeighting = 99\n    bDisableIdleState = True\n}\n"));
    EXPECT_FALSE(a.SliceSystem_HeadRemoved());
    // Only numbers 0 and 1 exist here; a number past the list is answered with false instead of
    // being looked up.
    EXPECT_FALSE(a.SlicedSystem_IsPieceRemoved(5)) << "out of range";
    // Takes off both pieces in one call, the one that carries the head and the one that disables
    // idling, which is why both queries below answer yes.
    EXPECT_EQ(a.Cut(-1, DamageType_Blade), 0);
    EXPECT_TRUE(a.SliceSystem_HeadRemoved());
    EXPECT_TRUE(a.SliceSystem_CheckForIdleDisable());
    EXPECT_EQ(a.SliceSystem_AnyPieceSlicedOff(), nullptr) << "the piece has no animation";
    a.SliceSystem_Reset();
    EXPECT_EQ(SliceSystem_GetTotalPiecesRemoved(&a), 0);
    EXPECT_FALSE(a.SliceSystem_HeadRemoved());

    // The text has no slicing section, so there is neither a definition nor a status list, and
    // both the cut and the query have to cope with that.
    SliceActor none("[Other]\n");
    EXPECT_EQ(none.Cut(-1, DamageType_Blade), 1) << "no slicing data";
    EXPECT_FALSE(none.SlicedSystem_IsPieceRemoved(0));
}

// A piece's "ActorState" is entered when it is a state of the table; a
// number past it (or below it) names no state and leaves the actor as it is.
TEST(SlicedSystem, APieceEntersItsActorStateOnlyWhenTheNumberIsAState) {
    // The state may be given by name or as a plain number. The three numbers name no state, so the
    // actor is expected to remain in the Idle it entered when made.
    const struct {
        const char* state;
        int expected;
    } cases[] = {
        {"ACTORSTATE_Disabled", ACTORSTATE_Disabled},
        {"3096", ACTORSTATE_Idle},
        {"194", ACTORSTATE_Idle},
        {"-2", ACTORSTATE_Idle},
    };
    for (const auto& c : cases) {
        SliceActor a(SliceFile(std::string("SlicePiece\n{\n    iRandomWeighting = 99\n    pSubObjectName = Arm\n"
                                           "    ActorState = ") +
                               c.state + "\n}\n"));
        a.Cut(0, DamageType_Blade);
        // A refused state does not undo the cut: the piece is gone in each of the four cases.
        EXPECT_TRUE(a.SlicedSystem_IsPieceRemoved(0)) << c.state;
        EXPECT_EQ(a.pSM->iState, c.expected) << c.state;
    }
}

// A piece that names a force hold event is cut only while a hold event of
// that name runs on the actor; the cut ends the hold on both sides: the event
// is free again, the holder lets go, and neither remembers the other.
TEST(SlicedSystem, APieceOfAForceEventIsCutOnlyDuringThatHoldAndTheCutEndsIt) {
    const std::string file = SliceFile(
        "SlicePiece\n{\n    iRandomWeighting = 99\n    pForceEventName = seat\n    iDisableAnimationIndex = 3\n}\n");
    const struct {
        const char* what;
        const char* running;  // the name of the running hold event; null for none
        bool holder;
        bool cut;
    } cases[] = {
        {"no hold running", nullptr, true, false},
        {"a hold of another name", "Back", true, false},
        {"the named hold, case ignored", "Seat", true, true},
        {"the named hold whose holder is gone", "Seat", false, true},
    };
    for (const auto& c : cases) {
        SliceActor held(file);
        StateTestActor holder(AA_Biped, {{"Idle", 40, {}, 1}});
        ForceHoldEvent event;
        event.pName = c.running;
        // Marks the event as taken, the way a running hold leaves it, so that its release by the
        // cut can be seen.
        event.bAvailable = 0;
        if (c.running) {
            held.m_ForceSystem_pForceHoldEvent = &event;
            held.m_ForceSystem_bForceHoldEventActive = true;
            // Without a holder the event still runs on the held actor, but the handle stays empty.
            // The cut must then end the hold from one side alone.
            if (c.holder) {
                held.m_ForceSystem_hForceEventActor = &holder;
                // The link is made in both directions and both actors share one event, so each of
                // these fields has to be cleared again when the hold ends.
                holder.m_ForceSystem_hActorHeld = &held;
                holder.m_ForceSystem_pForceHoldEvent = &event;
                holder.m_ForceSystem_bForceHoldEventActive = true;
            }
        }
        testing::internal::CaptureStdout();
        held.Cut(0, DamageType_Blade);
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(held.SlicedSystem_IsPieceRemoved(0), c.cut) << c.what;
        if (!c.cut) {
            // Without a cut the flag keeps the value it was given above: set where a hold was
            // running, clear where none was.
            EXPECT_EQ(held.m_ForceSystem_bForceHoldEventActive, c.running != nullptr) << c.what << ": the hold goes on";
            EXPECT_EQ(said, "") << c.what;
            continue;
        }
        EXPECT_EQ(held.m_bDisabledState_iAnimationIndex, 3) << c.what;
        EXPECT_TRUE(event.bAvailable) << c.what << ": the event may be taken again";
        EXPECT_FALSE(held.m_ForceSystem_bForceHoldEventActive) << c.what;
        EXPECT_EQ(held.m_ForceSystem_pForceHoldEvent, nullptr) << c.what;
        EXPECT_FALSE(held.m_ForceSystem_hForceEventActor.IsValid()) << c.what;
        EXPECT_FALSE(holder.m_ForceSystem_bForceHoldEventActive) << c.what;
        EXPECT_EQ(holder.m_ForceSystem_pForceHoldEvent, nullptr) << c.what;
        EXPECT_FALSE(holder.m_ForceSystem_hActorHeld.IsValid()) << c.what << ": the holder let go";
        EXPECT_NE(said.find("a cut frees"), std::string::npos) << c.what << ": " << said;
        // The message quotes the name as the event spells it, "Seat", and not the "seat" of the
        // slicing file.
        EXPECT_NE(said.find("(\"Seat\")"), std::string::npos) << c.what << ": " << said;
    }
}

// An absolute path, a step up at the start and a climb out from the middle of the path are each
// refused, and the caller gets null instead of a definition.
TEST(SlicedSystem, AFileNameFromDataMustStayOnTheDisc) {
    for (const char* name : {"/etc/slices.ini", "../slices.ini", "Data/../../slices.ini", ""})
        EXPECT_EQ(SliceableData_Load(name), nullptr) << name;
}
