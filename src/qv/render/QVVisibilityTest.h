#pragma once
// The hardware visibility tests. This console has none: start-up and the
// draw-sync hook (tokens 0x8000 to 0xA710) do nothing.
void QVVisibilityTest_InitModule();
void QVVisibilityTest_HandleDrawSync(unsigned short token);
