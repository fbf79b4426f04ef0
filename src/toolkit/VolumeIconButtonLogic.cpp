/*
 * Loads the icons from a themed SVG sheet once, at construction, and afterwards only switches
 * between them by index.
 */
#include "VolumeIconButtonLogic.h"

#include "ScreenGeometryUtils.h"
#include "SvgTool.h"
#include "ThemeValues.h"

VolumeIconButtonLogic::VolumeIconButtonLogic(QList<QString>* ids, QString const& svgFile, QWidget* parent)
    : QPushButton(parent)
{
    setObjectName(QStringLiteral("VolumeIconButton-Logic"));
    const QSize size(int(ScreenGeometryUtils::getWidthFor(32)), int(ScreenGeometryUtils::getHeightFor(32)));
    const QString sheet = themeDirectory() + svgFile;
    // A null list is allowed and leaves the button without icons; setIconAt(0) below then sets an
    // empty one.
    if (ids) {
        for (const QString& id : *ids)
            _icons.append(SvgTool::getInstance()->getIcon(sheet, id, size));
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setIconAt(0);
    setIconSize(size);
    setMinimumSize(size);
    setMaximumSize(size);
}

void VolumeIconButtonLogic::setIconAt(int index)
{
    setIcon(index >= 0 && index < _icons.size() ? _icons.at(index) : QIcon());
    update();
}
