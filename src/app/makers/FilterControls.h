#pragma once

// The controls of a maker window's filters, one per entry of the maker's filter table, each named
// by the entry's settings key. settings() reads them into the settings and applySettings() writes
// them back through the table, in the order they were added, so neither lists the filters again.
// The banker filters stay with the banker panel, which holds more than one member each.

#include "MakerPanels.h"
#include "MakerWidgets.h"
#include "makers/FilterTable.h"

#include <QPlainTextEdit>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace qinglan::app {

template <class S> class FilterControls
{
public:
    // Toggles: whole numbers (a whole-number member takes the smallest on), or texts.
    void add(std::string_view key, ToggleGroup* toggles) { m_controls.push_back({entry(key), toggles, {}, {}}); }
    // A box of text.
    void add(std::string_view key, QPlainTextEdit* box) { m_controls.push_back({entry(key), {}, box, {}}); }
    // A panel whose text is the filter's (the combination panels).
    void add(std::string_view key, ComboPanel* panel) { m_controls.push_back({entry(key), {}, {}, panel}); }

    void read(S& s) const
    {
        for (const auto& control : m_controls)
            std::visit([&](const auto& member) { read(control, member, s); }, control.filter->member);
    }

    void apply(const S& s) const
    {
        for (const auto& control : m_controls)
            std::visit([&](const auto& member) { apply(control, member, s); }, control.filter->member);
    }

private:
    struct Control
    {
        const makers::Filter<S>* filter;
        ToggleGroup* toggles;
        QPlainTextEdit* box;
        ComboPanel* panel;
    };

    static const makers::Filter<S>* entry(std::string_view key)
    {
        const auto& table = FiltersOf(S{}); // found by argument, in the maker's header
        const auto found =
            std::find_if(table.begin(), table.end(), [key](const auto& filter) { return filter.key == key; });
        Q_ASSERT_X(found != table.end(), "FilterControls", "no filter of the maker has this key");
        return &*found;
    }

    template <class M> static void read(const Control& c, const M& member, S& s)
    {
        if constexpr (std::is_same_v<M, std::set<int> S::*>) {
            s.*member = c.toggles->checkedNumbers();
        } else if constexpr (std::is_same_v<M, std::vector<std::string> S::*>) {
            s.*member = ToTexts(c.toggles->checkedValues());
        } else if constexpr (std::is_same_v<M, std::string S::*>) {
            s.*member = c.panel != nullptr ? c.panel->text() : BoxText(c.box);
        } else if constexpr (std::is_same_v<M, int S::*>) {
            const auto on = c.toggles->checkedNumbers();
            s.*member = on.empty() ? 0 : *on.begin(); // the smallest covers the larger ones
        }
    }

    template <class M> static void apply(const Control& c, const M& member, const S& s)
    {
        if constexpr (std::is_same_v<M, std::set<int> S::*>) {
            c.toggles->setCheckedValues(FromNumbers(s.*member));
        } else if constexpr (std::is_same_v<M, std::vector<std::string> S::*>) {
            c.toggles->setCheckedValues(FromTexts(s.*member));
        } else if constexpr (std::is_same_v<M, std::string S::*>) {
            if (c.panel != nullptr)
                c.panel->setText(s.*member);
            else
                SetBoxText(c.box, s.*member);
        } else if constexpr (std::is_same_v<M, int S::*>) {
            c.toggles->setCheckedValues(s.*member == 0 ? QStringList() : QStringList{QString::number(s.*member)});
        }
    }

    std::vector<Control> m_controls;
};

} // namespace qinglan::app
