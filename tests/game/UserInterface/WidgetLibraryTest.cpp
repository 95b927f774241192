// The widget library: its registry rows and type tests, UI lines that name its
// classes, and the layouts, animations and drawn geometry of its widgets.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "IniCompiler.h"
#include "game/UserInterface/AVButtonText.h"
#include "game/UserInterface/BorderedContainer.h"
#include "game/UserInterface/PZButton.h"
#include "game/UserInterface/ProgressBar.h"
#include "game/UserInterface/PromptGroup.h"
#include "game/UserInterface/TintedButton.h"
#include "game/UserInterface/UIScroller.h"
#include "game/UserInterface/UITools.h"
#include "platform/GXHost.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/MaterialFixture.h"
#include "qv/render/QVFont.h"
#include "support/TestFont.h"

namespace {

// The registry as a list of descriptors, head first.
std::vector<UIObjectDescriptor*> Registry() {
    // A snapshot of pointers in list order. Two snapshots compare equal only if the same
    // descriptors stand in the same order, which the registry test relies on.
    std::vector<UIObjectDescriptor*> out;
    for (UIObjectDescriptor* d = UIObjectDescriptor::list; d; d = d->next) out.push_back(d);
    return out;
}

// Empties the registry for one test and puts the earlier one back after it.
class FreshRegistry {
public:
    // The snapshot is taken in the initializer, before the body clears the head; afterwards the
    // old entries could no longer be reached from it.
    FreshRegistry() : saved(Registry()) { UIObjectDescriptor::list = nullptr; }
    // What the test registered is dropped first, then the saved descriptors go back in their old
    // order. The last call adds library classes the saved registry did not have, and changes
    // nothing if they are there.
    ~FreshRegistry() {
        UIObjectDescriptor::list = nullptr;
        for (UIObjectDescriptor* d : saved) d->Register();
        UITools_RegisterAll();
    }

private:
    std::vector<UIObjectDescriptor*> saved;
};

// Gives each test a current string table, a frame time of a sixtieth and the registered library
// classes. Objects from Make are held in a list and destroyed at the end; those from Child are
// left to their parent.
class WidgetLibraryTest : public MaterialFixture {
protected:
    UIStringTable strings;
    UIStringTable* previous = nullptr;
    std::vector<UIObject*> made;

