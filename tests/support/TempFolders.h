#pragma once
// Temporary folders for tests: a plain one, a disc the drive reads from and a
// flash memory the save layer writes to. Each is made fresh when constructed
// and removed with everything in it when destroyed, so that a test that stops
// early leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TempFolder {
public:
    // A fresh empty folder "qvtest-<tag>-XXXXXX" in the system's temporary
    // area; a failure to make it fails the test.
    explicit TempFolder(const char* tag);
    virtual ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path; }
    // The path of `rel` inside the folder.
    std::string At(const std::string& rel) const { return path + "/" + rel; }
    // Writes a file inside the folder, making its parent folders; false (and
    // a test failure) when it cannot.
    bool Write(const std::string& rel, const void* data, size_t size) const;
    bool Write(const std::string& rel, const std::vector<uint8_t>& bytes) const;
    bool WriteText(const std::string& rel, const std::string& text) const;

private:
    std::string path;
};

// The drive reads its disc from this folder while it lives; the drive's
// forced states and injected errors are forgotten on both ends.
class TempDisc : public TempFolder {
public:
    explicit TempDisc(const char* tag = "disc");
    ~TempDisc() override;
};

// Flash memory lives in this folder (or in `sub` inside it) while it lives;
// open files, pending completions and injections are forgotten on both ends.
class TempFlash : public TempFolder {
public:
    explicit TempFlash(const char* tag = "nand", const char* sub = nullptr);
    ~TempFlash() override;
    // The folder the save files go to.
    const std::string& Root() const { return root; }

private:
    std::string root;
};
