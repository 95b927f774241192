/*
 * Lets two remotes pick characters from one of two lists and starts the mission with the result.
 * Resolve loads the lists through CharSelect_Read; OnEnter, which must come after it, chooses the
 * list for the level and applies the default characters. From then on Update and Step turn button
 * group selections into SelectCharacter calls, while the select and cancel handlers move each
 * player between prompt, choosing and ready. That state has no variable of its own: it is read
 * from bPlayerJoined together with the visibility and string id of the player's ready text.
 */
#include "game/UserInterface/FrontEnd/CharSelectScreen.h"

#include <cstdio>
#include <cstring>

#include "game/GameInfo/LevelSwitch.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/UserInterface/FrontEnd/FrontEnd.h"
#include "platform/OS.h"
#include "qv/core/QVString.h"
#include "qv/ini/QVIni.h"
#include "qv/input/QVInput.h"
#include "qv/math/Matrix.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"
#include "ui/UIControls.h"

UI_DEFINE_DESCRIPTOR(CharSelectScreen, &UIScreen::descriptor);

namespace {
enum { kInputRight = 5, kInputLeft = 7, kInputB = 11, kInputA = 12 };
const QVVector4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const QVVector4 kReadyColour(1.0f, 0.6588f, 0.0f, 1.0f);

// A player's remote, while its controller slot is in use.
TZInput* PlayerInput(int player) {
    TZInput* in = UIInput(player);
    // A slot marked bNull counts as no remote, so the press and hold tests below are false for it.
    return in && !in->bNull ? in : nullptr;
}
bool Pressed(int player, int input) {
    TZInput* in = PlayerInput(player);
    return in && QVInput_Pressed(input, in->device);
}
bool Held(int player, int input) {
    TZInput* in = PlayerInput(player);
    return in && QVInput_GetState(input, in->device, nullptr, nullptr) != 0.0f;
}
void Send(UIObject* o, int message, int argument = 0) {
    if (o) o->SendScriptMessage(message, argument);
}
// A null source becomes an empty string, so missing ini values and level names can be passed
// straight in.
void Copy(char* dst, size_t size, const char* src) { QVString_CopySafe(dst, src ? src : "", (int)size); }
}  // namespace

void CharSelectInfo::Init() {
    pCharName[0] = pCharDispName[0] = pCharDispName2[0] = 0;
    width = height = 0.0f;
    topleft = pos = QVVector3(0.0f, 0.0f, 0.0f);
}

void CharSelect_Read(QVIni* ini, CharSelectData* out) {
    for (CharSelectInfo& c : out->vardans) c.Init();
    for (CharSelectInfo& c : out->vexans) c.Init();
    out->vardanCount = out->vexanCount = out->dropped = 0;
    out->normalImage[0] = out->selectedImage[0] = out->selected2Image[0] = 0;
    // With a null reader the loop is skipped and the caller gets blank lists and empty material
    // names.
    QVIniLine* first = ini ? ini->GetFirstLine() : nullptr;
    // Buttons go to the first list until a "Vexans" line is met, including those under that line
    // itself. The flag is not cleared again, so the order of sections in the file matters.
    bool vexans = false;
    for (QVIniLine* l = first ? ini->GetSubLine(first) : nullptr; l; l = ini->GetNextLine(l)) {
        if (l->IsField("Vexans"))
            vexans = true;
        else if (l->IsField("NormalImage") && !out->normalImage[0])
            Copy(out->normalImage, sizeof out->normalImage, l->GetString(0));
        else if (l->IsField("SelectedImage") && !out->selectedImage[0])
            Copy(out->selectedImage, sizeof out->selectedImage, l->GetString(0));
        else if (l->IsField("Selected2Image") && !out->selected2Image[0])
            Copy(out->selected2Image, sizeof out->selected2Image, l->GetString(0));
        // "Button" entries under this line fill the list in use.
        for (QVIniLine* b = ini->GetSubLine(l); b; b = ini->GetNextLine(b)) {
            if (!b->IsField("Button")) continue;
            int& count = vexans ? out->vexanCount : out->vardanCount;
            // The count stops at ten and further buttons only raise dropped, which is shared by
            // both lists. An eleventh entry would be written past the end of the array.
            if (count >= CHARSELECT_MAX_ENTRIES) {
                out->dropped++;
                continue;
            }
            // Keys the button does not give keep the blank values set by Init at the top.
            CharSelectInfo& c = (vexans ? out->vexans : out->vardans)[count++];
            for (QVIniLine* k = ini->GetSubLine(b); k; k = ini->GetNextLine(k)) {
                if (k->IsField("character")) {
                    Copy(c.pCharName, sizeof c.pCharName, k->GetString(0));
                } else if (k->IsField("name")) {
                    // The second id is derived from this one: at most 28 characters, 3 for the
                    // suffix and the terminator make exactly the 32 bytes of the buffer.
                    Copy(c.pCharDispName, sizeof c.pCharDispName, k->GetString(0));
                    // Cut so that the suffix always fits.
                    snprintf(c.pCharDispName2, sizeof c.pCharDispName2, "%.28s_02", c.pCharDispName);
                } else if (k->IsField("topleft")) {
                    c.topleft = k->GetVector3(0);
                } else if (k->IsField("pos")) {
                    c.pos = k->GetVector3(0);
                } else if (k->IsField("width")) {
                    c.width = k->GetFloat(0);
                } else if (k->IsField("height")) {
                    c.height = k->GetFloat(0);
                }
            }
        }
    }
}