    void SetUp() override {
        MaterialFixture::SetUp();
        strings.Init(4096);
        previous = UIStringTable_SetCurrent(&strings);
        gUpdateTimeDelta = 1.0f / 60.0f;
        UITools_RegisterAll();
    }
    void TearDown() override {
        // Widgets go first, while the font module and the string table they may use are still up.
        // The rest is taken down in the reverse order of its setup.
        for (UIObject* o : made) o->Destroy();
        if (fontMounted) QVFont::DeinitModule();
        UIStringTable_SetCurrent(previous);
        strings.Deinit();
        MaterialFixture::TearDown();
    }
    template <class T>
    T* Make() {
        // Instances come from the class's descriptor, not from new, and the cast confirms that the
        // descriptor made the class asked for. A test must not destroy the result itself, because
        // TearDown does.
        T* o = ui_cast<T*>(T::descriptor.CreateInstance());
        EXPECT_NE(o, nullptr);
        made.push_back(o);
        return o;
    }
    template <class T>
    static T* Child(UIContainer* parent) {
        T* o = ui_cast<T*>(T::descriptor.CreateInstance());
        // With no object to stand before, the new child goes last, so children are numbered in the
        // order they are made.
        parent->AddBefore(nullptr, o);
        return o;
    }
    // The disc's data archive with the test font as "Font_Arial" and the given UI files.
    void MountFiles(const std::vector<std::pair<std::string, std::string>>& uiFiles) {
        // The font is in the archive even when no UI files are given, which is how the text tests
        // use it.
        std::vector<RkvInputFile> files;
        RkvInputFile font;
        font.name = "Font_Arial.FNB";
        font.data = TestFontBytes(TestFontSource());
        files.push_back(font);
        for (const auto& [name, text] : uiFiles) {
            RkvInputFile f;
            // The text is compiled to its binary form and stored with ".bni" added: "menu.ui"
            // becomes "menu.ui.bni", while a test still loads it as "menu.ui".
            f.name = name + ".bni";
            std::string error;
            EXPECT_TRUE(Ini_Compile(text, name, &f.data, &error)) << error;
            files.push_back(f);
        }
        // The archive has to be mounted before the font module starts, so that the font file is
        // there to be found. The flag then tells TearDown that there is a module to shut down.
        Mount(files);
        QVFont::InitModule();
        fontMounted = true;
    }
    // The draws recorded since the log was cleared.
    static std::vector<GXHostDraw> Draws() { return std::vector<GXHostDraw>(GXHostDraws().begin(), GXHostDraws().end()); }
    bool fontMounted = false;
};

// ---- registry -------------------------------------------------------------------------------------

TEST_F(WidgetLibraryTest, RegistryListsTheFrameworkThenTheLibraryInTableOrderOnce) {
    // The order is checked as well as the names. A class added to the library needs its row here
    // at the right place and a new count in the array's size, the total and the loop.
    const char* const rows[53] = {
        "LetterScroller", "BorderedContainer", "BorderedContainerNoBG", "BorderedContainerRedBG", "AVHeading",
        "BorderedBox", "AlphaEdgedImage", "UIClearDepth", "GlowButton", "PromptGroup", "AVPromptGroup", "ProgressBar",
        "BorderedProgressBar", "NoisySystem", "NoisyCameraShakeSystem", "NoisyButtonGroup",
        "NoisyCameraShakeButtonGroup", "MarkerButtonGroup", "ThrobButton", "DSText", "GameText", "AVDualButton",
        "AVSmallButton", "TintedButton", "TintedToggleButton", "TintedImage", "TintedText", "TintedWideButtonText",
        "AVExpandButton", "AVDuelCharacterText", "UnTintedImage", "DuelPortrait", "AVMCButton", "AVButton",
        "AVDarkButton", "AVButtonText", "WideText", "OutlinedText", "GlowImage", "ScrollerArrow", "UIScroller",
        "SubtitledVideoScreen", "FeatProgBar", "PZButton", "PZMCButton", "PZSlider", "PZCycler", "PZShopButton",
        "VideoTestScreen", "PlanetMissionScreen", "CharSelectScreen", "StatusScreen", "ScrollingText"};
    // SetUp has already registered the library, so the registry must be emptied before the system
    // is made; otherwise the framework's count below would include the library's rows.
    FreshRegistry fresh;
    UISystem* system = Make<UISystem>();  // its Init registers the framework's classes
    ASSERT_NE(system, nullptr);
    const size_t framework = Registry().size();
    UITools_RegisterAll();
    const std::vector<UIObjectDescriptor*> after = Registry();
    ASSERT_EQ(after.size(), framework + 53);
    for (int i = 0; i < 53; i++) EXPECT_STREQ(after[framework + i]->pName, rows[i]) << i;
    UITools_RegisterAll();
    EXPECT_EQ(Registry(), after) << "a second call changes nothing";
}

TEST_F(WidgetLibraryTest, ALineNamingALibraryClassMakesItOnlyOnceRegistered) {
    // The class is written in lower case while its registry name is "AVButton", so this also shows
    // that the lookup ignores case.
    MountFiles({{"menu.ui", "Menu\n{\n    avbutton\n    {\n        id = Go\n    }\n}\n"}});
    {
        FreshRegistry fresh;
        UISystem* before = Make<UISystem>();
        // Loading still succeeds with an unknown class; just the object is left out. The same file
        // is loaded again below, so registration is the one thing that differs.
        ASSERT_TRUE(before->Load("menu.ui", nullptr));
        EXPECT_EQ(before->GetChildCount(), 0) << "an unknown class is a line no class reads";
        UITools_RegisterAll();
        UISystem* after = Make<UISystem>();
        ASSERT_TRUE(after->Load("menu.ui", nullptr));
        AVButton* go = ui_cast<AVButton*>(after->FindChild("Go"));
        ASSERT_NE(go, nullptr);
        // The descriptor is compared directly because the cast would also accept a class derived
        // from AVButton, such as AVMCButton.
        EXPECT_EQ(go->pDescriptor, &AVButton::descriptor);
    }
}

TEST_F(WidgetLibraryTest, TypeTestsFollowTheRegistryParents) {
    AVMCButton* mc = Make<AVMCButton>();
    MarkerButtonGroup* marker = Make<MarkerButtonGroup>();
    AVExpandButton* expand = Make<AVExpandButton>();
    UIClearDepth* clear = Make<UIClearDepth>();
    // Reading a field through the cast pointer checks the object's layout and not just the
    // registry's answer: the derived class must begin with a complete AVButton.
    AVButton* asAV = ui_cast<AVButton*>(mc);
    ASSERT_NE(asAV, nullptr);
    EXPECT_EQ(asAV->progress, 0.0f) << "an AVMCButton is laid out as a whole AVButton";
    EXPECT_NE(ui_cast<UIButton*>(mc), nullptr);
    // A button group is not a button, and a shared parent is not enough: the marker and noisy
    // groups both build on UIButtonGroup, yet neither cast between such siblings nor the one from
    // expand to toggle button succeeds.
    EXPECT_EQ(ui_cast<UIButton*>(marker), nullptr);
    EXPECT_NE(ui_cast<UIButtonGroup*>(marker), nullptr);
    EXPECT_EQ(ui_cast<NoisyButtonGroup*>(marker), nullptr);
    EXPECT_NE(ui_cast<TintedButton*>(expand), nullptr);
    EXPECT_EQ(ui_cast<TintedToggleButton*>(expand), nullptr);
    EXPECT_NE(ui_cast<UIClearDepth*>(clear), nullptr);
    EXPECT_EQ(ui_cast<UIContainer*>(clear), nullptr) << "no type test but its own";
    EXPECT_EQ(ui_cast<UIText*>(clear), nullptr);
}

TEST_F(WidgetLibraryTest, ConstructingOnNullMemoryDoesNothing) {
    // One button and one group stand for the two kinds of widget. The test passes if both calls
    // return without touching the null address.
    Constructor<AVButton>::Construct(nullptr);
    Constructor<MarkerButtonGroup>::Construct(nullptr);
    SUCCEED();
}

// ---- prompt rows ----------------------------------------------------------------------------------

TEST_F(WidgetLibraryTest, PromptRowsShareTheWidthInEqualSlots) {
    // With 600 to share, three texts of 100 leave 300, split into four gaps of 75: each slot is
    // 175 wide and the centres are -175, 0 and 175. Three texts of 300 need 900, so the scale
    // shrinks by 600/900 and each slot is 200 wide on screen.
    struct Case {
        float textWidth;
        float gap, scale, firstX, step;
    } const cases[] = {
        {100.0f, 75.0f, 1.25f, -175.0f, 175.0f},              // room to spare: equal gaps
        {300.0f, 0.0f, 1.25f * 600.0f / 900.0f, -200.0f, 200.0f},  // too wide: shrunk to fit, no gaps
    };
    for (const Case& c : cases) {
        PromptGroup* row = Make<PromptGroup>();
        row->attributes.width = 600.0f;
        UIText* texts[4];
        for (UIText*& t : texts) {
            t = Child<UIText>(row);
            t->attributes.width = c.textWidth;
        }
        texts[2]->bVisible = false;
        // A position the layout would not produce, so that a hidden prompt being moved shows up.
        texts[2]->attributes.position.x = 12.0f;
        row->SendScriptMessage(UIMSG_Reset, 0);
        EXPECT_EQ(row->attributes.position.x, 320.0f);
        EXPECT_EQ(row->attributes.position.y, 460.0f);
        // The hidden third prompt is skipped, so the fourth takes the third slot.
        const UIText* shown[3] = {texts[0], texts[1], texts[3]};
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(shown[i]->attributes.position.x, c.firstX + i * c.step, 1e-3f) << c.textWidth << " " << i;
            EXPECT_NEAR(shown[i]->attributes.scale, c.scale, 1e-5f);
            // A prompt's width is kept in units before shrinking, so the gap is divided by the
            // shrink factor. The first row gives 100 + 75 = 175; the second has no gap and keeps
            // 300, though it covers 200 on screen.
            EXPECT_NEAR(shown[i]->attributes.width, c.textWidth + c.gap / (c.scale / 1.25f), 1e-3f);
            EXPECT_EQ(shown[i]->attributes.alignment, UIALIGN_Centre | UIALIGN_Middle);
        }
        EXPECT_EQ(texts[2]->attributes.position.x, 12.0f) << "a hidden prompt neither counts nor moves";
        EXPECT_EQ(texts[2]->attributes.width, c.textWidth);
    }
}

