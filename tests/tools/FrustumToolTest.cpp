// `qvtool frustum dump` on a good "TargetFrustum.ini" and on corruptions of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrustumTool.h"
#include "IniCompiler.h"
#include "ToolCommands.h"
#include "platform/ByteOrder.h"
#include "qv/ini/BniFormat.h"
#include "support/TempFolders.h"

namespace {

// Two records under different block names, which the dump numbers in one sequence, 0 and 1. Cone
// sets only the distances and angles, so it also shows how fields left out are printed; Head sets
// the optional ones too.
const char* const kGoodFrustums = R"(
[TargetFrustumList]
TargetFrustum
{
    pName = "Cone"
    nearDistance = 100
    farDistance = 1100
    xAngle = 45
    yAngle = 45
}
pFrustum
{
    pName = "Head"
    pRefPointName = "z_Head"
    localOffset = 0 10 -20
    nearDistance = 10
    farDistance = 500
    xAngle = 30
    yAngle = 20
    pitchAngle = 15
    coneRange = 400
}
)";

// Compiles the text to the binary form the command reads. A compile error fails the test but does
// not stop it, since a function that returns a value cannot use ASSERT.
std::vector<uint8_t> FrustumIni(const std::string& text) {
    std::vector<uint8_t> image;
    std::string err;
    EXPECT_TRUE(Ini_Compile(text, "TargetFrustum.ini", &image, &err)) << err;
    return image;
}

// Runs the command on the bytes; its exit code, with stdout and stderr.
int FrustumDumpRun(const std::vector<uint8_t>& bytes, std::string* out, std::string* err) {
    TempFolder dir("frustumtool");
    dir.Write("TargetFrustum.ini.bni", bytes);
    std::string path = dir.At("TargetFrustum.ini.bni");
    std::string verb = "dump";
    // The list starts at the verb, as the command does not expect its own name. The pointers lead
    // into the two strings above, which must outlive the call.
    char* argv[] = {verb.data(), path.data()};
    // Both captures have to be ended after the call, whatever it returns: gtest allows one open
    // capture per stream, and the next run would start another.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int rc = QVToolCommand::Find("frustum")->main(2, argv);
    *err = testing::internal::GetCapturedStderr();
    *out = testing::internal::GetCapturedStdout();
    return rc;
}

bool FrustumHolds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Cone's numbers can be worked out by hand. A half-angle of 45 degrees gives a scale of 1 in x and
// y. The depth scale is far / (far - near) = 1100 / 1000 = 1.1, and the depth offset is -near
// times that, -110.
TEST(FrustumTool, DumpsEachRecordAndItsProjection) {
    std::string out, err;
    ASSERT_EQ(FrustumDumpRun(FrustumIni(kGoodFrustums), &out, &err), 0) << err;
    for (const char* line : {"frustum 0 \"Cone\"\n", "    pRefPointName = none\n", "    nearDistance = 100\n",
                             "    projection[0] = 1 0 0 0\n", "    projection[1] = 0 1 0 0\n",
                             "    projection[2] = 0 0 1.1 1\n", "    projection[3] = 0 0 -110 1\n",
                             "frustum 1 \"Head\"\n", "    pRefPointName = \"z_Head\"\n",
                             "    localOffset = 0 10 -20\n", "    pitchAngle = 15\n", "    coneRange = 400\n"})
        EXPECT_TRUE(FrustumHolds(out, line)) << line << "\n" << out;
    EXPECT_EQ(err, "");
}

// Each corruption of the good file is refused with a message naming the
// file and what is wrong.
TEST(FrustumTool, CorruptionsAreRefusedWithAMessage) {
    const std::vector<uint8_t> good = FrustumIni(kGoodFrustums);
    // Changes the first place where the text occurs. The text must be there: otherwise replace()
    // gets a position past the end and throws.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Overwrites one 32-bit field in a copy of the good image, so every case starts from intact
    // bytes.
    auto patched = [&](int at, uint32_t value) {
        std::vector<uint8_t> b = good;
        BniPut32(b.data(), at, value);
        return b;
    };
    // The first four cases damage the binary image and share one message. The others compile well
    // and fail on what they say. In the last, far is set to 100, equal to near, so equal distances
    // are refused too. Only Cone has a far distance of 1100 and only Head an xAngle of 30, which
    // decides the record each message names.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + 40), "not a compiled ini file"},
        {"empty", {}, "not a compiled ini file"},
        {"line count past the end", patched(QVINI_HEADER_LINE_COUNT, 0x00FFFFFF), "not a compiled ini file"},
        {"strings past the end", patched(QVINI_HEADER_STRINGS, 0x7FFFFFF0), "not a compiled ini file"},
        {"no section", FrustumIni(replaced(kGoodFrustums, "[TargetFrustumList]", "[FrustumList]")),
         "no section \"TargetFrustumList\""},
        {"half-angle 0", FrustumIni(replaced(kGoodFrustums, "xAngle = 30", "xAngle = 0")),
         "frustum 1 \"Head\" holds nothing: a half-angle"},
        {"far not beyond near", FrustumIni(replaced(kGoodFrustums, "farDistance = 1100", "farDistance = 100")),
         "frustum 0 \"Cone\" holds nothing: \"farDistance\" is not beyond"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out, err;
        // Exactly 1 is asked for, so another failure code does not pass as a proper refusal.
        EXPECT_EQ(FrustumDumpRun(c.bytes, &out, &err), 1);
        EXPECT_TRUE(FrustumHolds(err, "TargetFrustum.ini.bni: ")) << err;
        EXPECT_TRUE(FrustumHolds(err, c.message)) << err;
    }
}

}  // namespace
