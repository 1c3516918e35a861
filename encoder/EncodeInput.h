// Encodes the run's input text to standard output.
#pragma once

// Writes InputText encoded (raw or as hex pairs by HexOutput) to standard
// output, surrogate pairs joined when JoinSurrogates is set. An empty
// InputText writes nothing.
void EncodeInput();
