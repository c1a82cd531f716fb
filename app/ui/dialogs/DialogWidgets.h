// DialogWidgets.h - small builders the dialogs' layouts share.
//
// Every control gets a fixed object name (tests and the window find
// controls by these names). Labels show their text as plain text; an "&" in
// a label with a buddy marks its access key.
#pragma once

#include "model/SearchData.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QString>
#include <QVBoxLayout>

#include <cstdint>

namespace lintrove {

template <class T> T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

inline QLabel* MakeLabel(const QString& text, QWidget* parent, const char* name = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (name) label->setObjectName(QString::fromLatin1(name));
    return label;
}

inline QLabel* BoldLabel(const QString& text, QWidget* parent, bool underline = false) {
    QLabel* label = MakeLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setUnderline(underline);
    label->setFont(font);
    return label;
}

// The three search-mode buttons of the search dialog and the assistant, in
// one group whose ids are the SearchMode values. Normal is checked.
inline QButtonGroup* MakeSearchModeButtons(QWidget* page, QRadioButton*& normal,
                                           const QString& normalText, QRadioButton*& soundex,
                                           const QString& soundexText, QRadioButton*& quick,
                                           const QString& quickText) {
    normal = Named(new QRadioButton(normalText, page), "NormalSearch");
    soundex = Named(new QRadioButton(soundexText, page), "SoundexSearch");
    quick = Named(new QRadioButton(quickText, page), "QuickSearch");
    normal->setChecked(true);
    auto* group = new QButtonGroup(page);
    group->addButton(normal, static_cast<int>(TSearchMode::Regex));
    group->addButton(soundex, static_cast<int>(TSearchMode::Soundex));
    group->addButton(quick, static_cast<int>(TSearchMode::Quick));
    return group;
}

// Checks the button of a SearchMode; any other value checks normal.
inline void CheckSearchMode(QButtonGroup* group, TSearchMode mode) {
    QAbstractButton* button = group->button(static_cast<int>(mode));
    (button ? button : group->button(static_cast<int>(TSearchMode::Regex)))->setChecked(true);
}

// The SearchMode of the checked button.
inline TSearchMode CheckedSearchMode(const QButtonGroup* group) {
    return group->checkedId() < 0 ? TSearchMode::Regex
                                  : static_cast<TSearchMode>(group->checkedId());
}

} // namespace lintrove
