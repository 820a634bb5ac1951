#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <string_view>

// Core code speaks UTF-8 std::string; QtTest compares and prints QString.
inline QString q(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string s(const QString& text)
{
    return text.toStdString();
}

// The blank-separated entries of a maker's result; none for an empty result.
inline QStringList Entries(std::string_view result)
{
    return result.empty() ? QStringList() : q(result).split(' ');
}

// Writes a UTF-8 text file into the folder and gives its path.
inline QString WriteFile(const QTemporaryDir& dir, const QString& name, const QString& text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}
