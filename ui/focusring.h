#pragma once

class QKeyEvent;
class QWidget;

// The keyboard focus as the program's own widgets show it: a lilac ring just inside the widget.
// Call at the end of a paintEvent. Draws nothing until the keyboard has been used, and again
// nothing after a mouse press (as browsers show focus only to keyboard users). GUI thread.
void paintFocusRing(QWidget *widget);

// Starts following the keyboard and the mouse for paintFocusRing; the main window calls it
// before any input arrives. Later calls do nothing.
void trackFocusVisibility();
// True once a key was pressed since the last mouse press.
bool focusRingsVisible();

// Enter, Return or Space: the keys that press a focused control.
bool isActivationKey(const QKeyEvent *event);
