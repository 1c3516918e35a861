/* quillo.h from C: the header compiles as C and the library links and runs
 * from a C program, as the README's example shows. */
#include <stdio.h>
#include <string.h>

#include "encoder/quillo.h"

/* Returns 1 on failure and 0 on success, so main can add the results into its failure count. */
static int Check(const char* what, int ok) {
  if (!ok) fprintf(stderr, "FAIL %s\n", what);
  return ok ? 0 : 1;
}

/* strncat appends at most count bytes after the current end of the string and terminates it, so
   collected must start as an empty string. */
static void Append(void* context, const char* bytes, size_t count) {
  strncat((char*)context, bytes, count);
}

int main(void) {
  int failures = 0;
  char out[64];
  /* The 7-byte text encodes to 4 bytes, and each byte prints as two hex digits and a space: 4 × 3
     = 12. */
  size_t n = quillo_encode("A\\u263A", 7, QUILLO_HEX, out, sizeof out);
  failures += Check("quillo_encode", n == 12 && memcmp(out, "41 E2 98 BA ", 12) == 0);

  char buffer[QUILLO_MIN_BUFFER];
  char collected[64] = "";
  quillo_output output = {buffer, sizeof buffer, 0, Append, collected};
  quillo_stream* stream = quillo_stream_start(QUILLO_JOIN_SURROGATES, &output);
  failures += Check("quillo_stream_start", stream != NULL);
  if (stream != NULL) {
    /* The first piece ends inside the second escape, so the stream must hold the high surrogate
       D83D until "de00" arrives and the pair joins into U+1F600. */
    quillo_stream_piece(stream, "\\ud83d\\u", 8);
    quillo_stream_piece(stream, "de00!", 5);
    quillo_stream_end(stream);
    failures += Check("stream", strcmp(collected, "\xf0\x9f\x98\x80!") == 0);
  }

  quillo_escape escapes[2];
  /* "&#65;" spans offsets 1 to 6 and gives code point 65. */
  failures += Check("quillo_escapes", quillo_escapes("x&#65;", 6, 0, escapes, 2) == 1 && escapes[0].text_begin == 1 &&
                                          escapes[0].text_end == 6 && escapes[0].code_point == 65);
  return failures;
}
