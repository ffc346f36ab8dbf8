/*
 * Offers the picture shown to the clipboard, to drags, to files and to the printer.
 * PictureMimeData joins the BMP bytes and the image in one object, which hands out the bytes as
 * given and encodes the other image types on request. TPictureExport asks its source for image and
 * bytes at each use, but keeps the text and pixel size from the moment the image changed. Menu
 * entries and shortcuts are the same actions, and each looks for a picture again before it runs.
 * An event filter on the image control opens the menu and starts drags.
 */
#include "PictureExport.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QImageWriter>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <cstring>

#include "Bmp.h"
#include "Controls.h"
#include "OutputFile.h"
#include "PicturePrint.h"
#include "PictureSave.h"

namespace {

// Copies the bytes, so the result stays valid after the span's owner replaces or frees its buffer;
// clipboard data can be asked for long after the copy.
QByteArray Bytes(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())};
}

// A picture offered as the image types Qt can write, image/png first: those
// set as bytes go out as they are, the others are encoded from the image when
// asked for.
//
// It holds no application/x-qt-image (QMimeData::setImageData), on purpose.
// Qt's Wayland plugin, seeing one, encodes every image/* type it sends from
// the image itself and never asks for the bytes set here, so image/bmp would
// arrive re-encoded (bottom-up, with Qt's own resolution); the X11 plugin
// asks for the bytes first.
class PictureData : public QMimeData {
public:
    explicit PictureData(QImage image) : image_(std::move(image)) {}

    // Lists the types stored as data first, then the image types not among them, so that a type
    // such as image/bmp appears once.
    QStringList formats() const override {
        QStringList formats = QMimeData::formats();
        for (const QString& type : imageTypes_) {
            if (!formats.contains(type)) formats.append(type);
        }
        return formats;
    }
    bool hasFormat(const QString& mimeType) const override { return formats().contains(mimeType); }

protected:
    // A type stored as bytes goes to the base class even when Qt could also encode it: that is
    // what keeps image/bmp exact. Types in neither list go there too. The rest are encoded anew at
    // each request.
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        // QMimeData::hasFormat would ask formats(), which lists the encoded types too.
        if (QMimeData::formats().contains(mimeType) || !imageTypes_.contains(mimeType)) {
            return QMimeData::retrieveData(mimeType, type);
        }
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer,
                            QImageWriter::imageFormatsForMimeType(mimeType.toLatin1()).value(0));
        // A failed encoding gives an invalid QVariant, not the partial bytes the buffer may hold.
        return writer.write(image_) ? QVariant(encoded) : QVariant();
    }

private:
    static QStringList ImageTypes() {
        QStringList types;
        for (const QByteArray& type : QImageWriter::supportedMimeTypes()) {
            types.append(QString::fromLatin1(type));
        }
        // indexOf gives -1 when Qt has no PNG writer and 0 when PNG already leads; only a later
        // place needs the move.
        if (const qsizetype png = types.indexOf("image/png"); png > 0) types.move(png, 0);
        return types;
    }

    QImage image_;
    // Listed once: a receiving program asks for the formats at every look.
    const QStringList imageTypes_ = ImageTypes();
};

}  // namespace

std::unique_ptr<QMimeData> PictureMimeData(std::span<const std::uint8_t> bmp, const QImage& image,
                                           const QString& file) {
    auto data = std::make_unique<PictureData>(image);
    data->setData("image/bmp", Bytes(bmp));
    if (!file.isEmpty()) data->setUrls({QUrl::fromLocalFile(file)});
    return data;
}

// With 21 modules at 8 pixels the symbol is 168 pixels wide and the margin 4 * 8 = 32, so the
// framed image is 232 wide. `pixelSize` must be the one the symbol was drawn at, or the border is
// not 4 modules.
QImage WithQuietZone(const QImage& symbol, int pixelSize) {
    const int margin = kQuietZoneModules * pixelSize;
    QImage framed(symbol.width() + 2 * margin, symbol.height() + 2 * margin, QImage::Format_BGR888);
    framed.fill(Qt::white);
    // The painter is a temporary: it ends with this statement, so nothing is still painting on
    // `framed` when it is returned.
    QPainter(&framed).drawImage(margin, margin, symbol);
    return framed;
}

