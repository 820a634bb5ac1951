/*
 * Parses the service's command line into a PlanServiceConfig and formats its help text and bound
 * addresses. One static table pairs each option name with an argument label, a help line and an
 * apply function. ParseServiceOptions looks each argument up in that table and lets the function
 * validate and store the value. ServiceHelpText prints the same table in the same order. Small
 * factories build apply functions from pointers to config members, so several options share one
 * parser.
 */
#include "ServiceOptions.h"

#include "model/DrawNumber.h"

#include <functional>

namespace qinglan::planserver {
namespace {

struct Option
{
    std::string_view name;
    std::string_view argument; // empty for a flag
    std::string_view help;
    // Null only for --help, which ParseServiceOptions handles before the lookup.
    std::function<Result<bool>(PlanServiceConfig&, const std::string&)> apply;
};

Result<ListenAddress> ParseAddress(const std::string& text)
{
    // Splits at the last colon, so the host may contain colons itself, and only an empty host is
    // rejected. "localhost:8601" gives host localhost and port 8601, and port 0 is accepted.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return Error{"expected HOST:PORT, got \"" + text + "\""};
    const std::string port = text.substr(colon + 1);
    // At most five digits keeps stoi from overflowing before the 65535 test: "70000" fails on its
    // value and "123456" on its length.
    if (port.empty() || port.size() > 5 || !IsDigitText(port) || std::stoi(port) > 65535)
        return Error{"not a port: \"" + port + "\""};
    return ListenAddress{text.substr(0, colon), std::stoi(port)};
}

Result<long long> ParseCount(const std::string& text, long long lowest)
{
    // One leading '-' is allowed but '+' is not, and at most twelve digits keeps stoll in range.
    // With lowest 0, "-30" is too small while "-0" passes as 0.
    const bool negative = !text.empty() && text[0] == '-';
    const std::string digits = negative ? text.substr(1) : text;
    if (digits.empty() || digits.size() > 12 || !IsDigitText(digits))
        return Error{"not a whole number: \"" + text + "\""};
    const long long value = (negative ? -1 : 1) * std::stoll(digits);
    if (value < lowest)
        return Error{"too small: " + text};
    return value;
}

// The desktop program takes the second comma-separated field of a download line as the address
// to fetch; a line with the address elsewhere would hand the updater a name instead of a URL.
Result<bool> CheckDownloadLine(const std::string& text)
{
    const auto first = text.find(',');
    const auto second = first == std::string::npos ? first : text.find(',', first + 1);
    if (second == std::string::npos || !text.substr(first + 1, second - first - 1).starts_with("http://"))
        return Error{"expected N,http://ADDRESS,YES (the address is the second field), got \"" + text + "\""};
    return true;
}

auto AddressInto(ListenAddress PlanServiceConfig::*member)
{
    // Each factory captures a pointer to a member, so one lambda body serves every field of that
    // type. A parse error is passed back and leaves the field untouched.
    return [member](PlanServiceConfig& config, const std::string& text) -> Result<bool> {
        auto address = ParseAddress(text);
        if (!address)
            return address.error();
        config.*member = *address;
        return true;
    };
}

auto LineInto(std::size_t line)
{
    return [line](PlanServiceConfig& config, const std::string& text) -> Result<bool> {
        auto address = ParseAddress(text);
        if (!address)
            return address.error();
        // Option --lineN maps to index N − 1.
        config.lineServers[line] = *address;
        return true;
    };
}

auto SecondsInto(std::chrono::seconds PlanServiceConfig::*member, long long lowest)
{
    return [member, lowest](PlanServiceConfig& config, const std::string& text) -> Result<bool> {
        auto value = ParseCount(text, lowest);
        if (!value)
            return value.error();
        config.*member = std::chrono::seconds(*value);
        return true;
    };
}

auto TextInto(std::string PlanServiceConfig::*member)
{
    return [member](PlanServiceConfig& config, const std::string& text) -> Result<bool> {
        // Any text is taken, including an empty one.
        config.*member = text;
        return true;
    };
}

auto VersionTextInto(std::string VersionInfo::*member)
{
    return [member](PlanServiceConfig& config, const std::string& text) -> Result<bool> {
        config.version.*member = text;
        return true;
    };
}

const std::vector<Option>& Options()
{
    // The table is built once, on first use. Its order is the order of the help text. Names must
    // be unique, because the lookup keeps the last match.
    static const std::vector<Option> options = {
        {"--plan-server", "HOST:PORT", "plan server (default 127.0.0.1:8601)",
         AddressInto(&PlanServiceConfig::planServer)},
        {"--second-server", "HOST:PORT", "second plan server (default 127.0.0.1:8602)",
         AddressInto(&PlanServiceConfig::secondServer)},
        {"--results-site", "HOST:PORT", "results site: trend and award pages (default 127.0.0.1:8603)",
         AddressInto(&PlanServiceConfig::resultsSite)},
        {"--line1", "HOST:PORT", "line server 1 of the complimentary plans (default 127.0.0.1:2200)",
         LineInto(0)},
        {"--line2", "HOST:PORT", "line server 2 (default 127.0.0.2:2200)", LineInto(1)},
        {"--line3", "HOST:PORT", "line server 3 (default 127.0.0.3:2200)", LineInto(2)},
        {"--line4", "HOST:PORT", "line server 4 (default 127.0.0.4:2200)", LineInto(3)},
        {"--presence", "IPV4:PORT", "presence channel, TCP (default 127.0.0.1:1188)",
         AddressInto(&PlanServiceConfig::presence)},
        {"--seed", "N", "seed of the invented draws and plans (default 20161201)",
         [](PlanServiceConfig& config, const std::string& text) -> Result<bool> {
             auto value = ParseCount(text, 0);
             if (!value)
                 return value.error();
             // The value is at least 0, so the cast to an unsigned seed keeps it unchanged.
             config.seed = static_cast<std::uint64_t>(*value);
             return true;
         }},
        {"--draw-delay", "SECONDS", "a draw is published this long after its draw time (default 30)",
         SecondsInto(&PlanServiceConfig::drawDelay, 0)},
        {"--recompute-time", "SECONDS",
         "plan pages answer 404 for this long after each published draw (default 15)",
         SecondsInto(&PlanServiceConfig::recomputeTime, 0)},
        {"--clock-offset", "SECONDS", "move the service clock by this many seconds (may be negative)",
         SecondsInto(&PlanServiceConfig::clockOffset, -1'000'000'000'000LL)},
        {"--clock-start", "\"yyyy-MM-dd HH:mm:ss\"", "start the service clock at this local moment",
         [](PlanServiceConfig& config, const std::string& text) -> Result<bool> {
             const auto moment = ParseDateTime(text);
             if (!moment)
                 return Error{"expected \"yyyy-MM-dd HH:mm:ss\", got \"" + text + "\""};
             config.clockStart = *moment;
             return true;
         }},
        {"--demo-user", "NAME", "the demo account, always present (default demo)",
         TextInto(&PlanServiceConfig::demoUser)},
        {"--demo-password", "PASSWORD", "its password (default qinglan)",
         TextInto(&PlanServiceConfig::demoPassword)},
        {"--accounts", "FILE", "keep accounts (salted password hashes) in this file; default: in memory only",
         TextInto(&PlanServiceConfig::accountsFile)},
        {"--client-code", "CODE", "accept registrations only with this client code (default: any)",
         TextInto(&PlanServiceConfig::clientCode)},
        {"--server-version", "TEXT", "version the version check reports (default " QINGLAN_VERSION ")",
         VersionTextInto(&VersionInfo::serverVersion)},
        {"--version-welcome", "TEXT", "welcome text of the version check (default none)",
         VersionTextInto(&VersionInfo::welcome)},
        {"--update-notes", "TEXT",
         "update notes; non-empty with a different version starts the update (default none)",
         VersionTextInto(&VersionInfo::updateNotes)},
        {"--update-address", "URL", "update address of the version check (default none)",
         VersionTextInto(&VersionInfo::updateAddress)},
        {"--download-line", "N,URL,YES",
         "a download line of the version check; the program downloads the second field when the "
         "line ends in ,YES, e.g. 1,http://127.0.0.1:8601/update/qinglan-9.9.9.tar.gz,YES (repeatable)",
         [](PlanServiceConfig& config, const std::string& text) -> Result<bool> {
             auto line = CheckDownloadLine(text);
             if (!line)
                 return line.error();
             // Repeats append, unlike the other options, where a later value overwrites an earlier
             // one.
             config.version.downloadLines.push_back(text);
             return true;
         }},
        {"--welcome", "TEXT", "welcome text of Welcome.asp (\"<br>\" breaks lines)",
         TextInto(&PlanServiceConfig::welcomeText)},
        {"--readme", "FILE", "serve this file as Readme.rtf instead of the built-in notice",
         TextInto(&PlanServiceConfig::readmeFile)},
        {"--notice", "TEXT", "notice pushed on the presence channel", TextInto(&PlanServiceConfig::notice)},
        {"--notice-every", "SECONDS",
         "push the notice to every client this often; 0 (default) greets each client once when it connects",
         SecondsInto(&PlanServiceConfig::noticeEvery, 0)},
        {"--presence-idle", "SECONDS",
         "drop a presence client that sends nothing for this long (default 30; the program polls every 5 s)",
         SecondsInto(&PlanServiceConfig::presenceIdle, 1)},
        {"--presence-max", "COUNT",
         "presence connections kept at most; more are closed at once (default 256)",
         [](PlanServiceConfig& config, const std::string& text) -> Result<bool> {
             auto value = ParseCount(text, 1);
             if (!value)
                 return value.error();
             // The lowest value is 1, so at least one presence connection is kept.
             config.presenceMaxClients = static_cast<std::size_t>(*value);
             return true;
         }},
        {"--help", "", "show this help", nullptr},
    };
    return options;
}

} // namespace

Result<ServiceOptions> ParseServiceOptions(const std::vector<std::string>& arguments)
{
    ServiceOptions parsed;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::string value;
        bool inlineValue = false;
        // Only a name starting with "--" is split, at its first '='. "--seed=7" gives name --seed
        // and value 7, and "--welcome=a=b" keeps "a=b" as the value. "-h=1" stays whole and is
        // unknown.
        if (const auto equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            inlineValue = true;
        }
        // Help is recorded and parsing goes on, so later arguments are still checked.
        if (name == "--help" || name == "-h") {
            parsed.help = true;
            continue;
        }
        const Option* option = nullptr;
        for (const Option& candidate : Options()) {
            if (candidate.name == name)
                option = &candidate;
        }
        // An unknown name is rejected here, as would be any entry with a null apply.
        if (option == nullptr || !option->apply)
            return Error{"unknown option " + name + " (see --help)"};
        if (!inlineValue) {
            if (i + 1 >= arguments.size())
                return Error{name + " needs " + std::string(option->argument)};
            // The next argument is taken whatever it looks like: "--seed --help" reads "--help" as
            // the seed and fails.
            value = arguments[++i];
        }
        // The first failing option stops parsing. Options apply in order, so a repeated one keeps
        // its last value.
        if (auto applied = option->apply(parsed.config, value); !applied)
            return Error{name + ": " + applied.error().message};
    }
    return parsed;
}

