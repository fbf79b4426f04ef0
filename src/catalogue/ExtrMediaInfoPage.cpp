/*
 * Keeps an information block, a preview picture and a recommenders column, and fits the page's
 * height to them. setMediaContent hands the object to the information block, whose text change
 * comes back through slot_infoWidgetHeightChanged and sets the height. The preview row and the
 * recommenders column join the layout on demand; one flag for each records whether it is in, and
 * the destructor relies on these flags. The current list's signals drive the logo and removal
 * slots, so the old list is left before a new one is taken.
 */
#include "ExtrMediaInfoPage.h"

#include "ClipObject.h"
#include "ExtrMediaInfoWidget.h"
#include "ExtrasTheme.h"
#include "MediaList.h"
#include "PreviewImageWidget.h"
#include "Properties.h"
#include "ScmRecommenderListWidget.h"
#include "ScreenGeometryUtils.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

ExtrMediaInfoPage::ExtrMediaInfoPage(Properties* properties, QWidget* parent)
    : ExtrMediaWidget(parent)
    , _properties(properties)
{
    setObjectName(QStringLiteral("ExtrMediaInfoPage"));
    _info = new ExtrMediaInfoWidget(properties, nullptr);
    // The page has a preview of its own, so the clip block's picture is switched off.
    _info->showPreviewImage(false);
    _info->setMaximumWidth(2 * ScreenGeometryUtils::getDefaultUnitWidth() + 4);

    _preview = new PreviewImageWidget(nullptr);
    _preview->setBorderWidth(properties->getInt("preview-image-border-width", 8));
    _preview->playMarkOn = false;
    const QSize previewSize(properties->getInt("preview-image-width", 320),
                            properties->getInt("preview-image-height", 240));
    _preview->setMinimumSize(previewSize);
    _preview->setMaximumSize(previewSize);
    _preview->hide();

    _recommenders = new ScmRecommenderListWidget(properties, nullptr);
    _recommendersColumn = new QVBoxLayout();
    _recommendersColumn->addWidget(_recommenders);
    _recommendersColumn->addStretch();

    // Like _recommendersColumn, this row starts outside the page's layout and without a parent.
    // Its widget becomes a child of the page once showPreviewImageWidget inserts the row.
    _previewRow = new QHBoxLayout();
    _previewRow->addWidget(_preview, 0, Qt::AlignHCenter);
    _leftColumn = new QVBoxLayout();
    _leftColumn->setContentsMargins(0, 0, 0, 0);
    _leftColumn->setSpacing(0);
    _leftColumn->addSpacing(properties->getInt("preview-image-to-clip-info-spacer", 7));
    _leftColumn->addWidget(_info);
    _mainRow = new QHBoxLayout();
    _mainRow->setContentsMargins(0, 0, 0, 0);
    _mainRow->setSpacing(0);
    _mainRow->addLayout(_leftColumn);
    _mainRow->addStretch();
    setLayout(_mainRow);

    _preview->setBorderColor(ExtrasTheme::color(properties, "preview-image-widget-border-color", "cecece"));
    connect(_info, &ExtrMediaInfoWidget::signal_heightChanged, this, &ExtrMediaInfoPage::slot_infoWidgetHeightChanged);
}

ExtrMediaInfoPage::~ExtrMediaInfoPage()
{
    disconnectList();
    delete _info;
    delete _recommenders;
    // A column or row outside the layout has no owner and must be deleted here. One that is inside
    // goes with the page's layout, and _preview then goes as a child of the page.
    if (!_recommendersShown)
        delete _recommendersColumn;
    if (!_previewShown) {
        delete _previewRow;
        delete _preview;
    }
}

void ExtrMediaInfoPage::disconnectList()
{
    if (!_list)
        return;
    disconnect(_list, &MediaList::signal_logoUpdated, this, &ExtrMediaInfoPage::slot_logoUpdated);
    disconnect(_list, &MediaList::signal_objectIsToRemoved, this, &ExtrMediaInfoPage::slot_mediaObjectIsToBeRemoved);
}

