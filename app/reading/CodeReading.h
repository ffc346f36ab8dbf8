// Reading QR Codes out of pictures with ZXing: a screenshot, a photo, a
// picture from a web page or another QR Code tool.
//
// Windows: the same seam (DecoderPlugin.h), the module being qrbmp-zxing.dll
// beside qrbmp.exe, built where the Windows libraries hold ZXing; without
// it, every reading comes back not `available`. Qt reads JPEG and GIF there
// where it was built with their readers.
#pragma once

#include <QImage>
#include <QString>
#include <string>

// What a picture gave.
struct CodeReading {
    bool available = true;  // this build can find codes at all (it has a decoder)
    bool loaded = false;    // the picture could be loaded at all
    // Not loaded: the file is a FIFO, a device, a folder, a /proc file.
    bool notRegularFile = false;
    int found = 0;  // QR Codes in it
    // The largest code's content (the one covering most of the picture), as
    // its bytes and as ZXing reads them as text.
    std::string bytes;
    QString text;
    bool declaresCharacterSet = false;  // the code says how its bytes are text (ECI)
};

// Finds every QR Code in `image`, in any orientation, on any background,
// with the decoder module loaded at the first call (DecoderPlugin.h); not
// available when the module is missing. Takes a second or so for a large
// photo: call it off the GUI thread.
CodeReading ReadQrCodes(const QImage& image);

// The same for the picture in `file` (PNG, JPEG, BMP, GIF and the other types
// Qt reads; SVG drawn at a size decoders read, where Qt has its SVG plugin);
// not loaded when Qt cannot read it. Only a regular file is opened: a FIFO,
// a device, a folder, or a file of /proc or /sys (which tell a size of 0 and
// may never end) is refused as not a regular file. May block on a slow file
// system: call it off the GUI thread.
CodeReading ReadQrCodeFile(const QString& file);

// The same for a picture encoded as `bytes` (the clipboard's image/png, say).
CodeReading ReadQrCodeData(const QByteArray& bytes);

// The reading's text as the text field takes it, so that making the picture
// again gives the code's own bytes where the user's character set can: read
// in that set when the code declares none and the set gives the same bytes
// back, ZXing's text otherwise.
QString ReadingText(const CodeReading& reading);
