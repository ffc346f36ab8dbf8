// What assistive technologies, such as a screen reader, learn of the
// controls that Qt's own accessible interfaces do not describe as they are.
#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// For QAccessible::installFactory (TApplication::Initialize installs it):
// the accessible interface of a TImage or a TComboBox, null for any other
// object.
//
// A TImage is an image (role Graphic, with QAccessibleImageInterface) named
// by the control's accessibleName, with the control's accessibleDescription
// as its description and image description, and the size and screen position
// of the picture shown (none while there is no picture). It is focusable
// and has a popup, its context menu, which its action "Show Menu" opens as
// the Menu key does.
//
// A TComboBox is a combo box as Qt describes one (its value the text shown,
// "Show Menu" opening and closing the list), except that it is named by its
// accessibleName when it has one: on Linux Qt (6.4 and 6.8 alike) names a
// combo box by its value, so that a box without a label would be heard only
// as "8". Its children are the drop-down list, whose item chosen is marked
// selected, and its text field; with QAccessibleValueInterface its value is
// the number of the item chosen (none while no item is), from the first
// item's to the last's.
QAccessibleInterface* AccessibleFactory(const QString& className, QObject* object);
