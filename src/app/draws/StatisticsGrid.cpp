/*
 * Provides a table model for statistics rows, a header view that places the omission columns under
 * one shared caption, and two combo-box builders for the omission settings. Columns before
 * kDigitColumn show fixed fields of StatisticsRow under the titles in kTitles. Each later column
 * shows one omission count, labelled by its digit. The model supplies display text, alignment,
 * fonts and colours per role. TwoRowHeader reads each label back from the model's headerData and
 * draws the shared caption across the whole omission span.
 */
#include "StatisticsGrid.h"

#include "makers/MakerWidgets.h"
#include "shell/AppServices.h"

#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QPainter>

namespace qinglan::app {

namespace {

// The length kDigitColumn makes the titles cover exactly the fixed columns, indexed from 0.
const char* const kTitles[StatisticsTableModel::kDigitColumn] = {"期号", "开奖号", "统计号", "组选", "和值",
                                                                 "跨度", "012路", "大小", "奇偶", "边中"};
constexpr auto kOmissionCaption = "0-9遗漏统计";
// Widths in twips, shown at 15 twips a pixel.
constexpr int kWidthsTwips[StatisticsTableModel::kDigitColumn] = {1290, 1000, 800, 750, 700,
                                                                  700,  850,  1150, 1150, 1150};
// Every omission column shares this one width.
constexpr int kDigitWidthTwips = 500;

const QColor kPeriodColour(0, 119, 17);
const QColor kNumberColour(203, 72, 0);
const QColor kRed(255, 0, 0);
const QColor kLeopardColour(0, 255, 0);
const QColor kOmissionColour(180, 180, 180);

} // namespace

// A full reset makes attached views fetch every row and column again.
void StatisticsTableModel::setRows(std::vector<StatisticsRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int StatisticsTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int StatisticsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

int StatisticsTableModel::columnWidth(int column)
{
    // Widths are converted from twips, e.g. column 0 is 1290/15 = 86 pixels and an omission column
    // is 500/15 = 33.
    return (column < kDigitColumn ? kWidthsTwips[column] : kDigitWidthTwips) / 15;
}

QVariant StatisticsTableModel::data(const QModelIndex& index, int role) const
{
    // The row is bounds-checked before m_rows is indexed.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const StatisticsRow& row = m_rows[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (column) {
        case 0: return Q(row.period);
        case 1: return Q(row.number);
        case 2: return Q(row.subNumber);
        case 3: return Q(row.shape);
        case 4: return Q(row.sum);
        case 5: return Q(row.span);
        case 6: return Q(row.road);
        case 7: return Q(row.bigSmall);
        case 8: return Q(row.oddEven);
        case 9: return Q(row.edgeMiddle);
        default:
            // A row without omissions leaves every digit cell blank.
            if (!row.hasOmissions)
                return QString();
            // The column's offset from kDigitColumn is the digit, so kDigitColumn + 3 shows the
            // omission count for digit 3.
            return QString::number(row.omissions[static_cast<std::size_t>(column - kDigitColumn)]);
        }
    case Qt::TextAlignmentRole: return QVariant(Qt::AlignCenter);
    case Qt::FontRole:
        // The period and statistics-number columns are bold.
        if (column == 0 || column == 2) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ForegroundRole:
        switch (column) {
        case 0: return kPeriodColour;
        case 1: return kNumberColour;
        case 2: return kRed;
        case 3:
            // Only these three shapes are coloured. Any other shape falls back to the view's
            // default colour.
            if (row.shape == "组六")
                return QColor(Qt::black);
            if (row.shape == "组三")
                return kRed;
            if (row.shape == "豹子")
                return kLeopardColour;
            return {};
        // Each attribute column turns red when its uniform flag is set, and is black otherwise.
        case 7: return row.bigSmallUniform ? kRed : QColor(Qt::black);
        case 8: return row.oddEvenUniform ? kRed : QColor(Qt::black);
        case 9: return row.edgeMiddleUniform ? kRed : QColor(Qt::black);
        default: return column >= kDigitColumn ? QVariant(kOmissionColour) : QVariant();
        }
    default: return {};
    }
}

