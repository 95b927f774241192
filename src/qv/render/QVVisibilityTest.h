#pragma once
// Visibility tests.
void QVVisibilityTest_InitModule();
