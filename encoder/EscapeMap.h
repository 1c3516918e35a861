// Where the accepted escapes of a text lie, in the text and in its raw
// output: what lets a reader of the output tie each decoded character to the
// escape it came from.
#pragma once

#include <cstddef>
#include <string_view>

#include "encoder/EscapeForms.h"
#include "encoder/OrdinaryBytes.h"
#include "encoder/quillo.h"

// The escapes that encoding `text` accepts, in order, with the bytes of the
// text and of the raw output that each takes: fills escapes[0, capacity) and
// returns how many there are. With `fileLines`, `text` is a file's bytes,
// loaded as an "@" file is (cut at the first NUL, each line followed by
// CR LF), and text positions are those of its bytes. With `joinSurrogates`
// a joined pair is one escape. `charset` says how many output bytes each
// byte from 0x80 between them takes. With a `form`, the other direction:
// each character that the escaped text writes as an escape (every one from
// U+0080, and the first byte of each escape that decoding would accept),
// with its bytes in the text and its escape's in the escaped text.
// kMapWithoutMemory when there is no memory to join a file's lines in.
inline constexpr size_t kMapWithoutMemory = static_cast<size_t>(-1);
size_t MapEscapes(std::string_view text, bool fileLines, bool joinSurrogates, quillo_escape* escapes,
                  size_t capacity, Charset charset = Charset::kLatin1, EscapeForm form = EscapeForm::kNone);
