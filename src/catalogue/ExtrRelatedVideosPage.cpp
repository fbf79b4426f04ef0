/*
 * Presents one clip and turns clicks and swipes into signals, leaving playback and the choice of
 * the next clip to the receiver. setMediaContent fills the information block, then updateView sets
 * the picture or starts its download; the list's logo signal later leads back to updateView. The
 * main row starts empty: streamingServicesAvailable adds the clip's column or a notice, and
 * socialMediaAvailable adds the recommenders. Call streamingServicesAvailable(true) before
 * setMediaContent, because the preview has no parent until its column is in the layout and would
 * open as a window when shown.
 */
#include "ExtrRelatedVideosPage.h"

#include "ClipObject.h"
#include "ExtrMediaInfoWidget.h"
#include "ExtrWidgetFactory.h"
#include "ExtrasTheme.h"
#include "Logging.h"
#include "PlaylistObject.h"
#include "PreviewImageWidget.h"
#include "Properties.h"
#include "ScmRecommenderListWidget.h"
#include "ScreenGeometryUtils.h"
#include "SwipeGesture.h"
#include "SwipeGestureRecognizer.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

const char* const kSource = "src/catalogue/ExtrRelatedVideosPage";

} // namespace

ExtrRelatedVideosPage::ExtrRelatedVideosPage(Properties* properties, QWidget* parent)
    : ExtrMediaWidget(parent)
    , _properties(properties)
{
    setObjectName(QStringLiteral("ExtrRelatedVideosPage"));
    _recommenders = new ScmRecommenderListWidget(properties, nullptr);
    _preview = new PreviewImageWidget(nullptr);
    _info = new ExtrMediaInfoWidget(properties, nullptr);
    // The large preview above already shows the clip, so the block's own picture is switched off.
    _info->showPreviewImage(false);
    _info->setMaximumWidth(2 * ScreenGeometryUtils::getDefaultUnitWidth() + 4);
    _preview->setBorderWidth(properties->getInt("preview-image-border-width", 8));
    const QSize previewSize(properties->getInt("preview-image-width", 320),
                            properties->getInt("preview-image-height", 240));
    _preview->setMinimumSize(previewSize);
    _preview->setMaximumSize(previewSize);

    _recommendersColumn = new QVBoxLayout();
    _recommendersColumn->addWidget(_recommenders);
    _recommendersColumn->addStretch();

    // The recogniser watches the page's events as an event filter and reports through its signal.
    _swipe = new SwipeGestureRecognizer(this);
    installEventFilter(_swipe);
    connect(_swipe, &SwipeGestureRecognizer::signal_swipeTriggered, this, &ExtrRelatedVideosPage::slot_swipeEvent);

    auto* previewRow = new QHBoxLayout();
    previewRow->addWidget(_preview, 0, Qt::AlignHCenter);
    // Built complete but not yet added to _mainRow, so it has no owner until
    // streamingServicesAvailable(true) inserts it.
    _leftColumn = new QVBoxLayout();
    _leftColumn->setContentsMargins(0, 0, 0, 0);
    _leftColumn->setSpacing(0);
    _leftColumn->addLayout(previewRow);
    _leftColumn->addSpacing(properties->getInt("preview-image-to-clip-info-spacer", 7));
    _leftColumn->addWidget(_info);
    _mainRow = new QHBoxLayout();
    _mainRow->setContentsMargins(0, 0, 0, 0);
    _mainRow->setSpacing(0);
    setLayout(_mainRow);

    _preview->setBorderColor(ExtrasTheme::color(properties, "preview-image-widget-border-color", "cecece"));
    connect(_preview, &PreviewImageWidget::signal_clicked, this, &ExtrRelatedVideosPage::slot_previewImageClicked);
    connect(_info, &ExtrMediaInfoWidget::signal_heightChanged, this,
            &ExtrRelatedVideosPage::slot_infoWidgetHeightChanged);
}

ExtrRelatedVideosPage::~ExtrRelatedVideosPage()
{
    disconnectList();
    delete _recommenders;
    delete _preview;
    delete _info;
    // The recogniser is detached from the page before it is deleted.
    disconnect(_swipe, &SwipeGestureRecognizer::signal_swipeTriggered, this, &ExtrRelatedVideosPage::slot_swipeEvent);
    removeEventFilter(_swipe);
    delete _swipe;
    // Columns outside _mainRow have no owner and are deleted here. Deleting the left column also
    // deletes the preview row nested in it; columns inside go with the page's layout.
    if (!_recommendersShown)
        delete _recommendersColumn;
    if (!_leftColumnShown)
        delete _leftColumn;
}

void ExtrRelatedVideosPage::disconnectList()
{
    if (_list)
        disconnect(_list, &MediaList::signal_logoUpdated, this, &ExtrRelatedVideosPage::slot_logoUpdated);
}

void ExtrRelatedVideosPage::setMediaContent(MediaList* list, MediaObject* clip)
{
    // Must run while _list still names the old list. It also keeps a list that is set again from
    // being connected twice.
    disconnectList();
    _list = list;
    _object = clip;
    // The pointers are already stored here, so a null clip makes hasMediaContent() false even
    // though the call stops early and the widgets keep their content.
    if (!list) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "setMediaContent() - invalid media list");
        return;
    }
    if (!clip) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "setMediaContent() - invalid media object");
        return;
    }
    _info->setMediaContent(list, clip);
    // A list or object of another type arrives as null, and updateView then logs it and returns.
    updateView(qobject_cast<PlaylistObject*>(list), dynamic_cast<ClipObject*>(clip));
    _preview->show();
    connect(list, &MediaList::signal_logoUpdated, this, &ExtrRelatedVideosPage::slot_logoUpdated);
}

