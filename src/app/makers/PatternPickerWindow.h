#pragma once

#include "makers/MakerTests.h"
#include "shell/AppServices.h"
#include "shell/WindowChrome.h"

#include <QPointer>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace qinglan::app {

// The picker of five-digit 大小, 奇偶 or 边中 patterns for a kill box of the five-star maker: by
// hand or by marking the patterns of the recent draws. It does not block its maker; "确定(&D)"
// writes the ticked patterns into the box, closing it otherwise changes nothing.
class PatternPickerWindow : public FramelessWindow
{
    Q_OBJECT

public:
    // pickerKind: "大小", "奇偶" or "边中"; target: the maker's box of that kind.
    PatternPickerWindow(AppServices& services, makers::PatternKind kind, QPlainTextEdit* target, QWidget* parent = nullptr);

    // What a "选择" button of the five-star maker does: a picker for the kind over the box, shown
    // without waiting for it; nothing for a kind the picker does not know.
    static PatternPickerWindow* open(AppServices& services, const QString& pickerKind, QPlainTextEdit* target);

    QStringList tickedPatterns() const;

private:
    void setTicked(const std::vector<std::string>& patterns);
    void markRecent();
    void confirm();

    AppServices& m_services;
    makers::PatternKind m_kind;
    QPointer<QPlainTextEdit> m_target;
    QListWidget* m_list;
    QLineEdit* m_periods;
};

} // namespace qinglan::app
