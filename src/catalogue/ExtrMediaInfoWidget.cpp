/*
 * Shows one of two blocks above a text area and sizes itself to the whole text. setMediaContent
 * first puts the block for the object's type into the layout and fills it, then sets the
 * description; that text change runs slot_fitHeightToDocument, which adds up the heights and emits
 * the total. _current links the two steps, as the slot measures whichever block was chosen last.
 */
#include "ExtrMediaInfoWidget.h"

#include "ExtrClipInfoWidget.h"
#include "ExtrProgramInfoWidget.h"
#include "ExtrWidgetFactory.h"
#include "ExtrasTheme.h"
#include "MediaObject.h"
#include "Properties.h"

#include <QResizeEvent>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtMath>

ExtrMediaInfoWidget::ExtrMediaInfoWidget(Properties* properties, QWidget* parent)
    : ExtrMediaWidget(parent)
    , _properties(properties)
    , _layout(new QVBoxLayout())
    , _programWidget(new ExtrProgramInfoWidget(properties, this))
    , _clipWidget(new ExtrClipInfoWidget(properties, this))
    , _description(new QTextEdit(this))
{
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    setLayout(_layout);
    // Both blocks are children from the start but stay hidden and outside the layout until
    // choose() inserts one of them.
    _programWidget->hide();
    _clipWidget->hide();
    _programWidget->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    _clipWidget->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    _layout->addSpacing(_properties->getInt("info-to-description-area-spacer", 14));
    _layout->addWidget(_description);
    _layout->addStretch();
    _descriptionFont = ExtrasTheme::font(properties, "description-text-font", "Arial, 15, 0, 0;");
    ExtrWidgetFactory::setLookAndFeel(_description, _descriptionFont,
                                      ExtrasTheme::color(properties, "service-text-font-color", "FFFFFF"));
    _description->setAutoFormatting(QTextEdit::AutoAll);
    _description->setReadOnly(true);
    _description->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::NoFocus);
    connect(_description, &QTextEdit::textChanged, this, &ExtrMediaInfoWidget::slot_fitHeightToDocument);
}

ExtrMediaInfoWidget::~ExtrMediaInfoWidget()
{
    // A deleted child leaves its parent's child list, so QWidget's own cleanup does not delete it
    // again.
    delete _programWidget;
    delete _clipWidget;
    delete _description;
}

void ExtrMediaInfoWidget::choose(QWidget* chosen, QWidget* other)
{
    _current = chosen;
    // Both are taken out first, so choosing the same block again does not add it twice; removing a
    // widget that is not in the layout does nothing. Index 0 is above the spacer and the
    // description.
    _layout->removeWidget(other);
    _layout->removeWidget(chosen);
    _layout->insertWidget(0, chosen, 0);
    chosen->show();
    other->hide();
}

void ExtrMediaInfoWidget::setMediaContent(MediaList* list, MediaObject* object)
{
    if (!object)
        return;
    switch (object->getType()) {
    case MediaObject::OBJECT_TYPE_VIDEO_PROGRAM:
    case MediaObject::OBJECT_TYPE_AUDIO_PROGRAM:
        choose(_programWidget, _clipWidget);
        _programWidget->setMediaContent(list, object);
        break;
    case MediaObject::OBJECT_TYPE_CLIP:
    case MediaObject::OBJECT_TYPE_PLAYLIST:
        choose(_clipWidget, _programWidget);
        _clipWidget->setMediaContent(list, object);
        break;
    // Another type leaves the blocks as they are, but its description is still shown.
    default:
        break;
    }
    // Comes last because the height is worked out on this text change and includes the chosen
    // block.
    updateView(object->getDescription());
}

void ExtrMediaInfoWidget::setPreviewImage(const QPixmap& picture)
{
    _clipWidget->setPreviewImage(picture);
}

void ExtrMediaInfoWidget::showPreviewImage(bool show)
{
    _clipWidget->showPreviewImage(show);
}

void ExtrMediaInfoWidget::reset()
{
    _description->setPlainText(QString());
    _programWidget->reset();
    _clipWidget->reset();
    _programWidget->hide();
    _clipWidget->hide();
}

void ExtrMediaInfoWidget::dataRemoved()
{
    _description->setPlainText(tr("extras.info.nodata"));
}

void ExtrMediaInfoWidget::updateView(QString description)
{
    // Escaping must come before the line feeds are replaced; the other way round, the inserted
    // paragraph tags would be escaped too and appear as text.
    QString html = description.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<p>"));
    _description->setHtml(html);
    update();
}

void ExtrMediaInfoWidget::slot_fitHeightToDocument()
{
    QTextDocument* document = _description->document();
    // The wrapping width has to be set first, since the document's height depends on where its
    // lines break.
    document->setTextWidth(_description->viewport()->width());
    const int h = qRound(document->size().height());
    // Zero until a block has been chosen. A text of 120, a block of 140 and the default spacer of
    // 14 give 274.
    const int b = _current ? _current->height() : 0;
    const int s = _properties->getInt("info-to-description-area-spacer", 14);
    _description->setMinimumHeight(h);
    _description->resize(width(), h);
    resize(width(), h + b + s);
    updateGeometry();
    // Emitted after the resizing, so a receiver that reads this widget's geometry finds the new
    // values.
    emit signal_heightChanged(h + b + s);
}

void ExtrMediaInfoWidget::resizeEvent(QResizeEvent* event)
{
    const int w = event->size().width();
    // Passes on the width and leaves this widget's own size alone, so the handler does not set
    // itself off again.
    _programWidget->setMaximumWidth(w);
    _clipWidget->setMaximumWidth(w);
    _description->setMaximumWidth(w);
    _description->resize(w, _description->height());
    QWidget::resizeEvent(event);
}
