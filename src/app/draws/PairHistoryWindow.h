#pragma once

#include "shell/AppServices.h"
#include "shell/WindowChrome.h"

class QTableWidget;

namespace qinglan::app {

// "历史分析": the 500 newest draws with their pair sums (show type 1) or pair differences (2) and
// how many periods have passed since the same list last came. Any other type closes the window
// as soon as it is shown.
class PairHistoryWindow : public FramelessWindow
{
    Q_OBJECT

public:
    PairHistoryWindow(AppServices& services, int showType, QWidget* parent = nullptr);

    int showType() const { return m_showType; }
    QTableWidget* grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill();

    AppServices& m_services;
    int m_showType;
    QTableWidget* m_grid;
};

} // namespace qinglan::app
