// The process-wide state of a run: its flags and the text to encode. The
// driver sets them and the encoder reads them; both include this unit, which
// includes neither.
#pragma once

#include <cstddef>
#include <string_view>

extern bool BannerShown;  // the banner has been written in this run
extern bool HelpShown;    // the help text has been written in this run
extern bool Quiet;        // write neither banner nor help text
extern bool HexOutput;    // write the output bytes as hex pairs
extern bool Utf8Output;   // encode recognised escapes as UTF-8 (always on)
extern bool Verbose;      // accepted on the command line; changes nothing

// The setting surrogates=join (on) or surrogates=each (off, the default): a
// high-surrogate escape directly followed by a low one becomes the one code
// point of the pair.
extern bool JoinSurrogates;

// The setting charset=utf8 (on) or charset=latin1 (off, the default): the
// text's bytes from 0x80 that begin a well-formed UTF-8 sequence pass on with
// it as they stand; every other byte from 0x80 is an ISO-8859-1 character.
extern bool TextIsUtf8;

// The setting escape=FORM: 0 for escape=none (the default: decoding), or the
// form that the text's characters are written in instead, in the order
// 1 json, 2 braced, 3 html, 4 decimal, 5 unicode.
extern unsigned OutputEscapeForm;

// The setting input=stream (on) or input=lines (off, the default): an "@"
// file is read as a stream, piece by piece to its end, its bytes as they are
// ("@-" for standard input).
extern bool StreamInput;

// The text to encode is the stream that the last "@" argument opened
// (input=stream), not InputText.
extern bool InputIsStream;

// The one text to encode: the last input argument, or the text loaded from the
// last "@" file. The bytes it views live until the end of the run.
extern std::string_view InputText;

// InputText holds a file's own bytes, whose loaded text (cut at the first
// NUL, lines joined by CR LF) the encoder makes piece by piece as it goes,
// instead of a copy of the whole. Empty bytes load as an empty text.
extern bool InputTextRawLines;

// How the encoder best reads those bytes (a mapped file's: from the file);
// null to read them where they lie.
struct MappedReads;
extern const MappedReads* InputTextReads;

// Sets the flags to their values at start and empties InputText.
void SetDefaultFlags();
