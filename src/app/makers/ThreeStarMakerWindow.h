/*
 * Declares the three-star maker window. Callers get its result panel and can read or apply its
 * whole state as a ThreeStarSettings. Members are initialised in the order listed here, which the
 * constructor's initialiser list follows. m_result starts null and is set in the constructor body
 * once the settings hooks exist.
 */
#pragma once

#include "FilterControls.h"
#include "MakerPanels.h"
#include "RefillRecorder.h"
#include "makers/ThreeStarMaker.h"
#include "shell/AppServices.h"
#include "shell/WindowChrome.h"

#include <array>

class QLineEdit;

namespace qinglan::app {

// The three-star maker: numbers for 百, 十 and 个.
class ThreeStarMakerWindow : public FramelessWindow
{
    Q_OBJECT

public:
    explicit ThreeStarMakerWindow(AppServices& services, QWidget* parent = nullptr);

    makers::ThreeStarSettings settings() const;
    void applySettings(const makers::ThreeStarSettings& settings);
    ResultPanel* resultPanel() const { return m_result; }

private:
    void generate();
    void collectRecent();
    void brokenDigitClicked(int row, int digit, bool checked);
    void addBrokenGroup();

    AppServices& m_services;
    BaseNumberPanel* m_base;
    BankerPanels* m_banker;
    ComboPanel* m_combos;
    ValueKillGroups m_kills;
    ToggleGroup* m_shapes;
    std::array<ToggleGroup*, 3> m_brokenRows;
    QPlainTextEdit* m_broken;
    QPlainTextEdit* m_compound;
    QPlainTextEdit* m_recent;
    QLineEdit* m_periods;
    ToggleGroup* m_positions;
    ResultPanel* m_result;
    RefillRecorder* m_refill;
    FilterControls<makers::ThreeStarSettings> m_filters; // the controls of the maker's filter table
};

} // namespace qinglan::app
