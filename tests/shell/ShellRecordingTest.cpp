// The program over the virtual stick while it records: SIGTERM ends it in
// order, without a question nobody could answer, and the recording ends as
// at its normal end: the file closed with whole packets that ffprobe reads,
// the recording's row and sidecar at the time it really stopped.
#include "ExternalTool.h"
#include "TempDir.h"
#include "ruda_db.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <sys/stat.h>

namespace {

// A scan of the two sample multiplexes and a start under ASan on a loaded
// machine.
const int kScanMs = 150000;
const int kStartMs = 90000;
const int kQuitMs = 60000;
// The timer starts once the second start runs (or at its start, overdue).
const int kRecordingDelaySeconds = 20;
const qint64 kPacketsBeforeSignal = 400;

QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The end of a program's log, or its sanitizer report whole when it has one.
std::string logTail(const QByteArray& text)
{
    for (const char* mark : {"ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer"}) {
        const int at = text.indexOf(mark);
        if (at >= 0)
            return text.mid(std::max(0, at - 200), 12000).toStdString();
    }
    return text.right(4000).toStdString();
}

struct RecordingRow {
    int start = 0;
    int end = 0;
    int rows = 0;
};

RecordingRow readRecordingRow(const QString& database)
{
    RecordingRow row;
    ruda_db_t* db = nullptr;
    if (ruda_db_open(database.toLocal8Bit().constData(), &db, 0) != RUDA_OK)
        return row;
    ruda_db_result_t* result = nullptr;
    if (ruda_db_execute(db, "SELECT start_time, end_time FROM recording;", &result) == RUDA_OK) {
        while (ruda_db_result_next_row(result) == 0) {
            ++row.rows;
            ruda_db_result_get_int(result, "start_time", &row.start);
            ruda_db_result_get_int(result, "end_time", &row.end);
        }
    }
    ruda_db_result_free(result);
    ruda_db_close(db);
    return row;
}

class ShellRecordingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = QString::fromStdString(dir.path());
        const QString runtime = home + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        chmod(runtime.toLocal8Bit().constData(), 0700);
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home);
        environment.insert("XDG_RUNTIME_DIR", runtime);
        environment.insert("XDG_CONFIG_HOME", home + QStringLiteral("/config"));
        environment.insert("XDG_DATA_HOME", home + QStringLiteral("/data"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("ORVIK_TUNER", "virtual");
        environment.insert("ORVIK_VIRTUAL_STICK_SPEED", "4");
    }
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }
    // The program's own arguments: the build's plug-ins and theme, a data
    // directory of the test's.
    QStringList arguments() const
    {
        return {"-p", "Recording", "-d", data(), "-l", QStringLiteral(ORVIK_LIBRARY_DIR), "-t",
                QStringLiteral(ORVIK_RUN_THEME_DIR)};
    }
    QString data() const { return home + QStringLiteral("/orvik-data"); }
    std::string log() const { return logTail(fileText(home + QStringLiteral("/orvik.log"))); }

    TempDir dir;
    QString home;
    QProcessEnvironment environment;
    QProcess program;
};

TEST_F(ShellRecordingTest, SigtermWhileRecordingQuitsInOrderAndClosesTheRecording)
{
    // A first run scans and sets the recording, then quits.
    QProcess schedule;
    schedule.setProcessEnvironment(environment);
    schedule.setStandardErrorFile(home + QStringLiteral("/schedule.log"));
    schedule.start(QStringLiteral(ORVIK_SCHEDULE_PROBE),
                   QStringList{"Orvik HD", QString::number(kRecordingDelaySeconds)} + arguments());
    ASSERT_TRUE(schedule.waitForFinished(kScanMs));
    const QByteArray scheduled = schedule.readAllStandardOutput();
    ASSERT_EQ(schedule.exitCode(), 0) << logTail(fileText(home + QStringLiteral("/schedule.log")));
    const int prefix = scheduled.indexOf("scheduled=");
    ASSERT_GE(prefix, 0) << scheduled.toStdString();
    const QString stream = QString::fromUtf8(scheduled.mid(prefix + 10).split('\n').first());
    const int plannedEnd = int(std::time(nullptr)) + kRecordingDelaySeconds + 3600;

    // The program itself starts on that directory and records.
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setStandardOutputFile(home + QStringLiteral("/orvik.log"));
    program.start(QStringLiteral(ORVIK_PROGRAM), arguments());
    ASSERT_TRUE(program.waitForStarted(kStartMs));
    QElapsedTimer waited;
    waited.start();
    while (QFileInfo(stream).size() < 188 * kPacketsBeforeSignal && waited.elapsed() < kStartMs &&
           program.state() == QProcess::Running)
        QThread::msleep(100);
    ASSERT_GE(QFileInfo(stream).size(), 188 * kPacketsBeforeSignal) << stream.toStdString() << "\n"
                                                                    << log();

    const int signalled = int(std::time(nullptr));
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(kQuitMs)) << "the quit waits on something: " << log();
    const int ended = int(std::time(nullptr));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << log();

    // Closed: whole packets only, and the file no longer grows.
    const QByteArray bytes = fileText(stream);
    ASSERT_GE(bytes.size(), 188 * kPacketsBeforeSignal);
    EXPECT_EQ(bytes.size() % 188, 0);
    for (int at = 0; at + 188 <= bytes.size(); at += 188)
        ASSERT_EQ(bytes[at], 0x47) << "packet " << at / 188;
    QThread::msleep(500);
    EXPECT_EQ(QFileInfo(stream).size(), bytes.size());

    // The row and the sidecar keep the time the recording really ended.
    const RecordingRow row = readRecordingRow(data() + QStringLiteral("/recorder.dat"));
    ASSERT_EQ(row.rows, 1);
    EXPECT_LE(row.start, signalled);
    EXPECT_GE(row.end, signalled);
    EXPECT_LE(row.end, ended);
    EXPECT_LT(row.end, plannedEnd);
    const QString sidecar = QFileInfo(stream).path() + QLatin1Char('/') + QFileInfo(stream).completeBaseName() +
                            QStringLiteral(".xml");
    EXPECT_TRUE(fileText(sidecar).contains("<end_time>" + QByteArray::number(row.end) + "</end_time>"))
        << fileText(sidecar).toStdString();

    const std::string ffprobe = externaltool::find("ffprobe");
    if (ffprobe.empty()) {
        if (externaltool::requiredHere())
            FAIL() << "ffprobe is missing (tools/install-deps installs ffmpeg)";
        GTEST_SKIP() << "ffprobe is not installed: the file was checked by the test only";
    }
    const externaltool::Result probe = externaltool::run(
        ffprobe, {"-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", stream.toStdString()});
    ASSERT_EQ(probe.status, 0) << probe.out;
    EXPECT_NE(probe.out.find("h264"), std::string::npos) << probe.out;
}

} // namespace
