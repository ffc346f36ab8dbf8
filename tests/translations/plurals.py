#!/usr/bin/env python3
"""Every text with a count (%n) the program translates has its English
plural forms in app/translations/qrbmp_en.ts, finished; that file holds
nothing else. Usage: plurals.py SOURCE_DIR"""
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path


def counted(ts):
    """(context, source) -> the numerus forms given, of every counted text."""
    texts = {}
    for context in ElementTree.parse(ts).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            translation = message.find("translation")
            if translation is not None and translation.get("type") in ("vanished", "obsolete"):
                continue
            key = (name, message.findtext("source"))
            if message.get("numerus") == "yes":
                unfinished = translation is not None and translation.get("type") == "unfinished"
                forms = [] if unfinished else [f.text or "" for f in message.iter("numerusform")]
                texts[key] = forms
            else:
                texts[key] = None
    return texts


def main():
    translations = Path(sys.argv[1]) / "app" / "translations"
    korean = counted(translations / "qrbmp_ko.ts")
    english = counted(translations / "qrbmp_en.ts")
    faults = []
    for key, forms in korean.items():
        if forms is None:
            continue
        if key not in english:
            faults.append(f"{key[0]}: '{key[1]}' has no English plural forms")
        elif len(english[key] or []) != 2 or not all(english[key]):
            faults.append(f"{key[0]}: '{key[1]}' needs a singular and a plural form")
    for key, forms in english.items():
        if forms is None:
            faults.append(f"{key[0]}: '{key[1]}' counts nothing: English needs no entry")
        elif key not in korean:
            faults.append(f"{key[0]}: '{key[1]}' is not a text of the program's")
    for fault in faults:
        print(fault)
    print(f"{sum(f is not None for f in korean.values())} counted texts, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
