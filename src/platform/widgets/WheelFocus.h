// The wheel over a number box or a list box belongs to the box only while the box has the
// keyboard focus (a click or Tab gave it): over an unfocused one it goes on to the box's parents, so
// that a page scrolls under the pointer and no value changes by chance. The wheel itself no longer
// gives such a box the focus. One filter on the application object holds the rule for every window.
#pragma once

class QCoreApplication;
class QObject;
class QWidget;

// Installs the rule on App (once; a second call does nothing).
void InstallWheelFocusRule(QCoreApplication* App);
// Whether the wheel over Widget is left to its parents by the rule: a box of the kinds above that
// holds no focus in its window. Widget may be a part of the box (a spin box's edit field).
bool WheelPassesOver(const QWidget* Widget);
