// Every filter of a maker's table has a control in the maker's window: a settings file that turns
// the one filter on, applied to the window, is read back from it with the filter as it was. A
// filter added to the table but left out of the window's settings() or applySettings() fails here.

#include "AppFixture.h"
#include "makers/TwoStarMakerWindow.h"
#include "makers/ThreeStarMakerWindow.h"
#include "makers/FourStarMakerWindow.h"
#include "makers/FiveStarMakerWindow.h"
#include "makers/GroupSelectMakerWindow.h"
#include "makers/MakerSettingsJson.h"

#include <functional>
#include <variant>

using namespace qinglan;
using namespace qinglan::app;
using namespace qinglan::makers;

namespace {

// Whether the filter's member, or banker part, is the same in both settings.
template <class S> bool SameFilter(const Filter<S>& filter, const S& a, const S& b)
{
    return std::visit(
        [&](const auto& member) {
            using M = std::decay_t<decltype(member)>;
            if constexpr (std::is_same_v<M, BankerPart>) {
                if (member == BankerPart::Digits)
                    return a.banker.digits == b.banker.digits && a.banker.counts == b.banker.counts &&
                           a.banker.countMode == b.banker.countMode;
                return a.banker.groups == b.banker.groups && a.banker.groupCounts == b.banker.groupCounts;
            } else {
                return a.*member == b.*member;
            }
        },
        filter.member);
}

template <class Window, class S> void EveryFilterHasAControl()
{
    AppFixture app;
    Window window(*app.services);
    for (const auto& filter : FiltersOf(S{})) {
        std::string json = "{\"" + std::string(filter.key) + "\": " + std::string(filter.example);
        if (const auto* part = std::get_if<BankerPart>(&filter.member))
            json += *part == BankerPart::Digits ? R"(, "bankerCounts": [0])" : R"(, "groupCounts": [1])";
        const auto loaded = SettingsFromJson<S>(json + "}");
        QVERIFY2(loaded.ok(), filter.key.data());
        window.applySettings(*loaded);
        const S read = window.settings();
        QVERIFY2(FilterIsOn(filter, read), filter.key.data());
        QVERIFY2(SameFilter(filter, read, *loaded), filter.key.data());
    }
}

using Check = std::function<void()>;

} // namespace

Q_DECLARE_METATYPE(Check)

class TestMakerWindowFilters : public QObject
{
    Q_OBJECT

private slots:
    void everyFilterHasAControl_data()
    {
        QTest::addColumn<Check>("check");
        QTest::newRow("2x") << Check(&EveryFilterHasAControl<TwoStarMakerWindow, TwoStarSettings>);
        QTest::newRow("3x") << Check(&EveryFilterHasAControl<ThreeStarMakerWindow, ThreeStarSettings>);
        QTest::newRow("4x") << Check(&EveryFilterHasAControl<FourStarMakerWindow, FourStarSettings>);
        QTest::newRow("5x") << Check(&EveryFilterHasAControl<FiveStarMakerWindow, FiveStarSettings>);
        QTest::newRow("zx") << Check(&EveryFilterHasAControl<GroupSelectMakerWindow, GroupSelectSettings>);
    }
    void everyFilterHasAControl()
    {
        QFETCH(Check, check);
        check();
    }
};

QTEST_MAIN(TestMakerWindowFilters)
#include "TestMakerWindowFilters.moc"
