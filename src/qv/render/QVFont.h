#pragma once
// Fonts.
struct QVFont {
    static void InitModule();
    static void DeinitModule();
    static QVFont* Create(const char* name);
    void Destroy();
};
