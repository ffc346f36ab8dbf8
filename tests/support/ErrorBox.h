// Answering the modal error box the application object shows.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <functional>

// Runs `action`, answering the first modal error box it opens; returns the
// box's text, empty when none opened. Other message boxes (a file dialog's
// question whether to replace a file) are left to their own answerers.
inline QString AnswerErrorBox(const std::function<void()>& action) {
    QString text;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box != nullptr && box->icon() == QMessageBox::Critical) {
            text = box->text();
            box->done(QMessageBox::Ok);
        }
    });
    timer.start();
    action();
    return text;
}
