/*
 * Runs the plan server from the command line. An argument error exits 2 and help prints the help
 * text and exits 0. Otherwise SIGINT and SIGTERM are blocked before the service starts, so its
 * threads inherit the mask. A start failure exits 1; on success it prints the bound addresses and
 * service time. It then waits in sigwait for either signal before stopping the service.
 */
#include "PlanService.h"
#include "ServiceOptions.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>

using namespace qinglan::planserver;

int main(int argc, char* argv[])
{
    const auto options = ParseServiceOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!options) {
        std::fprintf(stderr, "qinglan-planserver: %s\n", options.error().message.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(ServiceHelpText().c_str(), stdout);
        return 0;
    }

    // The servers' threads inherit this mask, so the signals reach sigwait below only.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    PlanService service(options->config);
    const auto bound = service.start();
    if (!bound) {
        std::fprintf(stderr, "qinglan-planserver: %s\n", bound.error().message.c_str());
        return 1;
    }
    std::printf("qinglan-planserver listening:\n%s", DescribeAddresses(*bound).c_str());
    std::printf("service time %s\n", qinglan::FormatDateTime(service.now()).c_str());
    // Flushed here because the process next blocks in sigwait, so buffered output, as when stdout
    // is a pipe, would otherwise not appear.
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    service.stop();
    return 0;
}
