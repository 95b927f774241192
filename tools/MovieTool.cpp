// qvtool movie: movies for the codec stand-in.
#include "MovieTool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AudioImport.h"
#include "ToolCommands.h"
#include "ToolUtil.h"
#include "TplTool.h"
#include "platform/Bink.h"
#include "platform/MovieFormat.h"

namespace {

// Adding 0.5 before the cast rounds to the nearest whole number: 76.245 gives 76 and 84.97 gives
// 85. The range tests come first because converting a double beyond the byte's range is undefined.
uint8_t Clamp(double v) { return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v + 0.5); }

// Exclusive limit of 2 GiB. A file below it also fits the header's 32-bit offsets and sizes, so
// the uint32_t casts in Movie_Build lose nothing.
const size_t kMaxFileBytes = (size_t)1 << 31;

}  // namespace

// Red runs from 0 to 255 across and green from 0 to 255 down, alike in each frame; only blue
// follows index. A width of 5 gives red 0, 63, 127, 191, 255.
std::vector<uint8_t> Movie_PatternFrame(int width, int height, int index) {
    std::vector<uint8_t> rgba((size_t)width * height * 4);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            uint8_t* p = &rgba[((size_t)y * width + x) * 4];
            // Dividing by width - 1 puts the last column at exactly 255; a side of one pixel
            // divides by 1 instead of 0.
            p[0] = (uint8_t)(x * 255 / (width > 1 ? width - 1 : 1));
            p[1] = (uint8_t)(y * 255 / (height > 1 ? height - 1 : 1));
            // Blue wraps in the byte: frame 31 has 248 and frame 32 has 256, stored as 0, so the
            // pattern repeats after 32 frames.
            p[2] = (uint8_t)(index * 8);
            p[3] = 255;
        }
    return rgba;
}

