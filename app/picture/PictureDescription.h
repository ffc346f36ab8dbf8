// What a screen reader says of the picture shown: the image area's
// accessible description.
#pragma once

#include <QString>

// The picture of `text` as a sentence, in the user's language:
// `QR Code of "text", 49 × 49 modules at 8 pixels`.
QString DescribePicture(const QString& text, int modules, int pixelSize);
