#pragma once

#include "FilterTable.h"
#include "MakerModel.h"
#include "MakerPipeline.h"
#include "MakerTests.h"
#include "TwoStarMaker.h"
#include "model/Result.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan::makers {

// The five-star maker's controls as generation reads them.
struct FiveStarSettings
{
    // 万 千 百 十 个: in digit-selection mode a number is a candidate only when each of its digits is
    // on in its row (all digits on = every number).
    std::array<std::string, 5> rows{std::string(kAllDigits), std::string(kAllDigits), std::string(kAllDigits),
                                    std::string(kAllDigits), std::string(kAllDigits)};
    std::optional<std::string> typed; // the typed base when that mode is chosen
    BankerSettings banker;
    std::string combos; // 杀三码组合: three-digit combinations separated by blanks
    std::set<int> sums; // 0-45
    std::set<int> spans;
    std::string roadText, size, parity, edge; // the pattern boxes as typed
    std::string recent;                       // 杀最近开出号
    std::vector<std::string> fiveShapes;      // 上山 … 二三连 that are on
    std::vector<std::string> groupKinds;      // 豹子 … 组120 that are on
    int repeat = 0;                           // 1-4: the smallest repeat toggle on; 0 none
    std::string latestDraw;                   // the draw the repeat kill compares with
    std::string pairSums, pairDiffs;          // pair lists in display form, separated by blanks
    Refill refill; // "roadText", "size", "parity", "edge", "recent", "pairSums", "pairDiffs"
    bool operator==(const FiveStarSettings&) const = default;
};

// Each filter of the five-star maker once: the database conditions first, as generation applies
// them to data.db's rows, then the tests in memory in their order.
const FilterTable<FiveStarSettings>& FiltersOf(const FiveStarSettings&);

// Every row of the five-star database, kept compactly in the order the database returns them, so
// that a generation filters them in memory exactly as the database conditions would.
struct FiveStarTable
{
    static constexpr std::uint8_t kOtherKind = 7; // a group-kind text none of the seven names
    struct Row
    {
        std::int32_t number = 0;
        std::uint8_t shapes = 0; // bit i: flag of kFiveStarShapes[i] is not 0
        std::uint8_t kind = kOtherKind;
        std::uint16_t pairSums = 0; // index into pairSumLists
        std::uint16_t pairDiffs = 0;
    };
    std::vector<Row> rows;
    std::vector<std::string> pairSumLists; // each distinct stored text once
    std::vector<std::string> pairDiffLists;

    // Adds one database row; flags as the database holds them, lists in stored form.
    void add(int number, const std::array<long long, 8>& shapeFlags, std::string_view groupKind,
             std::string_view storedPairSums, std::string_view storedPairDiffs);
};

// The table computed from our own classification, as the database is built.
FiveStarTable ClassifiedFiveStarTable();

inline constexpr std::string_view kMessageFiveStarDbMissing = "五星数据库(data.db)无法读取。";
inline constexpr std::string_view kMessageCancelled = "做号已取消。";
inline constexpr std::string_view kMessageNoLatestDraw = "没有可用的最新开奖号码（五位数字），无法杀直落。";

// "开始做号" of the five-star window. In typed-base mode the table is not used (it may be null),
// and the base is the entries between blanks and line breaks (BetItems), each whole. In
// digit-selection mode a repeat kill needs a five-digit latestDraw, else generation stops with
// kMessageNoLatestDraw. A set cancel flag ends the work early with kMessageCancelled.
Result<MakerOutcome> MakeFiveStar(const FiveStarSettings& settings, const FiveStarTable* table,
                                  const std::atomic<bool>* cancel = nullptr);

// The pair-list items of a box in stored form: split at single blanks, empty items skipped, each
// "," turned into "][".
std::vector<std::string> StoredPairListItems(std::string_view box);

// "加载": the stored lists the database returned, in display form, each whole list once, joined by
// blanks.
std::string PairListBox(const std::vector<std::string>& storedLists);

// The newest draw with a numeric result, passing over periods without one ("——").
std::optional<std::string> NewestDrawNumber(const std::vector<std::string>& drawNumbersNewestFirst);

// "提取": the pattern of each numeric draw (newest first), appended unless it already occurs in the
// text collected so far, joined by blanks.
std::string RecentPatterns(PatternKind kind, const std::vector<std::string>& drawNumbersNewestFirst);


// One row of the pair history: serial, draw number, the pair list, and the periods since the same
// list last occurred ("" for the oldest row and for a draw without a list).
struct PairHistoryRow
{
    std::string serial, number, list, omission;
    bool operator==(const PairHistoryRow&) const = default;
};
enum class PairListKind
{
    Sums = 1,
    Differences = 2
};
std::vector<PairHistoryRow> PairHistory(PairListKind kind, const std::vector<std::string>& periodsNewestFirst,
                                        const std::vector<std::string>& numbersNewestFirst);

} // namespace qinglan::makers
