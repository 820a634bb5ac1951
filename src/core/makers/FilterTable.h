#pragma once

// One table per maker describes each of its filters once: the name its kill count shows, the
// settings member that holds it, its key in a settings file and what that key may hold, how it
// tests a candidate, and whether an extraction button refills it. The maker's list of tests, the
// settings file's reader and writer and the back-test's per-filter clearing, copying and refilling
// all walk the same table, so a filter added to it is picked up by each of them.

#include "MakerModel.h"
#include "MakerPipeline.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qinglan::makers {

// A filter's test of one candidate: as a number of the maker's width and, for the makers that
// read typed items of any shape, as text. Both say the same of a number's text.
struct CandidateTest
{
    MakerTest number;
    std::function<bool(std::string_view item)> killsText; // empty where the maker reads numbers only
};

// The banker filters hold several members of BankerSettings: 胆码 its digits, their counts and count
// mode; 胆组 its groups and their counts. Their keys are the banker keys every maker's file shares.
enum class BankerPart
{
    Digits,
    Groups
};

// The settings member of a filter; the filter is off while it is empty (0 for a whole number).
template <class S>
using FilterMember = std::variant<std::set<int> S::*, std::vector<std::string> S::*, std::string S::*, int S::*,
                                  BankerPart>;

// What a settings file's key of the filter may hold.
struct FilterFileForm
{
    int low = 0;  // whole numbers: the least
    int high = 0; // and the most
    // A list of texts: what each may be.
    std::function<bool(const std::string&)> valid;
    // How many values the key may hold at any depth; 0 leaves the limit every key has.
    std::size_t mostValues = 0;
};

// Which positions a refill entry of the settings file may name: none (the box reads whole draws),
// any ascending set, or the four-star choice of 前四 / 后四.
enum class RefillPositions
{
    None,
    Any,
    FourDigits
};

// How the back-test refills a filter's input from the draws behind each tested period.
enum class RefillKind
{
    None,      // nothing refills it
    Box,       // its extraction button fills the box when the settings' refill names its key
    LatestDraw // it reads the newest draw whenever it is on (the five-star 重号)
};

struct FilterRefill
{
    RefillKind kind = RefillKind::None;
    RefillPositions positions = RefillPositions::None; // what the file's refill entry may name
    std::string_view filler; // something the box may hold, so that the maker lists the test
    int place = 0;           // among the window's extraction buttons, where their order is not the table's
};

template <class S> struct Filter
{
    std::string_view name; // as the maker names its kill count: 和值, 跨度 …
    FilterMember<S> member;
    std::string_view key; // in a settings file; the banker parts' keys are shared and written apart
    FilterFileForm file;
    // Appends the filter's test while it is on (a test per choice: one per chosen text); none where
    // the maker runs it otherwise (the five-star database conditions).
    std::function<void(const S&, std::vector<CandidateTest>&)> tests;
    FilterRefill refill;
    // Each chosen text is a test of its own, named by the text (the three-star shapes).
    bool testPerChoice = false;
    // A settings file value that turns the filter on, for the table's own checks.
    std::string_view example;
};

template <class S> using FilterTable = std::vector<Filter<S>>;

// An entry of the name, member, key and file form; the rest is set on it.
template <class S>
Filter<S> FilterOf(std::string_view name, FilterMember<S> member, std::string_view key, FilterFileForm file = {})
{
    Filter<S> filter;
    filter.name = name;
    filter.member = member;
    filter.key = key;
    filter.file = std::move(file);
    return filter;
}

// A filter's tests from a function of the settings that gives its test, or none while it is off.
template <class S, class Make> auto OneTest(Make make)
{
    return [make](const S& s, std::vector<CandidateTest>& tests) {
        if (std::optional<CandidateTest> test = make(s))
            tests.push_back(std::move(*test));
    };
}

// A test that reads numbers only.
inline std::optional<CandidateTest> NumberOnly(MakerTest test)
{
    return CandidateTest{std::move(test), {}};
}

// Whether the filter is on in the settings.
template <class S> bool FilterIsOn(const Filter<S>& filter, const S& s)
{
    return std::visit(
        [&s](const auto& member) -> bool {
            using M = std::decay_t<decltype(member)>;
            if constexpr (std::is_same_v<M, BankerPart>)
                return member == BankerPart::Digits ? !s.banker.digits.empty() || !s.banker.counts.empty()
                                                    : !s.banker.groups.empty() || !s.banker.groupCounts.empty();
            else if constexpr (std::is_same_v<M, int S::*>)
                return s.*member != 0;
            else
                return !(s.*member).empty();
        },
        filter.member);
}

// Turns the filter off.
template <class S> void ClearFilter(const Filter<S>& filter, S& s)
{
    std::visit(
        [&s](const auto& member) {
            using M = std::decay_t<decltype(member)>;
            if constexpr (std::is_same_v<M, BankerPart>) {
                const BankerSettings off;
                if (member == BankerPart::Digits) {
                    s.banker.digits = off.digits;
                    s.banker.counts = off.counts;
                    s.banker.countMode = off.countMode;
                } else {
                    s.banker.groups = off.groups;
                    s.banker.groupCounts = off.groupCounts;
                }
            } else {
                s.*member = {};
            }
        },
        filter.member);
}

// Whether the filter is the one the maker's kill count names so.
template <class S> bool FilterNamed(const Filter<S>& filter, std::string_view name)
{
    if (filter.testPerChoice)
        return filter.file.valid && filter.file.valid(std::string(name));
    return filter.name == name;
}

// Sets the filter in s as it is in from; a filter of a test per choice takes only the choice named.
template <class S> void CopyFilter(const Filter<S>& filter, S& s, const S& from, std::string_view name)
{
    std::visit(
        [&](const auto& member) {
            using M = std::decay_t<decltype(member)>;
            if constexpr (std::is_same_v<M, BankerPart>) {
                if (member == BankerPart::Digits) {
                    s.banker.digits = from.banker.digits;
                    s.banker.counts = from.banker.counts;
                    s.banker.countMode = from.banker.countMode;
                } else {
                    s.banker.groups = from.banker.groups;
                    s.banker.groupCounts = from.banker.groupCounts;
                }
            } else if constexpr (std::is_same_v<M, std::vector<std::string> S::*>) {
                if (filter.testPerChoice)
                    s.*member = {std::string(name)};
                else
                    s.*member = from.*member;
            } else {
                s.*member = from.*member;
            }
        },
        filter.member);
    if constexpr (requires { s.latestDraw; }) {
        if (filter.refill.kind == RefillKind::LatestDraw)
            s.latestDraw = from.latestDraw;
    }
}

// The tests of the filters that are on, in the table's order, appended to tests.
template <class S> void AddFilterTests(std::vector<CandidateTest>& tests, const FilterTable<S>& table, const S& s)
{
    for (const auto& filter : table) {
        if (filter.tests)
            filter.tests(s, tests);
    }
}

// The number forms of the filters' tests, for the makers that read numbers only.
template <class S> std::vector<MakerTest> NumberTests(const FilterTable<S>& table, const S& s)
{
    std::vector<CandidateTest> both;
    AddFilterTests(both, table, s);
    std::vector<MakerTest> tests;
    tests.reserve(both.size());
    for (auto& test : both)
        tests.push_back(std::move(test.number));
    return tests;
}

} // namespace qinglan::makers
