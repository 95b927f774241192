// The object model: UI files read into trees of registered classes, names,
// lookups, alignment words, the string table and events.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/TestIni.h"
#include "support/TestUIFiles.h"
#include "ui/UIWidgets.h"

namespace {

// Each test gets its own string table, made current before the system is created, so that names
// read from the UI files are stored there and not in whatever table was current before.
class UIObjectTest : public ::testing::Test {
protected:
    UIStringTable strings;
    UIStringTable* previous = nullptr;
    UISystem* system = nullptr;
    TestUIFiles files;

    void SetUp() override {
        strings.Init(4096);
        previous = UIStringTable_SetCurrent(&strings);
        system = ui_cast<UISystem*>(UISystem::descriptor.CreateInstance());
        ASSERT_NE(system, nullptr);
    }
    // Undoes SetUp backwards: the objects go first, while the table their names point into is
    // still current, then the earlier table comes back and this one is emptied.
    void TearDown() override {
        system->Destroy();
        UIStringTable_SetCurrent(previous);
        strings.Deinit();
    }
    // Loads `text` as the file "test.ui" (and `more` beside it) into the system.
    bool Load(const std::string& text, const std::map<std::string, std::string>& more = {}) {
        // The copy lets test.ui be added beside the other files; an entry of that name already in
        // `more` would be replaced.
        std::map<std::string, std::string> all = more;
        all["test.ui"] = text;
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value, which a
        // function returning bool does not allow.
        EXPECT_TRUE(files.Make(all));
        const bool ok = system->Load("test.ui", nullptr);
        // Runs after the whole file is read, so an event may name an object that stands further
        // down. It runs after a failed load too, and the load's own result is what the caller
        // gets.
        system->Resolve();
        return ok;
    }
};

// The low two bits hold the horizontal word (left 0, centre 1, right 2) and the next two the
// vertical one (top 0, middle 4, bottom 8). "centre middle" is therefore 1 + 4 = 5, and "right"
// over an earlier 8 keeps the bottom bit and gives 10. A number counts only as the first value:
// "6" replaces everything, while the 7 in "centre 7" is ignored.
TEST(UIAlignment, WordsChangeTheirOwnBitsAndANumberIsTheWhole) {
    TestIni ini(
        "a = centre middle\nb = bottom right\nc = 6\nd = centre 7\ne = right\nf = TOP Left\n");
    struct Case {
        const char* field;
        int before, after;
    } cases[] = {{"a", 0, 5}, {"b", 0, 10}, {"c", 0, 6}, {"d", 0, 1}, {"e", 8, 10}, {"f", 10, 0}};
    for (const Case& c : cases) {
        QVIniLine* line = ini.ini.GotoLine(nullptr, c.field);
        ASSERT_NE(line, nullptr) << c.field;
        EXPECT_EQ(UI_ReadAlignment(line, c.before), c.after) << c.field;
    }
}

TEST_F(UIObjectTest, ClassLinesInAnyCaseBuildTheTreeInFileOrder) {
    ASSERT_TRUE(Load(R"(Root
{
    uibutton
    {
        id = First
        UITEXT
        {
            id = Label
            text = "Go"
            alignment = centre middle
        }
    }
    UIImage
    {
        id = Second
        position = 1 2 3
        colour = 0.5 0.5 0.5 1
    }
    NoSuchClass
    {
        id = Ignored
    }
    UIScreen
    {
        id = Screen
    }
}
)"));
    // Four blocks stand in the root, but the unknown class makes no object and its block is passed
    // over whole, so the screen after it lands at index 2.
    ASSERT_EQ(system->childCount, 3);
    UIButton* first = ui_cast<UIButton*>(system->GetChild(0));
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName(), "First");
    EXPECT_NE(ui_cast<UIContainer*>(first), nullptr);  // a button is a container
    EXPECT_EQ(ui_cast<UIScreen*>(first), nullptr);
    UIText* label = ui_cast<UIText*>(first->GetChild(0));
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->pText, "Go");
    EXPECT_EQ(label->attributes.alignment, 5);
    // The mask names only the attributes the file set; the text itself is not one of them.
    EXPECT_EQ(label->attributes.mask, UIATTR_Alignment);
    UIImage* second = ui_cast<UIImage*>(system->GetChild(1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->attributes.position.y, 2.0f);
    EXPECT_EQ(second->attributes.mask, UIATTR_Position | UIATTR_Colour);
    EXPECT_NE(ui_cast<UIScreen*>(system->GetChild(2)), nullptr);
    // An index off either end gives null instead of reading outside the children.
    EXPECT_EQ(system->GetChild(-1), nullptr);
    EXPECT_EQ(system->GetChild(system->childCount), nullptr);
    EXPECT_EQ(label->GetParent(), first);
}

// Shared stands both inside Panel and under the root, so which object comes back shows the order
// in which Find looks.
TEST_F(UIObjectTest, FindLooksAtSiblingsThenChildrenThenTheRoot) {
    ASSERT_TRUE(Load(R"(Root
{
    UIContainer
    {
        id = Panel
        UIText
        {
            id = Shared
        }
        UIContainer
        {
            id = Inner
            UIText
            {
                id = Deep
            }
        }
    }
    UIText
    {
        id = Shared
    }
    UIText
    {
        id = shared
    }
}
)"));
    UIContainer* panel = ui_cast<UIContainer*>(system->FindChild("panel"));
    ASSERT_NE(panel, nullptr);
    UIObject* inner = panel->FindChild("Inner");
    ASSERT_NE(inner, nullptr);
    // System, this and parent are reserved words of Find, matched in any case before they could be
    // taken for object names.
    EXPECT_EQ(inner->Find("SYSTEM"), system);
    EXPECT_EQ(inner->Find("This"), inner);
    EXPECT_EQ(inner->Find("parent"), panel);
    EXPECT_EQ(inner->Find("Shared"), panel->GetChild(0));  // the sibling before the root's child
    EXPECT_EQ(panel->Find("Shared"), system->GetChild(1));  // its siblings before its own children
    // Neither Inner's siblings nor the root's children are called Deep, so the search gets it from
    // Inner's own children.
    EXPECT_EQ(inner->Find("Deep"), ui_cast<UIContainer*>(inner)->GetChild(0));
    EXPECT_EQ(panel->Find("Deep"), nullptr);  // one level at each place, no deeper
    EXPECT_EQ(inner->Find("Nowhere"), nullptr);
    // Names differing only in case share the first stored copy.
    EXPECT_EQ(system->GetChild(1)->pName, system->GetChild(2)->pName);
    EXPECT_STREQ(system->GetChild(2)->pName, "Shared");
}

// test.ui includes a.ui, which includes b.ui, which asks for both a.ui and test.ui again. Those
// two requests, the missing file and the climbing name are each skipped, and the load as a whole
// still succeeds.
TEST_F(UIObjectTest, IncludesNestAndLoopsMissingFilesAndClimbingNamesStop) {
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Load(R"(Root
{
    include = a.ui
    include = missing.ui
    include = ../outside.ui
    UIText
    {
        id = Last
    }
}
)",
                     {{"a.ui", "A\n{\n    UIText\n    {\n        id = FromA\n    }\n    include = b.ui\n}\n"},
                      {"b.ui", "B\n{\n    UIText\n    {\n        id = FromB\n    }\n    include = a.ui\n    include = test.ui\n}\n"}}));
    const std::string out = testing::internal::GetCapturedStdout();
    // Included objects become children of the including object at the place of the include line,
    // so FromA and FromB come before Last although they are two files deep.
    ASSERT_EQ(system->childCount, 3);
    EXPECT_STREQ(system->GetChild(0)->GetName(), "FromA");
    EXPECT_STREQ(system->GetChild(1)->GetName(), "FromB");
    EXPECT_STREQ(system->GetChild(2)->GetName(), "Last");
    EXPECT_NE(out.find("\"a.ui\" is not read: the file includes itself"), std::string::npos) << out;
    EXPECT_NE(out.find("\"../outside.ui\" is not read: a name may not climb"), std::string::npos) << out;
    // A missing file is passed over as an include but fails the load when it is the file asked
    // for.
    EXPECT_FALSE(system->Load("missing.ui", nullptr));
    EXPECT_FALSE(system->Load(nullptr, nullptr));
    EXPECT_EQ(system->childCount, 3);  // a missing file leaves the tree as it was
}

