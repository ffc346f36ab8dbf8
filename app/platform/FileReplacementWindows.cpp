// Replacing a file on Windows: Qt's save file, which writes beside the
// target and puts it in place once whole.
#include "FileReplacement.h"

#include <QSaveFile>

ReplaceFailure ReplaceFile(const std::string& path, std::span<const char> bytes) {
    QSaveFile out(QString::fromStdString(path));
    bool whole = out.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (std::size_t done = 0; whole && done < bytes.size();) {
        const qint64 written =
            out.write(bytes.data() + done, static_cast<qint64>(bytes.size() - done));
        whole = written > 0;
        done += whole ? static_cast<std::size_t>(written) : 0;
    }
    if (whole && out.commit()) return {};
    return out.errorString().toStdString();
}
