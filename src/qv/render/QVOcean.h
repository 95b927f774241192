#pragma once
// The open ocean surface.

class QVOcean {
public:
    static void InitModule();
    static void DeinitModule();
};