// The message decides how its argument is read: a number for SetSelection, an object for
// PushScreen. An argument standing before its message has no type yet and is dropped.
TEST_F(UIObjectTest, EventsReadTheirArgumentOnlyAfterTheirMessage) {
    EXPECT_EQ(GetMessageFromString("pushscreen"), UIMSG_PushScreen);
    EXPECT_EQ(GetMessageFromString("SETSELECTION"), UIMSG_SetSelection);
    EXPECT_EQ(GetMessageFromString("Jump"), UIMSG_None);
    EXPECT_EQ(GetMessageFromString(nullptr), UIMSG_None);
    ASSERT_TRUE(Load(R"(Root
{
    UIButtonGroup
    {
        id = Group
        UIButton
        {
            id = B0
        }
        UIButton
        {
            id = B1
        }
        UIButton
        {
            id = B2
        }
    }
    UIScreen
    {
        id = Screen
        OnUpPressed
        {
            target = Group
            message = SetSelection
            argument = 2
        }
        OnDownPressed
        {
            target = Group
            argument = 1
            message = SetSelection
        }
        OnEnter
        {
            target = system
            message = PushScreen
            argument = Other
        }
    }
    UIScreen
    {
        id = Other
    }
}
)"));
    UIScreen* screen = ui_cast<UIScreen*>(system->FindChild("Screen"));
    ASSERT_NE(screen, nullptr);
    UIButtonGroup* group = ui_cast<UIButtonGroup*>(system->FindChild("Group"));
    EXPECT_EQ(screen->event_inputUp.target, group);
    EXPECT_EQ(screen->event_inputUp.arg.i, 2);
    EXPECT_EQ(screen->event_inputDown.arg.i, 0);  // the argument came before the message
    // Other is defined after the screen that names it, so this pointer can be filled only once the
    // whole file is read.
    EXPECT_EQ(screen->event_enter.arg.h, system->FindChild("Other"));
    // The answer is the one the target gave to the message: the group could select button 2, so it
    // is 1.
    EXPECT_EQ(screen->OnUp(), 1);
    EXPECT_EQ(group->selection, 2);
    EXPECT_EQ(screen->OnLeft(), -1);  // no event: nothing sent
}

TEST(UIStringTable, AddsFoldCaseAndRemoveOnlyCountsOut) {
    UIStringTable t;
    t.Init(64);
    const char* a = t.Add("Name");
    EXPECT_EQ(t.Add("NAME"), a);
    EXPECT_EQ(t.referenceCount, 2);
    EXPECT_EQ(t.Add(nullptr), nullptr);
    // Remove lowers the count but keeps the text, so pointers handed out earlier stay valid.
    EXPECT_TRUE(t.Remove(a));
    EXPECT_EQ(t.referenceCount, 1);
    // The same text at another address: Remove goes by the pointer, not by the letters.
    char outside[] = "Name";
    EXPECT_FALSE(t.Remove(outside));  // not a pointer into the cache
    EXPECT_STREQ(t.Add(std::string(100, 'x').c_str()), "");  // a full cache gives the empty string
    t.Deinit();
}

// Colours given to the font are clamped before packing: a tint above 2 does
// not wrap into the next channel.
TEST(UIColour, PackedChannelsAreClamped) {
    // A channel of 1.0 packs to 0x80, which leaves room for tints up to about twice the full
    // colour.
    EXPECT_EQ(UI_PackColour(QVVector4(1, 1, 1, 1)), 0x80808080u);
    // Red is the lowest byte and alpha the highest. 3.0 would be 384 and is held at 0xFF, -1
    // becomes 0, 0.5 becomes 0x40 and 1.0 becomes 0x80, giving 0x804000FF.
    EXPECT_EQ(UI_PackColour(QVVector4(3.0f, -1.0f, 0.5f, 1.0f)), 0x804000FFu);
}

}  // namespace
