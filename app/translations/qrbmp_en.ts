<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>BatchRun</name>
    <message numerus="yes">
        <source>made with %n character replaced by &apos;?&apos; (locale %1)</source>
        <translation>
            <numerusform>made with %n character replaced by &apos;?&apos; (locale %1)</numerusform>
            <numerusform>made with %n character replaced by &apos;?&apos; (locale %1)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>made with %n characters replaced by &apos;?&apos; (locale %1)</source>
        <translation>
            <numerusform>made with %n characters replaced by &apos;?&apos; (locale %1)</numerusform>
            <numerusform>made with %n characters replaced by &apos;?&apos; (locale %1)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CodeFormats</name>
    <message numerus="yes">
        <source>The card&apos;s own lines add %n characters to the fields.</source>
        <translation>
            <numerusform>The card&apos;s own lines add %n character to the fields.</numerusform>
            <numerusform>The card&apos;s own lines add %n characters to the fields.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ComposedText</name>
    <message numerus="yes">
        <source>%n bytes: a QR Code at level H holds at most 1,273.</source>
        <translation>
            <numerusform>%n byte: a QR Code at level H holds at most 1,273.</numerusform>
            <numerusform>%n bytes: a QR Code at level H holds at most 1,273.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TBatchDialog</name>
    <message numerus="yes">
        <source>%n made with characters replaced by &apos;?&apos;.</source>
        <translation>
            <numerusform>%n made with characters replaced by &apos;?&apos;.</numerusform>
            <numerusform>%n made with characters replaced by &apos;?&apos;.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n row(s)</source>
        <translation>
            <numerusform>%n row</numerusform>
            <numerusform>%n rows</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TCodeIntake</name>
    <message numerus="yes">
        <source>This QR Code holds binary data (%n bytes) that the text field cannot hold</source>
        <translation>
            <numerusform>This QR Code holds binary data (%n byte) that the text field cannot hold</numerusform>
            <numerusform>This QR Code holds binary data (%n bytes) that the text field cannot hold</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n QR Codes found; the largest was read</source>
        <translation>
            <numerusform>%n QR Code found; the largest was read</numerusform>
            <numerusform>%n QR Codes found; the largest was read</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TComposeDialog</name>
    <message numerus="yes">
        <source>%n bytes in this system&apos;s character set; a code of version %1 at level H.</source>
        <translation>
            <numerusform>%n byte in this system&apos;s character set; a code of version %1 at level H.</numerusform>
            <numerusform>%n bytes in this system&apos;s character set; a code of version %1 at level H.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TLabelSheetDialog</name>
    <message numerus="yes">
        <source>Printed %n label(s)</source>
        <translation>
            <numerusform>Printed %n label</numerusform>
            <numerusform>Printed %n labels</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>on %n page(s)</source>
        <translation>
            <numerusform>on %n page</numerusform>
            <numerusform>on %n pages</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n row(s) skipped</source>
        <translation>
            <numerusform>%n row skipped</numerusform>
            <numerusform>%n rows skipped</numerusform>
        </translation>
    </message>
</context>
</TS>
