/*
 * Makes a uniquely named folder by letting mkdtemp fill in the template in place; failure gives an
 * empty string.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <string>

std::string Test_MakeTempDir(const char* tag) {
    std::string templ = (std::filesystem::temp_directory_path() / (std::string("qvtest-") + tag + "-XXXXXX")).string();
    char* p = mkdtemp(templ.data());
    return p ? std::string(p) : std::string();
}
