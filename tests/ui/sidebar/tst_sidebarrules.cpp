/*
 * Table-driven checks of the SidebarRules functions: the list title, the empty-state texts, the
 * group tint, the server symbol and the relative last-connected text. Each test slot pairs with a
 * _data slot that declares columns and adds rows, and QtTest runs the slot once per row; QFETCH
 * reads a column into a local, and QTEST compares a result against a column by name. The functions
 * are called directly, with no store or window, so a GUI-less application is enough. The
 * last-connected rows are measured against a fixed clock that the data slot and the test each
 * rebuild identically.
 */
#include "models/ServerGroup.h"
#include "ui/components/RelativeTime.h"
#include "ui/sidebar/SidebarRules.h"

#include <QtTest>

// These declarations let std::optional values be stored in QTest columns, which hold each cell as
// a QVariant; without them addColumn and QFETCH on these types would not compile.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QDateTime>)

// The sidebar's texts and symbols as functions of the window's state.
class TestSidebarRules : public QObject {
    Q_OBJECT

private slots:
    void listTitle_data()
    {
        QTest::addColumn<std::optional<QString>>("tag");
        QTest::addColumn<int>("selection"); // 0 all, 1 ungrouped, 2 the group, 3 a group that is gone
        QTest::addColumn<QString>("expected");
        QTest::addRow("all") << std::optional<QString>() << 0 << "全部服务器";
        QTest::addRow("ungrouped") << std::optional<QString>() << 1 << "未分组";
        QTest::addRow("a group: its name") << std::optional<QString>() << 2 << "数据平台";
        QTest::addRow("a group that is gone") << std::optional<QString>() << 3 << "分组";
        // Selection 2 names an existing group, yet a set tag is expected to take over the title.
        QTest::addRow("a tag wins over the group")
            << std::optional<QString>("数据库") << 2 << "标签 · 数据库";
        QTest::addRow("a tag with all") << std::optional<QString>("CI") << 0 << "标签 · CI";
    }
    void listTitle()
    {
        QFETCH(std::optional<QString>, tag);
        QFETCH(int, selection);
        QFETCH(QString, expected);
        ServerGroup group(QUuid::createUuid(), QStringLiteral("数据平台"), 0, std::nullopt);
        // The fourth selection gets a fresh id that matches no group in the list passed below, so
        // its row expects the generic title rather than a name.
        const QList<GroupSelection> selections{GroupSelection::all(), GroupSelection::ungrouped(),
                                               GroupSelection::group(group.id()),
                                               GroupSelection::group(QUuid::createUuid())};
        // Only the one group is offered for name lookup, which is what makes the fourth selection
        // a group that is gone.
        QCOMPARE(SidebarRules::listTitle(tag, selections[selection], {&group}), expected);
    }

    void emptyState_data()
    {
        QTest::addColumn<bool>("hasServers");
        QTest::addColumn<QString>("quickFilter");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("hint");
        QTest::addColumn<QString>("action");
        QTest::addRow("no servers at all") << false << "all"
                                           << "还没有服务器"
                                           << "server.rack" << false << "新增服务器";
        // Without servers, choosing "online" is expected to change neither the title nor the
        // action.
        QTest::addRow("no servers, online chosen") << false << "online"
                                                   << "还没有服务器"
                                                   << "server.rack" << false << "新增服务器";
        // The probe hint is expected only with servers present and the "online" filter; the
        // "recent" row below expects no hint.
        QTest::addRow("none online") << true << "online"
                                     << "还没有在线探活结果"
                                     << "line.3.horizontal.decrease.circle" << true << "清除筛选";
        QTest::addRow("none match") << true << "recent"
                                    << "没有匹配的服务器"
                                    << "line.3.horizontal.decrease.circle" << false << "清除筛选";
    }
    void emptyState()
    {
        QFETCH(bool, hasServers);
        QFETCH(QString, quickFilter);
        // The raw column text ("all", "online", "recent") becomes the QuickFilter value the rules
        // take.
        const QuickFilter filter = fromRawValue<QuickFilter>(quickFilter);
        QTEST(SidebarRules::emptyTitle(hasServers, filter), "title");
        // The symbol and the action title depend on hasServers alone, so the filter is not passed
        // to them.
        QTEST(SidebarRules::emptySymbol(hasServers), "symbol");
        QTEST(SidebarRules::showsProbeHint(hasServers, filter), "hint");
        QTEST(SidebarRules::emptyActionTitle(hasServers), "action");
    }

