#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TestSupport
{

// A log as the program writes it, "dd.MM.yyyy hh:mm:ss Category: message" lines in Latin-1 with
// CR LF ends: what was written since the view was made (or since the last mark()). The file is
// read afresh each time, so the view follows a log that another thread or process writes.
class LogView
{
public:
    enum class From { Now, Start };

    LogView() = default;
    explicit LogView(const QString &path, From from = From::Now);
    // The log of a run in home that prepareMivoRun readied (home/data/<program>/log.txt),
    // read from its start.
    static LogView ofRun(const QString &home, const QString &program = QStringLiteral("mivo"));

    QString path() const { return mPath; }
    // From now on only what is written after this call counts.
    void mark();
    // The size of the whole file; 0 while there is none.
    qint64 size() const;

    QByteArray bytes() const;
    QString text() const;
    bool contains(const QString &message) const { return text().contains(message); }
    int count(const QString &message) const { return int(text().count(message)); }
    // The messages, without the time stamp and the line end.
    QStringList lines() const;
    bool hasLine(const QString &message) const { return lines().contains(message); }
    QString lastLine() const;
    QString dump() const { return lines().join(QLatin1Char('\n')); }
    // The last maxBytes of the whole file, whatever the mark.
    QByteArray tail(qint64 maxBytes) const;

private:
    QString mPath;
    qint64 mOffset = 0;
};

} // namespace TestSupport
