/*
 * Finds out what a composed text becomes by converting and encoding it for real, so an accepted
 * text has already yielded a symbol, whose version is reported.
 */
#include "ComposedText.h"

#include <QCoreApplication>

#include "AnsiText.h"
#include "QrImage.h"

namespace {

struct ComposedText {
    Q_DECLARE_TR_FUNCTIONS(ComposedText)
};

}  // namespace

ComposedTextCheck CheckComposedText(const QString& text) {
    ComposedTextCheck check{.bytes = ToAnsiString(text), .version = {}, .refusal = {}};
    const auto size = static_cast<int>(check.bytes.size());
    if (check.bytes.empty()) {
        check.refusal = ComposedText::tr("The text is empty.");
    } else if (check.bytes.size() > kMostBytesAtLevelH) {
        // Reached from 1,274 bytes on; 1,273 still go to the encoder below.
        check.refusal =
            ComposedText::tr("%n bytes: a QR Code at level H holds at most 1,273.", nullptr, size);
    } else if (const QrBitmap::SymbolPtr symbol = EncodeQrSymbol(check.bytes.c_str())) {
        check.version = symbol->version;
    } else {
        check.refusal = ComposedText::tr("No QR Code can be made of this text.");
    }
    return check;
}

std::vector<NamedField> FieldsTheLocaleChanges(const std::vector<NamedField>& fields) {
    std::vector<NamedField> changed;
    for (const NamedField& field : fields) {
        // A round trip through the locale's set: what it cannot hold comes back different from
        // what was typed.
        const QString held = FromAnsiString(ToAnsiString(field.value));
        if (held != field.value) changed.push_back({field.name, held});
    }
    return changed;
}
