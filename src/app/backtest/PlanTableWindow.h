#pragma once

#include "betting/BettingPlan.h"
#include "shell/WindowChrome.h"

#include <QAbstractTableModel>
#include <optional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;

namespace qinglan::app {

struct AppServices;
class FileChooser;

// The steps of a plan table as the table shows them.
class PlanTableModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setTable(const betting::PlanTable* table);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const betting::PlanTable* m_table = nullptr;
};

// 倍投计划表: a plan laid out step by step without a back-test, from the bets of a period, the
// cost of a bet, the starting multiple, the prize of a hit, the plan and the number of steps; worked out
// again at every change, copied as text or exported as CSV.
class PlanTableWindow : public FramelessWindow
{
    Q_OBJECT

public:
    explicit PlanTableWindow(AppServices& services, QWidget* parent = nullptr);

    // The controls set from a request (its plan's kind, number, 限倍 and starting multiple).
    void setRequest(const betting::PlanTableRequest& request);
    // The request the controls describe, or why they describe none.
    Result<betting::PlanTableRequest> request() const;
    // The table shown; nothing while the controls hold an error.
    const std::optional<betting::PlanTable>& table() const { return m_table; }
    void setFileChooser(FileChooser* chooser) { m_chooser = chooser; }

private:
    void recompute();
    void copy();
    void exportCsv();
    void showValueHint();

    AppServices& m_services;
    QSpinBox* m_bets;
    QDoubleSpinBox* m_cost;
    QSpinBox* m_multiple;
    QDoubleSpinBox* m_prize;
    QComboBox* m_kind;
    QLabel* m_valueLabel;
    QLineEdit* m_value;
    QSpinBox* m_steps;
    QSpinBox* m_maxMultiple;
    QTableView* m_view;
    PlanTableModel* m_model;
    QLabel* m_total;
    QLabel* m_status;
    QPushButton* m_copy;
    QPushButton* m_export;
    std::optional<betting::PlanTable> m_table;
    FileChooser* m_chooser;
};

} // namespace qinglan::app
