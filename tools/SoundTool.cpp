/*
 * Turns 16-bit PCM into two ADPCM image formats, banks of named sounds and two-channel music, and
 * describes such images as text. The command mains read and check the audio, resample it where
 * needed and pass plain sample vectors to the builders, which encode each channel on its own and
 * assemble the image in memory. Encoder and decoder both step through AXHostAdpcmDecode, so the
 * history the encoder carries from frame to frame is the one the decoder reaches. Failures come
 * back as false with a message in *error, which the mains print to stderr before returning 1;
 * wrong usage returns 2.
 */
#include "SoundTool.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "AudioImport.h"
#include "ToolCommands.h"
#include "SoundSynth.h"
#include "ToolUtil.h"
#include "platform/AX.h"
#include "qv/core/QVString.h"
#include "qv/sound/MusFormat.h"
#include "qv/sound/WsbFormat.h"

namespace {

const size_t kBankHeader = WSB_HEADER_SIZE;
const size_t kBankEntry = WSB_ENTRY_SIZE;
const size_t kMusHeader = MUS_HEADER_SIZE;
// Bytes of one channel within a music block: BuildMusic writes a left half, then a right half, for
// each block.
const size_t kMusHalf = MUS_HALF_SIZE;
// BuildBank's error message and the wsb help text spell this number out, so they must change with
// it.
const size_t kMaxBankSounds = 511;
// Bank sounds above this rate are resampled to it (the entry's rate field
// holds 16 bits; higher rates carry nothing the mixer plays).
const uint32_t kBankMaxRate = 48000;
const char* const kWsbUsage = "build IN.wav... OUT.wsb | synth IN.txt OUT.wsb | dump IN.wsb";
const char* const kMusUsage = "build IN.wav OUT.mus | build LEFT.wav RIGHT.wav OUT.mus | synth IN.txt OUT.mus | dump IN.mus";

// Predictor pairs in 11-bit fixed point, shared by every encoded sound.
const int16_t kCoef[8][2] = {{0, 0},         {2048, 0},      {3072, -1024}, {3584, -1536},
                             {3840, -1792},  {4000, -1952},  {1024, 0},     {2560, -512}};

void PutLE32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; i++) v.push_back((uint8_t)(x >> (8 * i)));
}
void PutLE16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back((uint8_t)x);
    v.push_back((uint8_t)(x >> 8));
}
void PutTag(std::vector<uint8_t>& v, const char* tag) {
    for (const char* c = tag; *c; c++) v.push_back((uint8_t)*c);
}

// The offsets count from p, the start of a state block, so the same code fills a bank entry and
// either channel of a music header. The casts keep the bit pattern of negative values: -1024 is
// stored as 0xFC00.
void PutAdpcm(uint8_t* p, const SoundToolAdpcm& a) {
    for (int i = 0; i < ADPCM_STATE_COEF_COUNT; i++) WsbPut16(p, AdpcmCoef(i), (uint16_t)a.coef[i]);
    WsbPut16(p, ADPCM_STATE_GAIN, a.gain);
    WsbPut16(p, ADPCM_STATE_PRED_SCALE, a.predScale);
    WsbPut16(p, ADPCM_STATE_YN1, (uint16_t)a.yn1);
    WsbPut16(p, ADPCM_STATE_YN2, (uint16_t)a.yn2);
    WsbPut16(p, ADPCM_STATE_LOOP_PRED_SCALE, a.loopPredScale);
    WsbPut16(p, ADPCM_STATE_LOOP_YN1, (uint16_t)a.loopYn1);
    WsbPut16(p, ADPCM_STATE_LOOP_YN2, (uint16_t)a.loopYn2);
}

// Drops the directories and the last extension only: "sfx/door.open.wav" gives "door.open".
std::string BaseName(const char* path) {
    std::filesystem::path p(path);
    return p.stem().string();
}

void FromImport(const AudioImportSound& sound, SoundToolWav* out) {
    out->samples = AudioImport_Interleaved16(sound);
    out->rate = sound.rate;
    out->channels = sound.channels;
    out->loop = sound.loop;
}

}  // namespace

bool SoundTool_ParseWav(const std::vector<uint8_t>& b, SoundToolWav* out, std::string* error) {
    AudioImportSound sound;
    if (!AudioImport_Read("", b, &sound, error)) return false;
    FromImport(sound, out);
    return true;
}

