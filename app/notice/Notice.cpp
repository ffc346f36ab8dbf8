#include "Notice.h"

#include <QAccessible>
#include <QToolTip>
#include <QWidget>

namespace {

constexpr int kShownMs = 4000;

}  // namespace

void ShowNotice(QWidget* near, const QPoint& at, const QString& text) {
    // Shown again even when the same text shows already: a second copy is a
    // second sign.
    QToolTip::hideText();
    QToolTip::showText(near->mapToGlobal(at), text, near, QRect(), kShownMs);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent announcement(near, text);
    QAccessible::updateAccessibility(&announcement);
#endif
}

QString NoticeShown() { return QToolTip::isVisible() ? QToolTip::text() : QString(); }
