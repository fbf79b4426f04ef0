#pragma once

#include "MediaList.h"
#include "ExtrMediaWidget.h"
#include "SocialMediaRecommendation.h"

#include <QList>
#include <QPointer>

class ClipObject;
class ExtrMediaInfoWidget;
class PlaylistObject;
class PreviewImageWidget;
class Properties;
class QHBoxLayout;
class QVBoxLayout;
class ScmRecommenderListWidget;
class SwipeGesture;
class SwipeGestureRecognizer;

// The related-videos tab of both extras windows: one clip of the related
// playlist with its picture and play mark, its information and description,
// and who recommends it. A click on the picture asks to play the clip, a
// horizontal swipe for the next or previous related clip. Without a
// streaming plug-in it shows that the feature is not there. GUI thread only.
class ExtrRelatedVideosPage : public ExtrMediaWidget {
    Q_OBJECT

public:
    ExtrRelatedVideosPage(Properties* properties, QWidget* parent);
    ~ExtrRelatedVideosPage() override;

    void setMediaContent(MediaList* list, MediaObject* clip) override;
    // Goes to the information block; the page's own picture stays.
    void setPreviewImage(const QPixmap& picture) override;
    void reset() override;
    bool hasMediaContent() const { return _object != nullptr; }
    void updateView(PlaylistObject* playlist, ClipObject* clip);
    void resetRecommenders();
    void setRecommenders(const QList<SocialMediaRecommendation>& recommendations);
    void setPreferredPageHeight(int height);
    void streamingServicesAvailable(bool available);
    void socialMediaAvailable(bool available);
    void broadcastServicesAvailable(bool) {}
    void swipeTriggered(SwipeGesture* gesture);

    MediaObject* getMediaObject() const { return _object; }
    PreviewImageWidget* getPreviewImage() const { return _preview; }
    ExtrMediaInfoWidget* getInfoWidget() const { return _info; }
    ScmRecommenderListWidget* getRecommenders() const { return _recommenders; }
    QWidget* getFeaturePanel() const { return _featurePanel; }

signals:
    void signal_previewImageClicked(MediaList* list, MediaObject* clip);
    void signal_selectPrevious();
    void signal_selectNext();

public slots:
    void slot_previewImageClicked();
    void slot_logoUpdated(MediaList* list, MediaObject* object);
    void slot_swipeEvent(SwipeGesture* gesture, QObject* target);
    void slot_infoWidgetHeightChanged(int height);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void disconnectList();

    Properties* _properties;
    QPointer<MediaObject> _object;
    QPointer<MediaList> _list;
    PreviewImageWidget* _preview;
    ExtrMediaInfoWidget* _info;
    ScmRecommenderListWidget* _recommenders;
    QVBoxLayout* _recommendersColumn;
    SwipeGestureRecognizer* _swipe;
    QHBoxLayout* _mainRow;
    QVBoxLayout* _leftColumn;
    QWidget* _featurePanel = nullptr;
    bool _leftColumnShown = false;
    bool _recommendersShown = false;
};
