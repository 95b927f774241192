// The movie screen: its completion event is sent when the movie has played
// to its end, not while it is still playing.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Host.h"
#include "platform/OS.h"
#include "qv/video/Video.h"
#include "support/MovieFixture.h"
#include "support/TempFolders.h"
#include "support/TestInputHosts.h"
#include "ui/UIControls.h"
#include "ui/UIWidgets.h"

// Its own namespace: the test files are compiled together.
namespace videoscreentest {
namespace {

// Counts the messages it is sent.
class MessageCounter : public UIContainer {
public:
    UI_DESCRIPTOR();
    int received = 0;
    int Message(UIMessage*) override {
        received++;
        return 1;
    }
};
UI_DEFINE_DESCRIPTOR(MessageCounter, &UIContainer::descriptor);

TEST(UIVideoScreen, CompleteIsSentOnceTheMovieHasPlayedToItsEnd) {
    TempDisc disc("videoscreen");
    TestMovie movie;
    movie.frames = 10;
    movie.rate = 30;  // a third of a second: about 20 display frames
    std::filesystem::create_directories(disc.At("video"));
    ASSERT_TRUE(Test_WriteMovie(disc.At("video/clipN.bik"), movie));
    OSHostReset();
    Video_InitModule();
    TestInputHosts_Start();
    UIControls_Setup();
    UIStringTable strings;
    strings.Init(1024);
    UIStringTable* previous = UIStringTable_SetCurrent(&strings);

    UIVideoScreen* screen = ui_cast<UIVideoScreen*>(UIVideoScreen::descriptor.CreateInstance());
    MessageCounter* done = ui_cast<MessageCounter*>(MessageCounter::descriptor.CreateInstance());
    ASSERT_TRUE(screen && done);
    screen->SetVideoName("clip");
    screen->event_complete.target = done;
    screen->event_complete.message = UIMSG_Show;
    screen->OnEnter();
    ASSERT_NE(screen->pVideo, nullptr);
    int firstComplete = -1;
    for (int frame = 1; frame <= 40 && firstComplete < 0; frame++) {
        OSHostAdvanceTime(OS_TIMER_CLOCK / 60);
        screen->Update();
        if (done->received) firstComplete = frame;
    }
    EXPECT_GE(firstComplete, 15);  // it was sent on the first update while the movie played
    EXPECT_LE(firstComplete, 22);

    screen->OnExit();
    screen->Destroy();
    done->Destroy();
    UIStringTable_SetCurrent(previous);
    strings.Deinit();
    TestInputHosts_Stop();
    Video_DeinitModule();
}

}  // namespace
}  // namespace videoscreentest
