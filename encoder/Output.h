// Standard output: one byte stream through a reused buffer. On a console every
// output statement is passed on at once; to a file or a pipe the buffer goes
// out when it is full and at the end of the run. Every write is checked: a
// refused one drops its bytes and ends the run as an unforeseen failure.
#pragma once

#include <string_view>

#include "encoder/OutputSink.h"
#include "encoder/quillo.h"

// Looks at what standard output is. Called once at start-up.
void StartOutput();

// One output statement.
void WriteOut(std::string_view bytes);

// Ends an output statement of the encoder: passes it on at once
// when standard output is a console.
void EndOutputStatement();

// Hands what the buffer holds to the platform; a refusal ends the run.
void FlushOut();

// Hands what the buffer holds to the platform and empties it, whatever
// happens. Returns 0 or the system's error number.
int WritePendingOutput();

// The standard-output buffer, with what it holds, as the encoder's output:
// each of its writes goes to the platform at once and a refused one ends the
// run, as FlushOut does. The encoder empties it before it returns.
quillo_output& StdoutOutput();

// From now on a refused write of the encoder's output is not reported: the
// run is already ending with a failure of its own to report.
void IgnoreRefusedOutput();
