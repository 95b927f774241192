// qvtool matid: the material-ID table from its text and back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MatIdTool.h"
#include "qv/render/MatIdFormat.h"

namespace {

TEST(MatIdTool, RecordsHoldNameAndBitAndDumpBack) {
    const std::string longName(63, 'L');
    const std::string text = "// the disc's IDs\nMetal 31\n\nWood 3 // a comment\n" + longName + " 0\n";
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(MatId_Build(text, "ids.txt", &file, &error)) << error;
    // Three records from five lines of text: the comment line and the blank line add none.
    ASSERT_EQ(file.size(), 3u * MATID_RECORD_SIZE);
    EXPECT_EQ(std::string((const char*)&file[0]), "Metal");
    EXPECT_EQ(file[MATID_BIT_OFFSET], 31);
    // "Wood" fills bytes 0 to 3 of the second record, so its terminator is byte 4.
    EXPECT_EQ(file[MATID_RECORD_SIZE + 4], 0) << "a short name is NUL-terminated";
    EXPECT_EQ(file[MATID_RECORD_SIZE + MATID_BIT_OFFSET], 3);
    // 63 letters and their NUL take 64 bytes of the 65-byte record.
    EXPECT_EQ(std::string((const char*)&file[2 * MATID_RECORD_SIZE]), longName)
        << "the longest name still ends inside its record";
    std::string dumped;
    ASSERT_TRUE(MatId_Dump(file, "ids.tmp", &dumped, &error)) << error;
    // The dump keeps the order of the records, here bits 31, 3 and 0, and has no comments or blank
    // lines, so it is checked against a tidied text and not the input.
    EXPECT_EQ(dumped, "Metal 31\nWood 3\n" + longName + " 0\n");
    std::vector<uint8_t> again;
    ASSERT_TRUE(MatId_Build(dumped, "dumped", &again, &error)) << error;
    EXPECT_EQ(again, file);
}

TEST(MatIdTool, BadTextsAndFilesAreRefusedNamingTheLine) {
    // Each message starts with the name passed to the build and a line number counted from 1. The
    // text without any entry is a fault of the whole file, so its message has no line. "metal"
    // after "Metal" and "none" for "NONE" show that names are compared without regard to case, and
    // 64 letters is one over the limit.
    const struct {
        std::string text, message;
    } cases[] = {
        {"Metal\n", "t:1: a line is a name and a bit"},
        {"Metal 1 2\n", "t:1: a line is a name and a bit"},
        {"Metal 32\n", "t:1: bit not 0..31"},
        {"Metal -1\n", "t:1: bit not 0..31"},
        {"Metal x\n", "t:1: bit not 0..31"},
        {"Metal 1\nmetal 2\n", "t:2: \"metal\" given twice"},
        {"none 1\n", "t:1: \"NONE\" always means no material"},
        {std::string(64, 'L') + " 1\n", "t:1: name longer than 63 characters"},
        {"// nothing\n", "t: no material ID"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> file;
        std::string error;
        EXPECT_FALSE(MatId_Build(c.text, "t", &file, &error)) << c.text;
        EXPECT_EQ(error, c.message);
    }
    // The dump refuses what the engine refuses, with the engine's words (the
    // damaged forms are listed with the engine's loader).
    std::string text, error;
    // One byte more than a whole record: 65 + 1 = 66, which leaves a partial record of 1 byte.
    EXPECT_FALSE(MatId_Dump(std::vector<uint8_t>(MATID_RECORD_SIZE + 1, 0), "bad.tmp", &text, &error));
    EXPECT_EQ(error, "bad.tmp: 66 bytes are not whole 65-byte records: it ends in a partial record of 1 byte");
}

}  // namespace
