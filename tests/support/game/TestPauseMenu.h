#pragma once
// The pause menu's test seam (TestPauseMenu.cpp): counts the autosave
// screens that the pause menu was asked to show.
struct TestPauseMenuRecord {
    int autosaveErrorScreens = 0;
    int autosaveCardRemovedScreens = 0;
};
TestPauseMenuRecord& TestPauseMenu();
