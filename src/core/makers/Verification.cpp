/*
 * Checks bets against past draws, newest first. For each draw it reads the chosen positions into a
 * key, looks the key up in a membership table built once from the bets text, and writes one 中 or 挂
 * line per draw. It also tracks the longest hit and miss runs, which summary() turns into the
 * closing text. An optional progress callback is polled every 256 draws and can cancel the run,
 * which discards the partial report.
 */
#include "Verification.h"

#include "Intersection.h"
#include "TextualMembership.h"
#include "model/BetText.h"
#include "text/TextUtil.h"

namespace qinglan {

namespace {

// Line numbers are written with five digits (00001), more only past 99999.
void AppendLineNumber(std::string& out, int line)
{
    // For example, 42 is written "00042". Past 99999 the width equals the number's own digit
    // count, so no padding is added.
    AppendPadded(out, line, line > 99999 ? static_cast<int>(std::to_string(line).size()) : 5);
}

std::string LineNumberText(int line)
{
    // A run of length 0 has no line: the parentheses stay empty.
    std::string out;
    if (line > 0)
        AppendLineNumber(out, line);
    return out;
}

// Progress is reported at draw indexes 0, 256, 512 and so on.
constexpr std::size_t kProgressStep = 256;

} // namespace

std::string BetsCountLabel(std::string_view betsText)
{
    // Line breaks separate bets as blanks do, as they do for the verification itself.
    return "待验证号码：" + std::to_string(BetCount(CleanSetText(NormaliseBetText(betsText)))) + " 注";
}

std::optional<Error> CheckVerificationInput(const PositionSet& positions, std::string_view betsText)
{
    // The position check comes first, so with neither positions nor bets the position message is
    // shown.
    if (positions.size() == 0)
        return Error{std::string(kNoPositionMessage)};
    if (TrimBlanks(betsText).empty())
        return Error{std::string(kNoBetsMessage)};
    return std::nullopt;
}

std::string HitRateText(int hits, int draws)
{
    // In hundredths of a percent, rounded half up, in whole numbers so that 2/3 reads 66.67.
    const long long scaled = (static_cast<long long>(hits) * 20000 + draws) / (2LL * draws);
    std::string out = std::to_string(scaled / 100) + '.';
    AppendPadded(out, static_cast<int>(scaled % 100), 2);
    return out;
}

std::string VerificationReport::summary() const
{
    // Hits are counted as draws minus misses.
    return "共验证 " + std::to_string(draws) + " 期，其中挂 " + std::to_string(misses) + " 期，中奖率：" +
           HitRateText(draws - misses, draws) + "%\n\n最大连中：" + std::to_string(longestHitRun) + "  行号(" +
           LineNumberText(longestHitLine) + ")\n最大连挂：" + std::to_string(longestMissRun) + "  行号(" +
           LineNumberText(longestMissLine) + ")";
}

Result<VerificationReport> VerifyBets(const PositionSet& positions, std::string_view betsText,
                                      const std::vector<HistoryDraw>& newestFirst,
                                      const VerificationProgress& progress)
{
    if (auto problem = CheckVerificationInput(positions, betsText))
        return *problem;
    if (newestFirst.empty())
        return Error{std::string(kEmptyHistoryMessage)};

    const std::string_view bets = TrimBlanks(betsText);
    const int width = positions.size();
    // The table is indexed by the numeric value of a width-digit key. A nonzero entry means the
    // key occurs among the bets.
    const auto contained = ContainedNumbers(bets, width);

    VerificationReport report;
    report.lines.reserve(newestFirst.size() * 48);
    int hitRun = 0;
    int missRun = 0;
    for (std::size_t i = 0; i < newestFirst.size(); ++i) {
        // Cancelling returns only the message, and the lines built so far are dropped.
        if (progress && i % kProgressStep == 0 && !progress(i, newestFirst.size()))
            return Error{std::string(kVerificationCancelled)};
        const HistoryDraw& draw = newestFirst[i];
        const int line = static_cast<int>(i) + 1;
        bool hit = false;
        // A draw whose number does not yield a key at the positions stays a miss.
        if (const auto key = SubNumber(draw.number, positions)) {
            int value = 0;
            for (char c : key.value())
                value = value * 10 + (c - '0');
            hit = contained[static_cast<std::size_t>(value)] != 0;
        }
        if (hit) {
            missRun = 0;
            // The record moves only on a strictly longer run, so among equal runs the earliest
            // (newest) one is kept. Its line is updated while the run grows, so it ends at the
            // run's last, oldest draw.
            if (++hitRun > report.longestHitRun) {
                report.longestHitRun = hitRun;
                report.longestHitLine = line;
            }
        } else {
            hitRun = 0;
            ++report.misses;
            if (++missRun > report.longestMissRun) {
                report.longestMissRun = missRun;
                report.longestMissLine = line;
            }
        }
        AppendLineNumber(report.lines, line);
        report.lines += "\u3000";
        report.lines += draw.period;
        report.lines += " 开奖号[";
        report.lines += draw.number;
        report.lines += hit ? "] 中\n" : "] 挂\n";
    }
    report.draws = static_cast<int>(newestFirst.size());
    // A final call reports completion. Its return value is ignored because the work is done.
    if (progress)
        progress(newestFirst.size(), newestFirst.size());
    return report;
}

} // namespace qinglan
