/*
 * Renders the SVG elements into pixmaps at construction, so that a progress change costs only the
 * drawing of one pixmap. Range and value are stored as given; currentFrame() clamps and maps them
 * when painting asks for the index. Without frames nothing is painted.
 */
#include "ProgressWheelLogic.h"

#include "Logging.h"
#include "VariableHandler.h"

#include <QGraphicsSvgItem>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QSvgRenderer>

#include <algorithm>

namespace {

const char* const kSource = "src/toolkit/ProgressWheelLogic";

} // namespace

ProgressWheelLogic::ProgressWheelLogic(QString elementBase, int frameCount, QString svgFile, QSize frameSize,
                                       QWidget* parent)
    : QWidget(parent)
{
    setObjectName(elementBase);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(frameSize);
    QPalette transparent(QColor(0, 0, 0, 0));
    transparent.setColor(QPalette::Window, QColor(0, 0, 0, 0));
    setPalette(transparent);
    setFocusPolicy(Qt::NoFocus);
    // Clicks and drags go to whatever lies beneath the wheel.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The two parts are joined as they are, with no separator added between them.
    const QString svgPath =
        VariableHandler::getInstance()->getVariable(QStringLiteral("RUDA_SYS_VARIABLE_THEME_PATH"), true).toString()
        + svgFile;
    renderFrames(elementBase, frameCount, svgPath, frameSize);
}

ProgressWheelLogic::~ProgressWheelLogic()
{
    if (_frames)
        qDeleteAll(*_frames);
    delete _frames;
}

void ProgressWheelLogic::renderFrames(const QString& elementBase, int frameCount, const QString& svgPath,
                                      const QSize& frameSize)
{
    // Created before the early return, so an empty path leaves an empty list and currentFrame()
    // gives -1.
    _frames = new QList<QPixmap*>();
    if (svgPath.isEmpty())
        return;

    QSvgRenderer renderer(svgPath);
    QGraphicsSvgItem item;
    // The item only borrows the renderer. It is declared after it and therefore destroyed first.
    item.setSharedRenderer(&renderer);
    QStyleOptionGraphicsItem option;
    QString firstMissing;
    for (int i = 0; i < frameCount; ++i) {
        QPixmap* frame = new QPixmap(frameSize);
        frame->fill(QColor(0, 0, 0, 0));
        const QString id = elementBase + QStringLiteral("_%1").arg(i);
        // Only the first missing name is kept, for the single log line after the loop.
        if (firstMissing.isEmpty() && !renderer.elementExists(id))
            firstMissing = id;
        item.setElementId(id);
        QPainter painter;
        // Has to be read after setElementId(), as the bounds are those of the current element.
        const QRectF bounds = item.boundingRect();
        if (!frame->isNull() && painter.begin(frame)) {
            // Guards the divisions below against empty bounds. An element of 50 x 25 in a frame of
            // 100 x 100 is scaled by 2 and 4.
            if (bounds.width() > 0 && bounds.height() > 0) {
                // The element fills the whole frame, aspect ratio not kept.
                painter.setTransform(QTransform::fromScale(frameSize.width() / bounds.width(),
                                                           frameSize.height() / bounds.height()));
                item.paint(&painter, &option, this);
            }
            painter.end();
        }
        // Appended even if nothing was drawn, so that the index in the list stays equal to the
        // element's number.
        _frames->append(frame);
    }
    // One line per wheel: its frames stay transparent where elements are missing.
    if (!renderer.isValid()) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "cannot load SVG file %s", qUtf8Printable(svgPath));
    } else if (!firstMissing.isEmpty()) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "no element \"%s\" in %s", qUtf8Printable(firstMissing),
                       qUtf8Printable(svgPath));
    }
}

void ProgressWheelLogic::setRange(int minimum, int maximum)
{
    _minimum = minimum;
    _maximum = maximum;
}

void ProgressWheelLogic::setProgress(int value)
{
    _value = value;
    repaint();
}

int ProgressWheelLogic::currentFrame() const
{
    if (!_frames || _frames->isEmpty())
        return -1;
    // An empty range has no position: show the first frame.
    if (_maximum <= _minimum)
        return 0;
    const int clamped = std::clamp(_value, _minimum, _maximum);
    const double fraction = double(clamped - _minimum) / double(_maximum - _minimum);
    // Rounds down: with 11 frames, range 0..100 and value 55, 10 * 0.55 gives frame 5. With more
    // than one frame, the last appears only at the maximum.
    return int((_frames->size() - 1) * fraction);
}

void ProgressWheelLogic::paintEvent(QPaintEvent*)
{
    const int index = currentFrame();
    if (index < 0)
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, *_frames->at(index));
}
