// Wildcard.h - file-name patterns with the wildcard rules users know.
//
// "*" matches any run of characters, "?" any one character; letters compare
// without case (ASCII only). A trailing ".*" also matches a name without a
// dot, so "*.*" matches every name, dotless ones included, and "read.*"
// matches "read". A pattern ending in a lone "." ("*.") matches names
// without a dot.
#pragma once

#include <string_view>

namespace lintrove {

bool WildcardMatch(std::string_view pattern, std::string_view name);

} // namespace lintrove
