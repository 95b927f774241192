#pragma once
// The active-cheats mask (the first word of the global record `gb`).

// Switches cheat bits off when set, else on; bits 3 to 6 exclude each other,
// so switching one of them on switches the other three off.
void CheatBits_Toggle(unsigned int bits);
