#pragma once
// Views.
void QVView_InitModule();
void QVView_Push();
void QVView_Pop();
