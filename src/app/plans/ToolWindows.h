#pragma once

namespace qinglan::app {

class MainWindow;
struct AppServices;

// Connects the main window's tool buttons and links to the windows they open. A button or link
// that is not registered here stays disabled with a tooltip.
void RegisterToolWindows(MainWindow& main, AppServices& services);

} // namespace qinglan::app
