/*
 * Streams one address into a QSaveFile while a local event loop runs. A declared length over the
 * limit is refused, readyRead drains the reply chunk by chunk into the file, progress is printed
 * on one line, and a single-shot timer bounds the whole transfer. The first problem recorded wins,
 * and refuse and fail both abort the reply. After the loop a last drain takes leftover bytes, and
 * only a download with no problem and no network error is committed; any other ends with the
 * temporary file discarded.
 */
#include "StagedDownload.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// The reply buffers at most this much before the updater has written it out.
constexpr qint64 kChunkBytes = 256 * 1024;

QString Megabytes(qint64 bytes)
{
    // Integer division truncates, so 64 MiB shows as "64" and 1.5 MiB as "1".
    return QString::number(bytes / (1024 * 1024));
}

} // namespace

StagedDownload DownloadToStaging(QNetworkAccessManager& manager, const QUrl& url, const QString& target,
                                 qint64 totalLeft, QTextStream& out)
{
    StagedDownload result;
    const QString shown = url.toDisplayString();
    const QString targetShown = QDir::toNativeSeparators(target);
    // The lower of the per-file cap and what the run may still take, with a negative totalLeft
    // counted as 0; totalLeft 10 MiB gives a 10 MiB limit.
    const qint64 limit = std::min(kMaxUpdateFileBytes, std::max<qint64>(totalLeft, 0));

    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        result.problem = QStringLiteral("无法写入 %1：%2").arg(targetShown, file.errorString());
        return result;
    }

    QNetworkRequest request(url);
    request.setTransferTimeout(kUpdateStallMs);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    // Keeps the reply's own buffer to about one chunk, so drain is what moves data out of memory
    // and onto disk.
    reply->setReadBufferSize(kChunkBytes);
    QEventLoop loop;

    const auto refuse = [&](qint64 size) {
        // Only the first refusal or failure is recorded; a later call keeps the earlier outcome
        // and message but still aborts.
        if (result.outcome != StagedDownload::Outcome::Failed || !result.problem.isEmpty())
            return;
        // A size over the per-file cap is OverFileCap; anything else only overran what the run had
        // left, e.g. 30 MiB with 20 MiB left is OverTotalCap.
        if (size > kMaxUpdateFileBytes) {
            result.outcome = StagedDownload::Outcome::OverFileCap;
            result.problem = QStringLiteral("%1 大于单个文件的上限 %2 MB，已放弃下载")
                                 .arg(shown, Megabytes(kMaxUpdateFileBytes));
        } else {
            result.outcome = StagedDownload::Outcome::OverTotalCap;
            result.problem = QStringLiteral("下载 %1 会使本次下载的总量超过上限 %2 MB，已放弃下载")
                                 .arg(shown, Megabytes(kMaxUpdateTotalBytes));
        }
        reply->abort();
    };
    const auto fail = [&](const QString& problem) {
        if (result.problem.isEmpty())
            result.problem = problem;
        reply->abort();
    };
    // A declared length over the limit is refused before a byte is written.
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        bool known = false;
        const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && declared > limit)
            refuse(declared);
    });
    const auto drain = [&] {
        while (result.problem.isEmpty() && reply->bytesAvailable() > 0) {
            const QByteArray chunk = reply->read(kChunkBytes);
            // Checked before writing, so the file never exceeds limit: with 1 MiB limit and 900
            // KiB written, the next 256 KiB chunk is refused.
            if (result.bytes + chunk.size() > limit) {
                refuse(result.bytes + chunk.size());
                return;
            }
            if (file.write(chunk) != chunk.size()) {
                fail(QStringLiteral("无法写入 %1：%2").arg(targetShown, file.errorString()));
                return;
            }
            result.bytes += chunk.size();
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, drain);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&out](qint64 received, qint64 total) {
        if (total > 0)
            out << "\r  " << received << " / " << total << " 字节 (" << (received * 100 / total) << "%)";
        else
            out << "\r  " << received << " 字节";
        out.flush();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        fail(QStringLiteral("%1 在 %2 分钟内没有下载完，已放弃").arg(shown).arg(kMaxUpdateFileMs / 60000));
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop runs only while the reply is unfinished; finished quits it, and an abort from the
    // deadline or a refusal ends the reply as well.
    if (!reply->isFinished()) {
        deadline.start(kMaxUpdateFileMs);
        loop.exec();
    }
    out << '\n';
    // Takes bytes still buffered when the loop quit, which readyRead may not have handed over.
    drain();

    // Aborts from refuse or fail also leave a reply error; checking problem first keeps their more
    // specific message.
    if (result.problem.isEmpty() && reply->error() != QNetworkReply::NoError)
        result.problem = QStringLiteral("%1 下载失败：%2").arg(shown, reply->errorString());
    if (!result.problem.isEmpty()) {
        // Discards the temporary file, so whatever target held before stays untouched.
        file.cancelWriting();
        return result;
    }
    if (!file.commit()) {
        result.problem = QStringLiteral("无法写入 %1：%2").arg(targetShown, file.errorString());
        return result;
    }
    result.outcome = StagedDownload::Outcome::Stored;
    return result;
}
