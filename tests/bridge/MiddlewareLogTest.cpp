/*
 * Checks how middleware log lines are passed to Qt's logging categories. The first test maps line
 * prefixes to category names; the second sends lines through a live MiddlewareLog and compares
 * what a temporary Qt message handler collected. The middleware has a level of its own, which
 * MiddlewareLog sets from the Qt rules and puts back when it is destroyed.
 */
#include "MiddlewareLog.h"

#include "LogCategories.h"
#include "Logging.h"
#include "ruda_debug.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Qt's messages as "<type> <category> <message>", type d, i, w or c.
class QtMessages {
public:
    QtMessages()
    {
        // Set before the handler is installed, because collect uses it from the first message on.
        current = this;
        previous = qInstallMessageHandler(collect);
    }
    ~QtMessages()
    {
        // Reverse order of the constructor: no message may reach collect once current is null.
        // Empty rules keep the filter from affecting later tests.
        qInstallMessageHandler(previous);
        current = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }
    QStringList lines()
    {
        QMutexLocker locker(&mutex);
        return collected;
    }

private:
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // Indexed by QtMsgType, whose values run debug, warning, critical, fatal, info; info is
        // last.
        static const char types[] = {'d', 'w', 'c', 'f', 'i'};
        QMutexLocker locker(&current->mutex);
        // The message is filled in last, so a "%1" inside it is left as it is.
        current->collected.append(QStringLiteral("%1 %2 %3")
                                      .arg(QLatin1Char(types[type]))
                                      .arg(QLatin1String(context.category))
                                      .arg(message));
    }

    static QtMessages* current;
    QtMessageHandler previous = nullptr;
    QMutex mutex;
    QStringList collected;
};

QtMessages* QtMessages::current = nullptr;

} // namespace

TEST(MiddlewareLog, LinesGoToTheirWritersCategory)
{
    // The start of a line decides, as a whole word: "engineering" is not "engine". Unknown and
    // empty lines fall back to orvik.middleware.
    const std::pair<const char*, const char*> cases[] = {
        {"engine: resource not recorded", "orvik.engine"},
        {"BroadcastPlugin: no channels", "orvik.tvplugin"},
        {"BroadcastRecorder: disk full", "orvik.tvplugin"},
        {"sitables: sections of table 0x42 are not used", "orvik.sitables"},
        {"mpeg2 demux: lost sync", "orvik.sitables"},
        {"umc session: first picture", "orvik.decoder"},
        {"recorder: cannot open", "orvik.recorder"},
        {"velk_player: no session", "orvik.decoder"},
        {"DVB adapter 0 was removed", "orvik.tuner"},
        {"virtual stick: firmware 1.0", "orvik.tuner"},
        {"ruda_db_open: damaged", "orvik.middleware"},
        {"engineering", "orvik.middleware"},
        {"", "orvik.middleware"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_STREQ(MiddlewareLog::categoryOf(c.first).categoryName(), c.second);
    }
}

TEST(MiddlewareLog, RulesDecideWhatIsWritten)
{
    const int level = ruda_debug_get_level();
    // Declared outside the inner block, so it is still collecting while the MiddlewareLog is
    // destroyed.
    QtMessages messages;
    {
        MiddlewareLog log;
        // By default errors and warnings only: the middleware formats no more.
        EXPECT_EQ(ruda_debug_get_level(), RUDA_DEBUG_ERROR | RUDA_DEBUG_WARNING);
        ruda_debug_log_category(RUDA_DEBUG_TRACE, "engine: hidden");
        ruda_debug_log("tuner: no stick");

        QLoggingCategory::setFilterRules(QStringLiteral("orvik.engine=true"));
        // Called after each change of the rules, so that the middleware starts to format the
        // engine's trace lines. The rule opens one category only; the sitables trace stays hidden.
        MiddlewareLog::followRules();
        ruda_debug_log_category(RUDA_DEBUG_TRACE, "engine: trace");
        ruda_debug_log_category(RUDA_DEBUG_INFO, "engine: info");
        ruda_debug_log_category(RUDA_DEBUG_TRACE, "sitables: still hidden");
        ruda_debug_log_category(RUDA_DEBUG_WARNING, "ruda_file_open: missing");
        debugPrintfStyle(5, "src/x", 1, "%s", "gui hidden");
        warnPrintfStyle(5, "src/x", 2, "%s", "gui warning");
    }
    // One joined string checks the number, order, type and category of the lines together.
    EXPECT_EQ(messages.lines().join(QLatin1Char('\n')).toStdString(),
              "c orvik.tuner tuner: no stick\n"
              "d orvik.engine engine: trace\n"
              "i orvik.engine engine: info\n"
              "w orvik.middleware ruda_file_open: missing\n"
              "w orvik.gui 5 ms - WARNING - src/x : 2 - gui warning");
    // The end of the block destroyed the log, which restored the level saved at the top.
    EXPECT_EQ(ruda_debug_get_level(), level);
}
