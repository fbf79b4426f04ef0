/*
 * Shows the details of one clip from a media list: texts in a column, with an optional preview
 * picture beside it. setMediaContent filters what it is given, remembers the clip in _clip and
 * lets updateView fill the labels. The title is the one text cut to fit, so elideTitle runs again
 * when the content, the picture or the widget's width changes, each time from the clip's full
 * title. reset() empties the labels and forgets the clip, after which those recalculations do
 * nothing.
 */
#include "ExtrClipInfoWidget.h"

#include "ClipObject.h"
#include "ExtrWidgetFactory.h"
#include "ExtrasTheme.h"
#include "MediaList.h"
#include "Properties.h"
#include "TimeTexts.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

// The properties must not be null: the logo height is read from them already in the initializer
// list.
ExtrClipInfoWidget::ExtrClipInfoWidget(Properties* properties, QWidget* parent)
    : ExtrMediaWidget(parent)
    , _properties(properties)
    , _logoLabel(new QLabel())
    , _listTitleLabel(new QLabel())
    , _pictureLabel(new QLabel())
    , _titleLabel(new QLabel())
    , _durationLabel(new QLabel())
    , _uploaderLabel(new QLabel())
    , _viewCountLabel(new QLabel())
    , _outer(new QHBoxLayout(this))
    , _logoHeight(properties->getInt("channel-logo-height", 32))
{
    setObjectName(QStringLiteral("ExtrClipInfoWidget"));
    auto* top = new QHBoxLayout();
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(_logoLabel, 0, Qt::AlignCenter);
    top->addSpacing(10);
    top->addWidget(_listTitleLabel, 0, Qt::AlignCenter);
    top->addStretch();

    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(top);
    column->addSpacing(10);
    // The order of this list is the order on screen, from top to bottom.
    for (QLabel* label : {_titleLabel, _uploaderLabel, _viewCountLabel, _durationLabel}) {
        column->addWidget(label);
        column->addSpacing(2);
    }
    // The labels were made without a parent; they get one when setLayout hands the nested layouts
    // to this widget. As a single item in _outer, the column also lets the picture be taken out
    // and put back beside it.
    auto* columnWidget = new QWidget(this);
    columnWidget->setLayout(column);

    _outer->setContentsMargins(0, 0, 0, 0);
    _outer->setSpacing(0);
    _outer->addWidget(columnWidget);
    _outer->addWidget(_pictureLabel);

    // Titles and names come from the catalogue: never read as rich text.
    for (QLabel* label : {_listTitleLabel, _titleLabel, _durationLabel, _uploaderLabel, _viewCountLabel})
        label->setTextFormat(Qt::PlainText);
    setMinimumHeight(140);
    setFocusPolicy(Qt::NoFocus);

    const QFont durationFont = ExtrasTheme::font(properties, "duration-text-font", "Arial, 15, 0, 0;");
    const QFont serviceFont = ExtrasTheme::font(properties, "service-text-font", "Arial, 15, 1, 0;");
    const QFont programFont = ExtrasTheme::font(properties, "program-text-font", "Arial, 20, 1, 0;");
    const QColor durationColor = ExtrasTheme::color(properties, "duration-text-font-color", "FFFFFF");
    const QColor serviceColor = ExtrasTheme::color(properties, "service-text-font-color", "FFFFFF");
    const QColor programColor = ExtrasTheme::color(properties, "program-text-font-color", "FFFFFF");
    ExtrWidgetFactory::setLookAndFeel(_durationLabel, durationFont, durationColor);
    // Mixed on purpose of the call: the duration's font with the service colour.
    ExtrWidgetFactory::setLookAndFeel(_viewCountLabel, durationFont, serviceColor);
    ExtrWidgetFactory::setLookAndFeel(_listTitleLabel, serviceFont, serviceColor);
    ExtrWidgetFactory::setLookAndFeel(_titleLabel, programFont, programColor);
    ExtrWidgetFactory::setLookAndFeel(_uploaderLabel, programFont, programColor);
}

ExtrClipInfoWidget::~ExtrClipInfoWidget()
{
    // Deleting a child widget takes it off its parent's list, so the base destructor does not
    // delete the labels a second time.
    delete _logoLabel;
    delete _listTitleLabel;
    delete _pictureLabel;
    delete _titleLabel;
    delete _durationLabel;
    delete _uploaderLabel;
    delete _viewCountLabel;
}

