// Windows and the application object.
//
// TForm is a top-level window. TApplication (the single `Application`) makes
// the Qt application, creates the forms, runs the event loop and reports
// exceptions in an error box.
#pragma once

#include <QWidget>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Events.h"
#include "Exception.h"
#include "Graphics.h"

class QApplication;

// A font family that the form's font names and the system lacks (the Windows
// fonts, say) is dropped as soon as the font is set, before any control
// measures text, for the application's default family: what Qt would fall
// back to anyway, without asking the font matcher for the missing family.
class TForm : public QWidget {
public:
    // Owner is the component that answers for the form; forms are top-level
    // windows, owned by Application when it created them.
    explicit TForm(TComponent* Owner);

    // Fired when the form is about to be shown, before it becomes visible.
    // The form is shown even when the handler raises.
    TNotifyEvent OnShow;
    // Fired once when the form is destroyed, before any of it is torn down.
    TNotifyEvent OnDestroy;

    // Fires OnDestroy; FormDeleter calls it before deleting the form.
    void BeforeDestruction();

    // The form's background, seen where no control covers it: light whatever
    // the desktop's theme. The controls themselves follow the theme.
    QRgb Color = clBtnFace;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool destroying_ = false;
};

// Deletes a form the way its OnDestroy handler needs: handler first.
struct FormDeleter {
    void operator()(TForm* form) const {
        form->BeforeDestruction();
        delete form;
    }
};
template <class T = TForm>
using TFormPtr = std::unique_ptr<T, FormDeleter>;

class TApplication {
public:
    TApplication();
    ~TApplication();

    // What the desktop is told about the program: its name, also its command
    // name, its desktop entry's name and the error boxes' title; its version;
    // and a PNG file (a resource, say) with the icon of every window, none
    // when empty. Set them before Initialize.
    std::string Title = "application";
    std::string Version;
    std::string IconFile;
    // Whether Initialize loads the system's font configuration on a thread of
    // its own while it makes the Qt application (FontConfiguration.h), for a
    // quicker start. Off unless set before Initialize: the thread leaves its
    // memory arena behind, which a process that limits its own address space
    // (as some tests do) would find room in.
    bool LoadFontsAhead = false;

    // Makes the Qt application, with the accessible interfaces of the
    // controls Qt does not describe as they are (Accessible.h) and the
    // translation embedded at :/i18n/<Title>_<language>.qm for the user's
    // language, else the English one (<Title>_en.qm, its plural forms), if
    // any, and Qt's own catalogue for it (qtbase_<language>.qm in Qt's
    // translations folder), if installed; call once, before any form is
    // created.
    void Initialize();
    // Kept for the start-up code: on Linux every top-level window carries its
    // own taskbar entry, so there is nothing to change.
    bool MainFormOnTaskBar = false;
    // Constructs a form of class T, stores it in *Reference and keeps it until
    // Run ends; the first form created becomes the main form.
    template <class T>
    void CreateForm(T** Reference) {
        TFormPtr<T> form(new T(nullptr));
        *Reference = form.get();
        AddForm(TFormPtr<>(form.release()));
    }
    // Shows the main form and runs the event loop until it closes, then
    // destroys the forms (each one's OnDestroy first).
    void Run();

    // Reports an exception raised inside an event: shows it with ShowException.
    void HandleException(const Exception& E);
    // Shows the exception's message in an error box titled with the
    // program's name (translated: "qrbmp 오류" in Korean) and waits for it to
    // be dismissed. Input to the other windows is held back meanwhile, as a
    // modal box would, but closing the main window still ends the program.
    void ShowException(const Exception& E);

    TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }

private:
    void AddForm(TFormPtr<> form);
    // Gives every window the icon in IconFile, if any.
    void SetIcon();

    // The command line Qt is given, which it keeps for the life of the
    // application: Title alone.
    int argc_ = 1;
    std::string argv0_;
    std::array<char*, 2> argv_{};
    std::unique_ptr<QApplication> qt_;
    std::vector<TFormPtr<>> forms_;
};

// The application object, alive for the whole process.
extern TApplication* Application;
