// ConfigFolder.h - where the program keeps what it remembers between runs.
//
// $LINTROVE_HOME when set (tests use it for isolation), else
// $XDG_CONFIG_HOME/lintrove, else ~/.config/lintrove. The folder is created on
// demand by EnsureConfigFolder; ConfigFolder itself never touches the disk.
#pragma once

#include <string>

namespace lintrove {

std::string ConfigFolder();

// Creates the folder (and its parents) when missing; false when that fails.
bool EnsureConfigFolder();

} // namespace lintrove
