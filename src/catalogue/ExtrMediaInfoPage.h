#pragma once

#include "MediaList.h"
#include "ExtrMediaWidget.h"
#include "SocialMediaRecommendation.h"

#include <QList>
#include <QPointer>

class ExtrMediaInfoWidget;
class PreviewImageWidget;
class Properties;
class QHBoxLayout;
class QVBoxLayout;
class ScmRecommenderListWidget;

// The information tab of an extras window: the information block of the
// object (programme or clip, with its description), optionally a preview
// picture above it, and the column of recommenders at the right edge while
// a social-media plug-in is present. The page follows its object's list
// for a new picture and for the object's removal. GUI thread only.
class ExtrMediaInfoPage : public ExtrMediaWidget {
    Q_OBJECT

public:
    ExtrMediaInfoPage(Properties* properties, QWidget* parent);
    ~ExtrMediaInfoPage() override;

    void setMediaContent(MediaList* list, MediaObject* object) override;
    void setPreviewImage(const QPixmap& picture) override;
    void reset() override;
    void showPreviewImageWidget(bool show);
    void socialMediaAvailable(bool available);
    void broadcastServicesAvailable(bool) {}
    void streamingServicesAvailable(bool) {}
    void updateView() {}
    void setPreferredPageHeight(int height);
    void setRecommenders(const QList<SocialMediaRecommendation>& recommendations);

    MediaObject* getMediaObject() const { return _object; }
    PreviewImageWidget* getPreviewImage() const { return _preview; }
    ExtrMediaInfoWidget* getInfoWidget() const { return _info; }
    ScmRecommenderListWidget* getRecommenders() const { return _recommenders; }

public slots:
    void slot_infoWidgetHeightChanged(int height);
    void slot_logoUpdated(MediaList* list, MediaObject* object);
    void slot_mediaObjectIsToBeRemoved(MediaList* list, MediaObject* object);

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
    QHBoxLayout* _mainRow;
    QVBoxLayout* _leftColumn;
    QHBoxLayout* _previewRow;
    bool _previewShown = false;
    bool _recommendersShown = false;
};
