#pragma once
// Comparing the frames a level run writes: whole files byte for byte, and a
// frame against its recorded picture with room for rounding between builds.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/HostPng.h"

inline std::vector<char> FileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The share of pixels of two pictures of one size whose channels differ by
// more than `tolerance`; 1 when either cannot be read or the sizes differ.
inline double DifferentShare(const std::string& a, const std::string& b, int tolerance) {
    std::vector<u8> pa, pb;
    u32 wa = 0, ha = 0, wb = 0, hb = 0;
    std::string error;
    if (!HostPng_Read(a.c_str(), 4096, &pa, &wa, &ha, &error) || !HostPng_Read(b.c_str(), 4096, &pb, &wb, &hb, &error))
        return 1.0;
    if (wa != wb || ha != hb || pa.size() != pb.size() || pa.empty()) return 1.0;
    size_t different = 0;
    for (size_t i = 0; i + 3 < pa.size(); i += 4) {
        int worst = 0;
        for (int c = 0; c < 3; c++) worst = std::max(worst, std::abs((int)pa[i + c] - (int)pb[i + c]));
        different += worst > tolerance;
    }
    return (double)different / ((double)wa * ha);
}
