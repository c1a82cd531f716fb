// ConsoleViewHost.cpp - the console's view host.
#include "cli/ConsoleViewHost.h"

#include "model/FileData.h"
#include "platform/archives/ZipExtract.h"
#include "platform/files/Paths.h"
#include "platform/files/TempFolder.h"

namespace lintrove {

TConsoleViewHost::TConsoleViewHost(int matchWindow, const std::atomic<bool>& stop)
    : Window(matchWindow < 0 ? 0 : matchWindow), Stop(stop) {}

bool TConsoleViewHost::ExtractZipMember(const TFileData& file, std::string& path) {
    const std::string folder = PrivateTempFolder();
    if (folder.empty()) return false;
    // The copy goes into the process's private folder; nobody is asked.
    return lintrove::ExtractZipMember(file.ZipName, file.FileName, folder, {}, path);
}

std::string TConsoleViewHost::ProgramFolder() const {
    return ExecutableFolder();
}

} // namespace lintrove
