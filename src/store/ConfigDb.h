#pragma once

#include "SqliteDb.h"
#include "draws/DrawCursor.h"
#include "draws/HistoryDraw.h"
#include "draws/HistoryImport.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qinglan {

// One row of the draw history (table 奖号).
struct DrawRecord
{
    std::string date;   // 日期, yyyy-MM-dd
    std::string period; // 期号, yyMMddNNN
    std::string number; // 开奖号, five digits or "——"
    int serial = 0;     // 期数, 1-120
    bool operator==(const DrawRecord&) const = default;
};

// The records as the analyses read the history: period and number, in the same order.
std::vector<HistoryDraw> HistoryDrawsOf(std::vector<DrawRecord> records);

// Stored draws read through one statement, a row at a time. It reads through the connection that
// made it, so it must not outlive that ConfigDb.
class StoredDrawCursor : public DrawCursor
{
public:
    explicit StoredDrawCursor(SqliteStatement statement) : m_statement(std::move(statement)) {}
    bool next(HistoryDraw& draw) override;

private:
    SqliteStatement m_statement;
};

// A saved custom scheme (table 方案名称).
struct SchemeRecord
{
    std::int64_t id = 0;
    std::string name;      // 方案名称
    std::string play;      // 玩法: 二星 三星 四星 五星
    std::string positions; // 位数: 前二 … 五星
    std::string mode;      // 方式: 名称, 排名 or 混合
    int planCount = 0;     // 计划数量
    std::string tolerance; // 容错, e.g. "0,2"
};

// One plan of a scheme (table 方案明细).
struct SchemePlanRecord
{
    std::string category; // 类型
    std::string plan;     // 计划名称: the plan's name (by name) or its rank as digits (by rank)
    int mode = 0;         // 0 = by name, 1 = by rank
    bool operator==(const SchemePlanRecord&) const = default;
};

// A saved scheme as opening it reads it.
struct OpenedScheme
{
    std::int64_t id = 0;
    std::string tolerance;               // 容错
    std::vector<SchemePlanRecord> plans; // in the order they were saved
};

// The program's own database, Config.db: version and first-run count, the remembered account,
// the updater's download list, the draw history and the custom schemes. Created with its six
// tables on first use. Every value is bound as a parameter; changes that span several statements
// run in one transaction.
class ConfigDb
{
public:
    explicit ConfigDb(const std::string& path, std::string installedVersion = QINGLAN_VERSION);
    // An existing database opened for reading only, by a process other than the program (the
    // tool): nothing is created or changed, and the write-ahead log stays in place when it closes,
    // so a program running on the same file loses nothing.
    struct ReadOnly
    {
    };
    ConfigDb(const std::string& path, ReadOnly);

    // Newest first, the one order every reader of the history uses.
    static constexpr const char* kNewestFirst = "日期 desc, 期数 desc";
    static constexpr int kPairHistoryRows = 500;

    // ver
    int readRunCount();                 // 1
    void writeRunCount(int runCount);   // 2
    std::string readVersion();          // 3
    // The program's own version replaces the stored one when they differ, so the caption and the
    // version check follow an upgrade. True when it was written.
    bool recordInstalledVersion(const std::string& version);
    // The first-run step: when RunCount is 0 it becomes 1 (nothing needs registering on this
    // platform); any other value stays. True on the first run.
    bool completeFirstRun();

    // login: only the account name is kept; the password lives in the desktop's secret store.
    std::optional<std::string> readLogin();        // 4
    void rememberLogin(const std::string& username); // 5
    void clearRememberedPassword();                // 6

    // updates
    void clearUpdates();                           // 7
    void addUpdate(const std::string& address);    // 8
    std::vector<std::string> readUpdates();

    // 奖号
    bool addDrawIfMissing(const DrawRecord& draw);                                  // 9
    void replaceDay(const std::string& date, const std::vector<DrawRecord>& draws); // 10 + 11
    std::size_t drawCountOn(const std::string& date);
    std::vector<DrawRecord> recentDraws(int count);                                 // 12, 13
    // Every stored draw, oldest first: the order of kNewestFirst turned round.
    StoredDrawCursor drawsOldestFirst();
    std::vector<std::string> recentDrawNumbers(int count);                          // 14
    std::vector<std::string> distinctRecentDrawNumbers(int count);                  // 15

    // An imported draw list against the history. Check compares only; the other two add every
    // period not stored, in one transaction, and either keep the stored draw where the list gives
    // another number or replace it. Nothing is written, and nothing returned, when the progress
    // function (called with the draws handled and their count) stops it; a failure rolls the whole
    // import back and throws.
    enum class ImportMode { Check, KeepConflicts, ReplaceConflicts };
    std::optional<ImportTally> importDraws(const std::vector<ImportedDraw>& draws, ImportMode mode,
                                           const ImportProgress& progress = {});
    StoredRange storedRange();
    // The stored draws of the days from `from` to `to` (yyyy-MM-dd, both included; empty for no
    // bound), in period order.
    std::vector<ExportRow> drawsBetween(const std::string& from, const std::string& to);
    // The same draws one at a time.
    StoredDrawCursor drawsBetweenCursor(const std::string& from, const std::string& to);

    // 方案名称 and 方案明细
    std::vector<SchemeRecord> schemesFor(const std::string& play, const std::string& positions); // 16
    // 17-20: adds the scheme with its plans; nothing is written and nothing returned when a scheme
    // of that name exists.
    std::optional<std::int64_t> createScheme(const SchemeRecord& scheme, const std::vector<SchemePlanRecord>& plans);
    // 21, 22, 19, 20: replaces the plans of the named scheme; false when there is no such scheme.
    bool updateSchemePlans(const std::string& name, const std::vector<SchemePlanRecord>& plans);
    // 21: the named scheme's row, found as schemeId finds it.
    std::optional<SchemeRecord> schemeNamed(const std::string& name);
    // 23. Names are one in any case of their letters ("a" finds "A"), so that no two schemes differ
    // by case alone; a name stored in exactly this form is found first.
    std::optional<std::int64_t> schemeId(const std::string& name);
    std::optional<std::string> schemeTolerance(std::int64_t id);         // 24
    std::vector<SchemePlanRecord> schemePlans(std::int64_t id);          // 25
    void deleteScheme(std::int64_t id, const std::string& name);         // 26
    // 23, 24, 25 read together, so that a scheme changed meanwhile is seen whole or not at all.
    std::optional<OpenedScheme> openScheme(const std::string& name);

    // 名称 when every plan is chosen by name, 排名 when every one by rank, 混合 for both.
    static std::string SchemeModeText(const std::vector<SchemePlanRecord>& plans);

    SqliteDb& db() { return m_db; }
    // What PRAGMA quick_check finds wrong with the file; empty when it is sound.
    std::string integrityProblem() { return m_db.quickCheck(); }

private:
    void createSchema(const std::string& installedVersion);
    void insertPlans(std::int64_t id, const std::vector<SchemePlanRecord>& plans);
    void setSchemeMode(std::int64_t id, const std::vector<SchemePlanRecord>& plans);

    SqliteDb m_db;
};

} // namespace qinglan
