#pragma once
// The centred message box over the game (a removed controller, a missing nunchuk).

void ErrorMessage_Draw(const char* text);
