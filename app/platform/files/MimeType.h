// MimeType.h - a file's type as the shared MIME database names it.
//
// Paths are bytes. The database is asked by the file's name and, where the
// name says nothing, by its first bytes - read through the path's own bytes,
// so a name that is not valid UTF-8 is typed as any other.
#pragma once

#include <string>

namespace lintrove {

// The MIME type of the file at fullPath ("text/plain"); every file has one
// ("application/octet-stream" when nothing is known).
std::string MimeTypeName(const std::string& fullPath);

// The description of that type in the user's language ("plain text
// document").
std::string MimeTypeComment(const std::string& fullPath);

} // namespace lintrove
