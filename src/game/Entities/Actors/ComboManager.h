#pragma once
// The actor's combo reader: reads the combo data named by the template and
// follows the player's button sequences.
class Actor;

class ComboManager {
public:
    Actor* pOwner = nullptr;
    bool isComboActivated = false;  // a combo completed; set until its state consumes it

    void Init(Actor* owner);
    void Deinit();
    // Reads "<name>.ini".
    void LoadComboData(const char* name);
    // Follows the player's button sequence; once a frame.
    void Update();
    // Clears the attempt unless a combo is activated.
    void Reset();
    // The activated combo's animation name, null when none.
    const char* GetCurrentComboAnim();
};
