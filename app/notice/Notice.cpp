#include "Notice.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>

#include "Controls.h"

namespace {

// The least width a note beside the picture gets; narrower, it goes below.
constexpr int kBesideWidth = 160;
constexpr int kGap = 6;

// The note as a screen reader meets it: a notification whose name is its text.
class NoteAccessible : public QAccessibleWidget {
public:
    explicit NoteAccessible(TNoticeStrip* note)
        : QAccessibleWidget(note, QAccessible::Notification), note_(note) {}

    QString text(QAccessible::Text text) const override {
        if (text == QAccessible::Name) return note_->text();
        return QAccessibleWidget::text(text);
    }

private:
    TNoticeStrip* note_;
};

QAccessibleInterface* NoteFactory(const QString& /*className*/, QObject* object) {
    auto* const note = qobject_cast<TNoticeStrip*>(object);
    return note == nullptr ? nullptr : new NoteAccessible(note);
}

}  // namespace

TNoticeStrip::TNoticeStrip(TImage* area) : QLabel(area->parentWidget()), area_(area) {
    static const bool factory = [] {
        QAccessible::installFactory(&NoteFactory);
        return true;
    }();
    Q_UNUSED(factory);
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);  // a click goes to what lies beneath
    setMargin(2);
    // Dark on the image area's light background, whatever the desktop's theme.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(clBtnFace));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    hide();
    area_->installEventFilter(this);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        hide();
        clear();
    });
}

void TNoticeStrip::Show(const QString& text) {
    // Shown anew even when the same text shows already: a second copy is a
    // second sign, and a screen reader hears the note appear again.
    hide();
    setText(text);
    Place();
    show();
    raise();
    timer_.start(kShownMs);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent announcement(this, text);
    QAccessible::updateAccessibility(&announcement);
#endif
}

QString TNoticeStrip::Shown() const { return isHidden() ? QString() : text(); }

void TNoticeStrip::Place() {
    const QRect area = area_->geometry();
    TPicture& shown = *area_->Picture();
    const QSize picture = shown.Empty() ? QSize(0, 0) : shown.Bitmap()->Image().size();
    setWordWrap(false);
    const int line = sizeHint().height();
    const int besideWidth = area.width() - picture.width() - kGap;
    QRect place;
    if (area.height() - picture.height() >= line + kGap) {
        place = QRect(area.left(), area.bottom() + 1 - line, area.width(), line);
    } else if (besideWidth >= kBesideWidth) {
        setWordWrap(true);
        const int height = std::min(heightForWidth(besideWidth), area.height());
        place =
            QRect(area.right() + 1 - besideWidth, area.bottom() + 1 - height, besideWidth, height);
    } else {
        // The picture fills the area: its bottom edge is hidden anyway.
        place = QRect(area.left(), area.bottom() + 1 - line, area.width(), line);
    }
    setGeometry(place);
}

bool TNoticeStrip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move) &&
        !isHidden()) {
        Place();
    }
    return QLabel::eventFilter(watched, event);
}

void ShowNotice(QWidget* from, const QString& text) {
    if (from == nullptr) return;
    if (auto* const strip = from->window()->findChild<TNoticeStrip*>()) strip->Show(text);
}

QString NoticeShown() {
    for (QWidget* const window : QApplication::topLevelWidgets()) {
        for (const TNoticeStrip* const strip : window->findChildren<TNoticeStrip*>()) {
            if (!strip->Shown().isEmpty()) return strip->Shown();
        }
    }
    return {};
}
