"""What a screen reader reads of the running program, over AT-SPI.

    screen_reader.py tree         one line per object of the program's window:
                                  role | name | description, indented by depth,
                                  the role as its constant (ROLE_PUSH_BUTTON),
                                  "| focusable" added to an image that takes
                                  the focus, "| ShowMenu" to one whose
                                  actions open a menu
    screen_reader.py description  the description of the program's image
    screen_reader.py focused      role | name | description of the object
                                  that has the focus
    screen_reader.py note         the note showing (the showing object of role
                                  notification, or tool tip):
                                  "name | x y width height"
                                  on the screen; fails while none shows
    screen_reader.py extents ROLE NAME
                                  "x y width height" on the screen of the
                                  object of role ROLE (ROLE_TEXT) named NAME;
                                  fails while it is not showing
    screen_reader.py sizebox      the size box as a screen reader reads it:
                                  "value V | selected S | children R1, R2 |
                                  text T", V from its Value interface, S the
                                  names of its list's selected items, R its
                                  children's roles, T its text field's text
    screen_reader.py listen SECONDS
                                  prints "showing | NAME" for each
                                  notification that appears and "announcement
                                  | TEXT" for each announcement, for SECONDS
                                  from "ready"

Fails (status 1) while the program is not on the accessibility bus.
"""
import sys

import pyatspi


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "qrbmp":
            return app
    sys.exit("qrbmp is not on the accessibility bus")


def lines(accessible, depth=0):
    # The role's constant, not its name: at-spi2-core renames roles between
    # releases ("push button" became "button" in 2.56).
    role = pyatspi.Role(accessible.getRole())
    line = f"{'  ' * depth}{role} | {accessible.name} | {accessible.description}"
    # (Neither Qt 6.4 nor 6.8 offers AT-SPI's Image interface: the description is all there is.)
    if accessible.getRole() == pyatspi.ROLE_IMAGE and accessible.getState().contains(
        pyatspi.STATE_FOCUSABLE
    ):
        line += " | focusable"
    if accessible.getRole() == pyatspi.ROLE_IMAGE:
        # (Qt 6.4 does not pass its "has popup" state on to AT-SPI; the action
        # that opens the menu is what says there is one.)
        actions = accessible.queryAction()
        if "ShowMenu" in (actions.getName(i) for i in range(actions.nActions)):
            line += " | ShowMenu"
    yield line
    for child in accessible:
        if child is not None:
            yield from lines(child, depth + 1)


def image(accessible):
    if accessible.getRole() == pyatspi.ROLE_IMAGE:
        return accessible
    for child in accessible:
        if child is not None and (found := image(child)) is not None:
            return found
    return None


def focused(accessible):
    """The focused object among those on the screen: a screen reader follows
    the focus where it can be seen, not a hidden list's current item (which
    Qt 6.5 and later mark focused in a closed combo box's popup)."""
    if accessible.getState().contains(pyatspi.STATE_FOCUSED):
        return accessible
    for child in accessible:
        if child is None or not child.getState().contains(pyatspi.STATE_SHOWING):
            continue
        if (found := focused(child)) is not None:
            return found
    return None


def find(accessible, test):
    if test(accessible):
        return accessible
    for child in accessible:
        if child is not None and (found := find(child, test)) is not None:
            return found
    return None


def extents(accessible):
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return f"{box.x} {box.y} {box.width} {box.height}"


def listen(seconds):
    from gi.repository import GLib

    def heard(event):
        if event.type.startswith("object:state-changed:showing"):
            if event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
                print(f"showing | {event.source.name}", flush=True)
        elif event.type.startswith("object:announcement"):
            print(f"announcement | {event.any_data}", flush=True)

    pyatspi.Registry.registerEventListener(
        heard, "object:state-changed:showing", "object:announcement"
    )
    GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
    GLib.idle_add(lambda: print("ready", flush=True) and False)
    pyatspi.Registry.start()


def main():
    if sys.argv[1:2] == ["listen"]:
        listen(float(sys.argv[2]))
        return
    app = application()
    if sys.argv[1:] == ["tree"]:
        for window in app:
            print("\n".join(lines(window)))
    elif sys.argv[1:] == ["description"]:
        found = image(app)
        if found is None:
            sys.exit("no image")
        print(found.description)
    elif sys.argv[1:] == ["focused"]:
        found = focused(app)
        if found is None:
            sys.exit("nothing has the focus")
        print(f"{pyatspi.Role(found.getRole())} | {found.name} | {found.description}")
    elif sys.argv[1:] == ["note"]:
        found = find(
            app,
            lambda a: a.getRole() in (pyatspi.ROLE_NOTIFICATION, pyatspi.ROLE_TOOL_TIP)
            and a.getState().contains(pyatspi.STATE_SHOWING),
        )
        if found is None:
            sys.exit("no note shows")
        print(f"{found.name} | {extents(found)}")
    elif sys.argv[1:2] == ["extents"] and len(sys.argv) == 4:
        role = getattr(pyatspi, sys.argv[2])
        found = find(
            app,
            lambda a: a.getRole() == role
            and a.name == sys.argv[3]
            and a.getState().contains(pyatspi.STATE_SHOWING),
        )
        if found is None:
            sys.exit(f"no {sys.argv[2]} named {sys.argv[3]}")
        print(extents(found))
    elif sys.argv[1:] == ["sizebox"]:
        box = find(app, lambda a: a.getRole() == pyatspi.ROLE_COMBO_BOX)
        if box is None:
            sys.exit("no combo box")
        try:
            value = box.queryValue().currentValue
            value = f"{value:g}"
        except NotImplementedError:
            value = "none"
        roles = [pyatspi.Role(child.getRole()) for child in box if child is not None]
        selected = []
        for child in box:
            if child is not None and child.getRole() == pyatspi.ROLE_LIST:
                selected = [
                    item.name
                    for item in child
                    if item is not None and item.getState().contains(pyatspi.STATE_SELECTED)
                ]
        field = find(box, lambda a: a is not box and a.getRole() == pyatspi.ROLE_TEXT)
        text = "none"
        if field is not None:
            reader = field.queryText()
            text = reader.getText(0, reader.characterCount)
        print(f"value {value} | selected {', '.join(selected)} | "
              f"children {', '.join(map(str, roles))} | text {text}")
    else:
        sys.exit(__doc__)


main()