// A row given no width keeps its prompts at their own size side by side,
// centred on the group, rather than dividing by the width it lacks.
TEST_F(WidgetLibraryTest, APromptRowWithoutAWidthKeepsItsPromptsSize) {
    PromptGroup* row = Make<PromptGroup>();
    UIText* texts[2];
    for (UIText*& t : texts) {
        t = Child<UIText>(row);
        t->attributes.width = 100.0f;
    }
    row->SendScriptMessage(UIMSG_Reset, 0);
    for (int i = 0; i < 2; i++) {
        // Two prompts of 100 make a row from -100 to 100, so their centres are at -50 and 50.
        EXPECT_FLOAT_EQ(texts[i]->attributes.position.x, -50.0f + 100.0f * i) << i;
        EXPECT_FLOAT_EQ(texts[i]->attributes.width, 100.0f) << i;
        EXPECT_FLOAT_EQ(texts[i]->attributes.scale, 1.25f) << i;
    }
}

// An edge-faded image is five strips; one of no width or no height draws
// nothing, where its edges' share of the texture would divide by zero.
TEST_F(WidgetLibraryTest, AnEdgeFadedImageOfNoSizeDrawsNothing) {
    const struct {
        float w, h;
        size_t strips;
    } cases[] = {{100.0f, 50.0f, 5u}, {0.0f, 50.0f, 0u}, {100.0f, 0.0f, 0u}, {-10.0f, 50.0f, 0u}};
    for (const auto& c : cases) {
        AlphaEdgedImage* image = Make<AlphaEdgedImage>();
        image->attributes.width = c.w;
        image->attributes.height = c.h;
        GXHostClearLog();
        image->Draw(RenderContext());
        const std::vector<GXHostDraw> draws = Draws();
        ASSERT_EQ(draws.size(), c.strips) << c.w << " x " << c.h;
        // Cases without strips skip this loop. For the image that is drawn, both texture
        // coordinates of each vertex must be finite.
        for (const GXHostDraw& d : draws)
            for (const GXHostVertex& v : d.vertices)
                for (int k = 0; k < 2; k++) EXPECT_TRUE(std::isfinite(v.tex[0][k])) << c.w << " x " << c.h;
    }
}