bool SoundTool_ReadWav(const char* path, SoundToolWav* out, std::string* error) {
    AudioImportSound sound;
    if (!AudioImport_ReadFile(path, &sound, error)) return false;
    FromImport(sound, out);
    return true;
}

// With a loop, channels must be at least 1, as the loop end is found by dividing by it. Samples
// are already interleaved and are written in the order given.
std::vector<uint8_t> SoundTool_MakeWav(const std::vector<int16_t>& samples, int channels, uint32_t rate, bool loop) {
    std::vector<uint8_t> v;
    v.reserve(64 + samples.size() * 2);
    uint32_t dataBytes = (uint32_t)samples.size() * 2;
    // The chunk's own 8-byte header, 36 bytes of fixed fields and 24 bytes for one loop record.
    uint32_t smplBytes = loop ? 8 + 36 + 24 : 0;
    PutTag(v, "RIFF");
    // The RIFF size counts what follows it: 4 for "WAVE", 24 for the fmt chunk with its header, 8
    // for the data header, then the samples and the smpl chunk. 100 mono samples without a loop
    // give 4 + 24 + 8 + 200 = 236.
    PutLE32(v, 4 + 24 + 8 + dataBytes + smplBytes);
    PutTag(v, "WAVEfmt ");
    PutLE32(v, 16);
    PutLE16(v, 1);
    PutLE16(v, (uint16_t)channels);
    PutLE32(v, rate);
    // Bytes per second, and after it the bytes of one frame over all channels; stereo at 32000 Hz
    // gives 128000 and 4.
    PutLE32(v, rate * 2 * channels);
    PutLE16(v, (uint16_t)(2 * channels));
    PutLE16(v, 16);
    PutTag(v, "data");
    PutLE32(v, dataBytes);
    for (int16_t s : samples) PutLE16(v, (uint16_t)s);
    if (loop) {
        PutTag(v, "smpl");
        PutLE32(v, 36 + 24);
        // Seven zeros, the loop count and the size of extra sampler data make up the nine 4-byte
        // fixed fields, 36 bytes in all.
        for (int i = 0; i < 7; i++) PutLE32(v, 0);
        PutLE32(v, 1);  // one loop
        PutLE32(v, 0);
        PutLE32(v, 0);  // cue id
        PutLE32(v, 0);  // type
        PutLE32(v, 0);  // start
        // The loop end is the last frame played, not the one after it, and counts frames rather
        // than samples: 8 stereo samples are 4 frames and give 3. The empty case is split off
        // because 0 - 1 would wrap.
        PutLE32(v, samples.empty() ? 0 : (uint32_t)(samples.size() / channels - 1));
        PutLE32(v, 0);
        PutLE32(v, 0);
    }
    return v;
}

