#pragma once

class QKeyEvent;
class QWidget;

// The keyboard focus as the program's own widgets show it: a lilac ring just inside the widget.
// Call at the end of a paintEvent. GUI thread.
void paintFocusRing(QWidget *widget);

// Enter, Return or Space: the keys that press a focused control.
bool isActivationKey(const QKeyEvent *event);
