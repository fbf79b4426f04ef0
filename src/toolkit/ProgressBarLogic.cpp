/*
 * Turns a QProgressBar into a bar without text whose minimum and maximum size are equal, so that a
 * layout can neither stretch nor shrink it.
 */
#include "ProgressBarLogic.h"

#include "ScreenGeometryUtils.h"

ProgressBarLogic::ProgressBarLogic(QWidget* parent)
    : QProgressBar(parent)
{
    setObjectName(QStringLiteral("ProgressBarLogic"));
    const QSize size(int(ScreenGeometryUtils::getWidthFor(153)), int(ScreenGeometryUtils::getHeightFor(3)));
    setMinimumSize(size);
    setMaximumSize(size);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setTextVisible(false);
    setFocusPolicy(Qt::NoFocus);
    setRange(0, 100);
}
