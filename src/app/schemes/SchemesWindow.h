#pragma once

#include "schemes/SchemePlanList.h"
#include "schemes/SchemeRules.h"
#include "schemes/SchemeTally.h"
#include "shell/AppServices.h"
#include "shell/BackgroundJob.h"
#include "shell/StatusLine.h"
#include "shell/WindowChrome.h"

#include <array>
#include <memory>
#include <set>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace qinglan::app {

class ToggleButton;

// "配置计划": custom schemes of up to eight plans of the second plan server with a tolerance.
// Plans are browsed by play and position group, chosen by name or by rank, saved, reopened,
// changed and deleted; "测试" fetches the chosen plans' current proposals and shows the numbers
// they agree on.
class SchemesWindow : public FramelessWindow
{
    Q_OBJECT

public:
    explicit SchemesWindow(AppServices& services, QWidget* parent = nullptr);

    void loadPlanList();
    void loadSavedList();
    void saveScheme();
    void saveChanges();
    void runTest();
    // Opens the saved scheme of a row of the saved list: ticks its plans, sets its tolerance and
    // name, and runs the test.
    void openScheme(int savedRow);
    void deleteSelectedScheme();
    void copyResult();

    // True while the plan list or a test is on its way.
    bool isBusy() const { return m_listPending || m_testPending; }

private:
    QWidget* buildPlanArea();
    QWidget* buildSchemeArea();
    QWidget* buildResultArea();

    void fillPositions();
    void showPlanList(const std::vector<SchemePlanCategory>& categories);
    // The plan list top to bottom as the rules read it; items[i] is the row of rows[i].
    std::vector<SchemeListRow> readPlanRows(std::vector<QTreeWidgetItem*>* items = nullptr) const;
    void applyTickRule(QTreeWidgetItem* item, int column);
    void clearTicks(bool byName, bool byRank);
    std::set<int> selectedTolerances() const;
    void afterSave();
    void showTally(const Result<SchemeTally>& outcome);
    void updateCount();

    void showNotice(const SchemeNotice& notice);
    void reportStoreError(const QString& text);
    void setStatus(const QString& text);
    ConfigDb* store();

    AppServices& m_services;
    QComboBox* m_play = nullptr;
    QComboBox* m_positions = nullptr;
    QTreeWidget* m_plans = nullptr;
    std::array<ToggleButton*, kMaxTolerance + 1> m_tolerances{};
    QLineEdit* m_name = nullptr;
    QTableWidget* m_saved = nullptr;
    QPlainTextEdit* m_result = nullptr;
    QLabel* m_count = nullptr;
    StatusLine* m_status = nullptr;

    // Only the newest request of each kind is shown; an older reply that arrives late is dropped.
    int m_listGeneration = 0;
    bool m_listPending = false;
    bool m_testPending = false;
    bool m_ticking = false;
    // A test: its request on the network, then the tally off the window's thread.
    BackgroundJob<std::shared_ptr<const Result<SchemeTally>>> m_test{this};
};

} // namespace qinglan::app
