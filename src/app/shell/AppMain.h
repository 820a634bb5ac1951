#pragma once

namespace qinglan::app {

// The program: options, data folder, single instance, settings, database, login window.
int Main(int argc, char** argv);

} // namespace qinglan::app
