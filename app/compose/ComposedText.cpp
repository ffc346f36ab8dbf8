#include "ComposedText.h"

#include <qrencode.h>

#include <QCoreApplication>
#include <memory>

#include "AnsiText.h"

namespace {

struct ComposedText {
    Q_DECLARE_TR_FUNCTIONS(ComposedText)
};

// The version of the symbol the window would make of `bytes`: the encoder
// with the window's parameters (any version, level H, 8-bit hint, case
// sensitive); none when it makes no symbol.
std::optional<int> VersionAtLevelH(const std::string& bytes) {
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> symbol(
        QRcode_encodeString(bytes.c_str(), 0, QR_ECLEVEL_H, QR_MODE_8, 1), &QRcode_free);
    if (!symbol) return std::nullopt;
    return symbol->version;
}

}  // namespace

ComposedTextCheck CheckComposedText(const QString& text) {
    ComposedTextCheck check{.bytes = ToAnsiString(text), .version = {}, .refusal = {}};
    const auto size = static_cast<int>(check.bytes.size());
    if (check.bytes.empty()) {
        check.refusal = ComposedText::tr("The text is empty.");
    } else if (check.bytes.size() > kMostBytesAtLevelH) {
        check.refusal =
            ComposedText::tr("%n bytes: a QR Code at level H holds at most 1,273.", nullptr, size);
    } else if (check.version = VersionAtLevelH(check.bytes); !check.version) {
        check.refusal = ComposedText::tr("No QR Code can be made of this text.");
    }
    return check;
}

std::vector<NamedField> FieldsTheLocaleChanges(const std::vector<NamedField>& fields) {
    std::vector<NamedField> changed;
    for (const NamedField& field : fields) {
        const QString held = FromAnsiString(ToAnsiString(field.value));
        if (held != field.value) changed.push_back({field.name, held});
    }
    return changed;
}