// Tries all 8 predictors with all 13 scales on each frame, 104 candidates, and keeps the one with
// the least squared error. The choice is made frame by frame: it doesn't weigh how the history it
// leaves suits the next frame. Bytes are appended to *out, while *state is overwritten.
void SoundTool_EncodeAdpcm(const int16_t* pcm, size_t count, std::vector<uint8_t>* out, SoundToolAdpcm* state) {
    // Zeroes the gain and both histories too, so each call starts from silence, matching h1 and h2
    // below.
    memset(state, 0, sizeof *state);
    for (int i = 0; i < 8; i++) state->coef[2 * i] = kCoef[i][0], state->coef[2 * i + 1] = kCoef[i][1];
    int16_t h1 = 0, h2 = 0;
    // Rounds up to whole frames: 15 samples make 2 frames, 16 bytes. No samples make no frames and
    // leave both predictor/scale fields 0.
    size_t frames = (count + 13) / 14;
    for (size_t f = 0; f < frames; f++) {
        int16_t x[14];
        for (int i = 0; i < 14; i++) {
            size_t k = f * 14 + i;
            // The last frame is filled up with zeros, so callers must keep the true sample count
            // themselves.
            x[i] = k < count ? pcm[k] : 0;
        }
        // Negative means no candidate has been finished yet; a real error is never below 0.
        double bestErr = -1;
        uint8_t bestPs = 0;
        uint8_t bestNib[14] = {};
        int16_t bestH1 = 0, bestH2 = 0;
        for (int p = 0; p < 8; p++) {
            for (int sc = 0; sc <= 12; sc++) {
                // The frame header holds the predictor in its high four bits and the scale
                // exponent in its low four: predictor 2 with exponent 3 gives 0x23.
                uint8_t ps = (uint8_t)((p << 4) | sc);
                // Each candidate works on copies, so that a rejected one leaves the real history
                // alone.
                int16_t y1 = h1, y2 = h2;
                double err = 0;
                uint8_t nib[14];
                for (int i = 0; i < 14; i++) {
                    // Dividing by 2048 undoes the 11-bit fixed point. Pair 2 (3072, -1024) with
                    // history 100 and 60 predicts 1.5 * 100 - 0.5 * 60 = 120.
                    double pred = (kCoef[p][0] * (double)y1 + kCoef[p][1] * (double)y2) / 2048.0;
                    // The distance to the prediction in steps of 1 << sc, rounded to the nearest:
                    // sample 150 against 120 with exponent 3 is 30 / 8 = 3.75, so 4.
                    long n = lround((x[i] - pred) / (double)(1 << sc));
                    // The code must fit four signed bits. A scale too fine for the signal is
                    // clamped here, and the error it causes makes that candidate lose.
                    if (n > 7) n = 7;
                    if (n < -8) n = -8;
                    // Predicts the next sample from the decoded value rather than the input, as a
                    // decoder has only that; otherwise the rounding errors would pile up unseen.
                    int16_t y = AXHostAdpcmDecode(kCoef, ps, (int)n, &y1, &y2);
                    double e = (double)x[i] - y;
                    err += e * e;
                    nib[i] = (uint8_t)(n & 15);
                    // The sum can only grow, so a candidate that has reached the best error is
                    // lost already. The rest of nib then stays unset, which does no harm because
                    // the test below refuses the same candidate.
                    if (bestErr >= 0 && err >= bestErr) break;
                }
                // A tie keeps the earlier candidate, the one with the lower predictor and then the
                // lower scale.
                if (bestErr < 0 || err < bestErr) {
                    bestErr = err;
                    bestPs = ps;
                    memcpy(bestNib, nib, sizeof nib);
                    bestH1 = y1, bestH2 = y2;
                }
            }
        }
        // The loop state describes the first frame, as loops go back to the start of the sound.
        // Its history stays at the zeros set above.
        if (f == 0) state->predScale = state->loopPredScale = bestPs;
        out->push_back(bestPs);
        // The earlier sample goes into the high four bits: codes 3 and -2 (14 as four bits) make
        // 0x3E.
        for (int i = 0; i < 14; i += 2) out->push_back((uint8_t)((bestNib[i] << 4) | bestNib[i + 1]));
        // The next frame must start from the winner's decoded samples, not from those of the last
        // candidate tried.
        h1 = bestH1, h2 = bestH2;
    }
}

// Returns fewer than count samples when the data runs out. Only whole frames are read: 12 bytes
// yield at most the 14 samples of the first frame.
std::vector<int16_t> SoundTool_DecodeAdpcm(const uint8_t* data, size_t bytes, size_t count,
                                           const SoundToolAdpcm& state) {
    std::vector<int16_t> out;
    int16_t coef[8][2];
    for (int i = 0; i < 8; i++) coef[i][0] = state.coef[2 * i], coef[i][1] = state.coef[2 * i + 1];
    int16_t y1 = state.yn1, y2 = state.yn2;
    for (size_t k = 0; k < count && (k / 14) * 8 + 8 <= bytes; k++) {
        // Sample 17 lies in frame 1 at position 3, so in the low half of byte 2 of that frame;
        // byte 0 is the frame header.
        const uint8_t* fr = data + (k / 14) * 8;
        int i = (int)(k % 14);
        uint8_t b = fr[1 + i / 2];
        int nib = (i & 1) ? (b & 15) : (b >> 4);
        // Restores the sign of a four-bit code: 14 becomes -2, while 7 stays 7.
        if (nib >= 8) nib -= 16;
        out.push_back(AXHostAdpcmDecode(coef, fr[0], nib, &y1, &y2));
    }
    return out;
}

