/*
 * Keeps the program's SQLite store: the installed version and run count, the remembered account,
 * the update addresses, the draw history in 奖号, and the custom schemes in 方案名称 with their plans in
 * 方案明细. The writing constructor switches to WAL and creates the schema when user_version is below
 * kSchemaVersion; the other constructor opens read-only. A write of several statements runs in a
 * SqliteTransaction whose commit is its last step, so an early return leaves the whole change
 * undone. Draws are keyed by period (期号 is UNIQUE), and both the insert-or-ignore paths and the
 * import's lookups depend on that.
 */
#include "ConfigDb.h"

namespace qinglan {
namespace {

constexpr int kSchemaVersion = 1;

// 期号 UNIQUE keeps each period to one row. 方案明细 refers to 方案名称.id without a declared foreign key,
// so the deletes below remove the details by hand.
constexpr const char* kSchema = R"sql(
CREATE TABLE ver (ver TEXT NOT NULL, RunCount INTEGER NOT NULL DEFAULT 0);
CREATE TABLE login (username TEXT, password TEXT);
CREATE TABLE updates (downfilename TEXT);
CREATE TABLE 奖号 (
  日期 TEXT NOT NULL,
  期号 TEXT NOT NULL UNIQUE,
  开奖号 TEXT NOT NULL,
  期数 INTEGER NOT NULL);
CREATE INDEX 奖号_newest_first ON 奖号 (日期 DESC, 期数 DESC);
CREATE TABLE 方案名称 (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  方案名称 TEXT,
  玩法 TEXT,
  位数 TEXT,
  方式 TEXT,
  计划数量 INTEGER,
  容错 TEXT);
CREATE TABLE 方案明细 (方案ID INTEGER, 类型 TEXT, 计划名称 TEXT, 方式 INTEGER);
CREATE INDEX 方案明细_scheme ON 方案明细 (方案ID);
)sql";

// Rows selected as 日期, 期号, 开奖号, 期数.
DrawRecord ReadDraw(const SqliteStatement& row)
{
    return DrawRecord{row.text(0), row.text(1), row.text(2), static_cast<int>(row.integer(3))};
}

// Steps the statement to its end, so a statement can be read only once.
std::vector<std::string> FirstColumn(SqliteStatement& statement)
{
    std::vector<std::string> values;
    while (statement.step())
        values.push_back(statement.text(0));
    return values;
}

} // namespace

ConfigDb::ConfigDb(const std::string& path, std::string installedVersion)
    : m_db(path, SqliteDb::Mode::ReadWriteCreate)
{
    m_db.exec("PRAGMA journal_mode = WAL");
    m_db.exec("PRAGMA foreign_keys = ON");
    // A new file reports user_version 0, so the schema and the ver row are created once; a store
    // already at version 1 opens as it is.
    if (m_db.userVersion() < kSchemaVersion)
        createSchema(installedVersion);
}

ConfigDb::ConfigDb(const std::string& path, ReadOnly) : m_db(path, SqliteDb::Mode::ReadOnly)
{
    m_db.keepLogOnClose();
}

void ConfigDb::createSchema(const std::string& installedVersion)
{
    SqliteTransaction transaction(m_db);
    m_db.exec(kSchema);
    // ver holds a single row from here on, which is why the UPDATEs on it below have no WHERE.
    m_db.prepare("INSERT INTO ver (ver, RunCount) VALUES (?, 0)").bind(1, installedVersion).run();
    // The version is set in the same transaction, so a store never carries the version mark
    // without its tables.
    m_db.setUserVersion(kSchemaVersion);
    transaction.commit();
}

int ConfigDb::readRunCount()
{
    auto statement = m_db.prepare("SELECT RunCount FROM ver LIMIT 1");
    return statement.step() ? static_cast<int>(statement.integer(0)) : 0;
}

void ConfigDb::writeRunCount(int runCount)
{
    m_db.prepare("UPDATE ver SET RunCount = ?").bind(1, runCount).run();
}

// Returns true only on the call that finds RunCount at 0, which then becomes 1; every later call
// returns false.
bool ConfigDb::completeFirstRun()
{
    const int runCount = readRunCount();
    if (runCount != 0)
        return false;
    writeRunCount(runCount + 1);
    return true;
}

