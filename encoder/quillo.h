/* quillo's encoder as a small C library: a text with Unicode escapes in, the
 * UTF-8 bytes they stand for out (every other byte passed on, 0x80-0xFF as
 * ISO-8859-1 characters, or with QUILLO_UTF8 well-formed UTF-8 as it
 * stands), raw or as hex pairs. The command-line program, the
 * WebAssembly page and the tests all go through these calls.
 *
 * No global state and no system calls: every call works on what it is given,
 * so calls on different texts never meet, from any number of threads.
 *
 * Every call checks what it is given and returns its error value for what it
 * cannot take, never reading or writing outside what it was given: an option
 * bit that is not defined here, a NULL text with a size above 0, a NULL
 * buffer with a capacity above 0, and an output without a buffer or a
 * write(), with a capacity below QUILLO_MIN_BUFFER or with more bytes used
 * than its capacity. Running out of memory returns the error value too, on
 * every build (the WebAssembly one included): no call throws or aborts. */
#ifndef QUILLO_H
#define QUILLO_H

#include <stddef.h>
#include <stdint.h>

/* Marks the calls of the interface: the library is compiled with every other
 * symbol hidden, so a shared libquillo exports these alone. Where the object
 * format has no such visibility (Windows, WebAssembly), it is empty. */
#if defined(__GNUC__) && (defined(__ELF__) || defined(__APPLE__))
#define QUILLO_API __attribute__((visibility("default")))
#else
#define QUILLO_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Options, or-ed together. */
/* Every output byte as two hex digits and a blank ("E2 98 BA "). */
#define QUILLO_HEX 0x1u
/* A high-surrogate escape directly followed by a low-surrogate escape becomes
 * the one code point of the pair ("\ud83d\ude00" gives F0 9F 98 80). */
#define QUILLO_JOIN_SURROGATES 0x2u
/* The text is a file's bytes, taken as an "@file" is by default: cut at its
 * first NUL, every line (ended by CR LF, a lone CR or a lone LF, or the end)
 * followed by CR LF. Only for whole texts, not for streams. */
#define QUILLO_FILE_LINES 0x4u
/* The text is read as UTF-8: a well-formed UTF-8 sequence that is not part of
 * an escape is passed on as it stands ("\xC3\xAB" gives C3 AB), and only the
 * other bytes from 0x80 (a stray byte, a sequence cut short, an overlong
 * form, a surrogate, anything above U+10FFFF) are ISO-8859-1 characters. A
 * stream holds the first bytes of a sequence that a piece's end cuts short
 * until the next piece decides it. Without it every byte from 0x80 is an
 * ISO-8859-1 character. */
#define QUILLO_UTF8 0x8u

/* The other direction, at most one of them: the text's characters written as
 * escapes of one form instead of decoded. Every character from U+0080 (read
 * as QUILLO_UTF8 says) becomes an escape, and so does the first byte of every
 * escape in the text that decoding would accept ("\u0041" becomes
 * "\u005cu0041"); every other byte passes as it is. Decoding the output with
 * the same QUILLO_UTF8 (and QUILLO_JOIN_SURROGATES for QUILLO_ESCAPE_JSON)
 * gives the text's characters back. QUILLO_JOIN_SURROGATES itself changes
 * nothing here. */
#define QUILLO_ESCAPE_JSON 0x10u    /* \u00e9, above U+FFFF a surrogate pair: \ud83d\ude00 */
#define QUILLO_ESCAPE_BRACED 0x20u  /* \u{e9}, \u{1f600} */
#define QUILLO_ESCAPE_HTML 0x30u    /* &#xe9;, &#x1f600; */
#define QUILLO_ESCAPE_DECIMAL 0x40u /* &#233;, &#128512; */
#define QUILLO_ESCAPE_UNICODE 0x50u /* U+00E9, above U+FFFF in braces: U+{1F600} */

/* The largest file that the program loads whole (QUILLO_FILE_LINES); larger
 * ones it refuses. A stream has no limit. */
#define QUILLO_MAX_FILE_SIZE 8388608u

/* The smallest buffer a quillo_output may have. */
#define QUILLO_MIN_BUFFER 256u

/* Where encoded bytes go: the encoder fills buffer[used, capacity) and hands
 * buffer[0, used) to write() whenever it runs short of room, after which the
 * buffer is filled again from its start. */
typedef struct quillo_output {
  char* buffer;
  size_t capacity; /* at least QUILLO_MIN_BUFFER */
  size_t used;     /* bytes in the buffer not yet handed to write() */
  void (*write)(void* context, const char* bytes, size_t count);
  void* context;
} quillo_output;

