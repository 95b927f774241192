// `qvtool ui dump`: the tree the game builds from a UI file, with its
// includes followed from the file's folder and unread lines named.
#include <gtest/gtest.h>

#include <string>

#include "UITool.h"
#include "support/TempFolders.h"

namespace ui_tool_test {

// Class names are matched without regard to case and printed in the library's spelling: uiscreen
// becomes UIScreen. A line that the class or event does not read, such as colur, stays in its
// place with a mark and does not fail the dump.
TEST(UITool, DumpShowsClassesKeysEventsIncludesAndUnknownLines) {
    TempFolder dir("uidump");
    ASSERT_TRUE(dir.WriteText("main.ui", R"(Root
{
    uiscreen
    {
        id = First
        colur = 1 1 1 1
        OnCancelPressed
        {
            target = system
            message = PopScreen
            speed = 2
        }
    }
    include = part.ui
    include = missing.ui
}
)"));
    // The file includes itself, so following includes blindly would never end. The dump must show
    // its contents once and then name the loop.
    ASSERT_TRUE(dir.WriteText("part.ui", "Part\n{\n    UIText\n    {\n        id = Label\n        text = Hi\n    }\n    include = part.ui\n}\n"));
    std::string out, error;
    ASSERT_TRUE(UITool_Dump(dir.At("main.ui"), &out, &error)) << error;
    const char* expected = R"(Root
    UIScreen "First"
        id = First
        colur = 1 1 1 1    (unknown line)
        OnCancelPressed
            target = system
            message = PopScreen
            speed = 2    (unknown line)
    include part.ui
        UIText "Label"
            id = Label
            text = Hi
        include part.ui (not read: the file includes itself)
    include missing.ui
        (missing.ui is missing: nothing included)
)";
    // The whole text is compared, so order and indentation count too. An included file's objects
    // sit one level below its include line.
    EXPECT_EQ(out, expected);
    // A missing include is only noted in the tree, but a missing top file fails the dump and is
    // named in the error.
    EXPECT_FALSE(UITool_Dump(dir.At("none.ui"), &out, &error));
    EXPECT_NE(error.find("none.ui"), std::string::npos) << error;
}

// The button sits inside the container, so its lines must be indented below it. A class missing
// from the registered widgets, or a key such as uparrowimage that UIScroller did not read, would
// change the compared text.
TEST(UITool, DumpNamesTheWidgetLibrarysClasses) {
    TempFolder dir("uidumplib");
    ASSERT_TRUE(dir.WriteText("menu.ui", R"(Menu
{
    borderedcontainer
    {
        id = Frame
        AVButton
        {
            id = Go
        }
    }
    UIScroller
    {
        id = List
        uparrowimage = UI_Arrow_Up
    }
}
)"));
    std::string out, error;
    ASSERT_TRUE(UITool_Dump(dir.At("menu.ui"), &out, &error)) << error;
    const char* expected = R"(Menu
    BorderedContainer "Frame"
        id = Frame
        AVButton "Go"
            id = Go
    UIScroller "List"
        id = List
        uparrowimage = UI_Arrow_Up
)";
    EXPECT_EQ(out, expected);
}

}  // namespace ui_tool_test