// A 21-pixel row has 3 * 21 = 63 bytes of colour and takes 64 in the file. The buffer starts out
// as 0xFF and only the 63 are copied over it, so the padding byte keeps that value.
std::vector<std::uint8_t> TopDown24BitBmp(const QImage& image) {
    // BGR888 holds blue, green, red in memory, the order a 24-bit BMP stores, so rows can be
    // copied without swapping bytes.
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    const std::size_t pixelRow = 3 * static_cast<std::size_t>(bgr.width());
    const std::size_t rowBytes = BmpRowBytes(bgr.width());
    const std::size_t pixelBytes = rowBytes * static_cast<std::size_t>(bgr.height());
    const BmpHeaders headers =
        TopDown24BitHeaders(bgr.width(), static_cast<std::uint32_t>(pixelBytes));
    std::vector<std::uint8_t> file(kBmpHeadersSize + pixelBytes, 0xFF);
    std::memcpy(file.data(), &headers, sizeof headers);
    // Goes row by row through constScanLine, since the image's own row padding has no promised
    // content and must not reach the file.
    for (int y = 0; y < bgr.height(); ++y) {
        std::memcpy(file.data() + kBmpHeadersSize + rowBytes * static_cast<std::size_t>(y),
                    bgr.constScanLine(y), pixelRow);
    }
    return file;
}

TPictureExport::TPictureExport(QWidget* window, PictureSource source)
    : QObject(window), window_(window), source_(std::move(source)) {
    // The order of these calls is the order of the menu, as Menu() adds the entries as they stand
    // in entries_.
    AddEntry(tr("Copy &Picture"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
             &TPictureExport::CopyPicture);
    AddEntry(tr("Copy Picture with &Quiet Zone"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Q),
             &TPictureExport::CopyPictureWithQuietZone);
    AddEntry(tr("Copy &Text"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T),
             &TPictureExport::CopyText);
    AddEntry(tr("&Save Picture As…"), QKeySequence(Qt::CTRL | Qt::Key_S),
             &TPictureExport::SavePicture);
    AddEntry(tr("Sa&ve Picture with Quiet Zone As…"),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
             &TPictureExport::SavePictureWithQuietZone);
    AddEntry(tr("P&rint…"), QKeySequence(Qt::CTRL | Qt::Key_P), &TPictureExport::Print);

    // Hears of each new image, so that the text and pixel size are read while they still belong to
    // it.
    source_.image->Picture()->OnChange = {this, &TPictureExport::PictureChanged};
    source_.image->installEventFilter(this);
}

void TPictureExport::AddEntry(const QString& text, const QKeySequence& shortcut,
                              void (TPictureExport::*entry)()) {
    auto* const action = new QAction(text, this);
    entries_.push_back(action);
    connect(action, &QAction::triggered, this, [this, entry] {
        // A picture of size 0 changes nothing the entries hear of: look again.
        UpdateEntries();
        // Checked here as well as through the enabled state: an action still enabled from before
        // could otherwise run with no picture.
        if (HasPicture()) Fenced([&] { (this->*entry)(); });
    });
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        window_->addAction(action);  // so that the shortcut works with the menu closed
    }
}

QMenu* TPictureExport::Menu() {
    // Made when first asked for, not with the window: a menu is a widget, and
    // making one would hold up the window's first appearance.
    if (menu_ == nullptr) {
        menu_ = new QMenu(source_.image);
        for (QAction* const entry : entries_) menu_->addAction(entry);
    }
    return menu_;
}

// Disabling an action also silences its shortcut, since menu and window share the one QAction.
void TPictureExport::UpdateEntries() {
    for (QAction* const action : entries_) action->setEnabled(HasPicture());
}

void TPictureExport::PictureChanged(TObject* /*Sender*/) {
    // Kept as copies because the user may go on typing or change the size: Copy Text, the proposed
    // file name and the quiet zone must fit the image shown, not the current input.
    text_ = source_.text();
    pixelSize_ = source_.pixelSize();
    UpdateEntries();
}

const QImage& TPictureExport::Image() const { return source_.image->Picture()->Bitmap()->Image(); }