void ExtrClipInfoWidget::setMediaContent(MediaList* list, MediaObject* object)
{
    // Anything but a clip is ignored, and the view keeps what it showed before.
    if (!list || !object || object->getType() != MediaObject::OBJECT_TYPE_CLIP)
        return;
    auto* clip = dynamic_cast<ClipObject*>(object);
    if (!clip)
        return;
    // The title is read through this pointer again on later resizes, so the clip has to stay valid
    // until another one replaces it or reset() is called.
    _clip = clip;
    updateView(list, clip);
}

void ExtrClipInfoWidget::updateView(MediaList* list, ClipObject* clip)
{
    if (!list || !clip)
        return;
    const int seconds = clip->getDuration();
    // A duration of 0 or less leaves the time out but keeps the label's wording.
    _durationLabel->setText(tr("extras.clip.info.duration%1").arg(seconds > 0 ? TimeTexts::duration(seconds) : QString()));
    _uploaderLabel->setText(clip->getUploader());
    // The count goes in as tr's number argument, which fills %n and lets a translation choose the
    // plural form.
    _viewCountLabel->setText(tr("extras.clip.info.viewcount%n", "", clip->getViewCount()));
    const QPixmap logo = list->getDefaultLogo(clip, 0, _logoHeight);
    _logoLabel->setPixmap(logo);
    _logoLabel->setMinimumWidth(logo.isNull() ? 0 : logo.width());
    const QPixmap picture = list->getLogo(clip, 0, height());
    if (!picture.isNull()) {
        _pictureLabel->setPixmap(picture);
        // resizeEvent reads the picture's width from this label.
        _pictureLabel->resize(picture.size());
    }
    _listTitleLabel->setMinimumHeight(_logoHeight);
    _listTitleLabel->setText(list->getTitle());
    // With the widget 800 wide and a picture of 200, the title gets 600; with the picture switched
    // off or missing it gets the full width.
    elideTitle(_showPicture && !picture.isNull() ? width() - picture.width() : width());
}

void ExtrClipInfoWidget::elideTitle(int width)
{
    if (!_clip)
        return;
    const QFontMetrics metrics(_titleLabel->font());
    // Cut from the clip's title, not the label's text, so a wider widget brings back what was
    // elided. A picture wider than the widget would make the width negative, hence the lower bound
    // of 0.
    _titleLabel->setText(metrics.elidedText(_clip->getTitle(), Qt::ElideRight, qMax(0, width)));
}

void ExtrClipInfoWidget::setPreviewImage(const QPixmap& picture)
{
    // A picture that arrives while the preview is off is dropped, not kept for later.
    if (!_showPicture)
        return;
    // Scaled to the widget's current height: 320 by 180 at height 140 becomes about 249 wide. A
    // null picture is passed on unscaled and empties the label.
    const QPixmap scaled = picture.isNull() ? picture : picture.scaledToHeight(height(), Qt::FastTransformation);
    _pictureLabel->setPixmap(scaled);
    _pictureLabel->resize(scaled.size());
    if (_clip)
        elideTitle(scaled.isNull() ? width() : width() - scaled.width());
}

void ExtrClipInfoWidget::showPreviewImage(bool show)
{
    _showPicture = show;
    if (show) {
        // Taken out and appended again, so the picture ends up as the last item whether or not it
        // was in the layout.
        _outer->removeWidget(_pictureLabel);
        _outer->addWidget(_pictureLabel);
    } else {
        // Leaving the layout does not make a widget invisible; without hide() the label would stay
        // where it was.
        _outer->removeWidget(_pictureLabel);
        _pictureLabel->hide();
    }
}

void ExtrClipInfoWidget::reset()
{
    for (QLabel* label : {_logoLabel, _listTitleLabel, _pictureLabel, _titleLabel, _durationLabel, _uploaderLabel,
                          _viewCountLabel}) {
        label->clear();
    }
    // Stops elideTitle and resizeEvent from reading a clip that may be gone.
    _clip = nullptr;
}

void ExtrClipInfoWidget::resizeEvent(QResizeEvent* event)
{
    // Without a clip there is no title to fit, so the labels stay untouched.
    if (_clip)
        elideTitle(_showPicture ? event->size().width() - _pictureLabel->width() : event->size().width());
    QWidget::resizeEvent(event);
}
