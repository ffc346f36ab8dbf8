#!/usr/bin/env python3
"""Reads a vCard or an iCalendar event with vobject and prints its fields.

Usage: read_calendar_card.py FILE
Prints one JSON object: for a vCard n (family, given), fn, org, title, tel,
email, url, adr (street, city, region, code, country) and note; for an event
summary, dtstart and dtend (ISO 8601, in UTC) and location. Fields the text
does not have are left out. Exits 1 when vobject cannot read it.
"""
import datetime
import json
import sys

import vobject


def main():
    text = open(sys.argv[1], encoding="utf-8", newline="").read()
    try:
        # An event as calendars read it from a code has no DTSTAMP or UID,
        # which validation asks for; a card is validated.
        component = vobject.readOne(text, validate=text.startswith("BEGIN:VCARD"))
    except Exception as error:  # vobject raises a variety of errors
        print(f"vobject: {error!r}", file=sys.stderr)
        return 1
    fields = {}
    if component.name == "VCARD":
        name = component.n.value
        fields["n"] = [name.family, name.given]
        for key in ("fn", "title", "tel", "email", "url", "note"):
            if key in component.contents:
                fields[key] = component.contents[key][0].value
        if "org" in component.contents:
            fields["org"] = component.org.value
        if "adr" in component.contents:
            adr = component.adr.value
            fields["adr"] = [adr.street, adr.city, adr.region, adr.code, adr.country]
    else:
        for key in ("summary", "location"):
            if key in component.contents:
                fields[key] = component.contents[key][0].value
        for key in ("dtstart", "dtend"):
            value = component.contents[key][0].value
            fields[key] = value.astimezone(datetime.timezone.utc).isoformat()
    print(json.dumps(fields, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main())
