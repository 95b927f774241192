// WAV files through the packaged audio-file library and resampler.
#include "AudioImport.h"

#include <samplerate.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>

#include "ToolUtil.h"

namespace {

// Read position over a caller's byte vector, handed to the audio-file library as its user pointer.
// It does not own the bytes, so the vector must stay alive and unchanged while the library's
// handle is open.
struct Memory {
    const std::vector<uint8_t>* bytes;
    sf_count_t at;
};

sf_count_t MemLength(void* user) { return (sf_count_t)((Memory*)user)->bytes->size(); }

// A target outside 0..size is refused with -1 and leaves the position where it was. Seeking
// exactly to the end is allowed. MemRead relies on this range for its count of bytes left.
sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
    Memory* m = (Memory*)user;
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->at : (sf_count_t)m->bytes->size();
    sf_count_t to = base + offset;
    if (to < 0 || to > (sf_count_t)m->bytes->size()) return -1;
    m->at = to;
    return to;
}

// Returns a short count near the end and 0 at it: with 10 bytes left, a request for 64 copies 10
// and moves the position by 10.
sf_count_t MemRead(void* ptr, sf_count_t count, void* user) {
    Memory* m = (Memory*)user;
    sf_count_t left = (sf_count_t)m->bytes->size() - m->at;
    if (count > left) count = left;
    if (count > 0) memcpy(ptr, m->bytes->data() + m->at, (size_t)count);
    m->at += count;
    return count;
}

// The callback table has a slot for writing, but the file is opened with SFM_READ, so this stub
// takes no bytes.
sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t MemTell(void* user) { return ((Memory*)user)->at; }

// Masks off the container bits and looks at the sample coding alone. An empty result marks a
// coding that AudioImport_Read turns down, so a new case here also widens what the tools accept.
std::string Encoding(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_S8:
            return "8-bit PCM";
        case SF_FORMAT_PCM_16:
            return "16-bit PCM";
        case SF_FORMAT_PCM_24:
            return "24-bit PCM";
        case SF_FORMAT_PCM_32:
            return "32-bit PCM";
        case SF_FORMAT_FLOAT:
            return "32-bit float";
        case SF_FORMAT_DOUBLE:
            return "64-bit float";
        default:
            return "";
    }
}

// The bytes the "data" chunk says it holds and the bytes the file has after
// its header; false when the file has no data chunk header. The audio-file
// library reads a cut file's frames as far as they go, so a file cut short
// is found here.
bool DataChunk(const std::vector<uint8_t>& b, uint64_t* declared, uint64_t* held) {
    // The chunks start after the 12 bytes of "RIFF", size and "WAVE". A 16-byte "fmt " chunk at 12
    // puts the next header at 36, and if that is "data", its samples start at 44.
    size_t at = 12;
    while (at + 8 <= b.size()) {
        // Chunk sizes are little-endian. Each byte is widened to 64 bits before its shift, so a
        // top byte of 0x80 or more cannot turn the size negative.
        const uint64_t size = (uint64_t)b[at + 4] | (uint64_t)b[at + 5] << 8 | (uint64_t)b[at + 6] << 16 |
                              (uint64_t)b[at + 7] << 24;
        if (memcmp(&b[at], "data", 4) == 0) {
            *declared = size;
            *held = b.size() - (at + 8);
            return true;
        }
        // Chunks are padded to an even length and the pad byte is not in the size: a chunk of 3
        // bytes moves on by 8 + 3 + 1 = 12.
        at += 8 + (size_t)size + (size & 1);
    }
    return false;
}

// A sample in -1..1 as a 16-bit value, rounded and clamped.
int16_t ToS16(float v) { return (int16_t)std::max(-32768.0, std::min(32767.0, std::round(v * 32768.0))); }

}  // namespace