// All checks come before any encoding, and *out is replaced only on success. The image is the
// header, the entries sorted by name, then the sample data in the same order.
bool SoundTool_BuildBank(const std::vector<SoundToolSound>& sounds, std::vector<uint8_t>* out, std::string* error) {
    if (sounds.empty()) {
        *error = "a bank needs at least one sound";
        return false;
    }
    if (sounds.size() > kMaxBankSounds) {
        *error = "too many sounds (" + std::to_string(sounds.size()) + ", at most 511)";
        return false;
    }
    // Points into the caller's vector, so sorting moves no sample data.
    std::vector<const SoundToolSound*> order;
    for (const SoundToolSound& s : sounds) {
        if (s.name.empty() || s.name.size() > 31) {
            *error = s.name + ": a sound name must have 1 to 31 characters";
            return false;
        }
        if (s.samples.empty()) {
            *error = s.name + ": no samples";
            return false;
        }
        // The entry's rate field has 16 bits; 65536 would be stored as 0.
        if (s.rate == 0 || s.rate > 65535) {
            *error = s.name + ": sample rate " + std::to_string(s.rate) + " out of range";
            return false;
        }
        order.push_back(&s);
    }
    std::stable_sort(order.begin(), order.end(), [](const SoundToolSound* a, const SoundToolSound* b) {
        return Str_CompareIgnoreCase(a->name.c_str(), b->name.c_str()) < 0;
    });
    // Sorting has put equal names side by side, so comparing neighbours finds every duplicate. It
    // must use the same comparison as the sort; "Door" and "door" count as one name.
    for (size_t i = 1; i < order.size(); i++) {
        if (Str_CompareIgnoreCase(order[i - 1]->name.c_str(), order[i]->name.c_str()) == 0) {
            *error = order[i]->name + ": two sounds of this name";
            return false;
        }
    }
    size_t count = order.size();
    size_t block = kBankHeader + kBankEntry * count;
    // Zero fill matters: it ends each name, which is copied below without its terminator.
    std::vector<uint8_t> img(block, 0);
    for (size_t i = 0; i < count; i++) {
        const SoundToolSound& s = *order[i];
        std::vector<uint8_t> data;
        SoundToolAdpcm st;
        SoundTool_EncodeAdpcm(s.samples.data(), s.samples.size(), &data, &st);
        // Taken anew for each sound, and every write through it comes before the insert below,
        // which may move the vector's storage and leave the pointer dangling.
        uint8_t* e = &img[kBankHeader + kBankEntry * i];
        memcpy(e + WSB_ENTRY_NAME, s.name.c_str(), s.name.size());
        // The data is appended at the end of this pass, so the present size is its offset. With
        // two sounds of 28 samples (16 bytes each) the first lies at block and the second at block
        // + 16.
        WsbPut32(e, WSB_ENTRY_DATA_OFFSET, (uint32_t)img.size());
        WsbPut32(e, WSB_ENTRY_DATA_LENGTH, (uint32_t)data.size());
        // The true count, without the zeros that fill the last frame.
        WsbPut32(e, WSB_ENTRY_SAMPLE_COUNT, (uint32_t)s.samples.size());
        WsbPut16(e, WSB_ENTRY_SAMPLE_RATE, (uint16_t)s.rate);
        e[WSB_ENTRY_LOOP] = s.loop ? 1 : 0;
        PutAdpcm(e + WSB_ENTRY_ADPCM, st);
        img.insert(img.end(), data.begin(), data.end());
    }
    // The header comes last because the total size is known only after all data has been appended.
    WsbPut32(&img[0], WSB_HEADER_MAGIC, SOUND_BANK_MAGIC);
    WsbPut32(&img[0], WSB_HEADER_COUNT, (uint32_t)count);
    WsbPut32(&img[0], WSB_HEADER_SIZE_FIELD, (uint32_t)img.size());
    *out = std::move(img);
    return true;
}

