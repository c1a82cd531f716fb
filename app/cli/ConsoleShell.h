// ConsoleShell.h - TConsoleShell, file type descriptions for the console
// twin from the shared MIME database. There are no icons on a terminal.
#pragma once

#include "model/Shell.h"

#include <memory>

namespace lintrove {

class TConsoleShell : public TShell {
public:
    // The description of the file's MIME type, as the desktop names it.
    std::string TypeName(const std::string& fullPath) override;
    std::shared_ptr<TShellIcon> Icon(const std::string&) override { return nullptr; }
};

} // namespace lintrove
