#pragma once

#include "FilterControls.h"
#include "MakerPanels.h"
#include "makers/GroupSelectMaker.h"
#include "shell/AppServices.h"
#include "shell/WindowChrome.h"

#include <array>

class QComboBox;
class QTableWidget;

namespace qinglan::app {

// The group-select maker: unordered three-digit numbers of the kinds 组三 and 组六, and a grid of
// the recent draws' group numbers and digit omissions at three chosen positions.
class GroupSelectMakerWindow : public FramelessWindow
{
    Q_OBJECT

public:
    explicit GroupSelectMakerWindow(AppServices& services, QWidget* parent = nullptr);

    makers::GroupSelectSettings settings() const;
    void applySettings(const makers::GroupSelectSettings& settings);
    ResultPanel* resultPanel() const { return m_result; }
    QTableWidget* grid() const { return m_grid; }

    // "刷新": fills the statistics grid from the draw history.
    void refreshGrid();

private:
    QWidget* buildStatistics();
    void setUpGrid();
    void generate();
    void complement();
    void notify(const makers::GroupSelectNotice& notice);

    AppServices& m_services;
    ToggleGroup* m_positions;
    ToggleGroup* m_kinds;
    ToggleGroup* m_digits;
    BankerPanels* m_banker;
    ToggleGroup* m_sums;
    ToggleGroup* m_spans;
    ComboPanel* m_combos;
    QComboBox* m_periods;
    QComboBox* m_window;
    QComboBox* m_source;
    QTableWidget* m_grid;
    ResultPanel* m_result;
    FilterControls<makers::GroupSelectSettings> m_filters; // the controls of the maker's filter table
};

} // namespace qinglan::app
