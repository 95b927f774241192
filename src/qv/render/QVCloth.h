#pragma once
// Cloth.
class QVCloth {
public:
    static void UpdateGlobalCollisionPrims();
};
class QVClothManager {
public:
    void Init();
    void Deinit();
    void Update();
};
extern QVClothManager gClothManager;