bool SoundTool_BuildMusic(const std::vector<int16_t>& left, const std::vector<int16_t>& right,
                          std::vector<uint8_t>* out, std::string* error) {
    if (left.empty() && right.empty()) {
        *error = "no samples";
        return false;
    }
    // The longer channel sets the length and the shorter one gets silence at its end; one channel
    // may even be empty.
    size_t n = std::max(left.size(), right.size());
    std::vector<int16_t> l(left), r(right);
    l.resize(n, 0);
    r.resize(n, 0);
    std::vector<uint8_t> dl, dr;
    SoundToolAdpcm sl, sr;
    // Both channels have n samples now, so their encodings are equally long and the block count
    // taken from the left one holds for the right one too.
    SoundTool_EncodeAdpcm(l.data(), n, &dl, &sl);
    SoundTool_EncodeAdpcm(r.data(), n, &dr, &sr);
    // Silent frames (header 0) pad each channel to whole blocks, so that the
    // piece ends on a block boundary and loops without a seam.
    size_t halves = (dl.size() + kMusHalf - 1) / kMusHalf;
    dl.resize(halves * kMusHalf, 0);
    dr.resize(halves * kMusHalf, 0);
    std::vector<uint8_t> img(kMusHeader, 0);
    memcpy(&img[MUS_HEADER_IDENT], MUS_IDENT, sizeof MUS_IDENT);
    // Counts the samples before the padding to whole blocks, whereas the loop length includes the
    // padding and both channels: 3 halves a side give 6 * kMusHalf bytes.
    WsbPut32(&img[0], MUS_HEADER_SAMPLES, (uint32_t)n);
    WsbPut32(&img[0], MUS_HEADER_LOOP_START, (uint32_t)kMusHeader);
    WsbPut32(&img[0], MUS_HEADER_LOOP_LENGTH, (uint32_t)(halves * 2 * kMusHalf));
    PutAdpcm(&img[MUS_HEADER_LEFT_ADPCM], sl);
    PutAdpcm(&img[MUS_HEADER_RIGHT_ADPCM], sr);
    for (size_t h = 0; h < halves; h++) {
        img.insert(img.end(), dl.begin() + h * kMusHalf, dl.begin() + (h + 1) * kMusHalf);
        img.insert(img.end(), dr.begin() + h * kMusHalf, dr.begin() + (h + 1) * kMusHalf);
    }
    *out = std::move(img);
    return true;
}

