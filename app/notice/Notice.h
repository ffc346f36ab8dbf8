// Short signs that something happened (a copy, a reading), shown without
// holding anything up.
#pragma once

#include <QLabel>
#include <QString>
#include <QTimer>

class TImage;

// The window's notes: a quiet line over the free part of the image area,
// below the picture where there is room, else beside it; over the picture's
// bottom edge only while the picture fills the whole area (and so is shown
// in part anyway). It never covers the text field, the pointer does not
// dismiss it, and it takes no focus.
//
// A note shows for kShownMs; the same or another note while one shows
// replaces it and shows for the whole time again. Screen readers are told
// of each: the note is an accessible object of role Notification named by
// its text that appears anew with each note (AT-SPI's
// "object:state-changed:showing", which Orca reads as a notification), and
// from Qt 6.8 an announcement as well.
class TNoticeStrip : public QLabel {
    Q_OBJECT

public:
    // Notes over `area`, a child of the same parent; owned by that parent.
    explicit TNoticeStrip(TImage* area);

    static constexpr int kShownMs = 4000;

    void Show(const QString& text);
    // The note showing; empty when none is.
    QString Shown() const;
    // Moves the note showing to the free part of the area as it is now
    // (after a new picture, say); the strip does so by itself when the area
    // is resized.
    void Place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TImage* area_;
    QTimer timer_;
};

// Shows `text` in the notice strip of `from`'s window; nothing when that
// window has none.
void ShowNotice(QWidget* from, const QString& text);

// The text of the notice showing in any window; empty when none is.
QString NoticeShown();
