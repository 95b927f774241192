#pragma once
// Dynamic bones.
class QVDynamicBoneSystem {
public:
    void Init();
    void Deinit();
    void Update();
};
extern QVDynamicBoneSystem gDynamicBones;
