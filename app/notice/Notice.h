// Short signs that something happened (a copy, a reading), shown without
// holding anything up.
#pragma once

#include <QPoint>
#include <QString>

class QWidget;

// Shows `text` for a few seconds as a tooltip at `at` in `near` (it goes at
// the next key or click), and tells screen readers: they hear the tooltip
// appear, and from Qt 6.8 an announcement as well.
void ShowNotice(QWidget* near, const QPoint& at, const QString& text);

// The text of the notice showing; empty when none is.
QString NoticeShown();
