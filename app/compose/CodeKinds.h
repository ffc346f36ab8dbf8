// Recognising the kinds CodeFormats.h composes in a code's text, to say what
// a code read in holds: "Wi-Fi network 'Café'", "Contact 'Jane Doe'".
#pragma once

#include <QString>

// The kind of `text` and the name it gives (the network, the contact, the
// address), in a few words for a note; empty for any other text.
QString DescribeCodeKind(const QString& text);
