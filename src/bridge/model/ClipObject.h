#pragma once

#include <QPixmap>
#include <QString>

#include "MediaObject.h"
#include "ResourceListener.h"

class Resource;

// The media object of one engine clip, recording or recording timer. It
// downloads its picture through the engine's resources; the loaded file
// becomes a pixmap in the GUI thread.
class ClipObject : public MediaObject, public ResourceListener {
public:
    explicit ClipObject(QObject* parent = nullptr);
    // Withdraws a pending picture request, so that it is never called back.
    ~ClipObject() override;

    bool init(AvContent* content, int pluginId) override;
    void downloadLogo() override;
    void setLogo(QPixmap logo) override;
    void setDefaultLogo(QPixmap logo) override;
    QPixmap getLogo() override;
    QPixmap getDefaultLogo() override;

    // Engine resource thread, with the engine's resource lock held.
    void notifyResourceLoaded(int id, Resource* resource, bool ok) override;

    QString getUploader() const { return _uploader; }
    int getViewCount() const { return _viewCount; }
    // The engine clip's rating, 0.0 to 1.0 as the plug-in gives it.
    double getRating() const { return _rating; }

    // Drops the engine item and deletes the object in the GUI thread, after
    // the queued deliveries that name it; callable from any thread.
    void releaseLater();

    static bool lessThanAsc(MediaObject* a, MediaObject* b);
    static bool lessThanDesc(MediaObject* a, MediaObject* b);

private:
    void showLogoFile(const QString& path);

    QPixmap _logo;
    QPixmap _defaultLogo;
    QString _uploader;
    int _viewCount = 0;
    double _rating = 0.0;
    Resource* _pendingResource = nullptr;
};