// Lays the file out in a local buffer and swaps it into *out at the end, so a failed build leaves
// *out as it was. The header is followed by frames of one fixed size, each with its planes in the
// order Y, cR, cB, A, and then by the sound samples. Movie_Dump reads the same header fields back.
bool Movie_Build(const MovieSource& s, std::vector<uint8_t>* out, std::string* error) {
    if (s.width < 1 || s.height < 1 || s.width > BINK_MAX_SIDE || s.height > BINK_MAX_SIDE) {
        *error = "frame size must be 1 to 1024 on each side";
        return false;
    }
    // The rate is the fraction rate / rateDiv: 30000 and 1001 mean about 29.97 frames a second.
    // The product is taken in 64 bits because rateDiv * 1000 would wrap in 32 bits.
    if (s.frames.empty() || s.rate < 1 || s.rateDiv < 1 || (uint64_t)s.rate > (uint64_t)s.rateDiv * 1000) {
        *error = "a movie needs frames and a rate of more than 0 and at most 1000 a second";
        return false;
    }
    if (s.soundRate && (s.soundChannels < 1 || s.soundChannels > 2)) {
        *error = "sound must be mono or stereo";
        return false;
    }
    // The colour planes have half of Y's width and height, rounded up so that an odd last row or
    // column keeps a sample. A 5 x 3 frame has 3 x 2 colour planes and takes 15 + 2 * 6 = 27
    // bytes, or 42 with alpha.
    int w = s.width, h = s.height, cw = (w + 1) / 2, ch = (h + 1) / 2;
    size_t frameBytes = (size_t)w * h * (s.alpha ? 2 : 1) + 2 * (size_t)cw * ch;
    size_t total = BINK_HEADER_SIZE + frameBytes * s.frames.size() + s.sound.size() * 2;
    if (total >= kMaxFileBytes) {
        *error = "movie too large";
        return false;
    }
    // Fields not set below stay 0. A movie without sound, or with a sound rate but no samples,
    // keeps a sound rate of 0, which Movie_Dump shows as "none".
    std::vector<uint8_t> f(BINK_HEADER_SIZE, 0);
    memcpy(f.data() + MOVIE_HEADER_MAGIC, MOVIE_MAGIC, sizeof MOVIE_MAGIC);
    MoviePut32(f.data(), MOVIE_HEADER_VERSION, MOVIE_VERSION);
    MoviePut16(f.data(), MOVIE_HEADER_WIDTH, (uint16_t)w);
    MoviePut16(f.data(), MOVIE_HEADER_HEIGHT, (uint16_t)h);
    MoviePut32(f.data(), MOVIE_HEADER_FRAMES, (uint32_t)s.frames.size());
    MoviePut32(f.data(), MOVIE_HEADER_RATE, s.rate);
    MoviePut32(f.data(), MOVIE_HEADER_RATE_DIV, s.rateDiv);
    MoviePut32(f.data(), MOVIE_HEADER_FLAGS, s.alpha ? MOVIE_FLAG_ALPHA : 0);
    MoviePut32(f.data(), MOVIE_HEADER_FIRST_FRAME, BINK_HEADER_SIZE);
    f.reserve(total);
    for (size_t i = 0; i < s.frames.size(); i++) {
        const std::vector<uint8_t>& rgba = s.frames[i];
        // The loops below index the frame by w and h with no further test, so its size must match
        // exactly.
        if (rgba.size() != (size_t)w * h * 4) {
            *error = "frame " + std::to_string(i) + " is not " + std::to_string(w) + "x" + std::to_string(h);
            return false;
        }
        size_t at = f.size();
        f.resize(at + frameBytes, 0);
        // The pointers are taken anew for each frame, after the resize that may move the buffer.
        // Without alpha, ap points just past the frame and must not be written.
        uint8_t* yp = &f[at];
        uint8_t* crp = yp + (size_t)w * h;
        uint8_t* cbp = crp + (size_t)cw * ch;
        uint8_t* ap = cbp + (size_t)cw * ch;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const uint8_t* p = &rgba[((size_t)y * w + x) * 4];
                // The three weights add up to 1, so a grey pixel keeps its value.
                yp[(size_t)y * w + x] = Clamp(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]);
                if (s.alpha) ap[(size_t)y * w + x] = p[3];
            }
        for (int y = 0; y < ch; y++)
            for (int x = 0; x < cw; x++) {
                double r = 0, g = 0, b = 0;
                int n = 0;
                for (int dy = 0; dy < 2; dy++)
                    for (int dx = 0; dx < 2; dx++) {
                        int px = 2 * x + dx, py = 2 * y + dy;
                        // On an odd side the last 2 x 2 block hangs over the edge, and the pixels
                        // outside are left out of the average. With w = 5, x = 2 covers columns 4
                        // and 5 and only 4 counts. The block's first pixel is inside the frame, so
                        // n is at least 1 at the division.
                        if (px >= w || py >= h) continue;
                        const uint8_t* p = &rgba[((size_t)py * w + px) * 4];
                        r += p[0], g += p[1], b += p[2], n++;
                    }
                r /= n, g /= n, b /= n;
                // The weights of each plane add up to 0, so grey gives 128 in both. Pure red gives
                // cR 128 + 127.5 = 255.5, which Clamp holds at 255, and cB 128 - 43.03 = 84.97,
                // rounded to 85.
                crp[(size_t)y * cw + x] = Clamp(128 + 0.5 * r - 0.418688 * g - 0.081312 * b);
                cbp[(size_t)y * cw + x] = Clamp(128 - 0.168736 * r - 0.331264 * g + 0.5 * b);
            }
    }
    if (s.soundRate && !s.sound.empty()) {
        MoviePut32(f.data(), MOVIE_HEADER_SOUND_RATE, (uint32_t)s.soundRate);
        MoviePut32(f.data(), MOVIE_HEADER_SOUND_CHANNELS, (uint32_t)s.soundChannels);
        // Taken before the samples are appended, while f still ends right after the last frame.
        MoviePut32(f.data(), MOVIE_HEADER_SOUND_OFFSET, (uint32_t)f.size());
        MoviePut32(f.data(), MOVIE_HEADER_SOUND_BYTES, (uint32_t)(s.sound.size() * 2));
        for (int16_t v : s.sound) {
            f.push_back(0);
            f.push_back(0);
            WriteLE16(&f[f.size() - 2], (uint16_t)v);
        }
    }
    out->swap(f);
    return true;
}

// The three results are set only on success. More than two channels are refused before the samples
// are converted.
bool Movie_ReadWav(const char* path, int* rate, int* channels, std::vector<int16_t>* samples, std::string* error) {
    AudioImportSound sound;
    if (!AudioImport_ReadFile(path, &sound, error)) return false;
    if (sound.channels > 2) {
        *error = std::string(path) + ": " + sound.description + "; a movie's sound needs 1 or 2 channels";
        return false;
    }
    *rate = (int)sound.rate;
    *channels = sound.channels;
    *samples = AudioImport_Interleaved16(sound);
    return true;
}

