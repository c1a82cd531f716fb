// Export.h - the results leaving the program: the Save As writers and the
// lines of the printed list.
//
// The writers work on row texts (RowTexts.h) in the order the list shows
// them, so what is saved or printed is what the user sees. Every writer
// returns false when the file could not be created or not all of it was
// written; the caller decides what to tell the user.
//
// CSV: the header line, then one line per row with the name, T/B, type,
// folder and date in double quotes and the number of matches and the size
// bare; every line ends with CR LF. A double quote inside a quoted field is
// doubled (file names on this system may hold double quotes), so every row
// always has exactly seven fields for a reader of standard CSV. A text cell
// (name, type, folder) that begins with =, +, - or @ is written with a
// leading ' inside its quotes (CsvSafeCell), so that a spreadsheet opening
// the file does not take a file name for a formula and run it.
//
// Plain text: the viewer's text with every LF written as CR LF and one line
// end after the whole.
//
// Printed list: a title line, a blank, the description of the last search, a
// blank, then one fixed-width line per row, with a line holding one blank
// after every fifth row. Widths count bytes.
#pragma once

#include "output/RowTexts.h"

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace lintrove {

// --- Save As -------------------------------------------------------------

// What the chosen name's extension (its last "." after the last "/", upper
// case) asks Save As to write. Any other extension writes nothing.
enum class TSaveKind { Parameters, FileList, Html, PlainText, Nothing };
TSaveKind SaveKindOf(const std::string& fileName);

// The types the save dialog offers, in this order (index 0..3), each with
// the extension that a name typed without one gets.
struct TSaveFileType {
    const char* Filter; // in the file dialog's "Text (patterns)" form
    const char* Extension;
};
inline constexpr TSaveFileType SaveFileTypes[] = {
    {"Search parameters (*.par *.PAR)", ".par"},
    {"Matching file list (*.csv *.CSV)", ".csv"},
    {"Results in HTML  (*.htm *.HTM)", ".htm"},
    {"Results in plain text (*.TXT *.txt)", ".txt"},
};

// name with the extension of file type typeIndex when its last part has no
// "." at all; otherwise name unchanged.
std::string WithDefaultExtension(const std::string& name, int typeIndex);

// The message box of a failed save.
inline constexpr char SaveFailedTitle[] = "Save failed";
inline constexpr char SaveFailedText[] =
    "An error occured when trying to save the file. This could "
    "be because the search results pane is empty.";
// For a CSV or text file that could not be written (the results pane is
// not the cause there).
inline constexpr char WriteFailedText[] = "An error occured when trying to save the file.";

// --- CSV -----------------------------------------------------------------

inline constexpr char CsvHeader[] = "Filename,T/B,File type,Folder,Matches,Size,Date";

// text in double quotes, each double quote inside it doubled.
std::string CsvQuoted(std::string_view text);
// text with a leading ' when it begins with =, +, - or @.
std::string CsvSafeCell(std::string text);
// One row's line, without its line end.
std::string CsvLine(const TRowTexts& row);
// The whole export: the header and every row, each line ending with CR LF.
std::string CsvText(const std::vector<TRowTexts>& rows);
// Writes CsvText to out; false when the stream failed.
bool WriteCsv(std::ostream& out, const std::vector<TRowTexts>& rows);
// Creates (or empties) the file at path and writes CsvText into it.
bool SaveCsv(const std::string& path, const std::vector<TRowTexts>& rows);

// --- Plain text ----------------------------------------------------------

// The file's bytes for the viewer's text (UTF-8): every LF, and every
// paragraph or line separator (U+2029, U+2028) a text control may use for a
// line break, written as CR LF, then a CR LF after the whole. A CR LF
// already in the text stays as it is.
std::string PlainTextExport(std::string_view viewerText);
bool SavePlainText(const std::string& path, std::string_view viewerText);

// Writes bytes to path exactly, creating the file or emptying it. Refuses
// anything that exists and is not a regular file (a FIFO would block). False
// when anything was not written or the file could not be closed.
bool WriteWholeFile(const std::string& path, std::string_view bytes);

// --- Printed list --------------------------------------------------------

inline constexpr char PrintedListTitle[] = "Lintrove search results";
inline constexpr std::size_t PrintedNameWidth = 20;
inline constexpr std::size_t PrintedTypeWidth = 25;
inline constexpr std::size_t PrintedFolderWidth = 40;
inline constexpr int PrintedRowsPerGroup = 5;

// text when it has at most n bytes; otherwise its first n - 3 bytes and
// "...". The cut never leaves the start of a UTF-8 sequence without its
// continuation bytes, so the result may be shorter than n. For n below 3
// only the dots are kept (n of them).
std::string TruncateWithEllipsis(std::string_view text, std::size_t n);

// One row formatted as "%-20s %-1s %-25s %-40s %10s %9s   %-17s" from the
// cut name, T/B, cut type, cut folder, matches, size and date-time.
std::string PrintedListRow(const TRowTexts& row);

// Every line of the printed list; details is the description of the last
// search (the first panel of the details bar).
std::vector<std::string> PrintedListLines(const std::string& details,
                                          const std::vector<TRowTexts>& rows);

} // namespace lintrove
