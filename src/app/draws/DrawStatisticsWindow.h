#pragma once

#include "shell/WindowChrome.h"

#include <QList>

class QBarSet;
class QChartView;
class QComboBox;
class QTableView;

namespace qinglan::app {

struct AppServices;
class StatisticsTableModel;
class ToggleButton;

// The draw statistics window: the newest draws with the shape and classes of the picked
// positions, each digit's omission per row, and a chart of the current and largest omissions.
class DrawStatisticsWindow : public FramelessWindow
{
    Q_OBJECT

public:
    explicit DrawStatisticsWindow(AppServices& services, QWidget* parent = nullptr);

    const StatisticsTableModel& table() const { return *m_model; }
    // The chart's two series of ten bars: current omission, largest omission.
    QBarSet* currentBars() const { return m_current; }
    QBarSet* largestBars() const { return m_largest; }

    void refresh();

private:
    QWidget* buildChart();

    AppServices& m_services;
    QList<ToggleButton*> m_positions;
    QComboBox* m_periods;
    QComboBox* m_window;
    QComboBox* m_source;
    StatisticsTableModel* m_model;
    QTableView* m_grid;
    QChartView* m_chart = nullptr;
    QBarSet* m_current = nullptr;
    QBarSet* m_largest = nullptr;
};

} // namespace qinglan::app
