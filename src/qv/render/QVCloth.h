#pragma once
// Cloth.
class QVCloth {
public:
    static void UpdateGlobalCollisionPrims();
    // Suspends (true) or resumes (false) cloth creation for the models created meanwhile.
    static void DisableClothCreate(bool disable);
};
class QVClothManager {
public:
    void Init();
    void Deinit();
    void Update();
};
extern QVClothManager gClothManager;
