/*
 * Reads the five-star attribute table 五星号 and also writes it from scratch. Each query prepares its
 * own statement on the read-only connection. numbers binds the values that BuildFiveStarQuery
 * collected, in order. table reads every row once into a makers::FiveStarTable. pairSumsOf and
 * pairDifferencesOf share pairListsOf and differ only in the column they read. BuildFiveStarDb
 * fills a side file and gives it the target's name only after its transaction has committed.
 */
#include "FiveStarDb.h"

#include "model/Classification.h"
#include "model/DrawNumber.h"

#include <cstdio>
#include <filesystem>

namespace qinglan {

FiveStarDb::FiveStarDb(const std::string& path) : m_db(path, SqliteDb::Mode::ReadOnly)
{
    // Fails here, not at the first query, when the file is no five-star database.
    m_db.prepare("select 号码 from 五星号 limit 1");
}

std::vector<std::string> FiveStarDb::numbers(const FiveStarFilter& filter)
{
    const auto query = BuildFiveStarQuery(filter);
    auto statement = m_db.prepare(query.sql);
    // SQLite numbers its placeholders from 1, so value i goes to placeholder i+1, in the same
    // order that BuildFiveStarQuery pushed them.
    for (std::size_t i = 0; i < query.values.size(); ++i)
        statement.bind(static_cast<int>(i + 1), query.values[i]);
    std::vector<std::string> numbers;
    // With no filter the query returns one row for each number from 00000 to 99999, so this
    // reserve covers the largest result.
    numbers.reserve(100000);
    while (statement.step())
        numbers.push_back(statement.text(0));
    return numbers;
}

makers::FiveStarTable FiveStarDb::table()
{
    // The order of these columns fixes the indexes read below: the number is 0, the sums 1, the
    // differences 2, the shape flags start at 3, and the group kind is read at 11, which is 3 plus
    // the eight flags.
    std::string sql = "select 号码, 二码和, 二码差";
    for (const auto& info : kFiveStarShapes)
        sql += ", " + std::string(info.column);
    sql += ", 组选 from 五星号";
    auto statement = m_db.prepare(sql);
    makers::FiveStarTable table;
    table.rows.reserve(100000);
    while (statement.step()) {
        const std::string number = statement.text(0);
        if (!IsDrawNumber(number))
            throw StoreError("data.db 中有一行不是五位数：" + number);
        std::array<long long, 8> flags{}; // as stored
        for (std::size_t i = 0; i < flags.size(); ++i)
            flags[i] = statement.integer(static_cast<int>(3 + i));
        // The number becomes the table's integer key, so "00042" is added as 42.
        table.add(std::stoi(number), flags, statement.text(11), statement.text(1), statement.text(2));
    }
    return table;
}

std::vector<std::string> FiveStarDb::pairSumsOf(const std::vector<std::string>& drawNumbers)
{
    return pairListsOf("二码和", drawNumbers);
}

std::vector<std::string> FiveStarDb::pairDifferencesOf(const std::vector<std::string>& drawNumbers)
{
    return pairListsOf("二码差", drawNumbers);
}

std::vector<std::string> FiveStarDb::pairListsOf(const char* column, const std::vector<std::string>& drawNumbers)
{
    std::vector<std::string> valid;
    for (const auto& number : drawNumbers) {
        if (IsDrawNumber(number))
            valid.push_back(number);
    }
    std::vector<std::string> lists;
    // Numbers that fail the check never reach the in-list, and with none left no query is run.
    if (valid.empty())
        return lists;
    // Rows come back in the database's order, not the caller's, and a number given twice yields a
    // single row.
    std::string sql = std::string("select ") + column + " from 五星号 where 号码 in(";
    for (std::size_t i = 0; i < valid.size(); ++i)
        sql += i == 0 ? "?" : ",?";
    sql += ")";
    auto statement = m_db.prepare(sql);
    for (std::size_t i = 0; i < valid.size(); ++i)
        statement.bind(static_cast<int>(i + 1), valid[i]);
    while (statement.step())
        lists.push_back(statement.text(0));
    return lists;
}

void BuildFiveStarDb(const std::string& path)
{
    namespace fs = std::filesystem;
    const fs::path target(path);
    // The build goes into a side file, and any leftover from an earlier failed build is removed
    // first.
    const fs::path partial = target.string() + ".partial";
    std::error_code ignored;
    fs::remove(partial, ignored);
    {
        SqliteDb db(partial.string(), SqliteDb::Mode::ReadWriteCreate);
        // With no journal and no syncing, a crash leaves only the partial file behind, and the
        // next build removes it.
        db.exec("PRAGMA journal_mode = OFF");
        db.exec("PRAGMA synchronous = OFF");
        SqliteTransaction transaction(db);
        std::string columns = "号码 TEXT NOT NULL UNIQUE, 二码和 TEXT NOT NULL, 二码差 TEXT NOT NULL";
        for (const auto& info : kFiveStarShapes)
            columns += ", " + std::string(info.column) + " INTEGER NOT NULL";
        columns += ", 组选 TEXT NOT NULL";
        db.exec("CREATE TABLE 五星号 (" + columns + ")");

        std::string insertSql = "INSERT INTO 五星号 VALUES (?, ?, ?";
        for (std::size_t i = 0; i < kFiveStarShapes.size(); ++i)
            insertSql += ", ?";
        insertSql += ", ?)";
        auto insert = db.prepare(insertSql);
        char number[6];
        for (int value = 0; value < 100000; ++value) {
            // Each value is padded to five digits, so 42 is stored as "00042".
            std::snprintf(number, sizeof number, "%05d", value);
            int column = 1;
            insert.bind(column++, number);
            insert.bind(column++, ToStoredListForm(PairSums(number).value()));
            insert.bind(column++, ToStoredListForm(PairDifferences(number).value()));
            for (const auto& info : kFiveStarShapes)
                insert.bind(column++, HasFiveStarShape(info.shape, number) ? 1 : 0);
            insert.bind(column++, FiveStarGroupKind(number));
            insert.run();
            // Resetting lets the one prepared insert run again with the next number's bindings.
            insert.reset();
        }
        transaction.commit();
    }
    fs::rename(partial, target);
}

} // namespace qinglan
