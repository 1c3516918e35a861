// The stages between the scan and the sink that the output goes to. The scan
// writes raw bytes only; where the output is to have surrogate pairs joined,
// to be the text escaped rather than decoded (EscapeForms.h), or to be hex
// pairs ("XX " for each byte), it writes them into a buffer of the stages
// instead, and each time that buffer fills the pairs are joined or the
// characters escaped, and the bytes go on, rendered as hex pairs where asked. One place renders
// hex for every path of the scan, and the join looks for pairs among the raw
// bytes rather than among three times as many characters.
#pragma once

#include <memory>

#include "encoder/EscapeForms.h"
#include "encoder/OutputSink.h"
#include "encoder/Scanner.h"

struct OutputStages;
struct OutputStagesDelete {
  void operator()(OutputStages* stages) const;
};
using OutputStagesPtr = std::unique_ptr<OutputStages, OutputStagesDelete>;

// Stages into `onward` that join pairs (`joinSurrogates`) or escape the
// characters (`form`, not kNone), and render hex (`hexOutput`, by the way of
// `path`). Null when memory runs out; asks for at least one of them.
OutputStagesPtr StartOutputStages(OutputSink& onward, ScanPath path, bool joinSurrogates, bool hexOutput,
                                  EscapeForm form = EscapeForm::kNone);

// Where the scan writes its raw bytes. It keeps the rule of sinks: each
// drain leaves it empty, or holding at most the first bytes of a pair or of
// a character.
OutputSink& StagesSink(OutputStages& stages);

// Passes on what has been written so far; unless `final`, the bytes at the
// end that may begin a pair whose rest is still to come are kept back.
void PassOnStaged(OutputStages& stages, bool final);
