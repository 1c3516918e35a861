/*
 * Folds a name against a current folder into an absolute slash path by string work alone: it joins
 * the two, splits on slashes, drops empty and "." parts, lets ".." drop the last kept part, and
 * rejoins with single slashes.
 */
#include "platform/FullPath.h"

#include <vector>

std::string FoldFullPath(std::string_view current, std::string_view name) {
  std::string joined;
  // An empty name is joined too, so it resolves to `current` itself.
  if (name.empty() || name.front() != '/') joined.append(current).append("/");
  joined.append(name);

  std::vector<std::string_view> parts;
  std::string_view rest = joined;
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();  // ".." at the root stays at the root
      continue;
    }
    parts.push_back(part);
  }
  std::string path;
  for (std::string_view part : parts) path.append("/").append(part);
  // When every part folds away, as in "/a/..", the result is the root "/".
  if (path.empty()) path.push_back('/');
  return path;
}
