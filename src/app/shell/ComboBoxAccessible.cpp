#include "ComboBoxAccessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <algorithm>
#include <memory>

namespace qinglan::app {

namespace {

// Marks a box whose list selection and text events already follow its current entry.
constexpr const char* kFollowsProperty = "qinglanAccessibleEntryFollows";

// The entry the box shows is the one selected in its list, where a screen reader looks for it
// (the box itself only moves the list's selection when its popup opens).
void SelectCurrentInList(QComboBox* box)
{
    QItemSelectionModel* selection = box->view() ? box->view()->selectionModel() : nullptr;
    if (!selection)
        return;
    const QModelIndex current =
        box->model()->index(box->currentIndex(), box->modelColumn(), box->rootModelIndex());
    if (current.isValid())
        selection->select(current, QItemSelectionModel::ClearAndSelect);
    else
        selection->clearSelection();
}

// From now on the list's selection follows the box's entry and a screen reader is told of each
// new entry as a change of the box's text. (The list of now is selected when a reader asks for it:
// the box may still be under construction here.)
void FollowCurrentEntry(QComboBox* box)
{
    if (box->property(kFollowsProperty).toBool())
        return;
    box->setProperty(kFollowsProperty, true);
    auto shown = std::make_shared<QString>(box->currentText());
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [box] { SelectCurrentInList(box); });
    QObject::connect(box, &QComboBox::currentTextChanged, box, [box, shown](const QString& text) {
        QAccessibleTextUpdateEvent event(box, 0, *shown, text);
        *shown = text;
        QAccessible::updateAccessibility(&event);
    });
}

// A combo box as a screen reader needs it: the name is its label (Qt's own interface gives the
// current entry as the name on Linux, so a reader heard "100期" and never which list), and the
// current entry is its text (the text interface AT-SPI readers read), its value, and the selected
// entry of its list.
class ComboBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit ComboBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox)
    {
        FollowCurrentEntry(box);
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->currentText();
        // The name: the accessible name, else the buddy label's text.
        return QAccessibleWidget::text(t);
    }

    // The text: the current entry, read-only, without a caret or a selection of its own.
    QString text(int startOffset, int endOffset) const override
    {
        const QString entry = box()->currentText();
        const int start = std::clamp(startOffset, 0, int(entry.size()));
        const int end = endOffset < 0 ? int(entry.size()) : std::clamp(endOffset, start, int(entry.size()));
        return entry.mid(start, end - start);
    }
    int characterCount() const override { return int(box()->currentText().size()); }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // The drop-down list, and the line of an editable box.
    int childCount() const override { return box()->isEditable() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override
    {
        if (index == 0) {
            // A change made with the box's signals blocked passed the connection by: the list a
            // reader is about to read shows the entry of now.
            SelectCurrentInList(box());
            return QAccessible::queryAccessibleInterface(box()->view());
        }
        if (index == 1 && box()->isEditable())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        if (child->object() == box()->view())
            return 0;
        if (box()->isEditable() && child->object() == box()->lineEdit())
            return 1;
        return -1;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction()) {
            if (box()->view()->isVisible())
                box()->hidePopup();
            else
                box()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* ComboBoxFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QComboBox")) {
        if (auto* box = qobject_cast<QComboBox*>(object))
            return new ComboBoxAccessible(box);
    }
    return nullptr;
}

} // namespace

void InstallComboBoxAccessibility()
{
    // Factories installed later are asked first: this one before Qt's own.
    static const bool installed = [] {
        QAccessible::installFactory(ComboBoxFactory);
        return true;
    }();
    (void)installed;
}

} // namespace qinglan::app