QVariant StatisticsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections are left to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Omission headers display only the digit. Screen readers and tooltips receive the longer form
    // "N遗漏".
    if (role == Qt::DisplayRole)
        return section < kDigitColumn ? QString::fromUtf8(kTitles[section]) : QString::number(section - kDigitColumn);
    if (role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
        return section < kDigitColumn ? QString::fromUtf8(kTitles[section])
                                      : QStringLiteral("%1遗漏").arg(section - kDigitColumn);
    return {};
}

TwoRowHeader::TwoRowHeader(QWidget* parent, int firstOmissionColumn)
    : QHeaderView(Qt::Horizontal, parent), m_firstOmissionColumn(firstOmissionColumn)
{
    setSectionsClickable(false);
    setDefaultAlignment(Qt::AlignCenter);
}

QSize TwoRowHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // The height fits two text rows, each one font height plus 6 pixels.
    size.setHeight(2 * (fontMetrics().height() + 6));
    return size;
}

void TwoRowHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    const QString text = model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString();
    painter->save();
    painter->setClipRect(rect);
    painter->fillRect(rect, palette().button());
    painter->setPen(palette().mid().color());
    const auto frame = [painter](const QRect& cell) {
        painter->drawLine(cell.topRight(), cell.bottomRight());
        painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    };
    // Columns before the omission span get a full-height cell with a single label.
    if (logicalIndex < m_firstOmissionColumn) {
        frame(rect);
        painter->setPen(palette().buttonText().color());
        painter->drawText(rect, Qt::AlignCenter, text);
    } else {
        // The top half belongs to the caption shared by all omission columns: draw it centred
        // over the whole span and let the clip keep this section's slice.
        const int first = sectionViewportPosition(m_firstOmissionColumn);
        // The omission span is taken to run to the last section of the header.
        const int last = count() - 1;
        const int end = sectionViewportPosition(last) + sectionSize(last);
        // For example, with the first omission column at x = 800 and the last ending at 1130, the
        // caption box is 330 wide at x = 800 and half the section high.
        const QRect top(first, rect.top(), end - first, rect.height() / 2);
        // The lower box takes the rest of the section height, starting just below the caption.
        const QRect bottom(rect.left(), top.bottom() + 1, rect.width(), rect.bottom() - top.bottom());
        painter->drawLine(QPoint(rect.left(), top.bottom()), QPoint(rect.right(), top.bottom()));
        // Only the last omission section draws its right edge through the caption row, so the
        // shared caption has no inner dividers.
        if (logicalIndex == last)
            painter->drawLine(rect.topRight(), rect.bottomRight());
        frame(bottom);
        painter->setPen(palette().buttonText().color());
        painter->drawText(top, Qt::AlignCenter, QString::fromUtf8(kOmissionCaption));
        painter->drawText(bottom, Qt::AlignCenter, text);
    }
    painter->restore();
}

QComboBox* MakeOmissionWindowList()
{
    auto* list = MakeList(QStringLiteral("omissionWindowBox"), QStringLiteral("遗漏统计期数"));
    for (int window = 1; window <= kLargestOmissionWindow; ++window)
        list->addItem(QStringLiteral("%1期").arg(window), window);
    // Items start at 1, so index 9 is the tenth item, 10期.
    list->setCurrentIndex(9); // 10期
    return list;
}

QComboBox* MakeOmissionSourceList()
{
    auto* list = MakeList(QStringLiteral("omissionSourceBox"), QStringLiteral("遗漏统计方式"));
    // These items carry no data, so the selected index is the only thing that identifies the
    // source.
    for (const auto name : kOmissionSourceNames)
        list->addItem(Q(std::string(name)));
    return list;
}

} // namespace qinglan::app
