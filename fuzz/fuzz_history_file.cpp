// A draw list a user imports: any bytes, as UTF-8 or GB18030, and the report of its bad lines.
#include "FuzzInput.h"
#include "draws/DownloadLeftOut.h"
#include "draws/HistoryImport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = qinglan::fuzz::AsText(data, size);
    const auto now = qinglan::StartOf(*qinglan::ParseDate("2026-12-13")) + std::chrono::hours(12);
    const auto read = qinglan::ReadHistoryFile(text, now);
    if (read) {
        (void)read->badLinesText();
        (void)qinglan::NothingToImportText(*read, "fuzz.txt");
        (void)qinglan::ImportSummaryText(*read, {}, {}, true);
        std::vector<qinglan::ExportRow> rows;
        for (std::size_t i = 0; i < read->draws.size() && i < 1000; ++i)
            rows.push_back({read->draws[i].period(), read->draws[i].numberText()});
        (void)qinglan::HistoryExportText(std::move(rows));
    }
    // A page of the history download, and what is said about a page that is not whole.
    const auto page = qinglan::ParseAwardPage(text, *qinglan::ParseDate("2026-12-13"));
    (void)qinglan::IncompletePageReason(page);
    (void)qinglan::LeftOutReason(page, now);
    return 0;
}
