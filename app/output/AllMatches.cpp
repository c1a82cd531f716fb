// AllMatches.cpp - WriteAllMatches.
#include "output/AllMatches.h"

namespace lintrove {

bool WriteAllMatches(THTMLWin& win, const std::vector<const TFileData*>& files,
                     const std::string& subtitle, const std::function<void(int index)>& progress) {
    win.BeginDocument();
    win.WriteTitle(ResultsDocumentTitle, subtitle);
    bool completed = true;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!files[i]) continue;
        if (!win.RenderFileLines(*files[i], ViewMatches, true)) {
            completed = false;
            break;
        }
        if (progress) progress(static_cast<int>(i));
    }
    win.EndDocument();
    return completed;
}

} // namespace lintrove
