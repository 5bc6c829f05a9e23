/*
 * Loads the bundled Inter variable font from the resources and, when it yields a family, makes it
 * the application-wide default font.
 */
#include "ui/applicationfont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

bool applyApplicationFont()
{
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/data/fonts/Inter/InterVariable.ttf"));
    // -1 means the resource could not be read as a font.
    if (id == -1)
        return false;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        return false;
    // Only the first family the file registers is used.
    QFont font(families.first(), 14, QFont::Normal);
    font.setStretch(100);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::PreferOutline));
    QApplication::setFont(font);
    return true;
}
