#pragma once
// The actor's combo reader: reads the combo data named by the template and
// follows the player's button sequences.
class Actor;

class ComboManager {
public:
    Actor* pOwner = nullptr;

    void Init(Actor* owner);
    void Deinit();
    // Reads "<name>.ini".
    void LoadComboData(const char* name);
    // A melee combo is in progress.
    // Follows the player's button sequence; once a frame.
    void Update();
    bool isComboActivated() const;
};
