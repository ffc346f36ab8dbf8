// The main window, the program's only window.
//
// Classes: TForm1 (this window) holds the controls its form resource Main.ui
// creates: the image area Image1 above, and in the strip Panel1 below it the
// text Edit1, the pixel size ComboBox_PixelSize and the button Button1.
// Over the image area's free part lie the notes (Notice1, Notice.h), and in
// its bottom-right corner, while the picture is larger than the area, the
// sign Label_ShownInPart.
//
// A request: Enter in Edit1, a click on Button1, a new size in
// ComboBox_PixelSize, or the window being shown, calls RequestQRCode, which
// reads the text (converted to the locale's 8-bit character set) and the pixel
// size (item index + 1) and calls GenerateQRCode. That composes the picture
// (ComposeQrBitmap) and delivers it (DeliverQrBitmap) into BmpStream, Image1
// and the output file ~/temp/test.bmp. A failed generation ends the process.
// Between the two, GenerateQRCode copies the symbol's modules; once the
// picture is delivered it keeps them, with the text, the pixel size and the
// BMP's bytes (shared with BmpStream, not copied), as one PictureRecord
// (Picture.h), none when the delivery raised.
// RequestQRCode then gives Image1 the description a screen reader reads
// (PictureDescription.h); the form resource names the controls for it.
//
// After each picture THeapAtRest (HeapAtRest.h) waits for a second with no
// other, then hands the heap's unused memory back to the system.
//
// Beside the requests, TPictureMenu (PictureMenu.h) copies, drags, saves and
// prints the picture shown; the window hands it the record after each
// generation, and it makes no picture. Its Compose entry opens
// TComposeDialog (ComposeDialog.h), which fills Edit1 as a paste does.
#pragma once

#include <QLabel>
#include <cstdint>
#include <optional>

#include "ComboBox.h"
#include "Controls.h"
#include "Forms.h"
#include "Notice.h"
#include "Picture.h"
#include "Streams.h"

class THeapAtRest;
class TPictureMenu;

class TForm1 : public TForm {
public:  // published: made from the form resource
    TImage* Image1;
    TPanel* Panel1;
    TEdit* Edit1;
    TButton* Button1;
    TComboBox* ComboBox_PixelSize;
    TNoticeStrip* Notice1;
    QLabel* Label_ShownInPart;

    explicit TForm1(TComponent* Owner);

    // Composes the QR Code picture of `text` (NUL-terminated bytes) at
    // `pixelSize` pixels per module and shows it and writes it to the output
    // file; ends the process instead of returning when that fails.
    void GenerateQRCode(const char* text, std::uint32_t pixelSize);

    // Event handlers.
    void FormShow(TObject* Sender);
    void Edit1KeyPress(TObject* Sender, WideChar& Key);
    void Button1Click(TObject* Sender);
    void ComboBox_PixelSizeChange(TObject* Sender);
    void FormDestroy(TObject* Sender);

    // The last picture delivered, as BMP bytes; null before the first.
    const TMemoryStream* LastBmp() const { return BmpStream; }
    // The picture shown, as the features get it; null before the first and
    // after a delivery that raised (a picture of size 0).
    const PictureRecord* LastPicture() const { return picture_ ? &*picture_ : nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Generates from the current text and pixel size.
    void RequestQRCode();
    // Whether the picture shown is larger than Image1.
    bool ShownInPart();
    // Shows Label_ShownInPart in Image1's bottom-right corner while the
    // picture is shown in part.
    void PlaceShownInPart();

    TMemoryStream* BmpStream;  // owned; created by the first delivery, destroyed by FormDestroy
    THeapAtRest* heap_;        // owned by the form
    TPictureMenu* menu_;       // owned by the form
    std::optional<PictureRecord> picture_;
};

extern TForm1* Form1;
