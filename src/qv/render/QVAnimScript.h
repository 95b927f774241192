#pragma once
// Animation scripts.
void QVAnimScript_InitModule();
void QVAnimScript_DeinitModule();