// ---- the scroller -------------------------------------------------------------------------------

TEST_F(WidgetLibraryTest, ScrollerShowsWhatFitsAndMovesWithTheSelection) {
    // Four buttons of height 20 stand at 0, 20, 40 and 60 in a window 50 high. The first two end
    // at 40 and fit; the third would end at 60 and is hidden, so the down arrow shows.
    UIScroller* list = Make<UIScroller>();
    list->attributes.height = 50.0f;
    // No layout is loaded, so the arrows are set by hand before CheckButtons switches them.
    list->pDownArrowImage = ui_cast<UIImage*>(UIImage::descriptor.CreateInstance());
    list->pUpArrowImage = ui_cast<UIImage*>(UIImage::descriptor.CreateInstance());
    UIButton* b[4];
    for (int i = 0; i < 4; i++) {
        b[i] = Child<UIButton>(list);
        b[i]->attributes.position.y = 20.0f * i;
        b[i]->attributes.height = 20.0f;
    }
    list->CheckButtons();
    EXPECT_TRUE(b[0]->bVisible && b[1]->bVisible);
    EXPECT_FALSE(b[2]->bVisible || b[3]->bVisible);
    EXPECT_TRUE(list->pDownArrowImage->bVisible);
    EXPECT_FALSE(list->pUpArrowImage->bVisible);

    list->SetSelection(0);
    list->SetSelection(1);
    EXPECT_EQ(b[1]->attributes.position.y, 20.0f) << "a visible selection does not scroll";
    // The selection goes from the button at 20 to the one at 40, so the whole list moves up by 20.
    // That puts the first button at -20, above the window, and the up arrow appears.
    list->SetSelection(2);  // hidden: the list steps by the distance between the two
    EXPECT_EQ(b[2]->attributes.position.y, 20.0f);
    EXPECT_TRUE(b[2]->bVisible);
    // This button now stands at 40, where the third was hidden before the scroll, so position
    // alone does not decide what is shown.
    EXPECT_TRUE(b[3]->bVisible) << "its upper half fits";
    EXPECT_TRUE(list->pUpArrowImage->bVisible);

    // The last button is selected first so that the next call is a step from last to first. The
    // list must then return to its starting place and not just move by one button.
    list->SetSelection(3);
    list->SetSelection(0);  // wraps from the last to the first
    EXPECT_EQ(b[0]->attributes.position.y, 0.0f);
    EXPECT_TRUE(b[0]->bVisible);
    EXPECT_FALSE(list->pUpArrowImage->bVisible);

    UIScroller* shortList = Make<UIScroller>();
    shortList->attributes.height = 50.0f;
    // No up arrow is set here. The two buttons end at 40, inside the height of 50, so there is
    // nothing to scroll to.
    shortList->pDownArrowImage = ui_cast<UIImage*>(UIImage::descriptor.CreateInstance());
    for (int i = 0; i < 2; i++) {
        UIButton* s = Child<UIButton>(shortList);
        s->attributes.position.y = 20.0f * i;
        s->attributes.height = 20.0f;
    }
    shortList->CheckButtons();
    EXPECT_FALSE(shortList->pDownArrowImage->bVisible) << "a list that fits shows no arrow";
}

