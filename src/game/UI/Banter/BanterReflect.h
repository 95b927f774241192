/*
 * Describes the banter records as field lists, from which macros make the classes and, in the
 * banter system's source, their reading code. An actors record holds the scene data and the
 * portraits; a level's list holds actor codes and banters, each banter with its phrases. Counts
 * sit beside their arrays as fields of their own.
 */
#pragma once
// The banter data: the portrait actors of "Banter_Actors.ini" and a level's
// banter list of "Banter_%s.ini".
#include "game/Reflection/Reflect.h"
#include "game/Reflection/ReflectRecord.h"

class Script;

// The type picks the state a line plays in and whether players can skip it. BANTER_MaxTypes is
// only a count and has no entry in the name table.
enum BanterType {
    BANTER_BGBanter = 0,
    BANTER_EventBanter = 1,
    BANTER_MissionTalk = 2,
    BANTER_Tutorial = 3,
    BANTER_MaxTypes = 4,
};
// The table ends with an entry whose name is null.
extern const EnumReflect BanterTypeTable[];
extern const int BanterTypeFlags;

enum TutorialLink { TUTORIAL_None = 0, TUTORIAL_Plus = 1, TUTORIAL_Comma = 2 };
extern const EnumReflect TutorialLinkTable[];
extern const int TutorialLinkFlags;

// Each row gives the kind, the field name and the default; the fourth column names a record or
// enum type and the fifth the count field of an array. An underscore fills an unused column.
#define BANTERSCENEDATA_FIELDS(X)                     \
    X(FLOAT, cameraZDistance, 0.0f, _, _)             \
    X(FLOAT, fovDegrees, 0.0f, _, _)                  \
    X(FLOAT, nearPlane, 0.0f, _, _)                   \
    X(FLOAT, farPlane, 0.0f, _, _)                    \
    X(FLOAT, leftActorRotationDegrees, 0.0f, _, _)    \
    X(FLOAT, rightActorRotationDegrees, 0.0f, _, _)
REFLECT_RECORD_CLASS(BanterSceneData, BANTERSCENEDATA_FIELDS)

#define BANTERACTORREFLECT_FIELDS(X)              \
    X(STR, pActorName, _, _, _)                   \
    X(STR, pModelName, _, _, _)                   \
    X(STR, pAnimName, _, _, _)                    \
    X(VEC3, vOffset, (0.0f, 0.0f, 0.0f), _, _)    \
    X(VEC4, ambientColor, (1.0f, 1.0f, 1.0f, 1.0f), _, _)
REFLECT_RECORD_CLASS(BanterActorReflect, BANTERACTORREFLECT_FIELDS)

#define BANTERACTORS_FIELDS(X)                  \
    X(RECORD, sceneData, _, BanterSceneData, _) \
    X(RECORDS, pActor, _, BanterActorReflect, iActorCount)
REFLECT_RECORD_CLASS(BanterActors, BANTERACTORS_FIELDS)

#define BANTERPHRASEREFLECT_FIELDS(X)                               \
    X(STR, pPhraseName, _, _, _)                                    \
    X(STR, pTutorialImage1, _, _, _)                                \
    X(STR, pTutorialImage2, _, _, _)                                \
    X(STR, pTutorialImage3, _, _, _)                                \
    X(ENUM, tutorialLink, TUTORIAL_None, TutorialLink, _)           \
    X(INT, bHolographic, 0, _, _)                                   \
    X(FLOAT, fDelay, 0.0f, _, _)                                    \
    X(STR, pScript, _, _, _)
REFLECT_RECORD_CLASS(BanterPhraseReflect, BANTERPHRASEREFLECT_FIELDS)

#define BANTERREFLECT_FIELDS(X)                                \
    X(NAME, pName, _, _, _)                                    \
    X(ENUM, type, BANTER_EventBanter, BanterType, _)           \
    X(RECORDS, pPhrase, _, BanterPhraseReflect, iPhraseCount)
class BanterReflect : public EntityReflect {
public:
    // The class is written out by hand, not by the record macro, because it also holds a member
    // that is no field of the file.
    BANTERREFLECT_FIELDS(REFLECT_FIELD)
    bool bIsPlayerPhrase = false;  // set when the list loads
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// The order of ppActors matters: the first two codes are taken as the playable characters.
#define BANTERLIST_FIELDS(X)                     \
    X(STRLIST, ppActors, _, _, iActorCount)      \
    X(RECORDS, pBanter, _, BanterReflect, iBanterCount)
REFLECT_RECORD_CLASS(BanterList, BANTERLIST_FIELDS)