/* How the encoder reads a text that lies in memory it does not own, such as
 * a mapped file whose first touch costs more than a read (QUILLO_FILE_LINES
 * only). Both may be NULL: the bytes are then read where they lie. */
typedef struct quillo_reads {
  /* Copies count bytes from `from` to `into`: the same bytes as memcpy. */
  void (*copy)(const char* from, size_t count, char* into);
  /* Told once that bytes[from, from + count) will be read where they lie. */
  void (*will_read_in_place)(const char* from, size_t count);
} quillo_reads;

/* Encodes text[0, size) by `options` into out[0, capacity) and returns the
 * length of the whole output. When that is more than `capacity`, only the
 * first `capacity` bytes are kept: call again with room for the length (`out`
 * may be NULL with a capacity of 0, to ask for the length alone). Bytes of
 * out[length, capacity) may be overwritten. (size_t)-1, writing nothing, for
 * what it cannot take (see above) or when there is no memory for the
 * encoder's buffers. */
QUILLO_API size_t quillo_encode(const char* text, size_t size, unsigned options, char* out, size_t capacity);

/* Encodes text[0, size) by `options` through `out`. On return every byte has
 * been handed to out->write() and out->used is 0. Returns 0, or -1 (writing
 * nothing, `out` unchanged) for what it cannot take (see above) or when there
 * is no memory for the encoder's buffers. `reads` may be NULL. */
QUILLO_API int quillo_encode_to(const char* text, size_t size, unsigned options, quillo_output* out,
                                const quillo_reads* reads);

/* A text that arrives piece by piece: the output is the same as that of the
 * whole text at once, and the state stays the same small size however long
 * an escape or the text is. */
typedef struct quillo_stream quillo_stream;

/* Starts a stream whose output goes through `out`, which must outlive it.
 * NULL when `options` hold QUILLO_FILE_LINES, for what it cannot take (see
 * above), or when there is no memory for the state. A stream takes no memory
 * after this. */
QUILLO_API quillo_stream* quillo_stream_start(unsigned options, quillo_output* out);

/* Encodes the next piece of the text. Bytes may stay in the buffer, and the
 * last bytes of the piece may stay in the state while an escape they begin
 * can still be completed by the next piece. Does nothing for a NULL stream,
 * or a NULL piece with a size above 0. (These and the calls below cannot
 * fail otherwise.) */
QUILLO_API void quillo_stream_piece(quillo_stream* stream, const char* piece, size_t size);

/* Hands to out->write() every byte decided so far. Nothing for NULL. */
QUILLO_API void quillo_stream_flush(quillo_stream* stream);

/* Ends the text: writes everything that is left and frees the state.
 * Nothing for NULL. */
QUILLO_API void quillo_stream_end(quillo_stream* stream);

/* Frees the state of a stream that will not be ended, writing nothing more
 * (for a caller that gives up part way). NULL is allowed. */
QUILLO_API void quillo_stream_free(quillo_stream* stream);

/* One accepted escape: where it lies in the text and which bytes of the raw
 * output it gives (with QUILLO_HEX each raw byte is three characters, so the
 * positions in the hex output are three times these). In the other
 * direction (QUILLO_ESCAPE_*), one character that the output writes as an
 * escape: its bytes in the text, its escape's bytes in the output. */
typedef struct quillo_escape {
  size_t text_begin; /* [text_begin, text_end): the escape's bytes in the text */
  size_t text_end;
  size_t out_begin; /* [out_begin, out_end): its bytes in the raw output */
  size_t out_end;
  uint32_t code_point;
} quillo_escape;

/* The escapes that quillo_encode accepts in text[0, size) with `options`, in
 * order: fills escapes[0, capacity) and returns how many there are. With
 * QUILLO_JOIN_SURROGATES a joined pair is one escape that spans both; with
 * QUILLO_FILE_LINES positions in the text are those of the file's bytes.
 * With one of QUILLO_ESCAPE_*, the characters that quillo_encode writes as
 * escapes, in order: every character from U+0080 (code_point its value) and
 * the first byte of every escape in the text that decoding would accept
 * (code_point that byte); everything between them is the same bytes in the
 * text and in the output.
 * (size_t)-1 for what it cannot take (see above; `escapes` may be NULL with
 * a capacity of 0, to count them alone), or, with QUILLO_FILE_LINES, when
 * there is no memory to join the file's lines in. */
QUILLO_API size_t quillo_escapes(const char* text, size_t size, unsigned options, quillo_escape* escapes,
                                 size_t capacity);

#ifdef __cplusplus
}
#endif

#endif /* QUILLO_H */