// Resets *out first, then fills it in stages. The description is set as soon as the header is
// understood and survives later failures, while rate and channels are set on success alone.
bool AudioImport_Read(const std::string& fileName, const std::vector<uint8_t>& bytes, AudioImportSound* out,
                      std::string* error) {
    const std::string name = fileName.empty() ? std::string() : fileName + ": ";
    *out = AudioImportSound();
    if (bytes.empty()) {
        *error = name + "an empty file (0 bytes), not a WAV file";
        return false;
    }
    // The library opens other containers too, so the RIFF and WAVE marks are tested here. The size
    // test comes first because the second mark is read at bytes 8 to 11.
    if (bytes.size() < 12 || memcmp(bytes.data(), "RIFF", 4) != 0 || memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        *error = name + "not a WAV file (no RIFF WAVE header)";
        return false;
    }
    Memory mem{&bytes, 0};
    SF_VIRTUAL_IO io = {MemLength, MemSeek, MemRead, MemWrite, MemTell};
    SF_INFO info;
    memset(&info, 0, sizeof info);
    // The library keeps the pointer to mem and calls back through it until sf_close, so mem has to
    // outlive f. Every return after a successful open closes f.
    SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &mem);
    if (!f) {
        *error = name + "not a readable WAV file: " + sf_strerror(nullptr);
        return false;
    }
    const std::string encoding = Encoding(info.format);
    out->description = (encoding.empty() ? "WAV of an unsupported encoding" : encoding + " WAV") + ", " +
                       std::to_string(info.channels) + (info.channels == 1 ? " channel, " : " channels, ") +
                       std::to_string(info.samplerate) + " Hz";
    if (encoding.empty() || info.channels < 1 || info.samplerate < 1 || info.frames < 0) {
        sf_close(f);
        *error = name + out->description + "; the tools read 8-, 16-, 24- and 32-bit PCM and float";
        return false;
    }
    // Caps the total at 2^28 samples over all channels before memory is reserved from a count in
    // the header. For stereo the limit is 134217728 frames. Dividing the limit avoids overflowing
    // a product.
    if (info.frames > ((sf_count_t)1 << 28) / info.channels) {
        sf_close(f);
        *error = name + out->description + ", too long";
        return false;
    }
    out->samples.resize((size_t)info.frames * info.channels);
    sf_count_t got = sf_readf_float(f, out->samples.data(), info.frames);
    // Keeps just the frames that were delivered. The check for a short read waits until the handle
    // is closed.
    out->samples.resize((size_t)got * info.channels);
    SF_INSTRUMENT inst;
    memset(&inst, 0, sizeof inst);
    out->loop = sf_command(f, SFC_GET_INSTRUMENT, &inst, sizeof inst) == SF_TRUE && inst.loop_count > 0;
    sf_close(f);
    if (got < info.frames) {
        *error = name + out->description + ", truncated: " + std::to_string(got) + " of " +
                 std::to_string(info.frames) + " frames";
        out->samples.clear();
        return false;
    }
    // A length of 0xFFFFFFFF is a writer's "unknown": the data runs to the end.
    uint64_t declared = 0, held = 0;
    // A second test for cut files, against the raw bytes: a 144-byte file whose data starts at 44
    // holds 100, so a declared 200 fails. Holding more than declared is fine, since other chunks
    // may follow the data.
    if (DataChunk(bytes, &declared, &held) && declared > held && declared != 0xFFFFFFFFu) {
        *error = name + out->description + ", truncated: its data chunk holds " + std::to_string(held) + " of " +
                 std::to_string(declared) + " bytes";
        out->samples.clear();
        return false;
    }
    out->rate = (uint32_t)info.samplerate;
    out->channels = info.channels;
    return true;
}

bool AudioImport_ReadFile(const std::string& path, AudioImportSound* out, std::string* error) {
    std::vector<uint8_t> bytes;
    return Tool_ReadFile(path, &bytes, error) && AudioImport_Read(path, bytes, out, error);
}

// Works on a copy and assigns *out last, so out may be the same object as in, and a refusal leaves
// *out untouched. An equal rate or a sound with no samples just takes the new rate, which also
// keeps a default sound with 0 channels away from the divisions below.
bool AudioImport_Resample(const AudioImportSound& in, uint32_t rate, AudioImportSound* out, std::string* error) {
    AudioImportSound r = in;
    r.rate = rate;
    if (rate == in.rate || in.samples.empty()) {
        *out = std::move(r);
        return true;
    }
    const double ratio = (double)rate / in.rate;
    const long frames = (long)(in.samples.size() / in.channels);
    // Room for the expected length plus 16 spare frames: 1000 stereo frames from 22050 to 44100 Hz
    // give a ratio of 2 and 2016 frames, or 4032 floats.
    r.samples.assign((size_t)(std::ceil(frames * ratio) + 16) * in.channels, 0.0f);
    SRC_DATA d;
    memset(&d, 0, sizeof d);
    d.data_in = in.samples.data();
    d.input_frames = frames;
    d.data_out = r.samples.data();
    d.output_frames = (long)(r.samples.size() / in.channels);
    d.src_ratio = ratio;
    // Converts the whole sound in one call, so no filter state carries over between sounds.
    // Lengths are in frames, not samples.
    int e = src_simple(&d, SRC_SINC_BEST_QUALITY, in.channels);
    if (e) {
        *error = std::string("cannot resample: ") + src_strerror(e);
        return false;
    }
    // Drops the spare room, keeping the frames the resampler reports as generated.
    r.samples.resize((size_t)d.output_frames_gen * in.channels);
    *out = std::move(r);
    return true;
}

// Starts at the channel's own index and steps by the channel count: channel 1 of a stereo sound
// takes samples 1, 3, 5. The channel must be below s.channels. The early return avoids a division
// by zero and a loop that never advances.
std::vector<int16_t> AudioImport_Channel16(const AudioImportSound& s, int channel) {
    std::vector<int16_t> out;
    if (s.channels < 1) return out;
    out.reserve(s.samples.size() / s.channels);
    for (size_t i = (size_t)channel; i < s.samples.size(); i += (size_t)s.channels) out.push_back(ToS16(s.samples[i]));
    return out;
}

std::vector<int16_t> AudioImport_Interleaved16(const AudioImportSound& s) {
    std::vector<int16_t> out(s.samples.size());
    for (size_t i = 0; i < s.samples.size(); i++)
        out[i] = ToS16(s.samples[i]);
    return out;
}
