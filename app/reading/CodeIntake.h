// Reading a QR Code picture into the text field: Ctrl+V (or Shift+Insert)
// in the field while the clipboard holds a picture and no text, or a picture
// file (or a picture itself) dropped on the window. The picture is read with
// ZXing (CodeReading.h) off the GUI thread; the text of its largest code then
// replaces the field's text, and a notice near the field says what was found.
// No picture is made: that still takes Enter or the button. Text on the
// clipboard, or text dropped, goes into the field as ever.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "CodeReading.h"

class QLineEdit;
class QMimeData;
class QThread;
class QWidget;

class TCodeIntake : public QObject {
    Q_OBJECT

public:
    // Reads pictures into `field`: those pasted into it and those dropped on
    // it or on any of `dropTargets` (the window, say, which then takes drops).
    // Owned by `field`.
    TCodeIntake(QLineEdit* field, const std::vector<QWidget*>& dropTargets);
    // Waits for a reading under way.
    ~TCodeIntake() override;

signals:
    // A reading has ended and its outcome is in the field and the notice.
    void ReadingDone();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // eventFilter's work, inside the event fence: true when it took the event.
    bool Filter(QObject* watched, QEvent* event);
    // Reads the clipboard's picture; false when the clipboard holds text or no picture.
    bool PastePicture();
    // The way to read what `data` carries as a picture (a picture file first);
    // none when it carries no picture.
    static std::function<CodeReading()> PictureIn(const QMimeData* data);
    // Runs `read` on a thread of its own; only the latest reading is heard.
    void Start(std::function<CodeReading()> read);
    void Finish(const CodeReading& reading, unsigned serial);

    QLineEdit* field_;
    std::vector<std::unique_ptr<QThread>> threads_;
    unsigned serial_ = 0;              // of the latest reading
    bool dragCarriesPicture_ = false;  // the drag over the window now
};
