/*
 * Declares the three-star maker window, a frameless window whose panels hold the kill conditions.
 * settings() reads them into a ThreeStarSettings, applySettings() writes one back to the panels,
 * and resultPanel() hands callers the panel that shows the generated numbers.
 */
#pragma once

#include "MakerPanels.h"
#include "makers/ThreeStarMaker.h"
#include "shell/AppServices.h"
#include "shell/WindowChrome.h"

#include <array>

// A forward declaration is enough here because the class only holds a QLineEdit pointer.
class QLineEdit;

namespace qinglan::app {

// The three-star maker: numbers for 百, 十 and 个.
class Frm3Xing : public FramelessWindow
{
    Q_OBJECT

public:
    explicit Frm3Xing(AppServices& services, QWidget* parent = nullptr);

    makers::ThreeStarSettings settings() const;
    void applySettings(const makers::ThreeStarSettings& settings);
    ResultPanel* resultPanel() const { return m_result; }

private:
    void generate();
    void collectRecent();
    void comboDigitClicked(int row, int digit, bool checked);
    void brokenDigitClicked(int row, int digit, bool checked);
    void addCombo();
    void addBrokenGroup();
    void message(const std::string& text);

    AppServices& m_services;
    BaseNumberPanel* m_base;
    BankerPanels* m_banker;
    QPlainTextEdit* m_combos;
    std::array<ToggleGroup*, 2> m_comboRows;
    ValueKillGroups m_kills;
    ToggleGroup* m_shapes;
    std::array<ToggleGroup*, 3> m_brokenRows;
    QPlainTextEdit* m_broken;
    QPlainTextEdit* m_compound;
    QPlainTextEdit* m_recent;
    QLineEdit* m_periods;
    ToggleGroup* m_positions;
    ResultPanel* m_result;
};

} // namespace qinglan::app
