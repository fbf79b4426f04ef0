/*
 * Fills a column of labels and a progress bar from a service and a program, with a picture at the
 * right. setMediaContent checks the types, stores the program and calls updateView, which sets
 * logo, picture and texts and ends by shortening the title to the space the picture leaves.
 * setPreviewImage can replace the picture later and shortens the title again. Both read the title
 * through _program, a guarded pointer that turns null when the program is destroyed.
 */
#include "ExtrProgramInfoWidget.h"

#include "ExtrWidgetFactory.h"
#include "ExtrasTheme.h"
#include "FFProgram.h"
#include "FFService.h"
#include "ProgramProgressWidget.h"
#include "Properties.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ExtrProgramInfoWidget::ExtrProgramInfoWidget(Properties* properties, QWidget* parent)
    : ExtrMediaWidget(parent)
    , _properties(properties)
    , _logoLabel(new QLabel())
    , _serviceLabel(new QLabel())
    , _pictureLabel(new QLabel())
    , _programLabel(new QLabel())
    , _timeLabel(new QLabel())
    , _logoHeight(properties->getInt("channel-logo-height", 32))
    , _progress(new ProgramProgressWidget(properties, nullptr))
{
    setObjectName(QStringLiteral("ExtrProgramInfoWidget"));
    auto* top = new QHBoxLayout();
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(_logoLabel, 0, Qt::AlignCenter);
    top->addSpacing(10);
    // Keeps the row as high as a full logo even when there is no logo.
    _serviceLabel->setMinimumHeight(_logoHeight);
    top->addWidget(_serviceLabel, 0, Qt::AlignCenter);
    top->addStretch();

    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(top);
    column->addSpacing(10);
    column->addWidget(_programLabel);
    column->addSpacing(2);
    column->addWidget(_timeLabel);
    column->addSpacing(2);
    column->addWidget(_progress);
    column->addSpacing(2);
    // Installing the column on this widget makes the labels and _progress its children, including
    // those in the nested top row.
    auto* columnWidget = new QWidget(this);
    columnWidget->setLayout(column);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(columnWidget);
    outer->addWidget(_pictureLabel);

    // Names come from the broadcast: never read as rich text.
    for (QLabel* label : {_serviceLabel, _programLabel, _timeLabel})
        label->setTextFormat(Qt::PlainText);
    // Pictures are requested or scaled by this widget's height, so this is also the least height
    // they are fitted to.
    setMinimumHeight(140);
    setFocusPolicy(Qt::NoFocus);

    ExtrWidgetFactory::setLookAndFeel(_timeLabel,
                                      ExtrasTheme::font(properties, "duration-text-font", "Arial, 15, 1, 0;"),
                                      ExtrasTheme::color(properties, "duration-text-font-color", "FFFFFF"));
    ExtrWidgetFactory::setLookAndFeel(_serviceLabel,
                                      ExtrasTheme::font(properties, "service-text-font", "Arial, 15, 1, 0;"),
                                      ExtrasTheme::color(properties, "service-text-font-color", "FFFFFF"));
    ExtrWidgetFactory::setLookAndFeel(_programLabel,
                                      ExtrasTheme::font(properties, "program-text-font", "Arial, 20, 1, 0;"),
                                      ExtrasTheme::color(properties, "program-text-font-color", "FFFFFF"));
}

ExtrProgramInfoWidget::~ExtrProgramInfoWidget()
{
    // The labels are deleted here; _progress goes with the column widget that is its parent.
    delete _logoLabel;
    delete _serviceLabel;
    delete _pictureLabel;
    delete _programLabel;
    delete _timeLabel;
}

void ExtrProgramInfoWidget::setMediaContent(MediaList* list, MediaObject* object)
{
    auto* service = qobject_cast<FFService*>(list);
    auto* program = dynamic_cast<FFProgram*>(object);
    // Stored before the check, so an object that is not a program empties _program and elideTitle
    // then does nothing.
    _program = program;
    if (!service || !program)
        return;
    _progress->monitorProgram(program);
    updateView(service, program);
}

// The title is read from _program and not from the argument, so _program must already hold this
// program.
void ExtrProgramInfoWidget::updateView(FFService* service, FFProgram* program)
{
    if (!service || !program)
        return;
    QPixmap logo = service->getLogo(service, 0, 0);
    if (logo.isNull())
        logo = service->getDefaultLogo(service, 0, 0);
    // Shrinks but does not enlarge: at a logo height of 32, a logo of 128 by 64 becomes 64 by 32,
    // while one 24 high stays as it is.
    if (!logo.isNull() && logo.height() > _logoHeight)
        logo = logo.scaledToHeight(_logoHeight, Qt::FastTransformation);
    _logoLabel->setPixmap(logo);
    _logoLabel->setMinimumWidth(logo.isNull() ? 0 : logo.width());

    const QPixmap picture = service->getLogo(program, 0, height());
    if (!picture.isNull()) {
        _pictureLabel->setPixmap(picture);
        // The label takes the picture's size at once because its width is subtracted below: 600
        // wide with a picture of 200 leaves 400 for the title.
        _pictureLabel->resize(picture.size());
    }
    _serviceLabel->setText(service->getTitle());
    _timeLabel->setText(_progress->getTimeText(program));
    elideTitle(picture.isNull() ? width() : width() - _pictureLabel->width());
}

void ExtrProgramInfoWidget::elideTitle(int width)
{
    if (!_program)
        return;
    const QFontMetrics metrics(_programLabel->font());
    // Starts from the full title each time, so a wider space brings cut text back. A picture wider
    // than the widget would give a negative width, which becomes 0.
    _programLabel->setText(metrics.elidedText(_program->getTitle(), Qt::ElideRight, qMax(0, width)));
}

void ExtrProgramInfoWidget::setPreviewImage(const QPixmap& picture)
{
    // A null picture is passed through unscaled and clears the label. Otherwise the proportions
    // are kept: 400 by 300 at a height of 150 becomes 200 by 150.
    const QPixmap scaled = picture.isNull() ? picture : picture.scaledToHeight(height(), Qt::FastTransformation);
    _pictureLabel->setPixmap(scaled);
    _pictureLabel->resize(scaled.size());
    if (!scaled.isNull() && _program)
        elideTitle(width() - _pictureLabel->width());
}

void ExtrProgramInfoWidget::reset()
{
    _logoLabel->setPixmap(QPixmap());
    _pictureLabel->setPixmap(QPixmap());
    _serviceLabel->clear();
    _programLabel->clear();
    _timeLabel->clear();
    _progress->reset();
    // With no program left, a later setPreviewImage cannot write the old title back.
    _program = nullptr;
}
