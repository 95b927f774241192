#pragma once
// Skeletal animation files (".anm" with its ".ang" key values) from a small
// text description, and back. The description, one item per line, `//`
// comments:
//   frames N                      length of the animation in frames
//   id N                          the carried id word (default 0)
//   node NAME [parent P] [origin X Y Z [W]] [kind trsi|ri|r3d|N]
//                                 P is a node name or index, none for a root;
//                                 the origin's W defaults to 1, the kind to trsi
//   key FRAME [pos X Y Z] [rot X Y Z W] [scale X Y Z]
//                                 a key of the last node: trsi keys take all
//                                 three (defaults 0 0 0, 0 0 0 1, 1 1 1), ri and
//                                 r3d keys only rot (r3d: W is derived)
//   blend NAME [range R]          a blend-shape channel (weight range, default 1)
//   key FRAME B0 B1 ...           a key of the last channel: one byte per target
#include <cstdint>
#include <string>
#include <vector>

bool Anm_Build(const std::string& text, const std::string& source, std::vector<uint8_t>* anm, std::vector<uint8_t>* ang,
               std::string* error);
// The description of an .anm and its .ang (checked as the engine checks them).
bool Anm_Dump(const std::vector<uint8_t>& anm, const std::vector<uint8_t>& ang, std::string* text, std::string* error);
