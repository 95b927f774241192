#pragma once
// The message box's test seam: game tests link this stand-in of
// ErrorMessage_Draw (TestErrorMessage.cpp) instead of the module's own, and
// read here the texts shown.
#include <string>
#include <vector>

#include "game/UserInterface/ErrorMessage.h"

std::vector<std::string>& TestErrorMessages();