std::string ConfigDb::readVersion()
{
    auto statement = m_db.prepare("SELECT ver FROM ver LIMIT 1");
    return statement.step() ? statement.text(0) : std::string();
}

bool ConfigDb::recordInstalledVersion(const std::string& version)
{
    // Returns false and writes nothing when the stored version already equals version.
    if (readVersion() == version)
        return false;
    m_db.prepare("UPDATE ver SET ver = ?").bind(1, version).run();
    return true;
}

std::optional<std::string> ConfigDb::readLogin()
{
    auto statement = m_db.prepare("SELECT username FROM login LIMIT 1");
    if (!statement.step())
        return std::nullopt;
    return statement.text(0);
}

void ConfigDb::rememberLogin(const std::string& username)
{
    SqliteTransaction transaction(m_db);
    // Deleting first keeps at most one remembered login; the password column is always written
    // empty.
    m_db.exec("DELETE FROM login");
    m_db.prepare("INSERT INTO login (username, password) VALUES (?, '')").bind(1, username).run();
    transaction.commit();
}

void ConfigDb::clearRememberedPassword()
{
    m_db.exec("UPDATE login SET password = ''");
}

void ConfigDb::clearUpdates()
{
    m_db.exec("DELETE FROM updates");
}

void ConfigDb::addUpdate(const std::string& address)
{
    m_db.prepare("INSERT INTO updates (downfilename) VALUES (?)").bind(1, address).run();
}

std::vector<std::string> ConfigDb::readUpdates()
{
    auto statement = m_db.prepare("SELECT downfilename FROM updates ORDER BY rowid");
    return FirstColumn(statement);
}

bool ConfigDb::addDrawIfMissing(const DrawRecord& draw)
{
    auto statement = m_db.prepare("INSERT OR IGNORE INTO 奖号 (日期, 期号, 开奖号, 期数) VALUES (?, ?, ?, ?)");
    statement.bind(1, draw.date).bind(2, draw.period).bind(3, draw.number).bind(4, draw.serial).run();
    // changes() counts the last statement's rows: 0 when the period was already stored and the
    // insert was ignored.
    return m_db.changes() > 0;
}

void ConfigDb::replaceDay(const std::string& date, const std::vector<DrawRecord>& draws)
{
    SqliteTransaction transaction(m_db);
    m_db.prepare("DELETE FROM 奖号 WHERE 日期 = ?").bind(1, date).run();
    // A period listed twice, or already stored under another day, keeps its first row.
    auto insert = m_db.prepare("INSERT OR IGNORE INTO 奖号 (日期, 期号, 开奖号, 期数) VALUES (?, ?, ?, ?)");
    for (const auto& draw : draws) {
        insert.bind(1, date).bind(2, draw.period).bind(3, draw.number).bind(4, draw.serial).run();
        // reset lets the same statement be bound and run again for the next draw.
        insert.reset();
    }
    transaction.commit();
}

std::size_t ConfigDb::drawCountOn(const std::string& date)
{
    auto statement = m_db.prepare("SELECT count(*) FROM 奖号 WHERE 日期 = ?");
    statement.bind(1, date);
    return statement.step() ? static_cast<std::size_t>(statement.integer(0)) : 0;
}

// Takes the records by value and moves their strings out; the date and the serial are dropped.
std::vector<HistoryDraw> HistoryDrawsOf(std::vector<DrawRecord> records)
{
    std::vector<HistoryDraw> draws;
    draws.reserve(records.size());
    for (auto& record : records)
        draws.push_back({std::move(record.period), std::move(record.number)});
    return draws;
}

std::vector<DrawRecord> ConfigDb::recentDraws(int count)
{
    auto statement = m_db.prepare(std::string("SELECT 日期, 期号, 开奖号, 期数 FROM 奖号 ORDER BY ") + kNewestFirst +
                                  " LIMIT ?");
    // In SQLite a negative LIMIT means no limit, so a negative count is bound as 0 and yields no
    // rows.
    statement.bind(1, count < 0 ? 0 : count);
    std::vector<DrawRecord> draws;
    while (statement.step())
        draws.push_back(ReadDraw(statement));
    return draws;
}

