// The message box's test seam (TestErrorMessage.h).
// Stands in for: src/game/UserInterface/ErrorMessage.cpp
#include "support/game/TestErrorMessage.h"

std::vector<std::string>& TestErrorMessages() {
    static std::vector<std::string> shown;
    return shown;
}

void ErrorMessage_Draw(const char* text) { TestErrorMessages().push_back(text ? text : ""); }