void CharSelectScreen::Init() {
    UIContainer::Init();
    pVexansPanel = pVardansPanel = nullptr;
    pButtons = nullptr;
    pP1Name1 = pP1Name2 = pP2Name1 = pP2Name2 = nullptr;
    pReadyText[0] = pReadyText[1] = nullptr;
    pGoImages = nullptr;
    pGoNorm = pGoSel = nullptr;
    pGoText = pCutsceneText = nullptr;
    pSelectedAvatarsMaterial = pSelected2AvatarsMaterial = pNormalAvatarsMaterial = nullptr;
    bVardanMode = false;
    for (CharSelectInfo& c : pVardans) c.Init();
    for (CharSelectInfo& c : pVexans) c.Init();
    iPlayer1Select = 0;
    iPlayer2Select = 1;
    bPlayerJoined[0] = bPlayerJoined[1] = false;
    // Minus one equals no list index, so no selection counts as a default until OnEnter has looked
    // the defaults up.
    iPlayerDefaults[0] = iPlayerDefaults[1] = -1;
}

void CharSelectScreen::Resolve() {
    UIScreen::Resolve();
    pVexansPanel = ui_cast<UIContainer*>(FindChild("VexansPanels"));
    pVardansPanel = ui_cast<UIContainer*>(FindChild("VardanPanels"));
    pButtons = ui_cast<UIButtonGroup*>(FindChild("Buttons"));
    pP1Name1 = ui_cast<UIText*>(FindChild("P1CharName1"));
    pP1Name2 = ui_cast<UIText*>(FindChild("P1CharName2"));
    pP2Name1 = ui_cast<UIText*>(FindChild("P2CharName1"));
    pP2Name2 = ui_cast<UIText*>(FindChild("P2CharName2"));
    pReadyText[0] = ui_cast<UIText*>(FindChild("P1ReadyText"));
    pReadyText[1] = ui_cast<UIText*>(FindChild("P2ReadyText"));
    pGoImages = ui_cast<UIContainer*>(FindChild("GoImages"));
    // The go widgets are searched for inside their own container, so without it they stay null.
    if (pGoImages) {
        pGoNorm = ui_cast<UIImage*>(pGoImages->FindChild("GoNorm"));
        pGoSel = ui_cast<UIImage*>(pGoImages->FindChild("GoSel"));
        pGoText = ui_cast<UIText*>(pGoImages->FindChild("GoText"));
    }
    pCutsceneText = ui_cast<UIText*>(FindChild("CutsceneText"));
    LoadCharSelectInfo();
}

