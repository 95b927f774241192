#pragma once
// The actor's special combos: a short sequence of button presses entered
// while Interact and FirePrimary are both held enters a state (the special
// combo state) with an animation named for it. The combos come from the
// compiled ini file named by the template ("<name>.ini"); the sub-lines of
// its first line are:
//   numCombos = N                  records to make; must come before them
//   SpecialCombo                   one block a record, in order
//   {
//       pStateToEnter = SpecialCombo   the only state name known (state 192);
//                                      a combo of another state enters none
//       pAnimToTrigger = NAME          at most 31 characters kept
//       triggerTime = SECONDS          time allowed for each next press
//       Inputs
//       {
//           input = NAME               up to four, names of the input table
//       }
//   }
#include <string>

class Actor;
class QVIni;

constexpr int kComboMaxInputs = 4;
constexpr int kComboAnimNameSize = 32;

struct SpecialComboStruct {
    int inputs[kComboMaxInputs];  // GameInputAction values, 0 for no input
    int comboState;               // -1 when the state name is not known
    char pAnimToTrigger[kComboAnimNameSize];
    float triggerTime;
};
static_assert(sizeof(SpecialComboStruct) == 56, "a combo record is 56 bytes");

class ComboManager {
public:
    Actor* pOwner = nullptr;
    SpecialComboStruct* comboArray = nullptr;  // owned; null when none
    bool isComboActivated = false;  // a combo completed; set until its state consumes it
    int currentIndex = 0;           // next input position in the current combo
    int currentCombo = 0;           // the combo being entered
    int numCombos = 0;
    float triggerTime = 0.0f;       // time left to press the next input
    bool comboKeysActive = false;   // the two combo buttons are held
    bool comboAttempt = false;      // a combo has started

    void Init(Actor* owner);
    void Deinit();
    // Reads "<name>.ini" (a name inside the archives: an absolute name or one
    // with ".." is refused); a missing or refused file leaves no combos.
    void LoadComboData(const char* name);
    // Follows the player's button sequence; once a frame.
    void Update();
    // Clears the attempt unless a combo is activated.
    void Reset();
    // The activated combo's animation name, null when none.
    const char* GetCurrentComboAnim();
};

// Reads the combos of a loaded combo file into a new array (QV_ALLOC; null
// and 0 when it holds none). Data the game leaves out (a "SpecialCombo" block
// before "numCombos" or beyond its count, a fifth input, an unknown input
// name, an animation name cut to fit) is noted in `problems`, one line each.
// False, with the reason in `problems`, when the file is refused whole: no
// first line, a "numCombos" that is not a count of 0 or more, or no memory.
bool ComboManager_ReadCombos(QVIni* ini, SpecialComboStruct** out, int* count, std::string* problems);
// The name of an action in the combo files' input table, null when it has none.
const char* ComboManager_InputName(int action);
