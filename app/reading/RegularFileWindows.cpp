/*
 * Reads the file through QFile, asking for one byte more than `most`, so that growth after the
 * size check still shows.
 */
#include <QFile>
#include <QFileInfo>

#include "RegularFile.h"

RegularFileRead ReadRegularFile(const QString& file, qint64 most) {
    if (!QFileInfo(file).isFile()) return {RegularFileRead::NotRegular, {}};
    QFile opened(file);
    if (!opened.open(QIODevice::ReadOnly) || opened.size() > most) return {};
    QByteArray bytes = opened.read(most + 1);
    if (bytes.size() > most || opened.error() != QFileDevice::NoError) return {};
    return {RegularFileRead::Read, std::move(bytes)};
}
