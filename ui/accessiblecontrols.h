#pragma once

class QWidget;

// What screen readers learn about the program's own controls. The title-bar icons
// (ClickableLabel), the book controls' rows (ButtonWidget) and the language selector act as
// buttons but are labels and plain widgets to Qt: they are presented as buttons that can be
// pressed, named by their accessible name or, failing that, by the texts of the labels inside
// them. The connection badge is presented as text: its name, and its state as description.
// Installs itself once per process; GUI thread.
void installAccessibleControls();

// Tells screen readers that widget is decoration only (the info bar's inert button): a
// picture, not a control.
void markDecorative(QWidget *widget);