std::vector<std::string> ConfigDb::recentDrawNumbers(int count)
{
    auto statement =
        m_db.prepare(std::string("SELECT 开奖号 FROM 奖号 ORDER BY ") + kNewestFirst + " LIMIT ?");
    statement.bind(1, count < 0 ? 0 : count);
    return FirstColumn(statement);
}

std::vector<std::string> ConfigDb::distinctRecentDrawNumbers(int count)
{
    // DISTINCT applies after the LIMIT: a count of 5 where two of the five numbers are equal gives
    // 4 values, not 5 distinct ones.
    auto statement = m_db.prepare(std::string("SELECT DISTINCT 开奖号 FROM (SELECT 开奖号, 日期, 期数 FROM 奖号 ORDER BY ") +
                                  kNewestFirst + " LIMIT ?)");
    statement.bind(1, count < 0 ? 0 : count);
    return FirstColumn(statement);
}

std::optional<ImportTally> ConfigDb::importDraws(const std::vector<ImportedDraw>& draws, ImportMode mode,
                                                 const ImportProgress& progress)
{
    // progress runs at i = 0, 1024, 2048 and so on, then once more with (size, size); a false
    // return stops the import.
    constexpr std::size_t kDrawsPerProgress = 1024;
    // Check mode writes nothing and opens no transaction, yet it tallies as KeepConflicts does.
    const bool write = mode != ImportMode::Check;
    std::optional<SqliteTransaction> transaction;
    if (write)
        transaction.emplace(m_db);
    auto find = m_db.prepare("SELECT 开奖号 FROM 奖号 WHERE 期号 = ?");
    std::optional<SqliteStatement> insert;
    std::optional<SqliteStatement> replace;
    if (write) {
        insert.emplace(m_db.prepare("INSERT INTO 奖号 (日期, 期号, 开奖号, 期数) VALUES (?, ?, ?, ?)"));
        replace.emplace(m_db.prepare("UPDATE 奖号 SET 日期 = ?, 开奖号 = ?, 期数 = ? WHERE 期号 = ?"));
    }
    ImportTally tally;
    for (std::size_t i = 0; i < draws.size(); ++i) {
        if (progress && i % kDrawsPerProgress == 0 && !progress(i, draws.size()))
            return std::nullopt; // the transaction rolls back
        const ImportedDraw& draw = draws[i];
        const std::string period = draw.period();
        const std::string number = draw.numberText();
        find.bind(1, period);
        std::optional<std::string> stored;
        if (find.step())
            stored = find.text(0);
        // The reset comes before the next iteration binds a new period.
        find.reset();
        // In write mode, a period repeated in the list is found on its second use and compared
        // with its first. In Check mode nothing is stored, so both uses count as added.
        if (!stored) {
            ++tally.added;
            if (write) {
                insert->bind(1, draw.dateText()).bind(2, period).bind(3, number).bind(4, draw.serial()).run();
                insert->reset();
            }
        } else if (*stored == number) {
            ++tally.alreadyThere;
        } else if (mode == ImportMode::KeepConflicts || mode == ImportMode::Check) {
            // For a stored 12345 and an imported 12346, the conflict is {long period, 12345,
            // 12346}, and the stored row stays.
            tally.conflicts.push_back({draw.longPeriod(), *stored, number});
        } else {
            ++tally.replaced;
            // The row keeps its 期号, while its date, number and serial are rewritten.
            replace->bind(1, draw.dateText()).bind(2, number).bind(3, draw.serial()).bind(4, period).run();
            replace->reset();
        }
    }
    // A false at the final report also discards every write.
    if (progress && !progress(draws.size(), draws.size()))
        return std::nullopt;
    if (transaction)
        transaction->commit();
    return tally;
}

StoredRange ConfigDb::storedRange()
{
    // min and max compare 期号 as text; an empty table gives NULL, and the default range is
    // returned.
    auto statement = m_db.prepare("SELECT min(期号), max(期号), count(*) FROM 奖号");
    StoredRange range;
    if (statement.step() && !statement.isNull(0)) {
        range.oldest = statement.text(0);
        range.newest = statement.text(1);
        range.count = static_cast<std::size_t>(statement.integer(2));
    }
    return range;
}

