// Shell.h - what the desktop knows about a file: its type's description and
// its icon. The window implements TShell; the core holds what it is given
// and works without one (an empty type name and no icon).
#pragma once

#include <memory>
#include <string>

namespace lintrove {

// An icon of the desktop, opaque to the core; the window subclasses it.
class TShellIcon {
public:
    virtual ~TShellIcon() = default;
};

class TShell {
public:
    virtual ~TShell() = default;
    // The description of the file's type (at most 80 characters are kept).
    virtual std::string TypeName(const std::string& fullPath) = 0;
    // The file's icon, or null.
    virtual std::shared_ptr<TShellIcon> Icon(const std::string& fullPath) = 0;
};

} // namespace lintrove
