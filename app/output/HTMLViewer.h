// HTMLViewer.h - what the results document needs of the control that shows it.
//
// The window's viewer implements this; the renderer never sees a widget.
// The control reports the target text of a clicked link as written in the
// document and never follows a link itself (the window interprets them).
#pragma once

#include <string>

namespace lintrove {

class THTMLViewer {
public:
    virtual ~THTMLViewer() = default;
    // Shows the document in the file at path, replacing what was shown.
    // False when the file cannot be read (the viewer then shows an empty page).
    virtual bool LoadDocument(const std::string& path) = 0;
    virtual void ScrollToTop() = 0;
    // True while a document is shown (the pop-up's "Select All" needs one).
    virtual bool HasDocument() const = 0;
};

} // namespace lintrove
