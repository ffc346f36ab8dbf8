/*
 * Words the picture as one translated sentence, with a wording of its own for a size of 1 pixel.
 */
#include "PictureDescription.h"

#include <QCoreApplication>

QString DescribePicture(const QString& text, int modules, int pixelSize) {
    const QString description =
        pixelSize == 1
            ? QCoreApplication::translate("PictureDescription",
                                          "QR Code of \"%1\", %2 × %2 modules at 1 pixel")
            : QCoreApplication::translate("PictureDescription",
                                          "QR Code of \"%1\", %2 × %2 modules at %3 pixels");
    // The one arg(modules) fills both %2 marks: 21 gives "21 × 21 modules".
    return description.arg(text).arg(modules).arg(pixelSize);
}
