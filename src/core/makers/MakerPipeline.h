#pragma once

#include "model/Result.h"

#include <functional>
#include <string>
#include <vector>

namespace qinglan::makers {

// What one test says about one candidate. Fail stops generation with the test's message (a badly
// formed entry of a kill box that a candidate reached).
enum class Verdict
{
    Keep,
    Kill,
    Fail
};

// One named test of a maker, in the order the maker applies them. check sees the candidate as a
// number 0 .. 10^width - 1 and must not depend on anything but that number.
struct MakerTest
{
    std::string name; // as the per-filter counts show it: "和值", "跨度", "组六" …
    std::function<Verdict(int number)> check;
    std::string failure; // the message when check fails; empty for a test that never fails
};

// How many candidates a test killed first (no earlier test had hit them).
struct FilterKillCount
{
    std::string name;
    int killed = 0;
    bool operator==(const FilterKillCount&) const = default;
};

struct MakerOutcome
{
    std::string result;                 // the bet list the result box shows
    std::vector<FilterKillCount> kills; // one per test, in test order
};

// The loop every maker runs over its base text T: each number of the width, ascending, whose text
// occurs in T at the start of its turn, goes through every test in order (also after an earlier
// test has killed it, so that a badly formed entry stops generation as soon as a candidate reaches
// it); a killed number's text is deleted wherever it occurs in T. Finally runs of blanks become
// one and T is trimmed.
//
// A base of numbers of the width separated by single blanks takes a shortcut with the same result:
// there a number's text can only occur as a whole entry, and deletions never join entries.
Result<MakerOutcome> RunMakerTests(std::string base, int width, const std::vector<MakerTest>& tests);

// The quiet line under a result: "和值 −12 · 跨度 −8", only tests that killed something.
std::string KillSummary(const std::vector<FilterKillCount>& kills);

} // namespace qinglan::makers
