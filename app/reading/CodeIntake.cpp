#include "CodeIntake.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QThread>
#include <QUrl>
#include <algorithm>

#include "AnsiText.h"
#include "CodeKinds.h"
#include "Events.h"
#include "Notice.h"

TCodeIntake::TCodeIntake(QLineEdit* field, const std::vector<QWidget*>& dropTargets)
    : QObject(field), field_(field) {
    field_->installEventFilter(this);
    for (QWidget* const target : dropTargets) {
        target->setAcceptDrops(true);
        target->installEventFilter(this);
    }
}

TCodeIntake::~TCodeIntake() {
    for (const auto& thread : threads_) thread->wait();
}

namespace {

// Whether `file` is named as a picture Qt reads (code.png, photo.JPG).
bool IsPictureName(const QString& file) {
    const QString suffix = QFileInfo(file).suffix().toLower();
    return !suffix.isEmpty() && QImageReader::supportedImageFormats().contains(suffix.toLatin1());
}

}  // namespace

std::function<CodeReading()> TCodeIntake::PictureIn(const QMimeData* data) {
    if (data == nullptr) return {};
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString file = url.toLocalFile();
        // Told by its name alone: opening it here could wait for good (a
        // FIFO) or for long (a slow disk). It is opened, and refused when it
        // is no regular file, beside the window.
        if (IsPictureName(file)) return [file] { return ReadQrCodeFile(file); };
    }
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString& type : data->formats()) {
        if (!type.startsWith("image/") || !readable.contains(type.toLatin1())) continue;
        const QByteArray bytes = data->data(type);
        if (!bytes.isEmpty()) return [bytes] { return ReadQrCodeData(bytes); };
    }
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull()) return [image] { return ReadQrCodes(image); };
    }
    return {};
}

bool TCodeIntake::PastePicture() {
    const QMimeData* const data = QApplication::clipboard()->mimeData();
    if (data == nullptr || data->hasText()) return false;
    std::function<CodeReading()> read = PictureIn(data);
    if (!read) return false;
    Start(std::move(read));
    return true;
}

void TCodeIntake::Start(std::function<CodeReading()> read) {
    std::erase_if(threads_, [](const auto& thread) { return thread->isFinished(); });
    const unsigned serial = ++serial_;
    threads_.emplace_back(QThread::create([this, read = std::move(read), serial] {
        // Nothing may escape a thread's function; a picture too large to
        // decode reads as one that does not load.
        CodeReading reading;
        try {
            reading = read();
        } catch (...) {
            reading = {};
        }
        // The destructor waits for this thread, so `this` outlives the call;
        // the result is handed over on this object's own thread.
        QMetaObject::invokeMethod(
            this,
            [this, reading = std::move(reading), serial] {
                Fenced([&] { Finish(reading, serial); });
            },
            Qt::QueuedConnection);
    }));
    threads_.back()->start(QThread::LowPriority);
}

namespace {

// Whether `text` holds what no text does: a NUL or another control
// character (line breaks and tabs aside), or a byte no character set gave.
bool HoldsBinary(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        if (u == u'\t' || u == u'\n' || u == u'\r') return false;
        return u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0xFFFD;
    });
}

}  // namespace

void TCodeIntake::Finish(const CodeReading& reading, unsigned serial) {
    if (serial != serial_) return;  // a later reading is on its way
    QString notice;
    if (reading.notRegularFile) {
        notice = tr("Not a regular file: nothing was read");
    } else if (!reading.available) {
        notice = tr("Reading QR Codes in is not available in this build");
    } else if (!reading.loaded) {
        notice = tr("The picture could not be read");
    } else if (reading.found == 0) {
        notice = tr("No QR Code found in the picture");
    } else {
        const QString text = ReadingText(reading);
        const bool sameBytes = ToAnsiString(text) == reading.bytes;
        // A NUL ends the text a picture is made of, and bytes that are no
        // text would come back as other bytes: the field keeps its text.
        if (reading.bytes.find('\0') != std::string::npos || (!sameBytes && HoldsBinary(text))) {
            notice = tr("This QR Code holds binary data (%n bytes) that the text field cannot hold",
                        nullptr, static_cast<int>(reading.bytes.size()));
        } else {
            field_->selectAll();
            field_->insert(text);  // undone with Ctrl+Z
            field_->activateWindow();
            field_->setFocus(Qt::OtherFocusReason);
            // What the code holds, when it is a kind phones act on.
            const QString kind = DescribeCodeKind(text);
            if (!sameBytes) {
                notice =
                    tr("QR Code read: its text goes into the new picture in your "
                       "character set, not in the code's own bytes");
            } else if (reading.found == 1) {
                notice = kind.isEmpty() ? tr("QR Code read: Enter makes its picture")
                                        : tr("%1 read: Enter makes its picture").arg(kind);
            } else {
                notice = tr("%n QR Codes found; the largest was read", nullptr, reading.found);
                if (!kind.isEmpty()) notice += tr(": %1").arg(kind);
            }
        }
    }
    ShowNotice(field_, notice);
    emit ReadingDone();
}

bool TCodeIntake::eventFilter(QObject* watched, QEvent* event) {
    bool taken = false;
    Fenced([&] { taken = Filter(watched, event); });
    return taken;
}

bool TCodeIntake::Filter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
            return watched == field_ &&
                   static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) && PastePicture();
        case QEvent::DragEnter:
            // Looked at once, as the drag comes in: asking again at every move
            // would fetch the bytes from the dragging program each time.
            dragCarriesPicture_ =
                static_cast<bool>(PictureIn(static_cast<QDropEvent*>(event)->mimeData()));
            [[fallthrough]];
        case QEvent::DragMove: {
            if (!dragCarriesPicture_) return false;  // text, say, for the field
            auto* const drag = static_cast<QDragMoveEvent*>(event);
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* const drop = static_cast<QDropEvent*>(event);
            std::function<CodeReading()> read = PictureIn(drop->mimeData());
            if (!read) return false;
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            Start(std::move(read));
            return true;
        }
        default:
            return false;
    }
}
