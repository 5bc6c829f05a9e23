/*
 * Maps each book file type to its display name and its extension, maps an extension back to its
 * type, and builds a book file name. bookFileName and bookFileType use the same five extensions,
 * so a name built for a type yields that type again from its extension. Unknown has no extension
 * and gives an empty name.
 */
#include "ground/tbookfilename.h"

QString bookFileTypeName(TBookFileType type)
{
    switch (type) {
    case TBookFileType::Description:
        return QStringLiteral("Description");
    case TBookFileType::Thumbnail:
        return QStringLiteral("Thumbnail");
    case TBookFileType::Container:
        return QStringLiteral("Container");
    case TBookFileType::Script:
        return QStringLiteral("Script");
    case TBookFileType::Cache:
        return QStringLiteral("Cache");
    case TBookFileType::Unknown:
        return QStringLiteral("Unknown");
    }
    // Reached only for a value outside the named enumerators, such as the unassigned 4.
    return QString();
}

QString bookFileName(int id, const QString &areaCode, TBookFileType type)
{
    QString ext;
    switch (type) {
    case TBookFileType::Description:
        ext = QStringLiteral("txt");
        break;
    case TBookFileType::Thumbnail:
        ext = QStringLiteral("png");
        break;
    case TBookFileType::Container:
        ext = QStringLiteral("ouf");
        break;
    case TBookFileType::Script:
        ext = QStringLiteral("script");
        break;
    case TBookFileType::Cache:
        ext = QStringLiteral("cache");
        break;
    default:
        return QString();
    }
    // For example, id 42, area "en" and Container give "00042_en.ouf". An id above 99999 keeps all
    // its digits and then no longer matches bookFileNamePattern.
    return QStringLiteral("%1_%2.%3").arg(id, 5, 10, QLatin1Char('0')).arg(areaCode, ext);
}

TBookFileType bookFileType(const QString &extension)
{
    if (extension == QLatin1String("txt"))
        return TBookFileType::Description;
    if (extension == QLatin1String("png"))
        return TBookFileType::Thumbnail;
    if (extension == QLatin1String("script"))
        return TBookFileType::Script;
    if (extension == QLatin1String("ouf"))
        return TBookFileType::Container;
    if (extension == QLatin1String("cache"))
        return TBookFileType::Cache;
    return TBookFileType::Unknown;
}

const QRegularExpression &bookFileNamePattern()
{
    // Only lower-case two-letter area codes match, so "00042_EN.ouf" does not.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{5})_([a-z]{2})\\.(\\w+)$"));
    return pattern;
}
