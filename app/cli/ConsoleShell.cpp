// ConsoleShell.cpp - type descriptions over the shared MIME database.
#include "cli/ConsoleShell.h"

#include "platform/files/MimeType.h"

namespace lintrove {

std::string TConsoleShell::TypeName(const std::string& fullPath) {
    return MimeTypeComment(fullPath);
}

} // namespace lintrove
