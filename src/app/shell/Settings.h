#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

namespace qinglan::app {

// A typed settings key with its default; every key of the program is declared in SettingKeys.
template <class T>
struct SettingKey
{
    const char* name;
    T defaultValue;
};

namespace SettingKeys {
inline const SettingKey<QString> PlanServer{"Network/PlanServer", QStringLiteral("http://127.0.0.1:8601")};
inline const SettingKey<QString> SecondPlanServer{"Network/SecondPlanServer", QStringLiteral("http://127.0.0.1:8602")};
inline const SettingKey<QString> ResultsSite{"Network/ResultsSite", QStringLiteral("http://127.0.0.1:8603")};
inline const SettingKey<QString> LineServer1{"Network/LineServer1", QStringLiteral("http://127.0.0.1:2200")};
inline const SettingKey<QString> LineServer2{"Network/LineServer2", QStringLiteral("http://127.0.0.2:2200")};
inline const SettingKey<QString> LineServer3{"Network/LineServer3", QStringLiteral("http://127.0.0.3:2200")};
inline const SettingKey<QString> LineServer4{"Network/LineServer4", QStringLiteral("http://127.0.0.4:2200")};
inline const SettingKey<int> PresencePort{"Network/PresencePort", 1188};
inline const SettingKey<int> PresencePollMs{"Network/PresencePollMs", 5000};
inline const SettingKey<QString> WebRegistrationPage{"Network/WebRegistrationPage",
                                                      QStringLiteral("http://127.0.0.1:8601/qinglanjihua/RegUser.asp")};
inline const SettingKey<QString> MobileDownloadPage{"Network/MobileDownloadPage",
                                                     QStringLiteral("http://127.0.0.1:8601/mobile/")};
// The four-digit code that identifies this desktop client to the plan service.
inline const SettingKey<QString> ClientCode{"Network/ClientCode", QStringLiteral("1688")};
// The total time one request may take (clamped to 1 s … 5 min) and the largest reply taken (at
// least 64 KB); a bigger reply is a failure.
inline const SettingKey<int> RequestTimeoutMs{"Network/RequestTimeoutMs", 30000};
inline const SettingKey<int> MaxReplyKB{"Network/MaxReplyKB", 8192};
inline const SettingKey<int> DrawDelaySeconds{"Draws/DrawDelaySeconds", 45};
// The login window's connecting count and version-check wait; tests shorten them.
inline const SettingKey<int> ConnectTickMs{"Login/ConnectTickMs", 1000};
inline const SettingKey<int> VersionCheckWaitMs{"Login/VersionCheckWaitMs", 10000};
// The server version last handed to the updater, and the one whose downloaded files the user
// has been told about.
inline const SettingKey<QString> HandedOverVersion{"Update/HandedOverVersion", QString()};
inline const SettingKey<QString> ToldDownloadedVersion{"Update/ToldDownloadedVersion", QString()};
// The back-test window's last choices. Periods, 按期提取, cost and multiple serve every maker;
// positions and prize are each maker's own (in the order 二星, 三星, 四星, 五星, 组选; 组选's prize
// is the 组三 one). A choice never made is read with the maker's back-test default as fallback,
// so these keys carry none of their own.
inline const SettingKey<int> BacktestPeriods{"Backtest/Periods", {}};
inline const SettingKey<bool> BacktestRefill{"Backtest/Refill", {}};
inline const SettingKey<double> BacktestCost{"Backtest/Cost", {}};
inline const SettingKey<int> BacktestMultiple{"Backtest/Multiple", {}};
inline const SettingKey<QString> BacktestPositions[5] = {
    {"Backtest/Positions2x", {}}, {"Backtest/Positions3x", {}}, {"Backtest/Positions4x", {}},
    {"Backtest/Positions5x", {}}, {"Backtest/PositionsZx", {}}};
inline const SettingKey<double> BacktestPrize[5] = {{"Backtest/Prize2x", {}},
                                                    {"Backtest/Prize3x", {}},
                                                    {"Backtest/Prize4x", {}},
                                                    {"Backtest/Prize5x", {}},
                                                    {"Backtest/PrizeZx", {}}};
inline const SettingKey<double> BacktestGroupSixPrize{"Backtest/GroupSixPrize", {}};
// The trend chart window's last choices: rows (a count of kTrendRowChoices or 5000 for "全部"),
// position (-1 for all five), omissions and lines shown, the 形态 tab.
inline const SettingKey<int> TrendRows{"Trend/Rows", 100};
inline const SettingKey<int> TrendPosition{"Trend/Position", -1};
inline const SettingKey<bool> TrendOmissions{"Trend/Omissions", true};
inline const SettingKey<bool> TrendLines{"Trend/Lines", true};
inline const SettingKey<bool> TrendShapes{"Trend/Shapes", false};
} // namespace SettingKeys

// The program's one settings object: settings.ini in the data folder (INI format).
class Settings
{
public:
    explicit Settings(const QString& iniPath);

    template <class T>
    T get(const SettingKey<T>& key) const
    {
        return m_settings->value(QLatin1String(key.name), QVariant::fromValue(key.defaultValue)).template value<T>();
    }

    // For a key whose default is known only where it is read.
    template <class T>
    T get(const SettingKey<T>& key, const T& fallback) const
    {
        return m_settings->value(QLatin1String(key.name), QVariant::fromValue(fallback)).template value<T>();
    }

    template <class T>
    void set(const SettingKey<T>& key, const T& value)
    {
        m_settings->setValue(QLatin1String(key.name), QVariant::fromValue(value));
    }

    QString fileName() const { return m_settings->fileName(); }
    void sync() { m_settings->sync(); }

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace qinglan::app
