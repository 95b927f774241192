/*
 * Turns text sources into sine tones and writes them as a sound bank or a two-channel music file.
 * SynthMain reads the source, runs the parser for its kind, passes the samples to the matching
 * SoundTool builder and writes the result last, so a bad source never reaches the output file.
 * Both parsers split the text with Lines and create samples through Tone, which checks the numbers
 * first. Errors travel back as false plus a message, which SynthMain prints.
 */
#include "SoundSynth.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "ToolUtil.h"

namespace {

// Samples per second for everything made here; half of it, 16000 Hz, is the highest frequency Tone
// accepts.
constexpr int kRate = 32000;

// Splits the source into lines of words, dropping comments and blank lines;
// each entry keeps its line number.
struct Line {
    int number;
    std::vector<std::string> words;
};

std::vector<Line> Lines(const std::string& text) {
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string s;
    int n = 0;
    while (std::getline(in, s)) {
        n++;
        // Cuts the comment before splitting into words, so a line holding nothing else ends up
        // empty and is dropped. It still counts towards the line number.
        size_t c = s.find("//");
        if (c != std::string::npos) s.resize(c);
        std::istringstream w(s);
        Line l{n, {}};
        std::string word;
        while (w >> word) l.words.push_back(word);
        if (!l.words.empty()) lines.push_back(std::move(l));
    }
    return lines;
}

bool Number(const std::string& s, double min, double max, double* out) {
    char* end = nullptr;
    double v = strtod(s.c_str(), &end);
    // The range test is written as a negation so that NaN, which fails every comparison, is
    // refused too.
    if (s.empty() || *end || !(v >= min && v <= max)) return false;
    *out = v;
    return true;
}

bool Fail(const std::string& file, int line, const std::string& what, std::string* error) {
    *error = file + ":" + std::to_string(line) + ": " + what;
    return false;
}

// Reads "FREQUENCY SECONDS" from words[first] on.
bool Tone(const Line& l, size_t first, const std::string& file, std::vector<int16_t>* out, std::string* error) {
    double f, secs;
    if (l.words.size() < first + 2 || !Number(l.words[first], 1, kRate / 2, &f) ||
        !Number(l.words[first + 1], 0.001, 600, &secs))
        return Fail(file, l.number, "expected a frequency (1 to 16000 Hz) and a length (0.001 to 600 s)", error);
    *out = SoundSynth_Tone(f, secs);
    return true;
}

bool ReadText(const char* path, std::string* text, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = std::string(path) + ": cannot read the file";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    *text = ss.str();
    return true;
}

}  // namespace

std::vector<int16_t> SoundSynth_Tone(double frequency, double seconds) {
    // Rounds to whole samples: 0.5 s gives 16000, and 0.001 s, the shortest length a source may
    // ask for, gives 32.
    size_t count = (size_t)std::lround(seconds * kRate);
    std::vector<int16_t> s(count);
    // 2 ms is 64 samples.
    const double fade = 0.002 * kRate;
    for (size_t i = 0; i < count; i++) {
        // The gain rises from 0 at the first sample and falls to 0 at the last, which avoids
        // clicks; sample 32 of a long tone has gain 0.5. A very short tone never reaches full
        // level: with 32 samples the peak gain is 15/64.
        double gain = std::min(1.0, std::min((double)i, (double)(count - 1 - i)) / fade);
        s[i] = (int16_t)std::lround(16384.0 * gain * std::sin(2.0 * M_PI * frequency * (double)i / kRate));
    }
    return s;
}

bool SoundSynth_ParseBank(const std::string& text, const std::string& file, std::vector<SoundToolSound>* out,
                          std::string* error) {
    out->clear();
    for (const Line& l : Lines(text)) {
        SoundToolSound s;
        s.name = l.words[0];
        // Only the upper limit needs a test, as Lines never yields an empty word.
        if (s.name.size() > 31) return Fail(file, l.number, "a sound name has 1 to 31 characters", error);
        if (!Tone(l, 1, file, &s.samples, error)) return false;
        if (l.words.size() == 4) {
            if (l.words[3] != "loop") return Fail(file, l.number, "unknown word '" + l.words[3] + "'", error);
            s.loop = true;
        } else if (l.words.size() > 4) {
            return Fail(file, l.number, "too many words", error);
        }
        s.rate = kRate;
        out->push_back(std::move(s));
    }
    if (out->empty()) return Fail(file, 1, "the bank has no sounds", error);
    return true;
}

bool SoundSynth_ParseMusic(const std::string& text, const std::string& file, std::vector<int16_t>* left,
                           std::vector<int16_t>* right, std::string* error) {
    left->clear();
    right->clear();
    for (const Line& l : Lines(text)) {
        std::vector<int16_t>* ch = l.words[0] == "left" ? left : l.words[0] == "right" ? right : nullptr;
        if (!ch) return Fail(file, l.number, "expected 'left' or 'right'", error);
        // A parsed channel has at least 32 samples, so one that is not empty must have been set by
        // an earlier line.
        if (!ch->empty()) return Fail(file, l.number, "channel given twice", error);
        if (l.words.size() != 3) return Fail(file, l.number, "expected a frequency and a length", error);
        if (!Tone(l, 1, file, ch, error)) return false;
    }
    if (left->empty() || right->empty()) return Fail(file, 1, "both channels are needed", error);
    // The left channel decides the length: a longer right one is cut, a shorter one is filled up
    // with silence.
    if (left->size() != right->size()) right->resize(left->size());
    return true;
}

namespace {

int SynthMain(int argc, char** argv, bool bank) {
    const char* tool = bank ? "wsb" : "mus";
    if (argc != 3 || strcmp(argv[0], "synth") != 0) {
        fprintf(stderr, "usage: qvtool %s synth IN.txt OUT.%s\n", tool, tool);
        return 2;
    }
    std::string text, error;
    std::vector<uint8_t> img;
    const char* in = argv[1];
    const char* out = argv[2];
    bool ok = ReadText(in, &text, &error);
    if (ok && bank) {
        std::vector<SoundToolSound> sounds;
        ok = SoundSynth_ParseBank(text, in, &sounds, &error) && SoundTool_BuildBank(sounds, &img, &error);
    } else if (ok) {
        std::vector<int16_t> left, right;
        ok = SoundSynth_ParseMusic(text, in, &left, &right, &error) &&
             SoundTool_BuildMusic(left, right, &img, &error);
    }
    if (!ok || !Tool_WriteFileAtomic(out, img, &error)) {
        fprintf(stderr, "qvtool %s: %s\n", tool, error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int SoundSynth_WsbMain(int argc, char** argv) { return SynthMain(argc, argv, true); }
int SoundSynth_MusMain(int argc, char** argv) { return SynthMain(argc, argv, false); }
