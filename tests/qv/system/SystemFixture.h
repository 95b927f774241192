#pragma once
// A started engine on the host stand-ins, with the game's entries replaced
// by counters and the process exits turned into a thrown ExitCode.
#include <gtest/gtest.h>

#include "qv/core/QVDefaults.h"
#include "qv/system/QVDefaultsFile.h"
#include "qv/core/QVHeap.h"

#include <optional>
#include <string>

#include "platform/GXHost.h"
#include "platform/Host.h"
#include "platform/MEM.h"
#include "platform/OS.h"
#include "platform/SC.h"
#include "platform/VI.h"
#include "platform/WPAD.h"
#include "qv/render/GP.h"
#include "platform/DVD.h"
#include "support/TempFolders.h"
#include "qv/system/DiscErr.h"
#include "qv/system/Display.h"
#include "qv/system/System.h"
#include "qv/system/XFont.h"

struct ExitCode {
    int code;
};

class StartedSystem : public ::testing::Test {
protected:
    static int sUpdates;
    static int (*sOnUpdate)(int frame);

    static int CountingUpdate() {
        ++sUpdates;
        return sOnUpdate ? sOnUpdate(sUpdates) : 0;
    }

    void SetUp() override {
        OSHostReset();
        VIHostReset();
        SCHostReset();
        WPADHostReset();
        GXHostClearLog();
        DiscErr_HostReset();
        gHostOptions = HostOptions();
        disc.emplace("disc");
        Host_ResetFrameCount();
        OSHostSetExitHandler([](int code) { throw ExitCode{code}; });
        ASSERT_TRUE(MEMHostInitArenas(1));
        StartGraphics();
        gSystemPowerOff = gSystemReset = false;
        bMainThreadSuspended = false;
        initialisationComplete = false;
        resetSoundDeinit = false;
        exitedHbmMenu = -1;
        sUpdates = 0;
        sOnUpdate = nullptr;
        gSystemGame = {nullptr, nullptr, CountingUpdate, nullptr, nullptr};
        System_ResetDefaultSettings();
        System_HostResetFrameTime();
        static char empty[1] = "";
        System_InitModule(nullptr, empty);
        // The fixture's disc holds none of the game's archives; a test that
        // starts again on a whole disc or fails the disc itself sees its own failure.
        Host_ResetRunFailure();
        initialisationComplete = true;
        OSSetPowerCallback(System_Power);
        OSSetResetCallback(System_Reset);
    }

    void TearDown() override {
        System_DeinitModule();
        System_ResetDefaultSettings();  // its image lives in the arenas
        System_HostResetFrameTime();
        gSystemGame = {};
        gSystemPowerOff = gSystemReset = false;
        bMainThreadSuspended = false;
        OSHostSetExitHandler(nullptr);
        OSHostReset();
        Host_ResetRunFailure();
        VISetPostRetraceCallback(nullptr);
        disc.reset();
        gHostOptions = HostOptions();
        // The start-up heaps live in the arenas: forget them before the arenas go.
        while (QVHeap::Current()) QVHeap::Pop();
        QVHeap::InitModule();
        MEMHostDeinitArenas();
        // The graphics buffers lived in the arenas: the next test that copies
        // out of the frame buffer writes into fresh ones from the C library.
        GPInit(nullptr);
        VIHostReset();
        WPADHostReset();
        GXHostReset();
        OSHostReset();
    }

    std::optional<TempDisc> disc;

    // The graphics start-up of main: its display buffer lives in the arenas.
    static void StartGraphics() {
        GPInit(nullptr);
        System_SetDisplayMode(1, 640, 480, 0, 24);
        const GXRenderModeObj* rm = GPGetRenderModeObj();
        XFONTInit(640, (((unsigned long)rm->fbWidth + 15) & ~15ul) * rm->xfbHeight * 2);
        XFONTSetFrameBuffer(VIGetCurrentFrameBuffer());
        XFONTSetFgColor(0);
    }

    // Stops the engine and forgets what it kept in the arenas (the heaps, the
    // settings file's image), then gives fresh arenas for the next start.
    void StopForRestart() {
        System_DeinitModule();
        Host_ResetRunFailure();
        System_ResetDefaultSettings();
        while (QVHeap::Current()) QVHeap::Pop();
        QVHeap::InitModule();
        ASSERT_TRUE(MEMHostInitArenas(1));
        // The graphics buffers went with the old arenas.
        StartGraphics();
    }

    // Runs the frame loop until the program leaves; returns the exit code.
    int RunLoop() {
        try {
            System_DoGameLoop();
        } catch (const ExitCode& e) {
            return e.code;
        }
        return -1;
    }
};
