// DialogWidgets.h - small builders the dialogs' layouts share.
//
// Every control gets the name the design gives it (tests and the window find
// controls by these names). Labels show their text as plain text; an "&" in
// a label with a buddy marks its access key.
#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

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

} // namespace lintrove
