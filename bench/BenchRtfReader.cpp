#include "plans/NoticeText.h"
#include "plans/PlanContent.h"
#include "text/RtfReader.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// Hostile notices of a given size: formatted short paragraphs (the reader's busiest path: a run
// every few characters, code-page escapes, Unicode escapes), and one paragraph of plain text.
std::string Paragraphs(std::size_t size)
{
    std::string rtf = "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 SimSun;}}{\\colortbl;\\red255\\green0\\blue0;}";
    while (rtf.size() < size)
        rtf += "{\\b\\cf1 \\'b9\\'ab\\'b8\\'e6}\\u20013?abc{\\i def}\\par ";
    return rtf + "}";
}

std::string OneParagraph(std::size_t size)
{
    return "{\\rtf1 " + std::string(size, 'x') + "}";
}

std::string Latin(std::string_view bytes, int)
{
    return std::string(bytes);
}

void Read(benchmark::State& state, std::string (*make)(std::size_t), bool bounded)
{
    const std::string rtf = make(static_cast<std::size_t>(state.range(0)));
    const qinglan::RtfLimits limits =
        bounded ? qinglan::RtfLimits{qinglan::kPaneMaxChars, qinglan::kPaneLineChars, qinglan::kPaneMaxLines}
                : qinglan::RtfLimits{};
    for (auto _ : state) {
        const auto document = qinglan::ReadRtf(rtf, Latin, limits);
        if (!document.ok())
            std::abort();
        benchmark::DoNotOptimize(document->runs.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(rtf.size()));
}

// The whole input, no limits: the reader's own work, which grows with the input alone.
void WholeParagraphs(benchmark::State& state) { Read(state, Paragraphs, false); }
void WholeOneParagraph(benchmark::State& state) { Read(state, OneParagraph, false); }
// As the main window reads a notice: the pane's limits.
void BoundedParagraphs(benchmark::State& state) { Read(state, Paragraphs, true); }
void BoundedOneParagraph(benchmark::State& state) { Read(state, OneParagraph, true); }

// What the window does with a downloaded notice: at most kNoticeMaxBytes of it read.
void NoticeOfSize(benchmark::State& state)
{
    const std::string rtf = Paragraphs(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const auto view = qinglan::ReadNotice(rtf, false, Latin);
        benchmark::DoNotOptimize(view.runs.size());
    }
}

constexpr int64_t k64K = 64 * 1024;
constexpr int64_t k1M = 1024 * 1024;
constexpr int64_t k8M = 8 * 1024 * 1024;

BENCHMARK(WholeParagraphs)->Arg(k64K)->Arg(k1M)->Arg(k8M)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeOneParagraph)->Arg(k64K)->Arg(k1M)->Arg(k8M)->Unit(benchmark::kMillisecond);
BENCHMARK(BoundedParagraphs)->Arg(k64K)->Arg(k1M)->Arg(k8M)->Unit(benchmark::kMillisecond);
BENCHMARK(BoundedOneParagraph)->Arg(k64K)->Arg(k1M)->Arg(k8M)->Unit(benchmark::kMillisecond);
BENCHMARK(NoticeOfSize)->Arg(k64K)->Arg(k1M)->Arg(k8M)->Unit(benchmark::kMillisecond);

} // namespace
