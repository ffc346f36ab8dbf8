/*
 * Passes a picture through one memory stream, first to the image control and then to the output
 * file, so both get the same bytes.
 */
#include "Controls.h"
#include "OutputFile.h"
#include "QrImage.h"
#include "Streams.h"

void DeliverQrBitmap(QrBitmap bitmap, TMemoryStream*& BmpStream, TImage* image) {
    if (BmpStream != nullptr) {
        // Without this, the tail of a longer earlier picture would stay behind the new bytes.
        BmpStream->Clear();
    } else {
        BmpStream = new TMemoryStream;
    }
    const auto pieces = bitmap.FilePieces();
    for (const auto piece : pieces) BmpStream->Write(piece.data(), std::ssize(piece));
    // Loading reads from the current position, which the writes left at the end.
    BmpStream->Seek(0, TSeekOrigin::soBeginning);
    image->Picture()->Bitmap()->LoadFromStream(BmpStream);
    image->Repaint();

    // The stream holds the file's bytes back to back: one piece for the file.
    const std::span<const std::uint8_t> file = BmpStream->Bytes();
    WriteWholeFile(NativePath(kOutputPath), std::span(&file, 1));

    bitmap.pixels.reset();
    bitmap.symbol.reset();
}
