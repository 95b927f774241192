#pragma once
// The package list ("%s.pkg"), as the package module reads it and `qvtool pkg
// build` writes it; the package's files are in the archive "%s.bpk" beside it
// (the archive layout is in RkvFormat.h).
//
// Text, one file name a line; lines end with CR and/or LF, empty lines are
// skipped. On a line: leading blanks and tabs, an optional PKG_MARK_TEMP ("+":
// the file goes into temporary memory), then an optional PKG_MARK_MEM2 ("#":
// into MEM2), the file's name in the archives, trailing blanks. At most
// PKG_MAX_FILES files; a name listed twice counts once. The tool writes each
// line as the marks, the name and CR LF, and its .bpk holds the files in
// list order.

#define PKG_MAX_FILES 1023
constexpr char PKG_MARK_TEMP = '+';
constexpr char PKG_MARK_MEM2 = '#';