namespace {

// The attribute lets the compiler check the arguments against the format string.
std::string Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A result longer than 511 characters is cut there.
std::string Printf(const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// p is the start of a state block as PutAdpcm writes it. The casts bring back the sign: a stored
// 0xFC00 prints as -1024.
std::string DescribeAdpcm(const uint8_t* p) {
    std::string s = Printf("predictor/scale 0x%02x, loop predictor/scale 0x%02x, history %d %d, gain %u, coefficients",
                           WsbGet16(p, ADPCM_STATE_PRED_SCALE), WsbGet16(p, ADPCM_STATE_LOOP_PRED_SCALE),
                           (int16_t)WsbGet16(p, ADPCM_STATE_YN1), (int16_t)WsbGet16(p, ADPCM_STATE_YN2),
                           WsbGet16(p, ADPCM_STATE_GAIN));
    for (int i = 0; i < ADPCM_STATE_COEF_COUNT; i++) s += Printf(" %d", (int16_t)WsbGet16(p, AdpcmCoef(i)));
    return s;
}

// Runs a dump command: reads the file, describes it on stdout, or says on
// stderr why it is damaged.
int DumpMain(const char* tool, const char* path,
             bool (*dump)(const std::vector<uint8_t>&, const std::string&, std::string*, std::string*)) {
    std::vector<uint8_t> image;
    std::string text, error;
    // The path doubles as the source name in the dump's messages. Text gathered before a failure
    // is not printed.
    if (!Tool_ReadFile(path, &image, &error) || !dump(image, path, &text, &error)) {
        fprintf(stderr, "qvtool %s: %s\n", tool, error.c_str());
        return 1;
    }
    fputs(text.c_str(), stdout);
    return 0;
}

}  // namespace

// Checks each count and offset before reading through it, so a cut or altered file gives a message
// instead of a read past the end. On failure *text may already hold the lines of earlier entries.
bool SoundTool_DumpBank(const std::vector<uint8_t>& b, const std::string& source, std::string* text,
                        std::string* error) {
    auto fail = [&](const std::string& why) {
        *error = source + ": " + why;
        return false;
    };
    if (b.size() < (size_t)WSB_HEADER_SIZE) return fail("shorter than a bank header");
    if (WsbGet32(&b[0], WSB_HEADER_MAGIC) != SOUND_BANK_MAGIC) return fail("not a sound bank (wrong magic)");
    // Held in 64 bits so that the products and sums of 32-bit fields below can't wrap round and
    // slip past the checks.
    const uint64_t count = WsbGet32(&b[0], WSB_HEADER_COUNT), size = WsbGet32(&b[0], WSB_HEADER_SIZE_FIELD);
    const uint64_t block = WSB_HEADER_SIZE + count * WSB_ENTRY_SIZE;
    // Must come before the loop, which indexes the entries without further checks.
    if (block > b.size()) return fail("entries run past the end");
    if (size != b.size()) return fail(Printf("header gives %llu bytes, the file has %zu", (unsigned long long)size, b.size()));
    *text = Printf("sound bank %s: %llu sounds, %llu bytes, samples from offset %llu\n", source.c_str(),
                   (unsigned long long)count, (unsigned long long)size, (unsigned long long)block);
    for (uint64_t i = 0; i < count; i++) {
        const uint8_t* e = &b[WSB_HEADER_SIZE + i * WSB_ENTRY_SIZE];
        // Looks no further than the name field; a length equal to the field size means that no
        // terminator was found.
        const size_t nameLength = strnlen((const char*)e + WSB_ENTRY_NAME, WSB_ENTRY_NAME_SIZE);
        if (nameLength == 0 || nameLength == (size_t)WSB_ENTRY_NAME_SIZE)
            return fail(Printf("entry %llu: name empty or not terminated", (unsigned long long)i));
        const std::string name((const char*)e + WSB_ENTRY_NAME, nameLength);
        const uint64_t offset = WsbGet32(e, WSB_ENTRY_DATA_OFFSET), length = WsbGet32(e, WSB_ENTRY_DATA_LENGTH);
        const uint64_t samples = WsbGet32(e, WSB_ENTRY_SAMPLE_COUNT);
        // Data may not begin inside the header or the entry table either.
        if (offset < block || offset + length > size)
            return fail("sound \"" + name + "\": sample data outside the file");
        // Rounds up to whole frames before turning them into bytes: 15 samples need 2 frames, so
        // 16 bytes.
        if ((samples + ADPCM_FRAME_SAMPLES - 1) / ADPCM_FRAME_SAMPLES * ADPCM_FRAME_BYTES > length)
            return fail("sound \"" + name + "\": more samples than its data holds");
        *text += Printf("sound %llu \"%s\": %llu samples at %u Hz, %s, data %llu bytes at offset %llu\n  %s\n",
                        (unsigned long long)i, name.c_str(), (unsigned long long)samples,
                        WsbGet16(e, WSB_ENTRY_SAMPLE_RATE), e[WSB_ENTRY_LOOP] ? "looping" : "once",
                        (unsigned long long)length, (unsigned long long)offset,
                        DescribeAdpcm(e + WSB_ENTRY_ADPCM).c_str());
    }
    return true;
}

// Bounds are checked in 64 bits, as for banks. A loop that doesn't cover whole blocks is reported
// in the text, not as an error.
bool SoundTool_DumpMusic(const std::vector<uint8_t>& b, const std::string& source, std::string* text,
                         std::string* error) {
    auto fail = [&](const std::string& why) {
        *error = source + ": " + why;
        return false;
    };
    if (b.size() < (size_t)MUS_HEADER_SIZE) return fail("shorter than a music header");
    const uint64_t loopStart = WsbGet32(&b[0], MUS_HEADER_LOOP_START);
    const uint64_t loopLength = WsbGet32(&b[0], MUS_HEADER_LOOP_LENGTH);
    if (loopStart < (uint64_t)MUS_HEADER_SIZE || loopStart + loopLength > b.size())
        return fail(Printf("loop %llu+%llu outside a file of %zu bytes", (unsigned long long)loopStart,
                           (unsigned long long)loopLength, b.size()));
    // Can't go below zero, since the size was checked against the header above.
    const uint64_t data = b.size() - MUS_HEADER_SIZE;
    *text = Printf("music %s: %zu bytes, %llu blocks of %d bytes%s\n", source.c_str(), b.size(),
                   (unsigned long long)(data / MUS_BLOCK_SIZE), MUS_BLOCK_SIZE,
                   data % MUS_BLOCK_SIZE ? Printf(" and %llu bytes more", (unsigned long long)(data % MUS_BLOCK_SIZE)).c_str()
                                         : "");
    // Block boundaries are counted from the end of the header, not from the start of the file. An
    // empty loop doesn't count as whole blocks.
    const bool seamless = (loopStart - MUS_HEADER_SIZE) % MUS_BLOCK_SIZE == 0 && loopLength % MUS_BLOCK_SIZE == 0 &&
                          loopLength > 0;
    *text += Printf("samples per channel: %u\nloop: from offset %llu, %llu bytes (%s)\n",
                    WsbGet32(&b[0], MUS_HEADER_SAMPLES), (unsigned long long)loopStart,
                    (unsigned long long)loopLength, seamless ? "whole blocks" : "NOT whole blocks");
    *text += "left:  " + DescribeAdpcm(&b[MUS_HEADER_LEFT_ADPCM]) + "\n";
    *text += "right: " + DescribeAdpcm(&b[MUS_HEADER_RIGHT_ADPCM]) + "\n";
    return true;
}

// argv[0] is the subcommand, not the program name. Synth gets the arguments unchanged and does its
// own checking.
int SoundTool_WsbMain(int argc, char** argv) {
    if (argc >= 1 && strcmp(argv[0], "synth") == 0) return SoundSynth_WsbMain(argc, argv);
    if (argc == 2 && strcmp(argv[0], "dump") == 0) return DumpMain("wsb", argv[1], SoundTool_DumpBank);
    if (argc < 3 || strcmp(argv[0], "build") != 0) {
        fprintf(stderr, "usage: qvtool wsb %s\n", kWsbUsage);
        return 2;
    }
    std::vector<SoundToolSound> sounds;
    std::string error;
    // The last argument is the output, so the loop stops one short of it.
    for (int i = 1; i + 1 < argc; i++) {
        AudioImportSound wav;
        if (!AudioImport_ReadFile(argv[i], &wav, &error)) {
            fprintf(stderr, "qvtool wsb: %s\n", error.c_str());
            return 1;
        }
        if (wav.channels != 1) {
            fprintf(stderr, "qvtool wsb: %s: %s; a bank sound needs 1 channel\n", argv[i], wav.description.c_str());
            return 1;
        }
        if (wav.rate > kBankMaxRate) {
            if (!AudioImport_Resample(wav, kBankMaxRate, &wav, &error)) {
                fprintf(stderr, "qvtool wsb: %s: %s\n", argv[i], error.c_str());
                return 1;
            }
            fprintf(stderr, "qvtool wsb: note: %s: resampled to %u Hz (a bank sound plays at most %u Hz)\n", argv[i],
                    kBankMaxRate, kBankMaxRate);
        }
        SoundToolSound s;
        // Files of the same base name in different directories, such as a/door.wav and b/door.wav,
        // clash here; BuildBank refuses them.
        s.name = BaseName(argv[i]);
        s.samples = AudioImport_Channel16(wav, 0);
        s.rate = wav.rate;
        s.loop = wav.loop;
        // BuildBank tests this too, but only here can the message name the input file.
        if (s.name.empty() || s.name.size() > 31 || s.samples.empty()) {
            fprintf(stderr, "qvtool wsb: %s: %s\n", argv[i],
                    s.samples.empty() ? "no samples" : "the file name must give a sound name of 1 to 31 characters");
            return 1;
        }
        sounds.push_back(std::move(s));
    }
    std::vector<uint8_t> img;
    // The && keeps the output file untouched unless the whole bank was built.
    if (!SoundTool_BuildBank(sounds, &img, &error) || !Tool_WriteFileAtomic(argv[argc - 1], img, &error)) {
        fprintf(stderr, "qvtool wsb: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int SoundTool_MusMain(int argc, char** argv) {
    if (argc >= 1 && strcmp(argv[0], "synth") == 0) return SoundSynth_MusMain(argc, argv);
    if (argc == 2 && strcmp(argv[0], "dump") == 0) return DumpMain("mus", argv[1], SoundTool_DumpMusic);
    if ((argc != 3 && argc != 4) || strcmp(argv[0], "build") != 0) {
        fprintf(stderr, "usage: qvtool mus %s\n", kMusUsage);
        return 2;
    }
    // One file: its two channels (a mono one for both); two files: one mono channel each.
    const int inputs = argc - 2;
    std::vector<int16_t> ch[2];
    std::string error;
    for (int i = 0; i < inputs; i++) {
        const char* in = argv[1 + i];
        AudioImportSound wav;
        if (!AudioImport_ReadFile(in, &wav, &error)) {
            fprintf(stderr, "qvtool mus: %s\n", error.c_str());
            return 1;
        }
        const int most = inputs == 1 ? 2 : 1;
        if (wav.channels > most) {
            fprintf(stderr, "qvtool mus: %s: %s; music needs %s\n", in, wav.description.c_str(),
                    inputs == 1 ? "1 or 2 channels" : "1 channel in each of the two files");
            return 1;
        }
        // The music header gets no sample rate from BuildMusic, so every other rate, lower or
        // higher, has to be converted here.
        if (wav.rate != AX_SAMPLE_RATE) {
            // Kept for the note below, because resampling overwrites wav.
            const uint32_t from = wav.rate;
            if (!AudioImport_Resample(wav, AX_SAMPLE_RATE, &wav, &error)) {
                fprintf(stderr, "qvtool mus: %s: %s\n", in, error.c_str());
                return 1;
            }
            fprintf(stderr, "qvtool mus: note: %s: resampled from %u Hz to %d Hz (music plays at %d Hz)\n", in, from,
                    AX_SAMPLE_RATE, AX_SAMPLE_RATE);
        }
        if (inputs == 2) {
            ch[i] = AudioImport_Channel16(wav, 0);
        } else {
            ch[0] = AudioImport_Channel16(wav, 0);
            // The last channel: index 1 of a stereo file, index 0 again of a mono one.
            ch[1] = AudioImport_Channel16(wav, wav.channels - 1);
            if (wav.channels == 1)
                fprintf(stderr, "qvtool mus: note: %s: mono; its one channel is played on both sides\n", in);
        }
    }
    // Compares the lengths after resampling. This only tells the user; BuildMusic does the
    // padding.
    if (ch[0].size() != ch[1].size()) {
        const int shorter = ch[0].size() < ch[1].size() ? 0 : 1;
        fprintf(stderr, "qvtool mus: note: the %s channel is padded with %zu samples of silence to the other's length\n",
                shorter == 0 ? "left" : "right", (ch[1 - shorter].size() - ch[shorter].size()));
    }
    std::vector<uint8_t> img;
    if (!SoundTool_BuildMusic(ch[0], ch[1], &img, &error)) {
        fprintf(stderr, "qvtool mus: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!Tool_WriteFileAtomic(argv[argc - 1], img, &error)) {
        fprintf(stderr, "qvtool mus: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// The help text repeats the values of kBankMaxRate and kMaxBankSounds, so it has to follow them.
static QVToolCommand sWsbCommand(
    "wsb", kWsbUsage, SoundTool_WsbMain,
    "  IN.wav: mono WAV files (8-, 16-, 24-, 32-bit PCM or float, plain or extensible header), one\n"
    "          sound each, named by the file's base name (1 to 31 characters); rates above 48000 Hz are\n"
    "          resampled to 48000 Hz; a \"smpl\" loop makes the sound loop.\n"
    "  IN.txt (synth): sine tones, one a line: NAME FREQUENCY SECONDS [loop].\n"
    "  OUT.wsb: a sound bank of at most 511 sounds in 4-bit ADPCM.\n");
static QVToolCommand sMusCommand(
    "mus", kMusUsage, SoundTool_MusMain,
    "  IN.wav: one stereo or mono WAV (a mono one plays on both sides), or LEFT.wav and RIGHT.wav,\n"
    "          each mono; any encoding wsb build reads; resampled to 32000 Hz; a shorter channel is\n"
    "          padded with silence.\n"
    "  IN.txt (synth): \"left\" and \"right\" lines of sine tones.\n"
    "  OUT.mus: a music stream, two channels of 4-bit ADPCM at 32000 Hz, looping whole.\n");
