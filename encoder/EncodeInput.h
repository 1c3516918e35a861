// Encodes the run's input text to standard output.
#pragma once

#include <cstddef>
#include <string_view>

#include "SrcLib/FastStrings/LineJoin.h"
#include "encoder/OutputSink.h"

// Writes InputText encoded (raw or as hex pairs by HexOutput) to standard
// output, surrogate pairs joined when JoinSurrogates is set; a file's own
// bytes (InputTextRawLines) as the text they load as, piece by piece. An
// empty InputText writes nothing.
void EncodeInput();

// The encoder's options (quillo.h) that the run's flags ask for: hex output
// and joined surrogate pairs.
unsigned EncoderOptions();

// Encodes the text that a file's bytes load as (cut at the first NUL, lines
// joined by CR LF) into `sink`, joining the lines `window` bytes at a time
// (LinePieces, each window read through `reads` where they are given) and
// encoding each piece as it comes, with surrogate pairs joined when
// `joinSurrogates` is set.
void EncodeFileText(std::string_view fileBytes, bool hexOutput, bool acceptEscapes, bool joinSurrogates,
                    OutputSink& sink, size_t window = kLineWindow, const MappedReads* reads = nullptr);
