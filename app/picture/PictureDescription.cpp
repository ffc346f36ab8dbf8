/*
 * Fills a translated sentence with the text, the side and the pixel size, taking a separate
 * wording when a module is one pixel wide.
 */
#include "PictureDescription.h"

#include <QCoreApplication>

QString DescribePicture(const QString& text, int modules, int pixelSize) {
    // Fills both places of %2, so 49 reads "49 × 49".
    const QString side = QString::number(modules);
    // One arg() for all: a text holding "%2" stays as it is.
    if (pixelSize == 1) {
        return QCoreApplication::translate("PictureDescription",
                                           "QR Code of \"%1\", %2 × %2 modules at 1 pixel")
            .arg(text, side);
    }
    return QCoreApplication::translate("PictureDescription",
                                       "QR Code of \"%1\", %2 × %2 modules at %3 pixels")
        .arg(text, side, QString::number(pixelSize));
}
