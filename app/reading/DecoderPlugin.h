// The seam between the program and its QR Code decoder, which lives in a
// module of its own (CodeReadingZXing.cpp, built as qrbmp-zxing) so that
// ZXing is loaded at the first reading, not at every start.
//
// The module exports one C function, kDecoderEntry, of type DecoderEntry:
// it fills `reading` with what it finds in `image` (never null, any format)
// and may be called from several threads at once. Module and program are
// built together, so the types cross the seam as they are.
//
// The module is looked for beside the program (the build folder, the
// Windows folder) and then in the program's own library folder relative to
// it (../lib/<arch>/qrbmp on Debian), never on a search path.
#pragma once

struct CodeReading;
class QImage;

using DecoderEntry = void (*)(const QImage& image, CodeReading& reading);
inline constexpr char kDecoderEntry[] = "QrbmpReadQrCodes";
