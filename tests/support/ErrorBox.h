// Answering the error box the application object shows.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <functional>

// Runs `action`, answering the first error box it opens; returns the
// box's text, empty when none opened. Other message boxes (a file dialog's
// question whether to replace a file) are left to their own answerers.
inline QString AnswerErrorBox(const std::function<void()>& action) {
    QString text;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget* const window : QApplication::topLevelWidgets()) {
            auto* const box = qobject_cast<QMessageBox*>(window);
            if (box != nullptr && box->isVisible() && box->icon() == QMessageBox::Critical) {
                text = box->text();
                box->done(QMessageBox::Ok);
                return;
            }
        }
    });
    timer.start();
    action();
    return text;
}
