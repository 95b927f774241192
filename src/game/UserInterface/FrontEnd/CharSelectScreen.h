#pragma once
// The front end's character choice after a mission is chosen: one or two
// players pick their characters from the hero or the trooper list of
// "CharSelectData.ini", join, get ready, and the mission loads in replay mode
// with the choice written into the world info.
#include "qv/math/QVVector3.h"
#include "ui/UIWidgets.h"

class QVIni;
struct QVMaterial;

#define CHARSELECT_MAX_ENTRIES 10

// One character of a list.
struct CharSelectInfo {
    char pCharName[32];       // internal name, matched against the level's default names
    char pCharDispName[32];   // string id of the first name line
    char pCharDispName2[32];  // the second line's: the first with "_02"
    float width, height;      // avatar size, on screen and in the avatar sheet
    QVVector3 topleft;        // top-left corner in the 256 by 256 avatar sheet, in texels
    QVVector3 pos;            // screen position

    void Init();
};

// What "CharSelectData.ini" gives the screen: the two lists (at most ten
// entries each; further "Button" entries are left out) and the names of the
// three avatar materials (empty when not given).
struct CharSelectData {
    CharSelectInfo vardans[CHARSELECT_MAX_ENTRIES];
    CharSelectInfo vexans[CHARSELECT_MAX_ENTRIES];
    int vardanCount, vexanCount;
    int dropped;  // "Button" entries past the tenth of a list
    char normalImage[64], selectedImage[64], selected2Image[64];
};

// Reads the sub-lines of the file's first line as the screen does.
void CharSelect_Read(QVIni* ini, CharSelectData* out);

class CharSelectScreen : public UIScreen {
public:
    UI_DESCRIPTOR();
    UIContainer* pVexansPanel = nullptr;
    UIContainer* pVardansPanel = nullptr;
    UIButtonGroup* pButtons = nullptr;
    UIText* pP1Name1 = nullptr;
    UIText* pP1Name2 = nullptr;
    UIText* pP2Name1 = nullptr;
    UIText* pP2Name2 = nullptr;
    UIText* pReadyText[2] = {};
    UIContainer* pGoImages = nullptr;
    UIImage* pGoNorm = nullptr;
    UIImage* pGoSel = nullptr;
    UIText* pGoText = nullptr;
    UIText* pCutsceneText = nullptr;
    CharSelectInfo pVardans[CHARSELECT_MAX_ENTRIES];
    CharSelectInfo pVexans[CHARSELECT_MAX_ENTRIES];
    QVMaterial* pSelectedAvatarsMaterial = nullptr;
    QVMaterial* pSelected2AvatarsMaterial = nullptr;
    QVMaterial* pNormalAvatarsMaterial = nullptr;
    bool bVardanMode = false;
    bool bPlayerJoined[2] = {};
    int iPlayer1Select = 0, iPlayer2Select = 1;
    int iPlayerDefaults[2] = {-1, -1};

    void Init() override;
    void Update() override;
    void Draw(const RenderContext& context) override;
    void FreeResources() override;
    void Resolve() override;
    int OnEnter() override;
    int OnExit() override;
    int OnLeft() override;
    int OnRight() override;
    int OnSelect() override;
    int OnCancel() override;

    void LoadCharSelectInfo();
    void DrawAvatar(CharSelectInfo* info, bool sel1, bool sel2);
    int GetCharacterIndexFromName(const char* name);
    void HideAllChars();
    void SelectCharacter(int index, int player);
    void StartGame();

private:
    CharSelectInfo* CurrentList() { return bVardanMode ? pVardans : pVexans; }
    UIContainer* CurrentPanel() { return bVardanMode ? pVardansPanel : pVexansPanel; }
    bool ShowsJoinPrompt(int player) const;
    void Step(int player, bool right);
};
