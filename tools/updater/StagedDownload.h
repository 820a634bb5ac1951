#pragma once

#include <QString>
#include <QUrl>
#include <QtGlobal>

class QNetworkAccessManager;
class QTextStream;

// What one run of the updater takes at most. A version reply lists a handful of files (the
// program, its data, a notice); a list longer than kMaxUpdateFiles is not an update but a reply
// gone wrong, and nothing of it is fetched. Each file streams to disk as it arrives, so these
// bound the disk the staging folder can fill, not the memory: the updater holds one chunk at a time.
inline constexpr int kMaxUpdateFiles = 32;
inline constexpr qint64 kMaxUpdateFileBytes = 64LL * 1024 * 1024;
inline constexpr qint64 kMaxUpdateTotalBytes = 256LL * 1024 * 1024;
// A file that has not arrived whole in this time is given up, however steadily it trickles.
inline constexpr int kMaxUpdateFileMs = 15 * 60 * 1000;
// Without any bytes for this long a transfer is given up.
inline constexpr int kUpdateStallMs = 60 * 1000;

struct StagedDownload
{
    enum class Outcome
    {
        Stored,
        Failed,        // the server or the network failed, or the file could not be written
        OverFileCap,   // the file is larger than kMaxUpdateFileBytes
        OverTotalCap   // the file would take the run past kMaxUpdateTotalBytes
    };
    Outcome outcome = Outcome::Failed;
    qint64 bytes = 0;
    QString problem; // in Chinese, naming the file; empty when stored
};

// Streams url into target: the bytes go to a temporary file beside target as they arrive, and
// only a download that ended whole is renamed to target. A cut-off or refused download leaves
// nothing under target (an earlier file there stays as it was) and no temporary file behind.
// totalLeft is what the run may still take; the file's own cap is kMaxUpdateFileBytes.
StagedDownload DownloadToStaging(QNetworkAccessManager& manager, const QUrl& url, const QString& target,
                                 qint64 totalLeft, QTextStream& out);
