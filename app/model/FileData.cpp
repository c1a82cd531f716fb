// FileData.cpp - construction and classification of result records.
#include "model/FileData.h"

#include "platform/files/FileProbe.h"

namespace lintrove {
namespace {

// The last dot counts only when it comes after the last slash: "/src.d/Makefile" gives an empty
// text, "/src/a.tar.gz" gives ".gz".
std::string ExtensionOf(const std::string& path) {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot);
}

// Cuts at the first dot where ExtensionOf cuts at the last: "a.tar.gz" gives "a", ".a.b" gives
// ".a".
std::string StemOf(const std::string& name) {
    // A leading dot does not start the extension, so ".profile" keeps its stem.
    const auto dot = name.find('.', name.empty() || name[0] != '.' ? 0 : 1);
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

TFileData::TFileData(const std::string& folder, const std::string& name, TUnprobed)
    : Folder(folder), FileName(name) {
    // The folder "/" with the name "etc" gives "/etc", not "//etc". Extension is cut from
    // FullPath, so this must come first.
    FullPath =
        !Folder.empty() && Folder.back() == '/' ? Folder + FileName : Folder + "/" + FileName;
    Extension = ExtensionOf(FullPath);
    StemPath = Folder + "/" + StemOf(FileName);
}

TFileData::TFileData(const std::string& folder, const std::string& name, TShell* shell)
    : TFileData(folder, name, TUnprobed{}) {
    if (shell) SetShellInfo(*shell);
    ApplyProbe(ProbeFile(FullPath, ClassifyBytes));
}

void TFileData::ApplyProbe(const FileProbeResult& probe) {
    // A file that did not open keeps class 0, which tells it from an empty file, classed as
    // binary.
    if (!probe.Opened) return;
    DateTime = probe.DateTime;
    ModifiedNs = probe.ModifiedNs;
    Device = probe.Device;
    Inode = probe.Inode;
    Size = probe.Size;
    EndsWithLineFeed = probe.EndsWithLineFeed;
    FileClass = Classify(probe.Head);
}

// The fields are listed by hand: a new field left out here would silently start at its default in
// each copy.
TFileData::TFileData(const TFileData& source)
    : Folder(source.Folder), FileName(source.FileName), Extension(source.Extension),
      StemPath(source.StemPath), TypeName(source.TypeName), FullPath(source.FullPath),
      Icon(source.Icon), Size(source.Size), DateTime(source.DateTime),
      ModifiedNs(source.ModifiedNs), Device(source.Device), Inode(source.Inode),
      FileClass(source.FileClass), EndsWithLineFeed(source.EndsWithLineFeed), InZip(source.InZip),
      ZipName(source.ZipName) {}

void TFileData::SetShellInfo(TShell& shell) {
    // A failing shell leaves the record without type text or icon.
    try {
        TypeName = shell.TypeName(FullPath).substr(0, MaxTypeName);
        Icon = shell.Icon(FullPath);
    } catch (...) {
    }
}

bool TFileData::HasChanged() const {
    TFileStamp now;
    if (!FileStamp(FullPath, now)) return true;
    return now.DateTime != DateTime || now.ModifiedNs != ModifiedNs || now.Size != Size ||
           now.Device != Device || now.Inode != Inode;
}

// The first deciding byte wins: "a", LF, 0 is text, but "a", 0, LF is binary. Tab and form feed
// decide nothing.
uint8_t TFileData::Classify(std::string_view head) {
    for (const char ch : head) {
        // Without the cast, bytes from 128 up would be negative where char is signed and pass as c
        // <= 8, making UTF-8 text binary.
        const auto c = static_cast<unsigned char>(ch);
        if (c == 10 || c == 13) return FileClassText;
        if (c <= 8 || c == 11 || c == 14 || c == 15) return FileClassBinary;
    }
    return FileClassBinary;
}

} // namespace lintrove
