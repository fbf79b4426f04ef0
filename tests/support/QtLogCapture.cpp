#include "QtLogCapture.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex logMutex;
QStringList* capturedLines = nullptr;
QtMessageHandler previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtCriticalMsg) {
        QMutexLocker locker(&logMutex);
        if (capturedLines)
            capturedLines->append(message);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

}

QtLogCapture::QtLogCapture()
{
    QMutexLocker locker(&logMutex);
    capturedLines = new QStringList();
    previousHandler = qInstallMessageHandler(captureMessage);
}

QtLogCapture::~QtLogCapture()
{
    qInstallMessageHandler(previousHandler);
    QMutexLocker locker(&logMutex);
    delete capturedLines;
    capturedLines = nullptr;
    previousHandler = nullptr;
}

QStringList QtLogCapture::lines() const
{
    QMutexLocker locker(&logMutex);
    return capturedLines ? *capturedLines : QStringList();
}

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