void CharSelectScreen::LoadCharSelectInfo() {
    // The buffer survives between calls, but CharSelect_Read resets it first, so nothing of an
    // earlier load remains.
    static CharSelectData data;
    QVIni ini;
    memset(&ini, 0, sizeof ini);
    // A file that is absent or fails to open is not fatal: the screen then runs with blank lists,
    // and only a reader that was opened is closed.
    const bool read = QVIni::Exists("CharSelectData.ini") && ini.Init("CharSelectData.ini", 0, nullptr) == 1;
    CharSelect_Read(read ? &ini : nullptr, &data);
    if (read) ini.Deinit();
    if (data.dropped) OSReport("CharSelectScreen: %d characters past the ten of a list are left out\n", data.dropped);
    memcpy(pVardans, data.vardans, sizeof pVardans);
    memcpy(pVexans, data.vexans, sizeof pVexans);
    auto material = [](QVMaterial*& m, const char* name) {
        // A material already held is kept, so loading again without FreeResources creates no
        // second one. An empty name leaves the pointer null, and DrawAvatar then draws nothing for
        // that state.
        if (m || !*name) return;
        m = QVMaterial_Create(name);
        if (m) QVMat_QV2_SetAlphaRef(m, 0.01f);
    };
    material(pNormalAvatarsMaterial, data.normalImage);
    material(pSelectedAvatarsMaterial, data.selectedImage);
    material(pSelected2AvatarsMaterial, data.selected2Image);
}

void CharSelectScreen::FreeResources() {
    UIContainer::FreeResources();
    for (QVMaterial** m : {&pSelectedAvatarsMaterial, &pSelected2AvatarsMaterial, &pNormalAvatarsMaterial})
        if (*m) QVMaterial_Destroy(m);
    // Null pointers make the next LoadCharSelectInfo create the materials again.
    pSelectedAvatarsMaterial = pSelected2AvatarsMaterial = pNormalAvatarsMaterial = nullptr;
}

// Searches the list in use, so bVardanMode has to be set before the call. A null or unknown name
// gives 0, which callers cannot tell from a match on the first entry.
int CharSelectScreen::GetCharacterIndexFromName(const char* name) {
    CharSelectInfo* list = CurrentList();
    for (int i = 0; name && i < CHARSELECT_MAX_ENTRIES; i++)
        if (Str_CompareIgnoreCase(list[i].pCharName, name) == 0) return i;
    return 0;
}

// Goes through both panels whatever the mode, so no portrait stays up for the next visit.
void CharSelectScreen::HideAllChars() {
    for (UIContainer* panel : {pVardansPanel, pVexansPanel})
        for (int i = 0; panel && i < panel->GetChildCount(); i++) Send(panel->GetChild(i), UIMSG_Hide);
}

int CharSelectScreen::OnEnter() {
    const int r = UIScreen::OnEnter();
    UISystem* sys = UI_GetSystem(this);
    if (sys) sys->bAllowAnyInputControl = true;
    WorldInfo* world = WorldInfo::Get();
    LevelInfo* level = world ? world->GetLevel(LoadLevel_GetLevel()) : nullptr;
    // Without level information the hero list is used.
    bVardanMode = !(level && level->bVexanLevel);
    // The level's default names replace whatever the world info held from an earlier visit. The
    // lookup of the defaults further down reads them back from there, so this must run first.
    for (int i = 0; i < 2 && world; i++) {
        const char* name = level ? (bVardanMode ? level->ppPlayerNames[i] : level->ppVexanNames[i]) : nullptr;
        Copy(world->overrideCharNames[i], sizeof world->overrideCharNames[i], name);
    }
    Send(bVardanMode ? pVexansPanel : pVardansPanel, UIMSG_Hide);
    Send(bVardanMode ? pVardansPanel : pVexansPanel, UIMSG_Show);
    // The trooper list has two more characters; a group without those buttons skips them.
    for (int b : {5, 8}) Send(pButtons ? pButtons->GetChild(b) : nullptr, bVardanMode ? UIMSG_Disable : UIMSG_Enable);
    // Player 0 goes first because SelectCharacter compares player 1's old index with
    // iPlayer1Select. If the indices are 0 and 1 and player 0's default is 1, player 1 then leaves
    // index 1 without hiding the portrait player 0 has just been given.
    for (int i = 0; i < 2; i++) {
        iPlayerDefaults[i] = GetCharacterIndexFromName(world ? world->overrideCharNames[i] : nullptr);
        SelectCharacter(iPlayerDefaults[i], i);
    }
    Send(pCutsceneText, UIMSG_Hide);
    for (int i = 0; i < 2; i++) {
        if (pReadyText[i]) {
            pReadyText[i]->SetStringIndex("TEXT_HUD_JOIN");
            pReadyText[i]->attributes.colour = kWhite;
        }
        Send(pReadyText[i], UIMSG_Show);
        bPlayerJoined[i] = false;
    }
    for (int i = 0; pButtons && i < pButtons->GetChildCount(); i++)
        if (UIButton* b = ui_cast<UIButton*>(pButtons->GetChild(i))) b->pointer2Select = true;
    return r;
}