// ---- textured buttons ---------------------------------------------------------------------------

TEST_F(WidgetLibraryTest, SliderStepsEndExactlyAtItsEnds) {
    PZSlider* slider = Make<PZSlider>();
    // Both starting values lie 0.02 from an end, and the results are compared exactly: a step has
    // to land on 1 or 0 itself, neither past it nor a rounding error away.
    slider->SetProgress(0.98f);
    slider->SendScriptMessage(UIMSG_SelectNext, 0);
    EXPECT_EQ(slider->fPercentage, 1.0f);
    slider->SetProgress(0.02f);
    slider->SendScriptMessage(UIMSG_SelectPrevious, 0);
    EXPECT_EQ(slider->fPercentage, 0.0f);
}

TEST_F(WidgetLibraryTest, CyclerWrapsThroughItsChildren) {
    PZCycler* cycler = Make<PZCycler>();
    UIObject* option[3];
    for (UIObject*& o : option) o = Child<UIButton>(cycler);
    // Resolve comes after the children are added, since it picks the first of them as the current
    // option.
    cycler->Resolve();
    EXPECT_EQ(cycler->GetOption(), 0);
    // With three options, next from 2 gives 3, which wraps to 0, and previous from 0 wraps back to
    // 2. The option left behind is both hidden and disabled, so it can be neither seen nor chosen.
    cycler->SelectOption(2);
    cycler->SendScriptMessage(UIMSG_SelectNext, 0);
    EXPECT_EQ(cycler->GetOption(), 0);
    EXPECT_TRUE(option[0]->bVisible && option[0]->bEnabled && option[0]->bSelected);
    EXPECT_FALSE(option[2]->bVisible || option[2]->bEnabled);
    cycler->SendScriptMessage(UIMSG_SelectPrevious, 0);
    EXPECT_EQ(cycler->GetOption(), 2);

    // A cycler without children has nothing to step to (and no division by its count).
    PZCycler* empty = Make<PZCycler>();
    empty->Resolve();
    empty->SendScriptMessage(UIMSG_SelectNext, 0);
    empty->SendScriptMessage(UIMSG_SelectPrevious, 0);
    // -1 stands for no option, and steps in either direction leave it so.
    EXPECT_EQ(empty->GetOption(), -1);
}

