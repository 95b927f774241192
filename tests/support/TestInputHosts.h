#pragma once
// The input module over fresh timer and remote hosts, for tests that press
// buttons through a host script: Start before the test, Stop after it.
#include "platform/OS.h"
#include "platform/WPAD.h"
#include "qv/input/QVInput.h"

inline void TestInputHosts_Start() {
    OSHostReset();
    WPADHostReset();
    QVInput_InitModule();
}

inline void TestInputHosts_Stop() {
    QVInput_DeinitModule();
    WPADHostReset();
    OSHostReset();
}