// Moves one player from the old character to the new one: releases the old portrait and button,
// shows and places the new portrait, then updates the button group, the stored index and the name
// lines. The old ones are released first, so choosing the same index again still ends with the
// portrait shown and the button disabled.
void CharSelectScreen::SelectCharacter(int index, int player) {
    UIContainer* panel = CurrentPanel();
    // This refers to the member itself, so the old index has to be read before it is overwritten
    // below.
    int& current = player == 0 ? iPlayer1Select : iPlayer2Select;
    const int previous = current < 0 ? 0 : current;
    // When player 1 leaves a character that player 0 also holds, its portrait and button stay as
    // they are for player 0.
    if (!(player == 1 && previous == iPlayer1Select)) {
        Send(panel ? panel->GetChild(previous) : nullptr, UIMSG_Hide);
        Send(pButtons ? pButtons->GetChild(previous) : nullptr, UIMSG_Enable);
    }
    // Out-of-range values fall back to the first entry, which keeps the stored index valid for the
    // list accesses here and in StartGame.
    if (index < 0 || index >= CHARSELECT_MAX_ENTRIES) index = 0;
    UIObject* shown = panel ? panel->GetChild(index) : nullptr;
    Send(shown, UIMSG_Show);
    if (UIImage* portrait = ui_cast<UIImage*>(shown)) {
        // A portrait object can serve either player, so both branches set the texture coordinates
        // and the position in full. Player 1's is mirrored horizontally and stands at x = 342,
        // player 0's is unmirrored at 0.
        if (player == 1) {
            portrait->SetUVs(1.0f, 0.0f, 0.0f, 1.0f);
            portrait->attributes.position.x = 342.0f;
        } else {
            portrait->SetUVs(0.0f, 0.0f, 1.0f, 1.0f);
            portrait->attributes.position.x = 0.0f;
        }
        portrait->attributes.position.y = 0.0f;
    }
    // The name ids belong to the front end's string table. The previous table is put back at the
    // end, so a return added in between would leave the wrong one current.
    UIStringTable* previousStrings = UIStringTable_SetCurrent(FrontEnd_GetStringTable());
    // Writing the index back keeps the group in step with the screen; Update compares the two to
    // notice a new choice.
    if (pButtons) {
        if (player == 0)
            pButtons->SetSelection(index);
        else
            pButtons->SetSelection2(index);
    }
    current = index;
    Send(pButtons ? pButtons->GetChild(index) : nullptr, UIMSG_Disable);
    const CharSelectInfo& entry = CurrentList()[index];
    UIText* name1 = player == 0 ? pP1Name1 : pP2Name1;
    UIText* name2 = player == 0 ? pP1Name2 : pP2Name2;
    if (name1) name1->SetStringIndex(entry.pCharDispName);
    if (name2) name2->SetStringIndex(entry.pCharDispName2);
    UIStringTable_SetCurrent(previousStrings);
}

// Tells the two ids this screen uses apart by their first letter: "TEXT_HUD_JOIN" against
// "CONFIG_READY". Another id starting with T would be taken for the prompt.
bool CharSelectScreen::ShowsJoinPrompt(int player) const {
    UIText* t = pReadyText[player];
    return t && t->IsVisible() && t->stringId && t->stringId[0] == 'T';
}

