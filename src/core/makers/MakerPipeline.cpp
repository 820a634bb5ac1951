#include "MakerPipeline.h"

#include "MakerModel.h"
#include "text/TextUtil.h"

namespace qinglan::makers {

namespace {

// -1 when the candidate survives every test, else the index of the first test that killed it.
// After a kill only the tests that can fail still run: a failing test after a killing one still
// stops generation, and the others could not change the outcome.
Result<int> Judge(int number, const std::vector<MakerTest>& tests)
{
    int firstKiller = -1;
    for (std::size_t i = 0; i < tests.size(); ++i) {
        if (firstKiller >= 0 && tests[i].failure.empty())
            continue;
        const Verdict verdict = tests[i].check(number);
        if (verdict == Verdict::Fail)
            return Error{tests[i].failure};
        if (verdict == Verdict::Kill && firstKiller < 0)
            firstKiller = static_cast<int>(i);
    }
    return firstKiller;
}

// The entries of the base when it is numbers of the width separated by single blanks.
bool ParseCleanBase(std::string_view base, int width, std::vector<int>& entries)
{
    if (base.empty())
        return true;
    const auto w = static_cast<std::size_t>(width);
    if ((base.size() + 1) % (w + 1) != 0)
        return false;
    entries.reserve((base.size() + 1) / (w + 1));
    for (std::size_t at = 0; at < base.size(); at += w + 1) {
        int value = 0;
        for (std::size_t i = 0; i < w; ++i) {
            const char c = base[at + i];
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
        }
        if (at + w < base.size() && base[at + w] != ' ')
            return false;
        entries.push_back(value);
    }
    return true;
}

std::string Tidy(std::string text)
{
    while (text.find("  ") != std::string::npos)
        text = ReplaceAll(text, "  ", " ");
    return std::string(TrimBlanks(text));
}

} // namespace

Result<MakerOutcome> RunMakerTests(std::string base, int width, const std::vector<MakerTest>& tests)
{
    MakerOutcome outcome;
    for (const auto& test : tests)
        outcome.kills.push_back({test.name, 0});

    std::vector<int> entries;
    if (ParseCleanBase(base, width, entries)) {
        const int count = CandidateCount(width);
        std::vector<char> present(static_cast<std::size_t>(count), 0);
        for (const int entry : entries)
            present[static_cast<std::size_t>(entry)] = 1;
        std::vector<char> killed(static_cast<std::size_t>(count), 0);
        for (int n = 0; n < count; ++n) {
            if (!present[static_cast<std::size_t>(n)])
                continue;
            const auto judged = Judge(n, tests);
            if (!judged.ok())
                return judged.error();
            if (*judged >= 0) {
                killed[static_cast<std::size_t>(n)] = 1;
                ++outcome.kills[static_cast<std::size_t>(*judged)].killed;
            }
        }
        std::string& result = outcome.result;
        result.reserve(base.size());
        for (const int entry : entries) {
            if (killed[static_cast<std::size_t>(entry)])
                continue;
            if (!result.empty())
                result += ' ';
            result += CandidateText(entry, width);
        }
        return outcome;
    }

    // Any other base is edited as text. A number's digits never span a character that is no
    // digit, and deleting digits never removes one, so each run of digits changes on its own: runs
    // of the width are whole entries (kept or deleted), only other runs need their text edited.
    struct Piece
    {
        std::size_t start = 0;
        std::size_t length = 0;
        int value = -1; // a run of the width
        int odd = -1;   // index of a run of another width in oddRuns
    };
    std::vector<Piece> pieces;
    std::vector<std::string> oddRuns;
    const int count = CandidateCount(width);
    std::vector<int> present(static_cast<std::size_t>(count), 0);
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t at = 0; at < base.size();) {
        Piece piece;
        piece.start = at;
        const bool digits = isDigit(base[at]);
        while (at < base.size() && isDigit(base[at]) == digits)
            ++at;
        piece.length = at - piece.start;
        if (digits && piece.length == static_cast<std::size_t>(width)) {
            piece.value = std::stoi(base.substr(piece.start, piece.length));
            ++present[static_cast<std::size_t>(piece.value)];
        } else if (digits) {
            piece.odd = static_cast<int>(oddRuns.size());
            oddRuns.push_back(base.substr(piece.start, piece.length));
        }
        pieces.push_back(piece);
    }

    std::vector<char> killed(static_cast<std::size_t>(count), 0);
    for (int n = 0; n < count; ++n) {
        bool occurs = present[static_cast<std::size_t>(n)] > 0;
        const std::string text = oddRuns.empty() && !occurs ? std::string() : CandidateText(n, width);
        for (std::size_t i = 0; !occurs && i < oddRuns.size(); ++i)
            occurs = oddRuns[i].find(text) != std::string::npos;
        if (!occurs)
            continue;
        const auto judged = Judge(n, tests);
        if (!judged.ok())
            return judged.error();
        if (*judged < 0)
            continue;
        killed[static_cast<std::size_t>(n)] = 1;
        ++outcome.kills[static_cast<std::size_t>(*judged)].killed;
        for (auto& run : oddRuns) {
            if (run.find(text) != std::string::npos)
                run = ReplaceAll(run, text, "");
        }
    }

    std::string edited;
    edited.reserve(base.size());
    for (const auto& piece : pieces) {
        if (piece.odd >= 0)
            edited += oddRuns[static_cast<std::size_t>(piece.odd)];
        else if (piece.value < 0 || !killed[static_cast<std::size_t>(piece.value)])
            edited.append(base, piece.start, piece.length);
    }
    outcome.result = Tidy(std::move(edited));
    return outcome;
}

std::string KillSummary(const std::vector<FilterKillCount>& kills)
{
    std::string line;
    for (const auto& kill : kills) {
        if (kill.killed == 0)
            continue;
        if (!line.empty())
            line += " · ";
        line += kill.name + " −" + std::to_string(kill.killed);
    }
    return line;
}

} // namespace qinglan::makers