void ExtrMediaInfoPage::setMediaContent(MediaList* list, MediaObject* object)
{
    // Leaving the old list first keeps one connection per signal; setting the same list twice
    // would otherwise run each slot twice.
    disconnectList();
    _list = list;
    _object = object;
    if (object)
        _info->setMediaContent(list, object);
    if (_previewShown && list) {
        const QPixmap logo = list->getLogo(object, 0, 0);
        if (!logo.isNull())
            _preview->setPixmap(logo);
        else if (auto* clip = dynamic_cast<ClipObject*>(object))
            clip->downloadLogo(); // arrives through the list's logo signal
        _preview->show();
    }
    if (list) {
        connect(list, &MediaList::signal_logoUpdated, this, &ExtrMediaInfoPage::slot_logoUpdated);
        connect(list, &MediaList::signal_objectIsToRemoved, this, &ExtrMediaInfoPage::slot_mediaObjectIsToBeRemoved);
    }
}

void ExtrMediaInfoPage::reset()
{
    _preview->reset();
    _preview->hide();
    _info->reset();
    _recommenders->reset();
    // Needs _list, so it must run before the pointer is cleared.
    disconnectList();
    _list = nullptr;
    _object = nullptr;
}

void ExtrMediaInfoPage::setPreviewImage(const QPixmap& picture)
{
    if (_previewShown && !picture.isNull())
        _preview->setPixmap(picture);
}

void ExtrMediaInfoPage::showPreviewImageWidget(bool show)
{
    // The flag keeps a repeated call from inserting the row twice. Index 0 puts it above the
    // spacer made in the constructor.
    if (show && !_previewShown)
        _leftColumn->insertLayout(0, _previewRow);
    else if (!show && _previewShown)
        _leftColumn->removeItem(_previewRow);
    _previewShown = show;
    updateGeometry();
}

void ExtrMediaInfoPage::socialMediaAvailable(bool available)
{
    if (available && !_recommendersShown)
        _mainRow->addLayout(_recommendersColumn);
    else if (!available && _recommendersShown)
        _mainRow->removeItem(_recommendersColumn);
    _recommendersShown = available;
    // Taking the column out of the layout does not hide its widget, so visibility is set too. This
    // follows addLayout, which makes the widget a child of the page; shown without a parent it
    // would open as a window.
    _recommenders->setVisible(available);
}

void ExtrMediaInfoPage::setPreferredPageHeight(int height)
{
    _recommenders->setPreferredHeight(height);
}

void ExtrMediaInfoPage::setRecommenders(const QList<SocialMediaRecommendation>& recommendations)
{
    _recommenders->setRecommenders(recommendations);
}

void ExtrMediaInfoPage::resizeEvent(QResizeEvent* event)
{
    _info->resize(event->size());
    QWidget::resizeEvent(event);
}

void ExtrMediaInfoPage::slot_logoUpdated(MediaList* list, MediaObject* object)
{
    // The signal may concern another object of the list, whose picture must not replace this one.
    if (!object || object != _object || !list || !dynamic_cast<ClipObject*>(object))
        return;
    setPreviewImage(list->getLogo(object, 0, 0));
}

void ExtrMediaInfoPage::slot_mediaObjectIsToBeRemoved(MediaList*, MediaObject* object)
{
    if (!object || object != _object)
        return;
    // reset() empties the description, so the no-data text has to be set after it.
    reset();
    _info->dataRemoved();
}

void ExtrMediaInfoPage::slot_infoWidgetHeightChanged(int height)
{
    // Takes the taller side. With the defaults, a block of 300 and a shown preview give 300 + 7 +
    // 240 = 547; recommenders 600 high would make it 600.
    int h = height;
    if (_previewShown)
        h += _properties->getInt("preview-image-to-clip-info-spacer", 7) + _preview->height();
    const int r = _recommenders->height();
    const int fitted = qMax(h, r);
    setMinimumHeight(fitted);
    resize(width(), fitted);
    updateGeometry();
}
