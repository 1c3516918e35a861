// A file's loaded text whole, for tests and fuzz targets: by the forward join
// of all of it, and by the pieces of the walk a window at a time.
#pragma once

#include <string>
#include <string_view>

#include "encoder/LineJoin.h"

// The loaded text made of `raw`: cut at the first NUL, lines joined with CR LF.
inline std::string JoinLines(std::string_view raw) {
  const std::string_view text = raw.substr(0, LengthBeforeNul(raw));
  std::string result(2 * text.size() + 2 + 16, '\0');
  result.resize(static_cast<size_t>(JoinLinesForward(text.data(), text.size(), result.data()) - result.data()));
  return result;
}

// The whole loaded text that `pieces` give.
inline std::string JoinPieces(LinePieces pieces) {
  std::string text;
  LinePiece piece;
  while (pieces.Next(&piece)) {
    text.append(piece.text);
    if (piece.lineEndAfter) text.append("\r\n");
  }
  return text;
}
