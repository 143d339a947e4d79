#pragma once

// What a screen reader reads of our items where Qt 6.4's own answer would be wrong.
//
// - A text input that hides its text (a password) reports that text masked, never in the
//   clear: Qt 6.4 hands the real text of a password field to anyone on the accessibility
//   bus. Qt also withholds such a field's Accessible.name; the input's `accessibleName`
//   property stands in for it (LabeledTextField sets both).
// - A popup (a sheet, a dialog) is a dialog named after its heading (SheetHeader's title;
//   else its notice, else the first text it shows) unless it has a name of its own, and
//   reports itself modal as it is.
// - While a modal layer is open (a modal popup, or an item that declares a true
//   `accessibleModal`: the call overlay), the window's tree holds only it and the popups
//   opened over it: what lies beneath is out of the tree as it is out of the Tab chain.
//
// The interfaces are made by a factory installed with the App library (before any QML
// runs), which Qt asks before its own.

class QObject;
class QString;
class QAccessibleInterface;

namespace quorvex::accessibility {

// Installs the factory; further calls do nothing. Done at load of the App library.
void install();

// The factory itself, for tests that look at what it makes of an object.
QAccessibleInterface* interfaceFor(const QString& className, QObject* object);

} // namespace quorvex::accessibility