void ExtrRelatedVideosPage::updateView(PlaylistObject* playlist, ClipObject* clip)
{
    if (!playlist) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "updateView() - invalid list");
        return;
    }
    if (!clip) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "updateView() - invalid clip");
        return;
    }
    const QPixmap logo = playlist->getLogo(clip, 0, 0);
    if (logo.isNull()) {
        // Clears the previous clip's picture, which would otherwise stand beside the new clip's
        // text during the download.
        _preview->reset();
        clip->downloadLogo(); // arrives through the playlist's logo signal
    } else {
        _preview->setPixmap(logo);
    }
    update();
}

void ExtrRelatedVideosPage::setPreviewImage(const QPixmap& picture)
{
    _info->setPreviewImage(picture);
}

void ExtrRelatedVideosPage::reset()
{
    _preview->reset();
    _preview->hide();
    _info->reset();
    _recommenders->reset();
    // The list is left before its pointer is cleared. Which columns are in the layout does not
    // change, so the page can be filled again without new availability calls.
    disconnectList();
    _list = nullptr;
    _object = nullptr;
}

void ExtrRelatedVideosPage::resetRecommenders()
{
    _recommenders->reset();
}

void ExtrRelatedVideosPage::setRecommenders(const QList<SocialMediaRecommendation>& recommendations)
{
    _recommenders->setRecommenders(recommendations);
}

void ExtrRelatedVideosPage::setPreferredPageHeight(int height)
{
    _recommenders->setPreferredHeight(height);
}

void ExtrRelatedVideosPage::streamingServicesAvailable(bool available)
{
    if (available) {
        if (!_leftColumnShown) {
            // Index 0 keeps the clip's column leftmost, and the stretch goes to the end.
            // Recommenders added afterwards land behind the stretch at the right edge; if they
            // were added before, they sit directly beside the clip's column.
            _mainRow->insertLayout(0, _leftColumn);
            _mainRow->addStretch();
            _leftColumnShown = true;
        }
    } else {
        // The notice is built once and kept for repeated calls. The layout makes it a child of the
        // page, so it needs no delete in the destructor.
        if (!_featurePanel) {
            _featurePanel = ExtrWidgetFactory::createFeatureNotSupportedWidget(
                QStringLiteral("Feature not available"), QStringLiteral("Streaming Plugin is not loaded"),
                QStringLiteral("This feature is not available in this version"), _properties);
            _mainRow->insertWidget(0, _featurePanel);
            _mainRow->insertStretch(1);
        }
        // Clearing the flag hands the column back to the destructor and lets socialMediaAvailable
        // add it again.
        if (_recommendersShown) {
            _mainRow->removeItem(_recommendersColumn);
            _recommendersShown = false;
        }
        // Removing a layout does not hide the widgets in it.
        _recommenders->hide();
    }
    updateGeometry();
}

void ExtrRelatedVideosPage::socialMediaAvailable(bool available)
{
    if (available && !_recommendersShown)
        _mainRow->addLayout(_recommendersColumn);
    else if (!available && _recommendersShown)
        _mainRow->removeItem(_recommendersColumn);
    _recommendersShown = available;
    // Follows addLayout, which gives the widget its parent; without one it would be shown as a
    // separate window.
    _recommenders->setVisible(available);
    updateGeometry();
}

void ExtrRelatedVideosPage::swipeTriggered(SwipeGesture* gesture)
{
    // A gesture passed in from outside takes the same path as one from the page's own recogniser;
    // the slot does not use the target.
    slot_swipeEvent(gesture, this);
}

void ExtrRelatedVideosPage::resizeEvent(QResizeEvent* event)
{
    _info->resize(event->size());
    QWidget::resizeEvent(event);
}

void ExtrRelatedVideosPage::slot_previewImageClicked()
{
    // Both are guarded pointers, so a receiver gets null for a list or clip that has been reset or
    // destroyed.
    emit signal_previewImageClicked(_list, _object);
}

void ExtrRelatedVideosPage::slot_logoUpdated(MediaList* list, MediaObject* object)
{
    // The list can report logos of its other clips too; those are ignored.
    if (!object || object != _object || !list)
        return;
    auto* playlist = qobject_cast<PlaylistObject*>(list);
    auto* clip = dynamic_cast<ClipObject*>(object);
    if (playlist && clip)
        updateView(playlist, clip);
}

void ExtrRelatedVideosPage::slot_swipeEvent(SwipeGesture* gesture, QObject*)
{
    if (!gesture)
        return;
    switch (gesture->getSwipeDirection()) {
    // Swiping right goes back and swiping left goes forward, as when turning pages; other
    // directions do nothing.
    case SwipeGesture::SWIPE_RIGHT:
        emit signal_selectPrevious();
        break;
    case SwipeGesture::SWIPE_LEFT:
        emit signal_selectNext();
        break;
    default:
        break;
    }
}

void ExtrRelatedVideosPage::slot_infoWidgetHeightChanged(int height)
{
    // The preview belongs to the left column, so its height is counted whether or not it is
    // visible. With the defaults, a block of 200 gives 200 + 7 + 240 = 447; recommenders 500 high
    // would raise the page to 500.
    const int total = height + _properties->getInt("preview-image-to-clip-info-spacer", 7) + _preview->height();
    const int fitted = qMax(total, _recommenders->height());
    setMinimumHeight(fitted);
    resize(width(), fitted);
}