// ---- standard buttons ---------------------------------------------------------------------------

TEST_F(WidgetLibraryTest, SmallButtonFillAndGrippersGrowFromTheCentre) {
    AVSmallButton* button = Make<AVSmallButton>();
    button->attributes.width = 200.0f;
    button->attributes.height = 40.0f;
    button->SendScriptMessage(UIMSG_Select, 0);
    // Progress is set directly and Update is not called, so the drawing is checked exactly
    // half-way.
    button->progress = 0.5f;
    GXHostClearLog();
    button->Draw(RenderContext());
    const std::vector<GXHostDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 4u) << "bar, fill and the two gripper strips";
    ASSERT_EQ(draws[1].vertices.size(), 6u);
    // The button is drawn from its left edge, so the centre is half of 200. At progress 0.5 the
    // grippers are at half of that half width, 50 to each side, while the fill stops a little
    // inside them at 43.4.
    const float cx = 100.0f;
    EXPECT_NEAR(draws[1].vertices[0].pos[0], cx - 43.4f, 1e-4f);
    EXPECT_NEAR(draws[1].vertices[4].pos[0], cx + 43.4f, 1e-4f);
    for (int strip = 2; strip < 4; strip++) {
        ASSERT_EQ(draws[strip].vertices.size(), 8u);
        EXPECT_NEAR(draws[strip].vertices[0].pos[0], cx - 50.0f, 1e-4f);
        EXPECT_NEAR(draws[strip].vertices[7].pos[0], cx + 50.0f, 1e-4f);
    }
}

TEST_F(WidgetLibraryTest, StandardButtonSelectionProgress) {
    AVButton* button = Make<AVButton>();
    button->attributes.width = 400.0f;
    button->attributes.height = 30.0f;
    button->SendScriptMessage(UIMSG_Select, 0);
    // Fifteen frames of a sixtieth are 0.25 s. The comparison is exact, so the sum of the steps
    // must be held at 1.
    for (int f = 0; f < 15; f++) button->Update();
    EXPECT_EQ(button->progress, 1.0f) << "a quarter second";
    // Moved away from the end, so that Reset has something to do.
    button->progress = 0.3f;
    button->SendScriptMessage(UIMSG_Reset, 0);
    EXPECT_EQ(button->progress, 1.0f) << "Reset jumps to the end";
    button->Update();
    EXPECT_EQ(button->progress, 1.0f);
    GXHostClearLog();
    button->Draw(RenderContext());
    EXPECT_EQ(Draws().size(), 6u) << "four corners and two sides";

    // Disabling leaves bSelected set, so the progress has to follow the enabled state too: it runs
    // back from 1 to 0 although the button is still the selected one.
    button->SendScriptMessage(UIMSG_Disable, 0);
    ASSERT_TRUE(button->bSelected);
    for (int f = 0; f < 16; f++) button->Update();  // a quarter second, and a frame for rounding
    EXPECT_EQ(button->progress, 0.0f);
    GXHostClearLog();
    button->Draw(RenderContext());
    EXPECT_TRUE(Draws().empty()) << "selected but disabled: no grippers";
}

// ---- bars and texts -----------------------------------------------------------------------------

TEST_F(WidgetLibraryTest, ProgressBarCutsItsTextureUnclamped) {
    ProgressBar* bar = Make<ProgressBar>();
    bar->attributes.width = 200.0f;
    // LoadDone keeps the laid-out width of 200 as the full width, so it must come before the first
    // SetProgress. Each call starts from that width: 0.25 gives 50, and 1.5 then gives 300, not
    // 1.5 times the 50 just set.
    bar->LoadDone();
    bar->SetProgress(0.25f);
    EXPECT_EQ(bar->attributes.width, 50.0f);
    EXPECT_EQ(bar->u1, 0.0f);
    EXPECT_EQ(bar->u2, 0.25f);
    bar->SetProgress(1.5f);
    EXPECT_EQ(bar->attributes.width, 300.0f);
    EXPECT_EQ(bar->u2, 1.5f);
}

