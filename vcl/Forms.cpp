#include "Forms.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEventLoop>
#include <QFontDatabase>
#include <QIcon>
#include <QImageReader>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QTranslator>
#include <QWindow>

#include <clocale>
#include <cstdio>

#include "Accessible.h"
#include "FontConfiguration.h"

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

void TForm::changeEvent(QEvent* event) {
    constexpr auto kFamilyNamed = QFont::FamilyResolved | QFont::FamiliesResolved;
    if (event->type() == QEvent::FontChange && (font().resolveMask() & kFamilyNamed)) {
        const QStringList installed = QFontDatabase::families();
        QStringList families = font().families();
        const qsizetype named = families.size();
        families.removeIf([&installed](const QString& family) {
            return !installed.contains(family, Qt::CaseInsensitive);
        });
        if (families.size() != named) {  // setting it again comes back here with nothing to drop
            QFont available = font();
            if (families.isEmpty()) {  // the family comes from the application's font
                available.setResolveMask(available.resolveMask() & ~kFamilyNamed);
            } else {
                available.setFamilies(families);
            }
            setFont(available);
        }
    }
    QWidget::changeEvent(event);
}

void TForm::showEvent(QShowEvent* event) {
    // A spontaneous show is the window system restoring the window; only a
    // show asked for by the program counts.
    if (!event->spontaneous()) DoEvent(OnShow, this);
    QWidget::showEvent(event);
}

namespace {

// A TForm is a window (role Window, a "frame" to AT-SPI) named by its
// caption, where Qt would make a plain widget of it.
QAccessibleInterface* FormAccessibleFactory(const QString& /*className*/, QObject* object) {
    // TForm has no meta-object of its own: the class name is Qt's.
    if (auto* const form = dynamic_cast<TForm*>(object)) {
        return new QAccessibleWidget(form, QAccessible::Window);
    }
    return nullptr;
}

void ReportToApplication(const Exception& E) { Application->HandleException(E); }

}  // namespace

TApplication::TApplication() { SetExceptionReporter(&ReportToApplication); }
TApplication::~TApplication() = default;

void TApplication::Initialize() {
    argv0_ = Title;
    argv_ = {argv0_.data(), nullptr};
    // Ready before the form's first font; joined before the locale is set below.
    std::jthread fonts = LoadFontsAhead ? LoadFontConfigurationAhead() : std::jthread();
    qt_ = std::make_unique<QApplication>(argc_, argv_.data());
    QApplication::setApplicationName(QString::fromStdString(Title));
    QApplication::setApplicationVersion(QString::fromStdString(Version));
    QApplication::setDesktopFileName(QString::fromStdString(Title));
    QAccessible::installFactory(&FormAccessibleFactory);
    QAccessible::installFactory(&AccessibleFactory);
    // The program's own texts in the user's language (LANGUAGE, else LC_ALL,
    // LC_MESSAGES or LANG), when it carries a translation for it; English
    // otherwise.
    // Qt's own texts (the file and print dialogs, the message boxes'
    // buttons, the edit box's menu) from Qt's catalogue for that language,
    // where the system has one.
    const auto install = [this](const QString& name, const QString& folder) {
        auto* const translator = new QTranslator(qt_.get());
        // English, with its plural forms, for a language with no translation.
        if (translator->load(QLocale::system(), name, "_", folder) ||
            translator->load(QLocale(QLocale::English), name, "_", folder)) {
            QCoreApplication::installTranslator(translator);
        } else {
            delete translator;
        }
    };
    install(QString::fromStdString(Title), ":/i18n");
    install("qtbase", QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (fonts.joinable()) fonts.join();
    std::setlocale(LC_ALL, "");  // the text conversion follows the user's locale
}

void TApplication::AddForm(TFormPtr<> form) { forms_.push_back(std::move(form)); }

void TApplication::Run() {
    if (TForm* const main = MainForm()) {
        main->show();
        // The icon once the window is on its way to the screen, which it
        // need not wait for.
        SetIcon();
        QApplication::exec();
    }
    forms_.clear();
}

void TApplication::SetIcon() {
    if (IconFile.empty()) return;
    // Read by Qt's own PNG reader, named outright: a file name alone would
    // have Qt look for icon engines and load every image format plugin.
    QImageReader reader(QString::fromStdString(IconFile), "png");
    reader.setAutoDetectImageFormat(false);
    QApplication::setWindowIcon(QPixmap::fromImage(reader.read()));
}

void TApplication::HandleException(const Exception& E) { ShowException(E); }

namespace {

// Holds input back from every window but the error box while it is up, as a
// modal box would, but lets the window system's close through: Qt drops a
// close request for a window a modal one blocks, so a close of the main
// window that came while a modal box was up was lost for good.
class ErrorBoxFence : public QObject {
public:
    ErrorBoxFence(QMessageBox& box, QWidget* main) : box_(box), main_(main) {
        qApp->installEventFilter(this);
    }
    ~ErrorBoxFence() override { qApp->removeEventFilter(this); }
    ErrorBoxFence(const ErrorBoxFence&) = delete;
    ErrorBoxFence& operator=(const ErrorBoxFence&) = delete;

    // Whether the main window was closed while the box was up.
    bool MainClosed() const { return mainClosed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && watched == main_ && !mainClosed_) {
            mainClosed_ = true;
            box_.done(QMessageBox::Ok);
            return false;
        }
        if (!IsInput(event->type())) return false;
        if (const auto* const widget = qobject_cast<QWidget*>(watched)) {
            return widget->window() != &box_;
        }
        if (const auto* const window = qobject_cast<QWindow*>(watched)) {
            return window != box_.windowHandle();
        }
        return event->type() == QEvent::Shortcut;  // an action's, out of another window
    }

private:
    static bool IsInput(QEvent::Type type) {
        switch (type) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TabletPress:
            case QEvent::TabletRelease:
            case QEvent::TabletMove:
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop:
            case QEvent::InputMethod:
                return true;
            default:
                return false;
        }
    }

    QMessageBox& box_;
    QWidget* main_;
    bool mainClosed_ = false;
};

}  // namespace

void TApplication::ShowException(const Exception& E) {
    if (qt_ == nullptr) {  // no window system yet: the terminal is all there is
        std::fprintf(stderr, "%s\n", E.Message().c_str());
        return;
    }
    //: The error box's title; %1 is the program's name.
    const QString title = QCoreApplication::translate("TApplication", "%1");
    const QPointer<QWidget> active = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, title.arg(QApplication::applicationName()),
                    QString::fromStdString(E.Message()), QMessageBox::Ok, active);
    box.setWindowModality(Qt::NonModal);  // the fence holds input back instead
    const ErrorBoxFence fence(box, MainForm());
    QEventLoop loop;
    QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
    box.show();
    // The keys go to the box (Return and Escape dismiss it), with a window
    // manager or without: a modeless box is not given the focus by itself,
    // and without a window manager nobody else would give it.
    box.raise();
    box.activateWindow();
    loop.exec();
    // Closing the main window ends the program, whatever else is still shown.
    if (fence.MainClosed()) {
        QCoreApplication::quit();
    } else if (active != nullptr && active->isVisible()) {
        active->activateWindow();  // the keys go back to where they went
    }
}
