// Joining UTF-16 surrogate pairs. JSON written with ASCII-only output, and
// the escaping writers of Java and .NET, write a character above U+FFFF as
// two escapes: a high surrogate (0xD800-0xDBFF) and a low one (0xDC00-
// 0xDFFF), so U+1F600 is "\ud83d\ude00". Each escape alone becomes the
// three-byte form of its surrogate, which is not UTF-8; with pairs joined,
// the two become the one code point that they stand for.
#pragma once

#include <cstddef>

// How many bytes JoinSurrogatePairs may store past the end of what it writes.
inline constexpr size_t kJoinSlack = 16;

// The most bytes that JoinSurrogatePairs leaves for later: a pair's first five.
inline constexpr size_t kJoinKeptMax = 5;

// Joins the pairs in raw encoded output [begin, end) into `out`, which has
// room for end - begin + kJoinSlack bytes apart from [begin, end), and
// returns the end of what it wrote. Each accepted high-surrogate escape that
// is directly followed by an accepted low-surrogate escape becomes the four
// UTF-8 bytes of 0x10000 + (high - 0xD800) * 0x400 + (low - 0xDC00); every
// other escape, lone and unpaired surrogates included, stays as it was
// written. Unless `final`, the bytes at the end that may begin a pair whose
// rest is still to come are left for later: *rest is where they begin (end
// when there are none).
char* JoinSurrogatePairs(const char* begin, const char* end, bool final, const char** rest, char* out);