// Tests the header's values and ranges, not the picture data, and sets *text only after the last
// test has passed.
bool Movie_Dump(const std::vector<uint8_t>& f, const std::string& source, std::string* text, std::string* error) {
    auto fail = [&](const char* why) {
        *error = source + ": " + why;
        return false;
    };
    // Has to come first: the header reads below rely on these bytes being there.
    if (f.size() < (size_t)BINK_HEADER_SIZE) return fail("shorter than a movie header");
    const uint8_t* h = f.data();
    if (memcmp(h + MOVIE_HEADER_MAGIC, MOVIE_MAGIC, sizeof MOVIE_MAGIC) != 0 ||
        MovieGet32(h, MOVIE_HEADER_VERSION) != MOVIE_VERSION)
        return fail("not a movie of this version");
    // The fields are widened to 64 bits so that the products and sums below cannot wrap on damaged
    // values and let a bad range pass.
    const uint64_t w = MovieGet16(h, MOVIE_HEADER_WIDTH), ht = MovieGet16(h, MOVIE_HEADER_HEIGHT);
    const uint64_t frames = MovieGet32(h, MOVIE_HEADER_FRAMES), rate = MovieGet32(h, MOVIE_HEADER_RATE);
    const uint64_t div = MovieGet32(h, MOVIE_HEADER_RATE_DIV), flags = MovieGet32(h, MOVIE_HEADER_FLAGS);
    const uint64_t first = MovieGet32(h, MOVIE_HEADER_FIRST_FRAME);
    const uint64_t sRate = MovieGet32(h, MOVIE_HEADER_SOUND_RATE), sCh = MovieGet32(h, MOVIE_HEADER_SOUND_CHANNELS);
    const uint64_t sOff = MovieGet32(h, MOVIE_HEADER_SOUND_OFFSET), sBytes = MovieGet32(h, MOVIE_HEADER_SOUND_BYTES);
    if (w < 1 || ht < 1 || w > BINK_MAX_SIDE || ht > BINK_MAX_SIDE) return fail("frame size out of range");
    if (frames < 1 || rate < 1 || div < 1 || rate > div * 1000) return fail("no frames, or a bad frame rate");
    const bool alpha = (flags & MOVIE_FLAG_ALPHA) != 0;
    const uint64_t cw = (w + 1) / 2, ch = (ht + 1) / 2, frameBytes = w * ht * (alpha ? 2 : 1) + 2 * cw * ch;
    if (first < (uint64_t)BINK_HEADER_SIZE || first + frames * frameBytes > f.size())
        return fail("frames run past the end");
    if (sRate && (sCh < 1 || sCh > 2 || sOff + sBytes > f.size())) return fail("sound out of range");
    char line[256];
    // The length is frames * div / rate: 300 frames at 30000/1001 last 10.010 seconds.
    snprintf(line, sizeof line,
             "movie %s: %llu x %llu, %llu frames at %llu/%llu a second (%.3f seconds)%s\n"
             "frames: %llu bytes each from offset %llu (Y %llu x %llu, cR and cB %llu x %llu%s)\n",
             source.c_str(), (unsigned long long)w, (unsigned long long)ht, (unsigned long long)frames,
             (unsigned long long)rate, (unsigned long long)div, (double)frames * div / rate, alpha ? ", with alpha" : "",
             (unsigned long long)frameBytes, (unsigned long long)first, (unsigned long long)w, (unsigned long long)ht,
             (unsigned long long)cw, (unsigned long long)ch, alpha ? ", A" : "");
    *text = line;
    if (sRate)
        snprintf(line, sizeof line, "sound: %llu Hz, %llu channels, %llu bytes at offset %llu\n",
                 (unsigned long long)sRate, (unsigned long long)sCh, (unsigned long long)sBytes,
                 (unsigned long long)sOff);
    else
        snprintf(line, sizeof line, "sound: none\n");
    *text += line;
    return true;
}

