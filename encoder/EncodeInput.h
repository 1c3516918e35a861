// Encodes the run's input text to standard output.
#pragma once

// Writes InputText encoded (raw or as hex pairs by HexOutput) to standard
// output, surrogate pairs joined when JoinSurrogates is set; a file's own
// bytes (InputTextRawLines) as the text they load as, piece by piece. An
// empty InputText writes nothing.
void EncodeInput();

// The encoder's options (quillo.h) that the run's flags ask for: hex output,
// joined surrogate pairs, the text read as UTF-8, the form to escape in.
unsigned EncoderOptions();