bool TPictureExport::HasPicture() const {
    // A picture of size 0 leaves its bare headers as the last bytes and the old image shown.
    return !source_.image->Picture()->Empty() && source_.bmp().size() > kBmpHeadersSize;
}

// The image is taken to start at the control's top-left corner, so the control's coordinates serve
// as image coordinates.
bool TPictureExport::OnPicture(const QPoint& point) const {
    return !source_.image->Picture()->Empty() && Image().rect().contains(point);
}

void TPictureExport::CopyPicture() {
    // The clipboard takes ownership of the data, hence release().
    QApplication::clipboard()->setMimeData(PictureMimeData(source_.bmp(), Image()).release());
}

void TPictureExport::CopyPictureWithQuietZone() {
    // The delivered BMP has no border, so a new one is made from the framed image; both forms on
    // the clipboard then show the same picture.
    const QImage framed = WithQuietZone(Image(), pixelSize_);
    QApplication::clipboard()->setMimeData(
        PictureMimeData(TopDown24BitBmp(framed), framed).release());
}

void TPictureExport::CopyText() { QApplication::clipboard()->setText(text_); }

void TPictureExport::SavePicture() { SaveAs(tr("Save Picture As"), false); }

void TPictureExport::SavePictureWithQuietZone() {
    SaveAs(tr("Save Picture with Quiet Zone As"), true);
}

void TPictureExport::SaveAs(const QString& title, bool quietZone) {
    const std::optional<SaveChoice> choice = AskWhereToSave(window_, title, text_);
    // Giving up the dialog ends here, before anything is encoded or written.
    if (!choice) return;
    SaveWholeFile(choice->file,
                  PictureFile({Image(), source_.bmp(), pixelSize_, quietZone}, choice->type));
}

void TPictureExport::Print() {
    AskAndPrint(window_, ModulesOf(Image(), pixelSize_), pixelSize_, text_);
}

// Names the output file itself as the file to carry, where a plain copy has none. The null result
// lets the caller drop the drag before a QDrag is made.
std::unique_ptr<QMimeData> TPictureExport::DragData() const {
    if (!HasPicture()) return nullptr;
    return PictureMimeData(source_.bmp(), Image(), QString::fromStdString(NativePath(kOutputPath)));
}

bool TPictureExport::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ContextMenu: {
            const auto* const menuEvent = static_cast<QContextMenuEvent*>(event);
            // Off the image the event is left unhandled, so the control or its parents may still
            // answer it.
            if (!OnPicture(menuEvent->pos())) return false;
            UpdateEntries();
            Menu()->popup(menuEvent->globalPos());
            return true;
        }
        case QEvent::MouseButtonPress: {
            const auto* const mouse = static_cast<QMouseEvent*>(event);
            const bool dragFrom =
                mouse->button() == Qt::LeftButton && OnPicture(mouse->position().toPoint());
            // A press with another button or off the image clears an older start point, so a later
            // move cannot drag from it. The press itself is passed on to the control.
            pressedAt_ = dragFrom ? std::optional(mouse->position().toPoint()) : std::nullopt;
            return false;
        }
        case QEvent::MouseMove: {
            const auto* const mouse = static_cast<QMouseEvent*>(event);
            // Small movements do not count as a drag. With a start distance of 10, a move of 6
            // across and 3 down adds up to 9 and is ignored; 6 and 4 make 10 and start it.
            if (!pressedAt_ || !(mouse->buttons() & Qt::LeftButton) ||
                (mouse->position().toPoint() - *pressedAt_).manhattanLength() <
                    QApplication::startDragDistance()) {
                return false;
            }
            // Cleared before exec(), which runs an event loop of its own: moves arriving meanwhile
            // must not start a second drag, and one press gives at most one.
            pressedAt_.reset();
            std::unique_ptr<QMimeData> data = DragData();
            if (data == nullptr) return false;
            auto* const drag = new QDrag(watched);
            drag->setMimeData(data.release());
            drag->setPixmap(QPixmap::fromImage(Image()).scaled(64, 64, Qt::KeepAspectRatio));
            drag->exec(Qt::CopyAction);
            return true;
        }
        default:
            return false;
    }
}
