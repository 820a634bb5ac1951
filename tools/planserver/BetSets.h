#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan::planserver {

// The single bets a number text stands for, as a membership table indexed by the bet's value.
// Built with the same conversion the desktop program uses, so the service's 中 and 挂 mean what the
// user's conversion would say. Conversions of five-star texts are costly, and plans repeat their
// texts, so each distinct (play class, kind, text) is converted once.
class BetSets
{
public:
    using Table = std::vector<bool>;

    // Empty table (nothing hits) when the conversion refuses the text.
    std::shared_ptr<const Table> betsFor(std::string_view playClass, std::string_view kind,
                                         std::string_view numberText);

private:
    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<const Table>, std::less<>> m_tables;
};

} // namespace qinglan::planserver
