/*
 * Converts between UTF-8 text and gb2312 bytes through Qt's GB18030 codec, passing through a
 * QString in both directions.
 */
#include "Gb2312.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

namespace qinglan::planserver {

std::string EncodeGb2312(std::string_view utf8)
{
    // A fresh encoder on each call, so concurrent requests share no codec state.
    QStringEncoder encoder("GB18030");
    const QByteArray bytes =
        encoder.encode(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    return bytes.toStdString();
}

std::string DecodeGb2312(std::string_view bytes)
{
    QStringDecoder decoder("GB18030");
    const QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return text.toStdString();
}

} // namespace qinglan::planserver