std::vector<ExportRow> ConfigDb::drawsBetween(const std::string& from, const std::string& to)
{
    auto cursor = drawsBetweenCursor(from, to);
    std::vector<ExportRow> rows;
    HistoryDraw draw;
    while (cursor.next(draw))
        rows.push_back({draw.period, draw.number});
    return rows;
}

StoredDrawCursor ConfigDb::drawsBetweenCursor(const std::string& from, const std::string& to)
{
    // An empty from or to leaves that side open; dates compare as text, and the rows come out by
    // period.
    auto statement = m_db.prepare("SELECT 期号, 开奖号 FROM 奖号 WHERE (? = '' OR 日期 >= ?) AND (? = '' OR 日期 <= ?) "
                                  "ORDER BY 期号");
    statement.bind(1, from).bind(2, from).bind(3, to).bind(4, to);
    return StoredDrawCursor(std::move(statement));
}

StoredDrawCursor ConfigDb::drawsOldestFirst()
{
    // Oldest first by date, then by serial within a day.
    return StoredDrawCursor(m_db.prepare("SELECT 期号, 开奖号 FROM 奖号 ORDER BY 日期, 期数"));
}

bool StoredDrawCursor::next(HistoryDraw& draw)
{
    if (!m_statement.step())
        return false;
    draw.period = m_statement.text(0);
    draw.number = m_statement.text(1);
    return true;
}

std::vector<SchemeRecord> ConfigDb::schemesFor(const std::string& play, const std::string& positions)
{
    auto statement = m_db.prepare("SELECT id, 方案名称, 玩法, 位数, 方式, 计划数量, 容错 FROM 方案名称 "
                                  "WHERE 玩法 = ? AND 位数 = ? ORDER BY id");
    statement.bind(1, play).bind(2, positions);
    std::vector<SchemeRecord> schemes;
    while (statement.step()) {
        schemes.push_back(SchemeRecord{statement.integer(0), statement.text(1), statement.text(2), statement.text(3),
                                       statement.text(4), static_cast<int>(statement.integer(5)), statement.text(6)});
    }
    return schemes;
}

std::optional<std::int64_t> ConfigDb::createScheme(const SchemeRecord& scheme,
                                                   const std::vector<SchemePlanRecord>& plans)
{
    SqliteTransaction transaction(m_db);
    // The name check runs inside the transaction, and a name equal ignoring case counts as taken:
    // "Abc" is refused while "abc" exists.
    if (schemeId(scheme.name))
        return std::nullopt;
    // 方式 and 计划数量 are left empty here, and setSchemeMode fills them from the plans.
    m_db.prepare("INSERT INTO 方案名称 (方案名称, 玩法, 位数, 容错) VALUES (?, ?, ?, ?)")
        .bind(1, scheme.name)
        .bind(2, scheme.play)
        .bind(3, scheme.positions)
        .bind(4, scheme.tolerance)
        .run();
    const std::int64_t id = m_db.lastInsertRowId();
    insertPlans(id, plans);
    setSchemeMode(id, plans);
    transaction.commit();
    return id;
}

bool ConfigDb::updateSchemePlans(const std::string& name, const std::vector<SchemePlanRecord>& plans)
{
    SqliteTransaction transaction(m_db);
    const auto id = schemeId(name);
    if (!id)
        return false;
    // The plan rows are replaced whole, in the order given.
    m_db.prepare("DELETE FROM 方案明细 WHERE 方案ID = ?").bind(1, *id).run();
    insertPlans(*id, plans);
    setSchemeMode(*id, plans);
    transaction.commit();
    return true;
}

// With rows "a" (id 1) and "A" (id 2), "A" gives 2 through the exact match and "a" gives 1; with
// only "A" stored, "a" still finds it.
std::optional<std::int64_t> ConfigDb::schemeId(const std::string& name)
{
    // Stores written before names were compared without case may hold "a" beside "A": each
    // still opens as itself.
    auto statement = m_db.prepare("SELECT id FROM 方案名称 WHERE 方案名称 = ?1 COLLATE NOCASE "
                                  "ORDER BY 方案名称 = ?1 DESC, id LIMIT 1");
    statement.bind(1, name);
    if (!statement.step())
        return std::nullopt;
    return statement.integer(0);
}

