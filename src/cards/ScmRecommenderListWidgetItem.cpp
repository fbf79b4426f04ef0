/*
 * Turns a finished picture download into the row's icon. createNetworkAccessManager() makes a
 * manager that belongs to the row, and slot_replyFinished() decodes the reply, scales the picture
 * and then disposes of both reply and manager, so the next download needs a new manager.
 */
#include "ScmRecommenderListWidgetItem.h"

#include "Logging.h"

#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPixmap>

namespace {

const char* const kSource = "src/cards/ScmRecommenderListWidgetItem";

} // namespace

ScmRecommenderListWidgetItem::ScmRecommenderListWidgetItem(const QString& text, QListWidget* list, int type)
    : QObject(nullptr)
    , QListWidgetItem(text, list, type)
{
}

QNetworkAccessManager* ScmRecommenderListWidgetItem::createNetworkAccessManager()
{
    return new QNetworkAccessManager(this);
}

void ScmRecommenderListWidgetItem::slot_replyFinished(QNetworkReply* reply)
{
    if (!reply)
        return;
    if (reply->error() != QNetworkReply::NoError) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "slot_replyFinished() - network error: \"%s\"",
                       qUtf8Printable(reply->errorString()));
    } else {
        // Decodes straight from the reply, which therefore has to live until read() is done.
        QImageReader reader(reply);
        const QImage image = reader.read();
        if (image.isNull()) {
            errPrintfStyle(msSinceStart(), kSource, __LINE__,
                           "slot_replyFinished() - invalid image, error code: %d, \"%s\"", int(reader.error()),
                           qUtf8Printable(reader.errorString()));
        } else {
            // Keeps the proportions: with an edge of 32, a picture of 200 by 100 becomes 32 by 16.
            setData(Qt::DecorationRole, QPixmap::fromImage(image).scaled(iconEdge, iconEdge, Qt::KeepAspectRatio,
                                                                          Qt::SmoothTransformation));
        }
    }
    // Deferred, because this slot may be running inside a signal of either object; the reply can
    // thus still be asked for its manager.
    reply->deleteLater();
    if (QNetworkAccessManager* manager = reply->manager())
        manager->deleteLater();
}
