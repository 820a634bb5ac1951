/*
 * Builds the program icon once from the SVG resource, drawing it onto transparent square pixmaps
 * at eight sizes so each display size gets its own image.
 */
#include "AppIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace qinglan::app {

QIcon AppIcon()
{
    // Built on the first call only; every later call returns this same icon.
    static const QIcon icon = [] {
        QIcon drawn;
        QSvgRenderer renderer(QStringLiteral(":/icons/qinglan.svg"));
        // An unreadable resource leaves the icon empty, for the whole run.
        if (!renderer.isValid())
            return drawn;
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            QPixmap pixmap(size, size);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            renderer.render(&painter);
            painter.end();
            drawn.addPixmap(pixmap);
        }
        return drawn;
    }();
    return icon;
}

} // namespace qinglan::app
