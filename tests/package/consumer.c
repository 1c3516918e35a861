/* A C program that uses the installed library as its users do: <quillo.h>
 * from the include folder, libquillo linked by pkg-config's or CMake's flags.
 * Each call is checked to the byte; a mismatch is printed in hex and the
 * program exits 1. */
#include <quillo.h>
#include <stdio.h>
#include <string.h>

static int failures = 0;

static void Expect(const char* call, const char* got, size_t got_size, const char* want, size_t want_size) {
  if (got_size == want_size && memcmp(got, want, want_size) == 0) return;
  fprintf(stderr, "FAIL %s:", call);
  for (size_t i = 0; i < got_size; ++i) fprintf(stderr, " %02X", (unsigned char)got[i]);
  fprintf(stderr, " (%zu bytes), expected", got_size);
  for (size_t i = 0; i < want_size; ++i) fprintf(stderr, " %02X", (unsigned char)want[i]);
  fprintf(stderr, "\n");
  ++failures;
}

/* Where quillo_encode_to and the stream write: appended to one buffer. */
typedef struct Collected {
  char bytes[64];
  size_t size;
} Collected;

static void Collect(void* context, const char* bytes, size_t count) {
  Collected* collected = (Collected*)context;
  if (count > sizeof collected->bytes - collected->size) count = sizeof collected->bytes - collected->size;
  memcpy(collected->bytes + collected->size, bytes, count);
  collected->size += count;
}

int main(void) {
  static const char kText[] = "A\\u263A";           /* A, U+263A */
  static const char kBytes[] = "\x41\xE2\x98\xBA"; /* 41 E2 98 BA */
  char out[64];
  size_t n = quillo_encode(kText, strlen(kText), 0, out, sizeof out);
  Expect("quillo_encode", out, n, kBytes, 4);
  n = quillo_encode(kText, strlen(kText), QUILLO_HEX, out, sizeof out);
  Expect("quillo_encode, QUILLO_HEX", out, n, "41 E2 98 BA ", 12);

  char buffer[QUILLO_MIN_BUFFER];
  Collected collected = {{0}, 0};
  quillo_output output = {buffer, sizeof buffer, 0, Collect, &collected};
  if (quillo_encode_to(kText, strlen(kText), 0, &output, NULL) != 0) {
    fprintf(stderr, "FAIL quillo_encode_to refused\n");
    ++failures;
  }
  Expect("quillo_encode_to", collected.bytes, collected.size, kBytes, 4);

  /* A surrogate pair cut between two pieces: the state holds the first half. */
  collected.size = 0;
  quillo_stream* stream = quillo_stream_start(QUILLO_JOIN_SURROGATES, &output);
  if (stream == NULL) {
    fprintf(stderr, "FAIL quillo_stream_start refused\n");
    return 1;
  }
  quillo_stream_piece(stream, "\\ud83d\\u", 8);
  quillo_stream_piece(stream, "de00!", 5);
  quillo_stream_end(stream);
  Expect("quillo_stream", collected.bytes, collected.size, "\xF0\x9F\x98\x80!", 5);
  return failures == 0 ? 0 : 1;
}
