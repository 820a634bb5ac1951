// Every maker's filter table against everything that reads it: the maker's kill counts, the
// settings file, and the back-test's clearing, copying, refilling and tally. A filter left out of
// any of them fails here instead of giving a wrong figure in silence.

#include "TestSupport.h"
#include "backtest/Backtest.h"
#include "backtest/MakerAdapters.h"
#include "makers/FiveStarMaker.h"
#include "makers/FourStarMaker.h"
#include "makers/GroupSelectMaker.h"
#include "makers/MakerSettingsJson.h"
#include "makers/ThreeStarMaker.h"
#include "makers/TwoStarMaker.h"

#include <algorithm>
#include <set>
#include <variant>

using namespace qinglan;
using namespace qinglan::makers;
using namespace qinglan::backtest;

namespace {

const FiveStarTable& Table()
{
    // Built once on first use and shared by five-star generation, five-star refill and the
    // back-test.
    static const auto table = ClassifiedFiveStarTable();
    return table;
}

const std::vector<std::int32_t>& RowOf()
{
    // Calls Table() first, so the table always exists before its row index is built from it.
    static const auto rowOf = detail::RowsByNumber(Table());
    return rowOf;
}

// What the test needs of each maker besides its table.
template <class S> struct Maker;
// Each specialisation routes the generic checks below to one maker's own JSON load and save,
// generator and refill, plus its back-test kind.
template <> struct Maker<TwoStarSettings>
{
    static constexpr MakerKind kind = MakerKind::TwoStar;
    static Result<TwoStarSettings> load(std::string_view t) { return TwoStarSettingsFromJson(t); }
    static std::string save(const TwoStarSettings& s) { return TwoStarSettingsToJson(s); }
    static Result<MakerOutcome> make(const TwoStarSettings& s) { return MakeTwoStar(s); }
    static void refill(TwoStarSettings& s, const detail::HistoryBehind& b) { detail::ApplyRefill(s, b); }
};
template <> struct Maker<ThreeStarSettings>
{
    static constexpr MakerKind kind = MakerKind::ThreeStar;
    static Result<ThreeStarSettings> load(std::string_view t) { return ThreeStarSettingsFromJson(t); }
    static std::string save(const ThreeStarSettings& s) { return ThreeStarSettingsToJson(s); }
    static Result<MakerOutcome> make(const ThreeStarSettings& s) { return MakeThreeStar(s); }
    static void refill(ThreeStarSettings& s, const detail::HistoryBehind& b) { detail::ApplyRefill(s, b); }
};
template <> struct Maker<FourStarSettings>
{
    static constexpr MakerKind kind = MakerKind::FourStar;
    static Result<FourStarSettings> load(std::string_view t) { return FourStarSettingsFromJson(t); }
    static std::string save(const FourStarSettings& s) { return FourStarSettingsToJson(s); }
    static Result<MakerOutcome> make(const FourStarSettings& s) { return MakeFourStar(s); }
    static void refill(FourStarSettings& s, const detail::HistoryBehind& b) { detail::ApplyRefill(s, b); }
};
template <> struct Maker<FiveStarSettings>
{
    static constexpr MakerKind kind = MakerKind::FiveStar;
    static Result<FiveStarSettings> load(std::string_view t) { return FiveStarSettingsFromJson(t); }
    static std::string save(const FiveStarSettings& s) { return FiveStarSettingsToJson(s); }
    // The five-star maker needs the classified table passed in.
    static Result<MakerOutcome> make(const FiveStarSettings& s) { return MakeFiveStar(s, &Table()); }
    static void refill(FiveStarSettings& s, const detail::HistoryBehind& b)
    {
        detail::ApplyRefill(s, b, &Table(), RowOf());
    }
};
template <> struct Maker<GroupSelectSettings>
{
    static constexpr MakerKind kind = MakerKind::GroupSelect;
    static Result<GroupSelectSettings> load(std::string_view t) { return GroupSelectSettingsFromJson(t); }
    static std::string save(const GroupSelectSettings& s) { return GroupSelectSettingsToJson(s); }
    static Result<MakerOutcome> make(const GroupSelectSettings& s)
    {
        // A group-select run yields either a notice or an outcome. A notice becomes an Error so a
        // failure is reported like any other maker's; with no notice the outcome is taken as
        // present.
        auto run = MakeGroupSelect(s);
        if (run.notice)
            return Error{run.notice->text};
        return std::move(*run.outcome);
    }
    // Group select has nothing to refill, and the refill check skips this settings type
    // altogether.
    static void refill(GroupSelectSettings&, const detail::HistoryBehind&) {}
};

// The keys an entry's example needs beside its own: the banker filters stop generation without a count.
template <class S> std::string Companions(const Filter<S>& filter)
{
    if (const auto* part = std::get_if<BankerPart>(&filter.member))
        return *part == BankerPart::Digits ? R"("bankerCounts": [0])" : R"("groupCounts": [1])";
    // A filter refilled from the latest draw needs a latest draw in the file to act on.
    if (filter.refill.kind == RefillKind::LatestDraw)
        return R"("latestDraw": "12345")";
    return {};
}

template <class S> std::string JsonOf(const std::vector<const Filter<S>*>& filters)
{
    // Builds one JSON object from each filter's key and example value plus its companions. A comma
    // is added once the text holds more than the opening brace.
    std::string json = "{";
    for (const auto* filter : filters) {
        if (json.size() > 1)
            json += ", ";
        json += "\"" + std::string(filter->key) + "\": " + std::string(filter->example);
        if (const auto companions = Companions(*filter); !companions.empty())
            json += ", " + companions;
    }
    return json + "}";
}

// The settings with the one filter on, as a file holding its example loads.
template <class S> S WithOne(const Filter<S>& filter)
{
    const auto loaded = Maker<S>::load(JsonOf<S>({&filter}));
    if (!loaded.ok())
        qFatal("%s: %s", filter.key.data(), loaded.error().message.c_str());
    return *loaded;
}

// The settings with every filter of the table on.
template <class S> S AllOn()
{
    std::vector<const Filter<S>*> all;
    // The table is read from a default instance; filters are turned on through the JSON instead.
    for (const auto& filter : FiltersOf(S{}))
        all.push_back(&filter);
    const auto loaded = Maker<S>::load(JsonOf(all));
    if (!loaded.ok())
        qFatal("%s", loaded.error().message.c_str());
    return *loaded;
}

std::vector<std::string> KillNames(const MakerOutcome& outcome)
{
    std::vector<std::string> names;
    for (const auto& kill : outcome.kills)
        names.push_back(kill.name);
    return names;
}

// Returns the first table entry matching the kill name, or nullptr when none does.
template <class S> const Filter<S>* EntryNamed(std::string_view name)
{
    for (const auto& filter : FiltersOf(S{})) {
        if (FilterNamed(filter, name))
            return &filter;
    }
    return nullptr;
}

template <class S> void EveryKillHasAnEntry()
{
    // Every filter must come out on after loading all the examples together, or the kill checks
    // below would prove nothing.
    const S all = AllOn<S>();
    for (const auto& filter : FiltersOf(all))
        QVERIFY2(FilterIsOn(filter, all), filter.key.data());
    const auto outcome = Maker<S>::make(all);
    QVERIFY2(outcome.ok(), outcome.ok() ? "" : outcome.error().message.c_str());
    const auto names = KillNames(*outcome);
    // Each entry's filter is counted, in the table's order.
    std::size_t at = 0;
    for (const auto& name : names) {
        const auto* entry = EntryNamed<S>(name);
        QVERIFY2(entry != nullptr, name.c_str());
        const auto& table = FiltersOf(all);
        // The index comes from pointer arithmetic, which assumes FiltersOf returns the same table
        // for the settings instance here and for the default one EntryNamed reads.
        const auto index = static_cast<std::size_t>(entry - table.data());
        // Indices may repeat but never go back, so kills follow table order while two kills may
        // share one entry.
        QVERIFY2(index >= at, name.c_str());
        at = index;
    }
    // The reverse direction: every table entry must show up among the kills, so no filter is
    // switched on yet left uncounted.
    for (const auto& filter : FiltersOf(all)) {
        const bool counted = std::any_of(names.begin(), names.end(),
                                         [&filter](const std::string& name) { return FilterNamed(filter, name); });
        QVERIFY2(counted, filter.key.data());
    }
}

template <class S> void EveryEntryRoundTrips()
{
    for (const auto& filter : FiltersOf(S{})) {
        const S one = WithOne(filter);
        QVERIFY2(FilterIsOn(filter, one), filter.key.data());
        const std::string saved = Maker<S>::save(one);
        // The saved text must contain the filter's quoted key, its settings must load back equal,
        // and a second save must produce identical text.
        QVERIFY2(saved.find("\"" + std::string(filter.key) + "\"") != std::string::npos, filter.key.data());
        const auto again = Maker<S>::load(saved);
        QVERIFY2(again.ok(), filter.key.data());
        QVERIFY2(*again == one, filter.key.data());
        QCOMPARE(q(Maker<S>::save(*again)), q(saved));
        // Only settings types with a refill map take this branch. For a box-refilled filter, an
        // entry with count 3 and no positions must also survive a save and load.
        if constexpr (requires { one.refill; }) {
            if (filter.refill.kind != RefillKind::Box)
                continue;
            S refilled = one;
            refilled.refill[std::string(filter.key)] = {3, ""};
            const auto back = Maker<S>::load(Maker<S>::save(refilled));
            QVERIFY2(back.ok(), filter.key.data());
            QVERIFY2(*back == refilled, filter.key.data());
        }
    }
}

template <class S> void EveryEntryIsClearedAndCopied()
{
    const S all = AllOn<S>();
    S cleared = all;
    // Once cleared, no filter reads as on and the maker counts no kills. CopyFilter then moves a
    // single named filter from the all-on settings, and that one kill alone must appear.
    detail::ClearFilters(cleared);
    for (const auto& filter : FiltersOf(all))
        QVERIFY2(!FilterIsOn(filter, cleared), filter.key.data());
    const auto bare = Maker<S>::make(cleared);
    QVERIFY(bare.ok());
    QCOMPARE(bare->kills.size(), std::size_t(0));

    const auto every = Maker<S>::make(all);
    QVERIFY(every.ok());
    for (const auto& name : KillNames(*every)) {
        S only = cleared;
        detail::CopyFilter(only, all, name);
        const auto outcome = Maker<S>::make(only);
        QVERIFY2(outcome.ok(), name.c_str());
        QVERIFY2(KillNames(*outcome) == std::vector<std::string>{name}, name.c_str());
    }
}

template <class S> void EveryRefilledBoxIsRefilled()
{
    if constexpr (!std::is_same_v<S, GroupSelectSettings>) {
        // Five history draws give the refill something to read at offset 0.
        const std::vector<std::string> numbers = {"12345", "67890", "24680", "13579", "11223"};
        for (const auto& filter : FiltersOf(S{})) {
            if (filter.refill.kind == RefillKind::None)
                continue;
            S s;
            // A box filter gets a refill entry of 3, with positions "2345" when the filter refills
            // four digits. Other refill kinds load their example, so a latest draw is present.
            if (filter.refill.kind == RefillKind::Box) {
                s.refill[std::string(filter.key)] = {3, filter.refill.positions == RefillPositions::FourDigits ? "2345" : ""};
            } else {
                s = WithOne(filter);
            }
            const auto names = detail::RefilledFilters(s);
            QVERIFY2(std::find(names.begin(), names.end(), filter.name) != names.end(), filter.key.data());
            S filled = s;
            detail::FillRefilledBoxes(filled);
            S refilled = s;
            Maker<S>::refill(refilled, detail::HistoryBehind{&numbers, 0});
            // Both FillRefilledBoxes and the maker's own refill from history must leave the filter
            // switched on, so its kill is counted.
            for (const S* after : {&filled, &refilled}) {
                const auto outcome = Maker<S>::make(*after);
                QVERIFY2(outcome.ok(), filter.key.data());
                const auto kills = KillNames(*outcome);
                QVERIFY2(std::find(kills.begin(), kills.end(), filter.name) != kills.end(), filter.key.data());
            }
        }
    }
}

// The back-test tallies every filter that was on, by both ways, and clears each for the others.
template <class S> void EveryEntryIsCountedByTheBacktest()
{
    const S all = AllOn<S>();
    const auto every = Maker<S>::make(all);
    QVERIFY(every.ok());
    std::set<std::string> expected;
    for (const auto& name : KillNames(*every))
        expected.insert(name);

    BacktestRequest request = DefaultRequest(Maker<S>::kind);
    request.settingsJson = Maker<S>::save(all);
    request.periods = 4;
    // Refill is off so the back-test runs on the settings as saved, with every filter on.
    request.refill = false;
    std::vector<HistoryDraw> history;
    for (const char* number : {"98765", "12345", "55555", "01234", "24680", "13579"})
        history.push_back({std::to_string(250101001 + history.size()), number});
    // Each method must tally exactly the set of kill names the maker produced from the same
    // settings, with none missing and none extra.
    for (const auto method : {BacktestMethod::Shared, BacktestMethod::PerPeriod}) {
        const auto report = RunBacktest(request, history, &Table(), {}, method);
        QVERIFY2(report.ok(), report.ok() ? "" : report.error().message.c_str());
        std::set<std::string> tallied;
        for (const auto& tally : report->filters)
            tallied.insert(tally.name);
        QVERIFY(tallied == expected);
    }
}

using Check = void (*)();
struct MakerChecks
{
    // One function pointer per check lets a single data row carry all five instantiations for one
    // maker.
    Check kills, roundTrip, cleared, refilled, counted;
};
template <class S> MakerChecks ChecksOf()
{
    return {&EveryKillHasAnEntry<S>, &EveryEntryRoundTrips<S>, &EveryEntryIsClearedAndCopied<S>,
            &EveryRefilledBoxIsRefilled<S>, &EveryEntryIsCountedByTheBacktest<S>};
}

} // namespace

