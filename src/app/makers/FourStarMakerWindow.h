#pragma once

#include "FilterControls.h"
#include "MakerPanels.h"
#include "RefillRecorder.h"
#include "makers/FourStarMaker.h"
#include "shell/AppServices.h"
#include "shell/WindowChrome.h"

#include <array>

class QComboBox;
class QLineEdit;

namespace qinglan::app {

// The four-star maker: numbers for 千, 百, 十 and 个.
class FourStarMakerWindow : public FramelessWindow
{
    Q_OBJECT

public:
    explicit FourStarMakerWindow(AppServices& services, QWidget* parent = nullptr);

    makers::FourStarSettings settings() const;
    void applySettings(const makers::FourStarSettings& settings);
    ResultPanel* resultPanel() const { return m_result; }

private:
    void generate();
    // The draws a period box asks for with their count, or nothing (after the message for a text
    // that is no number).
    std::optional<std::pair<int, std::vector<std::string>>> recentDrawNumbers(QLineEdit* periods);
    void extractRoads();
    void extractRecent();
    makers::FourDigits fourDigits() const;
    // How an extraction with the 前四/后四 choice read the draws.
    makers::RefillEntry refillEntry(int periods) const;

    AppServices& m_services;
    BaseNumberPanel* m_base;
    BankerPanels* m_banker;
    ComboPanel* m_combos;
    ToggleGroup* m_sums;
    ToggleGroup* m_spans;
    ToggleGroup* m_size;
    ToggleGroup* m_parity;
    ToggleGroup* m_edge;
    QPlainTextEdit* m_roads;
    QLineEdit* m_roadPeriods;
    QComboBox* m_fourDigits;
    QPlainTextEdit* m_recent;
    QLineEdit* m_periods;
    ResultPanel* m_result;
    RefillRecorder* m_refill;
    FilterControls<makers::FourStarSettings> m_filters; // the controls of the maker's filter table
};

} // namespace qinglan::app
