#pragma once
// `qvtool banter dump ACTORS LIST`: the portrait actors of "Banter_Actors.ini"
// and a level's banter list "Banter_%s.ini" as the banter system loads them,
// with the phrase banks, sounds and subtitle keys each phrase uses.
#include <string>

class QVIni;

// Prints the actors, the list's speakers and every banter with its phrases.
// `lang` is the language code the bank names end with ("EN" in English).
// False (and `error`) when a section is missing.
bool BanterTool_Dump(QVIni* actors, QVIni* list, const char* lang, std::string* out, std::string* error);