std::optional<SchemeRecord> ConfigDb::schemeNamed(const std::string& name)
{
    const auto id = schemeId(name);
    if (!id)
        return std::nullopt;
    // The row is read again by id, so it is the one schemeId picked.
    auto statement = m_db.prepare("SELECT id, 方案名称, 玩法, 位数, 方式, 计划数量, 容错 FROM 方案名称 WHERE id = ?");
    statement.bind(1, *id);
    if (!statement.step())
        return std::nullopt;
    return SchemeRecord{statement.integer(0), statement.text(1), statement.text(2), statement.text(3),
                        statement.text(4), static_cast<int>(statement.integer(5)), statement.text(6)};
}

std::optional<std::string> ConfigDb::schemeTolerance(std::int64_t id)
{
    auto statement = m_db.prepare("SELECT 容错 FROM 方案名称 WHERE id = ?");
    statement.bind(1, id);
    if (!statement.step())
        return std::nullopt;
    return statement.text(0);
}

std::vector<SchemePlanRecord> ConfigDb::schemePlans(std::int64_t id)
{
    auto statement = m_db.prepare("SELECT 类型, 计划名称, 方式 FROM 方案明细 WHERE 方案ID = ? ORDER BY rowid");
    statement.bind(1, id);
    std::vector<SchemePlanRecord> plans;
    while (statement.step())
        plans.push_back(SchemePlanRecord{statement.text(0), statement.text(1), static_cast<int>(statement.integer(2))});
    return plans;
}

void ConfigDb::deleteScheme(std::int64_t id, const std::string& name)
{
    SqliteTransaction transaction(m_db);
    // The details go by id and the name row by exact, case-sensitive name, so the caller must pass
    // the id and the name of the same scheme.
    m_db.prepare("DELETE FROM 方案明细 WHERE 方案ID = ?").bind(1, id).run();
    m_db.prepare("DELETE FROM 方案名称 WHERE 方案名称 = ?").bind(1, name).run();
    transaction.commit();
}

std::optional<OpenedScheme> ConfigDb::openScheme(const std::string& name)
{
    // One transaction, so the id, the tolerance and the plans all come from the same state of the
    // store.
    SqliteTransaction transaction(m_db);
    const auto id = schemeId(name);
    if (!id)
        return std::nullopt;
    // A missing tolerance reads as empty text.
    OpenedScheme scheme{*id, schemeTolerance(*id).value_or(std::string()), schemePlans(*id)};
    transaction.commit();
    return scheme;
}

std::string ConfigDb::SchemeModeText(const std::vector<SchemePlanRecord>& plans)
{
    // Mode 0 counts as by name and 1 as by rank: {0, 1} gives 混合, {1, 1} gives 排名, and an empty
    // list or one of only 0s gives 名称.
    bool byName = false;
    bool byRank = false;
    for (const auto& plan : plans) {
        byName = byName || plan.mode == 0;
        byRank = byRank || plan.mode == 1;
    }
    if (byName && byRank)
        return "混合";
    return byRank ? "排名" : "名称";
}

void ConfigDb::insertPlans(std::int64_t id, const std::vector<SchemePlanRecord>& plans)
{
    auto insert = m_db.prepare("INSERT INTO 方案明细 (方案ID, 类型, 计划名称, 方式) VALUES (?, ?, ?, ?)");
    for (const auto& plan : plans) {
        // Rows go in the list's order, which schemePlans reads back by rowid; reset comes before
        // the next plan's bind.
        insert.bind(1, id).bind(2, plan.category).bind(3, plan.plan).bind(4, plan.mode).run();
        insert.reset();
    }
}

void ConfigDb::setSchemeMode(std::int64_t id, const std::vector<SchemePlanRecord>& plans)
{
    // Also stores the plan count, so 计划数量 follows every rewrite of the plans.
    m_db.prepare("UPDATE 方案名称 SET 方式 = ?, 计划数量 = ? WHERE id = ?")
        .bind(1, SchemeModeText(plans))
        .bind(2, static_cast<std::int64_t>(plans.size()))
        .bind(3, id)
        .run();
}

} // namespace qinglan
