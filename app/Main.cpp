#include "Main.h"

#include <QScopeGuard>
#include <span>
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

    OnShow = {this, &TForm1::FormShow};
    OnDestroy = {this, &TForm1::FormDestroy};
    Edit1->OnKeyPress = {this, &TForm1::Edit1KeyPress};
    Button1->OnClick = {this, &TForm1::Button1Click};
    ComboBox_PixelSize->OnChange = {this, &TForm1::ComboBox_PixelSizeChange};

    menu_ = new TPictureMenu(this, Image1);
    new TCodeIntake(Edit1, {this, ComboBox_PixelSize->lineEdit()});  // owned by Edit1
    menu_->AddEntryWithoutPicture(TComposeDialog::EntryText(), TComposeDialog::Shortcut(),
                                  [this] { TComposeDialog::Open(this, Edit1); });
    AddBatchEntry(this, menu_, [this] { return ComboBox_PixelSize->ItemIndex() + 1; });
}

void TForm1::GenerateQRCode(const char* text, std::uint32_t pixelSize) {
    // The features hear of the new picture, or of none when delivering it raised.
    picture_.reset();
    const auto hand = qScopeGuard([this] { menu_->SetPicture(LastPicture()); });
    QrBitmap bitmap = ComposeQrBitmap(text, pixelSize);
    QrModules modules = ModulesOf(*bitmap.symbol);  // delivering frees the symbol
    DeliverQrBitmap(std::move(bitmap), BmpStream, Image1);
    heap_->PictureMade();
    // The record's own copy of the stream's bytes: the stream is reused by
    // the next picture, the record may outlive it in a copy or a drag.
    const std::span<const std::uint8_t> bmp = BmpStream->Bytes();
    picture_ = PictureRecord{
        .text = FromAnsiString(text),
        .pixelSize = static_cast<int>(pixelSize),
        .modules = std::move(modules),
        .bmp = QByteArray(reinterpret_cast<const char*>(bmp.data()),
                          static_cast<qsizetype>(bmp.size())),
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
    GenerateQRCode(text.c_str(), pixelSize);
    if (picture_) {
        description = DescribePicture(picture_->text, picture_->modules.width, picture_->pixelSize);
    }
}

void TForm1::FormShow(TObject* /*Sender*/) { RequestQRCode(); }

void TForm1::Edit1KeyPress(TObject* /*Sender*/, WideChar& Key) {
    if (Key == 13) RequestQRCode();
}

void TForm1::Button1Click(TObject* /*Sender*/) { RequestQRCode(); }

void TForm1::ComboBox_PixelSizeChange(TObject* /*Sender*/) { RequestQRCode(); }

void TForm1::FormDestroy(TObject* /*Sender*/) {
    delete BmpStream;
    BmpStream = nullptr;
}
