// Answering a file dialog as a user does: typing a path into its name field
// and pressing Return.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>
#include <functional>

struct FileDialogAnswer {
    bool opened = false;
    QString folder;        // where the dialog started
    QString proposedName;  // the name it proposed
    bool askedToReplace = false;
    bool stayedOpen = false;  // the dialog took no answer and was cancelled
};

// Runs `action`, answering the first file dialog it opens: types `path` into
// the name field and presses Return, or presses Escape when `path` is empty;
// says Yes when the dialog asks whether to replace a file.
inline FileDialogAnswer AnswerFileDialog(const QString& path, const std::function<void()>& action) {
    FileDialogAnswer answer;
    int ticksAfterAnswer = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* const modal = QApplication::activeModalWidget();
        if (auto* const box = qobject_cast<QMessageBox*>(modal);
            box != nullptr && qobject_cast<QFileDialog*>(box->parentWidget()) != nullptr) {
            answer.askedToReplace = true;
            box->button(QMessageBox::Yes)->click();
            return;
        }
        auto* const dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) return;
        if (answer.opened) {
            // Still open a second after Return: the dialog refused the name.
            if (++ticksAfterAnswer > 100) {
                answer.stayedOpen = true;
                dialog->reject();
            }
            return;
        }
        auto* const name = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (name == nullptr) return;
        answer.opened = true;
        answer.folder = dialog->directory().absolutePath();
        answer.proposedName = name->text();
        name->setText(path);
        // Pressed from the event loop, so that this timer can answer the
        // question that Return may bring up.
        QMetaObject::invokeMethod(
            name,
            [name, cancel = path.isEmpty()] {
                QTest::keyClick(name, cancel ? Qt::Key_Escape : Qt::Key_Return);
            },
            Qt::QueuedConnection);
    });
    timer.start();
    action();
    return answer;
}
