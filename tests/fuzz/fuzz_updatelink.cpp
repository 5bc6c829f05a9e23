// The update link check: a link is followed only when it is an absolute http or https URL whose
// last path segment names a single file; that name, joined to the temporary folder, never leads
// out of it.
#include "fuzzsupport.h"
#include "ground/tnetworkrequest.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString link = QString::fromUtf8(FuzzSupport::bytes(data, size));
    const QString name = updateFileName(link);
    if (name.isEmpty())
        return 0;
    FUZZ_CHECK(isPlainFileName(name));
    for (const QChar c : {QChar(u'/'), QChar(u'\\'), QChar(u':'), QChar(0)})
        FUZZ_CHECK(!name.contains(c));
    FUZZ_CHECK(name != QLatin1String(".") && name != QLatin1String(".."));
    const QUrl url(link, QUrl::StrictMode);
    FUZZ_CHECK(url.isValid() && !url.isRelative());
    const QString scheme = url.scheme().toLower();
    FUZZ_CHECK(scheme == QLatin1String("http") || scheme == QLatin1String("https"));

    const QString folder = QStringLiteral("/tmp/mivo-fuzz-folder");
    const QString joined = QDir::cleanPath(QDir(folder).filePath(name));
    FUZZ_CHECK(QFileInfo(joined).path() == folder);
    FUZZ_CHECK(QFileInfo(joined).fileName() == name);
    return 0;
}
