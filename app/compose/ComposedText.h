// What a composed text becomes once it goes into the text field: its bytes in
// the locale's character set (as ToAnsiString makes them), the version of its
// QR Code at level H, and whether the field may take it at all.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

// The most bytes of 8-bit data a QR Code holds at level H (version 40).
inline constexpr std::size_t kMostBytesAtLevelH = 1273;

struct ComposedTextCheck {
    std::string bytes;           // the text in the locale's character set
    std::optional<int> version;  // 1 to 40 at level H; none when refused
    QString refusal;             // why the field must not take it; empty when it may
};
// Converts `text` and encodes it as the window does (without drawing). A text
// over kMostBytesAtLevelH bytes, or one that gives no symbol, is refused:
// Enter would stop the program with it.
ComposedTextCheck CheckComposedText(const QString& text);

struct NamedField {
    QString name;   // as the user sees it ("Network name")
    QString value;  // as typed
};
// The fields whose characters the locale's set lacks, each with the value as
// the set holds it (with its '?'); the others are left out.
std::vector<NamedField> FieldsTheLocaleChanges(const std::vector<NamedField>& fields);
