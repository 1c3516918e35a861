// Full paths on systems whose folder separator is the slash.
#pragma once

#include <string>
#include <string_view>

// `name` resolved against the folder `current`: an absolute name as given, a
// relative one joined to `current`, then "." and ".." folded and repeated
// slashes merged, without looking at the file system.
std::string FoldFullPath(std::string_view current, std::string_view name);
