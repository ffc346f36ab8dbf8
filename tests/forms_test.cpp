/*
 * Renders the same label in a form under different font family lists, then checks which families
 * the form's font still names and that the drawn pixels match the default font's.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QVBoxLayout>

#include "Forms.h"

namespace {

// A form with one label, its font asking for `families` at 8 points, drawn.
QImage FormWithFont(const QStringList& families, QStringList* kept = nullptr) {
    TForm form(nullptr);
    QFont font;
    // An empty list leaves the application's default family, which gives the reference picture.
    if (!families.isEmpty()) font.setFamilies(families);
    font.setPointSize(8);
    form.setFont(font);
    (new QVBoxLayout(&form))->addWidget(new QLabel(QString::fromUtf8("QR Code 생성 0123"), &form));
    form.resize(200, 40);
    if (kept != nullptr) *kept = form.font().families();
    return form.grab().toImage();
}

TEST(TForm, DropsFontFamiliesTheSystemLacks) {
    const QString missing = "No Such Family for qrbmp";
    // value(0) gives an empty string when there are no families, which the next line catches.
    const QString installed = QFontDatabase::families().value(0);
    ASSERT_FALSE(installed.isEmpty()) << "no font installed";

    QStringList kept;
    const QImage withMissing = FormWithFont({missing}, &kept);
    EXPECT_FALSE(kept.contains(missing)) << kept.join(", ").toStdString();
    EXPECT_EQ(withMissing, FormWithFont({})) << "drawn in the default family, as Qt falls back";

    // The missing name comes first, so exactly the installed one must remain.
    FormWithFont({missing, installed}, &kept);
    EXPECT_EQ(kept.join(", ").toStdString(), installed.toStdString());
}

}  // namespace
