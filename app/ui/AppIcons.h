// AppIcons.h - the pictures of the toolbar commands and of the results rows.
//
// A command shows the icon theme's icon of its freedesktop name; where the
// theme has none, or the desktop has no theme at all, it shows the program's
// own picture of the same thing. The program's pictures are drawn at the
// size asked for, so they stay sharp at every size and pixel ratio and need
// no files beside the program. A results row whose type has no theme icon
// shows the picture of its class: text, binary or archive.
#pragma once

#include <QIcon>

namespace lintrove {

class TFileData;

enum class TGlyph {
    Open,
    Save,
    Print,
    Find,
    FindReplace,
    SearchAgain,
    Start,
    Stop,
    AllMatches,
    MatchingLines,
    WholeFile,
    PreviousFile,
    PreviousMatch,
    NextMatch,
    NextFile,
    HorizontalSplit,
    VerticalSplit,
    NewWindow,
    Help,
    TextFile,
    BinaryFile,
    Archive
};

// The program's own picture.
QIcon GlyphIcon(TGlyph glyph);

// The theme's icon named themeName, else the program's picture.
QIcon ThemeIcon(const QString& themeName, TGlyph fallback);

// The picture of a row's class: an archive for a ZIP member or a .zip file,
// text for a text file, binary for the rest (unreadable files included).
TGlyph FileClassGlyph(const TFileData& record);

} // namespace lintrove
