#pragma once

#include "FiveStarQuery.h"
#include "SqliteDb.h"
#include "makers/FiveStarMaker.h"

#include <string>
#include <vector>

namespace qinglan {

// The read-only five-star attribute database data.db: every number 00000-99999 once, with its
// pair lists, shape flags and group kind. Opened for one user action and closed after it.
class FiveStarDb
{
public:
    explicit FiveStarDb(const std::string& path);

    // The numbers that pass the filter, in the database's own order (ascending as built).
    std::vector<std::string> numbers(const FiveStarFilter& filter);
    // The stored pair-sum (pair-difference) lists of the given draw numbers, one row per number
    // found; numbers that are no five-digit number are skipped.
    std::vector<std::string> pairSumsOf(const std::vector<std::string>& drawNumbers);
    std::vector<std::string> pairDifferencesOf(const std::vector<std::string>& drawNumbers);
    // Every row with the attributes the maker filters on, in the order of the plain number query,
    // read once so that generations filter in memory.
    makers::FiveStarTable table();

private:
    std::vector<std::string> pairListsOf(const char* column, const std::vector<std::string>& drawNumbers);
    SqliteDb m_db;
};

// Writes a complete data.db at path (replacing what is there) from our own classification.
void BuildFiveStarDb(const std::string& path);

} // namespace qinglan
