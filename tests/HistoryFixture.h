#pragma once

#include "ConfigDb.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// A made-up draw history: `count` draws, oldest first, 120 a day from 2016-12-01, with numbers
// from a fixed generator so that every run sees the same history.
inline std::vector<qinglan::DrawRecord> MakeHistory(int count, unsigned seed = 1)
{
    using namespace std::chrono;
    std::vector<qinglan::DrawRecord> draws;
    unsigned state = seed;
    for (int i = 0; i < count; ++i) {
        const year_month_day day{sys_days{2016y / December / 1} + days{i / 120}};
        const int serial = i % 120 + 1;
        state = state * 1103515245U + 12345U;
        char date[16];
        char period[16];
        char number[16];
        std::snprintf(date, sizeof date, "%04d-%02u-%02u", int(day.year()), unsigned(day.month()), unsigned(day.day()));
        std::snprintf(period, sizeof period, "%02d%02u%02u%03d", int(day.year()) % 100, unsigned(day.month()),
                      unsigned(day.day()), serial);
        std::snprintf(number, sizeof number, "%05u", (state >> 8) % 100000U);
        draws.push_back({date, period, number, serial});
    }
    return draws;
}

// Stores the draws day by day.
inline void StoreHistory(qinglan::ConfigDb& db, const std::vector<qinglan::DrawRecord>& draws)
{
    std::map<std::string, std::vector<qinglan::DrawRecord>> days;
    for (const auto& draw : draws)
        days[draw.date].push_back(draw);
    for (const auto& [date, dayDraws] : days)
        db.replaceDay(date, dayDraws);
}

// Stores the draws day by day in the database at the path, made when it does not exist; closed
// again on return, so that a tool run in-process finds them.
inline void StoreHistory(const std::string& databasePath, const std::vector<qinglan::DrawRecord>& draws)
{
    qinglan::ConfigDb db(databasePath);
    StoreHistory(db, draws);
}