TEST_F(WidgetLibraryTest, FeatBarFillsItsShareOfTheFrame) {
    // The bar needs both materials, each with its texture. The textures are 8 pixels wide while
    // the bar is drawn 128 wide, so its size does not come from them.
    Mount({Tex("Feats_ProgressBar", 8, 8), Tex("Feats_ProgressBar_Stroke", 8, 8),
           Min("Feats_ProgressBar", "name = Feats_ProgressBar\nalias = Feats_ProgressBar\n"),
           Min("Feats_ProgressBar_Stroke", "name = Feats_ProgressBar_Stroke\nalias = Feats_ProgressBar_Stroke\n")});
    FeatProgBar* feat = Make<FeatProgBar>();
    // Centred alignment puts the origin in the middle of the bar, which gives edges at -64 and 64.
    feat->attributes.alignment = UIALIGN_Centre | UIALIGN_Middle;
    feat->LoadResources();
    ASSERT_NE(feat->pBarMaterial, nullptr);
    feat->SetValue(0.5f);
    GXHostClearLog();
    feat->Draw(RenderContext());
    const std::vector<GXHostDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].vertices[0].pos[0], -64.0f);
    EXPECT_EQ(draws[0].vertices[1].pos[0], 64.0f);
    // The fill shares the frame's left edge and grows to the right: -64 + 0.5 x 128 = 0.
    EXPECT_EQ(draws[1].vertices[0].pos[0], -64.0f);
    EXPECT_EQ(draws[1].vertices[1].pos[0], 0.0f) << "64 of 128 pixels";
}

TEST_F(WidgetLibraryTest, OutlinedTextDrawsEightBlackCopiesFirst) {
    MountFiles({});
    OutlinedText* text = Make<OutlinedText>();
    text->SetFontName("Font_Arial");
    text->SetText("A");
    text->attributes.width = 100.0f;
    text->attributes.height = 40.0f;
    text->attributes.scale = 2.0f;
    // The scale is written straight into the attributes, so the bit that marks it as set has to be
    // added by hand.
    text->attributes.mask |= UIATTR_Scale;
    text->LoadResources();
    ASSERT_NE(text->pFont, nullptr);
    GXHostClearLog();
    text->Draw(RenderContext());
    const std::vector<DrawnGlyph> glyphs = DrawnGlyphs();
    ASSERT_EQ(glyphs.size(), 9u);
    // The text itself is drawn last, on top of its outline, and the copies are measured from it.
    const DrawnGlyph& own = glyphs[8];
    EXPECT_EQ(own.colour.r, 128);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(glyphs[i].colour.r + glyphs[i].colour.g + glyphs[i].colour.b, 0) << i << ": black";
        const float dx = glyphs[i].x0 - own.x0, dy = glyphs[i].y0 - own.y0;
        // At scale 2 the distance is 1.5 for each of the eight copies, the diagonal ones included,
        // so they lie on a circle and not on a square.
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 0.75f * 2.0f, 1e-3f) << "0.75 x scale away";
    }
}

TEST_F(WidgetLibraryTest, ScrollingTextStartsOverWhenItsTextChanges) {
    MountFiles({});
    ScrollingText* text = Make<ScrollingText>();
    text->SetFontName("Font_Arial");
    text->attributes.width = 200.0f;
    text->attributes.height = 40.0f;
    text->LoadResources();
    std::string longText;
    // A hundred characters, enough to need more than one line in a box 200 wide; a text that fits
    // would not scroll.
    for (int i = 0; i < 20; i++) longText += "word ";
    text->SetText(longText.c_str());
    // Draw itself advances the scroll clock; Update is not called here. At a sixtieth per frame,
    // 121 draws take it just past two seconds.
    for (int f = 0; f < 121; f++) text->Draw(RenderContext());
    EXPECT_GT(text->iWrapLine, 0) << "two seconds on, the text moved up a line";
    text->SetText("short");
    // The restart is checked after one more Draw, not straight after SetText.
    text->Draw(RenderContext());
    EXPECT_EQ(text->iWrapLine, 0) << "a new text starts at its start";
}

}  // namespace
