#pragma once

#include <QString>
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