namespace {

// Returns 0 on success, 1 when reading, building or writing fails, and 2 for a wrong command line.
// A build first collects the options in src, in whatever order they come, then adds the frames and
// the sound and passes it all to Movie_Build.
int MovieMain(int argc, char** argv) {
    const char* usage =
        "usage: qvtool movie build [FRAME.png...] OUT.bik --size=WxH [--rate=N[/D]] [--alpha] [--wav=FILE] "
        "[--frames=N] | dump IN.bik\n";
    if (argc == 2 && strcmp(argv[0], "dump") == 0) {
        std::vector<uint8_t> file;
        std::string text, error;
        if (!Tool_ReadFile(argv[1], &file, &error) || !Movie_Dump(file, argv[1], &text, &error)) {
            fprintf(stderr, "qvtool movie: %s\n", error.c_str());
            return 1;
        }
        fputs(text.c_str(), stdout);
        return 0;
    }
    if (argc < 2 || strcmp(argv[0], "build") != 0) {
        fputs(usage, stderr);
        return 2;
    }
    MovieSource src;
    int patternFrames = 0;
    std::string error, wav;
    std::vector<const char*> pngs;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        if (strncmp(a, "--size=", 7) == 0) {
            std::string v = a + 7;
            const size_t x = v.find('x');
            if (x == std::string::npos || !Tool_ParseInt(v.substr(0, x).c_str(), 1, 65535, &src.width) ||
                !Tool_ParseInt(v.substr(x + 1).c_str(), 1, 65535, &src.height)) {
                fprintf(stderr, "qvtool movie: bad size %s\n", a);
                return 2;
            }
        } else if (strncmp(a, "--rate=", 7) == 0) {
            std::string v = a + 7;
            const size_t slash = v.find('/');
            int r = 0, d = 1;
            // Without a slash, find gives npos, so substr takes the whole value and d stays 1.
            if (!Tool_ParseInt(v.substr(0, slash).c_str(), 1, 1000000, &r) ||
                (slash != std::string::npos && !Tool_ParseInt(v.substr(slash + 1).c_str(), 1, 1000000, &d))) {
                fprintf(stderr, "qvtool movie: bad rate %s\n", a);
                return 2;
            }
            src.rate = (uint32_t)r;
            src.rateDiv = (uint32_t)d;
        } else if (strncmp(a, "--frames=", 9) == 0) {
            if (!Tool_ParseInt(a + 9, 1, 100000, &patternFrames)) {
                fprintf(stderr, "qvtool movie: bad frame count %s\n", a);
                return 2;
            }
        } else if (strcmp(a, "--alpha") == 0) {
            src.alpha = true;
        } else if (strncmp(a, "--wav=", 6) == 0) {
            wav = a + 6;
        } else if (a[0] == '-') {
            fprintf(stderr, "qvtool movie: unknown option %s\n", a);
            fputs(usage, stderr);
            return 2;
        } else {
            pngs.push_back(a);
        }
    }
    if (pngs.empty()) {
        fputs(usage, stderr);
        return 2;
    }
    // The last plain argument is the output; those before it are the frames in playing order.
    const char* out = pngs.back();
    pngs.pop_back();
    for (const char* p : pngs) {
        TplSourceImage img;
        if (!Tpl_ReadPng(p, &img, &error)) {
            fprintf(stderr, "qvtool movie: %s\n", error.c_str());
            return 1;
        }
        // Without --size the first picture sets the size, and the later ones must match it.
        if (src.width == 0) src.width = img.width, src.height = img.height;
        if (img.width != src.width || img.height != src.height) {
            fprintf(stderr, "qvtool movie: %s is not %dx%d\n", p, src.width, src.height);
            return 1;
        }
        src.frames.push_back(std::move(img.rgba));
    }
    // Pattern frames follow the PNG frames. The size tests avoid building frames for an unset or
    // too large size, which Movie_Build then refuses.
    for (int i = 0; i < patternFrames && src.width > 0 && src.height > 0 && src.width <= BINK_MAX_SIDE &&
                    src.height <= BINK_MAX_SIDE;
         i++)
        src.frames.push_back(Movie_PatternFrame(src.width, src.height, i));
    if (!wav.empty() && !Movie_ReadWav(wav.c_str(), &src.soundRate, &src.soundChannels, &src.sound, &error)) {
        fprintf(stderr, "qvtool movie: %s\n", error.c_str());
        return 1;
    }
    if (!wav.empty() && src.rate > 0 && src.soundRate > 0 && src.soundChannels > 0) {
        // sound.size() counts the samples of both channels: 96000 stereo samples at 48000 Hz last
        // 1 second, as do 30 frames at 30/1. The small margin absorbs rounding, and the movie is
        // built even when the warning appears.
        const double movieSeconds = (double)src.frames.size() * src.rateDiv / src.rate;
        const double soundSeconds = (double)src.sound.size() / src.soundChannels / src.soundRate;
        if (soundSeconds > movieSeconds + 1e-6)
            fprintf(stderr, "qvtool movie: warning: %s: the sound lasts %.3f s, the movie %.3f s; the rest is not heard\n",
                    wav.c_str(), soundSeconds, movieSeconds);
    }
    std::vector<uint8_t> file;
    if (!Movie_Build(src, &file, &error)) {
        fprintf(stderr, "qvtool movie: %s: %s\n", out, error.c_str());
        return 1;
    }
    if (!Tool_WriteFileAtomic(out, file, &error)) {
        fprintf(stderr, "qvtool movie: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// The argument summary repeats the usage string in MovieMain, and the default rate comes from
// MovieSource, so these have to change together.
QVToolCommand sMovieCommand("movie", "build [FRAME.png...] OUT.bik --size=WxH [--rate=N[/D]] [--alpha] [--wav=FILE] "
                                     "[--frames=N] | dump IN.bik",
                            MovieMain,
                            "  FRAME.png: frames, all of one size (or --frames=N test-pattern frames, 1..100000).\n"
                            "  --size=WxH: the frame size in pixels, at most the codec's largest side.\n"
                            "  --rate=N[/D]: frames a second (default 30). --alpha keeps an alpha plane.\n"
                            "  --wav=FILE: the sound track, any WAV wsb build reads, 1 or 2 channels at its own rate;\n"
                            "          a warning when it lasts longer than the frames.\n"
                            "  OUT.bik: the movie. dump IN.bik: its size, frames, rate and sound (sizes in bytes).\n");

}  // namespace
