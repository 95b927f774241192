#pragma once
// The records of the menus' own data files: "credits.ini" (section
// "UICreditMetadata": the static pages, then the scrolling ones) and
// "Databank.ini" (section "DatabankItemsReflect", one entry a line).
#include "game/Reflection/ReflectRecord.h"

class QVMaterial;

// One credits page: a picture, headings, titles and the names beside them.
#define UICREDITPAGE_FIELDS(X)                                     \
    X(STRLIST, ppPerson, _, _, iItemsCount)                        \
    X(STR, image, _, _, _)                                         \
    X(STRLIST, pHeadingTranslationToken, _, _, iHeadingCount)      \
    X(STRLIST, pTitleTranslationToken, _, _, iTitleCount)          \
    X(FLOAT, fImageWidth, 0.0f, _, _)                              \
    X(FLOAT, fImageHeight, 0.0f, _, _)
class UICreditPage : public EntityReflect {
public:
    UICREDITPAGE_FIELDS(REFLECT_FIELD)
    // Made from `image` by the credits layer for the scrolling pages only.
    QVMaterial* pMaterial = nullptr;
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

#define UICREDITMETADATA_FIELDS(X)                              \
    X(RECORDS, pStaticPage, _, UICreditPage, iStaticPageCount)  \
    X(RECORDS, pPage, _, UICreditPage, iPageCount)
REFLECT_RECORD_CLASS(UICreditMetadata, UICREDITMETADATA_FIELDS)

// One databank entry: its name key (also its picture's name), description
// key, group and sub-group, picture texture and the artefact that unlocks it
// (0: always shown).
#define DATABANKITEMREFLECT_FIELDS(X) \
    X(NAME, pName, _, _, _)           \
    X(STR, pDesc, _, _, _)            \
    X(STR, pGroup, _, _, _)           \
    X(STR, pGroup2, _, _, _)          \
    X(STR, pImageName, _, _, _)       \
    X(INT, iUnlockId, 0, _, _)
REFLECT_RECORD_CLASS(DatabankItemReflect, DATABANKITEMREFLECT_FIELDS)

#define DATABANKITEMSREFLECT_FIELDS(X) X(RECORDS, pItems, _, DatabankItemReflect, iItemsCount)
REFLECT_RECORD_CLASS(DatabankItemsReflect, DATABANKITEMSREFLECT_FIELDS)
