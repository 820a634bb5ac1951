/*
 * Computes the five-star attributes: the shape tests, the group kind, and the conversion between
 * the two pair-list forms. Rising and falling compare neighbouring digits in place. The run shapes
 * and the group kind look only at which digit values occur and how often, so digit order does not
 * matter to them.
 */
#include "FiveStarAttributes.h"

#include "DrawNumber.h"
#include "text/TextUtil.h"

#include <algorithm>

namespace qinglan {
namespace {

// Lengths of the maximal runs of consecutive values among the distinct digits.
struct RunLengths
{
    int longest = 0;
    bool hasRun2 = false;
    bool hasRun3 = false;
};

RunLengths Runs(std::string_view number)
{
    std::array<bool, 10> present{};
    for (char c : number)
        present[static_cast<std::size_t>(c - '0')] = true;
    RunLengths runs;
    int length = 0;
    // Runs one step past the last value so that a run ending at 9 is still closed and counted.
    for (std::size_t value = 0; value <= present.size(); ++value) {
        if (value < present.size() && present[value]) {
            ++length;
            continue;
        }
        runs.longest = std::max(runs.longest, length);
        runs.hasRun2 = runs.hasRun2 || length == 2;
        runs.hasRun3 = runs.hasRun3 || length == 3;
        length = 0;
    }
    return runs;
}

template <class Compare>
bool Monotonic(std::string_view number, Compare strictlyBefore)
{
    for (std::size_t i = 1; i < number.size(); ++i) {
        if (!strictlyBefore(number[i - 1], number[i]))
            return false;
    }
    return true;
}

} // namespace

bool HasFiveStarShape(FiveStarShape shape, std::string_view number)
{
    if (!IsDrawNumber(number))
        return false;
    if (shape == FiveStarShape::Rising)
        return Monotonic(number, [](char a, char b) { return a < b; });
    if (shape == FiveStarShape::Falling)
        return Monotonic(number, [](char a, char b) { return a > b; });
    // Rising and Falling are decided above by order alone; the remaining shapes need only the
    // runs.
    const RunLengths runs = Runs(number);
    switch (shape) {
    case FiveStarShape::NoRun: return runs.longest == 1;
    case FiveStarShape::Run2: return runs.longest == 2;
    // Example 12356: runs 123 and 56 give longest 3 together with a run of two, so Run2And3 holds
    // and Run3 does not.
    case FiveStarShape::Run3: return runs.longest == 3 && !runs.hasRun2;
    case FiveStarShape::Run4: return runs.longest == 4;
    case FiveStarShape::Run5: return runs.longest == 5;
    case FiveStarShape::Run2And3: return runs.hasRun3 && runs.hasRun2;
    default: return false;
    }
}

std::string_view FiveStarGroupKind(std::string_view number)
{
    if (!IsDrawNumber(number))
        return {};
    std::array<int, 10> counts{};
    for (char c : number)
        ++counts[static_cast<std::size_t>(c - '0')];
    int largest = 0;
    int pairs = 0;
    for (int n : counts) {
        largest = std::max(largest, n);
        pairs += n == 2 ? 1 : 0;
    }
    // Example 11223: counts 2, 2, 1 give largest 2 and two pairs, so 组30. Likewise 11122 gives
    // largest 3 with one pair, so 组10.
    switch (largest) {
    case 5: return "豹子";
    case 4: return "组5";
    case 3: return pairs == 1 ? "组10" : "组20";
    case 2: return pairs == 2 ? "组30" : "组60";
    default: return "组120";
    }
}

std::string ToStoredListForm(std::string_view displayList)
{
    // Example "3,4,5" becomes "3][4][5"; ToDisplayListForm turns it back.
    return ReplaceAll(displayList, ",", "][");
}

std::string ToDisplayListForm(std::string_view storedList)
{
    return ReplaceAll(storedList, "][", ",");
}

} // namespace qinglan