void CharSelectScreen::Update() {
    UIScreen::Update();
    // A player who is choosing has the text hidden, so both texts visible means nobody is
    // choosing. With player 0 ready and player 1 still at the prompt, the go images appear and one
    // player can start alone.
    const bool bothShown = pReadyText[0] && pReadyText[0]->IsVisible() && pReadyText[1] && pReadyText[1]->IsVisible();
    Send(pGoImages, bothShown && (bPlayerJoined[0] || bPlayerJoined[1]) ? UIMSG_Show : UIMSG_Hide);
    // This text is visible exactly while a choice differs from the defaults, and StartGame reads
    // its visibility to decide whether to override the level's characters.
    if (pCutsceneText)
        Send(pCutsceneText,
             iPlayer1Select == iPlayerDefaults[0] && iPlayer2Select == iPlayerDefaults[1] ? UIMSG_Hide : UIMSG_Show);
    for (int i = 0; i < 2; i++) {
        const bool choosing = bPlayerJoined[i] && pReadyText[i] && !pReadyText[i]->IsVisible();
        if (choosing)
            UIControls_EnablePointer(i);
        else
            UIControls_DisablePointer(i);
    }
    // Once the go images are up the choices are frozen. Before that, a negative group selection is
    // ignored, and an unchanged one does not run SelectCharacter again.
    const bool goShown = pGoImages && pGoImages->IsVisible();
    if (pButtons && !goShown) {
        if (bPlayerJoined[0] && pButtons->selection >= 0 && pButtons->selection != iPlayer1Select)
            SelectCharacter(pButtons->selection, 0);
        if (bPlayerJoined[1] && pButtons->selection2 >= 0 && pButtons->selection2 != iPlayer2Select)
            SelectCharacter(pButtons->selection2, 1);
    }
    for (int i = 0; i < 2; i++) {
        // Player 0 joins without a press as soon as the prompt is visible; player 1 has to press
        // A.
        if (i == 1 && !Pressed(1, kInputA)) continue;
        if (!ShowsJoinPrompt(i)) continue;
        Send(pReadyText[i], UIMSG_Hide);
        bPlayerJoined[i] = true;
        Send(pButtons, UIMSG_Activate);
    }
}

// Lets the button group work out the neighbouring entry, then reads its selection back and applies
// it. The screen's left and right events do not say which player caused them, so the player's own
// remote is tested here.
void CharSelectScreen::Step(int player, bool right) {
    if (!pButtons) return;
    const int input = right ? kInputRight : kInputLeft;
    if (Pressed(player, input) || Held(player, input)) {
        const int message = player == 0 ? (right ? UIMSG_SelectNext : UIMSG_SelectPrevious)
                                        : (right ? UIMSG_SelectNext2 : UIMSG_SelectPrevious2);
        pButtons->SendScriptMessage(message, 0);
    }
    SelectCharacter(player == 0 ? pButtons->selection : pButtons->selection2, player);
}

int CharSelectScreen::OnLeft() {
    UIScreen::OnLeft();
    // Only a player who is choosing may step; one at the prompt or ready has a visible text.
    for (int i = 0; i < 2; i++)
        if (bPlayerJoined[i] && pReadyText[i] && !pReadyText[i]->IsVisible()) Step(i, false);
    return 0;
}

int CharSelectScreen::OnRight() {
    UIScreen::OnRight();
    for (int i = 0; i < 2; i++)
        if (bPlayerJoined[i] && pReadyText[i] && !pReadyText[i]->IsVisible()) Step(i, true);
    return 0;
}

int CharSelectScreen::OnSelect() {
    UIScreen::OnSelect();
    for (int i = 0; i < 2; i++) {
        if (!Pressed(i, kInputA)) continue;
        // Only Update shows the go images, so the press that makes the last player ready cannot
        // also start the game in the same call.
        const bool goShown = pGoImages && pGoImages->IsVisible();
        if (!ShowsJoinPrompt(i) && !goShown) {
            if (pReadyText[i]) {
                pReadyText[i]->SetStringIndex("CONFIG_READY");
                pReadyText[i]->attributes.colour = kReadyColour;
            }
            Send(pReadyText[i], UIMSG_Show);
            Send(pButtons, UIMSG_Activate);
        } else if (bPlayerJoined[i] && goShown) {
            // Any joined player may start. Returning at once keeps a press by the other player
            // from starting it a second time.
            StartGame();
            return 0;
        }
    }
    return 0;
}

int CharSelectScreen::OnCancel() {
    UIScreen::OnCancel();
    UISystem* sys = UI_GetSystem(this);
    for (int i = 0; i < 2; i++) {
        if (!Pressed(i, kInputB) || !pReadyText[i]) continue;
        // Cancelling while choosing brings back the join prompt, and for player 0 it also leaves
        // the screen.
        if (bPlayerJoined[i] && !pReadyText[i]->IsVisible()) {
            if (i == 0 && sys) sys->SendScriptMessage(UIMSG_PopScreen, 0);
            pReadyText[i]->SetStringIndex("TEXT_HUD_JOIN");
            pReadyText[i]->attributes.colour = kWhite;
            Send(pReadyText[i], UIMSG_Show);
            bPlayerJoined[i] = false;
            Send(pButtons, UIMSG_Deactive);
        } else if (ShowsJoinPrompt(i)) {
            if (sys) sys->SendScriptMessage(UIMSG_PopScreen, 0);
        } else {
            // A ready player goes back to choosing: bPlayerJoined stays set, and the hidden text
            // makes the next Update take the go images away.
            Send(pReadyText[i], UIMSG_Hide);
            Send(pButtons, UIMSG_Deactive);
        }
    }
    return 0;
}

