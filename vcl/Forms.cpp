#include "Forms.h"

#include <malloc.h>
#include <QAccessible>
#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QShowEvent>
#include <QTranslator>

#include <clocale>
#include <cstdio>

#include "Accessible.h"

TApplication* Application =
    new TApplication;  // never deleted: exit() may come from inside an event

TForm::TForm(TComponent* /*Owner*/) : QWidget(nullptr) {}

void TForm::BeforeDestruction() {
    if (destroying_) return;
    destroying_ = true;
    DoEvent(OnDestroy, this);
}

void TForm::paintEvent(QPaintEvent* event) {
    QPainter(this).fillRect(event->rect(), QColor(Color));
}

void TForm::showEvent(QShowEvent* event) {
    // A spontaneous show is the window system restoring the window; only a
    // show asked for by the program counts.
    if (!event->spontaneous()) DoEvent(OnShow, this);
    QWidget::showEvent(event);
}

namespace {

// Pictures take blocks of up to 9.4 MB that are freed and taken again at every
// generation. By default the C library maps such blocks afresh and hands them
// back at once, so that a user stepping between sizes pays thousands of page
// faults per picture. Kept in the heap, up to a few pictures' worth, they are
// reused instead.
void KeepLargeBlocks() {
    constexpr int kLargeBlockBytes = 32 << 20;
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
    mallopt(M_TRIM_THRESHOLD, kLargeBlockBytes);
}

}  // namespace

TApplication::TApplication() = default;
TApplication::~TApplication() = default;

void TApplication::Initialize() {
    // Qt keeps references to these for the life of the application.
    static int argc = 1;
    static char name[] = APPLICATION_NAME;
    static char* argv[] = {name, nullptr};
    qt_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(APPLICATION_NAME);
    QApplication::setApplicationVersion(APPLICATION_VERSION);
    QApplication::setDesktopFileName(APPLICATION_NAME);
    QAccessible::installFactory(&AccessibleFactory);
    // The program's own texts in the user's language (LANGUAGE, else LC_ALL,
    // LC_MESSAGES or LANG), when it carries a translation for it; English
    // otherwise.
    auto* const translator = new QTranslator(qt_.get());
    if (translator->load(QLocale::system(), APPLICATION_NAME, "_", ":/i18n")) {
        QCoreApplication::installTranslator(translator);
    }
    std::setlocale(LC_ALL, "");  // the text conversion follows the user's locale
    KeepLargeBlocks();
}

void TApplication::AddForm(TFormPtr<> form) { forms_.push_back(std::move(form)); }

void TApplication::Run() {
    if (TForm* const main = MainForm()) {
        main->show();
        QApplication::exec();
    }
    forms_.clear();
}

void TApplication::HandleException(const Exception& E) { ShowException(E); }

void TApplication::ShowException(const Exception& E) {
    if (qt_ == nullptr) {  // no window system yet: the terminal is all there is
        std::fprintf(stderr, "%s\n", E.Message().c_str());
        return;
    }
    //: The error box's title; %1 is the program's name.
    const QString title = QCoreApplication::translate("TApplication", "%1");
    QMessageBox::critical(QApplication::activeWindow(), title.arg(QApplication::applicationName()),
                          QString::fromStdString(E.Message()));
}

void HandleCurrentException() noexcept {
    try {
        try {
            throw;
        } catch (const Exception& e) {
            Application->HandleException(e);
        } catch (const std::exception& e) {
            Application->HandleException(Exception(e.what()));
        } catch (...) {
            Application->HandleException(Exception(""));
        }
    } catch (...) {
        // The error box itself failed; nothing more can be shown.
    }
}
