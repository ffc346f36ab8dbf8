#include "Main.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScopeGuard>
#include <string>

#include "AnsiText.h"
#include "BatchDialog.h"
#include "CodeIntake.h"
#include "ComposeDialog.h"
#include "HeapAtRest.h"
#include "PictureDescription.h"
#include "PictureMenu.h"
#include "QrImage.h"
#include "ui_Main.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {
    Ui::TForm1 resource;
    resource.setupUi(this);
    Image1 = resource.Image1;
    Panel1 = resource.Panel1;
    Edit1 = resource.Edit1;
    Button1 = resource.Button1;
    ComboBox_PixelSize = resource.ComboBox_PixelSize;
    BmpStream = nullptr;
    heap_ = new THeapAtRest(this);

    Notice1 = new TNoticeStrip(Image1);
    //: The sign in the corner of a picture larger than the window shows
    Label_ShownInPart = new QLabel(QCoreApplication::translate("TForm1", "Shown in part"), this);
    //: What the sign tells, also to a screen reader
    const QString whole = QCoreApplication::translate(
        "TForm1",
        "The picture is larger than the window: a smaller pixel size shows all of it; Save and "
        "Copy give the whole picture");
    Label_ShownInPart->setToolTip(whole);
    Label_ShownInPart->setAccessibleDescription(whole);
    Label_ShownInPart->setMargin(2);
    Label_ShownInPart->setAutoFillBackground(true);
    QPalette sign = Label_ShownInPart->palette();  // dark on light, whatever the theme
    sign.setColor(QPalette::Window, QColor(clBtnFace));
    sign.setColor(QPalette::WindowText, Qt::black);
    Label_ShownInPart->setPalette(sign);
    Label_ShownInPart->hide();
    Image1->installEventFilter(this);

    OnShow = {this, &TForm1::FormShow};
    OnDestroy = {this, &TForm1::FormDestroy};
    Edit1->OnKeyPress = {this, &TForm1::Edit1KeyPress};
    Button1->OnClick = {this, &TForm1::Button1Click};
    ComboBox_PixelSize->OnChange = {this, &TForm1::ComboBox_PixelSizeChange};

    menu_ = new TPictureMenu(this, Image1);
    new TCodeIntake(Edit1, {this, ComboBox_PixelSize->lineEdit()});  // owned by Edit1
    menu_->AddEntryWithoutPicture(TComposeDialog::EntryText(), TComposeDialog::Shortcut(),
                                  [this] { TComposeDialog::Open(this, Edit1); });
    menu_->AddEntryWithoutPicture(
        QCoreApplication::translate("TBatchDialog", "Make Codes from a &List…"),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L),
        [this] { TBatchDialog::ShowFor(this, ComboBox_PixelSize->ItemIndex() + 1); });
}

void TForm1::GenerateQRCode(const char* text, std::uint32_t pixelSize) {
    // The features hear of the new picture, or of none when delivering it raised.
    picture_.reset();
    const auto hand = qScopeGuard([this] { menu_->SetPicture(LastPicture()); });
    QrBitmap bitmap = ComposeQrBitmap(text, pixelSize);
    QrModules modules = ModulesOf(*bitmap.symbol);  // delivering frees the symbol
    // The image control draws each module in whole device pixels; a delivery
    // that raises keeps the picture shown, and its module size.
    const int shownModule = Image1->PixelBlock();
    Image1->SetPixelBlock(static_cast<int>(pixelSize));
    auto keepModule = qScopeGuard([&] { Image1->SetPixelBlock(shownModule); });
    DeliverQrBitmap(std::move(bitmap), BmpStream, Image1);
    keepModule.dismiss();
    heap_->PictureMade();
    // The record shares the stream's bytes rather than copying them: the next
    // picture fills memory of the stream's own while a record (in a copy or a
    // drag) still holds these.
    picture_ = PictureRecord{
        .text = FromAnsiString(text),
        .pixelSize = static_cast<int>(pixelSize),
        .modules = std::move(modules),
        .bmp = BmpStream->Shared(),
    };
}

void TForm1::RequestQRCode() {
    const std::string text = ToAnsiString(Edit1->Text());
    const auto pixelSize = static_cast<std::uint32_t>(ComboBox_PixelSize->ItemIndex() + 1);
    // The picture's description for screen readers, set once: the new
    // picture's, with the text as it was encoded, or none when making it
    // raised (a picture of size 0).
    QString description;
    const auto describe = qScopeGuard([&] { Image1->setAccessibleDescription(description); });
    const auto signs = qScopeGuard([this] {
        PlaceShownInPart();
        Notice1->Place();
    });
    GenerateQRCode(text.c_str(), pixelSize);
    if (picture_) {
        description = DescribePicture(picture_->text, picture_->modules.width, picture_->pixelSize);
        if (ShownInPart()) ShowNotice(this, Label_ShownInPart->toolTip());
    }
}

void TForm1::FormShow(TObject* /*Sender*/) {
    RequestQRCode();
    // The window never gets so small that the first picture, the sample
    // code, and a note below it are cut, nor any of the controls.
    TPicture& shown = *Image1->Picture();
    if (!shown.Empty()) {
        const QSize sample = shown.Bitmap()->Image().size();
        Image1->setMinimumSize(sample.width(), sample.height() + Notice1->sizeHint().height());
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1 && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        PlaceShownInPart();
    return TForm::eventFilter(watched, event);
}

bool TForm1::ShownInPart() {
    TPicture& shown = *Image1->Picture();
    if (shown.Empty()) return false;
    const QSize size = shown.Bitmap()->Image().size();
    return size.width() > Image1->width() || size.height() > Image1->height();
}

void TForm1::PlaceShownInPart() {
    if (!ShownInPart()) {
        Label_ShownInPart->hide();
        return;
    }
    const QSize size = Label_ShownInPart->sizeHint();
    const QRect area = Image1->geometry();
    Label_ShownInPart->setGeometry(QRect(area.right() + 1 - size.width(),
                                         area.bottom() + 1 - size.height(), size.width(),
                                         size.height()));
    Label_ShownInPart->show();
    Label_ShownInPart->raise();
}

void TForm1::Edit1KeyPress(TObject* /*Sender*/, WideChar& Key) {
    if (Key == 13) RequestQRCode();
}

void TForm1::Button1Click(TObject* /*Sender*/) { RequestQRCode(); }

void TForm1::ComboBox_PixelSizeChange(TObject* /*Sender*/) { RequestQRCode(); }

void TForm1::FormDestroy(TObject* /*Sender*/) {
    delete BmpStream;
    BmpStream = nullptr;
}