void CharSelectScreen::StartGame() {
    WorldInfo* world = WorldInfo::Get();
    if (world) {
        // With the defaults unchanged, the names OnEnter copied from the level stay in place. Both
        // indices are in range because SelectCharacter limits them.
        if (pCutsceneText && pCutsceneText->IsVisible()) {
            world->bOverrideLevelChars = true;
            Copy(world->overrideCharNames[0], sizeof world->overrideCharNames[0], CurrentList()[iPlayer1Select].pCharName);
            Copy(world->overrideCharNames[1], sizeof world->overrideCharNames[1], CurrentList()[iPlayer2Select].pCharName);
        }
        // A player who never joined is marked as not player controlled. All of this is written
        // before the level load is activated.
        world->bIsPlayerControlled[0] = bPlayerJoined[0];
        world->bIsPlayerControlled[1] = bPlayerJoined[1];
        world->bReplayMode = true;
    }
    LoadLevel_Activate(true, false);
}

int CharSelectScreen::OnExit() {
    const int r = UIScreen::OnExit();
    if (UISystem* sys = UI_GetSystem(this)) sys->bAllowAnyInputControl = false;
    HideAllChars();
    // The chosen buttons were disabled by SelectCharacter and must be released before the indices
    // that identify them are reset.
    Send(pButtons ? pButtons->GetChild(iPlayer1Select) : nullptr, UIMSG_Enable);
    Send(pButtons ? pButtons->GetChild(iPlayer2Select) : nullptr, UIMSG_Enable);
    iPlayer1Select = iPlayer2Select = 0;
    // Update may have switched either pointer off, so both are turned on again on the way out.
    UIControls_EnablePointer(0);
    UIControls_EnablePointer(1);
    return r;
}

void CharSelectScreen::Draw(const RenderContext& context) {
    UIContainer::Draw(context);
    CharSelectInfo* list = CurrentList();
    // All ten slots are drawn without checking the number read; a blank entry has zero width and
    // height and covers no pixels.
    for (int i = 0; i < CHARSELECT_MAX_ENTRIES; i++) {
        DrawAvatar(&list[i], i == iPlayer1Select, i == iPlayer2Select);
        // The go text stays above the avatars.
        if (pGoImages && pGoImages->IsVisible() && pGoText && pGoText->IsVisible()) pGoText->Draw(context);
    }
}

void CharSelectScreen::DrawAvatar(CharSelectInfo* info, bool sel1, bool sel2) {
    // When both players hold the same character, player 0's highlight wins.
    QVMaterial* m = sel1 ? pSelectedAvatarsMaterial : sel2 ? pSelected2AvatarsMaterial : pNormalAvatarsMaterial;
    if (!m) return;
    Matrix transform = Matrix::identity;
    transform.SetTranslation(info->pos);
    // Texels become texture coordinates in the 256 by 256 sheet: a left edge of 64 and a width of
    // 64 give l = 0.25 and r = 0.5.
    const float l = info->topleft.x / 256.0f, t = info->topleft.y / 256.0f;
    const float r = (info->topleft.x + info->width) / 256.0f, b = (info->topleft.y + info->height) / 256.0f;
    QVMaterial_SetMaterial(m);
    QVPrimitive(4 | 8, 1);
    QVSetMatrix(transform);
    QVBegin(4);
    // The corners are relative to pos. Both axes are flipped against the sheet: x = 0 takes the
    // right edge r, and y = 0 takes the bottom edge b.
    const struct {
        float x, y, u, v;
    } corners[4] = {{0.0f, info->height, r, t}, {0.0f, 0.0f, r, b}, {info->width, info->height, l, t},
                    {info->width, 0.0f, l, b}};
    for (const auto& c : corners) {
        QVSetColorV(kWhite);
        QVSetTexCoord1F(c.u, c.v);
        QVSetPositionF(c.x, c.y, 0.0f);
    }
    QVEnd();
    QVEndPrimitive();
}
