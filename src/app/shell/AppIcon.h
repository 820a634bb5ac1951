#pragma once

#include <QIcon>

namespace qinglan::app {

// Qinglan's own icon, drawn from the SVG in the program's resources at the usual sizes. Every
// window and the tray icon show it.
QIcon AppIcon();

} // namespace qinglan::app
