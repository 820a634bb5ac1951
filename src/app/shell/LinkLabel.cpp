/*
 * Builds a rich-text link label that keeps its colour and text as dynamic properties, so
 * SetLinkEnabled can rebuild the anchor markup in either state.
 */
#include "LinkLabel.h"

#include <QLabel>

namespace qinglan::app {

QLabel* MakeLink(const QString& text, const QColor& colour, const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setProperty("linkColour", colour.name());
    label->setProperty("linkText", text);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    label->setCursor(Qt::PointingHandCursor);
    SetLinkEnabled(label, true);
    return label;
}

void SetLinkEnabled(QLabel* link, bool enabled)
{
    link->setEnabled(enabled);
    // A disabled link is drawn in a fixed grey, and the text is HTML-escaped so that markup
    // characters show as they are.
    const QString colour = enabled ? link->property("linkColour").toString() : QStringLiteral("#a09682");
    link->setText(QStringLiteral("<a href=\"#\" style=\"color:%1;\">%2</a>")
                      .arg(colour, link->property("linkText").toString().toHtmlEscaped()));
}

} // namespace qinglan::app