// Registers MakerChecks with the meta-type system so a QTest data column can hold it.
Q_DECLARE_METATYPE(MakerChecks)

class TestFilterTables : public QObject
{
    Q_OBJECT

private:
    // Kept private rather than a slot so QTest does not run it as a test. Each _data slot calls it
    // to get the same five maker rows.
    static void makers()
    {
        QTest::addColumn<MakerChecks>("checks");
        QTest::newRow("2x") << ChecksOf<TwoStarSettings>();
        QTest::newRow("3x") << ChecksOf<ThreeStarSettings>();
        QTest::newRow("4x") << ChecksOf<FourStarSettings>();
        QTest::newRow("5x") << ChecksOf<FiveStarSettings>();
        QTest::newRow("zx") << ChecksOf<GroupSelectSettings>();
    }

private slots:
    void everyKillHasAnEntry_data() { makers(); }
    void everyKillHasAnEntry()
    {
        // Runs the chosen maker's check as a data row, so a failure is reported under that maker's
        // row name.
        QFETCH(MakerChecks, checks);
        checks.kills();
    }

    void everyEntryRoundTripsThroughTheSettingsFile_data() { makers(); }
    void everyEntryRoundTripsThroughTheSettingsFile()
    {
        QFETCH(MakerChecks, checks);
        checks.roundTrip();
    }

    void backtestClearsAndCopiesEveryEntry_data() { makers(); }
    void backtestClearsAndCopiesEveryEntry()
    {
        QFETCH(MakerChecks, checks);
        checks.cleared();
    }

    void backtestRefillsEveryExtractedBox_data() { makers(); }
    void backtestRefillsEveryExtractedBox()
    {
        QFETCH(MakerChecks, checks);
        checks.refilled();
    }

    void backtestTalliesEveryEntry_data() { makers(); }
    void backtestTalliesEveryEntry()
    {
        QFETCH(MakerChecks, checks);
        checks.counted();
    }
};

// Runs without a QApplication. The .moc include is needed because the Q_OBJECT class is declared
// in this file.
QTEST_APPLESS_MAIN(TestFilterTables)
#include "TestFilterTables.moc"
