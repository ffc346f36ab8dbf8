#include <array>
#include <span>

#include "Controls.h"
#include "OutputFile.h"
#include "QrImage.h"
#include "Streams.h"

namespace {

// The BMP file as the three pieces it is written in, header records first.
std::array<std::span<const std::uint8_t>, 3> FilePieces(const QrBitmap& bitmap) {
    const auto bytesOf = [](const auto& record) {
        return std::span(reinterpret_cast<const std::uint8_t*>(&record), sizeof record);
    };
    return {bytesOf(bitmap.fileHeader), bytesOf(bitmap.infoHeader), bitmap.PixelArray()};
}

}  // namespace

void DeliverQrBitmap(QrBitmap bitmap, TMemoryStream*& BmpStream, TImage* image) {
    if (BmpStream != nullptr) {
        BmpStream->Clear();
    } else {
        BmpStream = new TMemoryStream;
    }
    const auto pieces = FilePieces(bitmap);
    for (const auto piece : pieces) BmpStream->Write(piece.data(), std::ssize(piece));
    BmpStream->Seek(0, TSeekOrigin::soBeginning);
    image->Picture()->Bitmap()->LoadFromStream(BmpStream);
    image->Repaint();

    WriteWholeFile(NativePath(kOutputPath), pieces);

    bitmap.pixels.reset();
    bitmap.symbol.reset();
}