std::string ServiceHelpText()
{
    std::string text =
        "Usage: qinglan-planserver [OPTION]...\n"
        "The local plan service of Qinglan: plan server, second plan server, four line servers,\n"
        "presence channel and results site, with invented draws on the real daily schedule.\n"
        "Port 0 picks a free port; the bound addresses are printed on start. Stop with Ctrl+C.\n\n";
    for (const Option& option : Options()) {
        std::string head = "  " + std::string(option.name);
        if (!option.argument.empty())
            head += " " + std::string(option.argument);
        // Help text starts at column 34. A longer head, such as the 37 characters of --clock-start
        // with its argument, puts the help on the next line, indented 34 spaces.
        if (head.size() < 34)
            head.resize(34, ' ');
        else
            head += "\n" + std::string(34, ' ');
        text += head + std::string(option.help) + "\n";
    }
    return text;
}

std::string DescribeAddresses(const BoundAddresses& addresses)
{
    std::string text;
    text += "plan server          http://" + addresses.planServer.text() + "\n";
    text += "second plan server   http://" + addresses.secondServer.text() + "\n";
    text += "results site         http://" + addresses.resultsSite.text() + "\n";
    // Line servers are numbered from 1, as in --line1 to --line4.
    for (std::size_t i = 0; i < addresses.lineServers.size(); ++i)
        text += "line server " + std::to_string(i + 1) + "        http://" + addresses.lineServers[i].text() +
                "\n";
    text += "presence             tcp://" + addresses.presence.text() + "\n";
    return text;
}

} // namespace qinglan::planserver
