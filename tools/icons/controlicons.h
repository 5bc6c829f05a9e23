#pragma once

class QPainter;

// The small line icons of the title bar, the language selector, the about dialog's log link
// and the book controls. All are drawn on a 24 × 24 grid in the controls' ink colour.
namespace ControlIcons
{

void drawPenUpdate(QPainter &painter);
void drawDownload(QPainter &painter);
void drawRestart(QPainter &painter);
void drawInfo(QPainter &painter);
void drawLanguage(QPainter &painter);
void drawLogFile(QPainter &painter);
void drawClose(QPainter &painter);
void drawWeb(QPainter &painter);
void drawDelete(QPainter &painter);

} // namespace ControlIcons