    void groupTint_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tint");
        QTest::addRow("production") << "生产环境"
                                    << "prod";
        QTest::addRow("staging") << "测试环境"
                                 << "stage";
        QTest::addRow("development") << "开发环境"
                                     << "dev";
        QTest::addRow("infrastructure") << "基础设施"
                                        << "infra";
        // Only the whole name counts: a prefix, or the same name with a leading space, falls back
        // to "accent".
        QTest::addRow("a prefix is not a match") << "开发"
                                                 << "accent";
        QTest::addRow("spaces are not trimmed") << " 开发环境"
                                                << "accent";
        QTest::addRow("any other name") << "数据平台"
                                        << "accent";
    }
    void groupTint()
    {
        QFETCH(QString, name);
        QTEST(SidebarRules::groupTint(name), "tint");
    }

    void serverSymbol_data()
    {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("symbol");
        QTest::addRow("no tags") << QStringList{} << "server.rack";
        QTest::addRow("database inside a name") << QStringList{"订单数据库"} << "cylinder.split.1x2";
        QTest::addRow("cache") << QStringList{"Redis", "缓存"} << "cylinder.split.1x2";
        QTest::addRow("jump host") << QStringList{"跳板机"} << "shield.lefthalf.filled";
        // The order of the tags does not matter: a database tag listed after a jump-host tag still
        // decides the symbol.
        QTest::addRow("jump host first, database later: database wins")
            << QStringList{"跳板", "数据库"} << "cylinder.split.1x2";
        QTest::addRow("other tags") << QStringList{"MySQL", "Java"} << "server.rack";
    }
    void serverSymbol()
    {
        QFETCH(QStringList, tags);
        QTEST(SidebarRules::serverSymbol(tags), "symbol");
    }

    void lastConnectedText_data()
    {
        QTest::addColumn<std::optional<QDateTime>>("at");
        QTest::addColumn<QString>("expected");
        const QDateTime now(QDate(2026, 3, 18), QTime(15, 30));
        QTest::addRow("never") << std::optional<QDateTime>() << "从未连接";
        QTest::addRow("just now") << std::optional<QDateTime>(now) << "现在";
        QTest::addRow("seconds") << std::optional<QDateTime>(now.addSecs(-42)) << "42秒钟前";
        QTest::addRow("minutes") << std::optional<QDateTime>(now.addSecs(-5 * 60)) << "5分钟前";
        // Three hours and 59 seconds still reads as 3 hours, so the leftover below a whole hour is
        // dropped.
        QTest::addRow("hours") << std::optional<QDateTime>(now.addSecs(-3 * 3600 - 59)) << "3小时前";
        QTest::addRow("yesterday, named") << std::optional<QDateTime>(now.addDays(-1)) << "昨天";
        QTest::addRow("three days") << std::optional<QDateTime>(now.addDays(-3)) << "3天前";
        QTest::addRow("last week, named") << std::optional<QDateTime>(now.addDays(-8)) << "上周";
        QTest::addRow("months") << std::optional<QDateTime>(now.addMonths(-4)) << "4个月前";
        QTest::addRow("last year, named") << std::optional<QDateTime>(now.addYears(-1).addDays(-3)) << "去年";
        // A time 59 seconds ahead of the clock still reads as now; two hours ahead reads as a
        // future time.
        QTest::addRow("within the clock's minute") << std::optional<QDateTime>(now.addSecs(59)) << "现在";
        QTest::addRow("in the future") << std::optional<QDateTime>(now.addSecs(2 * 3600)) << "2小时后";
    }
    void lastConnectedText()
    {
        QFETCH(std::optional<QDateTime>, at);
        // This must equal the now used in the data slot, or every offset there would shift.
        const QDateTime now(QDate(2026, 3, 18), QTime(15, 30));
        QTEST(SidebarRules::lastConnectedText(at, now), "expected");
    }
};

QTEST_GUILESS_MAIN(TestSidebarRules)
#include "tst_sidebarrules.moc"
