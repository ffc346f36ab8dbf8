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
    if accessible.getState().contains(pyatspi.STATE_FOCUSED):
        return accessible
    for child in accessible:
        if child is not None and (found := focused(child)) is not None:
            return found
    return None


def main():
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
    else:
        sys.exit(__doc__)


main()
