#pragma once
// What a game animator hands out on top of an animation script: a blend of two
// anims played in step (walk and run, say), and controls that bind a
// procedural animation source (a look-at, say) to the script.
class QVAnimScript;
struct QVAnim;

// Two anims played together, mixed by a weight: 1 shows only the first, 0
// only the second.
struct QVAnimSequencer {
    QVAnim* pAnim[2];
    float fBlendWeight;
};

// Base of the procedural animation sources. A source registers itself with
// the script it is bound to in Init; SetActive switches its effect on or off.
class CQVAnimSourceData {
public:
    virtual void Init(QVAnimScript* script) = 0;
    virtual void SetActive(bool active) = 0;
    virtual ~CQVAnimSourceData() = default;
};

// A procedural source bound to a script; the control does not own its source.
struct QVAnimControl {
    CQVAnimSourceData* pSourceData;
};
