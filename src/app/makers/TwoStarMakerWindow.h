/*
 * Declares the two-star maker window, a frameless window whose state can be read out and put back
 * as one makers::TwoStarSettings value through settings() and applySettings(). Its results sit in
 * a ResultPanel, which resultPanel() returns as the stored pointer.
 */
#pragma once

#include "FilterControls.h"
#include "MakerPanels.h"
#include "RefillRecorder.h"
#include "makers/TwoStarMaker.h"
#include "shell/AppServices.h"
#include "shell/WindowChrome.h"

class QComboBox;
class QTableWidget;

namespace qinglan::app {

// The two-star maker: numbers for 十 and 个.
class TwoStarMakerWindow : public FramelessWindow
{
    Q_OBJECT

public:
    explicit TwoStarMakerWindow(AppServices& services, QWidget* parent = nullptr);

    makers::TwoStarSettings settings() const;
    void applySettings(const makers::TwoStarSettings& settings);
    ResultPanel* resultPanel() const { return m_result; }

private:
    void generate();
    void collectRecent();
    void fillGrid();
    void positionClicked();
    void addJunkCompound();

    // Held by reference, so the AppServices object must outlive the window.
    AppServices& m_services;
    BaseNumberPanel* m_base;
    BankerPanels* m_banker;
    ValueKillGroups m_kills;
    QPlainTextEdit* m_recent;
    QComboBox* m_periods;
    ToggleGroup* m_positions;
    QComboBox* m_gridPeriods;
    QTableWidget* m_grid;
    QPlainTextEdit* m_compound;
    ToggleGroup* m_junkTens;
    ToggleGroup* m_junkOnes;
    ResultPanel* m_result;
    RefillRecorder* m_refill;
    FilterControls<makers::TwoStarSettings> m_filters; // the controls of the maker's filter table
};

} // namespace qinglan::app
