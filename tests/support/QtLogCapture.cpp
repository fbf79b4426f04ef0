/*
 * Puts a handler in front of Qt's current one, copies the wanted messages into a list and passes
 * each message on. Qt takes a plain function as its handler, so the list, the flag and the earlier
 * handler are kept at file level, and only one capture may exist at a time.
 */
#include "QtLogCapture.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex logMutex;
QStringList* capturedLines = nullptr;
QtMessageHandler previousHandler = nullptr;
bool capturedWarnings = false;

void captureMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtCriticalMsg || (capturedWarnings && type == QtWarningMsg)) {
        QMutexLocker locker(&logMutex);
        if (capturedLines)
            capturedLines->append(message);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

}

QtLogCapture::QtLogCapture(bool warningsToo)
{
    QMutexLocker locker(&logMutex);
    capturedLines = new QStringList();
    capturedWarnings = warningsToo;
    previousHandler = qInstallMessageHandler(captureMessage);
}

QtLogCapture::~QtLogCapture()
{
    // The handler is taken out before the list goes; a call already inside it finds the list null
    // under the lock.
    qInstallMessageHandler(previousHandler);
    QMutexLocker locker(&logMutex);
    delete capturedLines;
    capturedLines = nullptr;
    previousHandler = nullptr;
    capturedWarnings = false;
}

QStringList QtLogCapture::lines() const
{
    QMutexLocker locker(&logMutex);
    return capturedLines ? *capturedLines : QStringList();
}

// Counts matching lines, so a text twice in one line counts once.
int QtLogCapture::count(const QString& text) const
{
    int found = 0;
    for (const QString& line : lines()) {
        if (line.contains(text))
            ++found;
    }
    return found;
}

void QtLogCapture::clear()
{
    QMutexLocker locker(&logMutex);
    if (capturedLines)
        capturedLines->clear();
}
